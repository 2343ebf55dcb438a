#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "raster-core/frame/linear_frame.h"

namespace raster_core::blend {

// One weight of a kernel shared by every pixel: what the pixel (dx, dy) from the output pixel gives
// it. A kernel holds each place once.
struct KernelWeight {
    std::int64_t dy, dx;
    double w;
};

// Every channel of the frame summed by the kernel, pixels beyond the edges held at the edge ones,
// written to out in the frame's layout. Worked through discrete Fourier transforms in double
// precision, their results kept in float between them, at a cost set by the frame's size and the
// kernel's reach, not by its number of weights; the same on any number of threads. Every value is
// the kernel's sum rounded to float, give or take about 1e-8 of the frame's largest magnitude
// times the sum of the weights' magnitudes, so the frame must hold finite values of ordinary size.
// The last kernel's transform for the last frame size is kept (up to 128 MB) for a call that
// repeats them. Where the frame holds a value whose magnitude passes `largest` (an infinity or not
// a number among them), returns false having written nothing to out; the values are looked at as
// the frame is read for the transforms.
bool fourier_convolve(const frame::LinearFrame& in, const std::vector<KernelWeight>& kernel, float* out,
                      float largest = std::numeric_limits<float>::max());

// What fourier_convolve costs on a frame of this size with a kernel that reaches this far (the
// farther of its reaches either way along x, and along y), in the multiply-adds of a value a tap
// costs: for choosing between the two. Infinite where its memory would pass a quarter GiB.
double fourier_cost(std::uint64_t width, std::uint64_t height, std::int64_t reach_x, std::int64_t reach_y,
                    std::uint64_t channels);

}  // namespace raster_core::blend
