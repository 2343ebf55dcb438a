/*
 * Checks how stored settings become fixed or keyed animations, what the speed helpers compute and
 * what the animation builders refuse. Most cases put one setting in a ParamMap, run it through
 * param_scalar_animation or param_angle_animation with the shared kSpecs, and unpack the result
 * with fixed_of or keys_of. Those two helpers also assert which form the result has, so a fallback
 * cannot pass for a keyed animation or the reverse. The expected numbers are compared exactly,
 * without a tolerance.
 */
#include "compositor/settings/param_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "compositor/animation/animation.h"

namespace compositor::settings {
namespace {

using animation::AnimatedScalar;
using animation::Animation;
using animation::AnimationKey;
using animation::KeyedAnimation;
using animation::KeyInterpolation;
using animation::Vec2;
using document::Ease;
using document::Interpolation;
using document::Keyframe;
using document::Param;
using document::ParamMap;
using document::ParamValue;
using document::time::Rational;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Has to be the same expression as the neutral influence in the implementation, since the
// comparisons are exact.
constexpr double kThird = 1.0 / 3.0;

// Each entry is name, minimum, maximum, default.
const ParamSpec kSpecs[] = {
    {"size", 0, 100, 40},
    {"wide", 0, 100, 150},  // a default outside its range shows where it is clamped
    {"hue", -1000, 1000, 90},
};

// Doubling exposes the order of the steps: 250 in 0..100 gives 200 when clamped first, but would
// give 100 if converted first.
const Conversion kDouble = [](double v) { return v * 2; };

Keyframe keyframe(Rational time, ParamValue value, Interpolation interpolation = Interpolation::linear,
                  Ease in = {}, Ease out = {}) {
    return Keyframe{time, std::move(value), interpolation, in, out};
}

// Whole seconds and a plain number, passed on to the overload above with a denominator of 1.
Keyframe keyframe(int64_t seconds, double value, Interpolation interpolation = Interpolation::linear,
                  Ease in = {}, Ease out = {}) {
    return keyframe(Rational{seconds, 1}, ParamValue::number(value), interpolation, in, out);
}

// A copy, so that the keys of a temporary value can be kept.
std::vector<AnimationKey> keys_of(const AnimatedScalar& value) {
    // EXPECT_NE records the failure but does not stop the test, so the null pointer still has to
    // be handled below.
    const auto* keyed = std::get_if<KeyedAnimation>(&value.form());
    EXPECT_NE(keyed, nullptr) << "not keyed";
    return keyed ? (*keyed)->keys() : std::vector<AnimationKey>{};
}

double fixed_of(const AnimatedScalar& value) {
    const auto* fixed = std::get_if<double>(&value.form());
    EXPECT_NE(fixed, nullptr) << "not fixed";
    // NaN equals nothing, itself included, so the caller's comparison fails as well when the value
    // is not fixed.
    return fixed ? *fixed : kNaN;
}

TEST(ParamScalarAnimation, FixedValues) {
    // Expected values are after doubling. In range faults on "size" give its default, 40 x 2 = 80;
    // the infinity on "wide" gives 150 clamped to 100, then 200. Without a description the default
    // is 0 and 1e300 passes unclamped.
    const struct {
        const char* label;
        std::string name;
        std::optional<Param> param;  // absent: the setting is not in the map
        double expected;
    } cases[] = {
        {"absent, default outside the range", "wide", std::nullopt, 300},
        {"absent", "size", std::nullopt, 80},
        {"absent, no description", "other", std::nullopt, 0},
        {"250 in 0..100", "size", Param::constant(ParamValue::number(250)), 200},
        {"-5 in 0..100", "size", Param::constant(ParamValue::number(-5)), 0},
        {"true", "size", Param::constant(ParamValue::boolean(true)), 2},
        {"text", "size", Param::constant(ParamValue::text("12")), 80},
        {"point", "size", Param::constant(ParamValue::point(1, 2)), 80},
        {"NaN", "size", Param::constant(ParamValue::number(kNaN)), 80},
        {"infinity", "wide", Param::constant(ParamValue::number(INFINITY)), 200},
        {"no description, whole range", "other", Param::constant(ParamValue::number(1e300)), 2e300},
    };
    for (const auto& c : cases) {
        ParamMap settings;
        // A row without a param leaves the map empty, which takes the path for a missing setting.
        if (c.param) {
            settings.emplace(c.name, *c.param);
        }
        EXPECT_EQ(fixed_of(param_scalar_animation(kSpecs, settings, c.name, kDouble)), c.expected) << c.label;
    }
}

TEST(ParamAngleAnimation, FixedValues) {
    // No doubling here: the angle function takes no conversion. 5000 lies outside the range of
    // "hue" and still comes back whole, and the default of "wide" stays at 150.
    const struct {
        const char* label;
        std::string name;
        std::optional<Param> param;
        double expected;
    } cases[] = {
        {"725 stays", "hue", Param::constant(ParamValue::number(725)), 725},
        {"beyond the description's range", "hue", Param::constant(ParamValue::number(5000)), 5000},
        {"absent", "hue", std::nullopt, 90},
        {"absent, no description", "angle", std::nullopt, 0},
        {"text", "hue", Param::constant(ParamValue::text("x")), 90},
        {"NaN", "hue", Param::constant(ParamValue::number(kNaN)), 90},
        {"false", "hue", Param::constant(ParamValue::boolean(false)), 0},
        {"absent default unclamped", "wide", std::nullopt, 150},
    };
    for (const auto& c : cases) {
        ParamMap settings;
        if (c.param) {
            settings.emplace(c.name, *c.param);
        }
        EXPECT_EQ(fixed_of(param_angle_animation(kSpecs, settings, c.name)), c.expected) << c.label;
    }
}

ParamMap keyed_setting(std::string name, std::vector<Keyframe> keys) {
    ParamMap settings;
    // The constant 0 beside the keys acts as a marker: if it were read when the keys are refused,
    // the result would be 0 and not the default.
    settings.emplace(std::move(name), Param{ParamValue::number(0), std::move(keys)});
    return settings;
}

TEST(ParamScalarAnimation, SingleKeyframe) {
    // Both eases are filled in, yet neither side has a segment to ease, so both must come out
    // neutral. The hold interpolation survives, and a lone keyframe still gives a keyed value.
    const auto settings = keyed_setting("size", {keyframe(1, 250, Interpolation::hold, {0.9, 3}, {0.9, 3})});
    // keys_of returns by value, and binding the result to a const reference keeps it alive to the
    // end of the test.
    const auto& keys = keys_of(param_scalar_animation(kSpecs, settings, "size", kDouble));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(std::get<double>(keys[0].value), 200);  // clamped, then converted
    EXPECT_EQ(keys[0].time, 1);
    EXPECT_EQ(keys[0].in_speed, 0);
    EXPECT_EQ(keys[0].out_speed, 0);
    EXPECT_EQ(keys[0].in_influence, kThird);
    EXPECT_EQ(keys[0].out_influence, kThird);
    EXPECT_EQ(keys[0].in_interpolation, KeyInterpolation::Linear);
    EXPECT_EQ(keys[0].out_interpolation, KeyInterpolation::Hold);
    EXPECT_FALSE(keys[0].automatic || keys[0].continuous || keys[0].roving);
    EXPECT_FALSE(keys[0].in_tangent || keys[0].out_tangent);
}

// An Ease lists its influence first and its relative speed second. The one segment rises 10 in 2
// seconds, an average speed of 5, and both inner eases scale that number.
TEST(ParamScalarAnimation, EasesBecomeSpeeds) {
    const auto identity = [](double v) { return v; };
    const auto settings =
        keyed_setting("size", {
                                  keyframe(0, 0, Interpolation::bezier, {0.8, 9}, {0.5, 1}),
                                  keyframe(2, 10, Interpolation::linear, {0.25, 0.5}, {0.7, 2}),
                              });
    const AnimatedScalar value = param_scalar_animation(kSpecs, settings, "size", identity);
    const auto& keys = keys_of(value);
    ASSERT_EQ(keys.size(), 2u);
    // The first key's in side is never eased.
    EXPECT_EQ(keys[0].in_speed, 0);
    EXPECT_EQ(keys[0].in_influence, kThird);
    EXPECT_EQ(keys[0].in_interpolation, KeyInterpolation::Linear);
    EXPECT_EQ(keys[0].out_speed, 5);  // 1 x (10 - 0) / 2
    EXPECT_EQ(keys[0].out_influence, 0.5);
    EXPECT_EQ(keys[0].out_interpolation, KeyInterpolation::Bezier);
    EXPECT_EQ(keys[1].in_speed, 2.5);  // 0.5 x 5
    EXPECT_EQ(keys[1].in_influence, 0.25);
    EXPECT_EQ(keys[1].in_interpolation, KeyInterpolation::Bezier);
    // The last key's stored ease {0.7, 2} is dropped, as there is no segment after it.
    EXPECT_EQ(keys[1].out_speed, 0);
    EXPECT_EQ(keys[1].out_influence, kThird);
    EXPECT_EQ(keys[1].out_interpolation, KeyInterpolation::Linear);
    EXPECT_EQ(value.value_at(2), 10);
}

// The first keyframe is linear, so the segment is too and the second one's {0.9, 4} must not be
// used; applied, it would give an in speed of 4 x 5 = 20.
TEST(ParamScalarAnimation, LinearSegmentIgnoresTheEaseIn) {
    const auto settings = keyed_setting("size", {
                                                    keyframe(0, 0, Interpolation::linear, {}, {0.5, 1}),
                                                    keyframe(2, 10, Interpolation::linear, {0.9, 4}, {}),
                                                });
    const auto& keys = keys_of(param_scalar_animation(kSpecs, settings, "size", [](double v) { return v; }));
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[1].in_speed, 0);
    EXPECT_EQ(keys[1].in_influence, kThird);
    EXPECT_EQ(keys[1].in_interpolation, KeyInterpolation::Linear);
    EXPECT_EQ(keys[0].out_speed, 5);  // set even for a linear side, which ignores it
}

// Both sides of one bezier segment get the same influence, so one row checks the in and the out
// path.
TEST(ParamScalarAnimation, InfluencesAreClamped) {
    const struct {
        double influence;
        double expected;
    } cases[] = {{1.7, 1}, {-0.3, 0}, {kNaN, 0}, {0.4, 0.4}};
    for (const auto& c : cases) {
        const auto settings =
            keyed_setting("size", {
                                      keyframe(0, 0, Interpolation::bezier, {}, {c.influence, 1}),
                                      keyframe(1, 10, Interpolation::bezier, {c.influence, 1}, {}),
                                  });
        const auto& keys = keys_of(param_scalar_animation(kSpecs, settings, "size", kDouble));
        // Two keys show that an influence such as 1.7 is limited before the animation checks see
        // it; otherwise the fallback would come back as a fixed value.
        ASSERT_EQ(keys.size(), 2u) << c.influence;
        EXPECT_EQ(keys[0].out_influence, c.expected) << c.influence;
        EXPECT_EQ(keys[1].in_influence, c.expected) << c.influence;
    }
}

TEST(ParamScalarAnimation, KeyframeOrderAndTimes) {
    // Out of order, and two at one time: sorted, the later of the pair wins.
    const auto settings = keyed_setting("size", {
                                                    keyframe(2, 20),
                                                    keyframe(0, 0),
                                                    keyframe(Rational{3, 2}, ParamValue::number(5)),
                                                    keyframe(Rational{6, 4}, ParamValue::number(7)),
                                                });
    const AnimatedScalar value = param_scalar_animation(kSpecs, settings, "size", [](double v) { return v; });
    const auto& keys = keys_of(value);
    // Four keyframes give three keys: 3/2 and the unreduced 6/4 are the same time, and of that
    // pair the one stored later, with value 7, remains.
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].time, 0);
    EXPECT_EQ(keys[1].time, 1.5);
    EXPECT_EQ(std::get<double>(keys[1].value), 7);
    EXPECT_EQ(keys[2].time, 2);
    EXPECT_EQ(value.value_at(1.5), 7);

    const auto thirds = keyed_setting("size", {keyframe(Rational{1, 3}, ParamValue::number(1))});
    // A time with no exact double must still equal the plain division 1.0 / 3.0.
    EXPECT_EQ(keys_of(param_scalar_animation(kSpecs, thirds, "size", kDouble))[0].time, 1.0 / 3.0);
}

TEST(ParamScalarAnimation, FaultyKeyframesFallBack) {
    // One bad keyframe is enough to lose the whole animation, even next to a good one. In the last
    // row both the influence and the interpolation are valid; it is the product that is refused,
    // for "size" 1e12 x (200 - 0) / 1 = 2e14.
    const struct {
        const char* label;
        std::vector<Keyframe> keys;
    } cases[] = {
        {"a text keyframe", {keyframe(0, 1), keyframe(Rational{1, 1}, ParamValue::text("5"))}},
        {"a colour keyframe", {keyframe(Rational{0, 1}, ParamValue::color({1, 0, 0, 1}))}},
        {"a NaN keyframe", {keyframe(0, kNaN), keyframe(1, 2)}},
        {"a key time out of range", {keyframe(0, 1), keyframe(20'000'000, 2)}},
        {"an ease speed out of range",
         {keyframe(0, 0, Interpolation::bezier, {}, {0.5, 1e12}), keyframe(1, 100, Interpolation::linear)}},
    };
    for (const auto& c : cases) {
        // Each faulty list is stored under three names to see each fallback: 40 doubled to 80, 150
        // clamped to 100 and doubled to 200, and 90 left as it is for the angle.
        const auto settings = keyed_setting("size", c.keys);
        EXPECT_EQ(fixed_of(param_scalar_animation(kSpecs, settings, "size", kDouble)), 80) << c.label;
        // The fallback clamps the default to the range first.
        const auto wide = keyed_setting("wide", c.keys);
        EXPECT_EQ(fixed_of(param_scalar_animation(kSpecs, wide, "wide", kDouble)), 200) << c.label;
        EXPECT_EQ(fixed_of(param_angle_animation(kSpecs, keyed_setting("hue", c.keys), "hue")), 90)
            << c.label;
    }
}

// Neither -30 nor 725 may be folded into a single turn, or the movement between the two keys would
// change.
TEST(ParamAngleAnimation, KeyframesKeepTheirTurns) {
    const auto settings = keyed_setting("hue", {keyframe(0, -30), keyframe(1, 725)});
    const AnimatedScalar value = param_angle_animation(kSpecs, settings, "hue");
    const auto& keys = keys_of(value);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(std::get<double>(keys[0].value), -30);
    EXPECT_EQ(std::get<double>(keys[1].value), 725);
    EXPECT_EQ(value.value_at(1), 725);
}

TEST(SegmentSpeed, OnePartAndTwoParts) {
    // The keyframes' own values are all 0, so any speed found must come from the separate list of
    // values. The second and third share a time, which makes segment 1 last no time.
    const std::vector<Keyframe> frames{keyframe(0, 0), keyframe(2, 0), keyframe(2, 0),
                                       keyframe(Rational{5, 2}, ParamValue::number(0))};
    const std::vector<double> values{0, 10, 4, 3};
    const struct {
        std::size_t i;
        // Segment 0 is 10 / 2 = 5, segment 1 has no duration, and segment 2 is (3 - 4) / 0.5 = -2.
        // Index 3 is the last keyframe and 99 is past the end, so neither starts a segment.
        double expected;
    } cases[] = {{0, 5}, {1, 0}, {2, -2}, {3, 0}, {99, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(segment_speed(values, frames, c.i), c.expected) << c.i;
    }
    // Segment 0 covers a distance of 5 in 2 seconds, and segment 2 a distance of 1 in half a
    // second.
    const std::vector<Vec2> points{{0, 0}, {-3, 4}, {0, 0}, {0, 1}};
    EXPECT_EQ(segment_speed_2d(points, frames, 0), 2.5);
    EXPECT_EQ(segment_speed_2d(points, frames, 1), 0);
    EXPECT_EQ(segment_speed_2d(points, frames, 2), 2);
    EXPECT_EQ(segment_speed_2d(points, frames, 3), 0);
}

// The fields left alone keep their defaults, which the builder accepts, as the last case of the
// next test shows.
AnimationKey point_key(double time, Vec2 value) {
    AnimationKey key;
    key.time = time;
    key.value = value;
    return key;
}

TEST(StrictBuilders, RefuseWhatTheAnimationRefuses) {
    const auto empty = Animation::from_keys({});
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(to_string(empty.error()), "the animation is invalid: an animation needs at least one key");
    ASSERT_FALSE(Animation::build({}).has_value());

    // This influence sits on the out side of the last key, where no segment follows, and is still
    // refused. The builder does not clamp it, which is why keyframe_keys has to.
    AnimationKey eased = point_key(1, {0, 0});
    eased.out_influence = 1.5;
    const auto refused = Animation::build({point_key(0, {0, 0}), eased});
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(to_string(refused.error()), "the animation is invalid: a key's ease is out of range");

    // Keys given in reverse order are accepted and sorted: halfway between time 0 and time 2 the
    // point is (5, 10).
    const auto built = Animation::build({point_key(2, {10, 20}), point_key(0, {0, 0})});
    ASSERT_TRUE(built.has_value());
    EXPECT_TRUE(std::holds_alternative<KeyedAnimation>(built->form()));
    EXPECT_EQ(built->value_at(1), (Vec2{5, 10}));
}

}  // namespace
}  // namespace compositor::settings
