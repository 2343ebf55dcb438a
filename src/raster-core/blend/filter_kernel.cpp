#include "raster-core/blend/filter_kernel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include <tbb/enumerable_thread_specific.h>
#include <tbb/task_arena.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/fatal.h"
#include "common/processor.h"
#include "raster-core/blend/blend.h"
#include "raster-core/blend/blur.h"
#include "raster-core/blend/parallel_rows.h"

namespace raster_core::blend {
namespace {

using frame::LinearFrame;

// Lines of at least this many samples take the sheared running sums.
constexpr std::size_t kDirectionalShearFrom = 12;

// A clamp that always lands in [lo, max(lo, hi)]: a bound that is not a number (a pixel with a
// not-a-number alpha) or lies below lo collapses to lo, and a value that is not a number gives lo.
float clamp_to(float v, float lo, float hi) {
    if (!(hi >= lo)) {
        hi = lo;
    }
    if (!(v >= lo)) {
        return lo;
    }
    return v <= hi ? v : hi;
}

// An alpha used as a bound: not a number counts as transparent.
float bound_alpha(float a) {
    return std::isnan(a) ? 0.0f : a;
}

// Whether none of the values is an infinity or not a number (their exponent bits not all set).
bool finite_values(const float* v, std::size_t count) {
    std::uint32_t all_set = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t e = std::bit_cast<std::uint32_t>(v[i]) & 0x7f800000u;
        all_set |= e == 0x7f800000u ? 1u : 0u;
    }
    return all_set == 0;
}

std::int64_t floor_index(float v) {
    return static_cast<std::int64_t>(std::floor(v));
}

std::size_t ceil_count(float v) {
    const float c = std::ceil(v);
    if (!(c > 0.0f)) {
        return 0;
    }
    return c >= 1.0e9f ? std::size_t{1000000000} : static_cast<std::size_t>(c);
}

// sample_bilinear of a frame already checked.
std::array<float, 4> sample_held(const LinearFrame& frame, float x, float y) {
    std::array<float, 4> out{};
    if (frame.width == 0 || frame.height == 0) {
        return out;
    }
    const std::size_t ch = static_cast<std::size_t>(frame.channels);
    x = clamp_to(x, 0.0f, static_cast<float>(frame.width - 1));
    y = clamp_to(y, 0.0f, static_cast<float>(frame.height - 1));
    // The float of the last index may round past it on very wide frames: the indices stay inside.
    const std::int64_t last_x = static_cast<std::int64_t>(frame.width) - 1;
    const std::int64_t last_y = static_cast<std::int64_t>(frame.height) - 1;
    const std::int64_t x0 = std::min(floor_index(x), last_x);
    const std::int64_t y0 = std::min(floor_index(y), last_y);
    const std::int64_t x1 = std::min<std::int64_t>(x0 + 1, last_x);
    const std::int64_t y1 = std::min<std::int64_t>(y0 + 1, last_y);
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const auto px = [&](std::int64_t px_x, std::int64_t px_y) {
        return frame.pixels.data() +
               frame.index(static_cast<std::uint64_t>(px_x), static_cast<std::uint64_t>(px_y));
    };
    const float* a = px(x0, y0);
    const float* b = px(x1, y0);
    const float* c = px(x0, y1);
    const float* d = px(x1, y1);
    for (std::size_t i = 0; i < ch; ++i) {
        const float top = a[i] + (b[i] - a[i]) * fx;
        const float bottom = c[i] + (d[i] - c[i]) * fx;
        out[i] = top + (bottom - top) * fy;
    }
    return out;
}

// The directional blur's samples expressed along its main axis: "columns" run along the axis the
// line advances on most (x when |cos| >= |sin|), "rows" across it, both as strides into the
// frame, so the steep case needs no transposed copy.
struct LineAxes {
    std::size_t columns, rows;            // counts
    std::size_t column_step, row_step;    // strides in values
};

double tent(double v) {
    v = std::fabs(v);
    return v < 1.0 ? 1.0 - v : 0.0;
}

std::atomic<bool> wide_allowed{true};

// The bilinear tent widened by a unit-area tent of half-width h: the rows a column's samples reach
// when they sit up to h rows off the line on either side, at the four rows from the one below the
// line's height, which lies fr (0 <= fr < 1) above the second. The closed form is the second
// difference in both widths of max(z, 0)^3 / 6 at z = i - 1 - fr: taken first across h for the
// six heights the four rows share, then across the rows.
void cross_weights(double fr, double h, float (&g)[4]) {
    if (h < 1.0e-4) {
        for (int i = 0; i < 4; ++i)
            g[i] = static_cast<float>(tent(static_cast<double>(i - 1) - fr));
        return;
    }
    // Without a branch: which of the terms are zero changes from column to column, and a build of
    // the weights for every column of a frame went mostly on mispredicted branches.
    // The sixth and the square of h are taken out of the sums and applied once, by multiplying.
    const auto cube = [](double v) {
        const double p = std::max(v, 0.0);
        return p * p * p;
    };
    double d[6];  // at u = m - fr, m = -2 .. 3
    for (int m = 0; m < 6; ++m) {
        const double u = static_cast<double>(m - 2) - fr;
        d[m] = cube(u + h) - 2.0 * cube(u) + cube(u - h);
    }
    const double scale = 1.0 / (6.0 * h * h);
    for (int i = 0; i < 4; ++i)
        g[i] = static_cast<float>(std::max((d[i + 2] - 2.0 * d[i + 1] + d[i]) * scale, 0.0));
}

// Sheared rows are worked in bands of this many. The frame rows a band reads are first gathered
// column by column into a buffer of its own, so that the sums walk contiguous memory instead of
// a diagonal of the frame, and the band's pixels go back to the frame in its own order. Each
// column gathers four rows more than the band's, and a band's columns run the line's reach beyond
// its rows' pixels, so taller bands share both among more rows; past 32 their buffers outgrow
// the caches (a 1080p frame took least time at 32, against 16, 24, 48 and 64).
constexpr std::int64_t kBand = 32;

// A band's gathered rows: for each column from c0, the kBand + 4 rows the band's sheared rows
// read (sheared row i reads rows i to i + 4), and for each column from cmin the weights of those
// five rows, [row][phase].
struct BandRows {
    const float* gathered;  // [column][row][channel]
    std::size_t channels;
    std::int64_t c0;
    const float* weights;
    std::size_t phases;
    std::int64_t cmin;

    static constexpr std::size_t kRows = static_cast<std::size_t>(kBand) + 4;

    void rows_of(std::int64_t i, std::int64_t c, const float* p[5]) const {
        p[0] = gathered + (static_cast<std::size_t>(c - c0) * kRows + static_cast<std::size_t>(i)) * channels;
        for (std::size_t k = 1; k < 5; ++k)
            p[k] = p[k - 1] + channels;
    }
};

constexpr std::int64_t kGatherAhead = 16;  // columns

// Gathers, for the band whose first sheared row is r0, the rows from r0 + base[c] of columns
// clo..chi (held at the frame's edges) into g, [column][row][channel]; columns up to ahead_last
// may be asked for early.
template <std::size_t CH>
void gather_band(const float* src, std::size_t column_step, std::size_t row_step, std::int64_t columns,
                 std::int64_t rows, const std::int64_t* base, std::int64_t cmin, std::int64_t r0,
                 std::int64_t clo, std::int64_t chi, std::int64_t ahead_last, float* g) {
    constexpr std::int64_t n = static_cast<std::int64_t>(BandRows::kRows);
    for (std::int64_t c = clo; c <= chi; ++c, g += n * CH) {
        const float* col = src + static_cast<std::size_t>(std::clamp<std::int64_t>(c, 0, columns - 1)) * column_step;
        const std::int64_t b = r0 + base[c - cmin];
        if (b >= 0 && b + n <= rows) {
            const float* p = col + static_cast<std::size_t>(b) * row_step;
            if (row_step == CH) {
                std::copy_n(p, static_cast<std::size_t>(n) * CH, g);
                continue;
            }
            // Down a column the processor does not fetch ahead by itself: the rows of the
            // column a few cache lines on are asked for once per line.
            const std::int64_t ahead = c + kGatherAhead;
            if ((c & 3) == 0 && ahead <= ahead_last && ahead < columns) {
                const std::int64_t ba = std::clamp<std::int64_t>(r0 + base[ahead - cmin], 0, rows - n);
                const char* q =
                    reinterpret_cast<const char*>(src + static_cast<std::size_t>(ahead) * column_step +
                                                  static_cast<std::size_t>(ba) * row_step);
                for (std::int64_t j = 0; j < n; ++j, q += row_step * sizeof(float))
                    __builtin_prefetch(q);
            }
            for (std::int64_t j = 0; j < n; ++j, p += row_step)
                std::copy_n(p, CH, g + j * CH);
            continue;
        }
        for (std::int64_t j = 0; j < n; ++j) {
            std::copy_n(
                col + static_cast<std::size_t>(std::clamp<std::int64_t>(b + j, 0, rows - 1)) * row_step, CH,
                g + j * CH);
        }
    }
}

// Sheared row i of a band in columns clo..chi: for each column, [channel][phase].
template <std::size_t CH>
void cross_row(const BandRows& cr, std::int64_t i, std::int64_t clo, std::int64_t chi, float* t) {
    const std::size_t phases = cr.phases;
    for (std::int64_t c = clo; c <= chi; ++c, t += CH * phases) {
        const float* p[5];
        cr.rows_of(i, c, p);
        const float* g = cr.weights + static_cast<std::size_t>(c - cr.cmin) * 5 * phases;
        for (std::size_t k = 0; k < CH; ++k) {
            for (std::size_t q = 0; q < phases; ++q) {
                float a = g[q] * p[0][k];
                for (std::size_t r = 1; r < 5; ++r)
                    a = a + g[r * phases + q] * p[r][k];
                t[k * phases + q] = a;
            }
        }
    }
}

#if defined(__x86_64__)
// A column's cross weights for eight phases: five rows of eight.
[[gnu::target("avx2")]] inline void load_weights8(const float* g, __m256 (&w)[5]) {
    for (std::size_t r = 0; r < 5; ++r)
        w[r] = _mm256_loadu_ps(g + 8 * r);
}
#endif

// One sheared row's running sums: T in columns from clo, [channel][phase] each; the pixels of
// columns xlo..xhi get the blend of their two phases, times the interior weight, added.
struct ShearedSums {
    const float* t;
    std::int64_t clo, k1, k2;
    float inner;
    std::size_t phases;
    const int* phase_at;
    const float* blend_at;
    const std::int64_t* rise_at;
    std::int64_t r;
    float* dst;
    std::size_t column_step, row_step;

    float* out(std::int64_t x) const {
        return dst + static_cast<std::size_t>(x) * column_step +
               static_cast<std::size_t>(r + rise_at[static_cast<std::size_t>(x)]) * row_step;
    }
};

template <std::size_t CH>
void sheared_sums(const ShearedSums& s, std::int64_t xlo, std::int64_t xhi, float* sum) {
    const std::size_t span = CH * s.phases;
    const auto tv = [&](std::int64_t c) { return s.t + static_cast<std::size_t>(c - s.clo) * span; };
    std::fill_n(sum, span, 0.0f);
    if (s.k2 < s.k1) {
        return;
    }
    for (std::int64_t c = xlo + s.k1; c <= xlo + s.k2; ++c) {
        const float* v = tv(c);
        for (std::size_t i = 0; i < span; ++i) sum[i] += v[i];
    }
    for (std::int64_t x = xlo; x <= xhi; ++x) {
        if (x > xlo) {
            const float* enter = tv(x + s.k2);
            const float* leave = tv(x - 1 + s.k1);
            for (std::size_t i = 0; i < span; ++i) sum[i] += enter[i] - leave[i];
        }
        const std::size_t xi = static_cast<std::size_t>(x);
        const float* lo = sum + s.phase_at[xi];
        const float fr = s.blend_at[xi];
        float* o = s.out(x);
        for (std::size_t k = 0; k < CH; ++k) {
            const float a = lo[k * s.phases];
            const float b = s.phases > 1 ? lo[k * s.phases + 1] : a;
            o[k] = (a + (b - a) * fr) * s.inner;
        }
    }
}

#if defined(__x86_64__)
// The lanes of a pixel's two phases q and q + 1 among the running sums, by q: with eight phases
// a register holds one channel's, with four two channels'.
alignas(32) constexpr std::int32_t kPick8[7][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {1, 2, 1, 2, 1, 2, 1, 2}, {2, 3, 2, 3, 2, 3, 2, 3}, {3, 4, 3, 4, 3, 4, 3, 4},
    {4, 5, 4, 5, 4, 5, 4, 5}, {5, 6, 5, 6, 5, 6, 5, 6}, {6, 7, 6, 7, 6, 7, 6, 7}};
alignas(32) constexpr std::int32_t kPick4[3][8] = {
    {0, 1, 4, 5, 0, 1, 4, 5}, {1, 2, 5, 6, 1, 2, 5, 6}, {2, 3, 6, 7, 2, 3, 6, 7}};
#endif

#if defined(__x86_64__)
// A band worked column by column, every sheared row of the band one step along at each column, so
// that its working set stays small: the gathered columns the lines reach and, where they fit, each
// row's cross values over the window its running sum spans, kept in rings.
struct BandColumns {
    const float* ring;  // gathered columns, [column & ring_mask][row][channel]
    std::int64_t ring_mask;
    const float* weights;  // [column - cmin][row][phase]
    std::int64_t cmin;
    float* cross;             // [column & cross_mask][sheared row][channel][phase]; cross_mask -1: room
    std::int64_t cross_mask;  // for three columns computed again
    float* sums;              // [sheared row][channel][phase]
    std::int64_t k1, k2;
    float inner;
    const std::pair<std::int64_t, std::int64_t>* lands;  // each sheared row's first and last x
    std::int64_t count;                                  // sheared rows
    std::int64_t start;                                  // the band's first x
};

// column_cross (below) with registers of sixteen: a sheared row's sixteen values are one register
// and each of the column's gathered pixels is spread over its phases once, so a row takes five
// operations instead of ten (the same operations on each value in the same order, so the values
// are the same).
template <std::size_t P>
[[gnu::target("avx512f")]] void column_cross_wide(const BandColumns& b, std::int64_t c, float* t) {
    const float* p = b.ring + static_cast<std::size_t>(c & b.ring_mask) * BandRows::kRows * 4;
    const float* g = b.weights + static_cast<std::size_t>(c - b.cmin) * 5 * P;
    const std::size_t rows = static_cast<std::size_t>(b.count) + 4;
    constexpr std::size_t n = P / 4;  // registers a sheared row
    // Every lane, written as a mask of zeroing forms: the plain forms' unset source lanes trip this
    // compiler's warning about values used before they are set.
    constexpr __mmask16 kAll = 0xffff;
    constexpr __mmask8 kAll8 = 0xff;
    __m512 w[5];
    __m512i spread[n];
    if constexpr (P == 8) {
        for (std::size_t r = 0; r < 5; ++r)
            w[r] = _mm512_castpd_ps(_mm512_maskz_broadcast_f64x4(kAll8, _mm256_loadu_pd(reinterpret_cast<const double*>(g + 8 * r))));
        spread[0] = _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
        spread[1] = _mm512_setr_epi32(2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    } else {
        for (std::size_t r = 0; r < 5; ++r)
            w[r] = _mm512_maskz_broadcast_f32x4(kAll, _mm_loadu_ps(g + 4 * r));
        spread[0] = _mm512_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
    }
    __m512 px[BandRows::kRows][n];
    for (std::size_t j = 0; j < rows; ++j) {
        const __m512 v = _mm512_maskz_broadcast_f32x4(kAll, _mm_loadu_ps(p + 4 * j));
        for (std::size_t k = 0; k < n; ++k)
            px[j][k] = _mm512_maskz_permutexvar_ps(kAll, spread[k], v);
    }
    for (std::int64_t i = 0; i < b.count; ++i, t += 4 * P) {
        const std::size_t j = static_cast<std::size_t>(i);
        for (std::size_t k = 0; k < n; ++k) {
            __m512 a = _mm512_mul_ps(w[0], px[j][k]);
            for (std::size_t r = 1; r < 5; ++r)
                a = _mm512_fmadd_ps(w[r], px[j + r][k], a);
            _mm512_storeu_ps(t + 16 * k, a);
        }
    }
}

// Every sheared row's cross values at column c into t, [sheared row][channel][phase], as cross_row
// gives them but with fused multiply-adds: the column's weights are loaded once and, with four
// phases, each gathered row's pixel is spread once for the rows that use it.
template <std::size_t P>
[[gnu::target("avx2,fma")]] void column_cross(const BandColumns& b, std::int64_t c, float* t) {
    const float* p = b.ring + static_cast<std::size_t>(c & b.ring_mask) * BandRows::kRows * 4;
    const float* g = b.weights + static_cast<std::size_t>(c - b.cmin) * 5 * P;
    const std::size_t rows = static_cast<std::size_t>(b.count) + 4;
    if constexpr (P == 8) {
        __m256 w[5];
        load_weights8(g, w);
        for (std::int64_t i = 0; i < b.count; ++i, p += 4, t += 32) {
            for (std::size_t k = 0; k < 4; ++k) {
                __m256 a = _mm256_mul_ps(w[0], _mm256_broadcast_ss(p + k));
                for (std::size_t r = 1; r < 5; ++r)
                    a = _mm256_fmadd_ps(w[r], _mm256_broadcast_ss(p + 4 * r + k), a);
                _mm256_storeu_ps(t + 8 * k, a);
            }
        }
    } else {
        const __m256i first = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1),
                      second = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
        __m256 w[5];
        for (std::size_t r = 0; r < 5; ++r)
            w[r] = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(g + 4 * r));
        __m256 lo[BandRows::kRows], hi[BandRows::kRows];
        for (std::size_t j = 0; j < rows; ++j) {
            const __m256 px = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p + 4 * j));
            lo[j] = _mm256_permutevar_ps(px, first);
            hi[j] = _mm256_permutevar_ps(px, second);
        }
        for (std::int64_t i = 0; i < b.count; ++i, t += 16) {
            const std::size_t j = static_cast<std::size_t>(i);
            __m256 a01 = _mm256_mul_ps(w[0], lo[j]), a23 = _mm256_mul_ps(w[0], hi[j]);
            for (std::size_t r = 1; r < 5; ++r) {
                a01 = _mm256_fmadd_ps(w[r], lo[j + r], a01);
                a23 = _mm256_fmadd_ps(w[r], hi[j + r], a23);
            }
            _mm256_storeu_ps(t, a01);
            _mm256_storeu_ps(t + 8, a23);
        }
    }
}

// Column x of every sheared row of the band: its running sums started (at the band's first
// column, all rows together) or moved one step, as sheared_sums does, by cross(c, t), which puts
// column c's cross values in t. A row that lands later than the band's first column runs its sum
// from there all the same: the band computes every row's cross values at each column anyway, and
// a window summed on its own for each such row cost a long line's whole reach per row. With the
// cross values kept, each column's go into their ring once, as it enters. Written once for both
// register widths: inlined, its vectors become the caller's registers (additions only, so the
// values do not depend on the width).
template <std::size_t P, class Cross>
[[gnu::always_inline]] inline void band_sums(const BandColumns& b, std::int64_t x, const Cross& cross) {
    constexpr std::size_t span = 4 * P;
    // A row's sums as one vector of the compiler's, which it makes into the caller's registers.
    using Values [[gnu::vector_size(span * sizeof(float))]] = float;
    const std::size_t rows = static_cast<std::size_t>(kBand);
    const bool keep = b.cross_mask >= 0;
    const auto kept = [&](std::int64_t c) {
        return b.cross + static_cast<std::size_t>(c & b.cross_mask) * rows * span;
    };
    float* enter = keep ? kept(x + b.k2) : b.cross;
    float* leave = keep ? kept(x - 1 + b.k1) : b.cross + rows * span;
    cross(x + b.k2, enter);
    if (x == b.start) {
        // Every row's first window, a column at a time in column order.
        for (std::int64_t c = x + b.k1; c <= x + b.k2; ++c) {
            float* v = c == x + b.k2 ? enter : keep ? kept(c) : b.cross + 2 * rows * span;
            if (c < x + b.k2) {
                cross(c, v);
            }
            for (std::int64_t i = 0; i < b.count; ++i) {
                float* sum = b.sums + static_cast<std::size_t>(i) * span;
                Values vi;
                std::memcpy(&vi, v + static_cast<std::size_t>(i) * span, sizeof vi);
                if (c > x + b.k1) {
                    Values si;
                    std::memcpy(&si, sum, sizeof si);
                    vi = si + vi;
                }
                std::memcpy(sum, &vi, sizeof vi);
            }
        }
        return;
    }
    if (!keep) {
        cross(x - 1 + b.k1, leave);
    }
    for (std::int64_t i = 0; i < b.count; ++i) {
        if (x > b.lands[i].second) {
            continue;  // this row's pixels are done
        }
        const std::size_t at = static_cast<std::size_t>(i) * span;
        Values si, e, l;
        std::memcpy(&si, b.sums + at, sizeof si);
        std::memcpy(&e, enter + at, sizeof e);
        std::memcpy(&l, leave + at, sizeof l);
        si = si + (e - l);
        std::memcpy(b.sums + at, &si, sizeof si);
    }
}

// Column x of the band (band_sums), and the pixel of each row that lands at x written to
// out + 4 i: its two phases picked from the sums and blended.
template <std::size_t P>
[[gnu::target("avx2,fma")]] void band_column(const BandColumns& b, std::int64_t x, int phase, float blend,
                                             float* out) {
    band_sums<P>(b, x, [&](std::int64_t c, float* t) { column_cross<P>(b, c, t); });
    const __m256i pick =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(P == 8 ? kPick8[phase] : kPick4[phase]));
    for (std::int64_t i = 0; i < b.count; ++i) {
        if (x < b.lands[i].first || x > b.lands[i].second) {
            continue;
        }
        const float* sum = b.sums + static_cast<std::size_t>(i) * 4 * P;
        __m128 a, bv;
        if constexpr (P == 8) {
            const __m128 c0 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_loadu_ps(sum), pick));
            const __m128 c1 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_loadu_ps(sum + 8), pick));
            const __m128 c2 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_loadu_ps(sum + 16), pick));
            const __m128 c3 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_loadu_ps(sum + 24), pick));
            const __m128 c01 = _mm_unpacklo_ps(c0, c1), c23 = _mm_unpacklo_ps(c2, c3);
            a = _mm_movelh_ps(c01, c23);
            bv = _mm_movehl_ps(c23, c01);
        } else {
            const __m128 c01 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_loadu_ps(sum), pick));
            const __m128 c23 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(_mm256_loadu_ps(sum + 8), pick));
            a = _mm_shuffle_ps(c01, c23, _MM_SHUFFLE(2, 0, 2, 0));
            bv = _mm_shuffle_ps(c01, c23, _MM_SHUFFLE(3, 1, 3, 1));
        }
        const __m128 v = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(bv, a), _mm_set1_ps(blend)));
        _mm_storeu_ps(out + 4 * i, _mm_mul_ps(v, _mm_set1_ps(b.inner)));
    }
}

// band_column with registers of sixteen: a sheared row's sums of four phases are one register,
// of eight two, and a pixel's two phases are picked from them in one step (the same operations
// on each value in the same order, so the values are the same).
template <std::size_t P>
[[gnu::target("avx512f")]] void band_column_wide(const BandColumns& b, std::int64_t x, int phase, float blend,
                                                 float* out) {
    band_sums<P>(b, x, [&](std::int64_t c, float* t) { column_cross_wide<P>(b, c, t); });
    // Lanes of phase q of the four channels, then of phase q + 1: channel k's phases start at
    // k P, across the two registers where there are eight.
    const __m512i pick = _mm512_add_epi32(
        P == 8 ? _mm512_setr_epi32(0, 8, 16, 24, 1, 9, 17, 25, 0, 0, 0, 0, 0, 0, 0, 0)
               : _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 0, 0, 0, 0, 0, 0, 0, 0),
        _mm512_set1_epi32(phase));
    for (std::int64_t i = 0; i < b.count; ++i) {
        if (x < b.lands[i].first || x > b.lands[i].second) {
            continue;
        }
        const float* sum = b.sums + static_cast<std::size_t>(i) * 4 * P;
        const __m512 ab = P == 8 ? _mm512_permutex2var_ps(_mm512_loadu_ps(sum), pick, _mm512_loadu_ps(sum + 16))
                                 : _mm512_maskz_permutexvar_ps(0xffff, pick, _mm512_loadu_ps(sum));
        // The low half of a register through memory: this compiler's casts to a narrower register
        // trip its warning about values used before they are set.
        alignas(64) float two[16];
        _mm512_store_ps(two, ab);
        const __m128 a = _mm_load_ps(two), bv = _mm_load_ps(two + 4);
        const __m128 v = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(bv, a), _mm_set1_ps(blend)));
        _mm_storeu_ps(out + 4 * i, _mm_mul_ps(v, _mm_set1_ps(b.inner)));
    }
}
#endif

#if defined(__x86_64__)
// The same for the values below a multiple of 32, 32 at a time held in registers over all taps
// (the same operations in the same order); returns how many it did.
[[gnu::target("avx2")]] std::size_t add_taps_avx2(float* values, std::size_t count, const float* const* taps,
                                                  std::size_t first, const float* weight,
                                                  std::size_t tap_count) {
    std::size_t v = 0;
    for (; v + 32 <= count; v += 32) {
        __m256 a0 = _mm256_loadu_ps(values + v), a1 = _mm256_loadu_ps(values + v + 8);
        __m256 a2 = _mm256_loadu_ps(values + v + 16), a3 = _mm256_loadu_ps(values + v + 24);
        for (std::size_t e = 0; e < tap_count; ++e) {
            const float* p = taps[e] + first + v;
            const __m256 w = _mm256_set1_ps(weight[e]);
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(w, _mm256_loadu_ps(p)));
            a1 = _mm256_add_ps(a1, _mm256_mul_ps(w, _mm256_loadu_ps(p + 8)));
            a2 = _mm256_add_ps(a2, _mm256_mul_ps(w, _mm256_loadu_ps(p + 16)));
            a3 = _mm256_add_ps(a3, _mm256_mul_ps(w, _mm256_loadu_ps(p + 24)));
        }
        _mm256_storeu_ps(values + v, a0);
        _mm256_storeu_ps(values + v + 8, a1);
        _mm256_storeu_ps(values + v + 16, a2);
        _mm256_storeu_ps(values + v + 24, a3);
    }
    return v;
}
#endif

// values[v] += weight[e] * taps[e][first + v] for every v below count, the taps in order.
void add_taps(float* values, std::size_t count, const float* const* taps, std::size_t first,
              const float* weight, std::size_t tap_count) {
    std::size_t v0 = 0;
#if defined(__x86_64__)
    if (common::has_avx2()) {
        v0 = add_taps_avx2(values, count, taps, first, weight, tap_count);
    }
#endif
    for (std::size_t e = 0; e < tap_count; ++e) {
        const float* p = taps[e] + first;
        const float w = weight[e];
        for (std::size_t v = v0; v < count; ++v)
            values[v] += w * p[v];
    }
}

// The phases Q of the sheared rows for a line of the given slope that rises the given number
// of rows over its length (see directional_sheared).
int sheared_phases(double slope, double rise) {
    if (slope == 0.0) {
        return 0;
    }
    if (rise >= 8.0 / 3.0 && std::fabs(slope) >= 0.2) {
        return 3;
    }
    return static_cast<int>(std::min(63.0, std::max(7.0, std::ceil(8.0 / rise))));
}

// The directional blur with a cost that does not grow with its length. With slope m (rows per
// column, |m| <= 1) the line of output pixel (x, y) is row y + m (c - x) at column c, and its
// n + 1 bilinear samples give every pixel the same fixed weights. The two columns at each end
// see samples on one side only: they keep the samples' own weights, read from the band's gathered
// rows as each pixel goes back to the frame. The columns between share their mean weight and,
// across the line, the rows of cross_weights around the line's height; lines of one intercept
// b = y - m x share those, so a running sum along the sheared row of intercept r + q / Q serves
// every pixel of that intercept, and a pixel between two phases takes the straight blend of the
// two. Q is 3 where the slope is at least 1/5 and the line rises 8/3 rows over its length, 7
// where it rises 8/7 rows; flatter lines, whose cross profile has a kink, take ceil(8 / rise)
// phases, each filtered only in the columns that need it. No phase and no blend at 0 and 90
// degrees.
// Against the sample sum on a card of hard edges and values up to 4 (angles 0 to 200 degrees,
// lengths 20 to 1000): within a quarter of the largest step between neighbouring pixels over
// n + 1; in 8-bit levels of linear value at most 9 at length 20, 5 at 33, 3 at 80, 2 at 150 and
// 1 at 1000, at most 0.21 on average; 0 and 90 degrees within 2e-5.
// Reads the frame at src and writes every pixel of dst once. False when the frame holds an
// infinity or not a number (seen in the gathered rows, or in the pixels that reach them), whose
// pixels are then not to be used.
template <std::size_t CH>
bool directional_sheared(const float* src, float* dst, const LineAxes& ax, const std::vector<double>& offsets,
                         double slope) {
    const std::int64_t na = static_cast<std::int64_t>(ax.columns);
    const std::int64_t nb = static_cast<std::int64_t>(ax.rows);
    // Column weights of the samples (offsets along the main axis, ascending).
    const std::int64_t kmin = static_cast<std::int64_t>(std::floor(offsets.front()));
    const std::int64_t kmax = static_cast<std::int64_t>(std::floor(offsets.back())) + 1;
    const std::int64_t kc = kmax - kmin + 1;
    std::vector<double> w(static_cast<std::size_t>(kc) + 1, 0.0);
    for (const double o : offsets) {
        const double f = std::floor(o);
        const std::size_t i = static_cast<std::size_t>(static_cast<std::int64_t>(f) - kmin);
        w[i] += 1.0 - (o - f);
        w[i + 1] += o - f;
    }
    const double total = static_cast<double>(offsets.size());
    // The two columns at each end see samples on one side of them only, off the line's height
    // there: they take the samples' own bilinear weights, read from the frame.
    constexpr std::int64_t kEnd = 2;
    const bool all_ends = kc <= 2 * kEnd + 2;
    const auto is_end = [&](std::int64_t k) { return all_ends || k < kmin + kEnd || k > kmax - kEnd; };
    struct EndTap {
        std::int64_t k, j;
        float weight;
    };
    std::vector<EndTap> ends;
    {
        std::map<std::pair<std::int64_t, std::int64_t>, double> at;
        for (const double o : offsets) {
            const double f = o - std::floor(o), v = slope * o, g = v - std::floor(v);
            const std::int64_t i = static_cast<std::int64_t>(std::floor(o)), j = static_cast<std::int64_t>(std::floor(v));
            for (const auto& [k, wk] : {std::pair{i, 1.0 - f}, std::pair{i + 1, f}}) {
                if (is_end(k)) {
                    at[{k, j}] += wk * (1.0 - g);
                    at[{k, j + 1}] += wk * g;
                }
            }
        }
        for (const auto& [kj, wkj] : at) {
            if (wkj != 0.0) {
                ends.push_back({kj.first, kj.second, static_cast<float>(wkj / total)});
            }
        }
    }
    std::int64_t k1 = 1, k2 = 0;  // the interior, of one shared weight
    float inner = 0.0f;
    if (!all_ends) {
        double sum = 0.0;
        for (std::int64_t k = kmin + kEnd; k <= kmax - kEnd; ++k) {
            sum += w[static_cast<std::size_t>(k - kmin)];
        }
        k1 = kmin + kEnd;
        k2 = kmax - kEnd;
        inner = static_cast<float>(sum / total / static_cast<double>(k2 - k1 + 1));
    }
    std::vector<float> end_weight;
    for (const EndTap& e : ends) {
        end_weight.push_back(e.weight);
    }
    // An end sample read from the frame, each held at its edges.
    const auto add_ends_held = [&](std::int64_t x, std::int64_t y, float* value) {
        for (const EndTap& e : ends) {
            const float* p =
                src +
                static_cast<std::size_t>(std::clamp<std::int64_t>(x + e.k, 0, na - 1)) * ax.column_step +
                static_cast<std::size_t>(std::clamp<std::int64_t>(y + e.j, 0, nb - 1)) * ax.row_step;
#if defined(__x86_64__)
            if constexpr (CH == 4) {
                _mm_storeu_ps(value, _mm_add_ps(_mm_loadu_ps(value),
                                                _mm_mul_ps(_mm_set1_ps(e.weight), _mm_loadu_ps(p))));
                continue;
            }
#endif
            for (std::size_t k = 0; k < CH; ++k)
                value[k] += e.weight * p[k];
        }
    };
    // Phases: rise is how many rows the line crosses over its length.
    const double h = std::fabs(slope);
    const double rise = h * (offsets.back() - offsets.front());
    const int q_count = sheared_phases(slope, rise);
    const double qf = static_cast<double>(q_count);
    // Per output column: its row offset from the sheared row, its phase and the blend.
    std::vector<std::int64_t> rise_at(static_cast<std::size_t>(na));
    std::vector<int> phase_at(static_cast<std::size_t>(na));
    std::vector<float> blend_at(static_cast<std::size_t>(na));
    std::vector<std::uint64_t> bits_at(static_cast<std::size_t>(na));
    for (std::int64_t x = 0; x < na; ++x) {
        const double mx = slope * static_cast<double>(x);
        const double up = std::ceil(mx);
        const double pos = (up - mx) * qf;
        const int q = std::min(static_cast<int>(std::floor(pos)), std::max(q_count - 1, 0));
        const float fr = static_cast<float>(pos - q);
        const std::size_t i = static_cast<std::size_t>(x);
        rise_at[i] = static_cast<std::int64_t>(up);
        phase_at[i] = q;
        blend_at[i] = fr;
        bits_at[i] = (std::uint64_t{1} << q) | (fr > 0.0f ? std::uint64_t{1} << (q + 1) : 0);
    }
    // Columns cmin..cmax (outside the frame held at its edges) and the phases each must give.
    const std::int64_t cmin = kmin, cmax = na - 1 + kmax;
    const std::size_t cn = static_cast<std::size_t>(cmax - cmin + 1);
    // When every phase recurs within a window, every column gives every phase and the running
    // sums go on through the pixels that take another phase.
    const bool dense = slope == 0.0 || rise * 7.0 >= 8.0;
    std::vector<std::uint64_t> need(cn, dense ? ~std::uint64_t{0} : 0);
    if (!dense) {
        std::array<std::int64_t, 64> count{};
        std::int64_t in_lo = 0, in_hi = -1;  // the window of x now counted
        for (std::int64_t c = cmin; c <= cmax; ++c) {
            const std::int64_t lo = std::max<std::int64_t>(c - kmax, 0), hi = std::min(c - kmin, na - 1);
            while (in_hi < hi) {
                ++in_hi;
                for (int q = 0; q <= q_count; ++q) count[q] += (bits_at[in_hi] >> q) & 1;
            }
            while (in_lo < lo) {
                for (int q = 0; q <= q_count; ++q) count[q] -= (bits_at[in_lo] >> q) & 1;
                ++in_lo;
            }
            std::uint64_t m = 0;
            for (int q = 0; q <= q_count; ++q) m |= count[q] > 0 ? std::uint64_t{1} << q : 0;
            need[static_cast<std::size_t>(c - cmin)] = m;
        }
    }
    // Sheared rows r: output pixel (x, r + rise_at[x]) for every x that lands in the frame.
    std::int64_t rise_lo = 0, rise_hi = 0;
    for (const std::int64_t v : rise_at) {
        rise_lo = std::min(rise_lo, v);
        rise_hi = std::max(rise_hi, v);
    }
    const std::int64_t rmin = -rise_hi, rmax = nb - 1 - rise_lo;
    // The first and last x whose pixel on sheared row r lies in the frame (none: first > last).
    // The rises are monotonic in x, so those x form one run.
    const auto landing = [&](std::int64_t r) {
        const auto lands = [&](std::int64_t x) {
            const std::int64_t y = r + rise_at[static_cast<std::size_t>(x)];
            return y >= 0 && y < nb;
        };
        const auto before = [&](std::int64_t x) {  // whether x comes before the run
            const std::int64_t y = r + rise_at[static_cast<std::size_t>(x)];
            return slope >= 0.0 ? y < 0 : y >= nb;
        };
        std::int64_t lo = 0, hi = na;  // the first x not before the run
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            before(mid) ? lo = mid + 1 : hi = mid;
        }
        if (lo == na || !lands(lo)) {
            return std::pair<std::int64_t, std::int64_t>{na, -1};
        }
        std::int64_t last = lo;
        hi = na;
        while (last + 1 < hi) {  // the last x of the run
            const std::int64_t mid = last + (hi - last) / 2;
            lands(mid) ? last = mid : hi = mid;
        }
        return std::pair{lo, last};
    };
    // The cross weights of every column and phase: rows base .. base + 3 of the sheared row. Every
    // phase of a column draws on the five rows from floor(m c) - 1 (phase 0's first row): a band
    // gathers those rows once, and in the dense case their weights sit in one table, [column][row]
    // [phase], and the running sums of all phases are kept side by side; otherwise each phase keeps
    // its own four.
    struct Cross {
        std::int64_t base;
        float g[4];
    };
    const std::size_t phases = static_cast<std::size_t>(q_count) + 1;
    const std::size_t span = phases * CH;
    std::vector<Cross> cross(dense ? 0 : phases * cn);
    std::vector<std::int64_t> base0(cn);
    std::vector<float> g5(dense ? cn * phases * 5 : 0, 0.0f);
    for_row_blocks(cn, [&](std::uint64_t c_first, std::uint64_t c_last) {
        for (std::size_t ci = c_first; ci < c_last; ++ci) {
            const double mc = slope * static_cast<double>(static_cast<std::int64_t>(ci) + cmin);
            base0[ci] = static_cast<std::int64_t>(std::floor(mc)) - 1;
            for (std::size_t q = 0; q < phases; ++q) {
                const double at = static_cast<double>(q) / std::max(qf, 1.0) + mc;
                const double whole = std::floor(at);
                Cross cr{static_cast<std::int64_t>(whole) - 1, {}};
                cross_weights(at - whole, h, cr.g);
                if (!dense) {
                    cross[q * cn + ci] = cr;
                    continue;
                }
                const std::size_t shift = static_cast<std::size_t>(cr.base - base0[ci]);
                for (std::size_t i = 0; i < 4; ++i)
                    g5[(ci * 5 + shift + i) * phases + q] = cr.g[i];
            }
        }
    });
    const bool use_avx2 =
        dense && CH == 4 && (phases == 8 || phases == 4) && common::has_avx2() && common::has_fma();
    // A worker's buffers, not zeroed: every value is written before it is read.
    struct Values {
        std::unique_ptr<float[]> values;
        explicit Values(std::size_t count) : values(new float[count]) {}
        float* data() const { return values.get(); }
    };
    // Bands worked column by column keep the gathered columns the lines reach in a ring, and each
    // sheared row's cross values over its running sum's window in another where that is small.
    const bool by_column = use_avx2 && k2 >= k1;
    const bool wide = common::has_avx512() && wide_allowed.load(std::memory_order_relaxed);
    const std::int64_t ring_columns =
        static_cast<std::int64_t>(std::bit_ceil(static_cast<std::uint64_t>(kc + 1)));
    const std::int64_t cross_columns =
        static_cast<std::int64_t>(std::bit_ceil(static_cast<std::uint64_t>(k2 - k1 + 2)));
    const bool keep_cross = by_column && static_cast<std::size_t>(cross_columns * kBand) * span <= 64 * 1024;
    // Worked column by column, a band's pixels go to the frame as soon as the frame row (or, for
    // steep lines, the column) they belong to is whole, so they need a ring only as long as a frame
    // row's run within one band: kBand / |m| columns. Otherwise they wait for the whole band.
    const double run_columns = static_cast<double>(kBand) / std::max(std::fabs(slope), 1.0e-9) + 3.0;
    const std::int64_t band_columns =
        !by_column          ? na
        : ax.row_step == CH ? 2
        : run_columns < double(na)
            ? static_cast<std::int64_t>(std::bit_ceil(static_cast<std::uint64_t>(run_columns)))
            : na;
    // Column x of the band's pixels: the ring's mask, or all bits where the columns lie side by side.
    const std::int64_t band_mask = band_columns < na ? band_columns - 1 : -1;
    struct Scratch {
        Values gathered, t, sum, band, lower, upper, cross;
        std::vector<const float*> taps;

        float* band_at(std::int64_t x, std::int64_t mask) const {
            return band.data() + static_cast<std::size_t>(x & mask) * kBand * CH;
        }
    };
    tbb::enumerable_thread_specific<Scratch> scratch([&] {
        const std::size_t row = static_cast<std::size_t>(na) * CH;
        return Scratch{
            Values((by_column ? static_cast<std::size_t>(ring_columns) : cn) * BandRows::kRows * CH),
            Values(by_column ? 0 : cn * (dense ? span : CH)),
            Values(by_column ? kBand * span : span),
            Values(static_cast<std::size_t>(band_columns) * kBand * CH),
            Values(dense ? 0 : row),
            Values(dense ? 0 : row),
            Values(keep_cross  ? static_cast<std::size_t>(cross_columns * kBand) * span
                   : by_column ? 3 * kBand * span
                               : 0),
            std::vector<const float*>(ends.size())};
    });
    // Sheared row i of a band whose rows are gathered: each pixel's value, [x][sheared row].
    const auto dense_row = [&](Scratch& s, const BandRows& rows, std::int64_t i, std::int64_t xlo,
                               std::int64_t xhi) {
        if (k2 < k1) {  // only end columns
            for (std::int64_t x = xlo; x <= xhi; ++x) {
                std::fill_n(s.band.data() + static_cast<std::size_t>(x * kBand + i) * CH, CH, 0.0f);
            }
            return;
        }
        const std::int64_t clo = xlo + kmin, chi = xhi + kmax;
        const ShearedSums run{s.t.data(),
                              clo,
                              k1,
                              k2,
                              inner,
                              phases,
                              phase_at.data(),
                              blend_at.data(),
                              rise_at.data(),
                              0,
                              s.band.data() + i * CH,
                              kBand * CH,
                              0};
        cross_row<CH>(rows, i, clo, chi, s.t.data());
        sheared_sums<CH>(run, xlo, xhi, s.sum.data());
    };
    // The same where each phase is given only in the columns that need it.
    const auto sparse_row = [&](Scratch& s, const BandRows& rows, std::int64_t i, std::int64_t xlo,
                                std::int64_t xhi) {
        const std::int64_t clo = xlo + kmin, chi = xhi + kmax;
        float* t = s.t.data();
        for (std::size_t q = 0; q < phases; ++q) {
            const std::uint64_t bit = std::uint64_t{1} << q;
            // This phase's sheared row, in the columns that need it.
            for (std::int64_t c = clo; c <= chi; ++c) {
                const std::size_t ci = static_cast<std::size_t>(c - cmin);
                if (!(need[ci] & bit)) {
                    continue;
                }
                const Cross& cr = cross[q * cn + ci];
                const float* p[5];
                rows.rows_of(i + (cr.base - base0[ci]), c, p);
                float acc[CH] = {};
                for (int r = 0; r < 4; ++r) {
                    const float g = cr.g[r];
                    for (std::size_t k = 0; k < CH; ++k)
                        acc[k] += g * p[r][k];
                }
                std::copy_n(acc, CH, t + ci * CH);
            }
            // Its running sum along the row, for the pixels that take this phase.
            const auto tv = [&](std::int64_t c) { return t + static_cast<std::size_t>(c - cmin) * CH; };
            float sum[CH] = {};
            bool running = false;
            for (std::int64_t x = xlo; x <= xhi; ++x) {
                const std::size_t xi = static_cast<std::size_t>(x);
                if (!(bits_at[xi] & bit)) {
                    running = false;
                    continue;
                }
                if (k2 >= k1) {
                    if (running) {
                        const float* enter = tv(x + k2);
                        const float* leave = tv(x - 1 + k1);
                        for (std::size_t k = 0; k < CH; ++k)
                            sum[k] += enter[k] - leave[k];
                    } else {
                        std::fill_n(sum, CH, 0.0f);
                        for (std::int64_t c = x + k1; c <= x + k2; ++c) {
                            const float* v = tv(c);
                            for (std::size_t k = 0; k < CH; ++k)
                                sum[k] += v[k];
                        }
                        running = true;
                    }
                }
                float* to = (phase_at[xi] == static_cast<int>(q) ? s.lower : s.upper).data() + xi * CH;
                for (std::size_t k = 0; k < CH; ++k)
                    to[k] = sum[k] * inner;
            }
        }
        for (std::int64_t x = xlo; x <= xhi; ++x) {
            const std::size_t xi = static_cast<std::size_t>(x);
            float* o = s.band.data() + (xi * kBand + static_cast<std::size_t>(i)) * CH;
            const float fr = blend_at[xi];
            const float* a = s.lower.data() + xi * CH;
            if (fr > 0.0f) {
                const float* b = s.upper.data() + xi * CH;
                for (std::size_t k = 0; k < CH; ++k)
                    o[k] = a[k] + (b[k] - a[k]) * fr;
            } else {
                std::copy_n(a, CH, o);
            }
        }
    };
    // Pixels go to the frame past the caches: nothing reads them back here, and a line written
    // whole is then not read from memory first.
#if defined(__x86_64__)
    const bool stream = CH == 4 && reinterpret_cast<std::uintptr_t>(dst) % 16 == 0;
#endif
    // Whether the pixels are checked for infinities and values that are not numbers as they go
    // to the frame rather than as the frame is gathered: every value of the frame reaches the
    // pixel at its own place with a weight above zero (its line passes through it), and a running
    // sum that takes such a value in gives no finite pixel after it. Each pixel is then checked
    // once, from the cache, where the gathered rows are each checked twice or more.
    const bool check_pixels = by_column;
    std::atomic<bool> finite{true};
    const auto check = [&](bool pixels_finite) {
        if (check_pixels && !pixels_finite) {
            finite.store(false, std::memory_order_relaxed);
        }
    };
#if defined(__x86_64__)
    // Whether none of the lanes of the or of v - v over pixels v is not a number.
    const auto none_nan = [](__m128 nan) { return _mm_movemask_ps(_mm_cmpunord_ps(nan, nan)) == 0; };
#endif
    const auto put = [&](const float* from, std::size_t pixels, float* to) {
#if defined(__x86_64__)
        if (stream) {
            __m128 nan = _mm_setzero_ps();  // v - v is 0 for a finite v and not a number otherwise
            for (std::size_t p = 0; p < pixels; ++p) {
                const __m128 v = _mm_loadu_ps(from + 4 * p);
                nan = _mm_or_ps(nan, _mm_sub_ps(v, v));
                _mm_stream_ps(to + 4 * p, v);
            }
            check(none_nan(nan));
            return;
        }
#endif
        std::copy_n(from, pixels * CH, to);
        check(finite_values(from, pixels * CH));
    };
    // Row i0 - rise(x) of the band's pixels of column x, for x in xa..xb, to that frame row.
    const auto put_row = [&, rise = rise_at.data()](const Scratch& s, std::int64_t i0, std::int64_t xa,
                                                    std::int64_t xb, float* to) {
#if defined(__x86_64__)
        if (stream) {
            __m128 nan = _mm_setzero_ps();
            for (std::int64_t x = xa; x <= xb; ++x) {
                const __m128 v =
                    _mm_loadu_ps(s.band_at(x, band_mask) + static_cast<std::size_t>(i0 - rise[x]) * CH);
                nan = _mm_or_ps(nan, _mm_sub_ps(v, v));
                _mm_stream_ps(to + x * 4, v);
            }
            check(none_nan(nan));
            return;
        }
#endif
        for (std::int64_t x = xa; x <= xb; ++x) {
            const float* from = s.band_at(x, band_mask) + static_cast<std::size_t>(i0 - rise[x]) * CH;
            std::copy_n(from, CH, to + x * static_cast<std::int64_t>(CH));
            check(finite_values(from, CH));
        }
    };
    const std::uint64_t bands = static_cast<std::uint64_t>((rmax - rmin + kBand) / kBand);
    // Bands are handed out one at a time, the longest first (a band costs its columns, which run
    // from a few to the frame's width and the line's reach), so that the last ones to finish are
    // short: on a busy machine a worker may stop for a while, and only work not yet begun passes
    // to the others. A band's columns run between those of its first and last rows.
    std::vector<std::pair<std::int64_t, std::uint64_t>> order(bands);
    for (std::uint64_t bi = 0; bi < bands; ++bi) {
        const std::int64_t r0 = rmin + static_cast<std::int64_t>(bi) * kBand;
        const auto a = landing(r0), b = landing(std::min(r0 + kBand, rmax + 1) - 1);
        const std::int64_t lo = std::min(a.first, b.first), hi = std::max(a.second, b.second);
        order[bi] = {hi >= lo ? hi - lo + kc : 0, bi};
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& u, const auto& v) { return u.first > v.first; });
    std::atomic<std::uint64_t> next{0};
    const std::uint64_t tasks =
        std::min<std::uint64_t>(bands, static_cast<std::uint64_t>(tbb::this_task_arena::max_concurrency()));
    tbb::parallel_for(
        tbb::blocked_range<std::uint64_t>(0, tasks, 1),
        [&](const tbb::blocked_range<std::uint64_t>&) {
#if defined(__x86_64__)
            struct Fence {
                ~Fence() { _mm_sfence(); }  // the streamed pixels are seen by whoever reads them next
            } fence;
#endif
            Scratch& s = scratch.local();
            for (std::uint64_t k = next.fetch_add(1); k < bands; k = next.fetch_add(1)) {
                const std::uint64_t bi = order[k].second;
                const std::int64_t r0 = rmin + static_cast<std::int64_t>(bi) * kBand;
                const std::int64_t count = std::min(kBand, rmax + 1 - r0);
                std::array<std::pair<std::int64_t, std::int64_t>, kBand> lands;
                std::int64_t xlo_all = na, xhi_all = -1;
                for (std::int64_t i = 0; i < count; ++i) {
                    lands[static_cast<std::size_t>(i)] = landing(r0 + i);
                    xlo_all = std::min(xlo_all, lands[static_cast<std::size_t>(i)].first);
                    xhi_all = std::max(xhi_all, lands[static_cast<std::size_t>(i)].second);
                }
                if (xhi_all < xlo_all) {
                    continue;
                }
                const std::int64_t g0 = xlo_all + kmin;
                // Column c of the band's gathered rows.
                const auto column_at = [&, g = s.gathered.data()](std::int64_t c) {
                    const std::int64_t at = by_column ? c & (ring_columns - 1) : c - g0;
                    return g + static_cast<std::size_t>(at) * BandRows::kRows * CH;
                };
                // Columns clo..chi, which lie side by side unless they are in the ring.
                const auto gather = [&](std::int64_t clo, std::int64_t chi) {
                    for (std::int64_t c = clo; c <= chi; c = by_column ? c + 1 : chi + 1) {
                        const std::int64_t last = by_column ? c : chi;
                        gather_band<CH>(src, ax.column_step, ax.row_step, na, nb, base0.data(), cmin, r0, c,
                                        last, xhi_all + kmax, column_at(c));
                        if (!check_pixels &&
                            !finite_values(column_at(c),
                                           static_cast<std::size_t>(last - c + 1) * BandRows::kRows * CH)) {
                            finite.store(false, std::memory_order_relaxed);
                        }
                    }
                };
                // The end columns' samples: the band's gathered rows hold them too (the rows of a
                // column's end samples lie within four of its sheared row's first one), so a column's
                // pixels add each sample from one place in order.
                const auto add_end_columns = [&](std::int64_t x) {
                    const std::int64_t y0 = r0 + rise_at[static_cast<std::size_t>(x)];
                    const std::int64_t ilo = std::max<std::int64_t>(0, -y0), ihi = std::min(count, nb - y0);
                    if (ilo >= ihi) {
                        return;
                    }
                    float* from = s.band_at(x, band_mask);
                    bool gathered = true;
                    for (std::size_t e = 0; e < ends.size(); ++e) {
                        const std::int64_t c = x + ends[e].k;
                        const std::int64_t d = rise_at[static_cast<std::size_t>(x)] + ends[e].j -
                                               base0[static_cast<std::size_t>(c - cmin)];
                        gathered =
                            gathered && d >= 0 && d + count <= static_cast<std::int64_t>(BandRows::kRows);
                        s.taps[e] =
                            column_at(c) + static_cast<std::size_t>(std::max<std::int64_t>(d, 0)) * CH;
                    }
                    if (gathered) {
                        add_taps(from + ilo * CH, static_cast<std::size_t>(ihi - ilo) * CH, s.taps.data(),
                                 ilo * CH, end_weight.data(), ends.size());
                    } else {
                        for (std::int64_t i = ilo; i < ihi; ++i)
                            add_ends_held(x, y0 + i, from + i * CH);
                    }
                };
                // Back to the frame in its own order: every pixel is written once, by the band of its
                // sheared row. put_through(done) writes what columns up to done complete: for steep
                // lines the column itself; otherwise the frame rows whose run in the band ends there.
                // Row y takes the run xa..xb - 1 of x whose rise lies in y - r0 - count + 1 .. y - r0.
                // The rises are monotonic in x, so with the rows taken in the order that moves the
                // runs forward (down the frame for rising lines, up it for falling ones) both ends
                // only advance.
                const std::int64_t y_first =
                    std::max<std::int64_t>(0, r0 + std::min(rise_at[static_cast<std::size_t>(xlo_all)],
                                                            rise_at[static_cast<std::size_t>(xhi_all)]));
                const std::int64_t y_last =
                    std::min(nb - 1, r0 + count - 1 +
                                         std::max(rise_at[static_cast<std::size_t>(xlo_all)],
                                                  rise_at[static_cast<std::size_t>(xhi_all)]));
                const bool up = slope >= 0.0;
                const auto rise = [&](std::int64_t x) { return rise_at[static_cast<std::size_t>(x)]; };
                std::int64_t step = 0, xa = xlo_all, xb = xlo_all, put_x = xlo_all;
                const auto put_through = [&](std::int64_t done) {
                    if (ax.row_step == CH) {
                        for (; put_x <= done; ++put_x) {
                            const std::int64_t y0 = r0 + rise(put_x);
                            const std::int64_t ilo = std::max<std::int64_t>(0, -y0),
                                               ihi = std::min(count, nb - y0);
                            if (ilo < ihi) {
                                put(s.band_at(put_x, band_mask) + ilo * CH,
                                    static_cast<std::size_t>(ihi - ilo),
                                    dst + static_cast<std::size_t>(put_x) * ax.column_step +
                                        static_cast<std::size_t>(y0 + ilo) * CH);
                            }
                        }
                        return;
                    }
                    for (; step <= y_last - y_first; ++step) {
                        const std::int64_t y = up ? y_first + step : y_last - step;
                        const std::int64_t lo = y - r0 - count + 1, hi = y - r0;
                        const auto in_run = [&](std::int64_t x) {
                            return up ? rise(x) <= hi : rise(x) >= lo;
                        };
                        while (xa <= xhi_all && (up ? rise(xa) < lo : rise(xa) > hi))
                            ++xa;
                        xb = std::max(xb, xa);
                        while (xb <= std::min(done, xhi_all) && in_run(xb))
                            ++xb;
                        if (xb == done + 1 && done < xhi_all && in_run(xb)) {
                            return;  // the row's run goes on past the columns done
                        }
                        put_row(s, y - r0, xa, xb - 1, dst + static_cast<std::size_t>(y) * ax.row_step);
                    }
                };
#if defined(__x86_64__)
                if (by_column) {
                    const BandColumns b{s.gathered.data(),
                                        ring_columns - 1,
                                        g5.data(),
                                        cmin,
                                        s.cross.data(),
                                        keep_cross ? cross_columns - 1 : -1,
                                        s.sum.data(),
                                        k1,
                                        k2,
                                        inner,
                                        lands.data(),
                                        count,
                                        xlo_all};
                    gather(g0, xlo_all + kmax - 1);
                    for (std::int64_t x = xlo_all; x <= xhi_all; ++x) {
                        gather(x + kmax, x + kmax);
                        const std::size_t xi = static_cast<std::size_t>(x);
                        (wide ? phases == 8 ? band_column_wide<8> : band_column_wide<4>
                         : phases == 8 ? band_column<8>
                                       : band_column<4>)(b, x, phase_at[xi], blend_at[xi],
                                                                        s.band_at(x, band_mask));
                        add_end_columns(x);
                        put_through(x);
                    }
                }
#endif
                if (!by_column) {
                    gather(g0, xhi_all + kmax);
                    const BandRows rows{s.gathered.data(), CH, g0, g5.data(), phases, cmin};
                    for (std::int64_t i = 0; i < count; ++i) {
                        const auto [xlo, xhi] = lands[static_cast<std::size_t>(i)];
                        if (xlo <= xhi && dense) {
                            dense_row(s, rows, i, xlo, xhi);
                        } else if (xlo <= xhi) {
                            sparse_row(s, rows, i, xlo, xhi);
                        }
                    }
                    for (std::int64_t x = xlo_all; x <= xhi_all; ++x)
                        add_end_columns(x);
                }
                put_through(xhi_all);
            }
        },
        tbb::simple_partitioner());
    return finite.load();
}

struct Kernel {
    const LinearFrame& in;
    std::size_t ch;

    // Runs rows(first value, end value) over blocks of whole rows, in parallel.
    template <typename Rows>
    void each_value_row(const Rows& rows) const {
        const std::size_t row = static_cast<std::size_t>(in.width) * ch;
        for_row_blocks(in.height, [&](std::uint64_t begin, std::uint64_t end) {
            rows(static_cast<std::size_t>(begin) * row, static_cast<std::size_t>(end) * row);
        });
    }

    LinearFrame unsharp_mask(const UnsharpMask& op) const {
        LinearFrame out = in;
        if (ch == 1) {
            return out;
        }
        const float k = clamp_to(op.amount, 0.0f, 1000.0f) / 100.0f;
        const float h = clamp_to(op.threshold, 0.0f, 255.0f) / 255.0f;
        LinearFrame blurred = in;
        gaussian_blur(blurred, op.sigma);
        each_value_row([&](std::size_t begin, std::size_t end) {
            for (std::size_t p = begin; p < end; p += ch) {
                const float alpha = bound_alpha(in.pixels[p + ch - 1]);
                const float limit = std::max(alpha, 1e-6f) * h;
                for (std::size_t c = 0; c + 1 < ch; ++c) {
                    const float v = in.pixels[p + c];
                    const float d = v - blurred.pixels[p + c];
                    if (std::fabs(d) >= limit) {
                        out.pixels[p + c] = clamp_to(v + d * k, 0.0f, std::max(alpha, v));
                    }
                }
            }
        });
        return out;
    }

    LinearFrame high_pass(const HighPass& op) const {
        LinearFrame out = in;
        if (ch == 1) {
            return out;
        }
        LinearFrame blurred = in;
        gaussian_blur(blurred, op.sigma);
        each_value_row([&](std::size_t begin, std::size_t end) {
            for (std::size_t p = begin; p < end; p += ch) {
                const float alpha = in.pixels[p + ch - 1];
                for (std::size_t c = 0; c + 1 < ch; ++c) {
                    out.pixels[p + c] = clamp_to(in.pixels[p + c] - blurred.pixels[p + c] + 0.5f * alpha,
                                                 0.0f, bound_alpha(alpha));
                }
            }
        });
        return out;
    }

    // The average of n + 1 bilinear samples at offsets (cos a, -sin a) t along the line, t from
    // -length / 2 to length / 2. Short lines add the samples themselves; longer ones (and never a
    // frame holding an infinity or not a number, which a running sum would carry along the row)
    // take directional_sheared, whose cost does not grow with the length and is bounded by that
    // of a line of about 130 samples. A direction that is not a number leaves the frame as it is.
    struct DirectionalPlan {
        enum class Way { keep, sum, sheared } way = Way::keep;
        float length = 0.0f;
        std::size_t n = 1;
        float cx = 1.0f, sy = 0.0f;
        LineAxes ax{};
        std::vector<double> offsets;
        double slope = 0.0;
    };

    DirectionalPlan directional_plan(const DirectionalBlur& op) const {
        DirectionalPlan p;
        p.length = clamp_to(op.length, 0.0f, 1000.0f);
        p.n = std::max<std::size_t>(ceil_count(p.length), 1);
        const float theta = op.angle * std::numbers::pi_v<float> / 180.0f;
        p.cx = std::cos(theta);
        p.sy = std::sin(theta);
        if (!std::isfinite(p.cx) || !std::isfinite(p.sy)) {
            return p;
        }
        p.way = DirectionalPlan::Way::sum;
        if (p.n < kDirectionalShearFrom || in.width == 0 || in.height == 0) {
            return p;
        }
        const bool along_x = std::fabs(p.cx) >= std::fabs(p.sy);
        const double major = along_x ? p.cx : -p.sy, minor = along_x ? -p.sy : p.cx;
        p.offsets.resize(p.n + 1);
        for (std::size_t u = 0; u <= p.n; ++u) {
            const float t = (static_cast<float>(u) / static_cast<float>(p.n) - 0.5f) * p.length;
            p.offsets[u] = std::fabs(major) * static_cast<double>(t);
        }
        p.slope = minor / major;
        // A nearly flat line of few samples would need so many phases that adding its samples
        // costs less.
        const int phases =
            sheared_phases(p.slope, std::fabs(p.slope) * (p.offsets.back() - p.offsets.front())) + 1;
        if (phases > 8 && p.n + 1 <= 2 * static_cast<std::size_t>(phases)) {
            return p;
        }
        const std::size_t row = static_cast<std::size_t>(in.width) * ch;
        p.ax = along_x ? LineAxes{in.width, in.height, ch, row} : LineAxes{in.height, in.width, row, ch};
        p.way = DirectionalPlan::Way::sheared;
        return p;
    }

    bool sheared(const DirectionalPlan& p, const float* src, float* dst) const {
        switch (ch) {
            case 1:
                return directional_sheared<1>(src, dst, p.ax, p.offsets, p.slope);
            case 2:
                return directional_sheared<2>(src, dst, p.ax, p.offsets, p.slope);
            case 3:
                return directional_sheared<3>(src, dst, p.ax, p.offsets, p.slope);
            default:
                return directional_sheared<4>(src, dst, p.ax, p.offsets, p.slope);
        }
    }

    // Writes every value of out, storage of the frame's layout.
    void directional_blur(const DirectionalBlur& op, float* out) const {
        const DirectionalPlan p = directional_plan(op);
        if (p.way == DirectionalPlan::Way::keep) {
            each_value_row([&](std::size_t begin, std::size_t end) {
                std::copy(in.pixels.data() + begin, in.pixels.data() + end, out + begin);
            });
        } else if (p.way == DirectionalPlan::Way::sum || !sheared(p, in.pixels.data(), out)) {
            directional_sum(p.length, p.n, p.cx, p.sy, out);
        }
    }

    // Every pixel averages the same n + 1 offsets along the line: each sample is the bilinear
    // blend at an integer step and a fraction that are the same for every pixel, added a whole
    // row at a time.
    void directional_sum(float length, std::size_t n, float cx, float sy, float* out) const {
        const float nf = static_cast<float>(n);
        struct Tap {
            float ox, oy;         // the offset of the sample
            std::int64_t ix, iy;  // its whole part
            float fx, fy;         // and its fraction
        };
        std::vector<Tap> taps(n + 1);
        std::int64_t lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
        for (std::size_t u = 0; u <= n; ++u) {
            const float t = (static_cast<float>(u) / nf - 0.5f) * length;
            Tap& tap = taps[u];
            tap.ox = cx * t;
            tap.oy = -(sy * t);
            tap.ix = floor_index(tap.ox);
            tap.iy = floor_index(tap.oy);
            tap.fx = tap.ox - static_cast<float>(tap.ix);
            tap.fy = tap.oy - static_cast<float>(tap.iy);
            lo_x = std::min(lo_x, tap.ix);
            hi_x = std::max(hi_x, tap.ix + 1);
            lo_y = std::min(lo_y, tap.iy);
            hi_y = std::max(hi_y, tap.iy + 1);
        }
        const float samples = static_cast<float>(n + 1);
        if (in.width == 0 || in.height == 0) {
            return;
        }
        // The frame with its edge pixels repeated as far as the samples reach: a bilinear blend of
        // repeated values is the edge value itself, as a sample held at the edge is.
        const std::uint64_t px = static_cast<std::uint64_t>(std::max(-lo_x, hi_x)) + 1;
        const std::uint64_t py = static_cast<std::uint64_t>(std::max(-lo_y, hi_y)) + 1;
        const std::uint64_t ew = in.width + 2 * px, eh = in.height + 2 * py;
        LinearFrame ext = LinearFrame::zeroed(ew, eh, in.channels);
        for_row_blocks(eh, [&](std::uint64_t first, std::uint64_t last) {
            for (std::uint64_t ey = first; ey < last; ++ey) {
                const std::uint64_t y = std::min(ey > py ? ey - py : 0, in.height - 1);
                const float* row = in.pixels.data() + in.index(0, y);
                float* dst = ext.pixels.data() + ext.index(0, ey);
                for (std::uint64_t ex = 0; ex < ew; ++ex, dst += ch) {
                    const std::uint64_t x = std::min(ex > px ? ex - px : 0, in.width - 1);
                    std::copy_n(row + x * ch, ch, dst);
                }
            }
        });
        const std::size_t values = static_cast<std::size_t>(in.width) * ch;
        for_row_blocks(in.height, [&](std::uint64_t first, std::uint64_t last) {
            std::vector<float> acc(values);
            for (std::uint64_t y = first; y < last; ++y) {
                std::fill(acc.begin(), acc.end(), 0.0f);
                for (const Tap& tap : taps) {
                    const float* top =
                        ext.pixels.data() +
                        ext.index(static_cast<std::uint64_t>(static_cast<std::int64_t>(px) + tap.ix),
                                  static_cast<std::uint64_t>(static_cast<std::int64_t>(y + py) + tap.iy));
                    const float* bottom = top + static_cast<std::size_t>(ew) * ch;
                    const float fx = tap.fx, fy = tap.fy;
                    for (std::size_t i = 0; i < values; ++i) {
                        const float t = top[i] + (top[i + ch] - top[i]) * fx;
                        const float b = bottom[i] + (bottom[i + ch] - bottom[i]) * fx;
                        acc[i] += t + (b - t) * fy;
                    }
                }
                float* dst = out + in.index(0, y);
                for (std::size_t i = 0; i < values; ++i) {
                    dst[i] = acc[i] / samples;
                }
            }
        });
    }

    LinearFrame noise(const Noise& op) const {
        LinearFrame out = in;
        if (ch == 1) {
            return out;
        }
        const float k = clamp_to(op.amount, 0.0f, 400.0f) / 100.0f * 0.5f;
        for_row_blocks(in.height, [&](std::uint64_t first, std::uint64_t last) {
            for (std::uint64_t y = first; y < last; ++y) {
                for (std::uint64_t x = 0; x < in.width; ++x) {
                    float* px = out.pixels.data() + in.index(x, y);
                    const float alpha = px[ch - 1];
                    if (!(alpha > 0.0f)) {
                        continue;
                    }
                    const auto xi = static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
                    const auto yi = static_cast<std::int32_t>(static_cast<std::uint32_t>(y));
                    for (std::size_t c = 0; c + 1 < ch; ++c) {
                        const std::uint32_t s =
                            op.monochrome ? op.seed : op.seed + static_cast<std::uint32_t>(c) * 7919u;
                        const float u = hash01(xi, yi, s);
                        float v = px[c];
                        if (op.gaussian) {
                            const float u1 = std::max(u, 1e-7f);
                            const float u2 = hash01(xi, yi, s ^ 0xA5A55A5Au);
                            v += std::sqrt(-2.0f * std::log(u1)) *
                                 std::cos(2.0f * std::numbers::pi_v<float> * u2) * k * 0.5f * alpha;
                        } else {
                            v += (2.0f * u - 1.0f) * k * alpha;
                        }
                        px[c] = clamp_to(v, 0.0f, alpha);
                    }
                }
            }
        });
        return out;
    }

    LinearFrame median(const MedianFilter& op) const {
        LinearFrame out = in;
        const std::int64_t r = std::min<std::uint32_t>(op.radius, 64);
        if (r == 0 || in.width == 0 || in.height == 0) {
            return out;
        }
        const std::int64_t w = static_cast<std::int64_t>(in.width);
        const std::int64_t h = static_cast<std::int64_t>(in.height);
        const std::uint32_t half = static_cast<std::uint32_t>(((2 * r + 1) * (2 * r + 1)) / 2);
        std::vector<std::uint16_t> bins(static_cast<std::size_t>(w * h));
        // Two levels of counts: 32 coarse bins of 32 fine ones, so finding the median walks at
        // most 64 counters instead of 1024.
        std::array<std::uint32_t, 1024> fine{};
        std::array<std::uint32_t, 32> coarse{};
        std::vector<std::size_t> rows(static_cast<std::size_t>(2 * r + 1));
        for (std::size_t c = 0; c < ch; ++c) {
            for (std::size_t i = 0; i < bins.size(); ++i) {
                const float v = clamp_to(in.pixels[i * ch + c], 0.0f, 1.0f);
                bins[i] = static_cast<std::uint16_t>(std::min(std::floor(v * 1023.999f), 1023.0f));
            }
            for (std::int64_t y = 0; y < h; ++y) {
                fine.fill(0);
                coarse.fill(0);
                for (std::int64_t dy = -r; dy <= r; ++dy) {
                    rows[static_cast<std::size_t>(dy + r)] =
                        static_cast<std::size_t>(std::clamp(y + dy, std::int64_t{0}, h - 1) * w);
                }
                const auto add_column = [&](std::int64_t col, int delta) {
                    const std::size_t xc = static_cast<std::size_t>(std::clamp(col, std::int64_t{0}, w - 1));
                    for (const std::size_t row : rows) {
                        const std::uint16_t b = bins[row + xc];
                        fine[b] += static_cast<std::uint32_t>(delta);
                        coarse[b >> 5] += static_cast<std::uint32_t>(delta);
                    }
                };
                for (std::int64_t dx = -r; dx <= r; ++dx) {
                    add_column(dx, 1);
                }
                for (std::int64_t x = 0; x < w; ++x) {
                    std::uint32_t count = 0;
                    std::size_t block = 0;
                    while (count + coarse[block] <= half) {
                        count += coarse[block];
                        ++block;
                    }
                    std::size_t b = block << 5;
                    while (count + fine[b] <= half) {
                        count += fine[b];
                        ++b;
                    }
                    out.pixels[static_cast<std::size_t>(y * w + x) * ch + c] =
                        (static_cast<float>(b) + 0.5f) / 1024.0f;
                    if (x + 1 < w) {
                        add_column(x - r, -1);
                        add_column(x + r + 1, 1);
                    }
                }
            }
        }
        for (std::size_t p = 0; p < out.pixels.size(); p += ch) {
            const float alpha = out.pixels[p + ch - 1];
            for (std::size_t c = 0; c + 1 < ch; ++c) {
                out.pixels[p + c] = std::min(out.pixels[p + c], alpha);
            }
        }
        return out;
    }

    float brightness(const std::array<float, 4>& s) const {
        const float value = ch >= 4 ? 0.3f * s[0] + 0.59f * s[1] + 0.11f * s[2] : s[0];
        return value / std::max(bound_alpha(s[ch - 1]), 1e-6f);
    }

    LinearFrame emboss(const Emboss& op) const {
        LinearFrame out = in;
        if (ch == 1) {
            return out;
        }
        const float d = static_cast<float>(std::min<std::uint32_t>(op.distance, 100));
        const float a = clamp_to(op.amount, 0.0f, 500.0f) / 100.0f;
        const float theta = op.angle * std::numbers::pi_v<float> / 180.0f;
        const float dx = std::cos(theta) * d;
        const float dy = -std::sin(theta) * d;
        for_row_blocks(in.height, [&](std::uint64_t first, std::uint64_t last) {
            for (std::uint64_t y = first; y < last; ++y) {
                for (std::uint64_t x = 0; x < in.width; ++x) {
                    const float fx = static_cast<float>(x);
                    const float fy = static_cast<float>(y);
                    const float forward = brightness(sample_held(in, fx + dx, fy + dy));
                    const float back = brightness(sample_held(in, fx - dx, fy - dy));
                    float* px = out.pixels.data() + in.index(x, y);
                    const float v =
                        clamp_to((forward - back) * a + 0.5f, 0.0f, 1.0f) * bound_alpha(px[ch - 1]);
                    for (std::size_t c = 0; c + 1 < ch; ++c) {
                        px[c] = v;
                    }
                }
            }
        });
        return out;
    }

    LinearFrame pixelate(const Pixelate& op) const {
        LinearFrame out = in;
        const std::uint64_t s = std::clamp<std::uint32_t>(op.cell_size, 1, 4096);
        if (s == 1) {
            return out;
        }
        for (std::uint64_t y0 = 0; y0 < in.height; y0 += s) {
            const std::uint64_t y1 = std::min(y0 + s, in.height);
            for (std::uint64_t x0 = 0; x0 < in.width; x0 += s) {
                const std::uint64_t x1 = std::min(x0 + s, in.width);
                double sum[4] = {0.0, 0.0, 0.0, 0.0};
                for (std::uint64_t y = y0; y < y1; ++y) {
                    for (std::uint64_t x = x0; x < x1; ++x) {
                        const float* px = in.pixels.data() + in.index(x, y);
                        for (std::size_t c = 0; c < ch; ++c) {
                            sum[c] += px[c];
                        }
                    }
                }
                const double count = static_cast<double>((y1 - y0) * (x1 - x0));
                float mean[4];
                for (std::size_t c = 0; c < ch; ++c) {
                    mean[c] = static_cast<float>(sum[c] / count);
                }
                for (std::uint64_t y = y0; y < y1; ++y) {
                    for (std::uint64_t x = x0; x < x1; ++x) {
                        std::copy_n(mean, ch, out.pixels.data() + in.index(x, y));
                    }
                }
            }
        }
        return out;
    }
};

}  // namespace

LinearFrame cpu_filter_kernel(const FilterOp& op, const LinearFrame& frame) {
    if (!frame.consistent()) {
        common::fatal("a frame holds width × height × channels values");
    }
    const Kernel kernel{frame, static_cast<std::size_t>(frame.channels)};
    switch (op.index()) {
        case 0: {
            LinearFrame out = frame;
            gaussian_blur(out, std::get<GaussianBlur>(op).sigma);
            return out;
        }
        case 1: {
            LinearFrame out = frame;
            box_blur(out, std::min<std::uint32_t>(std::get<BoxBlur>(op).radius, 1000));
            return out;
        }
        case 2: {
            LinearFrame out = LinearFrame::zeroed(frame.width, frame.height, frame.channels);
            kernel.directional_blur(std::get<DirectionalBlur>(op), out.pixels.data());
            return out;
        }
        case 3:
            return kernel.unsharp_mask(std::get<UnsharpMask>(op));
        case 4:
            return kernel.high_pass(std::get<HighPass>(op));
        case 5:
            return kernel.noise(std::get<Noise>(op));
        case 6:
            return kernel.median(std::get<MedianFilter>(op));
        case 7:
            return kernel.emboss(std::get<Emboss>(op));
        default:
            return kernel.pixelate(std::get<Pixelate>(op));
    }
}

void allow_wide_registers(bool allow) { wide_allowed.store(allow, std::memory_order_relaxed); }

void directional_blur_into(const DirectionalBlur& op, const LinearFrame& frame, float* out) {
    if (!frame.consistent()) {
        common::fatal("a frame holds width × height × channels values");
    }
    Kernel{frame, static_cast<std::size_t>(frame.channels)}.directional_blur(op, out);
}

std::array<float, 4> sample_bilinear(const LinearFrame& frame, float x, float y) {
    if (!frame.consistent()) {
        common::fatal("a frame holds width × height × channels values");
    }
    return sample_held(frame, x, y);
}

}  // namespace raster_core::blend
