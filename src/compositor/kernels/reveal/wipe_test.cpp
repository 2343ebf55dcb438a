/*
 * Checks the three wipe shapes, linear, radial and blocks, through two entry points. For single
 * points a test packs the settings with wipe_rows and asks wipe_kept for the factor there, so an
 * edge can be examined without a picture. Whole frames go through apply_wipe and are compared with
 * the input, with zero or across thread counts. A factor of 1 keeps a pixel and 0 removes it. The
 * radial shape is also held to a plain reference formula, down to the last bit.
 */
#include "compositor/kernels/reveal/wipe.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"

namespace compositor::kernels::reveal {
namespace {

using testing::same_bits;
using testing::same_on_any_thread_count;
using testing::varied_picture;

// A completion of 0 or below must hand the picture back bit for bit, and one of 1 or above must
// clear it, alpha included. The −1 and the 1.5 stand for settings outside the range.
TEST(Wipe, CompletionEnds) {
    const LinearFrame input = varied_picture(20, 12);
    for (const effects::Wipe& w : {effects::Wipe{effects::WipeLinear{.completion = 0, .angle = 30}},
                                   effects::Wipe{effects::WipeRadial{.completion = -1, .center = {5, 5}}},
                                   effects::Wipe{effects::WipeBlocks{.completion = 0, .block = 3, .seed = 1}}}) {
        LinearFrame f = input;
        apply_wipe(w, f, {});
        EXPECT_TRUE(same_bits(f, input));
    }
    for (const effects::Wipe& w : {effects::Wipe{effects::WipeLinear{.completion = 1, .angle = 30}},
                                   effects::Wipe{effects::WipeBlocks{.completion = 1.5f, .block = 3, .seed = 1}}}) {
        LinearFrame f = input;
        // The content box covers 5 by 5 of the 20 by 12 pixels, yet the pixels outside it have to
        // be cleared as well.
        apply_wipe(w, f, {.content_width = 5, .content_height = 5});
        for (float v : f.pixels) ASSERT_EQ(v, 0.0f);
    }
}

TEST(Wipe, LinearEdgeAndCorners) {
    // Angle 0, feather 0: a one-pixel soft edge at a = (W + 1)·c − W/2 − 1 from the centre.
    const WipeRows r = wipe_rows({effects::WipeLinear{.completion = 0.5f, .angle = 0, .feather = 0}}, {}, 20, 10);
    // Here a = 21·0.5 − 10 − 1 = −0.5, so the ramp runs from x = 9.5 to 10.5: the middle gives ½,
    // 9 lies before it and 11.5 after it.
    EXPECT_FLOAT_EQ(wipe_kept(r, 10.0f, 5), 0.5f);
    EXPECT_EQ(wipe_kept(r, 9.0f, 5), 0.0f);
    EXPECT_EQ(wipe_kept(r, 11.5f, 5), 1.0f);
    // At 90 degrees the sweep goes down the picture, so the top row is gone while the bottom one
    // is still whole.
    const WipeRows down = wipe_rows({effects::WipeLinear{.completion = 0.3f, .angle = 90}}, {}, 20, 10);
    EXPECT_EQ(wipe_kept(down, 10, 0.5f), 0.0f);
    EXPECT_EQ(wipe_kept(down, 10, 9.5f), 1.0f);
    // Along a slanted direction the corners are the furthest points. They show whether the edge
    // travels the whole picture: just above completion 0 no corner may fade, and just below 1 none
    // may remain.
    for (float angle : {17.0f, 135.0f, 250.0f}) {
        const WipeRows nearly_none = wipe_rows({effects::WipeLinear{.completion = 0.0001f, .angle = angle}}, {}, 20, 10);
        const WipeRows nearly_all = wipe_rows({effects::WipeLinear{.completion = 0.9999f, .angle = angle}}, {}, 20, 10);
        for (auto [x, y] : {std::pair<float, float>{0, 0}, {20, 0}, {0, 10}, {20, 10}}) {
            EXPECT_GT(wipe_kept(nearly_none, x, y), 0.99f) << angle;
            EXPECT_LT(wipe_kept(nearly_all, x, y), 0.01f) << angle;
        }
    }
}

TEST(Wipe, RadialQuarterAndBlocks) {
    // A quarter starting at 0 takes the 90 degrees clockwise from twelve o'clock. With y growing
    // downwards that is the upper right part.
    const WipeRows r = wipe_rows({effects::WipeRadial{.completion = 0.25f, .start = 0, .center = {10, 10}}}, {}, 20, 20);
    EXPECT_EQ(wipe_kept(r, 14.5f, 5.5f), 0.0f);  // between twelve and three o'clock
    EXPECT_EQ(wipe_kept(r, 14.5f, 14.5f), 1.0f);
    EXPECT_EQ(wipe_kept(r, 5.5f, 5.5f), 1.0f);
    EXPECT_GE(wipe_kept(r, 10, 10), 0.0f);  // the centre itself does not collapse
    // The kept factor from the formula at a chosen pixel near the edge.
    const float dx = 19.5f - 10, dy = 10.3f - 10;
    // The pixel is about 1.8 degrees past the edge at 90. At a radius of 9.5 that is an arc of 0.3
    // pixel, so the factor is near 0.8, inside the ramp where neither clamp hides a difference.
    const float deg = std::atan2(dx, -dy) * 57.29578f;
    const float f = std::fmax((deg - 90) * std::hypot(dx, dy) * 3.1415927f / 180 + 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(wipe_kept(r, 19.5f, 10.3f), std::fmin(f, 1.0f));

    const EffectContext boxed{.content_x = 3, .content_y = 2, .content_width = 10, .content_height = 10};
    const WipeRows b = wipe_rows({effects::WipeBlocks{.completion = 0.5f, .block = 0.2f, .seed = 99}}, boxed, 20, 20);
    // A block of 0.2 pixel is raised to one whole pixel.
    EXPECT_EQ(b[2], 1.0f);
    // Cells are counted from the content box's corner at (3, 2), so pixel centre (3.5, 2.5)
    // belongs to cell (0, 0). A cell is gone when its hash is below the completion.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(wipe_kept(b, 3.5f + i, 2.5f + j), 0.5f > core::hash01(i, j, 99) ? 0.0f : 1.0f);
}

// The radial factor is its formula's, bit for bit, wherever it is decided without the exact angle:
// across the start and the sweeping edge within a pixel or two of them at radii from one pixel
// to a frame's width, and over a grid around the centre.
TEST(Wipe, RadialFactorIsItsFormulasEverywhere) {
    // The reference reads the completion from r[1], the start in degrees from r[2] and the centre
    // from r[4] and r[5]. It turns the angle past the sweeping edge into pixels of arc; the radius
    // is held at 1 or more so that the arc does not shrink to nothing at the centre.
    const auto formula = [](const WipeRows& r, float px, float py) {
        const float dx = px - r[4], dy = py - r[5];
        float rel = std::fmod(std::atan2(dx, -dy) * 57.29578f - r[2], 360.0f);
        if (rel < 0) rel += 360.0f;
        const float arc = std::fmax(std::sqrt(dx * dx + dy * dy), 1.0f) * 3.1415927f / 180.0f;
        return std::fmin(std::fmax((rel - r[1] * 360.0f) * arc + 0.5f, 0.0f), 1.0f);
    };
    // The pairs put the edges in awkward places: 300 + 359.96 goes past a full turn, and 359.99 +
    // 0.108 ends just beyond the wrap at 360.
    for (const auto& [completion, start] : {std::pair{0.25f, 0.0f}, {0.62f, 123.4f}, {0.9999f, 300}, {0.0003f, 359.99f}}) {
        const WipeRows r =
            wipe_rows({effects::WipeRadial{.completion = completion, .start = start, .center = {40.3f, 30.7f}}}, {}, 80, 60);
        for (const double edge : {static_cast<double>(start), static_cast<double>(start + completion * 360.0f)}) {
            const double a = edge * 3.141592653589793 / 180;
            for (const double radius : {1.2, 3.0, 17.0, 150.0, 1900.0}) {
                for (const double across : {-1.5, -0.6, -0.5, -0.45, -0.02, -1e-4, 0.0, 1e-4, 0.02, 0.45, 0.5, 0.6, 1.5}) {
                    // (sin a, −cos a) points outwards along the edge and (cos a, sin a) clockwise
                    // across it, so across is the signed distance in pixels. The clamps set in at
                    // −0.5 and 0.5, hence the values close to both.
                    const auto px = static_cast<float>(r[4] + radius * std::sin(a) + across * std::cos(a));
                    const auto py = static_cast<float>(r[5] - radius * std::cos(a) + across * std::sin(a));
                    // Comparing bit patterns also tells −0 from 0, which a comparison of floats
                    // would let through.
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(wipe_kept(r, px, py)), std::bit_cast<std::uint32_t>(formula(r, px, py)))
                        << completion << " " << start << " at " << px << ", " << py;
                }
            }
        }
        for (float py = 0.5f; py < 60; py += 1.0f) {
            for (float px = 0.5f; px < 80; px += 1.0f) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(wipe_kept(r, px, py)), std::bit_cast<std::uint32_t>(formula(r, px, py)))
                    << completion << " " << start << " at " << px << ", " << py;
            }
        }
    }
}

// The completions lie strictly between the ends, so the comparison covers the per-pixel work and
// not the untouched or cleared cases.
TEST(Wipe, SameBytesOnAnyThreadCount) {
    const LinearFrame input = varied_picture(31, 27);
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_wipe({effects::WipeLinear{.completion = 0.4f, .angle = 33, .feather = 5}}, f, {}); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_wipe({effects::WipeRadial{.completion = 0.6f, .start = 45, .center = {12, 9}}}, f, {}); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_wipe({effects::WipeBlocks{.completion = 0.5f, .block = 4, .seed = 3}}, f, {}); }));
}

}  // namespace
}  // namespace compositor::kernels::reveal
