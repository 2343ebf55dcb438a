#pragma once

#include <immintrin.h>

#include "compositor/kernels/core/kernel_math.h"

namespace compositor::kernels::core {

// PowerTable's reading of eight floats at once, the same values: the point pair at the octave and
// top mantissa bits of x, joined by a straight line. Lanes outside the table read octave 0 and are
// flagged in `outside`. Compiled without fused multiply-add, so the join rounds as the scalar one.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 table_at(const PowerTable& t, __m256 x,
                                                                   __m256& outside) {
    const __m256i bits = _mm256_castps_si256(x);
    const __m256i octave =
        _mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(127 + t.lowest_octave()));
    const __m256i out = _mm256_or_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), octave),
                                        _mm256_cmpgt_epi32(octave, _mm256_set1_epi32(t.octaves() - 1)));
    outside = _mm256_castsi256_ps(out);
    const __m256i safe = _mm256_andnot_si256(out, octave);
    const __m256i i = _mm256_add_epi32(_mm256_slli_epi32(safe, 8),
                                       _mm256_and_si256(_mm256_srli_epi32(bits, 15), _mm256_set1_epi32(255)));
    const __m256 f = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(bits, _mm256_set1_epi32(0x7fff))),
                                   _mm256_set1_ps(1.0f / 32768.0f));
    const __m256 lo = _mm256_i32gather_ps(t.points(), i, 4);
    const __m256 hi = _mm256_i32gather_ps(t.points() + 1, i, 4);
    return _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), f));
}

}  // namespace compositor::kernels::core
