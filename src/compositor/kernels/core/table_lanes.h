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
    // Each lane's two points in one 64-bit read, four lanes a gather (half the work of two gathers
    // of eight), then the first and the second points in lane order.
    const auto* pairs = reinterpret_cast<const long long*>(t.points());
    const __m256i all = _mm256_set1_epi64x(-1);
    const __m256 first = _mm256_castsi256_ps(
        _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), pairs, _mm256_castsi256_si128(i), all, 4));
    const __m256 second = _mm256_castsi256_ps(
        _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), pairs, _mm256_extracti128_si256(i, 1), all, 4));
    const __m256 lo = _mm256_castsi256_ps(_mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))), _MM_SHUFFLE(3, 1, 2, 0)));
    const __m256 hi = _mm256_castsi256_ps(_mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))), _MM_SHUFFLE(3, 1, 2, 0)));
    return _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), f));
}

}  // namespace compositor::kernels::core
