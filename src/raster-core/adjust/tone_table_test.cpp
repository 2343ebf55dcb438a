#include <gtest/gtest.h>

#include <cmath>

#include "raster-core/adjust/tone_table.h"

namespace raster_core::adjust {
namespace {

float map1(const Lut& lut, float v, std::size_t channel = 0) {
    Rgb c = {v, v, v};
    lut.apply(c);
    return c[channel];
}

TEST(ToneTable, LevelsEmptyIsTheIdentity) {
    const Lut lut = Lut::build(Levels{});
    ASSERT_TRUE(lut.master);
    EXPECT_EQ(lut.channel_tables.size(), 3u);
    for (const auto& t : lut.channel_tables) {
        EXPECT_FALSE(t);
    }
    for (const float v : {0.0f, 0.1f, 0.33f, 0.5f, 0.999f, 1.0f}) {
        EXPECT_NEAR(map1(lut, v), v, 1e-6f);
    }
}

TEST(ToneTable, LevelsRecordsShapeTheTable) {
    const Lut lut = Lut::build(Levels{{{0.2f, 0.8f, 1.0f, 0.0f, 1.0f}}});
    EXPECT_EQ(map1(lut, 0.1f), 0.0f);
    // 0.2 and 0.8 fall between table entries: within one entry's step of 0 and 1.
    EXPECT_NEAR(map1(lut, 0.2f), 0.0f, 1e-4f);
    EXPECT_NEAR(map1(lut, 0.5f), 0.5f, 1e-6f);
    EXPECT_NEAR(map1(lut, 0.8f), 1.0f, 1e-4f);
    EXPECT_EQ(map1(lut, 0.95f), 1.0f);

    // Equal black and white in: a step at black in, no division by zero.
    const Lut step = Lut::build(Levels{{{0.5f, 0.5f, 1.0f, 0.0f, 1.0f}}});
    EXPECT_EQ((*step.master)[2047], 0.0f);
    EXPECT_EQ((*step.master)[2049], 1.0f);

    // Gamma is clamped to 0.01..10 and skipped within 1e-6 of 1.
    EXPECT_EQ(*Lut::build(Levels{{{0, 1, 0.0f, 0, 1}}}).master,
              *Lut::build(Levels{{{0, 1, 0.01f, 0, 1}}}).master);
    EXPECT_EQ(*Lut::build(Levels{{{0, 1, 100.0f, 0, 1}}}).master,
              *Lut::build(Levels{{{0, 1, 10.0f, 0, 1}}}).master);
    EXPECT_EQ((*Lut::build(Levels{{{0, 1, 1.0000005f, 0, 1}}}).master)[1000], 1000.0f / 4096.0f);
    EXPECT_NEAR((*Lut::build(Levels{{{0, 1, 2.0f, 0, 1}}}).master)[1024], std::sqrt(0.25f), 1e-6f);

    // Output levels are not clamped.
    EXPECT_FLOAT_EQ((*Lut::build(Levels{{{0, 1, 1, 0.5f, 1.5f}}}).master)[4096], 1.5f);
}

TEST(ToneTable, LevelsChannelTablesOnlyForChangedRecords) {
    const LevelsRecord identity{};
    const LevelsRecord darker{0.0f, 1.0f, 1.0f, 0.0f, 0.5f};
    const Lut lut = Lut::build(Levels{{identity, identity, darker}});
    EXPECT_FALSE(lut.channel_tables[0]);
    EXPECT_TRUE(lut.channel_tables[1]);
    EXPECT_FALSE(lut.channel_tables[2]);
    Rgb c = {0.8f, 0.8f, 0.8f};
    lut.apply(c);
    EXPECT_NEAR(c[0], 0.8f, 1e-6f);
    EXPECT_NEAR(c[1], 0.4f, 1e-6f);
    EXPECT_NEAR(c[2], 0.8f, 1e-6f);
    // The channel table feeds the master: a red channel out of range is clamped by the master lookup.
    const Lut boosted = Lut::build(Levels{{{0.0f, 1.0f, 1.0f, 0.0f, 0.5f}, {0.0f, 1.0f, 1.0f, 0.0f, 3.0f}}});
    EXPECT_FLOAT_EQ(map1(boosted, 0.5f, 0), 0.5f);
    EXPECT_FLOAT_EQ(map1(boosted, 0.5f, 1), 0.25f);
}

TEST(ToneTable, CurvesThroughTheirPoints) {
    const Lut one = Lut::build(Curves{{{{0.5f, 0.7f}}, {{0.5f, 0.2f}}}});
    EXPECT_FLOAT_EQ(map1(one, 0.1f), 0.7f);
    EXPECT_FLOAT_EQ(map1(one, 0.9f), 0.7f);
    EXPECT_FALSE(one.channel_tables[0]);  // a red curve of one point builds nothing

    const Lut bend = Lut::build(Curves{{{{0.0f, 0.0f}, {0.5f, 0.8f}, {1.0f, 1.0f}}}});
    EXPECT_FLOAT_EQ((*bend.master)[2048], 0.8f);
    for (const float v : *bend.master) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // Natural ends: with the middle point on the line the spline is the line itself.
    const Lut straight = Lut::build(Curves{{{{0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}}}});
    EXPECT_NEAR((*straight.master)[3000], 3000.0f / 4096.0f, 1e-6f);
    // No curves at all: the diagonal.
    EXPECT_NEAR(map1(Lut::build(Curves{}), 0.3f), 0.3f, 1e-6f);
    // An empty master curve is the identity, clamped by the lookup.
    EXPECT_NEAR(map1(Lut::build(Curves{{{}}}), 0.6f), 0.6f, 1e-6f);
}

TEST(ToneTable, CurveSplineMatchesASolvedSystem) {
    // Points (0,0), (1/3, 0.5), (2/3, 0.5), (1,1): the inner second derivatives solve
    // h/6 M0 + 2h/3 M1 + h/6 M2 = Δ: with h = 1/3, (2/9) M1 + (1/18) M2 = -1.5, (1/18) M1 + (2/9) M2 = 1.5.
    const CurvePoint pts[] = {{0.0f, 0.0f}, {1.0f / 3, 0.5f}, {2.0f / 3, 0.5f}, {1.0f, 1.0f}};
    const CurveSpline spline(pts);
    const double m1 = -1.5 / (2.0 / 9 - 1.0 / 18);  // antisymmetric: M2 = -M1
    const double h = 1.0 / 3;
    const double x = 0.5;  // middle of the second segment: A = B = 0.5
    const double a = 0.5;
    const double expected =
        (m1 * (a * a * a - a) + (-m1) * (a * a * a - a)) * h * h / 6 + 0.5 * 0.5 + 0.5 * 0.5;
    EXPECT_NEAR(spline.at(x), expected, 1e-6);
    const double x1 = 1.0 / 6;  // middle of the first segment: M0 = 0
    const double e1 = (m1 * (0.125 - 0.5)) * h * h / 6 + 0.5 * 0.0 + 0.5 * 0.5;
    EXPECT_NEAR(spline.at(x1), e1, 1e-6);
}

TEST(ToneTable, InvertAndPosterize) {
    const Lut inv = Lut::build(InvertAdjustment{});
    EXPECT_EQ((*inv.master)[0], 1.0f);
    EXPECT_EQ((*inv.master)[4096], 0.0f);
    EXPECT_TRUE(inv.channel_tables.empty());
    EXPECT_NEAR(map1(inv, 0.25f), 0.75f, 1e-6f);

    for (const std::uint32_t levels : {0u, 1u, 2u}) {
        const Lut p = Lut::build(Posterize{levels});
        EXPECT_EQ((*p.master)[2047], 0.0f);
        EXPECT_EQ((*p.master)[2048], 1.0f);
        EXPECT_FLOAT_EQ(map1(p, 2047.5f / 4096.0f), 0.5f);
    }
    EXPECT_EQ(*Lut::build(Posterize{300}).master, *Lut::build(Posterize{255}).master);
    const Lut four = Lut::build(Posterize{4});
    EXPECT_FLOAT_EQ((*four.master)[4096], 1.0f);
    EXPECT_FLOAT_EQ((*four.master)[1400], 1.0f / 3.0f);
}

TEST(ToneTable, LookupEndsAndNotANumber) {
    const Lut lut = Lut::build(Levels{{{0.1f, 0.9f, 1.0f, 0.2f, 0.7f}}});
    EXPECT_EQ(map1(lut, -3.0f), (*lut.master)[0]);
    EXPECT_EQ(map1(lut, 7.0f), (*lut.master)[4096]);
    EXPECT_EQ(map1(lut, 1.0f), (*lut.master)[4096]);
    EXPECT_TRUE(std::isnan(map1(lut, std::nanf(""))));
    EXPECT_TRUE(std::isnan(Lut::get(*lut.master, std::nanf(""))));
}

TEST(ToneTable, KindsWithoutTablesUseTheirFormula) {
    const Adjustment threshold = Threshold{0.5f};
    const Lut lut = Lut::build(threshold);
    EXPECT_FALSE(lut.master);
    EXPECT_TRUE(lut.channel_tables.empty());
    Rgb c = {0.9f, 0.9f, 0.9f};
    lut.apply(c);
    EXPECT_EQ(c, (Rgb{1, 1, 1}));
}

}  // namespace
}  // namespace raster_core::adjust
