/*
 * Checks the paint looks and the lens flare in three ways: against values worked out by hand,
 * against formulas written out again in the test, and byte for byte against a slower route or
 * another thread count. Single colours are read through paint_look_rows and paint_color without
 * drawing, while the frame tests call apply_paint and apply_lens_flare on small pictures. Exact
 * comparisons are used where both sides should do the same float operations, and tolerances where
 * the test works in double.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"
#include "compositor/kernels/generate/generate.h"

namespace compositor::kernels::generate {
namespace {

using testing::same_bits;
using testing::same_on_any_thread_count;
using testing::varied_picture;

// Black with alpha 1 in every pixel; alpha is the fourth float of each, hence the start at 3 and
// the step of 4.
LinearFrame opaque(std::uint64_t w, std::uint64_t h) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::size_t i = 3; i < f.pixels.size(); i += 4) f.pixels[i] = 1;
    return f;
}

// The first pixel's alpha is too small to count as visible, so its colour must survive. The second
// lies in the first square, 10 pixels wide, and takes colour a.
TEST(Paint, KeepsCoverageAndSkipsHiddenPixels) {
    LinearFrame f = LinearFrame::zeroed(2, 1, 4);
    f.pixels = {0.3f, 0.3f, 0.3f, 0.000001f, 0.1f, 0.1f, 0.1f, 0.5f};
    apply_paint({.look = effects::PaintCheckers{.size = 10, .a = {1, 0, 0}, .b = {0, 1, 0}}}, f, {});
    EXPECT_EQ(f.pixels[0], 0.3f);
    EXPECT_EQ(f.pixels[3], 0.000001f);
    EXPECT_FLOAT_EQ(f.pixels[4], 0.5f);  // the look's colour at half strength
    // The old 0.1 is replaced, not blended: green is 0 in colour a.
    EXPECT_EQ(f.pixels[5], 0.0f);
    EXPECT_EQ(f.pixels[7], 0.5f);
}

TEST(Paint, LooksAtChosenPixels) {
    const EffectContext ctx{};
    const LinearFrame pic = opaque(10, 10);
    const auto rows = [&](effects::Paint p) { return paint_look_rows(p, ctx, pic); };
    // A ramp of no length relies on the floor under its squared length: the linear form stays at
    // the from colour.
    const PaintRows same_point = rows({.look = effects::PaintRamp{.start = {3, 3}, .end = {3, 3}, .from = {0, 0, 0}, .to = {1, 1, 1}}});
    EXPECT_EQ(paint_color(same_point, 7.5f, 2.5f)[0], 0.0f);
    const PaintRows radial = rows({.look = effects::PaintRamp{.start = {3, 3}, .end = {3, 3}, .from = {0, 0, 0}, .to = {1, 1, 1}, .radial = true}});
    // This point is about 4.5 pixels from the start, far over the 0.001 at which the radial form
    // saturates; the start itself is still the from colour.
    EXPECT_EQ(paint_color(radial, 7.5f, 2.5f)[0], 1.0f);
    EXPECT_EQ(paint_color(radial, 3.0f, 3.0f)[0], 0.0f);
    const PaintRows ramp = rows({.look = effects::PaintRamp{.start = {0, 0}, .end = {10, 0}, .from = {0, 0, 0}, .to = {1, 0.5f, 0}}});
    // t is 2.5 / 10 = 0.25, and green runs from 0 to 0.5, so it is 0.125; the y of 9.5 plays no
    // part.
    EXPECT_FLOAT_EQ(paint_color(ramp, 2.5f, 9.5f)[1], 0.125f);

    const PaintRows corners = rows({.look = effects::PaintFourCorners{.colors = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}}}});
    // Pixel centres lie half a pixel inside the box, so a corner's colour is not quite pure: u and
    // v are smooth(0.05) = 0.00725, which leaves red at about 0.986.
    EXPECT_GT(paint_color(corners, 0.5f, 0.5f)[0], 0.98f);
    EXPECT_GT(paint_color(corners, 9.5f, 0.5f)[1], 0.98f);
    EXPECT_GT(paint_color(corners, 0.5f, 9.5f)[2], 0.98f);

    const PaintRows flat = rows({.look = effects::PaintNoise{.size = 3, .contrast = 0, .brightness = 0.2f, .octaves = 3}});
    // With no contrast the noise drops out, leaving 0.5 + 0.2.
    EXPECT_FLOAT_EQ(paint_color(flat, 4.5f, 6.5f)[0], 0.7f);

    // This frame offset puts the layer origin at pixel (2.5, 1.5). With the cell raised to 1, x
    // 3.0 is in cell 0 and x 4.0 in cell 1.
    const EffectContext shifted{.frame_x = -2.5, .frame_y = -1.5, .scale = 1};
    const PaintRows checkers = paint_look_rows({.look = effects::PaintCheckers{.size = 0.3f, .a = {1, 1, 1}, .b = {0, 0, 0}}}, shifted, pic);
    EXPECT_EQ(checkers.cell, 1.0f);
    EXPECT_EQ(paint_color(checkers, 3.0f, 2.0f)[0], 1.0f);  // the square at the layer origin is a
    EXPECT_EQ(paint_color(checkers, 4.0f, 2.0f)[0], 0.0f);
}

// Brightness 0 must leave the picture's bytes alone, and 5 must match 3 because the setting is
// clamped there. The rest compares one pixel with the light's formula worked in double.
TEST(LensFlare, BrightnessLightAndAlpha) {
    const LinearFrame input = varied_picture(30, 20);
    LinearFrame none = input;
    apply_lens_flare({.center = {5, 5}, .brightness = 0, .color = {1, 1, 1}}, none, {});
    EXPECT_TRUE(same_bits(none, input));
    LinearFrame five = input, three = input;
    apply_lens_flare({.center = {5, 5}, .brightness = 5, .color = {1, 0.5f, 0.2f}}, five, {});
    apply_lens_flare({.center = {5, 5}, .brightness = 3, .color = {1, 0.5f, 0.2f}}, three, {});
    EXPECT_TRUE(same_bits(five, three));

    // On a clear picture the result is the flare alone, so alpha is the largest colour component
    // times the light, here 0.5 * l.
    LinearFrame clear = LinearFrame::zeroed(30, 20, 4);
    apply_lens_flare({.center = {8, 6}, .brightness = 1, .color = {0.5f, 0.25f, 0.1f}}, clear, {});
    // The light at a chosen pixel, from the formulas: diag of 30 × 20, middle (15, 10).
    const double x = 12.5, y = 7.5, fx = 8, fy = 6, diag = std::sqrt(30.0 * 30 + 20 * 20);
    // The offsets are 4.5 and 1.5, so d2 is 20.25 + 2.25 = 22.5.
    const double d2 = (x - fx) * (x - fx) + (y - fy) * (y - fy);
    double l = std::exp(-d2 / (2 * std::pow(0.06 * diag, 2))) * 0.9 +
               std::exp(-std::pow(std::sqrt(d2) - 0.18 * diag, 2) / (2 * std::pow(0.008 * diag, 2))) * 0.12 +
               std::exp(-(y - fy) * (y - fy) / (2 * std::pow(0.004 * diag, 2))) * std::exp(-std::fabs(x - fx) / (0.35 * diag)) * 0.5;
    // A second copy of the table in lens_flare.cpp; a change to the ghosts there must be repeated
    // here.
    const double ghost[4][3] = {{0.45, 0.025, 0.18}, {0.8, 0.05, 0.10}, {1.3, 0.018, 0.22}, {1.8, 0.07, 0.08}};
    for (const auto& g : ghost) {
        const double gx = fx + (15 - fx) * g[0], gy = fy + (10 - fy) * g[0];
        l += std::clamp(g[1] * diag - std::hypot(x - gx, y - gy) + 0.5, 0.0, 1.0) * g[2];
    }
    const float* p = &clear.pixels[clear.index(12, 7)];
    EXPECT_NEAR(p[3], std::min(0.5 * l, 1.0), 1e-5);
    EXPECT_NEAR(p[1], std::min(0.25 * l, static_cast<double>(p[3])), 1e-5);
    // Colour may not exceed alpha at any pixel, not only at the one checked above.
    for (std::size_t i = 0; i < clear.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c) ASSERT_LE(clear.pixels[i + c], clear.pixels[i + 3]);
}

// The noise look worked a row at a time gives each visible pixel the bytes of its own look colour
// rejoined with its alpha, and leaves hidden pixels alone.
TEST(Paint, NoiseRowsAreEachPixelsLook) {
    const LinearFrame input = varied_picture(45, 17);
    const effects::Paint paint{
        .look = effects::PaintNoise{.size = 6, .contrast = 1.3f, .brightness = 0.1f, .octaves = 4, .evolution = 0.7f, .seed = 5}};
    const PaintRows rows = paint_look_rows(paint, {}, input);
    LinearFrame want = input;
    for (std::uint64_t y = 0; y < input.height; ++y) {
        for (std::uint64_t x = 0; x < input.width; ++x) {
            float* p = want.pixels.data() + want.index(x, y);
            // The expected picture takes paint_color one pixel at a time and uses the same
            // visibility threshold as the row path, so both must agree on which pixels to leave.
            if (p[3] > core::kVisibleAlpha)
                core::rejoin(paint_color(rows, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), p[3], p);
        }
    }
    LinearFrame got = input;
    apply_paint(paint, got, {});
    EXPECT_TRUE(same_bits(got, want));
}

// Noise and the flare both fill buffers for each row, so a difference between thread counts would
// show that rows affect one another.
TEST(Paint, SameBytesOnAnyThreadCount) {
    const LinearFrame input = varied_picture(33, 21);
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) {
        apply_paint({.look = effects::PaintNoise{.size = 4, .contrast = 1.5f, .brightness = 0, .octaves = 4, .evolution = 0.4f, .seed = 2}}, f, {});
    }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) {
        apply_lens_flare({.center = {10, 8}, .brightness = 2, .color = {1, 0.8f, 0.6f}}, f, {});
    }));
}

}  // namespace
}  // namespace compositor::kernels::generate
