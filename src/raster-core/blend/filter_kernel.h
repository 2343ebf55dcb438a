#pragma once

#include <array>
#include <cstdint>
#include <variant>

#include "raster-core/frame/linear_frame.h"

namespace raster_core::blend {

struct GaussianBlur {
    float sigma = 0.0f;  // pixels
};
struct BoxBlur {
    std::uint32_t radius = 0;  // used up to 1000
};
struct DirectionalBlur {
    float angle = 0.0f;   // degrees
    float length = 0.0f;  // pixels, 0..1000
};
struct UnsharpMask {
    float amount = 0.0f;     // percent, 0..1000
    float sigma = 0.0f;      // pixels
    float threshold = 0.0f;  // 8-bit levels, 0..255
};
struct HighPass {
    float sigma = 0.0f;
};
struct Noise {
    bool gaussian = false;
    bool monochrome = false;
    float amount = 0.0f;  // percent, 0..400
    std::uint32_t seed = 0;
};
struct MedianFilter {
    std::uint32_t radius = 0;  // used up to 64
};
struct Emboss {
    float angle = 0.0f;          // degrees
    std::uint32_t distance = 0;  // pixels, used up to 100
    float amount = 0.0f;         // percent, 0..500
};
struct Pixelate {
    std::uint32_t cell_size = 0;  // pixels; 0 counts as 1, used up to 4096
};

// A neighbourhood filter; the alternative's index is the kind number 0 to 8.
using FilterOp = std::variant<GaussianBlur, BoxBlur, DirectionalBlur, UnsharpMask, HighPass, Noise,
                              MedianFilter, Emboss, Pixelate>;

// The filtered copy of a premultiplied frame (same width, height and channels; the last channel
// is alpha). Runs on the data-parallel pool, with the same values on any number of threads.
// Colour bounds taken from alpha treat a not-a-number alpha as 0, and a not-a-number value clamped
// to a range gives the range's low end. A directional blur is its sample sum to float rounding;
// one whose angle is not a number leaves the frame as it is. A frame whose pixel list does not
// match its sizes is a broken invariant and stops the program.
frame::LinearFrame cpu_filter_kernel(const FilterOp& op, const frame::LinearFrame& frame);

// Whether the kernels may use registers of sixteen floats where the processor has them (they may
// unless told otherwise); the values are the same either way. For tests of the narrower forms.
void allow_wide_registers(bool allow);

// The directional blur of cpu_filter_kernel written into out, storage of the frame's layout whose
// values are all overwritten: for a caller that has storage to spare, so that no fresh frame is
// made and zeroed for the result.
void directional_blur_into(const DirectionalBlur& op, const frame::LinearFrame& frame, float* out);

// All channels (up to four; the rest 0) of the bilinear blend of the four pixels around (x, y) in
// pixel indices, the position first clamped into the frame (edges held; not a number counts as
// 0). A frame without pixels gives zeros.
std::array<float, 4> sample_bilinear(const frame::LinearFrame& frame, float x, float y);

}  // namespace raster_core::blend
