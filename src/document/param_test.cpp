/*
 * Checks how a Param answers for a time, from its constant value or from its keys, and how set_key
 * keeps the keys sorted. Small builders make exact rational times, keys and whole Params, so a
 * test states its curve in one line and reads back through value_at or number_at. Most comparisons
 * are exact, because the inputs were chosen so that the fractions come out exactly; the curved
 * easings allow a small tolerance.
 */
#include "document/param.h"

#include <gtest/gtest.h>

#include <cmath>

namespace document {
namespace {

using time::Rational;

Rational r(int64_t n, int64_t d = 1) {
    return Rational::make(n, d);
}

Keyframe key(Rational t, ParamValue v, Interpolation i = Interpolation::linear) {
    Keyframe k;
    k.time = t;
    k.value = std::move(v);
    k.interpolation = i;
    return k;
}

// Appends the points in the order given instead of going through set_key, so a test can also build
// keys that are unsorted or share a time.
Param numbers(std::vector<std::pair<Rational, double>> points, Interpolation i = Interpolation::linear) {
    Param p;
    for (auto& [t, v] : points)
        p.keys.push_back(key(t, ParamValue::number(v), i));
    return p;
}

// std::get throws when the value holds another kind, so a wrong kind fails the test instead of
// passing as some number.
double num(const ParamValue& v) {
    return std::get<double>(v.value);
}

TEST(ParamValueAt, WithoutKeysGivesTheValue) {
    Param p = Param::constant(ParamValue::text("x"));
    EXPECT_EQ(p.value_at(r(-5)), ParamValue::text("x"));
    EXPECT_EQ(p.value_at(r(99)), ParamValue::text("x"));
}

TEST(ParamValueAt, KeysWinOverTheValueAndHoldOutsideTheirSpan) {
    Param p = numbers({{r(0), 0.0}, {r(1), 10.0}, {r(3), 30.0}});
    // The value is of another kind than the keys, so num would throw if value_at ever fell back to
    // it.
    p.value = ParamValue::text("ignored");
    EXPECT_EQ(num(p.value_at(r(-1))), 0.0);
    EXPECT_EQ(num(p.value_at(r(0))), 0.0);
    EXPECT_EQ(num(p.value_at(r(1))), 10.0);
    EXPECT_EQ(num(p.value_at(r(3))), 30.0);
    EXPECT_EQ(num(p.value_at(r(7))), 30.0);
    // Time 2 is halfway between the keys at 1 and 3: 10 + 0.5 * (30 - 10) = 20.
    EXPECT_EQ(num(p.value_at(r(2))), 20.0);
}

TEST(ParamValueAt, SingleKeyGivesItsValueEverywhere) {
    Param p = numbers({{r(5), 4.0}});
    EXPECT_EQ(num(p.value_at(r(0))), 4.0);
    EXPECT_EQ(num(p.value_at(r(9))), 4.0);
}

TEST(ParamValueAt, LinearSegment) {
    Param p = numbers({{r(0), 0.0}, {r(2), 10.0}});
    // Half a second into a two second segment is the fraction 0.25, hence 2.5 of 10.
    EXPECT_EQ(num(p.value_at(r(1, 2))), 2.5);
}

TEST(ParamValueAt, HoldKeepsTheEarlierValueUntilTheNextKey) {
    Param p = numbers({{r(0), 1.0}, {r(2), 5.0}}, Interpolation::hold);
    // 1999/1000 lies just before the second key, so a blend would show here as nearly 5.
    EXPECT_EQ(num(p.value_at(r(1999, 1000))), 1.0);
    EXPECT_EQ(num(p.value_at(r(2))), 5.0);
}

// A's ease_out and B's ease_in set on a 0..1 segment over one second; the result is the fraction.
double eased(Ease out, Ease in, Rational t) {
    Param p = numbers({{r(0), 0.0}, {r(1), 1.0}}, Interpolation::bezier);
    p.keys[0].ease_out = out;
    p.keys[1].ease_in = in;
    return num(p.value_at(t));
}

TEST(ParamValueAt, BezierEasing) {
    const Ease def;
    // Default eases are exactly linear.
    EXPECT_EQ(eased(def, def, r(1, 4)), 0.25);
    // 3/10 has no exact binary form, so the expected number comes from a linear Param and not from
    // a literal.
    EXPECT_EQ(eased(def, def, r(3, 10)), num(numbers({{r(0), 0.0}, {r(1), 1.0}}).value_at(r(3, 10))));
    EXPECT_NEAR(eased({0.5, 0.0}, {0.5, 0.0}, r(1, 2)), 0.5, 1e-9);
    EXPECT_NEAR(eased({0.5, 0.0}, {0.5, 0.0}, r(1, 4)), 0.105893, 1e-6);
    EXPECT_NEAR(eased({1.0, 0.0}, {1.0, 0.0}, r(1, 4)), 0.029725, 1e-6);
    // 0.75 is the middle of a cubic with inner heights 1 (0.3333 * 3) and 2/3: 0.375 * 1 + 0.375 *
    // 2/3 + 0.125.
    EXPECT_NEAR(eased({0.3333333333333333, 3.0}, def, r(1, 2)), 0.75, 1e-9);
    // Influence outside 0..1 acts as its nearer bound.
    EXPECT_EQ(eased({1.5, 0.0}, {1.0, 0.0}, r(1, 4)), eased({1.0, 0.0}, {1.0, 0.0}, r(1, 4)));
    EXPECT_EQ(eased({-0.2, 0.0}, def, r(1, 4)), eased({0.0, 0.0}, def, r(1, 4)));
}

TEST(ParamValueAt, KindsThatDoNotBlendStep) {
    Param mixed;
    // A number cannot blend into a point, so the earlier key holds until the later one is reached.
    mixed.keys = {key(r(0), ParamValue::number(1.0)), key(r(2), ParamValue::point(5, 5))};
    EXPECT_EQ(mixed.value_at(r(1)), ParamValue::number(1.0));
    EXPECT_EQ(mixed.value_at(r(2)), ParamValue::point(5, 5));

    Param flags;
    flags.keys = {key(r(0), ParamValue::boolean(false)), key(r(2), ParamValue::boolean(true))};
    EXPECT_EQ(flags.value_at(r(1)), ParamValue::boolean(false));

    Param texts;
    // Asking for bezier makes no difference to texts, which still step.
    texts.keys = {key(r(0), ParamValue::text("a"), Interpolation::bezier), key(r(2), ParamValue::text("b"))};
    EXPECT_EQ(texts.value_at(r(1)), ParamValue::text("a"));
    EXPECT_EQ(texts.value_at(r(2)), ParamValue::text("b"));
}

TEST(ParamValueAt, PointsBlendInDoublesAndColoursInFloats) {
    Param points;
    points.keys = {key(r(0), ParamValue::point(0, 10)), key(r(4), ParamValue::point(4, 30))};
    // One second of four is 0.25, giving x = 0 + 0.25 * 4 = 1 and y = 10 + 0.25 * 20 = 15.
    EXPECT_EQ(points.value_at(r(1)), ParamValue::point(1, 15));

    Param colours;
    colours.keys = {key(r(0), ParamValue::color({0.0f, 0.1f, 1.0f, 1.0f})),
                    key(r(3), ParamValue::color({1.0f, 0.2f, 0.0f, 1.0f}))};
    // The fraction is divided in double and then narrowed, and the channels are computed in float
    // as f * (b - a) + a. The comparison is exact, so another order of operations could differ in
    // the last bit.
    const float f = static_cast<float>(1.0 / 3.0);
    ParamValue::Color want{f * (1.0f - 0.0f) + 0.0f, f * (0.2f - 0.1f) + 0.1f, f * (0.0f - 1.0f) + 1.0f,
                           1.0f};
    EXPECT_EQ(colours.value_at(r(1)), ParamValue::color(want));
}

TEST(ParamValueAt, KeysOutOfOrderDoNotBreakTheSearch) {
    // Refused on load, but possible in memory: the answer is defined and nothing reads out of range.
    Param p = numbers({{r(0), 0.0}, {r(5), 5.0}, {r(2), 2.0}, {r(9), 9.0}});
    // The results are dropped on purpose: the loop covers times before, between and after the keys
    // and only asks that each call returns.
    for (int t = -1; t <= 10; ++t)
        (void)p.value_at(r(t));
    Param equal = numbers({{r(0), 0.0}, {r(1), 1.0}, {r(1), 7.0}, {r(2), 2.0}});
    (void)equal.value_at(r(1));
}

TEST(ParamNumberAt, OtherKindsAsNumbers) {
    EXPECT_EQ(Param::constant(ParamValue::boolean(true)).number_at(r(0)), 1.0);
    EXPECT_EQ(Param::constant(ParamValue::boolean(false)).number_at(r(0)), 0.0);
    EXPECT_EQ(Param::constant(ParamValue::point(3, 4)).number_at(r(0)), 0.0);
    EXPECT_EQ(Param::constant(ParamValue::color({1, 1, 1, 1})).number_at(r(0)), 0.0);
    EXPECT_EQ(Param::constant(ParamValue::text("7")).number_at(r(0)), 0.0);
    EXPECT_EQ(Param::constant(ParamValue::number(-2.5)).number_at(r(0)), -2.5);
}

TEST(ParamSetKey, InsertsInTimeOrderAndReplacesAnEqualTime) {
    Param p;
    p.set_key(key(r(1, 2), ParamValue::number(1)));
    ASSERT_EQ(p.keys.size(), 1u);

    p.set_key(key(r(2), ParamValue::number(2)));   // after all keys
    p.set_key(key(r(-1), ParamValue::number(0)));  // before all keys
    p.set_key(key(r(1), ParamValue::number(9)));   // between
    ASSERT_EQ(p.keys.size(), 4u);
    EXPECT_EQ(p.keys[0].time, r(-1));
    EXPECT_EQ(p.keys[1].time, r(1, 2));
    EXPECT_EQ(p.keys[2].time, r(1));
    EXPECT_EQ(p.keys[3].time, r(2));

    // 2/4 equals 1/2, so this key takes the place of the one at index 1. The whole key is
    // exchanged, including its kind of value, interpolation and ease.
    Keyframe replacement = key(r(2, 4), ParamValue::text("new"), Interpolation::hold);
    replacement.ease_in = {0.9, 2.0};
    p.set_key(replacement);
    ASSERT_EQ(p.keys.size(), 4u);
    EXPECT_EQ(p.keys[1], replacement);
    // Setting keys leaves the constant value at its default.
    EXPECT_EQ(p.value, ParamValue{});
}

}  // namespace
}  // namespace document
