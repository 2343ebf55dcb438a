#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "raster-core/frame/linear_frame.h"

namespace raster_core::convert {

// Linear light of each 8-bit sRGB code, in single precision: c / 12.92 up to c = 0.04045, else
// ((c + 0.055) / 1.055)^2.4, with c = code / 255. Built on first use.
const std::array<float, 256>& srgb_to_linear_table();

// The sRGB decoding of one value, in single precision (values outside 0 to 1 are not clamped).
float srgb_to_linear(float c);

// A frame as straight 8-bit sRGB bytes in the order blue, green, red, alpha, one pixel for each
// whole pixel the samples hold. With fewer than four channels the last sample is shown as grey,
// without sRGB encoding, alpha 255; with four or more the colour is un-premultiplied by the last
// sample (clamped to 0..1, NaN as 0), clamped, sRGB-encoded and rounded.
std::vector<uint8_t> to_bgra8(const frame::LinearFrame& frame);

// Where the rows of a conversion are converted: spread over the data-parallel pool, or all on the
// calling thread, for callers of which several run at once already (the export's draw threads):
// there, waking the pool for every frame costs more than it gives.
enum class Rows : uint8_t { Spread, CallingThread };

// The same bytes in the given storage, resized to them: storage of a finished frame passed back
// in is reused as it is, without being cleared or asked of the system again.
std::vector<uint8_t> to_bgra8(const frame::LinearFrame& frame, std::vector<uint8_t> storage, Rows rows = Rows::Spread);

}  // namespace raster_core::convert
