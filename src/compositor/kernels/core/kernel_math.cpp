#include "compositor/kernels/core/kernel_math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/processor.h"
#include "compositor/kernels/core/table_lanes.h"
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
    return 1.055f * std::pow(c, kEncodePower) - 0.055f;
}

float to_linear(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, kDecodePower);
}

namespace {

#if defined(__x86_64__)
// x^p in double for four normal floats x in (0, 2), within about 2^-39 of it, relative, without
// tables (gathers are slow here): log2 by the series of atanh((m - 1) / (m + 1)) for the mantissa
// m brought within [√½, √2], times p, then exp2 by the series of e^u, u within ±ln2 / 2.
// In near (all bits of a lane) the lanes whose double lies within 2^-8 of a float step of the
// midpoint between two floats: powf's results differ from the double's rounding only within 2^-9
// of it, so outside the band the rounded double is powf's result.
[[gnu::target("avx2,fma")]] inline __m128 pow4(__m128 x, double p, __m128& near) {
    const __m128i bits = _mm_castps_si128(x);
    __m256d e = _mm256_cvtepi32_pd(_mm_sub_epi32(_mm_srli_epi32(bits, 23), _mm_set1_epi32(127)));
    __m256d m = _mm256_cvtps_pd(_mm_castsi128_ps(
        _mm_or_si128(_mm_and_si128(bits, _mm_set1_epi32(0x7fffff)), _mm_set1_epi32(0x3f800000))));
    const __m256d high = _mm256_cmp_pd(m, _mm256_set1_pd(1.4142135623730951), _CMP_GT_OQ);
    m = _mm256_blendv_pd(m, _mm256_mul_pd(m, _mm256_set1_pd(0.5)), high);
    e = _mm256_add_pd(e, _mm256_and_pd(high, _mm256_set1_pd(1.0)));
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d s = _mm256_div_pd(_mm256_sub_pd(m, one), _mm256_add_pd(m, one));
    const __m256d s2 = _mm256_mul_pd(s, s);
    // log2 m = 2 / ln 2 · (s + s^3 / 3 + ... + s^13 / 13), |s| <= 0.1716 (within 2^-40), the
    // series in s^2 summed in pairs (Estrin's order), for a short chain of dependent steps.
    constexpr double kLn2 = 0.693147180559945309417232121458176568;
    const __m256d s4 = _mm256_mul_pd(s2, s2), s8 = _mm256_mul_pd(s4, s4);
    const __m256d a01 = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 3), s2, _mm256_set1_pd(1.0));
    const __m256d a23 = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 7), s2, _mm256_set1_pd(1.0 / 5));
    const __m256d a45 = _mm256_fmadd_pd(_mm256_set1_pd(1.0 / 11), s2, _mm256_set1_pd(1.0 / 9));
    const __m256d a = _mm256_fmadd_pd(_mm256_fmadd_pd(_mm256_set1_pd(1.0 / 13), s4, a45), s8,
                                      _mm256_fmadd_pd(a23, s4, a01));
    const __m256d log2x = _mm256_fmadd_pd(_mm256_mul_pd(s, _mm256_set1_pd(2 / kLn2)), a, e);
    const __m256d y = _mm256_mul_pd(log2x, _mm256_set1_pd(p));
    // y = k + f, k whole (read from the low bits of y + 1.5 · 2^52), |f| <= 1/2.
    const __m256d shift = _mm256_set1_pd(0x1.8p52);
    const __m256d kd = _mm256_add_pd(y, shift);
    const __m256d f = _mm256_sub_pd(y, _mm256_sub_pd(kd, shift));
    const __m256d u = _mm256_mul_pd(f, _mm256_set1_pd(kLn2));
    // e^u = 1 + u + ... + u^10 / 10!, |u| <= 0.347 (within 2^-41), summed as the series above.
    const __m256d u2 = _mm256_mul_pd(u, u), u4 = _mm256_mul_pd(u2, u2), u8 = _mm256_mul_pd(u4, u4);
    double inverse_factorial[11];
    inverse_factorial[0] = 1;
    for (int k = 1; k <= 10; ++k)
        inverse_factorial[k] = inverse_factorial[k - 1] / k;
    __m256d pair[5];
    for (int k = 0; k < 5; ++k)
        pair[k] = _mm256_fmadd_pd(_mm256_set1_pd(inverse_factorial[2 * k + 1]), u,
                                  _mm256_set1_pd(inverse_factorial[2 * k]));
    const __m256d q = _mm256_fmadd_pd(
        _mm256_fmadd_pd(_mm256_set1_pd(inverse_factorial[10]), u2, pair[4]), u8,
        _mm256_fmadd_pd(_mm256_fmadd_pd(pair[3], u2, pair[2]), u4, _mm256_fmadd_pd(pair[1], u2, pair[0])));
    const __m256d result = _mm256_castsi256_pd(
        _mm256_add_epi64(_mm256_castpd_si256(q), _mm256_slli_epi64(_mm256_castpd_si256(kd), 52)));
    // A float keeps the top 23 of the double's 52 mantissa bits; the low 29 say how far the double
    // is from the midpoint (2^28 there).
    const __m256i low =
        _mm256_sub_epi64(_mm256_and_si256(_mm256_castpd_si256(result), _mm256_set1_epi64x((1 << 29) - 1)),
                         _mm256_set1_epi64x((1 << 28) - (1 << 21)));
    const __m256i inside = _mm256_andnot_si256(_mm256_cmpgt_epi64(_mm256_setzero_si256(), low),
                                               _mm256_cmpgt_epi64(_mm256_set1_epi64x(1 << 22), low));
    // The four 64-bit flags as four 32-bit ones.
    near = _mm_castsi128_ps(_mm256_castsi256_si128(
        _mm256_permutevar8x32_epi32(inside, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6))));
    return _mm256_cvtpd_ps(result);
}

[[gnu::target("avx2,fma")]] inline __m256 pow8(__m256 x, double p, __m256& near) {
    __m128 near_low, near_high;
    const __m128 low = pow4(_mm256_castps256_ps128(x), p, near_low);
    const __m128 high = pow4(_mm256_extractf128_ps(x, 1), p, near_high);
    near = _mm256_set_m128(near_high, near_low);
    return _mm256_set_m128(high, low);
}

[[gnu::target("avx2,fma")]] inline int to_srgb8(int, __m256 c, __m256& to) {
    const __m256 threshold = _mm256_set1_ps(0.0031308f);
    const __m256 straight_part = _mm256_cmp_ps(c, threshold, _CMP_LE_OQ);
    const __m256 curved = _mm256_and_ps(_mm256_cmp_ps(c, threshold, _CMP_GT_OQ),
                                        _mm256_cmp_ps(c, _mm256_set1_ps(1.0f), _CMP_LE_OQ));
    __m256 near;
    const __m256 power = pow8(c, static_cast<double>(kEncodePower), near);
    const __m256 e = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(1.055f), power), _mm256_set1_ps(0.055f));
    to = _mm256_blendv_ps(e, _mm256_mul_ps(_mm256_set1_ps(12.92f), c), straight_part);
    return _mm256_movemask_ps(
        _mm256_or_ps(_mm256_andnot_ps(_mm256_or_ps(straight_part, curved), _mm256_set1_ps(-0.0f)),
                     _mm256_andnot_ps(straight_part, near)));
}

[[gnu::target("avx2,fma")]] inline int to_linear8(int, __m256 c, __m256& to) {
    const __m256 threshold = _mm256_set1_ps(0.04045f);
    const __m256 straight_part = _mm256_cmp_ps(c, threshold, _CMP_LE_OQ);
    const __m256 curved = _mm256_and_ps(_mm256_cmp_ps(c, threshold, _CMP_GT_OQ),
                                        _mm256_cmp_ps(c, _mm256_set1_ps(1.0f), _CMP_LE_OQ));
    const __m256 x = _mm256_div_ps(_mm256_add_ps(c, _mm256_set1_ps(0.055f)), _mm256_set1_ps(1.055f));
    __m256 near;
    // Lanes on the straight part raise a harmless x instead.
    const __m256 power = pow8(_mm256_blendv_ps(x, _mm256_set1_ps(0.5f), straight_part),
                              static_cast<double>(kDecodePower), near);
    to = _mm256_blendv_ps(power, _mm256_div_ps(c, _mm256_set1_ps(12.92f)), straight_part);
    return _mm256_movemask_ps(
        _mm256_or_ps(_mm256_andnot_ps(_mm256_or_ps(straight_part, curved), _mm256_set1_ps(-0.0f)),
                     _mm256_andnot_ps(straight_part, near)));
}

[[gnu::target("avx2")]] inline int to_srgb_fast8(const PowerTable& t, __m256 c, __m256& to) {
    const __m256 straight_part = _mm256_cmp_ps(c, _mm256_set1_ps(0.0031308f), _CMP_LE_OQ);
    __m256 outside;
    const __m256 curved =
        _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(1.055f), table_at(t, c, outside)), _mm256_set1_ps(0.055f));
    to = _mm256_blendv_ps(curved, _mm256_mul_ps(_mm256_set1_ps(12.92f), c), straight_part);
    return _mm256_movemask_ps(_mm256_andnot_ps(straight_part, outside));
}

[[gnu::target("avx2")]] inline int to_linear_fast8(const PowerTable& t, __m256 c, __m256& to) {
    const __m256 straight_part = _mm256_cmp_ps(c, _mm256_set1_ps(0.04045f), _CMP_LE_OQ);
    const __m256 x = _mm256_mul_ps(_mm256_add_ps(c, _mm256_set1_ps(0.055f)), _mm256_set1_ps(1.0f / 1.055f));
    __m256 outside;
    const __m256 power = _mm256_mul_ps(_mm256_mul_ps(x, x), table_at(t, x, outside));
    to = _mm256_blendv_ps(power, _mm256_div_ps(c, _mm256_set1_ps(12.92f)), straight_part);
    return _mm256_movemask_ps(_mm256_andnot_ps(straight_part, outside));
}

// The lanes of redo (bits) taken again by the scalar curve from the saved input.
void redo_lanes(unsigned redo, const float* saved, float* out, float (*scalar)(float)) {
    for (; redo != 0; redo &= redo - 1) {
        const auto lane = static_cast<std::size_t>(std::countr_zero(redo));
        out[lane] = scalar(saved[lane]);
    }
}

// Sixteen values a step, eight at a time through lanes(tables, values, result); a lane it cannot
// promise (outside the curve's checked domain, or near a rounding midpoint) is taken again by the
// scalar curve. One loop for each instruction set, as a loop without it could not take the lanes
// inline.
#define ZVP_EACH_EIGHT(name, isa, Tables, tables, lanes, scalar)                         \
    [[gnu::target(isa)]] void name(const float* in, float* out, std::size_t n) {         \
        const Tables& t = tables;                                                        \
        std::size_t i = 0;                                                               \
        for (; i + 16 <= n; i += 16) {                                                   \
            const __m256 c0 = _mm256_loadu_ps(in + i), c1 = _mm256_loadu_ps(in + i + 8); \
            __m256 r0, r1;                                                               \
            const int redo = lanes(t, c0, r0) | (lanes(t, c1, r1) << 8);                 \
            _mm256_storeu_ps(out + i, r0);                                               \
            _mm256_storeu_ps(out + i + 8, r1);                                           \
            if (redo != 0) {                                                             \
                alignas(32) float saved[16];                                             \
                _mm256_store_ps(saved, c0);                                              \
                _mm256_store_ps(saved + 8, c1);                                          \
                redo_lanes(static_cast<unsigned>(redo), saved, out + i, scalar);         \
            }                                                                            \
        }                                                                                \
        for (; i < n; ++i)                                                               \
            out[i] = scalar(in[i]);                                                      \
    }

float srgb_fast(float c) {
    return to_srgb_fast(c);
}
float linear_fast(float c) {
    return to_linear_fast(c);
}

// The powers' lanes take no tables (an unused int).
ZVP_EACH_EIGHT(to_srgb_avx2, "avx2,fma", int, 0, to_srgb8, to_srgb)
ZVP_EACH_EIGHT(to_linear_avx2, "avx2,fma", int, 0, to_linear8, to_linear)
// The tables' joins must round as the scalar ones: no fused multiply-add here.
ZVP_EACH_EIGHT(to_srgb_fast_avx2, "avx2", PowerTable, PowerTable::srgb_encode(), to_srgb_fast8, srgb_fast)
ZVP_EACH_EIGHT(to_linear_fast_avx2, "avx2", PowerTable, PowerTable::srgb_decode(), to_linear_fast8,
               linear_fast)
#undef ZVP_EACH_EIGHT
#endif

template <float (*Scalar)(float)>
void each_one(const float* in, float* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Scalar(in[i]);
}

}  // namespace

void to_srgb_n(const float* in, float* out, std::size_t n) {
    static const CurveRow row = common::has_avx2() && common::has_fma() ? &to_srgb_avx2 : &each_one<to_srgb>;
    row(in, out, n);
}

void to_linear_n(const float* in, float* out, std::size_t n) {
    static const CurveRow row =
        common::has_avx2() && common::has_fma() ? &to_linear_avx2 : &each_one<to_linear>;
    row(in, out, n);
}

void to_srgb_fast_n(const float* in, float* out, std::size_t n) {
    static const CurveRow row = common::has_avx2() ? &to_srgb_fast_avx2 : &each_one<srgb_fast>;
    row(in, out, n);
}

void to_linear_fast_n(const float* in, float* out, std::size_t n) {
    static const CurveRow row = common::has_avx2() ? &to_linear_fast_avx2 : &each_one<linear_fast>;
    row(in, out, n);
}

namespace {

// How a gather takes a row's pixels: those with alpha above `above` (or every one, the others as
// 0), each channel's p / a between 0 and `high`.
struct GatherRule {
    float above;
    float high;
    bool every;
};

// The pixels from x on, placed after the n gathered before; returns the new count.
std::size_t gather_one_by_one(const GatherRule& rule, const float* row, std::uint64_t x0, std::uint64_t x,
                              std::uint64_t end, float* c, std::uint32_t* at, std::size_t n) {
    for (; x < end; ++x) {
        const float* p = row + x * 4;
        const float a = p[3];
        const bool taken = a > rule.above;
        if (!taken && !rule.every) continue;
        for (int i = 0; i < 3; ++i)
            c[3 * n + i] = taken ? minf(maxf(p[i] / a, 0.0f), rule.high) : 0.0f;
        at[n++] = static_cast<std::uint32_t>(x - x0);
    }
    return n;
}

#if defined(__x86_64__)
// Two pixels a step, each divided by its alpha in one vector; every pixel is written at the next
// free place (four floats, the fourth overwritten by the next) and counted when taken. maxf and
// minf are max and min against 0 and the top here, the same for every value (a not-a-number
// giving 0).
[[gnu::target("avx2")]] std::size_t gather_avx2(const GatherRule& rule, const float* row, std::uint64_t x0,
                                                std::uint64_t end, float* c, std::uint32_t* at) {
    const __m256 zero = _mm256_setzero_ps(), high = _mm256_set1_ps(rule.high), above = _mm256_set1_ps(rule.above);
    std::size_t n = 0;
    std::uint64_t x = x0;
    for (; x + 2 <= end; x += 2) {
        const __m256 q = _mm256_loadu_ps(row + x * 4);
        const __m256 a = _mm256_shuffle_ps(q, q, 0xFF);
        const __m256 taken = _mm256_cmp_ps(a, above, _CMP_GT_OQ);
        __m256 v = _mm256_min_ps(_mm256_max_ps(_mm256_div_ps(q, a), zero), high);
        int counted = _mm256_movemask_ps(taken);
        if (rule.every) {
            v = _mm256_and_ps(v, taken);
            counted = 0xFF;
        }
        _mm_storeu_ps(c + 3 * n, _mm256_castps256_ps128(v));
        at[n] = static_cast<std::uint32_t>(x - x0);
        n += counted & 1;
        _mm_storeu_ps(c + 3 * n, _mm256_extractf128_ps(v, 1));
        at[n] = static_cast<std::uint32_t>(x + 1 - x0);
        n += (counted >> 4) & 1;
    }
    return gather_one_by_one(rule, row, x0, x, end, c, at, n);
}
#endif

std::size_t gather_by(const GatherRule& rule, const float* row, std::uint64_t x0, std::uint64_t end, float* c,
                      std::uint32_t* at) {
#if defined(__x86_64__)
    if (common::has_avx2()) return gather_avx2(rule, row, x0, end, c, at);
#endif
    return gather_one_by_one(rule, row, x0, x0, end, c, at, 0);
}

constexpr float kNoTop = std::numeric_limits<float>::infinity();

}  // namespace

std::size_t gather_visible_straight(const float* row, std::uint64_t x0, std::uint64_t end, float* c,
                                    std::uint32_t* at) {
    return gather_by({kVisibleAlpha, 1.0f, false}, row, x0, end, c, at);
}

std::size_t gather_covered_straight(const float* row, std::uint64_t x0, std::uint64_t end, float* c,
                                    std::uint32_t* at) {
    return gather_by({0.0f, kNoTop, false}, row, x0, end, c, at);
}

std::size_t gather_every_straight(const float* row, std::uint64_t x0, std::uint64_t end, float* c,
                                  std::uint32_t* at) {
    return gather_by({0.0f, kNoTop, true}, row, x0, end, c, at);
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

float vnoise(float x, float y, std::uint32_t seed) {
    const float x0 = std::floor(x), y0 = std::floor(y);
    const float u = smooth(x - x0), v = smooth(y - y0);
    const std::int32_t xi = to_i32(x0), yi = to_i32(y0);
    // The corner after the last one wraps, as the hash takes two's-complement patterns.
    const auto next = [](std::int32_t i) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(i) + 1u);
    };
    const float a = hash01(xi, yi, seed), b = hash01(next(xi), yi, seed);
    const float c = hash01(xi, next(yi), seed), d = hash01(next(xi), next(yi), seed);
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
