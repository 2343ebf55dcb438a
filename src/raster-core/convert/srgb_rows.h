#pragma once

// The four-channel inner loop of `to_bgra8`, in its baseline form and its AVX2 form, reachable so
// that tests can hold the two against each other.

#include <cstddef>
#include <cstdint>

namespace raster_core::convert::rows {

// `pixels` pixels of four samples each from `samples` as B, G, R, A bytes into `bytes`.
void four_to_bgra8(const float* samples, uint8_t* bytes, size_t pixels);

// The same bytes for every input; only to be called when `common::has_avx2()`.
void four_to_bgra8_avx2(const float* samples, uint8_t* bytes, size_t pixels);

}  // namespace raster_core::convert::rows
