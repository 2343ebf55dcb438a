/*
 * Checks the readers of the animated settings at chosen times, mostly with values that can be
 * worked out by hand. Small helpers turn key lists into animations, which are wrapped in the keyed
 * form, while other cases use fixed values or parts. The mask tests go through masks_at, so they
 * cover the path reader together with the mask's other settings.
 */
#include "compositor/animation/animated.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "compositor/animation/mask.h"

namespace compositor::animation {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sets time and value alone; the other settings of the key keep their defaults, and the tests
// below rely on these blending evenly between two keys.
AnimationKey key(double time, KeyValue value) {
    AnimationKey k;
    k.time = time;
    k.value = std::move(value);
    return k;
}

// Uses EXPECT because the ASSERT macros return without a value and so do not compile in a function
// that returns one.
Animation built(std::vector<AnimationKey> keys) {
    auto animation = Animation::create(std::move(keys));
    EXPECT_TRUE(animation.has_value());
    return std::move(*animation);
}

using Curve = std::vector<std::array<float, 2>>;

TEST(AnimatedScalar, Forms) {
    const AnimatedScalar fixed(3);
    EXPECT_EQ(fixed.value_at(0), 3);
    // A fixed value never looks at the time, so even NaN is accepted as t.
    EXPECT_EQ(fixed.value_at(kNaN), 3);

    const AnimatedScalar keyed = AnimatedScalar::keyed(built({key(0, 0.0), key(2, 10.0)}));
    // Time 1 is halfway between the keys at 0 and 2, so 0 and 10 give 5.
    EXPECT_EQ(keyed.value_at(1), 5);
    const AnimatedScalar copy = keyed;  // shares the animation and its tables
    // Compares addresses, not contents: equal addresses show that the copy did not duplicate the
    // tables.
    EXPECT_EQ(&std::get<KeyedAnimation>(copy.form())->tables(),
              &std::get<KeyedAnimation>(keyed.form())->tables());

    // A scalar made of parts reads its first one, so the 7 has no effect.
    EXPECT_EQ(AnimatedScalar::parts({keyed, AnimatedScalar(7)}).value_at(1), 5);
    EXPECT_EQ(AnimatedScalar::parts({}).value_at(1), 0);
    // A keyed value of empty parts reads 0.
    EXPECT_EQ(AnimatedScalar::keyed(built({key(0, std::vector<Vec2>{})})).value_at(0), 0);
}

TEST(AnimatedScalar, ClampedAt) {
    // NaN becomes 0 and is then raised to the lower bound 0.1, while infinity becomes 0 and stays
    // there because 0 lies within -5..5.
    const struct {
        double value;
        double lo, hi;
        float expected;
    } cases[] = {
        {kNaN, 0.1, 10, 0.1f},
        {20, 0.1, 10, 10},
        {std::numeric_limits<double>::infinity(), -5, 5, 0},
        {-3, -5, 5, -3},
        {-1e300, -36000, 36000, -36000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnimatedScalar(c.value).clamped_at(0, c.lo, c.hi), c.expected) << c.value;
    }
}

TEST(AnimatedPoint, Readers) {
    // The single part supplies x, and the missing y reads 0.
    EXPECT_EQ(AnimatedPoint::parts({AnimatedScalar(4)}).value_at(0), (Vec2{4, 0}));
    const AnimatedPoint keyed = AnimatedPoint::keyed(built({key(0, Vec2{0, 0}), key(1, Vec2{10, -20})}));
    EXPECT_EQ(keyed.value_at(0.5), (Vec2{5, -10}));
    EXPECT_EQ(AnimatedPoint(Vec2{kNaN, 3e6}).clamped_at(0), (std::array<float, 2>{0, 1e6f}));
    EXPECT_EQ(AnimatedPoint(Vec2{-2.5, -4e6}).clamped_at(0), (std::array<float, 2>{-2.5f, -1e6f}));
}

TEST(AnimatedColor, Readers) {
    // White is 1 after decoding, so the colour channels show the alpha factor alone.
    EXPECT_EQ(AnimatedColor(Rgba{1, 1, 1, 0.5}).linear_premultiplied_at(0),
              (std::array<float, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
    // 0.04045 is the last input on the straight part of the curve: 0.04045 / 12.92 is about
    // 0.003131. The next check, at 0.5, uses the power part.
    EXPECT_NEAR(AnimatedColor(Rgba{0.04045, 0, 0, 1}).linear_premultiplied_at(0)[0], 0.003131, 1e-6);
    EXPECT_NEAR(AnimatedColor(Rgba{0.5, 0, 0, 1}).linear_premultiplied_at(0)[0], 0.214041, 1e-6);
    // A NaN alpha becomes 0, and premultiplying by it clears the red of 1 too.
    EXPECT_EQ(AnimatedColor(Rgba{1, 0.2, 0.3, kNaN}).linear_premultiplied_at(0), (std::array<float, 4>{}));
    // Red 2 is clamped to 1 before it is multiplied by 0.5; the negative and NaN channels become
    // 0.
    EXPECT_EQ(AnimatedColor(Rgba{2, -1, kNaN, 0.5}).linear_premultiplied_at(0),
              (std::array<float, 4>{0.5f, 0, 0, 0.5f}));

    // 0.5 comes back as 0.5, so no decoding took place, and the alpha of 0 does not darken the
    // result.
    EXPECT_EQ(AnimatedColor(Rgba{0.5, 2, kNaN, 0}).rgb_at(0), (std::array<float, 3>{0.5f, 1, 0}));

    // Three parts: alpha is missing and reads 0.
    const AnimatedColor three =
        AnimatedColor::parts({AnimatedScalar(1), AnimatedScalar(1), AnimatedScalar(1)});
    EXPECT_EQ(three.value_at(0), (Rgba{1, 1, 1, 0}));
    EXPECT_EQ(three.linear_premultiplied_at(0), (std::array<float, 4>{}));

    const AnimatedColor keyed =
        AnimatedColor::keyed(built({key(0, Rgba{0, 0, 0, 1}), key(1, Rgba{1, 1, 1, 1})}));
    EXPECT_EQ(keyed.rgb_at(0.5), (std::array<float, 3>{0.5f, 0.5f, 0.5f}));
}

TEST(AnimatedPointList, CurveAt) {
    const Curve identity{{0, 0}, {1, 1}};
    // Covers three rules at once: the second point at x 0.5 loses to the first, the NaN pair is
    // skipped, and (1.5, -1) is clamped to (1, 0).
    EXPECT_EQ(AnimatedPointList({{0.5, 0.2}, {0.5, 0.9}, {kNaN, 1}, {1.5, -1}}).curve_at(0),
              (Curve{{0.5f, 0.2f}, {1, 0}}));
    EXPECT_EQ(AnimatedPointList({{0.3, 0.3}}).curve_at(0), identity);
    EXPECT_EQ(AnimatedPointList({{0.3, 0.3}, {0.3, 0.6}}).curve_at(0), identity);  // one x left
    EXPECT_EQ(AnimatedPointList({{0.9, 0.1}, {0.1, 0.9}, {0.5, 0.5}}).curve_at(0),
              (Curve{{0.1f, 0.9f}, {0.5f, 0.5f}, {0.9f, 0.1f}}));

    // The first 64 usable points are kept before sorting: x from 0.69 down to 0.06 stay.
    std::vector<Vec2> many;
    // The x values fall from 0.69 to 0.00. The 64th point, i = 63, has x 0.06, so the last six are
    // refused. Sorting before the limit was applied would keep 0.00 to 0.63 instead.
    for (int i = 0; i < 70; ++i) {
        many.push_back({(69 - i) / 100.0, 0.5});
    }
    const Curve kept = AnimatedPointList(many).curve_at(0);
    ASSERT_EQ(kept.size(), 64u);
    EXPECT_EQ(kept.front()[0], 0.06f);
    EXPECT_EQ(kept.back()[0], 0.69f);

    // Parts are taken two by two; a last single number is dropped.
    const AnimatedPointList parts =
        AnimatedPointList::parts({AnimatedScalar(0.8), AnimatedScalar(1), AnimatedScalar(0.2),
                                  AnimatedScalar(0), AnimatedScalar(0.5)});
    // The pairs are (0.8, 1) and (0.2, 0), which also have to be put in order of x; the lone 0.5
    // is left over.
    EXPECT_EQ(parts.curve_at(0), (Curve{{0.2f, 0}, {0.8f, 1}}));

    const AnimatedPointList keyed = AnimatedPointList::keyed(
        built({key(0, std::vector<Vec2>{{0, 0}, {1, 0}}), key(1, std::vector<Vec2>{{0, 1}, {1, 1}})}));
    // Halfway between the keys both y values are 0.5, while the x values are the same in both keys
    // and stay put.
    EXPECT_EQ(keyed.curve_at(0.5), (Curve{{0, 0.5f}, {1, 0.5f}}));
}

TEST(PuppetPins, FirstFifteen) {
    std::vector<AnimatedPuppetPin> pins;
    for (int i = 0; i < 20; ++i) {
        // The coordinate -2e6 lies outside the limit for animated points but well inside the float
        // range, so it shows whether the placed position is clamped.
        pins.push_back({{i * 1.0, -2e6}, AnimatedPoint(Vec2{i + 0.5, 3e6})});
    }
    const std::vector<PuppetPin> out = puppet_pins_at(pins, 0);
    ASSERT_EQ(out.size(), 15u);
    EXPECT_EQ(out[14], (PuppetPin{14, -2e6f, 14.5f, 1e6f}));  // from is not clamped, to is
}

TEST(Masks, ResolvedAtATime) {
    const MaskVertex a{{0, 0}, {1, 1}, {2, 2}};
    const MaskVertex b{{10, 10}, {1, 1}, {2, 2}};
    // The first and last masks keep their default settings. The single result expected below means
    // that masks_at leaves them out.
    std::vector<AnimatedMask> masks(3);
    masks[1].mode = MaskMode::Subtract;
    masks[1].path = AnimatedMaskPath(MaskPath{{a, b}, true});
    masks[1].feather = AnimatedScalar(5000);
    masks[1].opacity = AnimatedScalar(kNaN);
    masks[1].expansion = AnimatedScalar(-2000);
    masks[1].inverted = true;
    const std::vector<Mask> out = masks_at(masks, 0);
    ASSERT_EQ(out.size(), 1u);
    // Feather 5000 is limited to 1000 and expansion -2000 to -1000, while the NaN opacity reads 0.
    // An opacity of 0 does not remove the mask from the result.
    EXPECT_EQ(out[0], (Mask{{a, b}, true, 1000, 0, -1000, true, MaskMode::Subtract}));
}

TEST(Masks, KeyedPathTakesTheClosedFlagOfTheKeyInForce) {
    const MaskVertex a{{0, 0}, {0, 0}, {0, 0}};
    const MaskVertex b{{4, 8}, {0, 0}, {0, 0}};
    AnimatedMask mask;
    mask.mode = MaskMode::Add;
    mask.opacity = AnimatedScalar(1);
    mask.path = AnimatedMaskPath::keyed(
        built({key(0, MaskPath{{a}, false}), key(1, MaskPath{{b}, true}), key(2, MaskPath{{a}, true})}));
    // Views the single mask as a span of one. at(0) throws if the mask was left out, so the test
    // fails instead of reading past the end.
    const auto path = [&](double t) { return masks_at(std::span<const AnimatedMask>(&mask, 1), t).at(0); };
    // The first key is in force until time 1, so its open flag applies at 0.5.
    EXPECT_FALSE(path(0.5).closed);
    EXPECT_EQ(path(0.5).vertices, std::vector<MaskVertex>{a});  // open to closed cannot blend: held
    EXPECT_TRUE(path(1).closed);
    EXPECT_TRUE(path(1.5).closed);
    // Both keys around 1.5 are closed, so their vertices blend: halfway from (4, 8) to (0, 0) is
    // (2, 4).
    EXPECT_EQ(path(1.5).vertices, (std::vector<MaskVertex>{{{2, 4}, {0, 0}, {0, 0}}}));
    // A NaN time and a time before the first key both read the flag of the first key; a time past
    // the end reads that of the last.
    EXPECT_FALSE(path(kNaN).closed);
    EXPECT_FALSE(path(-3).closed);
    EXPECT_TRUE(path(30).closed);

    // Parts: six numbers a vertex, the remainder dropped, never closed.
    std::vector<AnimatedScalar> numbers;
    // The numbers 0 to 5 fill one vertex, and 6 and 7 are too few for a second.
    for (int i = 0; i < 8; ++i) {
        numbers.push_back(AnimatedScalar(i));
    }
    const MaskPath parts = AnimatedMaskPath::parts(std::move(numbers)).path_at(0);
    EXPECT_EQ(parts.vertices, (std::vector<MaskVertex>{{{0, 1}, {2, 3}, {4, 5}}}));
    EXPECT_FALSE(parts.closed);
}

}  // namespace
}  // namespace compositor::animation
