#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "raster-core/frame/linear_frame.h"

namespace raster_core::blend {

// The separable blurs. A pass runs along rows; the vertical pass is the same row pass on the
// transposed frame, so every pass reads memory in order. Positions outside a row take the nearest
// edge pixel. The kernels and radii are plain values so that a GPU pass can take them as they are.

// The normalised weights w(-r) .. w(r), r = ceil(3σ), of the exact Gaussian used for σ in 0.3..8
// (σ above 8 is taken as 8; below 0.3 the kernel is the single weight 1).
std::vector<float> gaussian_kernel(float sigma);

// The radii of the three box passes that stand in for a Gaussian of σ above 8.
std::array<std::uint32_t, 3> gaussian_box_radii(float sigma);

// input convolved with the kernel of 2r + 1 weights into output (both one row of the same length,
// channels values a pixel).
void convolve_row(std::span<const float> input, std::span<float> output, std::size_t channels,
                  std::span<const float> kernel);

// input averaged over 2r + 1 neighbours into output with a running sum; r = 0 copies.
void box_row(std::span<const float> input, std::span<float> output, std::size_t channels,
             std::uint32_t radius);

// A new frame with width and height exchanged: pixel (x, y) is the input's pixel (y, x).
frame::LinearFrame transposed(const frame::LinearFrame& frame);

// The pixels of a width × height picture of ch channels a pixel, written to out turned on its
// diagonal (height wide, width high): out's pixel (x, y) is in's pixel (y, x).
void transpose_pixels(const float* in, std::uint64_t width, std::uint64_t height, std::size_t ch, float* out);

// Blurs in place: unchanged for σ below 0.3 (or not a number), the exact kernel up to 8, three box
// passes above.
void gaussian_blur(frame::LinearFrame& frame, float sigma);

// A box pass of the radius along rows, then along columns.
void box_blur(frame::LinearFrame& frame, std::uint32_t radius);

}  // namespace raster_core::blend
