#pragma once

#include <cstdint>
#include <span>

// The processor side of moving pictures between memory and the graphics card: 16-bit float
// conversion and the sizes of the staging buffer a texture is read back through.
namespace compositor::gpu::transfer {

// Exact widening, IEEE 754 half to single: signed zeros, subnormals, infinities; a NaN comes out
// quiet with its payload in the top mantissa bits.
float half_to_float(uint16_t half);
// Narrowing to the nearest half, ties to even; beyond the largest half is infinity, and a NaN stays
// a quiet NaN keeping the top bits of its payload.
uint16_t float_to_half(float value);

// Whether this processor has the half conversion instructions (asked once).
bool has_f16c();

enum class Route : uint8_t { Best, Software, Instructions };

// Whole spans, of equal length; Best takes the instructions when the processor has them. The
// instruction route on a processor without them is the software one.
void widen(std::span<const uint16_t> halves, std::span<float> out, Route route = Route::Best);
void narrow(std::span<const float> values, std::span<uint16_t> out, Route route = Route::Best);

// How a texture of Rgba16Float texels is read back in bands: each band is one copy into the
// staging buffer, one mapping and one conversion.
struct ReadbackPlan {
    uint64_t row_pitch = 0;       // texture width × 8 bytes, up to a multiple of 256
    uint64_t rows_per_piece = 0;  // at least 1
    uint64_t pieces = 0;
    uint64_t buffer_size = 0;     // rows_per_piece × row_pitch
};
inline constexpr uint64_t kReadbackCap = 64ull << 20;
// rows ≥ 1; the cap is the smaller of the device's largest buffer and 64 MiB.
ReadbackPlan plan_readback(uint32_t texture_width, uint64_t rows, uint64_t max_buffer_size);

}  // namespace compositor::gpu::transfer
