/*
 * Checks the blurs through their public functions, from the kernel and box radii, through single
 * rows and the transpose, to whole frames. Comparisons are exact where the same arithmetic must
 * run in the same order, and have a tolerance where only the order of the sums or their rounding
 * differs. The frame tests rebuild expected results from box_row, transposed and gaussian_kernel,
 * so a failure in the smaller tests is best looked at first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <span>
#include <vector>

#include "raster-core/blend/blur.h"

namespace raster_core::blend {
namespace {

using frame::LinearFrame;

LinearFrame uniform(std::uint64_t w, std::uint64_t h, std::uint64_t ch, float v) {
    LinearFrame f = LinearFrame::zeroed(w, h, ch);
    std::fill(f.pixels.begin(), f.pixels.end(), v);
    return f;
}

TEST(GaussianKernel, TapsAndNormalisation) {
    EXPECT_EQ(gaussian_kernel(0.29f), std::vector<float>{1.0f});
    EXPECT_EQ(gaussian_kernel(std::nanf("")), std::vector<float>{1.0f});
    EXPECT_EQ(gaussian_kernel(0.3f).size(), 3u);
    const std::vector<float> k8 = gaussian_kernel(8.0f);
    // r = 24 gives 2 * 24 + 1 weights, with the peak at index 24.
    ASSERT_EQ(k8.size(), 49u);
    EXPECT_NEAR(std::accumulate(k8.begin(), k8.end(), 0.0), 1.0, 1e-6);
    EXPECT_EQ(k8.front(), k8.back());
    EXPECT_GT(k8[24], k8[23]);
}

// Sigma 9, 10, 20 and 100 land on a quotient of 1.5 narrow boxes, which must round to 2. Just
// above 8 it is slightly under 1.5 and rounds to 1, hence one 7 and two 8s; for 12.5 it is about
// 2.97, so all three boxes are narrow.
TEST(GaussianBoxRadii, ThreeBoxesMatchTheVariance) {
    struct Case {
        float sigma;
        std::array<std::uint32_t, 3> radii;
    };
    const Case cases[] = {
        {8.0001f, {7, 8, 8}},  {9.0f, {8, 8, 9}},     {10.0f, {9, 9, 10}},
        {12.5f, {12, 12, 12}}, {20.0f, {19, 19, 20}}, {100.0f, {99, 99, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gaussian_box_radii(c.sigma), c.radii) << c.sigma;
    }
}

TEST(BoxRow, RunningAverageWithHeldEdges) {
    const std::vector<float> in = {0, 0, 3, 0, 0};
    std::vector<float> out(5);
    box_row(in, out, 1, 1);
    EXPECT_EQ(out, (std::vector<float>{0, 1, 1, 1, 0}));
    const std::vector<float> edge = {3, 0, 0};
    // The input has three pixels and out still has five, so only the first three are written.
    box_row(edge, out, 1, 1);
    EXPECT_EQ(out[0], 2.0f);  // (3 + 3 + 0) / 3: the edge pixel stands in for the outside
    box_row(edge, out, 1, 0);
    EXPECT_EQ(out[0], 3.0f);
}

TEST(Transposed, SwapsSidesAndKeepsChannels) {
    LinearFrame f = LinearFrame::zeroed(3, 2, 2);
    // Every value is distinct, so a channel swapped within a pixel would show.
    std::iota(f.pixels.begin(), f.pixels.end(), 0.0f);
    const LinearFrame t = transposed(f);
    EXPECT_EQ(t.width, 2u);
    EXPECT_EQ(t.height, 3u);
    EXPECT_EQ(t.pixels[t.index(1, 2)], f.pixels[f.index(2, 1)]);
    EXPECT_EQ(t.pixels[t.index(1, 2) + 1], f.pixels[f.index(2, 1) + 1]);
    EXPECT_EQ(transposed(t), f);
}

TEST(GaussianBlur, UniformStaysUniformAndMassIsKept) {
    // Sigmas up to 8 take the exact kernel and 12 takes the boxes, so both ways are covered.
    for (const float sigma : {0.5f, 3.0f, 8.0f, 12.0f}) {
        for (const std::uint64_t ch : {1u, 4u}) {
            // At 23 by 17 the wider kernels reach past both sides, so this also exercises the held
            // edges.
            LinearFrame f = uniform(23, 17, ch, 0.625f);
            gaussian_blur(f, sigma);
            for (const float v : f.pixels) {
                ASSERT_NEAR(v, 0.625f, 1e-5f) << sigma;
            }
        }
        // The widest reach here is 11 + 11 + 12 = 34 pixels at sigma 12, well short of the 60 to
        // the border, so no weight is lost or repeated at an edge and the sum must stay 1.
        LinearFrame spot = LinearFrame::zeroed(121, 121, 1);
        spot.pixels[spot.index(60, 60)] = 1.0f;
        gaussian_blur(spot, sigma);
        EXPECT_NEAR(std::accumulate(spot.pixels.begin(), spot.pixels.end(), 0.0), 1.0, 1e-4) << sigma;
        EXPECT_NEAR(spot.pixels[spot.index(59, 60)], spot.pixels[spot.index(61, 60)], 1e-7);
        EXPECT_NEAR(spot.pixels[spot.index(60, 59)], spot.pixels[spot.index(60, 61)], 1e-7);
    }
}

TEST(GaussianBlur, SmallSigmaLeavesThePictureAndLargeSigmaIsThreeBoxes) {
    LinearFrame f = LinearFrame::zeroed(9, 7, 4);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        f.pixels[i] = static_cast<float>((i * 37) % 11) / 10.0f;
    }
    LinearFrame same = f;
    gaussian_blur(same, 0.29f);
    EXPECT_EQ(same, f);
    gaussian_blur(same, std::nanf(""));
    EXPECT_EQ(same, f);

    LinearFrame gauss = f;
    gaussian_blur(gauss, 10.0f);
    // The boxes of radii 9, 9 and 10 along every row, then the three down every column.
    const auto boxes_along_rows = [](LinearFrame& p) {
        const std::size_t len = static_cast<std::size_t>(p.width * p.channels);
        for (std::uint64_t y = 0; y < p.height; ++y) {
            const std::span<float> row(p.pixels.data() + y * len, len);
            for (const std::uint32_t r : {9u, 9u, 10u}) {
                // box_row needs its input unchanged while it writes, so each box reads a copy of
                // the row.
                const std::vector<float> in(row.begin(), row.end());
                box_row(in, row, static_cast<std::size_t>(p.channels), r);
            }
        }
    };
    LinearFrame boxes = f;
    boxes_along_rows(boxes);
    boxes = transposed(boxes);
    boxes_along_rows(boxes);
    boxes = transposed(boxes);
    // Exact equality holds because both sides make the same box_row calls in the same order;
    // changing the order of the boxes inside gaussian_blur would break this even if the picture
    // looked the same.
    EXPECT_EQ(gauss, boxes);
    // Box averages commute: the same as one whole box blur after another, up to rounding.
    LinearFrame in_turn = f;
    box_blur(in_turn, 9);
    box_blur(in_turn, 9);
    box_blur(in_turn, 10);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        ASSERT_NEAR(gauss.pixels[i], in_turn.pixels[i], 1e-6f) << i;
    }
}

// Along a row of one pixel every tap is clamped to that pixel, and weights summing to 1 leave it
// unchanged up to rounding. The column then shows the kernel itself: the centre weight k[3] at the
// spot and the next one beside it, where the symmetric k[2] equals k[4].
TEST(GaussianBlur, OnePixelWideBlursOnlyAlongTheColumn) {
    LinearFrame f = LinearFrame::zeroed(1, 9, 1);
    f.pixels[4] = 1.0f;
    gaussian_blur(f, 1.0f);
    const std::vector<float> k = gaussian_kernel(1.0f);  // r = 3
    EXPECT_FLOAT_EQ(f.pixels[4], k[3]);
    EXPECT_FLOAT_EQ(f.pixels[5], k[4]);
}

}  // namespace
}  // namespace raster_core::blend
