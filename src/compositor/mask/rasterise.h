#pragma once

#include <cstdint>
#include <span>

#include "compositor/animation/mask.h"
#include "compositor/frame/affine.h"
#include "compositor/mask/path.h"
#include "raster-core/frame/linear_frame.h"

namespace compositor::mask {

using raster_core::frame::LinearFrame;

// The path mapped through the affine and filled (non-zero) into a one-channel coverage frame of
// width × height, each value k / 255. A positive expansion also strokes the outline with width
// 2e (round joins and caps), growing the shape by e pixels; a negative one removes the stroke of
// width −2e from the fill. A size outside 1 to 16,384 or a rasteriser that cannot be set up gives
// zeros of min(width, 16,384) × min(height, 16,384).
LinearFrame rasterise_path(std::uint64_t width, std::uint64_t height, const Path& path, const frame::Affine& map,
                           double expansion);

// The masks combined into one coverage frame of width × height (values 0..1). Each outline is
// mapped through layer_to_pixel, rasterised with expansion × scale pixels and, when feather ×
// scale × 0.5 exceeds 2^-150, blurred with that standard deviation; then combined in order from 0
// (first mode add or difference) or 1, by mode, with the inverted flag and the opacity.
LinearFrame render_masks(std::span<const animation::Mask> masks, std::uint64_t width, std::uint64_t height,
                         const frame::Affine& layer_to_pixel, double scale);

}  // namespace compositor::mask
