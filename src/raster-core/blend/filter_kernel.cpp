#include "raster-core/blend/filter_kernel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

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

// The bilinear tent widened by a unit-area tent of half-width h: the rows a column's samples reach
// when they sit up to h rows off the line on either side. The closed form is the second difference
// in both widths of max(z, 0)^3 / 6.
double cross_profile(double z, double h) {
    if (h < 1.0e-4) {
        return tent(z);
    }
    const auto cube = [](double v) { return v > 0.0 ? v * v * v / 6.0 : 0.0; };
    constexpr double w[3] = {1.0, -2.0, 1.0};
    constexpr double at[3] = {1.0, 0.0, -1.0};
    double s = 0.0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            s += w[i] * w[j] * cube(z + at[i] + h * at[j]);
        }
    }
    return std::max(s / (h * h), 0.0);
}

// The sheared rows' inputs: the frame by strides and, for each column from cmin, the first of
// the five rows its phases read (relative to the sheared row) and their weights, [row][phase].
struct CrossRows {
    const float* src;
    std::size_t column_step, row_step;
    std::int64_t columns, rows;
    const std::int64_t* base;
    const float* weights;
    std::size_t phases;
    std::int64_t cmin;

    // The five rows of column c for sheared row r, held at the frame's edges.
    void rows_of(std::int64_t r, std::int64_t c, const float* p[5]) const {
        const std::size_t ci = static_cast<std::size_t>(c - cmin);
        const float* col = src + static_cast<std::size_t>(std::clamp<std::int64_t>(c, 0, columns - 1)) * column_step;
        const std::int64_t b = r + base[ci];
        if (b >= 0 && b + 4 < rows) {
            p[0] = col + static_cast<std::size_t>(b) * row_step;
            for (std::size_t i = 1; i < 5; ++i) p[i] = p[i - 1] + row_step;
        } else {
            for (std::int64_t i = 0; i < 5; ++i) {
                p[i] = col + static_cast<std::size_t>(std::clamp<std::int64_t>(b + i, 0, rows - 1)) * row_step;
            }
        }
    }
};

// Sheared row r in columns clo..chi: for each column, [channel][phase].
template <std::size_t CH>
void cross_row(const CrossRows& cr, std::int64_t r, std::int64_t clo, std::int64_t chi, float* t) {
    const std::size_t phases = cr.phases;
    for (std::int64_t c = clo; c <= chi; ++c, t += CH * phases) {
        const float* p[5];
        cr.rows_of(r, c, p);
        const float* g = cr.weights + static_cast<std::size_t>(c - cr.cmin) * 5 * phases;
        for (std::size_t k = 0; k < CH; ++k) {
            for (std::size_t q = 0; q < phases; ++q) {
                float a = g[q] * p[0][k];
                for (std::size_t i = 1; i < 5; ++i) a = a + g[i * phases + q] * p[i][k];
                t[k * phases + q] = a;
            }
        }
    }
}

#if defined(__x86_64__)
constexpr std::int64_t kAhead = 16;  // columns

// The same for four channels and eight phases, eight phases a step (the same operations in the
// same order).
[[gnu::target("avx2")]] void cross_row_avx2(const CrossRows& cr, std::int64_t r, std::int64_t clo, std::int64_t chi,
                                            float* t) {
    for (std::int64_t c = clo; c <= chi; ++c, t += 32) {
        const float* p[5];
        cr.rows_of(r, c, p);
        if (c + kAhead <= chi) {
            const float* ahead[5];
            cr.rows_of(r, c + kAhead, ahead);
            for (const float* a : ahead) _mm_prefetch(reinterpret_cast<const char*>(a), _MM_HINT_T0);
        }
        const float* g = cr.weights + static_cast<std::size_t>(c - cr.cmin) * 40;
        const __m256 g0 = _mm256_loadu_ps(g), g1 = _mm256_loadu_ps(g + 8), g2 = _mm256_loadu_ps(g + 16),
                     g3 = _mm256_loadu_ps(g + 24), g4 = _mm256_loadu_ps(g + 32);
        for (std::size_t k = 0; k < 4; ++k) {
            __m256 a = _mm256_mul_ps(g0, _mm256_broadcast_ss(p[0] + k));
            a = _mm256_add_ps(a, _mm256_mul_ps(g1, _mm256_broadcast_ss(p[1] + k)));
            a = _mm256_add_ps(a, _mm256_mul_ps(g2, _mm256_broadcast_ss(p[2] + k)));
            a = _mm256_add_ps(a, _mm256_mul_ps(g3, _mm256_broadcast_ss(p[3] + k)));
            a = _mm256_add_ps(a, _mm256_mul_ps(g4, _mm256_broadcast_ss(p[4] + k)));
            _mm256_storeu_ps(t + 8 * k, a);
        }
    }
}

// The same for four channels and four phases, two channels a step.
[[gnu::target("avx2")]] void cross_row4_avx2(const CrossRows& cr, std::int64_t r, std::int64_t clo, std::int64_t chi,
                                             float* t) {
    const __m256i first = _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), second = _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3);
    for (std::int64_t c = clo; c <= chi; ++c, t += 16) {
        const float* p[5];
        cr.rows_of(r, c, p);
        if (c + kAhead <= chi) {
            const float* ahead[5];
            cr.rows_of(r, c + kAhead, ahead);
            for (const float* a : ahead) _mm_prefetch(reinterpret_cast<const char*>(a), _MM_HINT_T0);
        }
        const float* g = cr.weights + static_cast<std::size_t>(c - cr.cmin) * 20;
        __m256 a01 = _mm256_setzero_ps(), a23 = a01;
        for (std::size_t i = 0; i < 5; ++i) {
            const __m256 w = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(g + 4 * i));
            const __m256 px = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(p[i]));
            const __m256 m01 = _mm256_mul_ps(w, _mm256_permutevar8x32_ps(px, first));
            const __m256 m23 = _mm256_mul_ps(w, _mm256_permutevar8x32_ps(px, second));
            a01 = i == 0 ? m01 : _mm256_add_ps(a01, m01);
            a23 = i == 0 ? m23 : _mm256_add_ps(a23, m23);
        }
        _mm256_storeu_ps(t, a01);
        _mm256_storeu_ps(t + 8, a23);
    }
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
// The same for four channels and eight phases, the sums held in registers (the same operations
// in the same order).
[[gnu::target("avx2")]] void sheared_sums_avx2(const ShearedSums& s, std::int64_t xlo, std::int64_t xhi) {
    if (s.k2 < s.k1) {
        return;
    }
    const auto tv = [&](std::int64_t c) { return s.t + static_cast<std::size_t>(c - s.clo) * 32; };
    __m256 s0 = _mm256_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
    for (std::int64_t c = xlo + s.k1; c <= xlo + s.k2; ++c) {
        const float* v = tv(c);
        s0 = _mm256_add_ps(s0, _mm256_loadu_ps(v));
        s1 = _mm256_add_ps(s1, _mm256_loadu_ps(v + 8));
        s2 = _mm256_add_ps(s2, _mm256_loadu_ps(v + 16));
        s3 = _mm256_add_ps(s3, _mm256_loadu_ps(v + 24));
    }
    for (std::int64_t x = xlo; x <= xhi; ++x) {
        if (x > xlo) {
            const float* e = tv(x + s.k2);
            const float* l = tv(x - 1 + s.k1);
            s0 = _mm256_add_ps(s0, _mm256_sub_ps(_mm256_loadu_ps(e), _mm256_loadu_ps(l)));
            s1 = _mm256_add_ps(s1, _mm256_sub_ps(_mm256_loadu_ps(e + 8), _mm256_loadu_ps(l + 8)));
            s2 = _mm256_add_ps(s2, _mm256_sub_ps(_mm256_loadu_ps(e + 16), _mm256_loadu_ps(l + 16)));
            s3 = _mm256_add_ps(s3, _mm256_sub_ps(_mm256_loadu_ps(e + 24), _mm256_loadu_ps(l + 24)));
        }
        // Lanes q and q + 1 of each channel's sums, gathered into the two phases' pixels.
        const std::size_t xi = static_cast<std::size_t>(x);
        const int q = s.phase_at[xi];
        const __m256i pick = _mm256_setr_epi32(q, q + 1, q, q + 1, q, q + 1, q, q + 1);
        const __m128 c0 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(s0, pick));
        const __m128 c1 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(s1, pick));
        const __m128 c2 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(s2, pick));
        const __m128 c3 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(s3, pick));
        const __m128 c01 = _mm_unpacklo_ps(c0, c1), c23 = _mm_unpacklo_ps(c2, c3);
        const __m128 a = _mm_movelh_ps(c01, c23), b = _mm_movehl_ps(c23, c01);
        const __m128 v = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(s.blend_at[xi])));
        _mm_storeu_ps(s.out(x), _mm_mul_ps(v, _mm_set1_ps(s.inner)));
        // The pixels of a sheared row lie along a diagonal of the frame, where the processor's
        // own prefetching does not look.
        if (x + kAhead <= xhi) {
            _mm_prefetch(reinterpret_cast<const char*>(s.out(x + kAhead)), _MM_HINT_T0);
        }
    }
}

// The same for four channels and four phases.
[[gnu::target("avx2")]] void sheared_sums4_avx2(const ShearedSums& s, std::int64_t xlo, std::int64_t xhi) {
    if (s.k2 < s.k1) {
        return;
    }
    const auto tv = [&](std::int64_t c) { return s.t + static_cast<std::size_t>(c - s.clo) * 16; };
    __m256 s01 = _mm256_setzero_ps(), s23 = s01;
    for (std::int64_t c = xlo + s.k1; c <= xlo + s.k2; ++c) {
        const float* v = tv(c);
        s01 = _mm256_add_ps(s01, _mm256_loadu_ps(v));
        s23 = _mm256_add_ps(s23, _mm256_loadu_ps(v + 8));
    }
    for (std::int64_t x = xlo; x <= xhi; ++x) {
        if (x > xlo) {
            const float* e = tv(x + s.k2);
            const float* l = tv(x - 1 + s.k1);
            s01 = _mm256_add_ps(s01, _mm256_sub_ps(_mm256_loadu_ps(e), _mm256_loadu_ps(l)));
            s23 = _mm256_add_ps(s23, _mm256_sub_ps(_mm256_loadu_ps(e + 8), _mm256_loadu_ps(l + 8)));
        }
        const std::size_t xi = static_cast<std::size_t>(x);
        const int q = s.phase_at[xi];
        const __m256i pick = _mm256_setr_epi32(q, q + 1, q + 4, q + 5, q, q + 1, q + 4, q + 5);
        const __m128 c01 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(s01, pick));  // a0 b0 a1 b1
        const __m128 c23 = _mm256_castps256_ps128(_mm256_permutevar8x32_ps(s23, pick));  // a2 b2 a3 b3
        const __m128 a = _mm_shuffle_ps(c01, c23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128 b = _mm_shuffle_ps(c01, c23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 v = _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), _mm_set1_ps(s.blend_at[xi])));
        _mm_storeu_ps(s.out(x), _mm_mul_ps(v, _mm_set1_ps(s.inner)));
        if (x + kAhead <= xhi) {
            _mm_prefetch(reinterpret_cast<const char*>(s.out(x + kAhead)), _MM_HINT_T0);
        }
    }
}
#endif

#if defined(__x86_64__)
// Adds to two neighbouring four-channel pixels at out their end samples, at the given offsets
// from at (the same operations, in the same order, as one pixel at a time).
[[gnu::target("avx2")]] void end_pair_avx2(const float* at, const std::ptrdiff_t* offset, const float* weight,
                                           std::size_t count, float* out) {
    __m256 v = _mm256_loadu_ps(out);
    for (std::size_t i = 0; i < count; ++i) {
        v = _mm256_add_ps(v, _mm256_mul_ps(_mm256_set1_ps(weight[i]), _mm256_loadu_ps(at + offset[i])));
    }
    _mm256_storeu_ps(out, v);
}
#endif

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
// see samples on one side only: they keep the samples' own weights, added from the frame in a
// pass of their own. The columns between share their mean weight and, across the line, the rows
// of cross_profile around the line's height; lines of one intercept b = y - m x share those, so
// a running sum along the sheared row of intercept r + q / Q serves every pixel of that
// intercept, and a pixel between two phases takes the straight blend of the two. Q is 3 where
// the slope is at least 1/5 and the line rises 8/3 rows over its length, 7 where it rises 8/7
// rows; flatter lines, whose cross profile has a kink, take ceil(8 / rise) phases, each filtered
// only in the columns that need it. No phase and no blend at 0 and 90 degrees.
// Against the sample sum on a card of hard edges and values up to 4 (angles 0 to 200 degrees,
// lengths 20 to 1000): within a quarter of the largest step between neighbouring pixels over
// n + 1; in 8-bit levels of linear value at most 9 at length 20, 5 at 33, 3 at 80, 2 at 150 and
// 1 at 1000, at most 0.21 on average; 0 and 90 degrees within 2e-5.
template <std::size_t CH>
void directional_sheared(const frame::LinearFrame& in, frame::LinearFrame& out, const LineAxes& ax,
                         const std::vector<double>& offsets, double slope) {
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
    // The same by column: the first row and the weights of the rows from it.
    struct EndColumn {
        std::int64_t k, j;
        std::vector<float> weights;
    };
    std::vector<EndColumn> end_columns;
    for (const EndTap& e : ends) {  // in order of column, then row
        if (end_columns.empty() || end_columns.back().k != e.k) {
            end_columns.push_back({e.k, e.j, {}});
        }
        EndColumn& col = end_columns.back();
        col.weights.resize(static_cast<std::size_t>(e.j - col.j) + 1, 0.0f);
        col.weights.back() = e.weight;
    }
    // Inside the frame the end samples are fixed offsets from the pixel.
    std::int64_t jmin = 0, jmax = 0;
    std::vector<std::ptrdiff_t> end_offset;
    std::vector<float> end_weight;
    for (const EndTap& e : ends) {
        jmin = std::min(jmin, e.j);
        jmax = std::max(jmax, e.j);
        end_offset.push_back(static_cast<std::ptrdiff_t>(e.k) * static_cast<std::ptrdiff_t>(ax.column_step) +
                             static_cast<std::ptrdiff_t>(e.j) * static_cast<std::ptrdiff_t>(ax.row_step));
        end_weight.push_back(e.weight);
    }
    const auto add_ends = [&](std::int64_t x, std::int64_t y, float* value) {
        if (x + kmin >= 0 && x + kmax < na && y + jmin >= 0 && y + jmax < nb) {
            const float* at = in.pixels.data() + static_cast<std::size_t>(x) * ax.column_step +
                              static_cast<std::size_t>(y) * ax.row_step;
#if defined(__x86_64__)
            if constexpr (CH == 4) {
                __m128 v = _mm_loadu_ps(value);
                for (std::size_t i = 0; i < end_offset.size(); ++i) {
                    v = _mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(end_weight[i]), _mm_loadu_ps(at + end_offset[i])));
                }
                _mm_storeu_ps(value, v);
                return;
            }
#endif
            for (std::size_t i = 0; i < end_offset.size(); ++i) {
                const float* p = at + end_offset[i];
                for (std::size_t k = 0; k < CH; ++k) value[k] += end_weight[i] * p[k];
            }
            return;
        }
        // Near the frame's edges: each end column held once, its rows where they leave the frame.
        for (const EndColumn& col : end_columns) {
            const float* base = in.pixels.data() +
                                static_cast<std::size_t>(std::clamp<std::int64_t>(x + col.k, 0, na - 1)) * ax.column_step;
            const std::int64_t last = col.j + static_cast<std::int64_t>(col.weights.size()) - 1;
            const bool rows_inside = y + col.j >= 0 && y + last < nb;
            for (std::size_t i = 0; i < col.weights.size(); ++i) {
                const std::int64_t row = y + col.j + static_cast<std::int64_t>(i);
                const float* p = base + static_cast<std::size_t>(rows_inside ? row : std::clamp<std::int64_t>(row, 0, nb - 1)) *
                                            ax.row_step;
                for (std::size_t k = 0; k < CH; ++k) value[k] += col.weights[i] * p[k];
            }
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
    // The cross weights of every column and phase: rows base .. base + 3 of the sheared row.
    struct Cross {
        std::int64_t base;
        float g[4];
    };
    const std::size_t phases = static_cast<std::size_t>(q_count) + 1;
    std::vector<Cross> cross(phases * cn);
    for_row_blocks(phases, [&](std::uint64_t q_first, std::uint64_t q_last) {
    for (std::size_t q = q_first; q < q_last; ++q) {
        for (std::size_t ci = 0; ci < cn; ++ci) {
            const double at = static_cast<double>(q) / std::max(qf, 1.0) +
                              slope * static_cast<double>(static_cast<std::int64_t>(ci) + cmin);
            Cross& cr = cross[q * cn + ci];
            cr.base = static_cast<std::int64_t>(std::floor(at)) - 1;
            for (int i = 0; i < 4; ++i) {
                cr.g[i] = static_cast<float>(cross_profile(static_cast<double>(cr.base + i) - at, h));
            }
        }
    }
    });
    // Sheared rows r: output pixel (x, r + rise_at[x]) for every x that lands in the frame.
    std::int64_t rise_lo = 0, rise_hi = 0;
    for (const std::int64_t v : rise_at) {
        rise_lo = std::min(rise_lo, v);
        rise_hi = std::max(rise_hi, v);
    }
    const std::int64_t rmin = -rise_hi, rmax = nb - 1 - rise_lo;
    // The first and last x whose pixel on sheared row r lies in the frame (none: first > last).
    const auto landing = [&](std::int64_t r) {
        std::int64_t xlo = na, xhi = -1;
        for (std::int64_t x = 0; x < na; ++x) {
            const std::int64_t y = r + rise_at[static_cast<std::size_t>(x)];
            if (y >= 0 && y < nb) {
                xlo = std::min(xlo, x);
                xhi = x;
            }
        }
        return std::pair{xlo, xhi};
    };
    const float* src = in.pixels.data();
    float* dst = out.pixels.data();
    const bool pairs = CH == 4 && common::has_avx2();
    const auto add_all_ends = [&] {
        // The end columns last, in the frame's own order, added to what the sheared rows wrote.
        for_row_blocks(in.height, [&](std::uint64_t first, std::uint64_t last) {
            const std::size_t w = static_cast<std::size_t>(in.width);
            const bool x_major = ax.column_step == CH;
            const auto inside = [&](std::size_t px, std::uint64_t py) {
                const std::int64_t a = static_cast<std::int64_t>(x_major ? px : py);
                const std::int64_t b = static_cast<std::int64_t>(x_major ? py : px);
                return a + kmin >= 0 && a + kmax < na && b + jmin >= 0 && b + jmax < nb;
            };
            for (std::uint64_t py = first; py < last; ++py) {
                for (std::size_t px = 0; px < w; ++px) {
                    const std::size_t at = (static_cast<std::size_t>(py) * w + px) * CH;
#if defined(__x86_64__)
                    // Two pixels a step: their samples lie at the same offsets.
                    if (pairs && px + 1 < w && inside(px, py) && inside(px + 1, py)) {
                        end_pair_avx2(src + at, end_offset.data(), end_weight.data(), end_offset.size(), dst + at);
                        ++px;
                        continue;
                    }
#endif
                    add_ends(static_cast<std::int64_t>(x_major ? px : py), static_cast<std::int64_t>(x_major ? py : px),
                             dst + at);
                }
            }
        });
    };
    if (dense) {
        // Every phase of a column draws on the same five rows from floor(m c) - 1: their weights
        // in one table, the rows read once per column, and the running sums of all phases kept
        // side by side.
        const std::size_t span = phases * CH;
        std::vector<std::int64_t> base0(cn);
        std::vector<float> g5(cn * phases * 5, 0.0f);
        for (std::size_t ci = 0; ci < cn; ++ci) {
            base0[ci] = cross[ci].base;  // phase 0
            for (std::size_t q = 0; q < phases; ++q) {
                const Cross& cr = cross[q * cn + ci];
                const std::size_t shift = static_cast<std::size_t>(cr.base - base0[ci]);
                for (std::size_t i = 0; i < 4; ++i) g5[(ci * 5 + shift + i) * phases + q] = cr.g[i];
            }
        }
        const CrossRows rows{src, ax.column_step, ax.row_step, na, nb, base0.data(), g5.data(), phases, cmin};
        const bool use_avx2 = CH == 4 && (phases == 8 || phases == 4) && common::has_avx2();
        for_row_blocks(static_cast<std::uint64_t>(rmax - rmin + 1), [&](std::uint64_t first, std::uint64_t last) {
            std::vector<float> t(cn * span);
            std::vector<float> sum(span);
            for (std::uint64_t ri = first; ri < last; ++ri) {
                const std::int64_t r = rmin + static_cast<std::int64_t>(ri);
                const auto [xlo, xhi] = landing(r);
                if (xhi < xlo) {
                    continue;
                }
                const std::int64_t clo = xlo + kmin, chi = xhi + kmax;
#if defined(__x86_64__)
                if (use_avx2) {
                    (phases == 8 ? cross_row_avx2 : cross_row4_avx2)(rows, r, clo, chi, t.data());
                } else {
                    cross_row<CH>(rows, r, clo, chi, t.data());
                }
#else
                cross_row<CH>(rows, r, clo, chi, t.data());
#endif
                const ShearedSums run{t.data(), clo, k1, k2, inner, phases, phase_at.data(), blend_at.data(),
                                      rise_at.data(), r, dst, ax.column_step, ax.row_step};
#if defined(__x86_64__)
                if (use_avx2) {
                    (phases == 8 ? sheared_sums_avx2 : sheared_sums4_avx2)(run, xlo, xhi);
                } else {
                    sheared_sums<CH>(run, xlo, xhi, sum.data());
                }
#else
                sheared_sums<CH>(run, xlo, xhi, sum.data());
#endif
            }
        });
        add_all_ends();
        return;
    }
    for_row_blocks(static_cast<std::uint64_t>(rmax - rmin + 1), [&](std::uint64_t first, std::uint64_t last) {
        std::vector<float> t(cn * CH);
        std::vector<float> r0(static_cast<std::size_t>(na) * CH), r1(static_cast<std::size_t>(na) * CH);
        for (std::uint64_t ri = first; ri < last; ++ri) {
            const std::int64_t r = rmin + static_cast<std::int64_t>(ri);
            const auto [xlo, xhi] = landing(r);
            if (xhi < xlo) {
                continue;
            }
            const std::int64_t clo = xlo + kmin, chi = xhi + kmax;
            for (std::size_t q = 0; q < phases; ++q) {
                const std::uint64_t bit = std::uint64_t{1} << q;
                // This phase's sheared row, in the columns that need it.
                for (std::int64_t c = clo; c <= chi; ++c) {
                    const std::size_t ci = static_cast<std::size_t>(c - cmin);
                    if (!(need[ci] & bit)) {
                        continue;
                    }
                    const Cross& cr = cross[q * cn + ci];
                    const std::size_t col = static_cast<std::size_t>(std::clamp<std::int64_t>(c, 0, na - 1)) * ax.column_step;
                    float acc[CH] = {};
                    for (int i = 0; i < 4; ++i) {
                        const std::int64_t row = std::clamp<std::int64_t>(r + cr.base + i, 0, nb - 1);
                        const float* p = src + col + static_cast<std::size_t>(row) * ax.row_step;
                        const float g = cr.g[i];
                        for (std::size_t k = 0; k < CH; ++k) acc[k] += g * p[k];
                    }
                    std::copy_n(acc, CH, t.data() + ci * CH);
                }
                // Its running sum along the row, for the pixels that take this phase.
                float sum[CH] = {};
                bool running = false;
                for (std::int64_t x = xlo; x <= xhi; ++x) {
                    const std::size_t xi = static_cast<std::size_t>(x);
                    const bool lower = phase_at[xi] == static_cast<int>(q);
                    if (!(bits_at[xi] & bit)) {
                        running = running && dense;
                        if (dense && k2 >= k1 && running) {
                            const float* enter = t.data() + static_cast<std::size_t>(x + k2 - cmin) * CH;
                            const float* leave = t.data() + static_cast<std::size_t>(x - 1 + k1 - cmin) * CH;
                            for (std::size_t k = 0; k < CH; ++k) sum[k] += enter[k] - leave[k];
                        }
                        continue;
                    }
                    const auto tv = [&](std::int64_t c) { return t.data() + static_cast<std::size_t>(c - cmin) * CH; };
                    if (k2 >= k1) {
                        if (running) {
                            const float* enter = tv(x + k2);
                            const float* leave = tv(x - 1 + k1);
                            for (std::size_t k = 0; k < CH; ++k) sum[k] += enter[k] - leave[k];
                        } else {
                            std::fill_n(sum, CH, 0.0f);
                            for (std::int64_t c = x + k1; c <= x + k2; ++c) {
                                const float* v = tv(c);
                                for (std::size_t k = 0; k < CH; ++k) sum[k] += v[k];
                            }
                            running = true;
                        }
                    }
                    float value[CH];
                    for (std::size_t k = 0; k < CH; ++k) value[k] = sum[k] * inner;
                    std::copy_n(value, CH, (lower ? r0 : r1).data() + xi * CH);
                }
            }
            for (std::int64_t x = xlo; x <= xhi; ++x) {
                const std::size_t xi = static_cast<std::size_t>(x);
                const std::int64_t y = r + rise_at[xi];
                if (y < 0 || y >= nb) {
                    continue;
                }
                float* o = dst + xi * ax.column_step + static_cast<std::size_t>(y) * ax.row_step;
                const float fr = blend_at[xi];
                const float* a = r0.data() + xi * CH;
                if (fr > 0.0f) {
                    const float* b = r1.data() + xi * CH;
                    for (std::size_t k = 0; k < CH; ++k) o[k] = a[k] + (b[k] - a[k]) * fr;
                } else {
                    std::copy_n(a, CH, o);
                }
            }
        }
    });
    add_all_ends();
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
    LinearFrame directional_blur(const DirectionalBlur& op) const {
        const float length = clamp_to(op.length, 0.0f, 1000.0f);
        const std::size_t n = std::max<std::size_t>(ceil_count(length), 1);
        const float theta = op.angle * std::numbers::pi_v<float> / 180.0f;
        const float cx = std::cos(theta);
        const float sy = std::sin(theta);
        if (!std::isfinite(cx) || !std::isfinite(sy)) {
            return in;
        }
        if (n < kDirectionalShearFrom || in.width == 0 || in.height == 0 || !all_finite()) {
            return directional_sum(length, n, cx, sy);
        }
        const bool along_x = std::fabs(cx) >= std::fabs(sy);
        const double major = along_x ? cx : -sy, minor = along_x ? -sy : cx;
        std::vector<double> offsets(n + 1);
        for (std::size_t u = 0; u <= n; ++u) {
            const float t = (static_cast<float>(u) / static_cast<float>(n) - 0.5f) * length;
            offsets[u] = std::fabs(major) * static_cast<double>(t);
        }
        const double slope = minor / major;
        // A nearly flat line of few samples would need so many phases that adding its samples
        // costs less.
        const int phases = sheared_phases(slope, std::fabs(slope) * (offsets.back() - offsets.front())) + 1;
        if (phases > 8 && n + 1 <= 2 * static_cast<std::size_t>(phases)) {
            return directional_sum(length, n, cx, sy);
        }
        const std::size_t row = static_cast<std::size_t>(in.width) * ch;
        const LineAxes ax = along_x ? LineAxes{in.width, in.height, ch, row} : LineAxes{in.height, in.width, row, ch};
        LinearFrame out = LinearFrame::zeroed(in.width, in.height, in.channels);
        switch (ch) {
            case 1:
                directional_sheared<1>(in, out, ax, offsets, slope);
                break;
            case 2:
                directional_sheared<2>(in, out, ax, offsets, slope);
                break;
            case 3:
                directional_sheared<3>(in, out, ax, offsets, slope);
                break;
            default:
                directional_sheared<4>(in, out, ax, offsets, slope);
                break;
        }
        return out;
    }

    bool all_finite() const {
        std::atomic<bool> finite{true};
        each_value_row([&](std::size_t begin, std::size_t end) {
            bool ok = true;
            for (std::size_t i = begin; i < end; ++i) {
                ok &= std::isfinite(in.pixels[i]);
            }
            if (!ok) {
                finite.store(false, std::memory_order_relaxed);
            }
        });
        return finite.load();
    }

    // Every pixel averages the same n + 1 offsets along the line: each sample is the bilinear
    // blend at an integer step and a fraction that are the same for every pixel, added a whole
    // row at a time.
    LinearFrame directional_sum(float length, std::size_t n, float cx, float sy) const {
        LinearFrame out = in;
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
            return out;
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
                float* dst = out.pixels.data() + in.index(0, y);
                for (std::size_t i = 0; i < values; ++i) {
                    dst[i] = acc[i] / samples;
                }
            }
        });
        return out;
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
        case 2:
            return kernel.directional_blur(std::get<DirectionalBlur>(op));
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

std::array<float, 4> sample_bilinear(const LinearFrame& frame, float x, float y) {
    if (!frame.consistent()) {
        common::fatal("a frame holds width × height × channels values");
    }
    return sample_held(frame, x, y);
}

}  // namespace raster_core::blend
