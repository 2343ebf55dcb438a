#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ui::palette {

// A colour as hue (a fraction of a turn), saturation, lightness and alpha, all 0..1.
struct Hsla {
    float h = 0, s = 0, l = 0, a = 1;
    bool operator==(const Hsla&) const = default;
};

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba to_rgba(const Hsla& c);
Hsla from_rgba(float r, float g, float b, float a);

using BrandTable = std::array<std::pair<std::string_view, std::string_view>, 6>;
extern const BrandTable kDarkBrand;
extern const BrandTable kLightBrand;

// "#rrggbb" or "#rrggbbaa" (hex digits of either case) as bytes; nothing for anything else.
std::optional<std::array<std::uint8_t, 4>> parse_hex_color(std::string_view text);
// The colour of a key of a brand table.
std::optional<Hsla> parse_brand_color(const BrandTable& table, std::string_view key);

// Slots by their position in the record.
enum Slot : std::uint8_t {
    kPrimary = 0, kPrimaryHover, kPrimaryActive, kPrimaryForeground, kPrimaryText, kPrimaryTint, kFocusRingOuter,
    kBlue, kNeutral8, kNeutral9, kFocusRing, kInputBackground, kNeutral12, kControlBackground, kHoverOverlay,
    kPressedOverlay, kNeutral16, kTick, kForeground, kAccent, kMutedForeground, kNeutral21, kGreen, kAmber, kRed,
    kBlueBright, kGreenTint, kAmberTint, kBlueTint, kScrim, kToastBackground, kToastForeground, kToastControl,
    kToastControlHover, kToastAlert, kWhite, kNeutral36, kThumb, kThumbRing, kThumbShadow, kNeutral40, kNeutral41,
    kNeutral42, kSlotCount
};

// The same record as the components read it: names by what they paint, positions unchanged.
enum class Role : std::uint8_t {
    accent = 0, accent_hover = 1, accent_active = 2, on_accent = 3, focus_ring = 6, chrome = 8, panel = 9,
    background = 10, surface = 11, subtle_fill = 13, hover_overlay = 14, pressed_overlay = 15, border = 16,
    text = 18, muted_text = 19, faint_text = 20, danger = 24, scrim = 29, on_danger = 35, raised_fill = 36,
    // The 1 px edge of a softly filled control part (slider rail, key chip, segmented track, step
    // and empty-state discs): their fills alone are barely apart from the page, the edge gives 3:1.
    control_edge = 20,
};

struct BrandPalette {
    std::array<Hsla, kSlotCount> colors{};
    bool is_dark = false;
    const Hsla& operator[](Slot s) const { return colors[s]; }
    const Hsla& operator[](Role r) const { return colors[static_cast<std::size_t>(r)]; }
};

// An overlay laid over an opaque surface: the surface keeps its alpha.
Hsla blend_over(const Hsla& overlay, const Hsla& surface);

float contrast_ratio(const Hsla& foreground, const Hsla& background);
Hsla ensure_contrast(Hsla color, const Hsla& background);
BrandPalette build_brand_palette(const Hsla& primary, std::optional<Hsla> hover, std::optional<Hsla> active, bool dark);

// Built once each.
const BrandPalette& brand_palette_dark();
const BrandPalette& brand_palette_light();
// The palette of the theme now showing.
const BrandPalette& theme_variant_style(bool dark);

// The fill of a danger button under its `on_danger` text: the dark palette's bright `danger` red
// gives white text too little contrast, so both themes fill with the light palette's deeper red;
// `danger` itself stays the red of danger text and marks.
Hsla danger_button_fill();

// The eight label colours of clips and tracks: blue, violet, pink, orange, amber, green, teal, slate.
Hsla label_color(std::size_t index);

// The standard easing: the cubic Bézier (0,0) (0.2,0) (0,1) (1,1), solved by 24 bisection steps.
float ease_standard(float t);

}  // namespace ui::palette
