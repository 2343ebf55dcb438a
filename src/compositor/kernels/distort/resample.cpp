/*
 * Reads a picture at many fractional positions, giving the values of bilinear bit for bit. With
 * AVX2, whole groups of eight are sorted into three kinds: samples with all four pixels inside are
 * blended directly, finite ones with all four outside become zero, and the rest go to bilinear.
 * Whatever is left after the last full eight, or everything without AVX2, goes through the scalar
 * loop.
 */
#include <limits>

#include "compositor/kernels/distort/distort.h"
#include "compositor/kernels/distort/resample.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/processor.h"

namespace compositor::kernels::distort {
namespace {

#if defined(__x86_64__)
// Eight samples: where they fall and whether all four of their pixels are inside, worked out in
// the wide registers; each inside sample then blends its four pixels as bilinear_inline does,
// the others go through bilinear.
[[gnu::target("avx2")]] void bilinear8_avx2(const core::FrameView& picture, const float* xs, const float* ys,
                                            float* out) {
    // Pixel centres lie at half positions, so taking off 0.5 makes the whole part the left or
    // upper pixel and the rest the blend fraction: 1.3 becomes 0.8, which is pixel 0 with fraction
    // 0.8.
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 fx0 = _mm256_sub_ps(_mm256_loadu_ps(xs), half), fy0 = _mm256_sub_ps(_mm256_loadu_ps(ys), half);
    // The upper limit is one short of the size because the next pixel is read as well. In a
    // picture 7 wide, 6.49 becomes 5.99 and is inside, while 6.5 becomes 6 and is not.
    // Not-a-number fails these ordered comparisons and so counts as not inside.
    const __m256 inside = _mm256_and_ps(
        _mm256_and_ps(_mm256_cmp_ps(fx0, _mm256_setzero_ps(), _CMP_GE_OQ),
                      _mm256_cmp_ps(fy0, _mm256_setzero_ps(), _CMP_GE_OQ)),
        _mm256_and_ps(_mm256_cmp_ps(fx0, _mm256_set1_ps(static_cast<float>(picture.width - 1)), _CMP_LT_OQ),
                      _mm256_cmp_ps(fy0, _mm256_set1_ps(static_cast<float>(picture.height - 1)), _CMP_LT_OQ)));
    // A sample at a finite position whose four pixels all lie outside is +0: its fractions are
    // in [0, 1), so every blend of its zeros gives zero.
    const __m256 magnitude = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    // Despite its name, one holds -1. The sign mask strips the sign so that a single comparison
    // with infinity rules out both infinities and not-a-number.
    const __m256 sign = _mm256_set1_ps(-0.0f), one = _mm256_set1_ps(-1.0f);
    const __m256 finite = _mm256_and_ps(_mm256_cmp_ps(_mm256_andnot_ps(sign, fx0), magnitude, _CMP_LT_OQ),
                                        _mm256_cmp_ps(_mm256_andnot_ps(sign, fy0), magnitude, _CMP_LT_OQ));
    // Below -1 or from the size upwards, neither pixel of the pair exists. A position between -1
    // and 0 still touches pixel 0, so it is left to bilinear.
    const __m256 beyond = _mm256_or_ps(
        _mm256_or_ps(_mm256_cmp_ps(fx0, one, _CMP_LT_OQ), _mm256_cmp_ps(fy0, one, _CMP_LT_OQ)),
        _mm256_or_ps(_mm256_cmp_ps(fx0, _mm256_set1_ps(static_cast<float>(picture.width)), _CMP_GE_OQ),
                     _mm256_cmp_ps(fy0, _mm256_set1_ps(static_cast<float>(picture.height)), _CMP_GE_OQ)));
    const int clear = _mm256_movemask_ps(_mm256_and_ps(finite, beyond));
    // Truncation equals rounding down only for positions from 0 up. That is enough, since columns,
    // rows and fractions are used for inside samples alone.
    const __m256i xi = _mm256_cvttps_epi32(fx0), yi = _mm256_cvttps_epi32(fy0);
    alignas(32) float fx[8], fy[8];
    alignas(32) std::int32_t col[8], row[8];
    _mm256_store_ps(fx, _mm256_sub_ps(fx0, _mm256_cvtepi32_ps(xi)));
    _mm256_store_ps(fy, _mm256_sub_ps(fy0, _mm256_cvtepi32_ps(yi)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(col), xi);
    _mm256_store_si256(reinterpret_cast<__m256i*>(row), yi);
    const int in = _mm256_movemask_ps(inside);
    if (in == 0xff) {
        // All eight inside, the commonest case: two samples' blends a register.
        const __m256 tx = _mm256_load_ps(fx), ty = _mm256_load_ps(fy);
        const std::uint64_t stride = picture.width * 4;
        for (int i = 0; i < 8; i += 2) {
            const float* p = picture.pixels + static_cast<std::uint64_t>(row[i]) * stride + static_cast<std::uint64_t>(col[i]) * 4;
            const float* r = picture.pixels + static_cast<std::uint64_t>(row[i + 1]) * stride +
                             static_cast<std::uint64_t>(col[i + 1]) * 4;
            // Sample i fills the lower half of each register and sample i + 1 the upper half.
            const __m256 a = _mm256_loadu2_m128(r, p), b = _mm256_loadu2_m128(r + 4, p + 4);
            const __m256 c = _mm256_loadu2_m128(r + stride, p + stride), d = _mm256_loadu2_m128(r + stride + 4, p + stride + 4);
            // Repeats each sample's fraction over its four channels: for i = 2 the picks are 2, 2,
            // 2, 2, 3, 3, 3, 3.
            const __m256i lanes = _mm256_setr_epi32(i, i, i, i, i + 1, i + 1, i + 1, i + 1);
            const __m256 wx = _mm256_permutevar8x32_ps(tx, lanes), wy = _mm256_permutevar8x32_ps(ty, lanes);
            const __m256 top = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), wx));
            const __m256 bottom = _mm256_add_ps(c, _mm256_mul_ps(_mm256_sub_ps(d, c), wx));
            _mm256_storeu_ps(out + i * 4, _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), wy)));
        }
        return;
    }
    for (int i = 0; i < 8; ++i) {
        float* o = out + i * 4;
        // Mixed groups are settled sample by sample. Both this case and the next must be ruled out
        // before row and col are used to form an address.
        if ((clear >> i & 1) != 0) {
            _mm_storeu_ps(o, _mm_setzero_ps());
            continue;
        }
        if ((in >> i & 1) == 0) {
            const core::Rgba c = core::bilinear(picture, xs[i], ys[i]);
            __builtin_memcpy(o, c.data(), sizeof c);
            continue;
        }
        const float* p = picture.pixels +
                         (static_cast<std::uint64_t>(row[i]) * picture.width + static_cast<std::uint64_t>(col[i])) * 4;
        const float* q = p + picture.width * 4;
        const __m128 a = _mm_loadu_ps(p), b = _mm_loadu_ps(p + 4), c = _mm_loadu_ps(q), d = _mm_loadu_ps(q + 4);
        const __m128 tx = _mm_set1_ps(fx[i]), ty = _mm_set1_ps(fy[i]);
        // The blend goes along the row first and then between rows, each as a + (b - a) * t.
        // Another form of the same formula could round differently and break the match with
        // bilinear.
        const __m128 top = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), tx));
        const __m128 bottom = _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(d, c), tx));
        _mm_storeu_ps(o, _mm_add_ps(top, _mm_mul_ps(_mm_sub_ps(bottom, top), ty)));
    }
}
#endif

}  // namespace

void bilinear_samples(const core::FrameView& picture, const float* xs, const float* ys, std::size_t count,
                      float* out) {
    // Both loops share this index, so 13 samples are one group of eight and then five single ones.
    std::size_t i = 0;
#if defined(__x86_64__)
    // The whole parts are found as 32-bit numbers, and the sides compared as floats: exact below
    // 2^23, which is also below where bilinear stops looking further out.
    if (common::has_avx2() && picture.width < (1u << 23) && picture.height < (1u << 23)) {
        for (; i + 8 <= count; i += 8)
            bilinear8_avx2(picture, xs + i, ys + i, out + i * 4);
    }
#endif
    for (; i < count; ++i) {
        const core::Rgba c = core::bilinear_inline(picture, xs[i], ys[i]);
        __builtin_memcpy(out + i * 4, c.data(), sizeof c);
    }
}

}  // namespace compositor::kernels::distort
