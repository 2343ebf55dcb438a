#pragma once

#include <cstdint>

#include "compositor/effects/effect_op.h"
#include "compositor/kernels/core/kernel_math.h"

namespace compositor::kernels::stylize {

using core::EffectContext;
using core::LinearFrame;

struct PixelArea {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // ends exclusive
};

// Each pixel of the area becomes the average of its grid cell: exact for cells of up to 16
// pixels a side, 16 evenly spread samples a side for larger cells. Only the part of a cell
// inside the picture counts.
void pixelate(LinearFrame& picture, PixelArea area, std::int64_t origin_x, std::int64_t origin_y, std::int64_t cell);

void apply_mosaic(const effects::MosaicSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_blur_area(const effects::BlurAreaSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_find_edges(const effects::FindEdgesSettings& s, LinearFrame& picture);
void apply_fill(const effects::FillSettings& s, LinearFrame& picture);
void apply_letterbox(const effects::LetterboxSettings& s, LinearFrame& picture, const EffectContext& ctx);

}  // namespace compositor::kernels::stylize
