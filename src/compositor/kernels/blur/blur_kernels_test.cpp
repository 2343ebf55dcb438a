/*
 * Checks the blur effects against hand-worked numbers, against a second computation of the same
 * result and against themselves on different thread counts. Pictures come from varied_picture or
 * from a few hand-set pixels, with alpha as the last channel and colour already multiplied by it.
 * Most comparisons demand identical bits; sharpen against its reference gets a tolerance. Radii
 * and lengths in the settings are unscaled, so a test that builds its own reference multiplies
 * them by the context's scale itself.
 */
#include "compositor/kernels/blur/blur_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "compositor/blur/blur.h"
#include "compositor/kernels/core/kernel_testing.h"
#include "raster-core/blend/filter_kernel.h"

namespace compositor::kernels::blur {
namespace {

using testing::same_bits;
using testing::same_on_any_thread_count;
using testing::varied_picture;

TEST(BlurKernels, Margins) {
    const EffectContext at1{}, at2{.scale = 2};
    struct Case {
        const char* what;
        std::uint64_t got, want;
    };
    for (const Case& c : {
             // Blur and glow reach three times the scaled radius: 2 at scale 2 is 4, hence 12. The
             // box reaches its scaled radius alone, 2.5 rounded up to 3. Both directional cases
             // fit half the length rounded up plus 2, so 9 gives 5 + 2 and a zero length still
             // gives 2.
             Case{"blur 0.2 px", blur_margin({.radius = 0.2f}, at1), 1},
             Case{"blur 0", blur_margin({.radius = 0}, at1), 0},
             Case{"blur 2 at scale 2", blur_margin({.radius = 2}, at2), 12},
             Case{"box 2.5 px", box_blur_margin({.radius = 1.25f}, at2), 3},
             Case{"directional 0", directional_blur_margin({.angle = 0, .length = 0}, at1), 2},
             Case{"directional 9", directional_blur_margin({.angle = 0, .length = 9}, at1), 7},
             Case{"glow 1", glow_margin({.threshold = 0, .radius = 1, .intensity = 1, .color = {}}, at1), 3},
             Case{"shadow", drop_shadow_margin({.distance = 3.2f, .softness = 2}, at1), 4 + 3},
         }) {
        EXPECT_EQ(c.got, c.want) << c.what;
    }
}

// Identical bits are required, so these settings must skip the work altogether: dividing by alpha
// and multiplying back, or blurring with nearly all the weight on the centre, could already change
// a last bit.
TEST(BlurKernels, SettingsThatDoNothingLeaveThePictureAsItIs) {
    const LinearFrame input = varied_picture(24, 16);
    const EffectContext ctx{};
    struct Case {
        const char* what;
        std::function<void(LinearFrame&)> run;
    };
    for (const Case& c : {
             // The same radius has a margin of 1 in the Margins test: a margin may be larger than
             // what the effect then touches.
             Case{"blur under 0.3 px", [&](LinearFrame& f) { apply_blur({.radius = 0.2f}, f, ctx); }},
             Case{"directional under half a pixel",
                  [&](LinearFrame& f) { apply_directional_blur({.angle = 30, .length = 0.49f}, f, ctx); }},
             Case{"sharpen under 0.3 px",
                  [&](LinearFrame& f) { apply_sharpen({.amount = 5, .radius = 0.29f}, f, ctx); }},
             Case{"sharpen amount 0",
                  [&](LinearFrame& f) { apply_sharpen({.amount = 0, .radius = 3}, f, ctx); }},
             Case{"box radius rounds to 0",
                  [&](LinearFrame& f) { apply_box_blur({.radius = 0.49f}, f, ctx); }},
             Case{"glow intensity 0",
                  [&](LinearFrame& f) {
                      apply_glow({.threshold = 0, .radius = 3, .intensity = 0, .color = {}}, f, ctx);
                  }},
         }) {
        LinearFrame f = input;
        c.run(f);
        EXPECT_TRUE(same_bits(f, input)) << c.what;
    }
    // The settings below would all act on a real picture, so it is the zero width that must stop
    // the work, with no pixel to read.
    LinearFrame empty = LinearFrame::zeroed(0, 5, 4);
    apply_glow({.threshold = 0, .radius = 3, .intensity = 1, .color = {}}, empty, ctx);
    apply_drop_shadow({.color = {1, 1, 1, 1}, .opacity = 1, .distance = 3, .softness = 3}, empty, ctx);
    EXPECT_EQ(empty.width, 0u);
}

TEST(BlurKernels, GlowThresholdZeroGlowsBlackAtHalfStrength) {
    // One opaque black pixel and one opaque mid-grey pixel, radius 0 so no blur spreads them.
    LinearFrame f = LinearFrame::zeroed(2, 1, 4);
    f.pixels = {0, 0, 0, 1, 0.2f, 0.2f, 0.2f, 1};
    apply_glow({.threshold = 0, .radius = 0, .intensity = 1, .color = core::Rgba{1, 0, 0, 1}}, f, {});
    // Black has brightness 0, the middle of the soft step from -0.05 to 0.05: t = 0.5 gives 0.5 ·
    // 0.5 · (3 - 2 · 0.5) = 0.5.
    EXPECT_FLOAT_EQ(f.pixels[0], 0.5f);  // k = 0.5, tinted by the glow colour
    EXPECT_EQ(f.pixels[1], 0.0f);
    EXPECT_EQ(f.pixels[3], 1.0f);
    // Linear 0.2 encodes to about 0.48, far beyond 0.05, so k = 1 and red gains the glow colour's
    // full 1. Green gains nothing from a red glow.
    EXPECT_FLOAT_EQ(f.pixels[4], 1.2f);  // fully bright: wide-range light is kept
    EXPECT_FLOAT_EQ(f.pixels[5], 0.2f);

    LinearFrame own = LinearFrame::zeroed(1, 1, 4);
    own.pixels = {0.1f, 0.3f, 0.2f, 0.5f};
    // Without a colour the pixel glows in its own light: green becomes 0.3 + 0.3 · 2 = 0.9.
    apply_glow({.threshold = 0, .radius = 0, .intensity = 2, .color = {}}, own, {});
    EXPECT_FLOAT_EQ(own.pixels[1], 0.9f);
    EXPECT_FLOAT_EQ(own.pixels[3], 1.0f);  // 0.5 + 0.5·2·0.5
}

// The glow's blur is added into the picture as it comes, in pieces that need not start at a
// pixel: the same bytes as the thresholded glow blurred whole and then added back.
TEST(BlurKernels, GlowIsItsThresholdBlurredAndAddedBack) {
    // The plain reference: threshold into a second picture, blur that whole, add it back. It has
    // no context, so sigma arrives already scaled.
    const auto added_back = [](const effects::GlowSettings& s, LinearFrame f, float sigma) {
        LinearFrame glow = LinearFrame::zeroed(f.width, f.height, 4);
        for (std::size_t i = 0; i < f.pixels.size(); i += 4) {
            const float* p = &f.pixels[i];
            const float a = p[3];
            // Written this way round, the test also catches an alpha that is not a number. Such
            // pixels skip the division and pass on whatever light they hold, unweighted by the
            // threshold.
            if (!(a > 0)) {
                std::copy_n(p, 4, &glow.pixels[i]);
                continue;
            }
            // Dividing by alpha makes the threshold judge the colour itself and not its coverage,
            // on the encoded scale. fmax turns a negative or not-a-number brightness into 0.
            const float l = core::to_srgb(std::fmax(core::luma709(p[0], p[1], p[2]) / a, 0.0f));
            // At threshold 0.4 the weight climbs from 0 at 0.35 to 1 at 0.45.
            const float k = core::step_smooth(s.threshold - 0.05f, s.threshold + 0.05f, l);
            for (int c = 0; c < 4; ++c)
                glow.pixels[i + c] = (s.color ? (*s.color)[c] * a : p[c]) * k;
        }
        compositor::blur::gaussian_blur(glow, sigma);
        for (std::size_t i = 0; i < f.pixels.size(); i += 4) {
            for (int c = 0; c < 3; ++c)
                f.pixels[i + c] += glow.pixels[i + c] * s.intensity;
            // Glow only fills the coverage still open, and alpha stops at 1; the colours above
            // have no upper limit.
            f.pixels[i + 3] = std::fmin(
                f.pixels[i + 3] + glow.pixels[i + 3] * s.intensity * (1.0f - f.pixels[i + 3]), 1.0f);
        }
        return f;
    };
    const EffectContext ctx{.scale = 1.5};
    for (const std::uint64_t width : {61u, 300u}) {
        const LinearFrame input = varied_picture(width, 37);
        // At scale 1.5 these become sigmas of 0.15, 3 and 13.5, from almost no spread to a wide
        // one.
        for (const float radius : {0.1f, 2.0f, 9.0f}) {
            for (const auto& colour : {std::optional<core::Rgba>{}, std::optional<core::Rgba>{core::Rgba{1, 0.5f, 0.25f, 0.8f}}}) {
                SCOPED_TRACE(::testing::Message() << "width " << width << ", radius " << radius << (colour ? ", coloured" : ""));
                const effects::GlowSettings s{.threshold = 0.4f, .radius = radius, .intensity = 1.5f, .color = colour};
                LinearFrame got = input;
                apply_glow(s, got, ctx);
                EXPECT_TRUE(same_bits(got, added_back(s, input, radius * 1.5f)));
            }
        }
    }
}

TEST(BlurKernels, DropShadowTintsOnlyWhereThePictureIsNotOpaque) {
    LinearFrame f = LinearFrame::zeroed(3, 1, 4);
    f.pixels = {0.5f, 0.5f, 0.5f, 1, 0.2f, 0.2f, 0.2f, 0.5f, 0, 0, 0, 0};
    const LinearFrame before = f;
    apply_drop_shadow({.color = {0, 0, 1, 1}, .opacity = 1, .direction = 0, .distance = 0, .softness = 0}, f, {});
    // An opaque pixel leaves 1 - 1 = 0 of its shadow showing, so it must stay exactly as it was.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(f.pixels[i], before.pixels[i]);
    EXPECT_FLOAT_EQ(f.pixels[6], 0.2f + 0.5f * 0.5f);
    // The shadow has the pixel's own alpha, 0.5, and shows through the open half: 0.5 + 0.5 · 0.5.
    EXPECT_FLOAT_EQ(f.pixels[7], 0.75f);
    // A transparent pixel casts no shadow, and with no distance or softness none reaches it from
    // its neighbour.
    EXPECT_EQ(f.pixels[11], 0.0f);

    // Thrown 1 pixel to the right (direction 90): the transparent pixel gets the half pixel's alpha.
    LinearFrame g = before;
    // Starts from the untouched copy, as f already carries a shadow. The half pixel now lies under
    // the shadow of the opaque one to its left, which fills it to alpha 1.
    apply_drop_shadow({.color = {1, 1, 1, 1}, .opacity = 1, .direction = 90, .distance = 1, .softness = 0}, g, {});
    EXPECT_NEAR(g.pixels[11], 0.5f, 1e-6f);
    EXPECT_NEAR(g.pixels[7], 0.5f + 1.0f * 0.5f, 1e-6f);
}

TEST(BlurKernels, SameBytesOnOneThreadAndAll) {
    const LinearFrame input = varied_picture(61, 47);
    const EffectContext ctx{.scale = 1.5};
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) { apply_blur({.radius = 4}, f, ctx); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) { apply_box_blur({.radius = 3}, f, ctx); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) {
        apply_glow({.threshold = 0.3f, .radius = 2, .intensity = 1.5f, .color = {}}, f, ctx);
    }));
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) {
        apply_drop_shadow({.color = {0, 0, 0, 1}, .opacity = 0.7f, .direction = 135, .distance = 3, .softness = 4}, f,
                          ctx);
    }));
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) {
        // Sharpen takes the directional blur's output, so one comparison covers both effects.
        apply_directional_blur({.angle = 30, .length = 6}, f, ctx);
        apply_sharpen({.amount = 1, .radius = 2}, f, ctx);
    }));
}

// The directional blur is the raster filter's, also when its storage comes back from an earlier
// picture of the same size (every value is written again).
TEST(BlurKernels, DirectionalBlurIsTheFilteredCopyOnKeptStorage) {
    const LinearFrame input = varied_picture(61, 47);
    const EffectContext ctx{.scale = 1.5};
    // The raster filter knows no scale, so its length is 20 · 1.5 = 30; the angle is not scaled.
    const LinearFrame want = raster_core::blend::cpu_filter_kernel(
        raster_core::blend::DirectionalBlur{.angle = 30, .length = 30}, input);
    for (int pass = 0; pass < 2; ++pass) {
        LinearFrame d = input;
        apply_directional_blur({.angle = 30, .length = 20}, d, ctx);
        EXPECT_TRUE(same_bits(d, want)) << pass;
    }
}

// Sharpen, worked out in the picture with the row-parallel blur, is the raster filter's unsharp
// mask at threshold 0: with the exact kernel and with three boxes, on a pixel that is not a
// number, and with fewer colours (pixels split between strips of columns of the blur).
TEST(BlurKernels, SharpenIsTheRasterFiltersUnsharpMask) {
    LinearFrame input = varied_picture(61, 47);
    // One bad alpha and, further down, one bad green: the two reach the blur through different
    // channels.
    input.pixels[input.index(30, 20) + 3] = std::numeric_limits<float>::quiet_NaN();
    input.pixels[input.index(10, 10) + 1] = std::numeric_limits<float>::quiet_NaN();
    // The first colours and the alpha of a wider picture.
    const auto fewer_colours = [](std::uint64_t w, std::uint64_t ch) {
        const LinearFrame full = varied_picture(w, 13);
        LinearFrame f = LinearFrame::zeroed(w, 13, ch);
        for (std::uint64_t p = 0; p < w * 13; ++p) {
            // With 3 channels this copies the first two colours and the next line puts alpha in
            // slot 2; with 2 channels one colour and alpha remain.
            for (std::uint64_t c = 0; c + 1 < ch; ++c) f.pixels[p * ch + c] = full.pixels[p * 4 + c];
            f.pixels[p * ch + ch - 1] = full.pixels[p * 4 + 3];
        }
        return f;
    };
    const EffectContext ctx{.scale = 1.5};
    for (const LinearFrame& picture : {input, fewer_colours(100, 3), fewer_colours(150, 2)}) {
        for (const auto& [amount, radius] :
             {std::pair{1.0f, 0.4f}, std::pair{2.5f, 2.0f}, std::pair{11.0f, 7.0f}}) {
            SCOPED_TRACE(::testing::Message() << picture.channels << " channels, amount " << amount << ", radius " << radius);
            // The raster filter takes the amount in percent, 2.5 becoming 250, and a sigma with
            // the scale already in it: 0.6, 3 and 10.5 here.
            const LinearFrame want = raster_core::blend::cpu_filter_kernel(
                raster_core::blend::UnsharpMask{
                    .amount = amount * 100.0f, .sigma = radius * 1.5f, .threshold = 0},
                picture);
            LinearFrame got = picture;
            apply_sharpen({.amount = amount, .radius = radius}, got, ctx);
            // Stops the test on a size mismatch, before the loop indexes both by one count.
            ASSERT_EQ(got.pixels.size(), want.pixels.size());
            for (std::size_t i = 0; i < got.pixels.size(); ++i) {
                const float g = got.pixels[i], w = want.pixels[i];
                // Not-a-number never compares as near, so it is matched by kind. One that appears
                // only in the result fails the tolerance check below.
                if (std::isnan(w)) {
                    EXPECT_TRUE(std::isnan(g)) << " at " << i;
                } else {
                    // The tolerance is 2e-5 up to magnitude 1 and grows with larger values, since
                    // a large amount also magnifies rounding differences: a value of 11 may differ
                    // by 2.2e-4.
                    ASSERT_NEAR(g, w, 2e-5f * std::max(1.0f, std::fabs(w))) << " at " << i;
                }
            }
        }
    }
}

// The counterpart of the do-nothing test: settings above the cut-offs must have an effect, and the
// picture keeps its size.
TEST(BlurKernels, DirectionalAndSharpenChangeThePicture) {
    const LinearFrame input = varied_picture(20, 12);
    LinearFrame d = input, s = input;
    apply_directional_blur({.angle = 0, .length = 4}, d, {});
    apply_sharpen({.amount = 1, .radius = 1}, s, {});
    EXPECT_FALSE(same_bits(d, input));
    EXPECT_FALSE(same_bits(s, input));
    EXPECT_EQ(d.width, 20u);
    EXPECT_EQ(s.height, 12u);
}

}  // namespace
}  // namespace compositor::kernels::blur
