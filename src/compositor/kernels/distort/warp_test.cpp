/*
 * Checks the twirl, bulge, mirror and radial blur kernels, which each rewrite a frame in place.
 * The tests copy a varied picture, run a kernel on the copy and compare it with the untouched
 * input, with a plain flip, or with samples worked out here through the bilinear read. Some
 * comparisons are bit for bit and others allow a small tolerance. The last test asks that the
 * result not depend on the number of threads.
 */
#include <cmath>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"
#include "compositor/kernels/distort/distort.h"

namespace compositor::kernels::distort {
namespace {

using testing::same_bits;
using testing::same_on_any_thread_count;
using testing::varied_picture;

// Reads from f and writes to a copy, so no source pixel is overwritten before its mirror partner
// needs it. At width 17, column 0 takes column 16 and column 8 keeps its own values.
LinearFrame flipped_left_right(const LinearFrame& f) {
    LinearFrame out = f;
    for (std::uint64_t y = 0; y < f.height; ++y)
        for (std::uint64_t x = 0; x < f.width; ++x)
            for (int c = 0; c < 4; ++c) out.pixels[out.index(x, y) + c] = f.pixels[f.index(f.width - 1 - x, y) + c];
    return out;
}

TEST(Warp, SettingsThatDoNothing) {
    const LinearFrame input = varied_picture(20, 14);
    struct Case {
        const char* what;
        std::function<void(LinearFrame&)> run;
    };
    for (const Case& c : {
             Case{"twirl radius under half a pixel",
                  [](LinearFrame& f) { apply_twirl({.angle = 90, .radius = 0.49f, .center = {10, 7}}, f, {}); }},
             Case{"twirl angle 0", [](LinearFrame& f) { apply_twirl({.angle = 0, .radius = 50, .center = {10, 7}}, f, {}); }},
             Case{"bulge amount 0", [](LinearFrame& f) { apply_bulge({.amount = 0, .radius = 50, .center = {10, 7}}, f, {}); }},
             Case{"bulge radius under half a pixel",
                  [](LinearFrame& f) { apply_bulge({.amount = 1, .radius = 0.2f, .center = {10, 7}}, f, {}); }},
             Case{"radial blur amount 0", [](LinearFrame& f) { apply_radial_blur({.amount = 0, .center = {10, 7}}, f, {}); }},
         }) {
        // A fresh copy for each case, so a change made by one cannot show up in the next.
        LinearFrame f = input;
        c.run(f);
        EXPECT_TRUE(same_bits(f, input)) << c.what;
    }
}

// With the axis at 8.5 in a picture 17 wide, the pixel centre 0.5 reflects to 16.5, again a pixel
// centre, so no blending occurs and the match can be exact. With the axis at 0 every source lies
// left of the picture, and the result must be all zeros.
TEST(Warp, MirrorAtAngleZeroAboutTheCentreFlipsLeftRight) {
    const LinearFrame input = varied_picture(17, 9);
    LinearFrame f = input;
    apply_mirror({.center = {8.5f, 3}, .angle = 0}, f, {});
    EXPECT_TRUE(same_bits(f, flipped_left_right(input)));
    LinearFrame gone = input;
    apply_mirror({.center = {0, 3}, .angle = 0}, gone, {});
    for (float v : gone.pixels) ASSERT_EQ(v, 0.0f);
}

TEST(Warp, TwirlAndBulgeSourcesAtChosenPixels) {
    const LinearFrame input = varied_picture(32, 32);
    LinearFrame t = input;
    apply_twirl({.angle = 120, .radius = 12, .center = {16, 16}}, t, {});
    LinearFrame b = input;
    apply_bulge({.amount = 1, .radius = 12, .center = {16, 16}}, b, {});
    for (auto [x, y] : {std::pair<int, int>{18, 13}, {10, 20}, {16, 16}}) {
        // Offsets run from the pixel's centre, hence the 0.5. Even pixel (16, 16) is about 0.71
        // from the effect centre, so dist is never zero in the division for the bulge below.
        const double dx = x + 0.5 - 16, dy = y + 0.5 - 16, dist = std::hypot(dx, dy);
        // The turn falls off with the square of the distance left to the rim. Pixel (18, 13) has
        // dist about 3.54, so it turns by 120 * 0.705 * 0.705, about 60 degrees.
        const double a = 120 * M_PI / 180 * (1 - dist / 12) * (1 - dist / 12);
        const core::Rgba want_t = core::bilinear(input, static_cast<float>(16 + dx * std::cos(a) - dy * std::sin(a)),
                                                 static_cast<float>(16 + dx * std::sin(a) + dy * std::cos(a)));
        // Equals (dist / 12) to the power 0.8, which is below 1 inside the circle, so the source
        // is nearer the centre and the middle looks magnified. For pixel (18, 13) it is about
        // 0.38, and the read lands near x = 16.9 instead of 18.5.
        const double f = std::pow(dist / 12, 1.8) / (dist / 12);
        const core::Rgba want_b = core::bilinear(input, static_cast<float>(16 + dx * f), static_cast<float>(16 + dy * f));
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(t.pixels[t.index(x, y) + c], want_t[c], 1e-4f) << x << "," << y;
            EXPECT_NEAR(b.pixels[b.index(x, y) + c], want_b[c], 1e-4f) << x << "," << y;
        }
    }
    // Outside the circle nothing moves, so there is no seam.
    EXPECT_EQ(t.pixels[t.index(0, 0)], input.pixels[input.index(0, 0)]);
    EXPECT_EQ(b.pixels[b.index(31, 2)], input.pixels[input.index(31, 2)]);
}

// In a picture of all ones, only samples that fall outside can lower the average. The corner's arc
// leaves the frame, so its alpha drops, while the pixel beside the centre keeps all its samples
// inside.
TEST(Warp, RadialBlurFadesAtTheBorder) {
    LinearFrame f = LinearFrame::zeroed(16, 16, 4);
    for (float& v : f.pixels) v = 1;
    apply_radial_blur({.amount = 1, .center = {8, 8}, .zoom = false}, f, {});
    EXPECT_LT(f.pixels[f.index(0, 0) + 3], 1.0f);
    EXPECT_NEAR(f.pixels[f.index(8, 8) + 3], 1.0f, 1e-6f);
}

// The radial blur as written first: 32 samples a pixel each through the bilinear read, the
// angle's cosine and sine taken per sample. Samples read inline give its bytes, inside the
// picture, across its edges and outside it; the taller picture is worked in more than one band
// of rows.
TEST(Warp, RadialBlurIsItsThirtyTwoBilinearSamples) {
    for (const bool zoom : {true, false}) {
        for (const auto& [w, h, amount, cx, cy] :
             {std::tuple{41, 29, 0.7f, 20.0f, 14.0f}, std::tuple{41, 29, 1.0f, -5.0f, 40.0f},
              std::tuple{35, 150, 0.7f, 17.0f, 75.0f}, std::tuple{35, 150, 1.0f, -5.0f, 110.0f},
              // Centres at a corner and above the picture: samples off its top from columns
              // that stay inside it.
              std::tuple{50, 40, 1.0f, 0.0f, 0.0f}, std::tuple{50, 40, 0.6f, 30.0f, -25.0f}}) {
            const LinearFrame input = varied_picture(static_cast<std::uint64_t>(w), static_cast<std::uint64_t>(h));
            // For zoom this is the fraction of the way to the centre that the samples cover; for
            // spin it is the whole arc in radians. An amount of 0.7 gives 0.35 and about 0.55.
            const float reach = amount * (zoom ? 0.5f : 0.7853982f);
            LinearFrame want = input;
            for (std::uint64_t y = 0; y < input.height; ++y) {
                for (std::uint64_t x = 0; x < input.width; ++x) {
                    const float dx = static_cast<float>(x) + 0.5f - cx,
                                dy = static_cast<float>(y) + 0.5f - cy;
                    float sum[4] = {};
                    for (int i = 0; i < 32; ++i) {
                        // Dividing by 31 puts the first and last of the 32 samples exactly on the
                        // ends of the path.
                        const float f = static_cast<float>(i) / 31.0f;
                        // Zoom starts at the pixel itself and moves inward, g going from 1 to 0.65
                        // for a reach of 0.35. Spin is centred on the pixel, a going from -reach /
                        // 2 to +reach / 2.
                        const float g = 1.0f - reach * f, a = (f - 0.5f) * reach;
                        const core::Rgba p =
                            zoom ? core::bilinear(input, cx + dx * g, cy + dy * g)
                                 : core::bilinear(input, cx + dx * std::cos(a) - dy * std::sin(a),
                                                  cy + dx * std::sin(a) + dy * std::cos(a));
                        for (int k = 0; k < 4; ++k)
                            sum[k] += p[k];
                    }
                    // The comparison is by bits, so the float type, the order of the additions and
                    // the single division at the end are all part of the expected result.
                    // Regrouping this arithmetic can change the last bits and fail the test.
                    for (int k = 0; k < 4; ++k)
                        want.pixels[want.index(x, y) + static_cast<std::size_t>(k)] = sum[k] / 32.0f;
                }
            }
            LinearFrame got = input;
            apply_radial_blur({.amount = amount, .center = {cx, cy}, .zoom = zoom}, got, {});
            EXPECT_TRUE(same_bits(got, want)) << w << "x" << h << " " << zoom << " " << amount;
        }
    }
}

TEST(Warp, SameBytesOnAnyThreadCount) {
    const LinearFrame input = varied_picture(39, 27);
    // Unlike the tests above, which pass an empty context, this one gives a frame offset, partly
    // negative, and a scale other than 1.
    const EffectContext ctx{.frame_x = -3, .frame_y = 2, .scale = 1.25};
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) { apply_twirl({.angle = 300, .radius = 15, .center = {12, 8}}, f, ctx); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) { apply_bulge({.amount = -0.6f, .radius = 14, .center = {12, 8}}, f, ctx); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) { apply_mirror({.center = {10, 9}, .angle = 33}, f, ctx); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) { apply_radial_blur({.amount = 0.7f, .center = {10, 9}, .zoom = true}, f, ctx); }));
    // The spin blur in tiles of the picture, one of them cut by its right and bottom edges.
    const LinearFrame wide = varied_picture(75, 41);
    EXPECT_TRUE(same_on_any_thread_count(wide, [&](LinearFrame& f) { apply_radial_blur({.amount = 0.9f, .center = {30, 20}, .zoom = false}, f, ctx); }));
}

}  // namespace
}  // namespace compositor::kernels::distort
