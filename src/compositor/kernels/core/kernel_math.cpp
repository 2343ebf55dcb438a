#include "compositor/kernels/core/kernel_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/processor.h"
#include "raster-core/blend/blend.h"

namespace compositor::kernels::core {
namespace {

template <typename Int>
Int saturate(double v) {
    if (std::isnan(v)) return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    if (v <= lo) return std::numeric_limits<Int>::min();
    // hi may round up to 2^N in double, which no longer fits.
    if (v >= hi) return std::numeric_limits<Int>::max();
    return static_cast<Int>(v);
}

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }


}  // namespace

std::uint64_t to_count(double v) { return saturate<std::uint64_t>(v); }
std::int64_t to_i64(double v) { return saturate<std::int64_t>(v); }
std::int32_t to_i32(double v) { return saturate<std::int32_t>(v); }

PowerTable::PowerTable(double power, int lowest_octave, int end_octave)
    : power_(static_cast<float>(power)), low_(lowest_octave), octaves_(end_octave - lowest_octave),
      values_(static_cast<std::size_t>(octaves_) * kSteps + 1) {
    for (std::size_t i = 0; i < values_.size(); ++i) {
        const double x =
            std::ldexp(1.0 + static_cast<double>(i % kSteps) / kSteps, low_ + static_cast<int>(i / kSteps));
        values_[i] = static_cast<float>(std::pow(x, power));
    }
}

float to_srgb(float c) {
    if (c <= 0.0031308f) return 12.92f * c;
    return 1.055f * std::pow(c, 0.41666666f) - 0.055f;
}

float to_linear(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

Rgb straight(const float* p) {
    const float a = p[3];
    return {to_srgb(clampf(p[0] / a, 0, 1)), to_srgb(clampf(p[1] / a, 0, 1)), to_srgb(clampf(p[2] / a, 0, 1))};
}

void rejoin(const Rgb& c, float a, float* p) {
    const float na = clampf(a, 0, 1);
    for (int i = 0; i < 3; ++i) p[i] = to_linear(clampf(c[i], 0, 1)) * na;
    p[3] = na;
}

void rejoin_grey(float g, float a, float* p) {
    const float na = clampf(a, 0, 1);
    p[0] = p[1] = p[2] = to_linear(clampf(g, 0, 1)) * na;
    p[3] = na;
}

float step_smooth(float lo, float hi, float v) {
    if (hi <= lo) return v >= lo ? 1.0f : 0.0f;
    return smooth(clampf((v - lo) / (hi - lo), 0, 1));
}

Rgba bilinear(const FrameView& pic, float x, float y) {
    const float fx0 = x - 0.5f, fy0 = y - 0.5f;
    const float x0 = std::floor(fx0), y0 = std::floor(fy0);
    const float fx = fx0 - x0, fy = fy0 - y0;
    const std::int64_t xi = to_i64(std::clamp(x0, -4.0f, 10'000'000.0f));
    const std::int64_t yi = to_i64(std::clamp(y0, -4.0f, 10'000'000.0f));
    const auto w = static_cast<std::int64_t>(pic.width), h = static_cast<std::int64_t>(pic.height);
    auto at = [&](std::int64_t px, std::int64_t py) -> Rgba {
        if (px < 0 || py < 0 || px >= w || py >= h) return {0, 0, 0, 0};
        const float* p = pic.pixels + (py * w + px) * 4;
        return {p[0], p[1], p[2], p[3]};
    };
    const Rgba a = at(xi, yi), b = at(xi + 1, yi), c = at(xi, yi + 1), d = at(xi + 1, yi + 1);
    Rgba out;
    for (int i = 0; i < 4; ++i) {
        const float top = a[i] + (b[i] - a[i]) * fx;
        const float bottom = c[i] + (d[i] - c[i]) * fx;
        out[i] = top + (bottom - top) * fy;
    }
    return out;
}

namespace {

// The blend modes' hash, inline: the noise loops below take 16 to 40 of them a pixel.
inline float hash_of(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return raster_core::blend::hash01(x, y, seed);
}

}  // namespace

float hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return hash_of(x, y, seed);
}

float vnoise(float x, float y, std::uint32_t seed) {
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float u = smooth(x - x0), v = smooth(y - y0);
    const std::int32_t xi = to_i32(x0), yi = to_i32(y0);
    // The corner after the last one wraps, as the hash takes two's-complement patterns.
    const auto next = [](std::int32_t i) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(i) + 1u);
    };
    const float a = hash_of(xi, yi, seed), b = hash_of(next(xi), yi, seed);
    const float c = hash_of(xi, next(yi), seed), d = hash_of(next(xi), next(yi), seed);
    const float top = a + (b - a) * u;
    const float bottom = c + (d - c) * u;
    return top + (bottom - top) * v;
}

float evolving(float x, float y, std::uint32_t seed, float z) {
    const float z0 = std::floor(z);
    const float k = smooth(z - z0);
    const std::uint32_t s0 = seed + 7919u * static_cast<std::uint32_t>(to_i32(z0));
    const float a = vnoise(x, y, s0), b = vnoise(x, y, s0 + 7919u);
    return a + (b - a) * k;
}

float fractal(float x, float y, std::uint32_t seed, float z, std::uint32_t octaves) {
    const std::uint32_t n = std::clamp<std::uint32_t>(octaves, 1, 10);
    float sum = 0, norm = 0, amplitude = 1, frequency = 1;
    for (std::uint32_t o = 0; o < n; ++o) {
        sum += evolving(x * frequency, y * frequency, seed + 131u * o, z) * amplitude;
        norm += amplitude;
        amplitude *= 0.5f;
        frequency *= 2.0f;
    }
    return sum / norm;
}

namespace {

#if defined(__x86_64__)
// The value noise of eight points of one row (one y) at once: the steps of vnoise, lane by lane.
struct Row8 {
    __m256 v;
    std::int32_t yi;
};

[[gnu::target("avx2")]] inline __m256 smooth8(__m256 t) {
    return _mm256_mul_ps(_mm256_mul_ps(t, t), _mm256_sub_ps(_mm256_set1_ps(3.0f), _mm256_mul_ps(_mm256_set1_ps(2.0f), t)));
}

// to_i32 of whole floats: not a number 0, saturated at the ends.
[[gnu::target("avx2")]] inline __m256i whole8(__m256 w) {
    const __m256i plain = _mm256_cvttps_epi32(w);
    const __m256 nan = _mm256_cmp_ps(w, w, _CMP_UNORD_Q);
    const __m256 high = _mm256_cmp_ps(w, _mm256_set1_ps(2147483648.0f), _CMP_GE_OQ);
    __m256i out = _mm256_blendv_epi8(plain, _mm256_set1_epi32(std::numeric_limits<std::int32_t>::max()),
                                     _mm256_castps_si256(high));
    return _mm256_andnot_si256(_mm256_castps_si256(nan), out);
}

[[gnu::target("avx2")]] inline __m256 hash8(__m256i x, std::int32_t y, std::uint32_t seed) {
    const __m256i rest = _mm256_set1_epi32(
        static_cast<std::int32_t>((static_cast<std::uint32_t>(y) * 0x85EBCA77u) ^ (seed * 0xC2B2AE3Du)));
    __m256i h = _mm256_xor_si256(_mm256_mullo_epi32(x, _mm256_set1_epi32(static_cast<std::int32_t>(0x9E3779B1u))), rest);
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32(0x2C1B3C6D));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 12));
    h = _mm256_mullo_epi32(h, _mm256_set1_epi32(0x297A2D39));
    h = _mm256_xor_si256(h, _mm256_srli_epi32(h, 15));
    return _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(h, 8)), _mm256_set1_ps(16777216.0f));
}

[[gnu::target("avx2")]] inline __m256 vnoise8(__m256 x, float y, std::uint32_t seed) {
    const __m256 x0 = _mm256_floor_ps(x);
    const __m256 u = smooth8(_mm256_sub_ps(x, x0));
    const float y0 = std::floor(y);
    const float v = smooth(y - y0);
    const __m256i xi = whole8(x0);
    const std::int32_t yi = to_i32(y0);
    const auto yn = static_cast<std::int32_t>(static_cast<std::uint32_t>(yi) + 1u);
    // Where the eight points lie within seven lattice cells from the first one's (nearly always:
    // a cell is many pixels wide), the corners are hashed once each, eight neighbouring columns of
    // both rows, and each point takes its own; else each point hashes its four.
    const __m256i first = _mm256_permutevar8x32_epi32(xi, _mm256_setzero_si256());
    const __m256i step = _mm256_sub_epi32(xi, first);
    const __m256i apart = _mm256_or_si256(_mm256_cmpgt_epi32(step, _mm256_set1_epi32(6)),
                                          _mm256_cmpgt_epi32(_mm256_setzero_si256(), step));
    __m256 a, b, c, d;
    if (_mm256_testz_si256(apart, apart)) {
        const __m256i columns = _mm256_add_epi32(first, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256 top = hash8(columns, yi, seed), bottom = hash8(columns, yn, seed);
        const __m256i next = _mm256_add_epi32(step, _mm256_set1_epi32(1));
        a = _mm256_permutevar8x32_ps(top, step);
        b = _mm256_permutevar8x32_ps(top, next);
        c = _mm256_permutevar8x32_ps(bottom, step);
        d = _mm256_permutevar8x32_ps(bottom, next);
    } else {
        const __m256i xn = _mm256_add_epi32(xi, _mm256_set1_epi32(1));
        a = hash8(xi, yi, seed);
        b = hash8(xn, yi, seed);
        c = hash8(xi, yn, seed);
        d = hash8(xn, yn, seed);
    }
    const __m256 top = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), u));
    const __m256 bottom = _mm256_add_ps(c, _mm256_mul_ps(_mm256_sub_ps(d, c), u));
    return _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), _mm256_set1_ps(v)));
}

[[gnu::target("avx2")]] std::size_t fractal_row_avx2(const float* xs, std::size_t count, float y, std::uint32_t seed,
                                                     float z, std::uint32_t octaves, float* out) {
    const std::uint32_t n = std::clamp<std::uint32_t>(octaves, 1, 10);
    const float z0 = std::floor(z);
    const __m256 k = _mm256_set1_ps(smooth(z - z0));
    const std::uint32_t layer = 7919u * static_cast<std::uint32_t>(to_i32(z0));
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 x = _mm256_loadu_ps(xs + i);
        __m256 sum = _mm256_setzero_ps();
        float norm = 0, amplitude = 1, frequency = 1;
        for (std::uint32_t o = 0; o < n; ++o) {
            const std::uint32_t s0 = seed + 131u * o + layer;
            const __m256 at = _mm256_mul_ps(x, _mm256_set1_ps(frequency));
            const float y_at = y * frequency;
            const __m256 a = vnoise8(at, y_at, s0), b = vnoise8(at, y_at, s0 + 7919u);
            const __m256 e = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), k));
            sum = _mm256_add_ps(sum, _mm256_mul_ps(e, _mm256_set1_ps(amplitude)));
            norm += amplitude;
            amplitude *= 0.5f;
            frequency *= 2.0f;
        }
        _mm256_storeu_ps(out + i, _mm256_div_ps(sum, _mm256_set1_ps(norm)));
    }
    return i;
}
#endif

}  // namespace

void fractal_row(const float* xs, std::size_t count, float y, std::uint32_t seed, float z, std::uint32_t octaves,
                 float* out) {
    std::size_t i = 0;
#if defined(__x86_64__)
    if (common::has_avx2())
        i = fractal_row_avx2(xs, count, y, seed, z, octaves, out);
#endif
    for (; i < count; ++i)
        out[i] = fractal(xs[i], y, seed, z, octaves);
}

ContentBox content_box(const EffectContext& ctx, const LinearFrame& picture) {
    if (ctx.content_width <= 0 || ctx.content_height <= 0) {
        return {0, 0, static_cast<double>(picture.width), static_cast<double>(picture.height), false};
    }
    return {(ctx.content_x - ctx.frame_x) * ctx.scale, (ctx.content_y - ctx.frame_y) * ctx.scale,
            ctx.content_width * ctx.scale, ctx.content_height * ctx.scale, true};
}

}  // namespace compositor::kernels::core
