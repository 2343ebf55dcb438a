#include "compositor/kernels/core/kernel_math.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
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
// x^p in double for the floats x from 2^lowest to below 2, within 2^-40 of it, relative (against a
// long double power, every float from 2^-9 to 1 at the encoding power and 2^-5 to 1 at the decoding
// one), without a division: x's exponent and top six mantissa bits pick one of 64 pieces an octave, whose
// centre c gives c^p from the table and x^p = c^p (1 + s)^p, s = (x - c) / c within ±2^-7, by
// the binomial series to s^4. x - c is exact from x's low 17 bits, and s their product with the
// piece's 2^-23 · 2^e / c.
class PowerPieces {
public:
    struct Piece {
        double value;  // c^p
        double step;   // s for one unit of x's low 17 bits
    };
    static constexpr int kBits = 6;
    static constexpr int kLowBits = 23 - kBits;

    PowerPieces(float power, int lowest) : first_((127 + lowest) << kBits) {
        const long double p = power;
        long double term = 1;
        for (int k = 1; k <= 4; ++k) {
            term = term * (p - (k - 1)) / k;
            series_[k - 1] = static_cast<double>(term);
        }
        pieces_.resize(static_cast<std::size_t>(1 - lowest) << kBits);
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const int e = lowest + static_cast<int>(i >> kBits);
            const long double m = 1 + (static_cast<long double>(i & ((1 << kBits) - 1)) + 0.5L) / (1 << kBits);
            pieces_[i] = {static_cast<double>(std::pow(std::ldexp(m, e), p)),
                          static_cast<double>(std::ldexp(1.0L, -23) / m)};
        }
    }
    static const PowerPieces& encode() {
        static const PowerPieces pieces(kEncodePower, -9);
        return pieces;
    }
    static const PowerPieces& decode() {
        static const PowerPieces pieces(kDecodePower, -5);
        return pieces;
    }

    // The piece of each lane of bits, those outside the table reading its nearest end.
    [[gnu::target("avx2")]] __m256i pieces_of(__m256i bits) const {
        const __m256i at = _mm256_sub_epi32(_mm256_srli_epi32(bits, kLowBits), _mm256_set1_epi32(first_));
        return _mm256_min_epi32(_mm256_max_epi32(at, _mm256_setzero_si256()),
                                _mm256_set1_epi32(static_cast<int>(pieces_.size()) - 1));
    }
    const Piece* pieces() const { return pieces_.data(); }
    const double* series() const { return series_; }

private:
    int first_;
    double series_[4];
    std::vector<Piece> pieces_;
};

// Half h of eight lanes: the value of each lane's piece (at[4 h ..] their places) and s, the
// lane's offset from its piece's centre (from_centre, in units of x's low bits) times the piece's
// step. The pieces are read two doubles a load: lanes 0 and 2 in one vector, 1 and 3 in another,
// then sorted by kind.
template <typename Piece>
[[gnu::target("avx2"), gnu::always_inline]] inline void piece_lanes(const Piece* pieces, const int* at,
                                                                    __m256i from_centre, int h, __m256d& value,
                                                                    __m256d& s) {
    static_assert(offsetof(Piece, step) == offsetof(Piece, value) + sizeof(double));
    const int* i = at + 4 * h;
    const __m256d even = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&pieces[i[0]].value)),
                                              _mm_loadu_pd(&pieces[i[2]].value), 1);
    const __m256d odd = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&pieces[i[1]].value)),
                                             _mm_loadu_pd(&pieces[i[3]].value), 1);
    value = _mm256_unpacklo_pd(even, odd);
    const __m128i d = h == 0 ? _mm256_castsi256_si128(from_centre) : _mm256_extracti128_si256(from_centre, 1);
    s = _mm256_mul_pd(_mm256_cvtepi32_pd(d), _mm256_unpackhi_pd(even, odd));
}

// x^p of eight floats by their pieces (a lane outside the pieces' octaves gives a finite value of
// no meaning). In near (all bits of a lane) the lanes whose double lies within 2^-8 of a float
// step of the midpoint between two floats: powf's results differ from the double's rounding only
// within 2^-9 of it, so outside the band the rounded double is powf's result.
[[gnu::target("avx2,fma")]] inline __m256 pow8(const PowerPieces& t, __m256 x, __m256& near) {
    const __m256i bits = _mm256_castps_si256(x);
    alignas(32) std::int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), t.pieces_of(bits));
    constexpr int kLow = PowerPieces::kLowBits;
    const __m256i from_centre = _mm256_sub_epi32(_mm256_and_si256(bits, _mm256_set1_epi32((1 << kLow) - 1)),
                                                 _mm256_set1_epi32(1 << (kLow - 1)));
    const PowerPieces::Piece* pieces = t.pieces();
    const double* a = t.series();
    __m256d result[2];
    for (int h = 0; h < 2; ++h) {
        __m256d value, s;
        piece_lanes(pieces, at, from_centre, h, value, s);
        const __m256d q = _mm256_fmadd_pd(
            _mm256_fmadd_pd(_mm256_fmadd_pd(_mm256_set1_pd(a[3]), s, _mm256_set1_pd(a[2])), s,
                            _mm256_set1_pd(a[1])),
            s, _mm256_set1_pd(a[0]));
        result[h] = _mm256_fmadd_pd(_mm256_mul_pd(value, s), q, value);
    }
    // A float keeps the top 23 of the double's 52 mantissa bits; the low 29, in the low half of
    // each double, say how far the double is from the midpoint (2^28 there). The eight low halves
    // in lane order, then those within 2^21 of the midpoint.
    const __m256i low = _mm256_permute4x64_epi64(
        _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(result[0]), _mm256_castpd_ps(result[1]),
                                              _MM_SHUFFLE(2, 0, 2, 0))),
        _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i from_midpoint = _mm256_sub_epi32(_mm256_and_si256(low, _mm256_set1_epi32((1 << 29) - 1)),
                                                   _mm256_set1_epi32((1 << 28) - (1 << 21)));
    near = _mm256_castsi256_ps(
        _mm256_cmpeq_epi32(_mm256_srli_epi32(from_midpoint, 22), _mm256_setzero_si256()));
    return _mm256_set_m128(_mm256_cvtpd_ps(result[1]), _mm256_cvtpd_ps(result[0]));
}

[[gnu::target("avx2,fma")]] inline int to_srgb8(const PowerPieces& t, __m256 c, __m256& to) {
    const __m256 threshold = _mm256_set1_ps(0.0031308f);
    const __m256 straight_part = _mm256_cmp_ps(c, threshold, _CMP_LE_OQ);
    const __m256 curved = _mm256_and_ps(_mm256_cmp_ps(c, threshold, _CMP_GT_OQ),
                                        _mm256_cmp_ps(c, _mm256_set1_ps(1.0f), _CMP_LE_OQ));
    __m256 near;
    const __m256 power = pow8(t, c, near);
    const __m256 e = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(1.055f), power), _mm256_set1_ps(0.055f));
    to = _mm256_blendv_ps(e, _mm256_mul_ps(_mm256_set1_ps(12.92f), c), straight_part);
    return _mm256_movemask_ps(
        _mm256_or_ps(_mm256_andnot_ps(_mm256_or_ps(straight_part, curved), _mm256_set1_ps(-0.0f)),
                     _mm256_andnot_ps(straight_part, near)));
}

[[gnu::target("avx2,fma")]] inline int to_linear8(const PowerPieces& t, __m256 c, __m256& to) {
    const __m256 threshold = _mm256_set1_ps(0.04045f);
    const __m256 straight_part = _mm256_cmp_ps(c, threshold, _CMP_LE_OQ);
    const __m256 curved = _mm256_and_ps(_mm256_cmp_ps(c, threshold, _CMP_GT_OQ),
                                        _mm256_cmp_ps(c, _mm256_set1_ps(1.0f), _CMP_LE_OQ));
    const __m256 x = _mm256_div_ps(_mm256_add_ps(c, _mm256_set1_ps(0.055f)), _mm256_set1_ps(1.055f));
    __m256 near;
    const __m256 power = pow8(t, x, near);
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

ZVP_EACH_EIGHT(to_srgb_avx2, "avx2,fma", PowerPieces, PowerPieces::encode(), to_srgb8, to_srgb)
ZVP_EACH_EIGHT(to_linear_avx2, "avx2,fma", PowerPieces, PowerPieces::decode(), to_linear8, to_linear)
// The tables' joins must round as the scalar ones: no fused multiply-add here.
ZVP_EACH_EIGHT(to_srgb_fast_avx2, "avx2", PowerTable, PowerTable::srgb_encode(), to_srgb_fast8, srgb_fast)
ZVP_EACH_EIGHT(to_linear_fast_avx2, "avx2", PowerTable, PowerTable::srgb_decode(), to_linear_fast8,
               linear_fast)
#undef ZVP_EACH_EIGHT
#endif

#if defined(__x86_64__)
// x^p for a float power p in double, within 2^-50 (1 + |t|) of it, relative, t = p log2 x:
// log2 x = k + log2 c + log2(1 + r) for x = 2^k z, z from 2^-0.5 to 2^0.5 in 64 pieces, c near
// each one's centre (1 itself for the piece around 1, so that x near 1 keeps its relative
// precision) and r = z / c - 1 within ±2^-7, by the series to r^7; then 2^t = 2^(j/64) 2^(g/64),
// |g| <= 1/2, by the series to g^5.
class AnyPower {
  public:
    static constexpr int kBits = 6;
    static constexpr int kPieces = 1 << kBits;
    static constexpr int kOne = 37;
    // z's bits start here: 1.0 is the middle of piece kOne.
    static constexpr std::int32_t kStart = 0x3f800000 - (1 << (22 - kBits)) - kOne * (1 << (23 - kBits));
    struct Piece {
        double inverse;  // 1 / c
        double log2;     // log2 c
    };

    AnyPower() {
        const long double ln2 = std::log(2.0L);
        const auto at = [](std::int32_t bits) {
            return static_cast<long double>(std::bit_cast<float>(bits));
        };
        for (int i = 0; i < kPieces; ++i) {
            const std::int32_t first = kStart + i * (1 << (23 - kBits));
            const long double c = (at(first) + at(first + (1 << (23 - kBits)))) / 2;
            const double inverse = i == kOne ? 1.0 : static_cast<double>(1 / c);
            pieces[i] = {inverse, static_cast<double>(-std::log2(static_cast<long double>(inverse)))};
            steps[i] = static_cast<double>(std::exp2(static_cast<long double>(i) / kPieces));
        }
        long double term = 1;
        for (int k = 1; k <= 7; ++k)
            log2_series[k - 1] = static_cast<double>((k % 2 == 1 ? 1 : -1) / (k * ln2));
        for (int k = 1; k <= 5; ++k) {
            term = term * ln2 / kPieces / k;
            exp2_series[k - 1] = static_cast<double>(term);
        }
    }
    static const AnyPower& get() {
        static const AnyPower table;
        return table;
    }

    Piece pieces[kPieces];
    double steps[kPieces];  // 2^(j/64)
    double log2_series[7];  // of log2(1 + r)
    double exp2_series[5];  // of 2^(g/64) - 1
};

// x^p of eight floats (their bits ix) by AnyPower as two halves of four doubles d, and t = p log2 x.
// The tables are read lane by lane: that is quicker than gathers.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void any_power8(const AnyPower& a, __m256i ix,
                                                                       __m256d p, __m256d (&d)[2],
                                                                       __m256d (&t)[2]) {
    const __m256i from = _mm256_sub_epi32(ix, _mm256_set1_epi32(AnyPower::kStart));
    const __m256i k = _mm256_srai_epi32(from, 23);
    alignas(32) std::int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at),
                       _mm256_and_si256(_mm256_srli_epi32(from, 23 - AnyPower::kBits),
                                        _mm256_set1_epi32(AnyPower::kPieces - 1)));
    const __m256 z8 = _mm256_castsi256_ps(_mm256_sub_epi32(ix, _mm256_slli_epi32(k, 23)));
    const double* ls = a.log2_series;
    const double* es = a.exp2_series;
    const __m256d shift = _mm256_set1_pd(0x1.8p52);
    for (int h = 0; h < 2; ++h) {
        const int* i = at + 4 * h;
        // (1 / c, log2 c) of lanes 0 and 2 in one vector, of 1 and 3 in another, then by kind.
        const AnyPower::Piece* pieces = a.pieces;
        const __m256d even = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&pieces[i[0]].inverse)),
                                                  _mm_loadu_pd(&pieces[i[2]].inverse), 1);
        const __m256d odd = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&pieces[i[1]].inverse)),
                                                 _mm_loadu_pd(&pieces[i[3]].inverse), 1);
        const __m256d z = _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(z8) : _mm256_extractf128_ps(z8, 1));
        const __m128i kh = h == 0 ? _mm256_castsi256_si128(k) : _mm256_extracti128_si256(k, 1);
        const __m256d r = _mm256_fmsub_pd(z, _mm256_unpacklo_pd(even, odd), _mm256_set1_pd(1.0));
        __m256d q = _mm256_fmadd_pd(_mm256_set1_pd(ls[6]), r, _mm256_set1_pd(ls[5]));
        for (int n = 4; n >= 0; --n)
            q = _mm256_fmadd_pd(q, r, _mm256_set1_pd(ls[n]));
        const __m256d high = _mm256_add_pd(_mm256_cvtepi32_pd(kh), _mm256_unpackhi_pd(even, odd));
        t[h] = _mm256_mul_pd(_mm256_fmadd_pd(q, r, high), p);
        // t = (j + g) / 64, j whole, |g| <= 1/2: j from the low bits of a sum with 1.5 · 2^52.
        const __m256d u = _mm256_mul_pd(t[h], _mm256_set1_pd(AnyPower::kPieces));
        const __m256d whole = _mm256_add_pd(u, shift);
        const __m256i j = _mm256_castpd_si256(whole);
        const __m256d g = _mm256_sub_pd(u, _mm256_sub_pd(whole, shift));
        __m256d e = _mm256_fmadd_pd(_mm256_set1_pd(es[4]), g, _mm256_set1_pd(es[3]));
        for (int n = 2; n >= 0; --n)
            e = _mm256_fmadd_pd(e, g, _mm256_set1_pd(es[n]));
        alignas(32) std::int64_t jj[4];
        _mm256_store_si256(reinterpret_cast<__m256i*>(jj),
                           _mm256_and_si256(j, _mm256_set1_epi64x(AnyPower::kPieces - 1)));
        const __m256d step = _mm256_set_pd(a.steps[jj[3]], a.steps[jj[2]], a.steps[jj[1]], a.steps[jj[0]]);
        // 2^(j/64) = 2^(j mod 64 / 64) with j / 64, rounded down, added to its exponent.
        const __m256d scale = _mm256_castsi256_pd(_mm256_add_epi64(
            _mm256_castpd_si256(step), _mm256_slli_epi64(_mm256_srli_epi64(j, AnyPower::kBits), 52)));
        d[h] = _mm256_fmadd_pd(_mm256_mul_pd(scale, e), g, scale);
    }
}

// The lanes of four doubles d that may round to another float than powf gives: t out of the range
// of normal results, or d within `band` (plus `slope` for each unit of |t|) of a float rounding
// midpoint, counted in steps of d's last bit at the bottom of its octave.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline int unsure4(__m256d d, __m256d t, __m256d band,
                                                                   __m256d slope) {
    // A float keeps the top 23 of the double's 52 mantissa bits: the low 29 say how far the
    // double is from the midpoint, 2^28 there.
    const __m256i low = _mm256_and_si256(_mm256_castpd_si256(d), _mm256_set1_epi64x((1 << 29) - 1));
    const __m256i off = _mm256_abs_epi32(_mm256_sub_epi32(low, _mm256_set1_epi64x(1 << 28)));
    const __m256d two52 = _mm256_set1_pd(0x1p52);
    const __m256d distance =
        _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(off, _mm256_castpd_si256(two52))), two52);
    const __m256d size = _mm256_andnot_pd(_mm256_set1_pd(-0.0), t);
    const __m256d sure =
        _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(t, _mm256_set1_pd(-125.0), _CMP_GT_OQ),
                                    _mm256_cmp_pd(t, _mm256_set1_pd(127.0), _CMP_LT_OQ)),
                      _mm256_cmp_pd(distance, _mm256_fmadd_pd(size, slope, band), _CMP_GT_OQ));
    return ~_mm256_movemask_pd(sure) & 0xf;
}

// x^p of eight floats (their bits ix) from the power's pieces, every lane inside them: the piece
// at x's exponent and top six mantissa bits, centre c, gives c^p and x^p = c^p (1 + s)^p,
// s = (x - c) / c within ±2^-7, x - c exact from x's low 17 bits.
[[gnu::target("avx2,fma"), gnu::always_inline]] inline void pieces8(const PowerRow& row, __m256i ix,
                                                                    __m256i at, __m256d (&d)[2]) {
    alignas(32) std::int32_t i8[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i8), at);
    const __m256i from_centre =
        _mm256_sub_epi32(_mm256_and_si256(ix, _mm256_set1_epi32((1 << 17) - 1)), _mm256_set1_epi32(1 << 16));
    const PowerRow::Piece* pieces = row.pieces().data();
    const double* a = row.series().data();
    for (int h = 0; h < 2; ++h) {
        __m256d value, s;
        piece_lanes(pieces, i8, from_centre, h, value, s);
        // a_0 + a_1 s + ... + a_6 s^6 in pairs, for a shorter chain of dependent steps.
        const __m256d s2 = _mm256_mul_pd(s, s), s4 = _mm256_mul_pd(s2, s2);
        __m256d pair[3];
        for (int n = 0; n < 3; ++n)
            pair[n] = _mm256_fmadd_pd(_mm256_set1_pd(a[2 * n + 1]), s, _mm256_set1_pd(a[2 * n]));
        const __m256d low = _mm256_fmadd_pd(pair[1], s2, pair[0]);
        const __m256d high = _mm256_fmadd_pd(_mm256_set1_pd(a[6]), s2, pair[2]);
        d[h] = _mm256_fmadd_pd(_mm256_mul_pd(value, s), _mm256_fmadd_pd(high, s4, low), value);
    }
}

// How far each of eight doubles (two halves) lies from a float rounding midpoint, in steps of its
// last bit at the bottom of its octave, as floats.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 from_midpoint8(const __m256d (&d)[2]) {
    // The low halves of the doubles in lane order.
    const __m256i low = _mm256_permute4x64_epi64(
        _mm256_castps_si256(
            _mm256_shuffle_ps(_mm256_castpd_ps(d[0]), _mm256_castpd_ps(d[1]), _MM_SHUFFLE(2, 0, 2, 0))),
        _MM_SHUFFLE(3, 1, 2, 0));
    return _mm256_cvtepi32_ps(_mm256_abs_epi32(_mm256_sub_epi32(
        _mm256_and_si256(low, _mm256_set1_epi32((1 << 29) - 1)), _mm256_set1_epi32(1 << 28))));
}

// Eight values a step: a lane whose input is not a positive normal float (other than +0 to a
// positive power, which is +0), or whose double lies near a float rounding midpoint, is taken
// again by std::pow. glibc's powf rounds a double within (1.27 |t| + 0.85) 2^-33 of x^p,
// relative (t = p log2 x), to which its pieces' logarithms may add 2^-53 |p| |log2 c|; the
// doubles here are within 2^-45 (1 + |t|) of it. The band, (2.54 |t| + 1.69) 2^-33 + 2^-40 |p|
// + 2^-44, covers both: outside it both round the same way. The pieces bound |t| from x's bits.
[[gnu::target("avx2,fma")]] void power_avx2(const PowerRow& row, const float* in, float* out, std::size_t n) {
    const float power = row.power();
    std::size_t i = 0;
    if (std::fabs(power) < 65536.0f) {
        const AnyPower& a = AnyPower::get();
        const __m256d p = _mm256_set1_pd(power);
        // The band as steps of d's last bit: 2^53 times it holds for any d in the octave.
        const double size = std::fabs(static_cast<double>(power));
        const double fixed = 1.69 * 0x1p20 + size * 0x1p13 + 0x1p9, per_t = 2.54 * 0x1p20;
        const __m256d slope = _mm256_set1_pd(per_t), band = _mm256_set1_pd(fixed);
        // For the pieces, a little wider for the rounding of the floats it is worked in.
        const __m256 piece_band = _mm256_set1_ps(static_cast<float>(fixed * 1.01));
        const __m256 piece_slope = _mm256_set1_ps(static_cast<float>(per_t * size * 1.01));
        const __m256i first = _mm256_set1_epi32((127 + row.lowest_octave()) << 6);
        const __m256i count = _mm256_set1_epi32(static_cast<std::int32_t>(row.pieces().size()));
        const __m256i zero = _mm256_setzero_si256();
        const __m256i to_zero = power > 0 ? _mm256_set1_epi32(-1) : zero;
        const int by_pieces = row.pieces().empty() ? 0x100 : 0xff;
        for (; i + 8 <= n; i += 8) {
            const __m256 x = _mm256_loadu_ps(in + i);
            const __m256i ix = _mm256_castps_si256(x);
            const __m256 zeroed =
                _mm256_castsi256_ps(_mm256_and_si256(_mm256_cmpeq_epi32(ix, zero), to_zero));
            // A negative x has its sign bit in the shifted bits, past every piece.
            const __m256i at = _mm256_sub_epi32(_mm256_srli_epi32(ix, 17), first);
            const __m256i inside =
                _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, at), _mm256_cmpgt_epi32(count, at));
            __m256d d[2];
            int unsure;
            if (_mm256_movemask_ps(_mm256_or_ps(_mm256_castsi256_ps(inside), zeroed)) == by_pieces) {
                pieces8(row, ix, _mm256_and_si256(at, inside), d);
                // x's bits over 2^23, less 127, are k + m for x = 2^k (1 + m), within 0.0861 below
                // log2 x: |t| is at most |p| (|k + m| + 0.09).
                const __m256 bits_log = _mm256_fmsub_ps(_mm256_cvtepi32_ps(ix), _mm256_set1_ps(0x1p-23f),
                                                        _mm256_set1_ps(127.0f));
                const __m256 most = _mm256_add_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), bits_log),
                                                  _mm256_set1_ps(0.09f));
                const __m256 near = _mm256_cmp_ps(from_midpoint8(d),
                                                  _mm256_fmadd_ps(most, piece_slope, piece_band), _CMP_LE_OQ);
                unsure = _mm256_movemask_ps(near);
            } else {
                __m256d t[2];
                any_power8(a, ix, p, d, t);
                const __m256i normal =
                    _mm256_and_si256(_mm256_cmpgt_epi32(ix, _mm256_set1_epi32(0x007fffff)),
                                     _mm256_cmpgt_epi32(_mm256_set1_epi32(0x7f800000), ix));
                unsure = unsure4(d[0], t[0], band, slope) | (unsure4(d[1], t[1], band, slope) << 4) |
                         (~_mm256_movemask_ps(_mm256_castsi256_ps(normal)) & 0xff);
            }
            const __m256 result = _mm256_set_m128(_mm256_cvtpd_ps(d[1]), _mm256_cvtpd_ps(d[0]));
            _mm256_storeu_ps(out + i, _mm256_andnot_ps(zeroed, result));
            const int redo = unsure & ~_mm256_movemask_ps(zeroed);
            if (redo != 0) {
                alignas(32) float saved[8];
                _mm256_store_ps(saved, x);
                for (unsigned lanes = static_cast<unsigned>(redo); lanes != 0; lanes &= lanes - 1) {
                    const auto lane = static_cast<std::size_t>(std::countr_zero(lanes));
                    out[i + lane] = std::pow(saved[lane], power);
                }
            }
        }
    }
    for (; i < n; ++i)
        out[i] = std::pow(in[i], power);
}
#endif

void power_each(const PowerRow& row, const float* in, float* out, std::size_t n) {
    const float power = row.power();
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::pow(in[i], power);
}

bool wide_powers() {
    return common::has_avx2() && common::has_fma();
}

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

PowerRow::PowerRow(float power) : power_(power) {
    // The series to s^7 of (1 + s)^p, |s| <= 2^-7, is within 2^-46 where |C(p, 8)| <= 2^10; the
    // pieces' results must be normal floats.
    const long double p = power;
    long double binomial = 1;
    for (int k = 1; k <= kSeries + 1; ++k) {
        binomial = binomial * (p - (k - 1)) / k;
        if (k <= kSeries)
            series_[k - 1] = static_cast<double>(binomial);
    }
    if (!(power > 0) || !(std::fabs(binomial) <= 1024) || !wide_powers())
        return;
    constexpr int kEnd = 2;
    lowest_ = static_cast<int>(std::max(-12.0, -std::floor(124.0 / power)));
    pieces_.resize(static_cast<std::size_t>(kEnd - lowest_) << 6);
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const int octave = lowest_ + static_cast<int>(i >> 6);
        const double c = std::ldexp(1 + (static_cast<double>(i & 63) + 0.5) / 64, octave);
        pieces_[i] = {std::pow(c, static_cast<double>(power)), std::ldexp(1.0, octave - 23) / c};
    }
}

void PowerRow::operator()(const float* in, float* out, std::size_t n) const {
#if defined(__x86_64__)
    static const auto row = wide_powers() ? &power_avx2 : &power_each;
#else
    static const auto row = &power_each;
#endif
    row(*this, in, out, n);
}

namespace {

// How a gather takes a row's pixels: those with alpha above `above` (or every one, the others as
// 0), each channel's p / a between 0 and `high`, or as it is where `clamped` is false.
struct GatherRule {
    float above;
    float high;
    bool every;
    bool clamped = true;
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
            c[3 * n + i] = !taken ? 0.0f : rule.clamped ? minf(maxf(p[i] / a, 0.0f), rule.high) : p[i] / a;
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
        __m256 v = _mm256_div_ps(q, a);
        if (rule.clamped)
            v = _mm256_min_ps(_mm256_max_ps(v, zero), high);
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

std::size_t gather_covered_divided(const float* row, std::uint64_t x0, std::uint64_t end, float* c,
                                   std::uint32_t* at) {
    return gather_by({0.0f, kNoTop, false, false}, row, x0, end, c, at);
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
    // A whole number below 2^24 times 2^-24 is exact: the hash's division, without its cost.
    return _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(h, 8)), _mm256_set1_ps(1.0f / 16777216.0f));
}

// The hashed corners of one octave and layer along a row's two lattice rows, for the columns from
// `base` on: a lattice cell spans many pixels, so each corner is hashed once a row, not once a point.
struct CornerRows {
    std::int32_t base = 0;
    std::int64_t count = 0;  // 0 where the row's points lie too sparsely for the table to pay
    const float* top = nullptr;
    const float* bottom = nullptr;
};

// The row's lattice along y at one frequency.
struct LatticeRow {
    float v;
    std::int32_t yi, yn;
};

LatticeRow lattice_row(float y) {
    const float y0 = std::floor(y);
    const std::int32_t yi = to_i32(y0);
    return {smooth(y - y0), yi, static_cast<std::int32_t>(static_cast<std::uint32_t>(yi) + 1u)};
}

[[gnu::target("avx2")]] void fill_corners(CornerRows& rows, float* at, std::int32_t base, std::int64_t count,
                                          const LatticeRow& l, std::uint32_t seed) {
    for (std::int64_t j = 0; j < count; j += 8) {
        const auto first = static_cast<std::int32_t>(static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(j));
        const __m256i columns = _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        _mm256_storeu_ps(at + j, hash8(columns, l.yi, seed));
        _mm256_storeu_ps(at + count + j, hash8(columns, l.yn, seed));
    }
    rows = {base, count, at, at + count};
}

// The value noise of eight points of one row at once, the steps of vnoise lane by lane. Where the
// eight lie within seven lattice cells from the first one's (nearly always: a cell is many pixels
// wide), eight neighbouring columns of both rows' corners are taken once, from the row's table or
// hashed here, and each point takes its own; else each point hashes its four.
[[gnu::target("avx2")]] inline __m256 vnoise8(__m256 x, const LatticeRow& l, std::uint32_t seed,
                                             const CornerRows& corners) {
    const __m256 x0 = _mm256_floor_ps(x);
    const __m256 u = smooth8(_mm256_sub_ps(x, x0));
    const __m256i xi = whole8(x0);
    const __m256i first = _mm256_permutevar8x32_epi32(xi, _mm256_setzero_si256());
    const __m256i step = _mm256_sub_epi32(xi, first);
    const __m256i apart = _mm256_or_si256(_mm256_cmpgt_epi32(step, _mm256_set1_epi32(6)),
                                          _mm256_cmpgt_epi32(_mm256_setzero_si256(), step));
    __m256 a, b, c, d;
    if (_mm256_testz_si256(apart, apart)) {
        const std::int64_t at = static_cast<std::int64_t>(_mm256_cvtsi256_si32(xi)) - corners.base;
        __m256 top, bottom;
        if (at >= 0 && at + 8 <= corners.count) {
            top = _mm256_loadu_ps(corners.top + at);
            bottom = _mm256_loadu_ps(corners.bottom + at);
        } else {
            const __m256i columns = _mm256_add_epi32(first, _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            top = hash8(columns, l.yi, seed);
            bottom = hash8(columns, l.yn, seed);
        }
        const __m256i next = _mm256_add_epi32(step, _mm256_set1_epi32(1));
        a = _mm256_permutevar8x32_ps(top, step);
        b = _mm256_permutevar8x32_ps(top, next);
        c = _mm256_permutevar8x32_ps(bottom, step);
        d = _mm256_permutevar8x32_ps(bottom, next);
    } else {
        const __m256i xn = _mm256_add_epi32(xi, _mm256_set1_epi32(1));
        a = hash8(xi, l.yi, seed);
        b = hash8(xn, l.yi, seed);
        c = hash8(xi, l.yn, seed);
        d = hash8(xn, l.yn, seed);
    }
    const __m256 top = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), u));
    const __m256 bottom = _mm256_add_ps(c, _mm256_mul_ps(_mm256_sub_ps(d, c), u));
    return _mm256_add_ps(top, _mm256_mul_ps(_mm256_sub_ps(bottom, top), _mm256_set1_ps(l.v)));
}

[[gnu::target("avx2")]] std::size_t fractal_row_avx2(const float* xs, std::size_t count, float y, std::uint32_t seed,
                                                     float z, std::uint32_t octaves, float* out) {
    const std::uint32_t n = std::clamp<std::uint32_t>(octaves, 1, 10);
    const float z0 = std::floor(z);
    const __m256 k = _mm256_set1_ps(smooth(z - z0));
    const std::uint32_t layer = 7919u * static_cast<std::uint32_t>(to_i32(z0));
    const std::size_t whole = count / 8 * 8;
    if (whole == 0) return 0;
    // Each octave's corner table spans the lattice columns of the row's first and last points, the
    // same products and floors as the points' own; a table wider than the row is not made.
    struct Octave {
        LatticeRow lattice;
        std::uint32_t seed;
        CornerRows layers[2];
    };
    Octave steps[10];
    std::int64_t spans[10] = {};
    std::int32_t bases[10] = {};
    std::int64_t table = 0;
    float frequency = 1;
    for (std::uint32_t o = 0; o < n; ++o) {
        const std::int32_t lo = to_i32(std::floor(xs[0] * frequency));
        const std::int32_t hi = to_i32(std::floor(xs[whole - 1] * frequency));
        const std::int64_t span = (static_cast<std::int64_t>(hi) - lo + 8 + 7) / 8 * 8;
        if (span > 0 && span <= static_cast<std::int64_t>(count) + 64) {
            spans[o] = span;
            bases[o] = lo;
            table += span * 4;
        }
        steps[o].lattice = lattice_row(y * frequency);
        steps[o].seed = seed + 131u * o + layer;
        frequency *= 2.0f;
    }
    // Kept from row to row: every corner a row reads is filled before it is read.
    thread_local std::vector<float> corners;
    corners.resize(static_cast<std::size_t>(table));
    float* at = corners.data();
    for (std::uint32_t o = 0; o < n; ++o) {
        for (std::uint32_t l = 0; l < 2; ++l) {
            if (spans[o] == 0) continue;
            fill_corners(steps[o].layers[l], at, bases[o], spans[o], steps[o].lattice, steps[o].seed + 7919u * l);
            at += spans[o] * 2;
        }
    }
    std::size_t i = 0;
    for (; i < whole; i += 8) {
        const __m256 x = _mm256_loadu_ps(xs + i);
        __m256 sum = _mm256_setzero_ps();
        float norm = 0, amplitude = 1;
        frequency = 1;
        for (std::uint32_t o = 0; o < n; ++o) {
            const Octave& s = steps[o];
            const __m256 p = _mm256_mul_ps(x, _mm256_set1_ps(frequency));
            const __m256 a = vnoise8(p, s.lattice, s.seed, s.layers[0]);
            const __m256 b = vnoise8(p, s.lattice, s.seed + 7919u, s.layers[1]);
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
