#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

namespace raster_core::adjust {

using Rgb = std::array<float, 3>;

// Levels: black in, white in, gamma, black out, white out. The identity is (0, 1, 1, 0, 1).
struct LevelsRecord {
    float black_in = 0.0f;
    float white_in = 1.0f;
    float gamma = 1.0f;
    float black_out = 0.0f;
    float white_out = 1.0f;
    bool operator==(const LevelsRecord&) const = default;
};

struct CurvePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The first record is the master; the next three (when present) red, green and blue.
struct Levels {
    std::vector<LevelsRecord> records;
};

// The first point list is the master curve; the next three (when present) red, green and blue.
struct Curves {
    std::vector<std::vector<CurvePoint>> curves;
};

struct BrightnessContrast {
    bool legacy = false;
    float brightness = 0.0f;
    float contrast = 0.0f;
};

// A band of hues with its own shifts: weight rises from rise_start to full_start, is full to
// full_end and falls to fall_end (degrees).
struct HueRange {
    float rise_start = 0.0f;
    float full_start = 0.0f;
    float full_end = 0.0f;
    float fall_end = 0.0f;
    float hue_shift = 0.0f;
    float saturation_shift = 0.0f;
    float lightness_shift = 0.0f;
};

struct HueSaturation {
    bool colorize = false;
    float hue = 0.0f;         // degrees
    float saturation = 0.0f;  // percent
    float lightness = 0.0f;   // percent
    std::vector<HueRange> ranges;
};

struct Vibrance {
    float vibrance = 0.0f;    // percent
    float saturation = 0.0f;  // percent
};

struct ColorBalance {
    bool preserve_luminosity = false;
    Rgb shadows{};
    Rgb midtones{};
    Rgb highlights{};
};

struct BlackWhite {
    // Percent weights of reds, yellows, greens, cyans, blues, magentas.
    std::array<float, 6> weights{};
    std::uint32_t tint = 0;  // on when 1
    Rgb tint_color{};
};

struct Exposure {
    float exposure = 0.0f;  // stops
    float offset = 0.0f;
    float gamma = 1.0f;
};

struct InvertAdjustment {};

struct Threshold {
    float level = 0.5f;
};

struct Posterize {
    std::uint32_t levels = 0;
};

struct GradientStop {
    float position = 0.0f;
    Rgb color{};
};

struct GradientMap {
    bool reverse = false;
    std::vector<GradientStop> stops;
};

struct PhotoFilter {
    bool preserve_luminosity = false;
    Rgb filter_color{};
    float density = 0.0f;
};

// A mixer row: percent from red, from green, from blue, and a constant.
using MixerRow = std::array<float, 4>;

struct ChannelMixerAdjustment {
    bool monochrome = false;
    MixerRow red{};
    MixerRow green{};
    MixerRow blue{};
};

struct SelectiveColor {
    // 0 reds, 1 yellows, 2 greens, 3 cyans, 4 blues, 5 magentas, 6 whites, 7 neutrals, 8 blacks.
    std::uint8_t target = 0;
    float cyan = 0.0f;  // percent
    float magenta = 0.0f;
    float yellow = 0.0f;
    float black = 0.0f;
};

struct ReplaceColor {
    float target_hue = 0.0f;  // degrees
    float fuzziness = 0.0f;   // degrees
    float hue_shift = 0.0f;
    float saturation_shift = 0.0f;
    float lightness_shift = 0.0f;
};

struct ShadowsHighlights {
    float shadows = 0.0f;     // percent
    float highlights = 0.0f;  // percent
};

// A colour adjustment; the alternative's index is the kind number 0 to 16.
using AdjustmentSettings =
    std::variant<Levels, Curves, BrightnessContrast, HueSaturation, Vibrance, ColorBalance, BlackWhite,
                 Exposure, InvertAdjustment, Threshold, Posterize, GradientMap, PhotoFilter,
                 ChannelMixerAdjustment, SelectiveColor, ReplaceColor, ShadowsHighlights>;

// Every kind works on one straight colour in display-encoded 0..1 values.
struct Adjustment {
    AdjustmentSettings settings;

    Adjustment() = default;
    template <typename Kind>
    requires std::is_constructible_v<AdjustmentSettings, Kind&&> Adjustment(Kind&& kind)
        : settings(std::forward<Kind>(kind)) {}  // NOLINT(google-explicit-constructor)

    std::uint8_t kind() const { return static_cast<std::uint8_t>(settings.index()); }

    // The adjusted colour. Levels, curves, invert and posterize go through their tone tables.
    Rgb apply_to_color(const Rgb& c) const;
};

// The colour of a hue (degrees), a saturation and a lightness.
Rgb hsl_to_rgb(float hue, float saturation, float lightness);

}  // namespace raster_core::adjust
