/*
 * Checks the coverage frames from rasterise_path against shapes whose pixels can be worked out by
 * hand. Outlines go through mask_to_path, directly or by way of polygon, and at reads back single
 * pixels. The cases cover mapping, curves, expansion of either sign, vertices millions of pixels
 * away, and sizes or paths that give zeros. Edges on whole pixels are compared exactly; curved or
 * slanted ones get a tolerance.
 */
#include "compositor/mask/rasterise.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace compositor::mask {
namespace {

using animation::MaskVertex;

// Leaves both tangents of each corner at zero, so the edges stay straight, and closes the outline.
Path polygon(std::initializer_list<Point> points) {
    std::vector<MaskVertex> v;
    for (const Point& p : points) v.push_back({{p[0], p[1]}, {}, {}});
    return mask_to_path(v, true);
}

float at(const LinearFrame& f, std::uint64_t x, std::uint64_t y) {
    return f.pixels[f.index(x, y)];
}

TEST(RasterisePath, WholePixelRectangleIsExactlyZeroOrOne) {
    // The map doubles and then shifts by (1, 2): x 1..6 becomes 3..13 and y 1..4 becomes 4..10, so
    // no edge cuts through a pixel.
    const LinearFrame f = rasterise_path(20, 16, polygon({{1, 1}, {6, 1}, {6, 4}, {1, 4}}), {2, 0, 0, 2, 1, 2}, 0);
    ASSERT_EQ(f.channels, 1u);
    for (std::uint64_t y = 0; y < 16; ++y) {
        for (std::uint64_t x = 0; x < 20; ++x) {
            const bool inside = x >= 3 && x < 13 && y >= 4 && y < 10;
            ASSERT_EQ(at(f, x, y), inside ? 1.0f : 0.0f) << x << "," << y;
        }
    }
}

TEST(RasterisePath, CircleCoverageSumsToItsArea) {
    const double r = 40, k = 0.5522847498 * r;
    const std::vector<MaskVertex> circle{{{50, 10}, {-k, 0}, {k, 0}},
                                         {{90, 50}, {0, -k}, {0, k}},
                                         {{50, 90}, {k, 0}, {-k, 0}},
                                         {{10, 50}, {0, k}, {0, -k}}};
    const LinearFrame f = rasterise_path(100, 100, mask_to_path(circle, true), frame::kIdentity, 0);
    double sum = 0;
    for (float v : f.pixels) sum += v;
    // The area is about 5027 pixels, so half a percent allows an error of about 25.
    EXPECT_NEAR(sum, std::numbers::pi * r * r, 0.005 * std::numbers::pi * r * r);
}

TEST(RasterisePath, ExpansionGrowsWithRoundCornersAndShrinks) {
    const Path square = polygon({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    const LinearFrame grown = rasterise_path(40, 40, square, frame::kIdentity, 2);
    EXPECT_EQ(at(grown, 8, 20), 1.0f);
    EXPECT_EQ(at(grown, 7, 20), 0.0f);
    // Pixel (8, 8) straddles the arc of radius 2 round (10, 10): its inner corner is 1.41 away,
    // its outer one 2.83.
    EXPECT_LT(at(grown, 8, 8), 0.9f) << "corners are rounded";
    EXPECT_GT(at(grown, 8, 8), 0.0f);
    const LinearFrame shrunk = rasterise_path(40, 40, square, frame::kIdentity, -2);
    EXPECT_EQ(at(shrunk, 11, 20), 0.0f);
    EXPECT_EQ(at(shrunk, 12, 20), 1.0f);
    EXPECT_EQ(at(shrunk, 20, 20), 1.0f);
    // A NaN expansion must give the same frame as no expansion at all.
    for (double e : {0.0, std::nan("")}) {
        EXPECT_EQ(rasterise_path(40, 40, square, frame::kIdentity, e), rasterise_path(40, 40, square, frame::kIdentity, 0));
    }
}

TEST(RasterisePath, OutlinesPastCairosRangeStillComeOutRight) {
    // The same half-plane edge y = 0.5x + 10 across the canvas, once from vertices near the canvas
    // and once from vertices eight million pixels away.
    const LinearFrame near = rasterise_path(40, 40, polygon({{-100, -40}, {100, 60}, {100, -100}}), frame::kIdentity, 0);
    const LinearFrame far =
        rasterise_path(40, 40, polygon({{-8e6, -4e6 + 10}, {8e6, 4e6 + 10}, {8e6, -9e6}}), frame::kIdentity, 0);
    double worst = 0, total = 0;
    for (std::size_t i = 0; i < near.pixels.size(); ++i) {
        worst = std::max(worst, double(std::fabs(near.pixels[i] - far.pixels[i])));
        total += far.pixels[i];
    }
    EXPECT_LE(worst, 2.0 / 255.0);
    // Two blank frames would also agree, so the sum proves something was drawn; the area under the
    // edge is about 800 pixels.
    EXPECT_GT(total, 400);
    // Grown: the far band is drawn too, and the clipping leaves no stroke on the canvas edges.
    const LinearFrame wide = rasterise_path(40, 40, polygon({{-9e6, 10}, {9e6, 10}, {9e6, 20}, {-9e6, 20}}),
                                            frame::kIdentity, 3);
    // The band 10..20 grows by 3 to 7..23, and its ends lie far off the canvas, so each column
    // must look alike.
    for (std::uint64_t y = 0; y < 40; ++y) {
        for (std::uint64_t x = 0; x < 40; ++x) {
            ASSERT_EQ(at(wide, x, y), y >= 7 && y < 23 ? 1.0f : 0.0f) << x << "," << y;
        }
    }
}

TEST(RasterisePath, UnusableSizesAndEmptyPathsGiveZeros) {
    const Path p = polygon({{0, 0}, {5, 0}, {5, 5}});
    struct Case {
        std::uint64_t w, h, out_w, out_h;
    };
    // A zero width stays zero and leaves no pixels to check, while 20,000 is cut to 16,384.
    for (const Case& c : {Case{0, 10, 0, 10}, Case{20'000, 10, 16'384, 10}}) {
        const LinearFrame f = rasterise_path(c.w, c.h, p, frame::kIdentity, 0);
        EXPECT_EQ(f.width, c.out_w);
        EXPECT_EQ(f.height, c.out_h);
        for (float v : f.pixels) ASSERT_EQ(v, 0.0f);
    }
    std::vector<MaskVertex> line{{{0, 5}, {}, {}}, {{10, 5}, {}, {}}};
    for (float v : rasterise_path(10, 10, mask_to_path(line, false), frame::kIdentity, 0).pixels) {
        ASSERT_EQ(v, 0.0f) << "an open two-point outline has no area";
    }
}

}  // namespace
}  // namespace compositor::mask
