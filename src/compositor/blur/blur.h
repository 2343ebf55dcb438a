#pragma once

#include <cstdint>

#include "raster-core/frame/linear_frame.h"

namespace compositor::blur {

using raster_core::frame::LinearFrame;

// A picture in memory the caller holds (a buffer never zeroed, for one): width × height pixels
// of `channels` floats each (1 to 4), rows top to bottom.
struct PixelRows {
    float* pixels = nullptr;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t channels = 4;
};

// Blurs in place with a Gaussian of standard deviation sigma pixels: unchanged for sigma below 0.3
// (or not a number) or an empty frame, the exact sampled kernel up to 8, three box passes above.
// Any channel count from 1 to 4; edges are held.
void gaussian_blur(LinearFrame& frame, float sigma);
void gaussian_blur(PixelRows frame, float sigma);

// A box pass of the radius along rows, then along columns; radius 0 leaves the frame unchanged.
void box_blur(LinearFrame& frame, std::uint32_t radius);

// A new frame with width and height exchanged: pixel (x, y) is the input's pixel (y, x).
LinearFrame transposed(const LinearFrame& frame);

}  // namespace compositor::blur
