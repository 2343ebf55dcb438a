/*
 * Checks the conversion of clip transforms and keyframes into layer values, and the messages of
 * the compositor's animation builder. Small helpers build keys and settings, and others take an
 * animated value apart again into its constant or its keys, so a test can tell a fallback constant
 * from a real animation. Most numbers rest on the sizes fixed in transform_of.
 */
#include "tavel_app/render/keyframes/keyframes.h"

#include <cmath>

#include <gtest/gtest.h>

namespace tavel_app::render::keyframes {
namespace {

using compositor::animation::AnimationKey;
using compositor::animation::Animation;
using compositor::animation::KeyedAnimation;
using compositor::model::Layer;
using document::Interpolation;
using document::Keyframe;
using document::Param;
using document::ParamValue;
using document::time::Rational;

Keyframe key(int64_t seconds, ParamValue value, Interpolation interpolation = Interpolation::linear) {
    Keyframe k;
    k.time = Rational::integer(seconds);
    k.value = std::move(value);
    k.interpolation = interpolation;
    return k;
}

Param keyed(std::vector<Keyframe> keys) {
    Param p;
    p.keys = std::move(keys);
    return p;
}

// Gives null for a constant, which is how the tests notice an unwanted fallback. The animation
// still belongs to the value passed in, so callers keep that value in a named variable while they
// use the pointer.
const Animation* animation_of(const AnimatedScalar& a) {
    const auto* keyed = std::get_if<KeyedAnimation>(&a.form());
    return keyed ? keyed->get() : nullptr;
}

// A value that is animated instead of constant records a failure here and returns a far-off point,
// so the caller's comparison fails too instead of reading through null.
Vec2 constant_point(const AnimatedPoint& p) {
    const auto* v = std::get_if<Vec2>(&p.form());
    EXPECT_NE(v, nullptr);
    return v ? *v : Vec2{-1e9, -1e9};
}

std::optional<double> constant(const AnimatedScalar& a) {
    const auto* v = std::get_if<double>(&a.form());
    return v ? std::optional(*v) : std::nullopt;
}

// The composition is 960 × 540 for a 1920 wide sequence, so position offsets are halved. With the
// default picture of 1920 × 1080 the fit is 0.5 as well. The full-resolution size equals the
// picture size, which leaves anchor offsets unscaled.
Layer transform_of(const document::Clip& clip, double cw = 1920, double ch = 1080) {
    Layer layer;
    build_layer_transform(layer, clip, cw, ch, cw, ch, 960, 540, 1920);
    return layer;
}

TEST(LayerTransform, ConvertsConstantValuesAndFallsBackPerValue) {
    document::Clip clip;
    clip.transform.make_writable().position = Param::constant(ParamValue::point(100, -50));
    clip.transform.make_writable().scale = Param::constant(ParamValue::number(50));
    clip.transform.make_writable().flip_h = true;
    clip.transform.make_writable().opacity = Param::constant(ParamValue::number(150));
    clip.transform.make_writable().anchor = Param::constant(ParamValue::point(10, 20));
    Layer layer = transform_of(clip);
    // Half of 100 and -50 added to the centre (480, 270) gives (530, 245).
    EXPECT_EQ(constant_point(layer.position), (Vec2{530, 245}));
    // 50 percent of the fit 0.5 is 0.25, and flip_h negates x alone.
    EXPECT_EQ(constant_point(layer.scale), (Vec2{-0.25, 0.25}));
    // 150 percent is clamped to 1.
    EXPECT_EQ(constant(layer.opacity), 1.0);
    EXPECT_EQ(constant_point(layer.anchor), (Vec2{970, 560}));
    EXPECT_TRUE(layer.masks.empty());

    // A number where a point belongs gives the centre of the composition. The text in the second
    // rotation key discards the good first key as well. Scale is untouched and must keep its
    // value, since the settings fall back separately.
    clip.transform.make_writable().position = Param::constant(ParamValue::number(3));
    clip.transform.make_writable().rotation = keyed({key(0, ParamValue::number(0)), key(1, ParamValue::text("x"))});
    layer = transform_of(clip);
    EXPECT_EQ(constant_point(layer.position), (Vec2{480, 270}));
    EXPECT_EQ(constant(layer.rotation), 0.0);
    EXPECT_EQ(constant_point(layer.scale), (Vec2{-0.25, 0.25}));
}

TEST(LayerTransform, AnimatesKeyframesWithoutLimitsOnRotation) {
    document::Clip clip;
    clip.transform.make_writable().rotation = keyed({key(0, ParamValue::number(0)), key(2, ParamValue::number(720))});
    // The keys are stored in reverse time order on purpose: the result must start with time 0, and
    // the percentages must arrive as 0 and 1.
    clip.transform.make_writable().opacity = keyed({key(1, ParamValue::number(100)), key(0, ParamValue::number(0))});
    const Layer layer = transform_of(clip);
    EXPECT_DOUBLE_EQ(layer.rotation.value_at(2), 720);
    const Animation* opacity = animation_of(layer.opacity);
    ASSERT_NE(opacity, nullptr);
    ASSERT_EQ(opacity->keys().size(), 2u);
    EXPECT_EQ(opacity->keys()[0].time, 0);
    EXPECT_EQ(std::get<double>(opacity->keys()[0].value), 0.0);
    EXPECT_EQ(std::get<double>(opacity->keys()[1].value), 1.0);

    // A single key still makes an animation, not a constant. It has no stretch to take a speed
    // from, so the speeds are 0 and the influences one third.
    clip.transform.make_writable().opacity = keyed({key(3, ParamValue::number(50))});
    const Layer one_key = transform_of(clip);
    const Animation* single = animation_of(one_key.opacity);
    ASSERT_NE(single, nullptr);
    const AnimationKey& only = single->keys()[0];
    EXPECT_EQ(only.in_speed, 0);
    EXPECT_EQ(only.out_speed, 0);
    EXPECT_DOUBLE_EQ(only.in_influence, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(only.out_influence, 1.0 / 3.0);
}

// The value rises by 10 in 2 seconds, an average of 5 per second, so the ease's 1.0 becomes a
// speed of 5 while its 0.5 stays the influence. The first key's interpolation governs the stretch
// after it: the second key therefore arrives as Bezier, and the first, with nothing before it, as
// Linear.
TEST(LayerTransform, ScalesBezierEasesByTheStretchSpeed) {
    Keyframe first = key(0, ParamValue::number(0), Interpolation::bezier);
    first.ease_out = {0.5, 1.0};
    const Param rotation = keyed({first, key(2, ParamValue::number(10))});
    const AnimatedScalar animated = animate_scalar(rotation, finite_number, 0.0);
    const Animation* a = animation_of(animated);
    ASSERT_NE(a, nullptr);
    EXPECT_DOUBLE_EQ(a->keys()[0].out_speed, 5);
    EXPECT_DOUBLE_EQ(a->keys()[0].out_influence, 0.5);
    EXPECT_EQ(a->keys()[1].in_interpolation, compositor::animation::KeyInterpolation::Bezier);
    EXPECT_EQ(a->keys()[0].in_interpolation, compositor::animation::KeyInterpolation::Linear);
}

// Both keys at second 1 survive the sort in stored order, 5 before 7, and then merge into one that
// holds 7. An unstable sort could let 5 win.
TEST(LayerTransform, KeepsTheLaterOfTwoKeysAtOneTime) {
    const Param p = keyed({key(1, ParamValue::number(5)), key(1, ParamValue::number(7)), key(0, ParamValue::number(1))});
    const AnimatedScalar animated = animate_scalar(p, finite_number, 0.0);
    const Animation* a = animation_of(animated);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->keys().size(), 2u);
    EXPECT_EQ(std::get<double>(a->keys()[1].value), 7);
}

TEST(LayerTransform, RefusedKeysGiveTheFallback) {
    std::vector<Keyframe> many;
    // The inclusive bound makes 100,001 keys. The fallback 42 differs from the key value 1, so a
    // key value cannot pass for the fallback.
    for (int64_t i = 0; i <= 100'000; ++i) {
        many.push_back(key(i, ParamValue::number(1)));
    }
    EXPECT_EQ(constant(animate_scalar(keyed(std::move(many)), finite_number, 42.0)), 42.0);
    // The other two refusals come from a single key: a time of 20,000,000 seconds, then a
    // coordinate of 1e10, which is finite but too large.
    EXPECT_EQ(constant(animate_scalar(keyed({key(20'000'000, ParamValue::number(1))}), finite_number, 42.0)), 42.0);
    EXPECT_EQ(constant_point(animate_point(keyed({key(0, ParamValue::point(1e10, 0))}), finite_point, {3, 4})),
              (Vec2{3, 4}));
}

TEST(LayerTransform, CropsWithAMaskOfAtLeastOnePixel) {
    // Returns the left and right x of the mask, or nothing when no mask was added. Vertices 0 and
    // 1 are the ends of the top edge. The checks inside are EXPECT because a fatal gtest assertion
    // needs a function that returns void.
    const auto mask_xs = [](std::array<double, 4> crop) -> std::optional<std::pair<double, double>> {
        document::Clip clip;
        clip.transform.make_writable().crop = crop;
        const Layer layer = transform_of(clip, 1000, 500);
        if (layer.masks.empty()) {
            return std::nullopt;
        }
        const auto& path = std::get<compositor::animation::MaskPath>(layer.masks[0].path.form());
        EXPECT_TRUE(path.closed);
        EXPECT_EQ(layer.masks[0].mode, compositor::animation::MaskMode::Add);
        return std::pair{path.vertices[0].point.x, path.vertices[1].point.x};
    };
    EXPECT_EQ(mask_xs({10, 0, 10, 0}), (std::pair{100.0, 900.0}));
    // The two crops overlap, so the mask starts at 600 and keeps the least width of one pixel.
    EXPECT_EQ(mask_xs({60, 0, 60, 0}), (std::pair{600.0, 601.0}));
    EXPECT_EQ(mask_xs({0, 0, 0, 0}), std::nullopt);
    // NaN and a negative crop both count as 0, so no mask is made.
    EXPECT_EQ(mask_xs({std::nan(""), 0, -5, 0}), std::nullopt);
}

TEST(AnimationBuilders, RefuseWithTheirMessages) {
    const auto message = [](std::vector<AnimationKey> keys) {
        auto built = Animation::build(std::move(keys));
        // Success gives an empty text, which matches none of the expected messages, so a missing
        // refusal fails the test.
        return built ? std::string() : built.error().animation()->message();
    };
    EXPECT_EQ(message({}), "an animation needs at least one key");
    AnimationKey bad_ease;
    bad_ease.value = Vec2{0, 0};
    bad_ease.out_influence = 1.5;
    EXPECT_EQ(message({bad_ease}), "a key's ease is out of range");
    // The copy keeps the bad ease, so this key has two faults. The expected message shows that the
    // time is checked before the ease.
    AnimationKey bad_time = bad_ease;
    bad_time.time = 2e7;
    EXPECT_EQ(message({bad_time}), "a key time is out of range");
    AnimationKey bad_value;
    bad_value.value = Vec2{0, 2e9};
    EXPECT_EQ(message({bad_value}), "a value is not a finite number in range");
}

}  // namespace
}  // namespace tavel_app::render::keyframes
