/*
 * Checks the grading kernels in three ways. Some tests compare a picture with values written out
 * by hand or recomputed in double from the formulas, within a small tolerance. Others run two
 * routes to the same result, such as the baseline and AVX2 forms or the tables and Lut::apply, and
 * demand the same bits. The rest repeat a kernel on different thread counts. Pictures hold linear
 * light multiplied by alpha, while most grading works on straight encoded colour, so expected
 * values divide by alpha, encode, grade, decode and multiply back.
 */
#include "compositor/kernels/grade/grade.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "color-core/lut/cube_lut.h"
#include "common/processor.h"
#include "compositor/kernels/core/kernel_testing.h"

namespace compositor::kernels::grade {
namespace {

using testing::same_bits;
using testing::same_on_any_thread_count;
using testing::varied_picture;

// The colour is linear and already multiplied by alpha: straight (0.2, 0.5, 0.1) at alpha 0.5 is
// passed as (0.1, 0.25, 0.05, 0.5). The four values must match the 1 x 1 x 4 shape, since
// assigning the vector replaces its size too.
LinearFrame one_pixel(float r, float g, float b, float a) {
    LinearFrame f = LinearFrame::zeroed(1, 1, 4);
    f.pixels = {r, g, b, a};
    return f;
}

// Three pixels, one case each: opaque with a bright and a negative channel, half transparent, and
// alpha 0 with a colour that would show any change.
TEST(ColorCorrect, NeutralSettingsOnlyRoundTripAndClearNegatives) {
    LinearFrame f = LinearFrame::zeroed(3, 1, 4);
    f.pixels = {0.3f, 2.5f, -0.2f, 1, 0.1f, 0.2f, 0.3f, 0.5f, 7, 7, 7, 0};
    const LinearFrame in = f;
    apply_color_correct({}, f);
    EXPECT_NEAR(f.pixels[0], 0.3f, 1e-6f);
    EXPECT_NEAR(f.pixels[1], 2.5f, 1e-5f);  // wide-range light passes
    EXPECT_EQ(f.pixels[2], 0.0f);
    // Index 5 is the second pixel's green, 0.2 at alpha 0.5, so the kernel works on a straight 0.4
    // and has to multiply back.
    EXPECT_NEAR(f.pixels[5], 0.2f, 1e-6f);
    for (int i = 8; i < 12; ++i) EXPECT_EQ(f.pixels[i], in.pixels[i]);  // alpha 0 untouched
}

// Checks what contrast and hue must hold for whatever the colour, then one pixel through the whole
// chain, where a step out of order would change the result.
TEST(ColorCorrect, ContrastHueAndAChosenPixel) {
    LinearFrame flat = varied_picture(6, 4);
    // Contrast at its lowest flattens encoded values to the pivot 0.5, about 0.214 in linear
    // light, so a pixel at alpha 0.5 ends near 0.107.
    apply_color_correct({.contrast = -100}, flat);
    for (std::size_t i = 0; i < 24; ++i) {
        const float a = flat.pixels[i * 4 + 3];
        // Pixels without alpha are passed over because colour correct leaves them as they were,
        // not flattened.
        if (a > 0) { EXPECT_NEAR(flat.pixels[i * 4], core::to_linear(0.5f) * a, 1e-6f); }
    }
    for (float hue : {0.0f, 37.0f, 180.0f, 300.0f}) {
        const HueMatrix m = hue_matrix(hue);
        // A grey comes out of each row as itself times the row's sum, so sums of 1 keep greys grey
        // at any angle.
        for (const auto& row : m) EXPECT_NEAR(row[0] + row[1] + row[2], 1.0f, 1e-6f) << hue;
        LinearFrame grey = one_pixel(0.2f, 0.2f, 0.2f, 1);
        apply_color_correct({.hue = hue}, grey);
        EXPECT_NEAR(grey.pixels[0], grey.pixels[2], 1e-6f) << hue;
    }

    // exposure 1, temperature 40, contrast 50, brightness 20, gamma 2, saturation −30, hue 90 on
    // straight linear (0.2, 0.5, 0.1) at alpha 0.5, written from the formulas step by step.
    LinearFrame p = one_pixel(0.1f, 0.25f, 0.05f, 0.5f);
    apply_color_correct({.exposure = 1, .temperature = 40, .brightness = 20, .contrast = 50, .saturation = -30,
                         .hue = 90, .gamma = 2},
                        p);
    // Exposure 1 doubles the light and temperature 40 tilts red up and blue down by a tenth,
    // giving 0.44, 1.0 and 0.18 before encoding.
    const double gain[3] = {2 * 1.1, 2.0, 2 * 0.9}, lin[3] = {0.2, 0.5, 0.1};
    double c[3];
    for (int i = 0; i < 3; ++i) {
        const double v = lin[i] * gain[i];
        const double enc = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
        // Contrast turns about 0.5, brightness 20 adds 0.1 and gamma 2 is a power of 0.5. Green
        // encodes to 1.0, becomes 0.5 / 0.55 + 0.6 = 1.509, and its root is about 1.228. The clamp
        // at 0 comes before the power, as the root of a negative is not a number.
        c[i] = std::pow(std::max((enc - 0.5) * (1 / 0.55) + 0.5 + 0.1, 0.0), 0.5);
    }
    // The luma is taken from the encoded values after gamma, not from linear light; saturation -30
    // then keeps 0.7 of each channel's distance from it.
    const double l = 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
    for (double& v : c) v = l + (v - l) * 0.7;
    // At 90 degrees cos is 0 and sin 1.
    const double rot[3] = {0.0 * c[0] + (0.7152 - 0.7152) * c[1] + (0.0722 + 0.9278) * c[2],
                           (0.2126 + 0.143) * c[0] + (0.7152 + 0.14) * c[1] + (0.0722 - 0.283) * c[2],
                           (0.2126 - 0.7874) * c[0] + (0.7152 + 0.7152) * c[1] + (0.0722 + 0.0722) * c[2]};
    for (int i = 0; i < 3; ++i) {
        // Rotation can push a channel below 0, so it is clamped again before decoding.
        const double v = std::max(rot[i], 0.0);
        const double dec = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        EXPECT_NEAR(p.pixels[i], dec * 0.5, 2e-5) << i;
    }
}

// Unlike colour correct, levels writes zeros over the colour of a pixel without alpha.
TEST(Levels, TransparentPixelsLoseTheirColourAndIdentityKeepsTheRest) {
    LinearFrame f = LinearFrame::zeroed(2, 1, 4);
    f.pixels = {0.3f, 0.2f, 0.1f, 0, 0.1f, 0.2f, 0.3f, 0.5f};
    apply_levels({}, f);
    EXPECT_EQ(f.pixels[0], 0.0f);
    EXPECT_EQ(f.pixels[2], 0.0f);
    EXPECT_NEAR(f.pixels[5], 0.2f, 1e-4f);
    LinearFrame crush = one_pixel(0.1f, 0.1f, 0.1f, 1);
    apply_levels({.input_black = 0.5f}, crush);  // encoded 0.35 lies below black in
    EXPECT_EQ(crush.pixels[0], 0.0f);
}

// Covers an identity master with the channels left unset, a transparent pixel, one channel's curve
// on its own, and a master that reaches every channel.
TEST(Curves, IdentityChannelsAndTransparentPixels) {
    const LinearFrame input = varied_picture(9, 7);
    LinearFrame same = input;
    apply_curves({.master = {{0, 0}, {1, 1}}}, same);
    for (std::size_t i = 0; i < input.pixels.size(); ++i) EXPECT_NEAR(same.pixels[i], input.pixels[i], 2e-4f);

    LinearFrame lift = LinearFrame::zeroed(1, 1, 4);
    // This curve lifts black to 0.5, yet an empty pixel must stay exactly zero, or clear areas
    // would gain light.
    apply_curves({.master = {{0, 0.5f}, {1, 1}}}, lift);
    EXPECT_EQ(lift.pixels, (std::vector<float>{0, 0, 0, 0}));

    LinearFrame red = one_pixel(0.2f, 0.2f, 0.2f, 1);
    // The red curve is 1 throughout, so red goes to full while green, with no curve of its own,
    // stays at 0.2.
    apply_curves({.master = {{0, 0}, {1, 1}}, .red = effects::Curve{{0, 1}, {1, 1}}}, red);
    EXPECT_NEAR(red.pixels[0], 1.0f, 1e-5f);
    EXPECT_NEAR(red.pixels[1], 0.2f, 1e-4f);
    LinearFrame master = one_pixel(0.2f, 0.3f, 0.4f, 1);
    apply_curves({.master = {{0, 1}, {1, 1}}}, master);
    EXPECT_NEAR(master.pixels[0], 1.0f, 1e-5f);
    EXPECT_NEAR(master.pixels[2], 1.0f, 1e-5f);
}

// Levels and curves read their tables inline, an identity channel as its clamp: the bits of
// Lut::apply between the exact curves, pixel by pixel, bright and odd values included.
TEST(Curves, TablesGiveLutApplysBits) {
    LinearFrame f = varied_picture(300, 4);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::array<float, 4>> odd = {{3, 0.5f, 0.1f, 1},      {nan, -0.0f, 0.3f, 1},
                                                   {0.2f, 0.2f, 0.2f, nan}, {inf, 1, 1, 1},
                                                   {0.5f, 0.5f, 0.5f, -1},  {-0.3f, 2, 0.9f, 0.5f},
                                                   {0.3f, -0.2f, 1, 0},     {-0.5f, 0.5f, 0, -1}};
    // The odd pixels start at pixel 600, the first of row 2, and lie 37 apart. As 37 leaves 5 over
    // eights, the eight of them fall on eight different positions modulo 8.
    for (std::size_t i = 0; i < odd.size(); ++i)
        std::copy_n(odd[i].data(), 4, &f.pixels[(600 + 37 * i) * 4]);
    const effects::Curve bend{{0, 0.1f}, {0.4f, 0.6f}, {1, 0.9f}};
    // The first table bends all channels through the master, the second mixes a bent, an identity
    // and a falling channel, and the third comes from levels. The settings applied in the loop
    // below must stay equal to these.
    const std::vector<raster_core::adjust::Lut> luts = {
        curves_lut({.master = bend, .red = {}, .green = {}, .blue = {}}),
        curves_lut(
            {.master = {{0, 0}, {1, 1}}, .red = bend, .green = {}, .blue = effects::Curve{{0, 1}, {1, 0}}}),
        levels_lut({.input_black = 0.1f, .input_white = 0.9f, .gamma = 1.3f, .output_black = 0.05f})};
    for (std::size_t k = 0; k < luts.size(); ++k) {
        LinearFrame got = f, want = f;
        if (k < 2) {
            apply_curves(k == 0 ? effects::CurvesSettings{.master = bend, .red = {}, .green = {}, .blue = {}}
                                : effects::CurvesSettings{.master = {{0, 0}, {1, 1}},
                                                          .red = bend,
                                                          .green = {},
                                                          .blue = effects::Curve{{0, 1}, {1, 0}}},
                         got);
        } else {
            apply_levels({.input_black = 0.1f, .input_white = 0.9f, .gamma = 1.3f, .output_black = 0.05f},
                         got);
        }
        for (std::size_t i = 0; i < want.pixels.size(); i += 4) {
            float* p = &want.pixels[i];
            const float a = p[3];
            raster_core::adjust::Rgb c;
            // The test a > 0 fails for alpha that is zero, negative or not a number, so such
            // pixels look up black. The product with alpha afterwards still carries a negative
            // sign or a not-a-number through.
            for (int j = 0; j < 3; ++j)
                c[j] = a > 0 ? core::to_srgb(core::maxf(p[j] / a, 0.0f)) : 0.0f;
            luts[k].apply(c);
            for (int j = 0; j < 3; ++j)
                p[j] = core::to_linear(c[j]) * a;
        }
        EXPECT_TRUE(same_bits(got, want)) << k;
    }
}

// Builds the smallest cube, two steps a side, as text and parses it. Returns null when parsing
// fails, which the caller must check before use.
std::shared_ptr<const color_core::lut::CubeLut> rotating_cube() {
    // (r, g, b) → (g, b, r): linear, so the tetrahedral lookup reproduces it exactly.
    std::string text = "LUT_3D_SIZE 2\n";
    // Red runs fastest, then green, then blue, as the cube format orders its rows. Input (1, 0, 0)
    // is therefore the second row, "0 0 1", which turns red into blue.
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r) text += std::to_string(g) + " " + std::to_string(b) + " " + std::to_string(r) + "\n";
    auto lut = color_core::lut::parse_cube_lut(std::string_view(text));
    if (!lut) return nullptr;
    return std::make_shared<const color_core::lut::CubeLut>(*lut);
}

TEST(Lut, AmountPerceptualAndTransparent) {
    const auto table = rotating_cube();
    // Stops the test here on a null table, as every later step uses it.
    ASSERT_TRUE(table) << "the test table did not parse";
    const LinearFrame input = varied_picture(10, 6);
    LinearFrame none = input;
    apply_lut({.amount = 0, .table = table}, none);
    EXPECT_TRUE(same_bits(none, input));

    LinearFrame linear = one_pixel(0.1f, 0.2f, 0.3f, 0.5f);
    // Straight colour is (0.2, 0.4, 0.6), which the cube turns into (0.4, 0.6, 0.2); times alpha
    // 0.5 that is (0.2, 0.3, 0.1).
    apply_lut({.amount = 1, .perceptual = false, .table = table}, linear);
    EXPECT_NEAR(linear.pixels[0], 0.2f, 1e-6f);
    EXPECT_NEAR(linear.pixels[2], 0.1f, 1e-6f);
    LinearFrame half = one_pixel(0.1f, 0.2f, 0.3f, 0.5f);
    apply_lut({.amount = 0.5f, .perceptual = true, .table = table}, half);
    // With perceptual on, the half blend happens between encoded values: 0.484 and 0.665 average
    // to 0.575, which decodes to about 0.290 and gives 0.145 at alpha 0.5. A blend in linear light
    // would give 0.15, well outside the tolerance.
    const float want = core::to_linear((core::to_srgb(0.2f) + core::to_srgb(0.4f)) * 0.5f) * 0.5f;
    EXPECT_NEAR(half.pixels[0], want, 1e-6f);
    EXPECT_TRUE(same_on_any_thread_count(input, [&](LinearFrame& f) {
        apply_lut({.amount = 0.7f, .perceptual = true, .table = table}, f);
    }));
}

TEST(ChromaKey, KeyColourVanishesAndSpillFollowsTheDominantChannel) {
    const core::Rgb key{0.1f, 0.8f, 0.2f};
    for (float tolerance : {0.0f, 0.5f, 1.0f}) {
        // The key is given as encoded colour but the picture holds linear light, so the same three
        // numbers are decoded here.
        LinearFrame f = one_pixel(core::to_linear(0.1f), core::to_linear(0.8f), core::to_linear(0.2f), 1);
        apply_chroma_key({.key = key, .tolerance = tolerance, .softness = 1}, f);
        EXPECT_EQ(f.pixels[3], 0.0f) << tolerance;
    }
    // A pixel far from the key is kept; spill 1 lowers its green to the mean of red and blue.
    LinearFrame far = one_pixel(core::to_linear(0.9f), core::to_linear(0.6f), core::to_linear(0.1f), 1);
    apply_chroma_key({.key = key, .tolerance = 0.1f, .softness = 0.1f, .spill = 1}, far);
    EXPECT_EQ(far.pixels[3], 1.0f);
    // Red 0.9 and blue 0.1 have a mean of 0.5, so green falls from 0.6 to 0.5.
    EXPECT_NEAR(core::to_srgb(far.pixels[1]), 0.5f, 1e-5f);
    // Green 0.3 already lies below that mean of 0.5, so removing spill must not raise it.
    LinearFrame low = one_pixel(core::to_linear(0.9f), core::to_linear(0.3f), core::to_linear(0.1f), 1);
    const float green_before = low.pixels[1];
    apply_chroma_key({.key = key, .tolerance = 0.1f, .softness = 0.1f, .spill = 1}, low);
    EXPECT_NEAR(low.pixels[1], green_before, 1e-6f);

    // keep from the formula at a chosen colour between inner and outer.
    LinearFrame mid =
        one_pixel(core::to_linear(0.3f) * 0.8f, core::to_linear(0.6f) * 0.8f, core::to_linear(0.3f) * 0.8f, 0.8f);
    apply_chroma_key({.key = key, .tolerance = 0.1f, .softness = 0.5f}, mid);
    const double ky = 0.2126 * 0.1 + 0.7152 * 0.8 + 0.0722 * 0.2, y = 0.2126 * 0.3 + 0.7152 * 0.6 + 0.0722 * 0.3;
    // The distance is taken between colour differences, so brightness alone does not count. Here
    // it is about 0.213, which puts t near 0.867, the smooth step near 0.951 and the final alpha
    // near 0.761.
    const double d = std::hypot((0.3 - y) / 1.5748 - (0.1 - ky) / 1.5748, (0.3 - y) / 1.8556 - (0.2 - ky) / 1.8556);
    const double t = std::clamp((d - 0.04) / (0.2401 - 0.04), 0.0, 1.0);
    // Makes sure the colour really lies on the ramp; at either clamped end the comparison would
    // say nothing about the curve's shape.
    ASSERT_GT(t, 0.1);
    ASSERT_LT(t, 0.9);
    EXPECT_NEAR(mid.pixels[3], 0.8 * t * t * (3 - 2 * t), 1e-4);
}

// The AVX2 row must give the baseline row's bits, also where it hands pairs back: bright values past
// the tables, values that are not numbers, pixels without alpha, an odd last pixel; rows of more
// than one block of pixels whose powers are taken together, with a run of eight pixels without
// alpha inside one.
TEST(ColorCorrect, WideRowsGiveTheBaselineBits) {
    if (!common::has_avx2()) GTEST_SKIP() << "this processor has no AVX2";
    LinearFrame f = varied_picture(150, 9);
    // Clears eight neighbouring pixels of row 2, starting at a multiple of eight.
    for (std::uint64_t x = 72; x < 80; ++x) f.pixels[f.index(x, 2) + 3] = 0;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const std::vector<std::array<float, 4>> odd = {
        {40, 0.5f, 0.1f, 1},  {1e30f, 0, 0, 0.5f}, {nan, 0.2f, 0.3f, 1}, {0.2f, 0.2f, 0.2f, nan},
        {inf, 1, 1, 1},       {0.5f, 0.5f, 0.5f, -1}, {1e-8f, 2e-3f, 0.04f, 1e-6f}, {-0.3f, 2, 0.9f, 0.9f},
        {0.0031f, 0.0405f, 0.0406f, 1}, {3, 3, 3, 1}};
    // 9 * 41 / 2 is 184 in whole numbers, so the odd pixels take every second column from 34 to 52
    // of row 1, with ordinary pixels between them.
    for (std::size_t i = 0; i < odd.size(); ++i) std::copy_n(odd[i].data(), 4, &f.pixels[(9 * 41 / 2 + 2 * i) * 4]);
    for (const effects::ColorCorrectSettings& s :
         {effects::ColorCorrectSettings{.exposure = 0.3f, .brightness = 5, .contrast = 20, .saturation = 20},
          effects::ColorCorrectSettings{.exposure = 2, .temperature = 30, .tint = -20, .contrast = 90, .hue = 45},
          effects::ColorCorrectSettings{.exposure = -1, .contrast = -50, .saturation = -100, .gamma = 1.4f},
          effects::ColorCorrectSettings{.exposure = 0.2f, .contrast = 30, .gamma = 0.5f},
          effects::ColorCorrectSettings{.exposure = 1, .brightness = -10, .gamma = 0.1f},
          effects::ColorCorrectSettings{.contrast = 10, .gamma = 0.01f}}) {
        const ColorCorrection cc = color_correction(s);
        // The power rows must be built from the same exponent as the correction, so both are made
        // anew for each setting.
        const core::PowerRow power(cc.exponent);
        LinearFrame narrow = f, wide = f;
        for (std::uint64_t y = 0; y < f.height; ++y) {
            correct_row(cc, &narrow.pixels[narrow.index(0, y)], f.width);
            correct_row_avx2(cc, power, &wide.pixels[wide.index(0, y)], f.width);
        }
        EXPECT_TRUE(same_bits(narrow, wide)) << s.exposure << ", gamma " << s.gamma;
    }
}

// The AVX2 key must give the baseline's bits for every key colour's dominant channel, with and
// without spill, for a softness that makes the edge a step, and for values that are not numbers,
// negative or past 1, with a count that leaves colours after the last eight.
TEST(ChromaKey, WideKeyGivesTheBaselineBits) {
    if (!common::has_avx2()) GTEST_SKIP() << "this processor has no AVX2";
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float odd[] = {nan, inf, -inf, -0.0f, 0.0f, 1e-40f, -0.5f, 1.0f, 1.5f, 40.0f};
    // 77 colours make nine full groups of eight and five left over.
    constexpr std::size_t kCount = 8 * 9 + 5;
    std::vector<float> colours(3 * kCount), alpha(kCount);
    std::uint32_t r = 12345;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // A fixed seed and wrapping unsigned arithmetic give the same colours on each run. The
        // upper 24 bits divided by 2^24 lie from 0 up to but not including 1 and fit a float
        // exactly.
        r = r * 1664525u + 1013904223u;
        // Every seventh value is an odd one. As 7 leaves 1 over threes, these fall on red, green
        // and blue in turn.
        colours[i] = i % 7 == 3 ? odd[(i / 7) % std::size(odd)] : static_cast<float>(r >> 8) / 16777216.0f;
    }
    for (std::size_t i = 0; i < kCount; ++i)
        alpha[i] = i % 5 == 0 ? odd[i % std::size(odd)] : static_cast<float>(i) / kCount;
    for (const effects::ChromaKeySettings& s :
         {effects::ChromaKeySettings{.key = {0.1f, 0.8f, 0.2f}, .tolerance = 0.3f, .softness = 0.2f, .spill = 0.5f},
          effects::ChromaKeySettings{.key = {0.9f, 0.2f, 0.1f}, .tolerance = 0.1f, .softness = 0.6f, .spill = 1},
          effects::ChromaKeySettings{.key = {0.2f, 0.1f, 0.9f}, .tolerance = 0.2f, .softness = 0.1f, .spill = 0.3f},
          effects::ChromaKeySettings{.key = {0, 1, 0}, .tolerance = 0.4f, .softness = -1, .spill = 0}}) {
        const ChromaKey k = chroma_key(s);
        std::vector<float> narrow = colours, wide = colours, narrow_alpha = alpha, wide_alpha = alpha;
        key_colours(k, narrow.data(), narrow_alpha.data(), kCount);
        key_colours_avx2(k, wide.data(), wide_alpha.data(), kCount);
        // Bytes are compared because == would call two equal not-a-numbers different and negative
        // zero the same as zero.
        EXPECT_EQ(std::memcmp(narrow.data(), wide.data(), narrow.size() * sizeof(float)), 0) << k.dominant;
        EXPECT_EQ(std::memcmp(narrow_alpha.data(), wide_alpha.data(), kCount * sizeof(float)), 0) << k.dominant;
    }
}

// Runs the two kernels with most of their settings away from neutral, on a picture whose sides, 41
// and 23, do not divide evenly into blocks.
TEST(Grade, SameBytesOnAnyThreadCount) {
    const LinearFrame input = varied_picture(41, 23);
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) {
        apply_color_correct({.exposure = 0.5f, .temperature = 10, .contrast = 20, .saturation = 30, .hue = 45, .gamma = 1.4f}, f);
    }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) {
        apply_chroma_key({.key = {0, 1, 0}, .tolerance = 0.3f, .softness = 0.2f, .spill = 0.5f}, f);
    }));
}

}  // namespace
}  // namespace compositor::kernels::grade
