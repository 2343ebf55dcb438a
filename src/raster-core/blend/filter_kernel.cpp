#include "raster-core/blend/filter_kernel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/blocked_range2d.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/fatal.h"
#include "common/processor.h"
#include "raster-core/blend/blend.h"
#include "raster-core/blend/blur.h"
#include "raster-core/blend/fourier_convolve.h"
#include "raster-core/blend/parallel_rows.h"
#include "raster-core/convert/frame_recycling.h"

namespace raster_core::blend {
namespace {

using frame::LinearFrame;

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

// The directional blur as one kernel shared by every pixel: all its pixels' n + 1 samples sit at
// the same offsets, so each sample's four bilinear weights fall on the same four neighbours of
// every pixel, and their sum over the samples is a sparse set of taps along the line (two or
// three rows a column), fewer than the samples' four each. Taps are kept in order of row, then
// column, so a tap reads the row its predecessor read.
struct LineTaps {
    struct Row {
        std::int64_t dy;
        std::uint32_t first, last;  // its taps
    };
    std::vector<Row> rows;
    std::vector<std::int64_t> offset;  // each tap's column offset in values, from the padded row's start
    std::vector<float> weight;         // each tap's weight, already over n + 1
    std::int64_t pad = 0;              // pixels held beyond each side of a row
};

// Weights of a summed kernel below this are left out: their total over a line of a thousand
// samples stays under 1e-5 of the sum. They come from samples a hair off a pixel, chiefly those
// an axis angle's rounded cosine or sine puts 1e-14 pixel off a column, which would otherwise
// double the taps.
constexpr double kTapFloor = 1.0e-9;

// Frames whose values reach beyond this take the taps rather than the transforms, whose error
// grows with the largest value and lands on every pixel.
constexpr float kLargestTransformed = 65536.0f;

// One summed weight of the line's kernel: what all n + 1 samples give the pixel (dx, dy) from the
// output pixel, over n + 1.
using LineWeight = KernelWeight;

// The kernel's weights in order of row, then column, those below kTapFloor left out.
std::vector<LineWeight> line_weights(double cx, double sy, double length, std::size_t n) {
    std::vector<LineWeight> entries;
    entries.reserve(4 * (n + 1));
    for (std::size_t u = 0; u <= n; ++u) {
        const double t = (static_cast<double>(u) / static_cast<double>(n) - 0.5) * length;
        const double ox = cx * t, oy = -(sy * t);
        const double fx0 = std::floor(ox), fy0 = std::floor(oy);
        const double fx = ox - fx0, fy = oy - fy0;
        const auto ix = static_cast<std::int64_t>(fx0), iy = static_cast<std::int64_t>(fy0);
        entries.push_back({iy, ix, (1.0 - fx) * (1.0 - fy)});
        entries.push_back({iy, ix + 1, fx * (1.0 - fy)});
        entries.push_back({iy + 1, ix, (1.0 - fx) * fy});
        entries.push_back({iy + 1, ix + 1, fx * fy});
    }
    const auto by_place = [](const LineWeight& a, const LineWeight& b) {
        return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx;
    };
    std::sort(entries.begin(), entries.end(), by_place);
    std::vector<LineWeight> weights;
    const double samples = static_cast<double>(n + 1);
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t j = i;
        double w = 0.0;
        for (; j < entries.size() && entries[j].dy == entries[i].dy && entries[j].dx == entries[i].dx; ++j) {
            w += entries[j].w;
        }
        w /= samples;
        if (w >= kTapFloor) {
            weights.push_back({entries[i].dy, entries[i].dx, w});
        }
        i = j;
    }
    return weights;
}

LineTaps line_taps(const std::vector<LineWeight>& weights, std::size_t ch) {
    LineTaps taps;
    for (const LineWeight& e : weights) {
        if (taps.rows.empty() || taps.rows.back().dy != e.dy) {
            const auto at = static_cast<std::uint32_t>(taps.weight.size());
            taps.rows.push_back({e.dy, at, at});
        }
        taps.offset.push_back(e.dx);
        taps.weight.push_back(static_cast<float>(e.w));
        taps.rows.back().last = static_cast<std::uint32_t>(taps.weight.size());
        taps.pad = std::max(taps.pad, e.dx < 0 ? -e.dx : e.dx);
    }
    for (std::int64_t& o : taps.offset) {
        o = (o + taps.pad) * static_cast<std::int64_t>(ch);
    }
    return taps;
}

// The kernel's rows as runs of neighbouring columns whose weights follow one parabola: the samples
// of a line near an axis sit nearly a pixel apart, so along a row the tents they sum to, times
// the straight cross weight of the row, make a curve of second degree between a few bends. A run
// is added from three running sums of the frame row (of its values, and of them times their
// column and its square), whatever its length.
struct LineRuns {
    struct Run {
        std::int64_t dy, dx;  // its first column
        std::int64_t count;
        double first, step, bend;  // weight at dx + i: first + step i + bend i (i - 1) / 2
    };
    std::vector<Run> runs;
    std::int64_t pad = 0;  // pixels held beyond each side of a row
};

LineRuns line_runs(const std::vector<LineWeight>& weights) {
    LineRuns r;
    double largest = 0.0;
    for (const LineWeight& e : weights)
        largest = std::max(largest, e.w);
    // A second difference is the same when it differs by less than the rounding of the samples'
    // positions could make it (below 1e-13 of a pixel, some 1e-13 of a weight), far below the
    // least bend of a line (1e-7 of a weight): the parabola then stays within 1e-6 of the weights
    // over a thousand columns.
    const double same = 1.0e-11 * largest;
    for (std::size_t i = 0; i < weights.size();) {
        const auto next = [&](std::size_t k) {
            return k < weights.size() && weights[k].dy == weights[i].dy &&
                   weights[k].dx == weights[k - 1].dx + 1;
        };
        std::size_t j = i + 1;
        double step = 0.0, bend = 0.0;
        if (next(j)) {
            step = weights[j].w - weights[i].w;
            ++j;
            if (next(j)) {
                bend = weights[j].w - 2.0 * weights[j - 1].w + weights[j - 2].w;
                ++j;
                while (next(j) &&
                       std::fabs((weights[j].w - 2.0 * weights[j - 1].w + weights[j - 2].w) - bend) <= same) {
                    ++j;
                }
            }
        }
        r.runs.push_back(
            {weights[i].dy, weights[i].dx, static_cast<std::int64_t>(j - i), weights[i].w, step, bend});
        r.pad = std::max({r.pad, -weights[i].dx, weights[j - 1].dx + 1});
        i = j;
    }
    return r;
}

// The most frame rows whose running sums runs_convolve keeps.
constexpr std::int64_t kKeptRunRows = 4;

// How many frame rows' running sums runs_convolve keeps: every row the kernel reaches while they
// are few, else one.
std::size_t kept_run_rows(const LineRuns& r) {
    const std::int64_t reach = r.runs.back().dy - r.runs.front().dy + 1;
    return reach <= kKeptRunRows ? static_cast<std::size_t>(reach) : 1;
}

// What the runs cost, in the taps of a value (a multiply-add each) as measured on all threads of
// a 1080p frame: some eight a run, and some 27 for each frame row whose running sums an output
// row works, one alone where runs_convolve keeps them all (rows_kept).
double runs_cost(const LineRuns& r, bool rows_kept) {
    std::size_t rows = 1;
    for (std::size_t i = 1; i < r.runs.size(); ++i)
        rows += r.runs[i].dy != r.runs[i - 1].dy;
    if (rows_kept && kept_run_rows(r) > 1)
        rows = 1;
    return 8.0 * static_cast<double>(r.runs.size()) + 27.0 * static_cast<double>(rows);
}

// The running sums' scratch down a strip of columns, one a thread and left uncleared: a task's
// own (the sums of whole columns, up to a megabyte) would cost more in page faults and clearing
// than its sums.
class RunScratch {
  public:
    explicit RunScratch(std::size_t values)
        : scratch_([values] { return std::unique_ptr<double[]>(new double[values]); }) {}
    double* local() { return scratch_.local().get(); }

  private:
    tbb::enumerable_thread_specific<std::unique_ptr<double[]>> scratch_;
};

// Four doubles worked as one: one register where the processor has them, two elsewhere, the
// same operations either way.
using Quad = double __attribute__((vector_size(4 * sizeof(double))));
using QuadAt = double __attribute__((vector_size(4 * sizeof(double)), aligned(sizeof(double)), may_alias));
using QuadOfFloats = float __attribute__((vector_size(4 * sizeof(float)), aligned(sizeof(float)), may_alias));

// The running sums of one padded frame row of four channels, s0 of its values and s1, s2 of them
// times their column and its square, as the plain sums of one channel at a time give them: the
// four channels' sums in one register rather than twelve chains of single values.
[[gnu::always_inline]] inline void quad_sums_body(const float* row, std::int64_t w, std::int64_t pad,
                                                  std::int64_t padded, double* s0, double* s1, double* s2) {
    Quad a0{}, a1{}, a2{};
    *reinterpret_cast<QuadAt*>(s0) = a0;
    *reinterpret_cast<QuadAt*>(s1) = a1;
    *reinterpret_cast<QuadAt*>(s2) = a2;
    for (std::int64_t t = 0; t < padded; ++t) {
        const float* p = row + static_cast<std::size_t>(std::clamp<std::int64_t>(t - pad, 0, w - 1)) * 4;
        const Quad v = __builtin_convertvector(*reinterpret_cast<const QuadOfFloats*>(p), Quad);
        const auto tf = static_cast<double>(t);
        const std::size_t at = static_cast<std::size_t>(t + 1) * 4;
        a0 = a0 + v;
        a1 = a1 + v * tf;
        a2 = a2 + v * tf * tf;
        *reinterpret_cast<QuadAt*>(s0 + at) = a0;
        *reinterpret_cast<QuadAt*>(s1 + at) = a1;
        *reinterpret_cast<QuadAt*>(s2 + at) = a2;
    }
}

void quad_sums_plain(const float* row, std::int64_t w, std::int64_t pad, std::int64_t padded, double* s0, double* s1,
                     double* s2) {
    quad_sums_body(row, w, pad, padded, s0, s1, s2);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void quad_sums_avx2(const float* row, std::int64_t w, std::int64_t pad, std::int64_t padded,
                                            double* s0, double* s1, double* s2) {
    quad_sums_body(row, w, pad, padded, s0, s1, s2);
}

// One run added to the four channels of a row's pixels at once.
[[gnu::target("avx2,fma")]] void add_run_avx2(double* sum, const double* p0, const double* p1,
                                              const double* p2, std::size_t span, std::int64_t w,
                                              std::int64_t a0, double first, double h1, double h2) {
    const __m256d bend = _mm256_set1_pd(h2);
    for (std::int64_t x = 0; x < w; ++x, p0 += 4, p1 += 4, p2 += 4, sum += 4) {
        const auto a = static_cast<double>(x + a0);
        const __m256d c0 = _mm256_set1_pd(first - h1 * a + h2 * a * a),
                      c1 = _mm256_set1_pd(h1 - 2.0 * h2 * a);
        const __m256d m0 = _mm256_sub_pd(_mm256_loadu_pd(p0 + span), _mm256_loadu_pd(p0));
        const __m256d m1 = _mm256_sub_pd(_mm256_loadu_pd(p1 + span), _mm256_loadu_pd(p1));
        const __m256d m2 = _mm256_sub_pd(_mm256_loadu_pd(p2 + span), _mm256_loadu_pd(p2));
        __m256d t = _mm256_fmadd_pd(c0, m0, _mm256_loadu_pd(sum));
        t = _mm256_fmadd_pd(c1, m1, t);
        _mm256_storeu_pd(sum, _mm256_fmadd_pd(bend, m2, t));
    }
}
#endif

// The runs over a frame of ch channels, written to out in the frame's layout: for each output row
// and each kernel row, the running sums of the frame row it reads (held at its ends), then every
// run of that row from them, in double precision, so that the sums' length costs no accuracy.
void runs_convolve(const LinearFrame& in, std::size_t ch, const LineRuns& kernel, float* out) {
#if defined(__x86_64__)
    const bool wide_runs = common::has_avx2() && common::has_fma();
    const auto quad_sums = common::has_avx2() ? quad_sums_avx2 : quad_sums_plain;
#else
    const auto quad_sums = quad_sums_plain;
#endif
    const auto w = static_cast<std::int64_t>(in.width), h = static_cast<std::int64_t>(in.height);
    const std::int64_t pad = kernel.pad, padded = w + 2 * pad;
    const std::size_t row_values = static_cast<std::size_t>(w) * ch;
    const std::size_t sums = static_cast<std::size_t>(padded + 1) * ch;
    // The running sums of each frame row the kernel reaches are kept while it reaches few rows,
    // so that an output row sums only the one row the row above it did not reach: a row's sums
    // cost more than its runs. Output rows are worked in order within a task.
    const std::size_t kept_rows = kept_run_rows(kernel);
    RunScratch scratch(3 * kept_rows * sums + row_values);
    tbb::parallel_for(
        tbb::blocked_range<std::int64_t>(0, h, 8),
        [&](const tbb::blocked_range<std::int64_t>& block) {
            double* const kept = scratch.local();
            double* const acc = kept + 3 * kept_rows * sums;
            std::array<std::int64_t, kKeptRunRows> summed;
            summed.fill(std::numeric_limits<std::int64_t>::min());
            for (std::int64_t y = block.begin(); y < block.end(); ++y) {
                std::fill_n(acc, row_values, 0.0);
                for (const LineRuns::Run& run : kernel.runs) {
                    const std::int64_t src_y = std::clamp<std::int64_t>(y + run.dy, 0, h - 1);
                    const std::size_t slot = static_cast<std::size_t>(src_y) % kept_rows;
                    double* const s0 = kept + 3 * slot * sums;
                    double* const s1 = s0 + sums;
                    double* const s2 = s1 + sums;
                    if (summed[slot] != src_y) {
                        summed[slot] = src_y;
                        const float* row = in.pixels.data() + static_cast<std::size_t>(src_y) * row_values;
                        if (ch == 4) {
                            quad_sums(row, w, pad, padded, s0, s1, s2);
                        } else {
                            for (std::size_t c = 0; c < ch; ++c)
                                s0[c] = s1[c] = s2[c] = 0.0;
                            for (std::int64_t t = 0; t < padded; ++t) {
                                const float* p =
                                    row +
                                    static_cast<std::size_t>(std::clamp<std::int64_t>(t - pad, 0, w - 1)) * ch;
                                const std::size_t at = static_cast<std::size_t>(t) * ch;
                                const auto tf = static_cast<double>(t);
                                for (std::size_t c = 0; c < ch; ++c) {
                                    const double v = p[c];
                                    s0[at + ch + c] = s0[at + c] + v;
                                    s1[at + ch + c] = s1[at + c] + v * tf;
                                    s2[at + ch + c] = s2[at + c] + v * tf * tf;
                                }
                            }
                        }
                    }
                    // Output pixel x adds columns a = x + dx + pad .. a + count - 1 of the held row,
                    // with i = column - a; in the column's own powers the weight
                    // first + step i + bend i (i - 1) / 2 has coefficients that depend on a alone.
                    const std::size_t span = static_cast<std::size_t>(run.count) * ch;
                    const double h2 = run.bend * 0.5, h1 = run.step - h2;
                    const std::int64_t a0 = run.dx + pad;
                    const double* p0 = s0 + static_cast<std::size_t>(a0) * ch;
                    const double* p1 = s1 + static_cast<std::size_t>(a0) * ch;
                    const double* p2 = s2 + static_cast<std::size_t>(a0) * ch;
                    double* sum = acc;
#if defined(__x86_64__)
                    if (ch == 4 && wide_runs) {
                        add_run_avx2(sum, p0, p1, p2, span, w, a0, run.first, h1, h2);
                        continue;
                    }
#endif
                    for (std::int64_t x = 0; x < w; ++x, p0 += ch, p1 += ch, p2 += ch, sum += ch) {
                        const auto a = static_cast<double>(x + a0);
                        const double c0 = run.first - h1 * a + h2 * a * a, c1 = h1 - 2.0 * h2 * a;
                        for (std::size_t c = 0; c < ch; ++c) {
                            sum[c] += c0 * (p0[span + c] - p0[c]) + c1 * (p1[span + c] - p1[c]) +
                                      h2 * (p2[span + c] - p2[c]);
                        }
                    }
                }
                float* dst = out + static_cast<std::size_t>(y) * row_values;
                for (std::size_t v = 0; v < row_values; ++v)
                    dst[v] = static_cast<float>(acc[v]);
            }
        },
        tbb::simple_partitioner());
}

// Values a strip of neighbouring columns holds while runs_down_convolve works down it.
constexpr std::size_t kDownStrip = 16;

// The running sums down one strip of columns, each strip value's column `d` pixels on (held at
// the frame's sides), the frame's rows held at its top and bottom: s[t + 1] - s[t] is the value
// of padded row t. Their additions are runs_convolve's along a row of the frame turned on its
// diagonal, one for one.
void down_sums(const LinearFrame& in, std::size_t ch, std::size_t v0, std::int64_t d, std::int64_t pad,
               double* s0, double* s1, double* s2) {
    const auto w = static_cast<std::int64_t>(in.width), h = static_cast<std::int64_t>(in.height);
    const std::size_t row_values = static_cast<std::size_t>(w) * ch;
    std::size_t from[kDownStrip];
    for (std::size_t k = 0; k < kDownStrip; ++k) {
        const std::size_t v = std::min(v0 + k, row_values - 1);
        const auto x = static_cast<std::int64_t>(v / ch);
        from[k] = static_cast<std::size_t>(std::clamp<std::int64_t>(x + d, 0, w - 1)) * ch + v % ch;
    }
    const bool along = from[kDownStrip - 1] == from[0] + kDownStrip - 1;
    std::fill_n(s0, kDownStrip, 0.0);
    std::fill_n(s1, kDownStrip, 0.0);
    std::fill_n(s2, kDownStrip, 0.0);
    const std::int64_t padded = h + 2 * pad;
    for (std::int64_t t = 0; t < padded; ++t) {
        const float* row =
            in.pixels.data() + static_cast<std::size_t>(std::clamp<std::int64_t>(t - pad, 0, h - 1)) * row_values;
        const auto tf = static_cast<double>(t);
        const std::size_t at = static_cast<std::size_t>(t) * kDownStrip;
        double v[kDownStrip];
        if (along) {
            for (std::size_t k = 0; k < kDownStrip; ++k)
                v[k] = row[from[0] + k];
        } else {
            for (std::size_t k = 0; k < kDownStrip; ++k)
                v[k] = row[from[k]];
        }
        for (std::size_t k = 0; k < kDownStrip; ++k) {
            s0[at + kDownStrip + k] = s0[at + k] + v[k];
            s1[at + kDownStrip + k] = s1[at + k] + v[k] * tf;
            s2[at + kDownStrip + k] = s2[at + k] + v[k] * tf * tf;
        }
    }
}

// One run added to the strip's values of every output row: add_run_avx2 and runs_convolve's
// plain sums, value for value.
#if defined(__x86_64__)
[[gnu::target("avx2,fma")]] void add_down_run_avx2(double* acc, const double* p0, const double* p1,
                                                   const double* p2, std::size_t span, std::int64_t h,
                                                   std::int64_t a0, double first, double h1, double h2) {
    const __m256d bend = _mm256_set1_pd(h2);
    for (std::int64_t y = 0; y < h; ++y, p0 += kDownStrip, p1 += kDownStrip, p2 += kDownStrip, acc += kDownStrip) {
        const auto a = static_cast<double>(y + a0);
        const __m256d c0 = _mm256_set1_pd(first - h1 * a + h2 * a * a), c1 = _mm256_set1_pd(h1 - 2.0 * h2 * a);
        for (std::size_t k = 0; k < kDownStrip; k += 4) {
            const __m256d m0 = _mm256_sub_pd(_mm256_loadu_pd(p0 + span + k), _mm256_loadu_pd(p0 + k));
            const __m256d m1 = _mm256_sub_pd(_mm256_loadu_pd(p1 + span + k), _mm256_loadu_pd(p1 + k));
            const __m256d m2 = _mm256_sub_pd(_mm256_loadu_pd(p2 + span + k), _mm256_loadu_pd(p2 + k));
            __m256d t = _mm256_fmadd_pd(c0, m0, _mm256_loadu_pd(acc + k));
            t = _mm256_fmadd_pd(c1, m1, t);
            _mm256_storeu_pd(acc + k, _mm256_fmadd_pd(bend, m2, t));
        }
    }
}
#endif

void add_down_run_plain(double* acc, const double* p0, const double* p1, const double* p2, std::size_t span,
                        std::int64_t h, std::int64_t a0, double first, double h1, double h2) {
    for (std::int64_t y = 0; y < h; ++y, p0 += kDownStrip, p1 += kDownStrip, p2 += kDownStrip, acc += kDownStrip) {
        const auto a = static_cast<double>(y + a0);
        const double c0 = first - h1 * a + h2 * a * a, c1 = h1 - 2.0 * h2 * a;
        for (std::size_t k = 0; k < kDownStrip; ++k) {
            acc[k] += c0 * (p0[span + k] - p0[k]) + c1 * (p1[span + k] - p1[k]) + h2 * (p2[span + k] - p2[k]);
        }
    }
}

// The runs of a kernel turned on its diagonal (a run's dy the column it reads, its dx the first
// of the rows it adds) over a frame of ch channels, written to out in the frame's layout: the
// values runs_convolve gives on the frame turned, turned back, worked down strips of neighbouring
// columns a cache line wide, so that neither frame is turned.
void runs_down_convolve(const LinearFrame& in, std::size_t ch, const LineRuns& kernel, float* out) {
#if defined(__x86_64__)
    const auto add_run = common::has_avx2() && common::has_fma() && ch == 4 ? add_down_run_avx2 : add_down_run_plain;
#else
    const auto add_run = add_down_run_plain;
#endif
    const auto h = static_cast<std::int64_t>(in.height);
    const std::int64_t pad = kernel.pad;
    const std::size_t row_values = static_cast<std::size_t>(in.width) * ch;
    const std::size_t sums = static_cast<std::size_t>(h + 2 * pad + 1) * kDownStrip;
    const std::size_t strips = (row_values + kDownStrip - 1) / kDownStrip;
    RunScratch scratch(3 * sums + static_cast<std::size_t>(h) * kDownStrip);
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, strips), [&](const tbb::blocked_range<std::size_t>& block) {
        double* const s0 = scratch.local();
        double* const s1 = s0 + sums;
        double* const s2 = s1 + sums;
        double* const acc = s2 + sums;
        for (std::size_t strip = block.begin(); strip < block.end(); ++strip) {
            const std::size_t v0 = strip * kDownStrip, m = std::min(kDownStrip, row_values - v0);
            std::fill_n(acc, static_cast<std::size_t>(h) * kDownStrip, 0.0);
            std::int64_t summed = std::numeric_limits<std::int64_t>::min();
            for (const LineRuns::Run& run : kernel.runs) {
                if (run.dy != summed) {
                    summed = run.dy;
                    down_sums(in, ch, v0, run.dy, pad, s0, s1, s2);
                }
                const double h2 = run.bend * 0.5, h1 = run.step - h2;
                const std::int64_t a0 = run.dx + pad;
                const std::size_t at = static_cast<std::size_t>(a0) * kDownStrip;
                add_run(acc, s0 + at, s1 + at, s2 + at, static_cast<std::size_t>(run.count) * kDownStrip, h, a0,
                        run.first, h1, h2);
            }
            for (std::int64_t y = 0; y < h; ++y) {
                float* dst = out + static_cast<std::size_t>(y) * row_values + v0;
                const double* from = acc + static_cast<std::size_t>(y) * kDownStrip;
                for (std::size_t k = 0; k < m; ++k)
                    dst[k] = static_cast<float>(from[k]);
            }
        }
    });
}

// The frame's rows with their edge pixels repeated `pad` times on each side (a bilinear blend of
// repeated values is the edge value, as a sample held at the edge is); rows beyond the top and
// bottom are the edge rows themselves, found by clamping.
struct PaddedRows {
    const float* values;
    std::size_t stride;  // values a row
    std::int64_t rows;

    const float* row(std::int64_t y) const {
        return values + static_cast<std::size_t>(std::clamp<std::int64_t>(y, 0, rows - 1)) * stride;
    }
};

std::atomic<bool> wide_allowed{true};

// Output values x .. x + count of row y: every value the fused multiply-adds of its taps in their
// order from zero, the same whichever width of registers carries them.
#if defined(__x86_64__)
[[gnu::target("avx2,fma")]] void line_values_avx2(const LineTaps& t, const PaddedRows& src, std::int64_t y,
                                                  std::size_t x, std::size_t count, float* out) {
    constexpr std::size_t kAcc = 8, kChunk = kAcc * 8;
    const std::int64_t* offset = t.offset.data();
    const float* weight = t.weight.data();
    std::size_t done = 0;
    for (; done + kChunk <= count; done += kChunk) {
        __m256 a[kAcc];
        for (std::size_t i = 0; i < kAcc; ++i)
            a[i] = _mm256_setzero_ps();
        for (const LineTaps::Row& r : t.rows) {
            const float* rp = src.row(y + r.dy) + x + done;
            for (std::uint32_t k = r.first; k < r.last; ++k) {
                const float* p = rp + offset[k];
                const __m256 w = _mm256_broadcast_ss(weight + k);
                for (std::size_t i = 0; i < kAcc; ++i)
                    a[i] = _mm256_fmadd_ps(w, _mm256_loadu_ps(p + 8 * i), a[i]);
            }
        }
        for (std::size_t i = 0; i < kAcc; ++i)
            _mm256_storeu_ps(out + done + 8 * i, a[i]);
    }
    for (; done + 8 <= count; done += 8) {
        __m256 a = _mm256_setzero_ps();
        for (const LineTaps::Row& r : t.rows) {
            const float* rp = src.row(y + r.dy) + x + done;
            for (std::uint32_t k = r.first; k < r.last; ++k) {
                a = _mm256_fmadd_ps(_mm256_broadcast_ss(weight + k), _mm256_loadu_ps(rp + offset[k]), a);
            }
        }
        _mm256_storeu_ps(out + done, a);
    }
    for (; done < count; ++done) {
        float a = 0.0f;
        for (const LineTaps::Row& r : t.rows) {
            const float* rp = src.row(y + r.dy) + x + done;
            for (std::uint32_t k = r.first; k < r.last; ++k)
                a = std::fma(weight[k], rp[offset[k]], a);
        }
        out[done] = a;
    }
}

[[gnu::target("avx512f")]] void line_values_avx512(const LineTaps& t, const PaddedRows& src, std::int64_t y,
                                                   std::size_t x, std::size_t count, float* out) {
    constexpr std::size_t kAcc = 16, kChunk = kAcc * 16;
    const std::int64_t* offset = t.offset.data();
    const float* weight = t.weight.data();
    std::size_t done = 0;
    for (; done + kChunk <= count; done += kChunk) {
        __m512 a[kAcc];
        for (std::size_t i = 0; i < kAcc; ++i)
            a[i] = _mm512_setzero_ps();
        for (const LineTaps::Row& r : t.rows) {
            const float* rp = src.row(y + r.dy) + x + done;
            for (std::uint32_t k = r.first; k < r.last; ++k) {
                const float* p = rp + offset[k];
                const __m512 w = _mm512_set1_ps(weight[k]);
                for (std::size_t i = 0; i < kAcc; ++i)
                    a[i] = _mm512_fmadd_ps(w, _mm512_loadu_ps(p + 16 * i), a[i]);
            }
        }
        for (std::size_t i = 0; i < kAcc; ++i)
            _mm512_storeu_ps(out + done + 16 * i, a[i]);
    }
    for (; done + 16 <= count; done += 16) {
        __m512 a = _mm512_setzero_ps();
        for (const LineTaps::Row& r : t.rows) {
            const float* rp = src.row(y + r.dy) + x + done;
            for (std::uint32_t k = r.first; k < r.last; ++k) {
                a = _mm512_fmadd_ps(_mm512_set1_ps(weight[k]), _mm512_loadu_ps(rp + offset[k]), a);
            }
        }
        _mm512_storeu_ps(out + done, a);
    }
    for (; done < count; ++done) {
        float a = 0.0f;
        for (const LineTaps::Row& r : t.rows) {
            const float* rp = src.row(y + r.dy) + x + done;
            for (std::uint32_t k = r.first; k < r.last; ++k)
                a = std::fma(weight[k], rp[offset[k]], a);
        }
        out[done] = a;
    }
}
#endif

// Without AVX2: the same sums, their rounding left to the compiler.
void line_values_plain(const LineTaps& t, const PaddedRows& src, std::int64_t y, std::size_t x,
                       std::size_t count, float* out) {
    constexpr std::size_t kChunk = 64;
    for (std::size_t done = 0; done < count; done += kChunk) {
        const std::size_t m = std::min(kChunk, count - done);
        float a[kChunk] = {};
        for (const LineTaps::Row& r : t.rows) {
            const float* rp = src.row(y + r.dy) + x + done;
            for (std::uint32_t k = r.first; k < r.last; ++k) {
                const float* p = rp + t.offset[k];
                const float w = t.weight[k];
                for (std::size_t i = 0; i < m; ++i)
                    a[i] += w * p[i];
            }
        }
        std::copy_n(a, m, out + done);
    }
}

// Output rows are worked in blocks of this many and columns in strips of kLineStrip values, each
// block a strip at a time, so the input rows a strip's taps read stay in the cache while every
// row of the block takes them (taken a whole row at a time, a line of a thousand samples reads
// its rows from the shared cache again for every row). The strip is as wide as the widest
// registers' work at once, a multiple of the narrower's.
constexpr std::uint64_t kLineBlock = 32;
constexpr std::size_t kLineStrip = 256;  // values
constexpr std::size_t kLineStrips = 6;   // strips a task

// The kernel of taps over a frame of ch channels, written to out in the frame's layout.
void line_convolve(const LinearFrame& in, std::size_t ch, const LineTaps& taps, float* out) {
    const std::size_t w = static_cast<std::size_t>(in.width), pad = static_cast<std::size_t>(taps.pad);
    const std::size_t stride = (w + 2 * pad) * ch, row_values = w * ch;
    // Kept storage, every value of it written below: fresh pages for a frame's worth of padded
    // rows would cost as much as a short line's taps.
    std::vector<float> padded = convert::frame_to_overwrite(w + 2 * pad, in.height, in.channels).pixels;
    for_row_blocks(in.height, [&](std::uint64_t first, std::uint64_t last) {
        for (std::uint64_t y = first; y < last; ++y) {
            const float* row = in.pixels.data() + in.index(0, y);
            float* dst = padded.data() + static_cast<std::size_t>(y) * stride;
            for (std::size_t i = 0; i < pad; ++i)
                std::copy_n(row, ch, dst + i * ch);
            std::copy_n(row, row_values, dst + pad * ch);
            for (std::size_t i = 0; i < pad; ++i)
                std::copy_n(row + row_values - ch, ch, dst + (pad + w + i) * ch);
        }
    });
    const PaddedRows src{padded.data(), stride, static_cast<std::int64_t>(in.height)};
    auto values = line_values_plain;
#if defined(__x86_64__)
    if (common::has_avx512() && wide_allowed.load(std::memory_order_relaxed)) {
        values = line_values_avx512;
    } else if (common::has_avx2() && common::has_fma()) {
        values = line_values_avx2;
    }
#endif
    const std::size_t strips = (row_values + kLineStrip - 1) / kLineStrip;
    tbb::parallel_for(
        tbb::blocked_range2d<std::uint64_t, std::size_t>(0, in.height, kLineBlock, 0, strips, kLineStrips),
        [&](const tbb::blocked_range2d<std::uint64_t, std::size_t>& r) {
            for (std::size_t strip = r.cols().begin(); strip < r.cols().end(); ++strip) {
                const std::size_t x = strip * kLineStrip, count = std::min(kLineStrip, row_values - x);
                for (std::uint64_t y = r.rows().begin(); y < r.rows().end(); ++y) {
                    values(taps, src, static_cast<std::int64_t>(y), x, count,
                           out + static_cast<std::size_t>(y) * row_values + x);
                }
            }
        },
        tbb::simple_partitioner());
    convert::recycle_pixels(std::move(padded));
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

    // The largest magnitude of the frame's values: infinite when one is an infinity or not a number.
    float largest_magnitude() const {
        std::atomic<std::uint32_t> largest{0};
        each_value_row([&](std::size_t begin, std::size_t end) {
            // The bits of a magnitude order as it does, an infinity and a not-a-number above all.
            std::uint32_t most = 0;
            for (std::size_t i = begin; i < end; ++i)
                most = std::max(most, std::bit_cast<std::uint32_t>(in.pixels[i]) & 0x7fffffffu);
            std::uint32_t seen = largest.load(std::memory_order_relaxed);
            while (most > seen && !largest.compare_exchange_weak(seen, most, std::memory_order_relaxed)) {
            }
        });
        const std::uint32_t bits = largest.load();
        return bits >= 0x7f800000u ? std::numeric_limits<float>::infinity() : std::bit_cast<float>(bits);
    }

    // What the transforms cost, in the taps of a value (a multiply-add each).
    double transform_cost(const std::vector<LineWeight>& weights) const {
        std::int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (const LineWeight& e : weights) {
            x0 = std::min(x0, e.dx);
            x1 = std::max(x1, e.dx);
            y0 = std::min(y0, e.dy);
            y1 = std::max(y1, e.dy);
        }
        return fourier_cost(in.width, in.height, std::max(-x0, x1), std::max(-y0, y1), ch) /
               static_cast<double>(in.width * in.height * ch);
    }

    // The average of n + 1 bilinear samples at offsets (cos a, -sin a) t along the line, t from
    // -length / 2 to length / 2, as the taps those samples put on the pixels around each pixel
    // (line_taps). A direction that is not a number leaves the frame as it is.
    // Writes every value of out, storage of the frame's layout.
    void directional_blur(const DirectionalBlur& op, float* out) const {
        const float length = clamp_to(op.length, 0.0f, 1000.0f);
        const std::size_t n = std::max<std::size_t>(ceil_count(length), 1);
        const double theta = static_cast<double>(op.angle) * std::numbers::pi / 180.0;
        const double cx = std::cos(theta), sy = std::sin(theta);
        if (!std::isfinite(cx) || !std::isfinite(sy)) {
            each_value_row([&](std::size_t begin, std::size_t end) {
                std::copy(in.pixels.data() + begin, in.pixels.data() + end, out + begin);
            });
            return;
        }
        if (in.width == 0 || in.height == 0) {
            return;
        }
        const std::vector<LineWeight> weights = line_weights(cx, sy, static_cast<double>(length), n);
        if (weights.size() >= 64 && !long_line(weights, out))
            return;
        line_convolve(in, ch, line_taps(weights, ch), out);
    }

    // A line near an axis has long runs of straight weights along it, which its running sums add
    // at a cost that does not grow with the length; other long lines go through transforms, whose
    // error (some 1e-13 of the largest value on every pixel) stays far below a float's rounding of
    // an ordinary picture. Either writes out, or this says the taps cost less (true), as they do
    // for a frame holding an infinity or not a number: the taps keep such a value to the pixels it
    // reaches (a running sum would carry it along the row). A frame of values beyond
    // kLargestTransformed takes no transforms. The transforms look at the values as they read the
    // frame, so a frame they take is read once.
    bool long_line(const std::vector<LineWeight>& weights, float* out) const {
        const auto taps = static_cast<double>(weights.size());
        const LineRuns along = line_runs(weights);
        std::optional<LineRuns> down;
        enum class Way { along, down, transforms, taps };
        const auto pick = [&](double transforms) {
            const auto pays = [&](const LineRuns& r, bool rows_kept) {
                return runs_cost(r, rows_kept) <= std::min(taps, transforms);
            };
            if (pays(along, true))
                return Way::along;
            if (!down) {
                std::vector<LineWeight> across = weights;
                for (LineWeight& e : across)
                    std::swap(e.dx, e.dy);
                std::sort(across.begin(), across.end(), [](const LineWeight& a, const LineWeight& b) {
                    return a.dy != b.dy ? a.dy < b.dy : a.dx < b.dx;
                });
                down = line_runs(across);
            }
            if (pays(*down, false))
                return Way::down;
            return transforms < taps ? Way::transforms : Way::taps;
        };
        // Chosen first as for an ordinary frame: where the runs or the taps are chosen so, they
        // are chosen whatever its values. Where the transforms find values beyond what they take,
        // the choice is made again without them.
        Way way = pick(transform_cost(weights));
        if (way == Way::transforms) {
            if (fourier_convolve(in, weights, out, kLargestTransformed))
                return false;
            if (!std::isfinite(largest_magnitude()))
                return true;
            way = pick(std::numeric_limits<double>::infinity());
        } else if (way != Way::taps && !std::isfinite(largest_magnitude())) {
            return true;
        }
        if (way == Way::along)
            runs_convolve(in, ch, along, out);
        else if (way == Way::down)
            runs_down_convolve(in, ch, *down, out);
        return way == Way::taps;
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
