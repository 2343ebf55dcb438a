#pragma once

#include <cstdint>
#include <span>

namespace tavel_app::render::effect_helpers {

// How much the green channel changes from pixel to pixel along the rows of a picture of four bytes
// a pixel: the sum of |g(j-1) - g(j)| over neighbours within a row. Fewer than two pixels give 0.
// A width of 0 is treated as one row.
double horizontal_detail(uint32_t width, std::span<const uint8_t> bytes);

}  // namespace tavel_app::render::effect_helpers
