/*
 * Checks the look kernels from two sides. Tables of named looks, each a function with its settings
 * bound in, run through shared checks for neutral settings and for thread independence. The other
 * tests compare single pixels with formulas worked out by hand, going through a helper that
 * encodes and decodes a one-pixel frame, or reading a small frame directly.
 */
#include "compositor/kernels/stylize/looks.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_testing.h"

namespace compositor::kernels::stylize {
namespace {

using testing::same_bits;
using testing::same_on_any_thread_count;
using testing::varied_picture;
using Look = std::function<void(LinearFrame&)>;

// Binding the settings inside the function lets looks with different settings types share one
// loop. The name is printed when an expectation fails.
struct NamedLook {
    const char* name;
    Look run;
    bool clamps_at_neutral;  // still clamps wide-range light when set to do nothing
};

// The second setting of an entry, such as the hue of 40 or the red filter colour, must have no
// effect while its amount or density is 0.
std::vector<NamedLook> neutral_looks() {
    return {
        {"posterize", [](LinearFrame& f) { apply_posterize({.levels = 255}, f); }, true},
        {"black-white", [](LinearFrame& f) { apply_black_white({.amount = 0}, f); }, true},
        {"sepia", [](LinearFrame& f) { apply_sepia({.amount = 0}, f); }, true},
        {"invert", [](LinearFrame& f) { apply_invert({.amount = 0}, f); }, true},
        {"colorize", [](LinearFrame& f) { apply_colorize({.hue = 40, .amount = 0}, f); }, true},
        {"luma-key", [](LinearFrame& f) { apply_luma_key({.threshold = 0, .softness = 0}, f); }, true},
        {"noise", [](LinearFrame& f) { apply_noise({.amount = 0}, f); }, false},
        {"vignette", [](LinearFrame& f) { apply_vignette({.amount = 0, .size = 1}, f, {}); }, false},
        {"tone", [](LinearFrame& f) { apply_tone({}, f); }, false},
        {"tone-map", [](LinearFrame& f) { apply_tone_map({.colors = {}, .amount = 0}, f); }, false},
        {"photo-filter", [](LinearFrame& f) { apply_photo_filter({.color = {1, 0, 0}, .density = 0}, f); }, false},
    };
}

TEST(Looks, HiddenPixelsStayAndNeutralSettingsClampOnlyWhereTheyShould) {
    LinearFrame f = LinearFrame::zeroed(3, 1, 4);
    // Hidden (alpha 1e-6, colour left over), over-bright, and with alpha above 1.
    f.pixels = {0.3f, 0.2f, 0.1f, 0.000001f, 2.0f, 0.5f, 0.25f, 1.0f, 0.5f, 0.5f, 0.5f, 1.5f};
    // Each look starts from a fresh copy, as the kernels work in place. Values 0 to 3 are the
    // hidden pixel, 4 to 7 the over-bright one and 8 to 11 the one with too much alpha.
    for (const NamedLook& look : neutral_looks()) {
        LinearFrame g = f;
        look.run(g);
        // Exact equality: a look has to skip a nearly transparent pixel, not divide by its alpha
        // and multiply back.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(g.pixels[i], f.pixels[i]) << look.name;
        if (look.clamps_at_neutral) {
            // The red of 2.0 comes down to 1, with a few units of float rounding allowed; the
            // alpha of 1.5 has to become exactly 1.
            EXPECT_FLOAT_EQ(g.pixels[4], 1.0f) << look.name;
            EXPECT_EQ(g.pixels[11], 1.0f) << look.name;
        } else {
            // Wide-range light and alpha above 1 must come back bit for bit here, so even a
            // harmless-looking round trip through the encoded colour would fail.
            EXPECT_TRUE(same_bits(g, f)) << look.name;
        }
    }
}

TEST(Looks, EachLookGivesTheSameBytesOnAnyThreadCount) {
    const LinearFrame input = varied_picture(33, 29);
    const std::vector<NamedLook> looks = {
        {"posterize", [](LinearFrame& f) { apply_posterize({.levels = 4}, f); }, true},
        {"colorize", [](LinearFrame& f) { apply_colorize({.hue = 200, .amount = 0.7f}, f); }, true},
        {"luma-key", [](LinearFrame& f) { apply_luma_key({.threshold = 0.3f, .softness = 0.2f, .invert = true}, f); }, true},
        {"noise", [](LinearFrame& f) { apply_noise({.amount = 0.8f, .color = true, .seed = 9}, f); }, false},
        {"vignette", [](LinearFrame& f) { apply_vignette({.amount = 1, .size = 0.7f}, f, {}); }, false},
        {"tone", [](LinearFrame& f) {
             apply_tone({.highlights = 0.5f, .shadows = -0.3f, .whites = 0.2f, .blacks = 0.1f, .vibrance = 0.4f,
                         .faded = 0.3f}, f);
         }, false},
        {"tone-map", [](LinearFrame& f) { apply_tone_map({.colors = {{0, 0, 1}, {1, 1, 0}, {1, 0, 0}}, .amount = 1}, f); }, false},
        {"photo-filter", [](LinearFrame& f) { apply_photo_filter({.color = {1, 0.5f, 0}, .density = 0.6f}, f); }, false},
    };
    for (const NamedLook& look : looks) {
        EXPECT_TRUE(same_on_any_thread_count(input, look.run)) << look.name;
        // Without this second check a look that did nothing would pass the thread test.
        LinearFrame changed = input;
        look.run(changed);
        EXPECT_FALSE(same_bits(changed, input)) << look.name;
    }
}

// The straight encoded colour of an opaque pixel after a look.
core::Rgb after(const Look& look, core::Rgb encoded, LinearFrame* out = nullptr) {
    // With alpha 1 the stored colour is the same whether or not it is multiplied by alpha, so the
    // encoded input only needs converting to linear.
    LinearFrame f = LinearFrame::zeroed(1, 1, 4);
    for (int i = 0; i < 3; ++i) f.pixels[i] = core::to_linear(encoded[i]);
    f.pixels[3] = 1;
    look(f);
    // The returned colour carries no alpha; callers that check the alpha take the whole frame
    // through this pointer.
    if (out) *out = f;
    return core::straight(f.pixels.data());
}

TEST(Looks, FormulasAtChosenColours) {
    // Leaves room for float error in the trip from encoded to linear and back.
    const float e = 2e-4f;
    // Two levels leave one step between 0 and 1, so 0.3 goes to 0 and 0.6 to 1.
    core::Rgb c = after([](LinearFrame& f) { apply_posterize({.levels = 2}, f); }, {0.3f, 0.6f, 0.5f});
    EXPECT_NEAR(c[0], 0, e);
    EXPECT_NEAR(c[1], 1, e);
    EXPECT_NEAR(c[2], 1, e);  // 0.5 rounds away from zero
    const core::Rgb c255 = after([](LinearFrame& f) { apply_posterize({.levels = 300}, f); }, {0.1234f, 0.5f, 0.9f});
    // 300 levels act as 255, which is 254 steps: 0.1234 · 254 = 31.34 rounds to 31, giving
    // 0.12205. With 299 steps it would be 37 / 299 = 0.12375, well outside the tolerance.
    EXPECT_NEAR(c255[0], std::round(0.1234f * 254) / 254, e);

    LinearFrame keyed;
    // The slightly lower blue puts the luma near 0.49996, just under the threshold, so with no
    // softness the pixel must vanish completely.
    after([](LinearFrame& f) { apply_luma_key({.threshold = 0.5f, .softness = 0}, f); }, {0.5f, 0.5f, 0.4995f}, &keyed);
    EXPECT_EQ(keyed.pixels[3], 0.0f);  // a hard key at the threshold
    LinearFrame kept;
    after([](LinearFrame& f) { apply_luma_key({.threshold = 0.5f, .softness = 0}, f); }, {0.6f, 0.6f, 0.6f}, &kept);
    EXPECT_EQ(kept.pixels[3], 1.0f);

    // Tone map: two colours span luma 0 to 1; three put luma 0.5 on the middle colour.
    c = after([](LinearFrame& f) { apply_tone_map({.colors = {{0.2f, 0, 0}, {0, 0, 0.8f}}, .amount = 1}, f); }, {0, 0, 0});
    EXPECT_NEAR(c[0], 0.2f, e);
    c = after([](LinearFrame& f) { apply_tone_map({.colors = {{0.2f, 0, 0}, {0, 0, 0.8f}}, .amount = 1}, f); }, {1, 1, 1});
    EXPECT_NEAR(c[2], 0.8f, e);
    c = after([](LinearFrame& f) { apply_tone_map({.colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, .amount = 1}, f); },
              {0.5f, 0.5f, 0.5f});
    EXPECT_NEAR(c[1], 1.0f, 1e-3f);

    // Vibrance alone: each channel moves from the luma by 1 + vibrance · (1 − (max − min)).
    const core::Rgb plain{0.2f, 0.6f, 0.4f};
    c = after([](LinearFrame& f) { apply_tone({.vibrance = 0.5f}, f); }, plain);
    // The spread is 0.6 − 0.2 = 0.4, so the gain is 1 + 0.5 · 0.6 = 1.3. With a luma of about
    // 0.5005, red goes from 0.2 to about 0.110 and green from 0.6 to about 0.630; no channel
    // reaches a clamp.
    const float luma = core::luma709(plain[0], plain[1], plain[2]), gain = 1.0f + 0.5f * (1.0f - (0.6f - 0.2f));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(c[i], luma + (plain[i] - luma) * gain, e) << i;

    EXPECT_EQ(hue_rgb(0), (core::Rgb{1, 0, 0}));
    // Hues are in degrees and wrap, so −120 is the same as 240, pure blue.
    EXPECT_EQ(hue_rgb(-120), (core::Rgb{0, 0, 1}));
}

TEST(Looks, VignetteFollowsTheContentBox) {
    // The content is the centre 20 × 10 box of a picture grown by a border of 10 by 5 pixels.
    LinearFrame f = LinearFrame::zeroed(40, 20, 4);
    // Opaque white makes the encoded result equal to the vignette's multiplier.
    for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = 1;
    // The frame starts at (−10, −5) relative to the content, so content pixel (0, 0) is picture
    // pixel (10, 5).
    const cpu::EffectContext ctx{.content_x = 0, .content_y = 0, .content_width = 20, .content_height = 10,
                                 .frame_x = -10, .frame_y = -5, .scale = 1};
    apply_vignette({.amount = 0.8f, .size = 1}, f, ctx);
    const auto m_at = [&](std::uint64_t x, std::uint64_t y) {
        // Adding 0.5f converts to float before the subtraction, so a pixel left of or above the
        // box gives a negative offset instead of wrapping. Both offsets run from −1 to 1 across
        // the box.
        const float dx = ((x + 0.5f - 10) / 20 - 0.5f) * 2, dy = ((y + 0.5f - 5) / 10 - 0.5f) * 2;
        const float d = std::sqrt((dx * dx + dy * dy) * 0.5f);
        return 1 - std::fmin(d * d * 1.4f, 1.0f) * 0.8f;
    };
    // Pixel (19, 9) has d² = 0.00625 and a multiplier of 0.993. The two box corners have d² =
    // 0.856, and 0.856 · 1.4 passes the cap of 1, so they get 0.2, as does (0, 0) out in the
    // border.
    for (auto [x, y] : {std::pair<std::uint64_t, std::uint64_t>{19, 9}, {10, 5}, {0, 0}, {29, 14}}) {
        EXPECT_NEAR(core::straight(&f.pixels[f.index(x, y)])[0], m_at(x, y), 1e-4f) << x << "," << y;
    }
    EXPECT_EQ(f.pixels[f.index(20, 10)], f.pixels[f.index(19, 9)]);  // symmetric about the box centre
}

TEST(Looks, NoiseIsTiedToPictureCoordinatesAndSeed) {
    LinearFrame a = LinearFrame::zeroed(8, 8, 4);
    // Colour and alpha are both 0.5, so the straight colour is 1.
    for (float& v : a.pixels) v = 0.5f;
    LinearFrame b = a, c = a;
    apply_noise({.amount = 1, .seed = 4}, a);
    apply_noise({.amount = 1, .seed = 4}, b);
    apply_noise({.amount = 1, .seed = 5}, c);
    EXPECT_TRUE(same_bits(a, b));
    EXPECT_FALSE(same_bits(a, c));
    // At amount 1 the hash shifts the encoded value by at most a quarter either way: a hash of 0.2
    // gives 0.85, while one above 0.5 would pass 1 and is clamped.
    const float want = core::to_srgb(1.0f) + (core::hash01(3, 2, 4) - 0.5f) * 0.5f;
    EXPECT_NEAR(core::straight(&a.pixels[a.index(3, 2)])[1], core::clampf(want, 0, 1), 1e-4f);
}

}  // namespace
}  // namespace compositor::kernels::stylize
