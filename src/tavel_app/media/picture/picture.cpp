#include "tavel_app/media/picture/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include <immintrin.h>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "common/processor.h"
#include "raster-core/convert/frame_recycling.h"
#include "raster-core/convert/srgb.h"

namespace tavel_app::media::picture {

namespace {

using raster_core::frame::LinearFrame;

uint64_t ceil_half(uint64_t v) {
    return (v + 1) / 2;
}

int32_t fixed_coefficient(double value) {
    double scaled = std::round(value * 65536.0);
    if (std::isnan(scaled)) {
        return 0;
    }
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    if (scaled <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(scaled);
}

struct Conversion {
    int32_t crv, cgu, cgv, cbu;
    int32_t luma_factor;
    int32_t luma_offset;
};

Conversion conversion_for(const info::ColourInfo& colour) {
    double kr = 0.2126;
    double kb = 0.0722;
    if (colour.matrix == info::ColourMatrix::Bt601) {
        kr = 0.299;
        kb = 0.114;
    } else if (colour.matrix == info::ColourMatrix::Bt2020) {
        kr = 0.2627;
        kb = 0.0593;
    }
    double kg = 1.0 - kr - kb;
    double f = colour.full_range ? 1.0 : 1.1383928571428572;
    Conversion c{};
    c.crv = fixed_coefficient(2.0 * (1.0 - kr) * f);
    c.cbu = fixed_coefficient(2.0 * (1.0 - kb) * f);
    c.cgu = fixed_coefficient(2.0 * kb * (1.0 - kb) / kg * f);
    c.cgv = fixed_coefficient(2.0 * kr * (1.0 - kr) / kg * f);
    c.luma_factor = colour.full_range ? 65'536 : 76'309;
    c.luma_offset = colour.full_range ? 0 : 16;
    return c;
}

// The chroma terms of one Cb, Cr pair, rounding offset included, shared by the pair's two pixels.
struct ChromaTerms {
    int32_t blue, green, red;
};

[[gnu::always_inline]] inline ChromaTerms chroma_terms(const Conversion& c, uint8_t cb, uint8_t cr) {
    const int32_t u = static_cast<int32_t>(cb) - 128;
    const int32_t v = static_cast<int32_t>(cr) - 128;
    return {c.cbu * u + 32'768, 32'768 - (c.cgu * u + c.cgv * v), c.crv * v + 32'768};
}

[[gnu::always_inline]] inline uint32_t byte_of(int32_t v) {
    return v <= 0 ? 0u : (v >= 255 ? 255u : static_cast<uint32_t>(v));
}

// Blue, green, red, alpha 255 in memory order, as one little-endian word so a row is stored in
// whole vectors.
[[gnu::always_inline]] inline uint32_t bgra_word(const Conversion& c, uint8_t luma, const ChromaTerms& t) {
    const int32_t l = c.luma_factor * (static_cast<int32_t>(luma) - c.luma_offset);
    return byte_of((l + t.blue) >> 16) | byte_of((l + t.green) >> 16) << 8 | byte_of((l + t.red) >> 16) << 16 |
           0xFF00'0000u;
}

using BgraWord [[gnu::may_alias]] = uint32_t;
static_assert(std::endian::native == std::endian::little);

// One row, two pixels per chroma pair so the compiler turns the loop into vector code; an odd
// last pixel takes the pair after the last whole one.
template <uint64_t kChromaStep>
[[gnu::always_inline]] inline void convert_row_body(const Conversion& c, const uint8_t* __restrict y_row,
                                                    const uint8_t* __restrict cb_row,
                                                    const uint8_t* __restrict cr_row, uint8_t* __restrict out,
                                                    uint64_t w) {
    BgraWord* o = reinterpret_cast<BgraWord*>(out);
    const uint64_t pairs = w / 2;
    for (uint64_t i = 0; i < pairs; ++i) {
        const ChromaTerms t = chroma_terms(c, cb_row[i * kChromaStep], cr_row[i * kChromaStep]);
        o[2 * i] = bgra_word(c, y_row[2 * i], t);
        o[2 * i + 1] = bgra_word(c, y_row[2 * i + 1], t);
    }
    if (w % 2 != 0) {
        o[w - 1] = bgra_word(c, y_row[w - 1], chroma_terms(c, cb_row[pairs * kChromaStep], cr_row[pairs * kChromaStep]));
    }
}

using ConvertRow = void (*)(const Conversion&, const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint64_t);

template <uint64_t kChromaStep>
void convert_row(const Conversion& c, const uint8_t* y_row, const uint8_t* cb_row, const uint8_t* cr_row,
                 uint8_t* out, uint64_t w) {
    convert_row_body<kChromaStep>(c, y_row, cb_row, cr_row, out, w);
}

// One channel of eight pixels, (luma + the chroma term of each pixel's pair) >> 16, clamped as
// byte_of clamps it.
[[gnu::target("avx2")]] inline __m256i channel_avx2(__m256i luma, __m256i term, __m256i pairs) {
    const __m256i v = _mm256_srai_epi32(_mm256_add_epi32(luma, _mm256_permutevar8x32_epi32(term, pairs)), 16);
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// Eight pixels of one row: their luma terms and the chroma terms of their four pairs, each pair
// serving two pixels, to eight BGRA words.
[[gnu::target("avx2")]] inline __m256i bgra_words_avx2(__m256i luma, __m256i blue, __m256i green, __m256i red,
                                                      __m256i pairs) {
    return _mm256_or_si256(
        _mm256_or_si256(channel_avx2(luma, blue, pairs), _mm256_slli_epi32(channel_avx2(luma, green, pairs), 8)),
        _mm256_or_si256(_mm256_slli_epi32(channel_avx2(luma, red, pairs), 16),
                        _mm256_set1_epi32(static_cast<int>(0xFF00'0000u))));
}

// Sixteen pixels a step with the same 32-bit integer arithmetic as the plain loop, which takes
// the last few; the compiler's own vectors of that loop were several times slower.
template <uint64_t kChromaStep>
[[gnu::target("avx2")]] void convert_row_avx2(const Conversion& c, const uint8_t* y_row, const uint8_t* cb_row,
                                              const uint8_t* cr_row, uint8_t* out, uint64_t w) {
    const __m256i luma_factor = _mm256_set1_epi32(c.luma_factor);
    const __m256i luma_offset = _mm256_set1_epi32(c.luma_offset);
    const __m256i half = _mm256_set1_epi32(32'768);
    const __m256i centre = _mm256_set1_epi32(128);
    const __m256i cbu = _mm256_set1_epi32(c.cbu), cgu = _mm256_set1_epi32(c.cgu);
    const __m256i cgv = _mm256_set1_epi32(c.cgv), crv = _mm256_set1_epi32(c.crv);
    const __m256i first_pairs = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
    const __m256i last_pairs = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    uint64_t x = 0;
    for (; x + 16 <= w; x += 16) {
        __m256i u, v;
        if constexpr (kChromaStep == 2) {
            // Eight Cb, Cr pairs, each pair one 32-bit lane once widened to 16 bits a sample.
            const __m256i both = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb_row + x)));
            u = _mm256_and_si256(both, _mm256_set1_epi32(0xFFFF));
            v = _mm256_srli_epi32(both, 16);
        } else {
            u = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb_row + x / 2)));
            v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr_row + x / 2)));
        }
        u = _mm256_sub_epi32(u, centre);
        v = _mm256_sub_epi32(v, centre);
        const __m256i blue = _mm256_add_epi32(_mm256_mullo_epi32(cbu, u), half);
        const __m256i green =
            _mm256_sub_epi32(half, _mm256_add_epi32(_mm256_mullo_epi32(cgu, u), _mm256_mullo_epi32(cgv, v)));
        const __m256i red = _mm256_add_epi32(_mm256_mullo_epi32(crv, v), half);
        const __m128i luma_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y_row + x));
        const __m256i luma_first = _mm256_mullo_epi32(
            luma_factor, _mm256_sub_epi32(_mm256_cvtepu8_epi32(luma_bytes), luma_offset));
        const __m256i luma_last = _mm256_mullo_epi32(
            luma_factor, _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(luma_bytes, 8)), luma_offset));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x),
                            bgra_words_avx2(luma_first, blue, green, red, first_pairs));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 4 * x + 32),
                            bgra_words_avx2(luma_last, blue, green, red, last_pairs));
    }
    convert_row_body<kChromaStep>(c, y_row + x, cb_row + x / 2 * kChromaStep, cr_row + x / 2 * kChromaStep,
                                  out + 4 * x, w - x);
}

ConvertRow row_converter(uint64_t chroma_step) {
    const bool avx2 = common::has_avx2();
    if (chroma_step == 1) {
        return avx2 ? &convert_row_avx2<1> : &convert_row<1>;
    }
    return avx2 ? &convert_row_avx2<2> : &convert_row<2>;
}

// Bytes a plane must hold: the last row starts `rows - 1` strides in and needs `row_bytes`.
uint64_t needed(uint64_t rows, uint64_t stride, uint64_t row_bytes) {
    if (rows < 1) {
        return row_bytes;
    }
    unsigned __int128 total = static_cast<unsigned __int128>(rows - 1) * stride + row_bytes;
    return total > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                        : static_cast<uint64_t>(total);
}

// The box-average shrink of a BGRA picture. Output pixel (x, y) is the rounded mean of the source
// block [x·W/w, (x+1)·W/w) × [y·H/h, (y+1)·H/h): (sum + n/2) / n, n the block's pixel count. The
// source is BGRA rows, or 4:2:0 planes converted a row at a time as the sums need them (the bytes
// a whole conversion would give, without the whole converted picture).
struct FitSource {
    uint64_t width = 0;
    uint64_t height = 0;
    const uint8_t* bytes = nullptr;
    size_t stride = 0;
    const Yuv420View* yuv = nullptr;
    const Conversion* conversion = nullptr;
    ConvertRow convert = nullptr;
};

// Source row sy as BGRA bytes: in place, or converted into `scratch` (width × 4 bytes).
[[gnu::always_inline]] inline const uint8_t* source_row(const FitSource& from, uint64_t sy, uint8_t* scratch) {
    if (!from.yuv) {
        return from.bytes + sy * from.stride;
    }
    const Yuv420View& v = *from.yuv;
    const uint64_t chroma_at = (sy / 2) * v.chroma_stride;
    from.convert(*from.conversion, v.luma.data() + sy * v.luma_stride, v.cb.data() + chroma_at,
                 v.cr.data() + chroma_at, scratch, from.width);
    return scratch;
}

uint64_t block_start(uint64_t i, uint64_t source, uint64_t out) {
    return i * source / out;
}

// One output row through column sums of its source rows, then block sums along the row and one
// division per sample, in vectors. Sum holds a block's total and Real divides it exactly. With
// 32-bit sums and floats:
// the dividend (sum + n/2) stays below 256·n ≤ 2^24, so it is exact as a float, and a quotient
// below 256 is off by at most 255·2^-24 < 1/n, so truncating it gives the integer quotient. With
// 64-bit sums and doubles the same holds for any n below 2^45.
template <class Sum, class Real>
[[gnu::always_inline]] inline void fit_row_body(const FitSource& from, uint64_t y0, uint64_t y1,
                                                const uint64_t* __restrict columns, uint64_t out_w,
                                                Sum* __restrict column_sums, Sum* __restrict sums,
                                                Real* __restrict divisors, Sum* __restrict halves,
                                                uint8_t* __restrict scratch, uint8_t* __restrict out) {
    const uint64_t samples = from.width * 4;
    const uint8_t* first = source_row(from, y0, scratch);
    for (uint64_t i = 0; i < samples; ++i) {
        column_sums[i] = first[i];
    }
    for (uint64_t sy = y0 + 1; sy < y1; ++sy) {
        const uint8_t* row = source_row(from, sy, scratch);
        for (uint64_t i = 0; i < samples; ++i) {
            column_sums[i] += row[i];
        }
    }
    const Sum rows = static_cast<Sum>(y1 - y0);
    for (uint64_t x = 0; x < out_w; ++x) {
        const uint64_t x0 = columns[x];
        const uint64_t x1 = columns[x + 1];
        Sum s[4] = {column_sums[x0 * 4], column_sums[x0 * 4 + 1], column_sums[x0 * 4 + 2], column_sums[x0 * 4 + 3]};
        for (uint64_t sx = x0 + 1; sx < x1; ++sx) {
            for (int k = 0; k < 4; ++k) {
                s[k] += column_sums[sx * 4 + k];
            }
        }
        const Sum n = static_cast<Sum>(x1 - x0) * rows;
        for (int k = 0; k < 4; ++k) {
            sums[x * 4 + k] = s[k];
            divisors[x * 4 + k] = static_cast<Real>(n);
            halves[x * 4 + k] = n / 2;
        }
    }
    using Signed = std::make_signed_t<Sum>;
    for (uint64_t i = 0; i < out_w * 4; ++i) {
        const Real dividend = static_cast<Real>(static_cast<Signed>(sums[i] + halves[i]));
        out[i] = static_cast<uint8_t>(static_cast<Signed>(dividend / divisors[i]));
    }
}

template <class Sum, class Real>
using FitRow = void (*)(const FitSource&, uint64_t, uint64_t, const uint64_t*, uint64_t, Sum*, Sum*, Real*, Sum*,
                        uint8_t*, uint8_t*);

template <class Sum, class Real>
void fit_row(const FitSource& from, uint64_t y0, uint64_t y1, const uint64_t* columns, uint64_t out_w,
             Sum* column_sums, Sum* sums, Real* divisors, Sum* halves, uint8_t* scratch, uint8_t* out) {
    fit_row_body<Sum, Real>(from, y0, y1, columns, out_w, column_sums, sums, divisors, halves, scratch, out);
}

template <class Sum, class Real>
[[gnu::target("avx2")]] void fit_row_avx2(const FitSource& from, uint64_t y0, uint64_t y1, const uint64_t* columns,
                                          uint64_t out_w, Sum* column_sums, Sum* sums, Real* divisors, Sum* halves,
                                          uint8_t* scratch, uint8_t* out) {
    fit_row_body<Sum, Real>(from, y0, y1, columns, out_w, column_sums, sums, divisors, halves, scratch, out);
}

template <class Sum, class Real>
void fit_rows(const FitSource& from, uint64_t out_w, uint64_t out_h, const std::vector<uint64_t>& columns,
              uint8_t* out) {
    const FitRow<Sum, Real> row = common::has_avx2() ? &fit_row_avx2<Sum, Real> : &fit_row<Sum, Real>;
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, out_h), [&](const tbb::blocked_range<uint64_t>& rows) {
        std::vector<Sum> column_sums(static_cast<size_t>(from.width * 4));
        std::vector<Sum> sums(static_cast<size_t>(out_w * 4));
        std::vector<Sum> halves(static_cast<size_t>(out_w * 4));
        std::vector<Real> divisors(static_cast<size_t>(out_w * 4));
        std::vector<uint8_t> scratch(from.yuv ? static_cast<size_t>(from.width * 4) : 0);
        for (uint64_t y = rows.begin(); y != rows.end(); ++y) {
            const uint64_t y0 = block_start(y, from.height, out_h);
            const uint64_t y1 = std::max(block_start(y + 1, from.height, out_h), y0 + 1);
            row(from, y0, y1, columns.data(), out_w, column_sums.data(), sums.data(), divisors.data(),
                halves.data(), scratch.data(), out + y * out_w * 4);
        }
    });
}

// Blocks of exactly 2 × 2 pixels (a 4K picture on a 1080p sequence): each sample is
// (sum + 2) / 4, the value fit_row_body gives such a block. The plain form, the reference.
void half_row(const uint8_t* __restrict r0, const uint8_t* __restrict r1, uint64_t out_w, uint8_t* __restrict out) {
    for (uint64_t x = 0; x < out_w; ++x) {
        for (uint64_t k = 0; k < 4; ++k) {
            const uint32_t sum = uint32_t{r0[8 * x + k]} + r0[8 * x + 4 + k] + r1[8 * x + k] + r1[8 * x + 4 + k];
            out[4 * x + k] = static_cast<uint8_t>((sum + 2) >> 2);
        }
    }
}

// Eight source pixels of both rows a step, summed in 16 bits, into four output pixels.
[[gnu::target("avx2")]] void half_row_avx2(const uint8_t* r0, const uint8_t* r1, uint64_t out_w, uint8_t* out) {
    const __m256i two = _mm256_set1_epi16(2);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 3, 6, 7);
    uint64_t x = 0;
    for (; x + 4 <= out_w; x += 4) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + 8 * x));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r1 + 8 * x));
        // Pixels 0 to 3 and 4 to 7 of both rows, 16 bits a sample; each 128-bit half holds two.
        const __m256i low = _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(a)),
                                             _mm256_cvtepu8_epi16(_mm256_castsi256_si128(b)));
        const __m256i high = _mm256_add_epi16(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(a, 1)),
                                              _mm256_cvtepu8_epi16(_mm256_extracti128_si256(b, 1)));
        // Each half's two pixels added: the block sums of pixels 0+1, 2+3 (low) and 4+5, 6+7 (high).
        const __m256i low_pairs = _mm256_add_epi16(low, _mm256_srli_si256(low, 8));
        const __m256i high_pairs = _mm256_add_epi16(high, _mm256_srli_si256(high, 8));
        const __m256i sums = _mm256_unpacklo_epi64(low_pairs, high_pairs);  // blocks 0, 2 | 1, 3
        const __m256i means = _mm256_srli_epi16(_mm256_add_epi16(sums, two), 2);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(means, means), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * x), _mm256_castsi256_si128(bytes));
    }
    half_row(r0 + 8 * x, r1 + 8 * x, out_w - x, out + 4 * x);
}

void fit_halves(const FitSource& from, uint64_t out_w, uint64_t out_h, uint8_t* out) {
    const auto row = common::has_avx2() ? &half_row_avx2 : &half_row;
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, out_h), [&](const tbb::blocked_range<uint64_t>& rows) {
        std::vector<uint8_t> scratch(from.yuv ? static_cast<size_t>(from.width * 8) : 0);
        for (uint64_t y = rows.begin(); y != rows.end(); ++y) {
            const uint8_t* r0 = source_row(from, 2 * y, scratch.data());
            const uint8_t* r1 = source_row(from, 2 * y + 1, scratch.data() + scratch.size() / 2);
            row(r0, r1, out_w, out + y * out_w * 4);
        }
    });
}

// The output is never larger than the source on either side, so the blocks tile the source.
void fit_box_averages(const FitSource& from, uint64_t out_w, uint64_t out_h, uint8_t* out) {
    if (from.width == 2 * out_w && from.height == 2 * out_h) {
        fit_halves(from, out_w, out_h, out);
        return;
    }
    std::vector<uint64_t> columns(static_cast<size_t>(out_w + 1));
    for (uint64_t x = 0; x <= out_w; ++x) {
        columns[x] = block_start(x, from.width, out_w);
    }
    // The largest block: every block is at most one pixel wider and taller than the smallest.
    const uint64_t block_w = from.width / out_w + 1;
    const uint64_t block_h = from.height / out_h + 1;
    if (block_w * block_h <= 65'536) {
        fit_rows<uint32_t, float>(from, out_w, out_h, columns, out);
    } else {
        fit_rows<uint64_t, double>(from, out_w, out_h, columns, out);
    }
}

// Whole b × b blocks of 4:2:0 planes, b a power of two from 2, the sides multiples of b: each
// output pixel converts the rounded mean of its block's luma and of the (b/2)² chroma pairs that
// serve the block, as a scaler working on the planes does. The conversion is affine before it
// clips, so this is the mean of the converted pixels but for rounding and where they clip.
struct PlanesFit {
    const Yuv420View* view = nullptr;
    const Conversion* conversion = nullptr;
    uint32_t shift = 1;  // b = 2^shift
    uint64_t out_w = 0;
};

[[gnu::always_inline]] inline void planes_fit_row_body(const PlanesFit& fit, uint64_t y, uint32_t* __restrict luma,
                                                       uint32_t* __restrict cb, uint32_t* __restrict cr,
                                                       uint8_t* __restrict out) {
    const Yuv420View& v = *fit.view;
    const uint64_t b = uint64_t{1} << fit.shift;
    const uint64_t w = fit.out_w * b;
    const uint64_t half = b / 2;
    const uint64_t chroma_w = w / 2;
    const uint64_t step = v.chroma_step;
    const uint8_t* first = v.luma.data() + y * b * v.luma_stride;
    for (uint64_t i = 0; i < w; ++i) {
        luma[i] = first[i];
    }
    for (uint64_t r = 1; r < b; ++r) {
        const uint8_t* row = first + r * v.luma_stride;
        for (uint64_t i = 0; i < w; ++i) {
            luma[i] += row[i];
        }
    }
    const uint64_t chroma_at = y * half * v.chroma_stride;
    for (uint64_t j = 0; j < chroma_w; ++j) {
        cb[j] = v.cb[chroma_at + j * step];
        cr[j] = v.cr[chroma_at + j * step];
    }
    for (uint64_t r = 1; r < half; ++r) {
        const uint8_t* cb_row = v.cb.data() + chroma_at + r * v.chroma_stride;
        const uint8_t* cr_row = v.cr.data() + chroma_at + r * v.chroma_stride;
        for (uint64_t j = 0; j < chroma_w; ++j) {
            cb[j] += cb_row[j * step];
            cr[j] += cr_row[j * step];
        }
    }
    const uint32_t luma_shift = 2 * fit.shift;
    const uint32_t chroma_shift = 2 * (fit.shift - 1);
    const uint32_t luma_half = (uint32_t{1} << luma_shift) / 2;
    const uint32_t chroma_half = (uint32_t{1} << chroma_shift) / 2;
    BgraWord* o = reinterpret_cast<BgraWord*>(out);
    for (uint64_t x = 0; x < fit.out_w; ++x) {
        uint32_t l = 0, u = 0, vv = 0;
        for (uint64_t k = 0; k < b; ++k) {
            l += luma[x * b + k];
        }
        for (uint64_t k = 0; k < half; ++k) {
            u += cb[x * half + k];
            vv += cr[x * half + k];
        }
        const auto mean = [](uint32_t sum, uint32_t rounding, uint32_t by) {
            return static_cast<uint8_t>((sum + rounding) >> by);
        };
        o[x] = bgra_word(*fit.conversion, mean(l, luma_half, luma_shift),
                         chroma_terms(*fit.conversion, mean(u, chroma_half, chroma_shift),
                                      mean(vv, chroma_half, chroma_shift)));
    }
}

// Halves, the common case (4K on a 1080p sequence): one chroma pair a pixel, in the form the
// compiler turns into vector code.
template <uint64_t kChromaStep>
[[gnu::always_inline]] inline void planes_half_row_body(const PlanesFit& fit, uint64_t y, uint8_t* __restrict out) {
    const Yuv420View& v = *fit.view;
    const uint8_t* __restrict r0 = v.luma.data() + 2 * y * v.luma_stride;
    const uint8_t* __restrict r1 = r0 + v.luma_stride;
    const uint8_t* __restrict cb = v.cb.data() + y * v.chroma_stride;
    const uint8_t* __restrict cr = v.cr.data() + y * v.chroma_stride;
    const Conversion& c = *fit.conversion;
    BgraWord* o = reinterpret_cast<BgraWord*>(out);
    for (uint64_t x = 0; x < fit.out_w; ++x) {
        const uint32_t sum = uint32_t{r0[2 * x]} + r0[2 * x + 1] + r1[2 * x] + r1[2 * x + 1];
        o[x] = bgra_word(c, static_cast<uint8_t>((sum + 2) >> 2),
                         chroma_terms(c, cb[x * kChromaStep], cr[x * kChromaStep]));
    }
}

void planes_fit_row(const PlanesFit& fit, uint64_t y, uint32_t* luma, uint32_t* cb, uint32_t* cr, uint8_t* out) {
    if (fit.shift == 1) {
        return fit.view->chroma_step == 2 ? planes_half_row_body<2>(fit, y, out) : planes_half_row_body<1>(fit, y, out);
    }
    planes_fit_row_body(fit, y, luma, cb, cr, out);
}

[[gnu::target("avx2")]] void planes_fit_row_avx2(const PlanesFit& fit, uint64_t y, uint32_t* luma, uint32_t* cb,
                                                 uint32_t* cr, uint8_t* out) {
    if (fit.shift == 1) {
        return fit.view->chroma_step == 2 ? planes_half_row_body<2>(fit, y, out) : planes_half_row_body<1>(fit, y, out);
    }
    planes_fit_row_body(fit, y, luma, cb, cr, out);
}

// The power-of-two block side b (as its exponent) that shrinks w × h to exactly out_w × out_h,
// when there is one and every block is served by whole chroma pairs; sums stay within 32 bits
// below b = 2^11.
std::optional<uint32_t> planes_fit_shift(uint64_t w, uint64_t h, uint64_t out_w, uint64_t out_h) {
    if (out_w == 0 || out_h == 0 || w % out_w != 0 || h % out_h != 0 || w / out_w != h / out_h) {
        return std::nullopt;
    }
    const uint64_t b = w / out_w;
    if (b < 2 || b > 1024 || !std::has_single_bit(b)) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(std::countr_zero(b));
}

void fit_planes(const PlanesFit& fit, uint64_t out_h, uint8_t* out) {
    const auto row = common::has_avx2() ? &planes_fit_row_avx2 : &planes_fit_row;
    const uint64_t w = fit.out_w << fit.shift;
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, out_h), [&](const tbb::blocked_range<uint64_t>& rows) {
        std::vector<uint32_t> luma(static_cast<size_t>(w)), cb(static_cast<size_t>(w / 2)), cr(static_cast<size_t>(w / 2));
        for (uint64_t y = rows.begin(); y != rows.end(); ++y) {
            row(fit, y, luma.data(), cb.data(), cr.data(), out + y * fit.out_w * 4);
        }
    });
}

std::array<uint8_t, 8193> make_srgb_byte_table() {
    std::array<uint8_t, 8193> table{};
    for (int i = 0; i < 8192; ++i) {
        float root = static_cast<float>(i) / 8192.0f;
        float v = root * root;
        float s = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
        float b = std::clamp(s * 255.0f + 0.5f, 0.0f, 255.0f);
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(b);
    }
    table[8192] = 255;
    return table;
}

const std::array<uint8_t, 8193>& srgb_byte_table() {
    static const std::array<uint8_t, 8193> table = make_srgb_byte_table();
    return table;
}

uint8_t encode_colour(float sample, float inverse_alpha, const std::array<uint8_t, 8193>& table) {
    float c = sample * inverse_alpha;
    if (!(c > 0.0f)) {
        return table[0];
    }
    c = std::min(c, 1.0f);
    float index = std::floor(std::sqrt(c) * 8192.0f + 0.5f);
    return table[static_cast<size_t>(std::min(index, 8192.0f))];
}

// The plane, handed to give_back (when there is one) once its last holder lets go.
std::shared_ptr<const std::vector<uint8_t>> shared_plane(
    std::vector<uint8_t> bytes, std::function<void(std::vector<uint8_t>)> give_back) {
    if (!give_back) {
        return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    }
    return std::shared_ptr<const std::vector<uint8_t>>(
        new std::vector<uint8_t>(std::move(bytes)),
        [give_back = std::move(give_back)](const std::vector<uint8_t>* p) {
            // Nothing holds it any more, and it was made changeable here.
            auto* held = const_cast<std::vector<uint8_t>*>(p);
            give_back(std::move(*held));
            delete held;
        });
}

}  // namespace

std::shared_ptr<const std::vector<uint8_t>> share_recycled_plane(std::vector<uint8_t> bytes) {
    return shared_plane(std::move(bytes), raster_core::convert::recycle_bytes);
}

std::expected<Picture, MediaError> Picture::from_bgra8(uint32_t width, uint32_t height,
                                                       std::vector<uint8_t> data) {
    return from_bgra8(width, height, std::move(data), {});
}

std::expected<Picture, MediaError> Picture::from_bgra8(uint32_t width, uint32_t height, std::vector<uint8_t> data,
                                                       std::function<void(std::vector<uint8_t>)> give_back) {
    uint64_t needed_bytes = static_cast<uint64_t>(height) * width * 4;
    if (data.size() < needed_bytes) {
        return std::unexpected(MediaError::invalid("the picture data is shorter than its size"));
    }
    Picture picture;
    picture.planes.push_back(
        {shared_plane(std::move(data), std::move(give_back)), static_cast<size_t>(width) * 4});
    picture.width = width;
    picture.height = height;
    picture.format = PixelFormat::Bgra8;
    return picture;
}

namespace {

// The planes of an NV12 picture as a 4:2:0 view, checked as yuv420_to_bgra checks a view.
std::expected<Yuv420View, MediaError> nv12_planes(const Picture& picture) {
    if (picture.planes.size() < 2 || !picture.planes[0].data || !picture.planes[1].data) {
        return std::unexpected(MediaError::invalid("an NV12 picture needs two planes"));
    }
    const uint64_t w = picture.width;
    const uint64_t h = picture.height;
    const PicturePlane& luma = picture.planes[0];
    const PicturePlane& chroma = picture.planes[1];
    if (luma.data->size() < needed(h, luma.stride, w) ||
        chroma.data->size() < needed(h < 2 ? 0 : ceil_half(h), chroma.stride, 2 * ceil_half(w))) {
        return std::unexpected(MediaError::invalid("the NV12 planes are shorter than the picture"));
    }
    const std::span<const uint8_t> uv(*chroma.data);
    return Yuv420View{picture.width, picture.height, std::span<const uint8_t>(*luma.data), luma.stride,
                      uv, uv.empty() ? uv : uv.subspan(1), chroma.stride, 2};
}

std::expected<void, MediaError> check_planes(const Yuv420View& view) {
    const uint64_t w = view.width;
    const uint64_t h = view.height;
    const uint64_t step = view.chroma_step;
    const uint64_t chroma_rows = h < 2 ? 0 : ceil_half(h);
    // The last Cr sample of a row lies step × (⌈w/2⌉ - 1) bytes after the row's start in its span.
    const uint64_t chroma_row_bytes = w == 0 ? 0 : step * (ceil_half(w) - 1) + 1;
    if ((step != 1 && step != 2) || view.luma.size() < needed(h, view.luma_stride, w) ||
        view.cb.size() < needed(chroma_rows, view.chroma_stride, chroma_row_bytes) ||
        view.cr.size() < needed(chroma_rows, view.chroma_stride, chroma_row_bytes)) {
        return std::unexpected(MediaError::invalid("the picture's planes are shorter than the picture"));
    }
    return {};
}

}  // namespace

std::expected<Picture, MediaError> nv12_to_bgra(const Picture& picture, const info::ColourInfo& colour) {
    if (picture.format == PixelFormat::Bgra8) {
        return picture;
    }
    auto view = nv12_planes(picture);
    if (!view) {
        return std::unexpected(view.error());
    }
    return yuv420_to_bgra(*view, colour);
}

std::expected<Picture, MediaError> yuv420_to_bgra(const Yuv420View& view, const info::ColourInfo& colour) {
    if (auto checked = check_planes(view); !checked) {
        return std::unexpected(checked.error());
    }
    const uint64_t w = view.width;
    const uint64_t h = view.height;
    const uint64_t step = view.chroma_step;
    const Conversion c = conversion_for(colour);
    // Every byte is written below, so the storage of a picture passed before serves as it is.
    std::vector<uint8_t> out = raster_core::convert::bytes_to_overwrite(static_cast<size_t>(w * 4 * h));
    const ConvertRow convert = row_converter(step);
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, h), [&](const tbb::blocked_range<uint64_t>& rows) {
        for (uint64_t y = rows.begin(); y != rows.end(); ++y) {
            const uint64_t chroma_at = (y / 2) * view.chroma_stride;
            convert(c, view.luma.data() + y * view.luma_stride, view.cb.data() + chroma_at,
                    view.cr.data() + chroma_at, out.data() + y * w * 4, w);
        }
    });
    return Picture::from_bgra8(view.width, view.height, std::move(out), raster_core::convert::recycle_bytes);
}

std::expected<Picture, MediaError> nv12_to_bgra_fitted(const Picture& picture, uint32_t max_width,
                                                       uint32_t max_height, const info::ColourInfo& colour,
                                                       Nv12Averaging averaging) {
    std::optional<Yuv420View> yuv;
    if (picture.format != PixelFormat::Bgra8) {
        auto view = nv12_planes(picture);
        if (!view) {
            return std::unexpected(view.error());
        }
        if (auto checked = check_planes(*view); !checked) {
            return std::unexpected(checked.error());
        }
        yuv = *view;
    }
    const uint32_t width = picture.width;
    const uint32_t height = picture.height;
    if (width == 0 || height == 0) {
        return nv12_to_bgra(picture, colour);  // nothing to average
    }
    double sx = static_cast<double>(max_width) / static_cast<double>(width);
    double sy = static_cast<double>(max_height) / static_cast<double>(height);
    double s = std::isnan(sx) ? (std::isnan(sy) ? 1.0 : sy) : (std::isnan(sy) ? sx : std::min(sx, sy));
    s = std::min(s, 1.0);
    auto side = [s](uint32_t length) {
        double v = std::round(static_cast<double>(length) * s);
        uint64_t n = !(v > 0.0) ? 0 : (v >= 4294967295.0 ? 4294967295u : static_cast<uint64_t>(v));
        return static_cast<uint32_t>(std::max<uint64_t>(n, 1));
    };
    const uint32_t out_w = side(width);
    const uint32_t out_h = side(height);
    if (out_w == width && out_h == height) {
        return nv12_to_bgra(picture, colour);
    }
    const Conversion c = conversion_for(colour);
    if (yuv && averaging == Nv12Averaging::Planes) {
        if (const auto shift = planes_fit_shift(width, height, out_w, out_h)) {
            std::vector<uint8_t> out = raster_core::convert::bytes_to_overwrite(static_cast<size_t>(out_w) * out_h * 4);
            fit_planes(PlanesFit{&*yuv, &c, *shift, out_w}, out_h, out.data());
            return Picture::from_bgra8(out_w, out_h, std::move(out), raster_core::convert::recycle_bytes);
        }
    }
    FitSource from{width, height};
    if (yuv) {
        from.yuv = &*yuv;
        from.conversion = &c;
        from.convert = row_converter(yuv->chroma_step);
    } else {
        const PicturePlane* plane = picture.planes.empty() ? nullptr : &picture.planes[0];
        if (!plane || !plane->data || plane->stride < uint64_t{width} * 4 ||
            plane->data->size() < needed(height, plane->stride, uint64_t{width} * 4)) {
            return std::unexpected(MediaError::invalid("the picture data is shorter than its size"));
        }
        from.bytes = plane->data->data();
        from.stride = plane->stride;
    }
    // Every byte is written below, so the storage of a picture passed before serves as it is.
    std::vector<uint8_t> out = raster_core::convert::bytes_to_overwrite(static_cast<size_t>(out_w) * out_h * 4);
    fit_box_averages(from, out_w, out_h, out.data());
    return Picture::from_bgra8(out_w, out_h, std::move(out), raster_core::convert::recycle_bytes);
}

MediaPicture downscale_picture(MediaPicture picture, uint32_t limit) {
    const LinearFrame& frame = *picture.pixels;
    limit = std::max<uint32_t>(limit, 1);
    if (frame.width <= limit) {
        return picture;
    }
    const uint64_t b = (frame.width + limit - 1) / limit;
    const uint64_t out_w = std::max<uint64_t>(frame.width / b, 1);
    const uint64_t out_h = std::max<uint64_t>(frame.height / b, 1);
    const uint64_t channels = frame.channels;
    if (channels < 4 || frame.height == 0 || frame.pixels.size() / channels < frame.width * frame.height) {
        return picture;
    }
    LinearFrame small;
    small.width = out_w;
    small.height = out_h;
    small.channels = 4;
    small.pixels.assign(static_cast<size_t>(out_w * out_h * 4), 0.0f);
    const float divisor = static_cast<float>(b * b);
    for (uint64_t y = 0; y < out_h; ++y) {
        for (uint64_t x = 0; x < out_w; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (uint64_t j = 0; j < b; ++j) {
                uint64_t sy = std::min(y * b + j, frame.height - 1);
                for (uint64_t k = 0; k < b; ++k) {
                    uint64_t sx = std::min(x * b + k, frame.width - 1);
                    const float* s = &frame.pixels[static_cast<size_t>((sy * frame.width + sx) * channels)];
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += s[c];
                    }
                }
            }
            float* o = &small.pixels[static_cast<size_t>((y * out_w + x) * 4)];
            for (int c = 0; c < 4; ++c) {
                o[c] = sum[c] / divisor;
            }
        }
    }
    auto hashed = raster_core::convert::content_hash(std::move(small));
    if (!hashed) {
        return picture;
    }
    return std::move(*hashed);
}

std::vector<uint8_t> picture_to_bgra8(const LinearFrame& frame) {
    const auto& table = srgb_byte_table();
    const uint64_t w = frame.width;
    const uint64_t h = frame.height;
    std::vector<uint8_t> out(static_cast<size_t>(w * 4 * h), 0);
    if (frame.channels != 4 || w == 0 || frame.pixels.size() / 4 < w * h) {
        return raster_core::convert::to_bgra8(frame);
    }
    tbb::parallel_for(tbb::blocked_range<uint64_t>(0, h), [&](const tbb::blocked_range<uint64_t>& rows) {
        for (uint64_t y = rows.begin(); y != rows.end(); ++y) {
            const float* s = frame.pixels.data() + y * w * 4;
            uint8_t* o = out.data() + y * w * 4;
            for (uint64_t x = 0; x < w; ++x, s += 4, o += 4) {
                float a = s[3] > 0.0f ? std::min(s[3], 1.0f) : 0.0f;  // NaN counts as 0
                if (a <= 0.0f) {
                    o[0] = o[1] = o[2] = o[3] = 0;
                    continue;
                }
                float inverse = 1.0f / a;
                o[0] = encode_colour(s[2], inverse, table);
                o[1] = encode_colour(s[1], inverse, table);
                o[2] = encode_colour(s[0], inverse, table);
                o[3] = static_cast<uint8_t>(std::clamp(a * 255.0f + 0.5f, 0.0f, 255.0f));
            }
        }
    });
    return out;
}

}  // namespace tavel_app::media::picture
