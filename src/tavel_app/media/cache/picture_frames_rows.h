#pragma once

#include <array>
#include <cstdint>

// The row conversions behind bgra8_to_linear and bgra8_to_hashed, open to the tests and the
// benchmark so that the vector form can be held to the plain one.
namespace tavel_app::media::cache::rows {

// Writes `width` pixels of straight 8-bit BGRA as linear, premultiplied RGBA floats, and tells
// whether every alpha was 255 (each such pixel becomes alpha 1 and three table values).
using Bgra8Row = bool (*)(const uint8_t* bgra, float* out, uint64_t width);

// The plain form, the reference for every other.
bool bgra8_row(const uint8_t* bgra, float* out, uint64_t width);

// The AVX2 form, with the same results to the bit; only to be called when
// common::has_avx2().
bool bgra8_row_avx2(const uint8_t* bgra, float* out, uint64_t width);

// The fastest form this processor runs.
Bgra8Row bgra8_row_converter();

// What an opaque picture's content id hashes before its packed BGRA bytes: a tag no float frame's
// id starts with, then width, height and 4, each 8 bytes little-endian.
std::array<uint8_t, 32> bgra8_id_head(uint64_t width, uint64_t height);

}  // namespace tavel_app::media::cache::rows
