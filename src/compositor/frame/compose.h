#pragma once

#include <cstdint>

#include "compositor/frame/shared_frame.h"
#include "raster-core/blend/blend_mode.h"

namespace compositor::frame {

using raster_core::blend::BlendMode;

// Which value of a matte pixel scales the layer: its alpha, 1 − alpha, its Rec. 709 luma of the
// stored premultiplied colour, or 1 − luma.
enum class MatteMode : std::uint8_t { Alpha = 0, AlphaInverted = 1, Luma = 2, LumaInverted = 3 };

// Composites every layer pixel onto the result pixel with the mode's formula; pass-through and
// normal are plain source-over. Does nothing unless both are four-channel frames of one size.
void blend_onto(SharedFrame& result, const LinearFrame& layer, BlendMode mode);

// The same, handed the layer's handle: while someone else holds the result too, it is worked out
// in the layer's own storage when that handle is its sole one, and the result becomes the layer.
void blend_onto(SharedFrame& result, SharedFrame layer, BlendMode mode);

// What blend_onto gives for the layer onto filled(width, height, colour), worked out in the layer's
// own storage when it is its sole holder, so that the filled frame is never made. A layer whose
// handle is noted plain opaque (raster_core::convert::known_plain_opaque) is not read to learn it.
SharedFrame blend_onto_filled(SharedFrame layer, std::uint64_t width, std::uint64_t height,
                              const std::array<float, 4>& colour, BlendMode mode);

// Multiplies every channel of each frame pixel by the matte value clamped to 0..1. Does nothing
// unless both have the same width and height.
void apply_matte(SharedFrame& frame, const LinearFrame& matte, MatteMode mode);

// Multiplies every channel of each pixel by the coverage's last channel at the same pixel. Does
// nothing unless both have the same width and height.
void multiply_by_coverage(SharedFrame& frame, const LinearFrame& coverage);

// base + (processed − base) × opacity × w for every value, w the coverage's last channel at the
// same pixel (0 outside the coverage, 1 without one). A copy of base when base and processed hold
// different numbers of values.
SharedFrame mix_adjustment(const LinearFrame& base, const LinearFrame& processed, const LinearFrame* coverage,
                           float opacity);

// accumulator += frame × weight, value by value. Does nothing when the two hold different numbers
// of values.
void accumulate_weighted(LinearFrame& accumulator, const LinearFrame& frame, float weight);

}  // namespace compositor::frame
