#pragma once

#include <array>
#include <cstdint>

namespace tavel_app::render::looks {

// A ready-made colour style, by number: 0 None, 1 Warm, 2 Cool, 3 Film, 4 Blockbuster, 5 Faded,
// 6 Noir, 7 Vivid, 8 Vintage (the labels come from the text catalogue).
enum class ColorLook : std::uint8_t {
    None = 0,
    Warm = 1,
    Cool = 2,
    Film = 3,
    Blockbuster = 4,
    Faded = 5,
    Noir = 6,
    Vivid = 7,
    Vintage = 8,
};

using Rgb = std::array<float, 3>;

// The colour through the look, every channel in 0..1. Works on display-encoded colour; a number
// above 8 is no look at all.
Rgb apply_look_to_color(ColorLook look, const Rgb& color);

}  // namespace tavel_app::render::looks
