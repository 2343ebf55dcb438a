/*
 * Converts between 16-bit and 32-bit floats and works out the bands for reading a texture back.
 * widen and narrow choose at run time between the F16C instructions and the portable functions
 * half_to_float and float_to_half. The two routes have to agree bit for bit, NaN payloads and ties
 * included, so a change to one needs the same change in the other. plan_readback is plain
 * arithmetic and touches no device.
 */
#include "compositor/gpu/transfer/transfer.h"

#include <algorithm>
#include <bit>
#include <cassert>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZVP_HAVE_X86 1
#endif

namespace compositor::gpu::transfer {
namespace {

#ifdef ZVP_HAVE_X86
// The target attribute lets this function use F16C in a build for older processors, so it may be
// called only after has_f16c() said yes. Eight values go at a time, without alignment needs, and
// the rest singly: 19 values are two blocks and three singles.
__attribute__((target("f16c"))) void widen_f16c(const uint16_t* in, float* out, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm256_storeu_ps(out + i, _mm256_cvtph_ps(h));
    }
    for (; i < n; ++i) {
        out[i] = _cvtsh_ss(in[i]);
    }
}

__attribute__((target("f16c"))) void narrow_f16c(const float* in, uint16_t* out, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // The rounding is fixed in the instruction, so the thread's current rounding mode has no
        // effect and ties go to even as in float_to_half.
        __m128i h = _mm256_cvtps_ph(_mm256_loadu_ps(in + i), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), h);
    }
    for (; i < n; ++i) {
        out[i] = _cvtss_sh(in[i], _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    }
}
#endif

bool use_instructions(Route route) { return route != Route::Software && has_f16c(); }

}  // namespace

float half_to_float(uint16_t half) {
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1fu;
    uint32_t mantissa = half & 0x3ffu;
    if (exponent == 0x1f) {
        // Infinity, or a NaN made quiet with its payload kept.
        return std::bit_cast<float>(sign | 0x7f800000u | (mantissa ? 0x400000u | (mantissa << 13) : 0u));
    }
    if (exponent != 0) {
        // 112 is the difference of the exponent biases, 127 - 15. For 0x3c00 the exponent 15
        // becomes 127, which is 1.0.
        return std::bit_cast<float>(sign | ((exponent + 112) << 23) | (mantissa << 13));
    }
    // Zero has to leave here, since the loop below would never find a leading one.
    if (mantissa == 0) {
        return std::bit_cast<float>(sign);
    }
    // A subnormal half is a normal single: shift the leading one into the hidden bit.
    int e = 113;
    // For 0x0001 ten shifts bring e from 113 to 103, which gives 2^(103 - 127) = 2^-24.
    while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        --e;
    }
    return std::bit_cast<float>(sign | (uint32_t(e) << 23) | ((mantissa & 0x3ffu) << 13));
}

uint16_t float_to_half(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7fffffffu;
    if (magnitude >= 0x7f800000u) {
        if (magnitude == 0x7f800000u) {
            return sign | 0x7c00u;
        }
        // The quiet bit is set in any case; otherwise a NaN whose payload lies only in the low 13
        // bits would turn into infinity.
        return uint16_t(sign | 0x7e00u | ((magnitude >> 13) & 0x3ffu));
    }
    if (magnitude >= 0x477ff000u) {  // 65520 and above round to infinity
        return sign | 0x7c00u;
    }
    if (magnitude >= 0x38800000u) {  // 2^-14: a normal half
        const uint32_t rebased = magnitude - (112u << 23);
        const uint32_t half = rebased >> 13;
        const uint32_t rest = rebased & 0x1fffu;
        const uint32_t round = (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ? 1u : 0u;
        // Rounding up may carry from the mantissa into the exponent, which gives the next power of
        // two as it should. 1 + 3 × 2^-11 is a tie on the odd 0x3c01 and becomes 0x3c02.
        return uint16_t(sign | (half + round));
    }
    if (magnitude < 0x33000000u) {  // below 2^-25: zero (2^-25 itself is the tie to even zero)
        return sign;
    }
    // Subnormal half: the value in units of 2^-24, rounded to nearest even.
    const uint32_t exponent = magnitude >> 23;
    const uint32_t mantissa = (magnitude & 0x7fffffu) | 0x800000u;
    const uint32_t shift = 126 - exponent;  // 14..24 for exponents 102..112
    // 3 × 2^-25 is 1.5 units: the shift is 23, half is 1 and the rest is exactly halfway, so the
    // odd 1 rounds to 2. 1023.5 units round to 0x0400, the smallest normal half.
    const uint32_t half = mantissa >> shift;
    const uint32_t rest = mantissa & ((1u << shift) - 1);
    const uint32_t halfway = 1u << (shift - 1);
    const uint32_t round = (rest > halfway || (rest == halfway && (half & 1u))) ? 1u : 0u;
    return uint16_t(sign | (half + round));
}

bool has_f16c() {
#ifdef ZVP_HAVE_X86
    // AVX is needed as well because the conversions work on 256-bit registers.
    static const bool present = __builtin_cpu_supports("f16c") && __builtin_cpu_supports("avx");
    return present;
#else
    return false;
#endif
}

void widen(std::span<const uint16_t> halves, std::span<float> out, Route route) {
    assert(halves.size() == out.size());
#ifdef ZVP_HAVE_X86
    if (use_instructions(route)) {
        widen_f16c(halves.data(), out.data(), halves.size());
        return;
    }
#endif
    std::transform(halves.begin(), halves.end(), out.begin(), half_to_float);
}

void narrow(std::span<const float> values, std::span<uint16_t> out, Route route) {
    assert(values.size() == out.size());
#ifdef ZVP_HAVE_X86
    if (use_instructions(route)) {
        narrow_f16c(values.data(), out.data(), values.size());
        return;
    }
#endif
    std::transform(values.begin(), values.end(), out.begin(), float_to_half);
}

ReadbackPlan plan_readback(uint32_t texture_width, uint64_t rows, uint64_t max_buffer_size) {
    ReadbackPlan plan;
    plan.row_pitch = (uint64_t(texture_width) * 8 + 255) / 256 * 256;
    const uint64_t cap = std::min(max_buffer_size, kReadbackCap);
    // Zero rows are planned as one, so the buffer is never empty.
    rows = std::max<uint64_t>(rows, 1);
    // A band holds at least one row, even when that row alone exceeds the cap. With a cap of 1 MiB
    // and a pitch of 15360, 68 rows fit, and 1080 rows take 16 bands.
    plan.rows_per_piece = plan.row_pitch > cap ? 1 : std::max<uint64_t>(1, std::min(cap / plan.row_pitch, rows));
    plan.pieces = (rows + plan.rows_per_piece - 1) / plan.rows_per_piece;
    plan.buffer_size = plan.rows_per_piece * plan.row_pitch;
    return plan;
}

}  // namespace compositor::gpu::transfer
