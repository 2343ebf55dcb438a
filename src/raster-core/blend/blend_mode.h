#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace raster_core::blend {

// How a layer is composited onto the picture below it. The number is the value stored in a layer
// and the mode number the GPU pass receives; ALL lists the modes in number order.
class BlendMode {
  public:
    enum Value : std::uint8_t {
        PassThrough = 0,
        Normal = 1,
        Dissolve = 2,
        Darken = 3,
        Multiply = 4,
        ColorBurn = 5,
        LinearBurn = 6,
        DarkerColor = 7,
        Lighten = 8,
        Screen = 9,
        ColorDodge = 10,
        LinearDodge = 11,
        LighterColor = 12,
        Overlay = 13,
        SoftLight = 14,
        HardLight = 15,
        VividLight = 16,
        LinearLight = 17,
        PinLight = 18,
        HardMix = 19,
        Difference = 20,
        Exclusion = 21,
        Subtract = 22,
        Divide = 23,
        Hue = 24,
        Saturation = 25,
        Color = 26,
        Luminosity = 27,
    };
    static constexpr std::size_t kCount = 28;
    static const std::array<BlendMode, kCount> ALL;

    constexpr BlendMode(Value value) : value_(value) {}  // NOLINT(google-explicit-constructor)
    constexpr operator Value() const { return value_; }  // NOLINT(google-explicit-constructor)

    // The mode of a stored number; nothing for numbers above 27.
    static constexpr std::optional<BlendMode> from_number(std::uint8_t number) {
        if (number >= kCount) {
            return std::nullopt;
        }
        return BlendMode(static_cast<Value>(number));
    }
    constexpr std::uint8_t number() const { return value_; }

    // The name written in the composition description: "pass-through", "normal", ...
    std::string_view name() const;

  private:
    Value value_;
};

inline constexpr std::array<BlendMode, BlendMode::kCount> BlendMode::ALL = {
    PassThrough, Normal,    Dissolve,   Darken,      Multiply,    ColorBurn,    LinearBurn,
    DarkerColor, Lighten,   Screen,     ColorDodge,  LinearDodge, LighterColor, Overlay,
    SoftLight,   HardLight, VividLight, LinearLight, PinLight,    HardMix,      Difference,
    Exclusion,   Subtract,  Divide,     Hue,         Saturation,  Color,        Luminosity,
};

// Modes whose inputs are not clamped to 0..1 before blending, so light above 1 survives.
constexpr bool keeps_hdr(BlendMode mode) {
    return mode.number() < BlendMode::kCount && ((0xFEFF6E0u >> mode.number()) & 1u) == 0;
}

// Modes computed channel by channel (all but the colour and luminosity modes).
constexpr bool separable_mode(BlendMode mode) {
    return mode.number() < BlendMode::kCount && ((0xF001080u >> mode.number()) & 1u) == 0;
}

}  // namespace raster_core::blend
