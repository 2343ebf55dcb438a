#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "raster-core/blend/blend_mode.h"

namespace raster_core::blend {

using Rgb = std::array<float, 3>;
using Rgba = std::array<float, 4>;

// Colour functions of the non-separable modes.
float lum(const Rgb& c);
float sat(const Rgb& c);
Rgb clip_color(const Rgb& c);
Rgb set_lum(const Rgb& c, float l);
Rgb set_sat(const Rgb& c, float s);

// The blend of a straight base colour b and a straight source colour s by the mode. Modes
// pass-through, normal and dissolve are source-over and give s.
Rgb blend_colors(BlendMode mode, const Rgb& b, const Rgb& s);

// A value in 0..1 (a whole multiple of 2^-24) that depends only on the position and the seed, so
// the dissolve pattern is the same in every frame and on both back ends. Defined here so that the
// loops that take many a pixel (dissolve, the noise kernels) have it inline.
inline float hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = (static_cast<std::uint32_t>(x) * 0x9E3779B1u) ^
                      (static_cast<std::uint32_t>(y) * 0x85EBCA77u) ^ (seed * 0xC2B2AE3Du);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Below 2^24, so the signed conversion (which vectorises) gives the same float.
    return static_cast<float>(static_cast<std::int32_t>(h >> 8)) / 16777216.0f;
}

// The layer pixel s (premultiplied) composited onto the picture pixel d (premultiplied) at column
// x of row y.
Rgba composite_pixel(BlendMode mode, const Rgba& d, const Rgba& s, std::int32_t x, std::int32_t y);

// One row of a four-channel layer composited onto the same row y of the picture, pixel by pixel
// from column 0, over as many pixels as both rows hold. Rows are independent, so a caller may run
// them on any threads.
void composite_row(BlendMode mode, std::span<float> picture_row, std::span<const float> layer_row,
                   std::int32_t y);

}  // namespace raster_core::blend
