/*
 * Pins the colours, contrasts and easing that the widgets rely on, mostly as hex bytes, so a
 * failure reads like a design value. The two built-in palettes are read through references and
 * left unchanged, while the step and clamp rules are checked on palettes built on the spot from a
 * chosen primary. Colours travel from Hsla through to_rgba to text, so these checks also cover
 * that conversion. The contrast test works on the pairs that end up on screen, with translucent
 * fills flattened first.
 */
#include "ui/palette/palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace ui::palette {
namespace {

// Rounds each channel to the nearest byte, which absorbs the small float error of the trip through
// hue and lightness. A channel of 0.5 gives 127.5, which lround takes away from zero to 128,
// printed as 80. The alpha pair is printed just when its byte differs from 255, so an opaque
// colour compares equal to a six-digit string.
std::string hex_of(const Hsla& c) {
    const Rgba rgba = to_rgba(c);
    auto byte = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    char text[16];
    if (byte(rgba.a) == 255)
        std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(rgba.r), byte(rgba.g), byte(rgba.b));
    else
        std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", byte(rgba.r), byte(rgba.g), byte(rgba.b), byte(rgba.a));
    return text;
}

TEST(BrandPalette, FixedColoursReadBackToTheirBytes) {
    // Each pair of strings is dark first, light second. The samples lie between position 7 and
    // position 42, the last one before kSlotCount, and mix opaque with translucent colours:
    // kNeutral36 is white at alpha 0x21 (33 of 255) in the dark palette and solid white in the
    // light one.
    const std::pair<Slot, std::array<const char*, 2>> samples[] = {
        {kBlue, {"#4b8dff", "#2f7bf6"}},          {kControlBackground, {"#11111347", "#e4e4e80d"}},
        {kHoverOverlay, {"#ffffff12", "#18181b0f"}}, {kForeground, {"#f4f4f5", "#18181b"}},
        {kScrim, {"#0000007a", "#0000005c"}},      {kNeutral36, {"#ffffff21", "#ffffff"}},
        {kNeutral42, {"#11111340", "#e4e4e80d"}},
    };
    for (const auto& [slot, hexes] : samples) {
        // The cast matters for the failure message: Slot is backed by an 8-bit type, which a
        // stream would print as a character instead of a position.
        EXPECT_EQ(hex_of(brand_palette_dark()[slot]), hexes[0]) << int(slot);
        EXPECT_EQ(hex_of(brand_palette_light()[slot]), hexes[1]) << int(slot);
    }
    EXPECT_TRUE(brand_palette_dark().is_dark);
    EXPECT_FALSE(brand_palette_light().is_dark);
}

TEST(BrandPalette, DerivedColoursFollowTheBrand) {
    const BrandPalette& dark = brand_palette_dark();
    const BrandPalette& light = brand_palette_light();
    EXPECT_EQ(hex_of(dark[kPrimary]), "#cf3236");
    EXPECT_EQ(hex_of(dark[kPrimaryHover]), "#d93a3e");
    // The two themes move differently: the dark hover is lighter than its primary and the dark
    // active darker, while in the light theme both get darker, active the most.
    EXPECT_EQ(hex_of(dark[kPrimaryActive]), "#c42d31");
    EXPECT_EQ(hex_of(light[kPrimary]), "#d70a0f");
    EXPECT_EQ(hex_of(light[kPrimaryHover]), "#c2090d");
    EXPECT_EQ(hex_of(light[kPrimaryActive]), "#ad080c");
    EXPECT_EQ(hex_of(light[kPrimaryForeground]), "#ffffff");
    EXPECT_GE(contrast_ratio(light[kPrimaryText], light[kInputBackground]), 4.5f);
    // The dark tint scales with the primary's own alpha. The light primary is opaque, so its
    // factor of 0.12 shows up as the alpha itself.
    EXPECT_NEAR(dark[kPrimaryTint].a, dark[kPrimary].a * 0.24f, 1e-6);
    EXPECT_NEAR(light[kPrimaryTint].a, 0.12f, 1e-6);
    for (const BrandPalette* p : {&dark, &light}) {
        EXPECT_LE((*p)[kFocusRingOuter].a, 1.0f);
        // The ring's alpha has a floor of 0.55 of the text colour's alpha; the 1e-6 only allows
        // for float rounding in that product.
        EXPECT_GE((*p)[kFocusRingOuter].a, 0.55f * (*p)[kPrimaryText].a - 1e-6f);
    }

    // Without hover and active, the lightness moves by the appearance's steps, clamped.
    const Hsla primary = from_rgba(0.5f, 0.2f, 0.2f, 1);
    // This primary has lightness (0.5 + 0.2) / 2 = 0.35, so the expected hover is 0.39 in the dark
    // palette and 0.29 in the light one, and the light active is 0.23.
    const BrandPalette built_dark = build_brand_palette(primary, {}, {}, true);
    const BrandPalette built_light = build_brand_palette(primary, {}, {}, false);
    EXPECT_NEAR(built_dark[kPrimaryHover].l, primary.l + 0.04f, 1e-6);
    EXPECT_NEAR(built_light[kPrimaryHover].l, primary.l - 0.06f, 1e-6);
    EXPECT_NEAR(built_light[kPrimaryActive].l, primary.l - 0.12f, 1e-6);
    // White already has lightness 1, so the dark step would give 1.04. The clamp returns exactly
    // 1, hence the exact comparison.
    const BrandPalette white = build_brand_palette(from_rgba(1, 1, 1, 1), {}, {}, true);
    EXPECT_EQ(white[kPrimaryHover].l, 1.0f);
}

TEST(BrandPalette, ParsingAndContrastRules) {
    // One input for each way to fail: the three-digit shorthand, five digits, a missing hash, a
    // digit that is not hex, and seven digits, which fall between the two accepted lengths.
    for (const char* bad : {"#fff", "#fffff", "ffffff", "#gg0000", "#1234567"})
        EXPECT_FALSE(parse_hex_color(bad)) << bad;
    // Transparent black is a valid colour and must come back as a value, distinct from the empty
    // result of a failed parse.
    EXPECT_EQ(*parse_hex_color("#00000000"), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    // Without an alpha pair the fourth byte is filled in as 255, that is, opaque.
    EXPECT_EQ(*parse_hex_color("#AbCdEf"), (std::array<std::uint8_t, 4>{0xab, 0xcd, 0xef, 255}));
    // Works on a copy because the table is const. The damaged entry must be the one looked up
    // below; if the table is reordered, this index has to follow.
    BrandTable broken = kDarkBrand;
    broken[1].second = "#f00";
    EXPECT_FALSE(parse_brand_color(broken, "primary.background"));
    EXPECT_FALSE(parse_brand_color(kDarkBrand, "missing"));

    // The two ends of the scale: (1 + 0.05) / (0 + 0.05) = 21 for white on black, and 1 for a
    // colour on itself.
    EXPECT_NEAR(contrast_ratio(from_rgba(1, 1, 1, 1), from_rgba(0, 0, 0, 1)), 21.0f, 1e-4);
    EXPECT_NEAR(contrast_ratio(from_rgba(0.3f, 0.3f, 0.3f, 1), from_rgba(0.3f, 0.3f, 0.3f, 1)), 1.0f, 1e-6);
    // A grey on a grey cannot reach 4.5 within 100 steps of 0.01 from a start this close.
    const Hsla stuck = ensure_contrast(from_rgba(0.5f, 0.5f, 0.5f, 0.01f), from_rgba(0.5f, 0.5f, 0.5f, 1));
    EXPECT_NEAR(stuck.l, 0.0f, 1e-5);
}

TEST(BrandPalette, RolesReadTheSameRecordAndOverlaysBlend) {
    const BrandPalette& dark = brand_palette_dark();
    const BrandPalette& light = brand_palette_light();
    // Both index operators read the same array, so these comparisons are exact. They guard the
    // hand-written numbers of Role: background and kFocusRing have unrelated names but are both
    // position 10.
    EXPECT_EQ(dark[Role::accent], dark[kPrimary]);
    EXPECT_EQ(dark[Role::background], dark[kFocusRing]);
    EXPECT_EQ(light[Role::text], light[kForeground]);
    EXPECT_EQ(hex_of(dark[Role::raised_fill]), "#ffffff21");
    EXPECT_EQ(hex_of(light[Role::raised_fill]), "#ffffff");
    EXPECT_EQ(hex_of(dark[Role::on_danger]), "#ffffff");

    const Hsla surface = from_rgba(1, 1, 1, 1);
    const Hsla black_half = from_rgba(0, 0, 0, 0.5f);
    EXPECT_EQ(hex_of(blend_over(black_half, surface)), "#808080");
    // An overlay with zero alpha must hand back the surface bit for bit, since this compares
    // floats and not rounded bytes.
    EXPECT_EQ(blend_over(from_rgba(0, 0, 0, 0), surface), surface);
    // An overlay alpha above 1 counts as full cover. Both sides go through hex_of, so the odd
    // alpha is printed the same way on each.
    EXPECT_EQ(hex_of(blend_over(from_rgba(0, 0, 1, 1.5f), surface)), hex_of(from_rgba(0, 0, 1, 1.5f)));
    // The surface's alpha survives, the overlay's does not.
    EXPECT_FLOAT_EQ(blend_over(black_half, from_rgba(1, 1, 1, 0.25f)).a, 0.25f);
}

// The pairs the components paint, in both themes: text needs 4.5:1 against what it sits on, a
// control part that shows a shape (by its fill or its edge) 3:1 against the page.
TEST(BrandPalette, ComponentPairsMeetTheirContrastInBothThemes) {
    for (bool dark : {false, true}) {
        const BrandPalette& c = theme_variant_style(dark);
        // A translucent fill has no contrast of its own, so it is blended over the surface beneath
        // it before being measured. The control edge shares position 20 with faint_text, so
        // changing that one colour affects five of these rows in each theme.
        const struct {
            const char* what;
            Hsla foreground;
            Hsla background;
            float least;
        } pairs[] = {
            {"text on the page", c[Role::text], c[Role::background], 4.5f},
            {"muted text on a surface", c[Role::muted_text], c[Role::surface], 4.5f},
            {"key chip text", c[kAccent], blend_over(c[kControlBackground], c[Role::surface]), 4.5f},
            {"danger button text", c[Role::on_danger], danger_button_fill(), 4.5f},
            {"primary button text", c[Role::on_accent], c[Role::accent], 4.5f},
            {"control edge on the page", c[Role::control_edge], c[Role::background], 3.0f},
            {"control edge on a panel", c[Role::control_edge], c[Role::panel], 3.0f},
            {"control edge on a surface", c[Role::control_edge], c[Role::surface], 3.0f},
            {"control edge on the chrome", c[Role::control_edge], c[Role::chrome], 3.0f},
            {"track edge over its own fill", c[Role::control_edge], blend_over(c[Role::subtle_fill], c[Role::surface]), 3.0f},
        };
        for (const auto& pair : pairs)
            EXPECT_GE(contrast_ratio(pair.foreground, pair.background), pair.least) << pair.what << (dark ? " dark" : " light");
    }
}

TEST(Easing, StandardCurveIsClampedMonotoneAndEndsAtTheEnds) {
    EXPECT_NEAR(ease_standard(0), 0.0f, 1e-6);
    EXPECT_NEAR(ease_standard(1), 1.0f, 1e-5);
    // Times outside 0..1 are held at the nearest end, so an animation that overshoots its duration
    // stays at its final value.
    EXPECT_NEAR(ease_standard(-3), 0.0f, 1e-6);
    EXPECT_NEAR(ease_standard(7), 1.0f, 1e-5);
    float last = 0;
    for (int i = 1; i <= 100; ++i) {
        const float y = ease_standard(i / 100.0f);
        // The slack lets neighbouring samples on the flat end of the curve differ by rounding
        // without counting as a step back.
        EXPECT_GE(y, last - 1e-6f);
        last = y;
    }
    // At half time the curve parameter is about 0.78, which gives a value near 0.88, well clear of
    // the bound.
    EXPECT_GT(ease_standard(0.5f), 0.5f) << "the curve leaves fast";
    EXPECT_EQ(hex_of(label_color(0)), "#3b82f6");
    EXPECT_EQ(hex_of(label_color(7)), "#6b7a90");
}

}  // namespace
}  // namespace ui::palette
