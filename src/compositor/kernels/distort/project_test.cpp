/*
 * Checks the matrix and puppet distortions against results known in advance: identity settings
 * that must return the picture bit for bit, collapsed maps that must clear it, and whole-pixel
 * moves that must copy pixels exactly. The puppet's eight-lane path is compared with a frame built
 * from puppet_source one pixel at a time. A last test runs each effect on different thread counts
 * and expects the same bytes.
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

TEST(Project, CornerPinOnTheBoxCornersReproducesThePicture) {
    const LinearFrame input = varied_picture(24, 18);
    LinearFrame whole = input;
    // The corners match the picture's own, so each pixel centre maps to itself and the blend has
    // no fraction. Any rounding in the map would show as a changed bit.
    apply_corner_pin({.corners = {{{0, 0}, {24, 0}, {0, 18}, {24, 18}}}}, whole, {});
    EXPECT_TRUE(same_bits(whole, input));

    LinearFrame boxed = input;
    // The frame starts 4 left of and 3 above the content, so the box begins at pixel (4, 3).
    // Pixels outside the box go through the same map and must come back unchanged too.
    const EffectContext ctx{.content_x = 0, .content_y = 0, .content_width = 16, .content_height = 12,
                            .frame_x = -4, .frame_y = -3, .scale = 1};
    apply_corner_pin({.corners = {{{0, 0}, {16, 0}, {0, 12}, {16, 12}}}}, boxed, ctx);
    EXPECT_TRUE(same_bits(boxed, input));
}

TEST(Project, FlatOrPerspectiveMapsLeaveTransparentPixels) {
    LinearFrame line = varied_picture(10, 10);
    // All four corners lie on one diagonal. G and H stay 0, the matrix has a determinant of 0, and
    // project gets the all-zero map.
    apply_corner_pin({.corners = {{{0, 0}, {5, 5}, {2, 2}, {10, 10}}}}, line, {});
    for (float v : line.pixels) ASSERT_EQ(v, 0.0f);

    // Here G is 0 and H is 19, so the divisor at height y is 1 - 19 * y / 200. It reaches zero
    // near y = 10.5 and is about -2.75 at the centre of row 39.
    const ProjectiveMap strong = corner_pin_map({{{0, 0}, {40, 0}, {19, 10}, {21, 10}}}, {}, 40, 40);
    ASSERT_EQ(strong[1][3], 1.0f);
    LinearFrame f = varied_picture(40, 40);
    project(f, strong);
    // Far below the pinned quadrilateral the map's w turns negative: transparent.
    EXPECT_EQ(f.pixels[f.index(20, 39) + 3], 0.0f);

    // The map sends the unit corners where they were asked to go.
    const ProjectiveMap m = corner_pin_map({{{2, 1}, {30, 4}, {5, 20}, {28, 25}}}, {}, 10, 10);
    // Applies the map by hand, with its division by w, from a pinned corner back to the 10 x 10
    // picture.
    const auto back = [&](float x, float y) {
        const float w = m[2][0] * x + m[2][1] * y + m[2][2];
        return std::array<float, 2>{(m[0][0] * x + m[0][1] * y + m[0][2]) / w, (m[1][0] * x + m[1][1] * y + m[1][2]) / w};
    };
    EXPECT_NEAR(back(30, 4)[0], 10, 1e-3f);
    EXPECT_NEAR(back(30, 4)[1], 0, 1e-3f);
    EXPECT_NEAR(back(5, 20)[1], 10, 1e-3f);
    EXPECT_NEAR(back(28, 25)[0], 10, 1e-3f);
}

TEST(Project, Reposition) {
    const LinearFrame input = varied_picture(16, 12);
    LinearFrame still = input;
    // Anchor and position agree, so the map is the identity, and the opacity of 1.5 has to be
    // clamped to 1 for the bits to match.
    apply_reposition({.anchor = {3, 4}, .position = {3, 4}, .scale = 1, .rotation = 0, .opacity = 1.5f}, still, {});
    EXPECT_TRUE(same_bits(still, input));
    LinearFrame half = input;
    apply_reposition({.anchor = {3, 4}, .position = {3, 4}, .scale = 1, .rotation = 0, .opacity = 0.5f}, half, {});
    for (std::size_t i = 0; i < input.pixels.size(); ++i) ASSERT_EQ(half.pixels[i], input.pixels[i] * 0.5f);
    LinearFrame none = input;
    // Scale 0 cannot be inverted, so the picture is cleared even though the opacity is 1.
    apply_reposition({.scale = 0, .opacity = 1}, none, {});
    for (float v : none.pixels) ASSERT_EQ(v, 0.0f);
    // Moved by whole pixels: (2, 1) to the right and down.
    LinearFrame moved = input;
    apply_reposition({.anchor = {0, 0}, .position = {2, 1}, .scale = 1, .opacity = 1}, moved, {});
    // Output pixel (5, 6) reads (5 - 2, 6 - 1). Pixel (1, 6) would read column -1, which is
    // outside, so its alpha is 0.
    EXPECT_EQ(moved.pixels[moved.index(5, 6)], input.pixels[input.index(3, 5)]);
    EXPECT_EQ(moved.pixels[moved.index(1, 6) + 3], 0.0f);
}

TEST(Project, Puppet) {
    const LinearFrame input = varied_picture(20, 20);
    LinearFrame still = input;
    // The first pin moves by 0.00005, under the 0.0001 threshold, so the effect must leave the
    // picture alone.
    apply_puppet({.pins = {{5, 5, 5.00005f, 5}, {10, 10, 10, 10}}}, still, {});
    EXPECT_TRUE(same_bits(still, input));
    EXPECT_FALSE(puppet_pins_in_pixels({}, {}));

    LinearFrame moved = input;
    // A single pin can only shift: 3 right and 2 down, so (10, 10) reads (7, 8).
    apply_puppet({.pins = {{5, 5, 8, 7}}}, moved, {});
    EXPECT_EQ(moved.pixels[moved.index(10, 10)], input.pixels[input.index(7, 8)]);

    // Two pins pulled apart: the middle stays put and the picture does not tear.
    const std::vector<PixelPin> pins{{8, 10, 6, 10}, {12, 10, 14, 10}};
    // Halfway between the moved pins both weigh the same, and the weighted centres before and
    // after are both (10, 10).
    const auto mid = puppet_source(pins, 10, 10);
    EXPECT_NEAR(mid[0], 10, 1e-4f);
    const auto a = puppet_source(pins, 10.4f, 10), b = puppet_source(pins, 10.5f, 10);
    EXPECT_LT(std::fabs(b[0] - a[0]), 0.2f);
}

// The frame worked eight pixels at a time is every pixel's own source read between pixel centres,
// bit for bit, up to a row's last few pixels and with pins off the picture.
TEST(Project, PuppetFrameIsEachPixelsSource) {
    // A width of 29 is three blocks of eight and five pixels over, which exercises the partial
    // block.
    const LinearFrame input = varied_picture(29, 13);
    const EffectContext ctx{.frame_x = 2, .frame_y = -1, .scale = 0.9};
    // One pin stands still among moving ones, and the last starts and ends left of the picture.
    const effects::PuppetSettings s{.pins = {{5, 5, 8, 7}, {30, 12, 22, 15}, {14, 6, 14, 6}, {-4, 20, -1, 18}}};
    const auto pins = puppet_pins_in_pixels(s.pins, ctx);
    ASSERT_TRUE(pins);
    LinearFrame want = input;
    for (std::uint64_t y = 0; y < input.height; ++y) {
        for (std::uint64_t x = 0; x < input.width; ++x) {
            // The expected frame reads the untouched input at each pixel's own source, without the
            // precomputed row and column parts.
            const auto at = puppet_source(*pins, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const core::Rgba c = core::bilinear(input, at[0], at[1]);
            std::copy(c.begin(), c.end(), want.pixels.begin() + static_cast<std::ptrdiff_t>(want.index(x, y)));
        }
    }
    LinearFrame got = input;
    apply_puppet(s, got, ctx);
    EXPECT_TRUE(same_bits(got, want));
}

TEST(Project, SameBytesOnAnyThreadCount) {
    // 37 pixels across leave a partial block of five in each row here as well.
    const LinearFrame input = varied_picture(37, 31);
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_corner_pin({.corners = {{{3, 2}, {35, 0}, {1, 30}, {30, 28}}}}, f, {}); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_reposition({.anchor = {18, 15}, .position = {20, 14}, .scale = 1.3f, .rotation = 25, .opacity = 0.8f}, f, {}); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_puppet({.pins = {{5, 5, 8, 7}, {30, 20, 25, 25}, {15, 15, 15, 15}}}, f, {}); }));
}

}  // namespace
}  // namespace compositor::kernels::distort
