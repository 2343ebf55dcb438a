/*
 * Turns brand colours written as hex text into a full palette for dark or light mode, and shifts
 * derived colours until they meet contrast limits or run out of range. Colours are kept as hue,
 * saturation, lightness and alpha in 0..1 and go through RGB for contrast and blending. A brand
 * table passes through from_table into build_brand_palette, which fills the fixed colours before
 * it derives others against them. The two palettes are built on first use and shared by reference
 * from then on.
 */
#include "ui/palette/palette.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace ui::palette {
namespace {

float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

int hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Dereferences the parse result unchecked, so it is meant for literals in #rrggbb or #rrggbbaa
// form; text from elsewhere goes through parse_brand_color.
Hsla from_hex(std::string_view text) {
    auto bytes = *parse_hex_color(text);
    return from_rgba(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
}

// Undoes the sRGB transfer curve, with the threshold used by WCAG 2; luminance then weighs the
// linear channels, green the most.
float channel_to_linear(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float luminance(const Rgba& c) {
    return 0.2126f * channel_to_linear(c.r) + 0.7152f * channel_to_linear(c.g) + 0.0722f * channel_to_linear(c.b);
}

// Treats the background as opaque: its alpha is ignored and the result has alpha 1.
Rgba over(const Rgba& fg, const Rgba& bg) {
    return {fg.r * fg.a + bg.r * (1 - fg.a), fg.g * fg.a + bg.g * (1 - fg.a), fg.b * fg.a + bg.b * (1 - fg.a), 1};
}

// Colours 7 to 42, dark and light.
constexpr std::array<std::array<std::string_view, 2>, kSlotCount - 7> kFixed = {{
    {"#4b8dff", "#2f7bf6"},   {"#141416", "#ececef"},   {"#222225", "#f6f6f7"},   {"#1b1b1e", "#fbfbfc"},
    {"#2a2a2e", "#ffffff"},   {"#111113", "#e4e4e8"},   {"#11111347", "#e4e4e80d"}, {"#ffffff12", "#18181b0f"},
    {"#ffffff1f", "#18181b1c"}, {"#2e2e33", "#e4e4e7"}, {"#74747c", "#8e8e96"},   {"#f4f4f5", "#18181b"},
    {"#b4b4bc", "#52525b"},   {"#8f8f98", "#6b6b74"},   {"#5c5c63", "#a1a1aa"},   {"#3ecf7a", "#16803c"},
    {"#f0b429", "#a15c00"},   {"#ff6b62", "#c4231b"},   {"#6aa5ff", "#2457d6"},   {"#3ecf7a24", "#16803c1a"},
    {"#f0b42924", "#e08c0024"}, {"#6aa5ff24", "#2457d61a"}, {"#0000007a", "#0000005c"}, {"#2f2f33", "#1f1f22"},
    {"#f4f4f5", "#f4f4f5"},   {"#ffffff1a", "#ffffff1a"}, {"#ffffff2e", "#ffffff2e"}, {"#ff6b62", "#ff6b62"},
    {"#ffffff", "#ffffff"},   {"#ffffff21", "#ffffff"},   {"#ffffff", "#ffffff"},   {"#0000002e", "#0000002e"},
    {"#00000040", "#00000040"}, {"#3a3a3f", "#ffffff"},   {"#2c2c30", "#e6e6ea"},   {"#11111340", "#e4e4e80d"},
}};

constexpr std::array<std::string_view, 8> kLabels = {"#3b82f6", "#8b5cf6", "#e94b9b", "#f2711c",
                                                     "#e0a800", "#22a55a", "#13a8a0", "#6b7a90"};

// A missing or malformed primary falls back to the built-in red of the mode. Missing hover and
// active colours stay empty and are derived from the primary later. The foreground, ring and
// selection rows are not read here.
BrandPalette from_table(const BrandTable& table, bool dark) {
    const Hsla primary = parse_brand_color(table, "primary.background").value_or(from_hex(dark ? "#cf3236" : "#d70a0f"));
    return build_brand_palette(primary, parse_brand_color(table, "primary.hover.background"),
                               parse_brand_color(table, "primary.active.background"), dark);
}

}  // namespace

const BrandTable kDarkBrand = {{{"primary.active.background", "#c42d31"},
                                {"primary.background", "#cf3236"},
                                {"primary.foreground", "#ffffff"},
                                {"primary.hover.background", "#d93a3e"},
                                {"ring", "#e0474b99"},
                                {"selection.background", "#cf32364d"}}};
const BrandTable kLightBrand = {{{"primary.active.background", "#ad080c"},
                                 {"primary.background", "#d70a0f"},
                                 {"primary.foreground", "#ffffff"},
                                 {"primary.hover.background", "#c2090d"},
                                 {"ring", "#d70a0f80"},
                                 {"selection.background", "#d70a0f29"}}};

Rgba to_rgba(const Hsla& c) {
    if (c.s == 0)
        return {c.l, c.l, c.l, c.a};
    // q is the highest channel and p the lowest; the three channels read one curve a third of a
    // turn apart. Pure red (h 0, s 1, l 0.5) has q = 1 and p = 0, so red gets 1 and the others 0.
    const float q = c.l < 0.5f ? c.l * (1 + c.s) : c.l + c.s - c.l * c.s;
    const float p = 2 * c.l - q;
    auto hue = [&](float t) {
        if (t < 0)
            t += 1;
        if (t > 1)
            t -= 1;
        if (t < 1.0f / 6)
            return p + (q - p) * 6 * t;
        if (t < 0.5f)
            return q;
        if (t < 2.0f / 3)
            return p + (q - p) * (2.0f / 3 - t) * 6;
        return p;
    };
    return {hue(c.h + 1.0f / 3), hue(c.h), hue(c.h - 1.0f / 3), c.a};
}

Hsla from_rgba(float r, float g, float b, float a) {
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float d = max - min;
    Hsla out;
    out.a = a;
    out.l = (max + min) / 2;
    // Black and white are set apart because the divisor would be 0 for them.
    out.s = (out.l == 0 || out.l == 1) ? 0 : (out.l < 0.5f ? d / (2 * out.l) : d / (2 - 2 * out.l));
    if (d == 0) {
        out.h = 0;
    } else if (max == r) {
        // fmod keeps the sign, so hues between magenta and red come out negative: (1, 0, 0.5)
        // gives -0.5, which is lifted to 5.5 and stored as about 0.917.
        float m = std::fmod((g - b) / d, 6.0f);
        if (m < 0)
            m += 6;
        out.h = m / 6;
    } else if (max == g) {
        out.h = ((b - r) / d + 2) / 6;
    } else {
        out.h = ((r - g) / d + 4) / 6;
    }
    return out;
}

std::optional<std::array<std::uint8_t, 4>> parse_hex_color(std::string_view text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#')
        return std::nullopt;
    // Alpha starts opaque and is overwritten only by the nine-character form.
    std::array<std::uint8_t, 4> out = {0, 0, 0, 255};
    for (std::size_t i = 1; i + 1 < text.size(); i += 2) {
        const int hi = hex(text[i]);
        const int lo = hex(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        // Positions 1, 3, 5 and 7 map to bytes 0 to 3; "cf" gives 12 x 16 + 15 = 207.
        out[(i - 1) / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return out;
}

std::optional<Hsla> parse_brand_color(const BrandTable& table, std::string_view key) {
    // The first matching key decides, and a malformed value gives the same empty result as a
    // missing key.
    for (const auto& [k, value] : table)
        if (k == key) {
            auto bytes = parse_hex_color(value);
            if (!bytes)
                return std::nullopt;
            return from_rgba((*bytes)[0] / 255.0f, (*bytes)[1] / 255.0f, (*bytes)[2] / 255.0f, (*bytes)[3] / 255.0f);
        }
    return std::nullopt;
}

float contrast_ratio(const Hsla& foreground, const Hsla& background) {
    const Rgba bg = to_rgba(background);
    // A translucent foreground is judged as it appears on the background. The ratio runs from 1
    // for equal luminance to 1.05 / 0.05 = 21 for black on white.
    const Rgba fg = over(to_rgba(foreground), bg);
    const float l1 = luminance(fg);
    const float l2 = luminance(bg);
    return (std::max(l1, l2) + 0.05f) / (std::min(l1, l2) + 0.05f);
}

Hsla ensure_contrast(Hsla color, const Hsla& background) {
    // Lightens on dark backgrounds and darkens on light ones. At the 0.18 limit white reaches 1.05
    // / 0.23 = 4.57 and black 0.23 / 0.05 = 4.6, so an opaque colour can pass 4.5 either way. A
    // hundred steps of 0.01 span the whole lightness range; hue, saturation and alpha stay as they
    // are.
    const float step = luminance(to_rgba(background)) <= 0.18f ? 0.01f : -0.01f;
    for (int i = 0; i < 100; ++i) {
        if (contrast_ratio(color, background) >= 4.5f)
            break;
        color.l = clamp01(color.l + step);
    }
    return color;
}

BrandPalette build_brand_palette(const Hsla& p, std::optional<Hsla> hover, std::optional<Hsla> active, bool dark) {
    BrandPalette out;
    out.is_dark = dark;
    // Has to come first: the text and ring colours below are measured against surfaces filled
    // here.
    for (std::size_t i = 7; i < kSlotCount; ++i)
        out.colors[i] = from_hex(kFixed[i - 7][dark ? 0 : 1]);
    auto lighter = [&](float delta) {
        Hsla c = p;
        c.l = clamp01(c.l + delta);
        return c;
    };
    out.colors[kPrimary] = p;
    // A given colour wins. Otherwise dark mode lightens for hover and darkens for active, while
    // light mode darkens for both, active more.
    out.colors[kPrimaryHover] = hover.value_or(lighter(dark ? 0.04f : -0.06f));
    out.colors[kPrimaryActive] = active.value_or(lighter(dark ? -0.03f : -0.12f));
    const Hsla white = from_hex("#ffffff");
    const Hsla near_black = from_hex("#111113");
    const float on_white = contrast_ratio(white, p);
    // White is chosen when it reaches 4.5, and below that as long as near-black does no better.
    out.colors[kPrimaryForeground] = (on_white >= 4.5f || on_white >= contrast_ratio(near_black, p)) ? white : near_black;
    // The second pass starts from the first one's result. When both surfaces lie on the same side
    // of the 0.18 limit, it moves lightness the same way and adds to the first pass.
    out.colors[kPrimaryText] = ensure_contrast(ensure_contrast(p, out.colors[kFocusRing]), out.colors[kInputBackground]);
    Hsla tint = p;
    tint.a = p.a * (dark ? 0.24f : 0.12f);
    out.colors[kPrimaryTint] = tint;
    Hsla ring = out.colors[kPrimaryText];
    ring.a = 0.55f * ring.a;
    // Raises the ring's opacity in steps of 0.05 until it has a ratio of 3 on all three surfaces,
    // starting the check again after each step. From 0.55 that takes about nine steps at most; a
    // fully opaque ring is accepted whatever its ratio.
    while (ring.a < 1) {
        bool raised = false;
        for (Slot s : {kNeutral9, kFocusRing, kInputBackground})
            if (contrast_ratio(ring, out.colors[s]) < 3) {
                ring.a = std::min(1.0f, ring.a + 0.05f);
                raised = true;
                break;
            }
        if (!raised)
            break;
    }
    out.colors[kFocusRingOuter] = ring;
    return out;
}

const BrandPalette& brand_palette_dark() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const BrandPalette palette = from_table(kDarkBrand, true);
    return palette;
}

const BrandPalette& brand_palette_light() {
    static const BrandPalette palette = from_table(kLightBrand, false);
    return palette;
}

const BrandPalette& theme_variant_style(bool dark) { return dark ? brand_palette_dark() : brand_palette_light(); }

Hsla blend_over(const Hsla& overlay, const Hsla& surface) {
    // The two extremes return their input untouched, without a rounding trip through RGB. In
    // between, the result keeps the surface's alpha, unlike over(): white at 0.5 on opaque black
    // gives an opaque mid grey.
    if (overlay.a >= 1)
        return overlay;
    if (overlay.a <= 0)
        return surface;
    const Rgba o = to_rgba(overlay);
    const Rgba s = to_rgba(surface);
    const float a = o.a;
    return from_rgba(o.r * a + s.r * (1 - a), o.g * a + s.g * (1 - a), o.b * a + s.b * (1 - a), s.a);
}

Hsla label_color(std::size_t index) {
    // Read once: the timeline asks for one per clip at every refresh.
    static const std::array<Hsla, kLabels.size()> colours = [] {
        std::array<Hsla, kLabels.size()> out{};
        for (std::size_t i = 0; i < kLabels.size(); ++i)
            out[i] = from_hex(kLabels[i]);
        return out;
    }();
    // Indices past the table share its last colour, so 7, 8 and 50 look the same.
    return colours[std::min<std::size_t>(index, kLabels.size() - 1)];
}

float ease_standard(float t) {
    t = clamp01(t);
    // x(u) and y(u) of the cubic with P0 (0,0), P1 (0.2,0), P2 (0,1), P3 (1,1).
    auto x = [](float u) { return 3 * (1 - u) * (1 - u) * u * 0.2f + u * u * u; };
    auto y = [](float u) { return 3 * (1 - u) * u * u + u * u * u; };
    // Finds the u at which x(u) = t by bisection, which works because x rises all the way from 0
    // to 1; 24 halvings narrow u to about 6e-8. For t = 0.2, u is 0.5 and the result 0.5: the
    // curve is halfway after a fifth of the time.
    float lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        const float mid = (lo + hi) / 2;
        (x(mid) < t ? lo : hi) = mid;
    }
    return y((lo + hi) / 2);
}

// Takes the light palette's colour whatever the current mode, so the fill is the same in both.
Hsla danger_button_fill() { return theme_variant_style(false)[Role::danger]; }

}  // namespace ui::palette
