/*
 * Checks the four displacing effects on small generated pictures. Expected pixels come from
 * formulas written out in the tests or from a second call that must give the same result. Most
 * comparisons are exact, so they also pin down rounding and the order of arithmetic. The last test
 * repeats all four effects on different thread counts, with a scaled and shifted context.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"
#include "compositor/kernels/distort/distort.h"

namespace compositor::kernels::distort {
namespace {

using testing::same_bits;
using testing::same_on_any_thread_count;
using testing::varied_picture;

// Cuts out a rectangle, which must lie wholly inside the picture. With flip the columns are
// reversed and the rows keep their order, so column 0 comes from x0 + w - 1.
LinearFrame pixels_of(const LinearFrame& f, std::int64_t x0, std::int64_t y0, std::uint64_t w, std::uint64_t h,
                      bool flip = false) {
    LinearFrame out = LinearFrame::zeroed(w, h, 4);
    for (std::uint64_t y = 0; y < h; ++y)
        for (std::uint64_t x = 0; x < w; ++x)
            for (int c = 0; c < 4; ++c)
                out.pixels[out.index(x, y) + c] = f.pixels[f.index(x0 + (flip ? w - 1 - x : x), y0 + y) + c];
    return out;
}

TEST(Displace, WaveWarpPhaseFoldsAndDirectionZeroMovesSideways) {
    const LinearFrame input = varied_picture(24, 16);
    LinearFrame zero = input;
    apply_wave_warp({.height = 0, .width = 5}, zero, {});
    EXPECT_TRUE(same_bits(zero, input));
    const auto with_phase = [&](float phase) {
        LinearFrame f = input;
        apply_wave_warp({.height = 2, .width = 7, .direction = 20, .phase = phase}, f, {});
        return f;
    };
    // These phases are exact in binary, so folding them loses nothing and the bits can be
    // compared.
    EXPECT_TRUE(same_bits(with_phase(1.25f), with_phase(0.25f)));
    EXPECT_TRUE(same_bits(with_phase(-0.25f), with_phase(0.75f)));

    LinearFrame up = input;
    apply_wave_warp({.height = 1.5f, .width = 8, .direction = 0, .phase = 0}, up, {});
    const int x = 5, y = 3;
    // Direction 0 measures the wave upwards, hence the factor -1. At y = 3.5 the sine is about
    // -0.383, so the pixel centred at 5.5 reads near 6.07 in its own row.
    const float s = std::sin(((y + 0.5f) * -1.0f) / 8.0f * 6.2831855f);
    const core::Rgba want = core::bilinear(input, x + 0.5f - s * 1.5f, y + 0.5f);
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(up.pixels[up.index(x, y) + c], want[c], 1e-5f);
}

TEST(Displace, TurbulenceStaysWithinItsAmount) {
    const LinearFrame input = varied_picture(20, 20);
    LinearFrame zero = input;
    apply_turbulence({.amount = 0, .size = 4}, zero, {});
    EXPECT_TRUE(same_bits(zero, input));
    LinearFrame a = input, b = input;
    // Sizes 0.2 and 1 must agree because the cell is held to at least one pixel.
    apply_turbulence({.amount = 3, .size = 0.2f, .evolution = 0.5f, .seed = 3}, a, {});
    apply_turbulence({.amount = 3, .size = 1, .evolution = 0.5f, .seed = 3}, b, {});
    EXPECT_TRUE(same_bits(a, b));  // a cell under one pixel is one pixel
    EXPECT_FALSE(same_bits(a, input));
    // The sign of the amount does not matter and fractions round up: 2.5 becomes 3 here, and 2.5 ×
    // 2 is exactly 5 on the next line.
    EXPECT_EQ(turbulence_margin({.amount = -2.5f}, {}), 3u);
    EXPECT_EQ(wave_warp_margin({.height = -2.5f}, {.scale = 2}), 5u);
}

// Each pixel takes the bilinear read where its two noises move it, bit for bit: inside the
// picture, across its edges and outside it.
TEST(Displace, TurbulenceReadsWhereItsNoisesMoveEachPixel) {
    // A width of 37 is four groups of eight and five left over, so the end of a row that does not
    // fill a group is covered too.
    const LinearFrame input = varied_picture(37, 23);
    const effects::TurbulenceSettings s{.amount = 6, .size = 5, .evolution = 0.8f, .seed = 4};
    LinearFrame want = input;
    for (std::uint64_t y = 0; y < input.height; ++y) {
        for (std::uint64_t x = 0; x < input.width; ++x) {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // The divisor is the cell size at scale 1, and the second noise uses the seed plus
            // 977, as the kernel does. The grouping below also follows the kernel, since another
            // order could round differently.
            const float nx = core::fractal(px / 5.0f, py / 5.0f, 4, 0.8f, 2);
            const float ny = core::fractal(px / 5.0f, py / 5.0f, 4 + 977u, 0.8f, 2);
            const core::Rgba c =
                core::bilinear(input, px + ((nx - 0.5f) * 2.0f) * 6.0f, py + ((ny - 0.5f) * 2.0f) * 6.0f);
            std::copy_n(c.begin(), 4, want.pixels.begin() + static_cast<std::ptrdiff_t>(want.index(x, y)));
        }
    }
    LinearFrame got = input;
    apply_turbulence(s, got, {});
    EXPECT_TRUE(same_bits(got, want));
}

TEST(Displace, OffsetWrapsWithinTheBox) {
    const LinearFrame input = varied_picture(30, 20);
    LinearFrame centre = input;
    // (15, 10) is the centre of the 30 × 20 picture, so the shift comes to zero.
    apply_offset({.shift = {15, 10}}, centre, {});
    EXPECT_TRUE(same_bits(centre, input));

    // Without a content box: the whole picture, shifted 10 to the right and 3 down, wrapping.
    LinearFrame f = input;
    // Less the centre, this is (10, 3), the distance from each pixel to its source.
    apply_offset({.shift = {25, 13}}, f, {});
    for (std::uint64_t y = 0; y < 20; ++y)
        for (std::uint64_t x = 0; x < 30; ++x)
            ASSERT_EQ(f.pixels[f.index(x, y)], input.pixels[input.index((x + 10) % 30, (y + 3) % 20)]) << x << "," << y;

    // With a content box, pixels outside it keep their values.
    LinearFrame boxed = input;
    const EffectContext ctx{.content_x = 5, .content_y = 5, .content_width = 10, .content_height = 10};
    // The box covers 5 to 14 with its centre at 10, so the shift is (2, 0). Pixel 14 reads 5 + (14
    // + 2 - 5) % 10 = 6, wrapping inside the box, while pixel (4, 4) lies just outside it.
    apply_offset({.shift = {12, 10}}, boxed, ctx);
    EXPECT_EQ(boxed.pixels[boxed.index(4, 4)], input.pixels[input.index(4, 4)]);
    EXPECT_EQ(boxed.pixels[boxed.index(14, 5)], input.pixels[input.index(6, 5)]);

    // A box reaching past the picture's left and bottom edges: sources outside it are clear.
    LinearFrame past = input;
    // The box spans columns -6 to 13 and rows 12 to 26, and its centre is (4, 19.5).
    const EffectContext edge{.content_x = -6, .content_y = 12, .content_width = 20, .content_height = 15};
    apply_offset({.shift = {11, 23.5}}, past, edge);  // a shift of (7, 4) within the box
    for (std::int64_t y = 0; y < 20; ++y)
        for (std::int64_t x = 0; x < 30; ++x) {
            std::array<float, 4> want{};
            // Adding the box height keeps the left side of the remainder from going negative for
            // the top rows.
            const std::int64_t sx = -6 + (x + 7 + 6) % 20, sy = 12 + (y + 4 - 12 + 15) % 15;
            if (y < 12 || x >= 14) {
                std::copy_n(input.pixels.data() + input.index(x, y), 4, want.begin());
            } else if (sx >= 0 && sy < 20) {
                std::copy_n(input.pixels.data() + input.index(sx, sy), 4, want.begin());
            }
            for (int c = 0; c < 4; ++c) ASSERT_EQ(past.pixels[past.index(x, y) + c], want[c]) << x << "," << y;
        }
}

TEST(Displace, MotionTile) {
    const LinearFrame input = varied_picture(36, 12);
    // The box is the middle third of the picture, which leaves room for exactly one tile on each
    // side.
    const EffectContext ctx{.content_x = 12, .content_y = 0, .content_width = 12, .content_height = 12};
    LinearFrame one = input;
    apply_motion_tile({.width = 1, .height = 1}, one, ctx);
    EXPECT_TRUE(same_bits(pixels_of(one, 12, 0, 12, 12), pixels_of(input, 12, 0, 12, 12)));
    // Columns 11 and 24 are the first ones beyond the single tile, so their alpha must be cleared.
    EXPECT_EQ(one.pixels[one.index(11, 5) + 3], 0.0f);
    EXPECT_EQ(one.pixels[one.index(24, 5) + 3], 0.0f);

    LinearFrame three = input;
    apply_motion_tile({.width = 3, .height = 1, .mirror = true}, three, ctx);
    // The tiles to the left and right are numbers -1 and 1, both odd, so both are flipped, while
    // tile 0 in the middle stays as it was.
    EXPECT_TRUE(same_bits(pixels_of(three, 0, 0, 12, 12), pixels_of(input, 12, 0, 12, 12, true)));
    EXPECT_TRUE(same_bits(pixels_of(three, 12, 0, 12, 12), pixels_of(input, 12, 0, 12, 12)));
    EXPECT_TRUE(same_bits(pixels_of(three, 24, 0, 12, 12), pixels_of(input, 12, 0, 12, 12, true)));

    LinearFrame nine = input, five = input;
    apply_motion_tile({.width = 9, .height = 1}, nine, ctx);
    apply_motion_tile({.width = 5, .height = 1}, five, ctx);
    EXPECT_TRUE(same_bits(nine, five));

    // Three tiles reach one box further on each side, which is 100 sideways and 50 up and down,
    // and the larger counts. One tile reaches nowhere, and without a content box there is nothing
    // to measure.
    EXPECT_EQ(motion_tile_margin({.width = 3, .height = 3}, {.content_width = 100, .content_height = 50}), 100u);
    EXPECT_EQ(motion_tile_margin({.width = 1, .height = 1}, {.content_width = 100, .content_height = 50}), 0u);
    EXPECT_EQ(motion_tile_margin({.width = 3, .height = 3}, {}), 0u);
}

TEST(Displace, SameBytesOnAnyThreadCount) {
    const LinearFrame input = varied_picture(41, 29);
    // The scale of 1.5 and negative frame origin put coordinate 0 at pixel (3, 1.5) and make the
    // box 30 pixels wide, so the 41-pixel rows hold pixels on both sides of its edges.
    const EffectContext ctx{.content_x = 3, .content_y = 2, .content_width = 20, .content_height = 15, .frame_x = -2,
                            .frame_y = -1, .scale = 1.5};
    // Rows must not depend on the order in which they are finished, so the result has to match
    // however the work is split.
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) { apply_wave_warp({.height = 3, .width = 9, .direction = 70, .phase = 0.3f}, f, ctx); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) { apply_turbulence({.amount = 4, .size = 5, .evolution = 1.3f, .seed = 8}, f, ctx); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) { apply_offset({.shift = {4, 20}}, f, ctx); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) { apply_motion_tile({.width = 2.5f, .height = 2, .mirror = true}, f, ctx); }));
}

}  // namespace
}  // namespace compositor::kernels::distort
