#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/blocked_range2d.h>
#include <tbb/parallel_for.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/processor.h"
#include "compositor/kernels/distort/distort.h"
#include "compositor/kernels/distort/resample.h"

namespace compositor::kernels::distort {
namespace {

struct Centre {
    float x, y;
};
Centre centre_of(const effects::Point& p, const EffectContext& ctx) {
    return {core::to_pixel_x(ctx, p[0]), core::to_pixel_y(ctx, p[1])};
}

// Where every step's sample of each pixel falls along one axis of a zoom: the pixel before it as
// bilinear finds it (clamped alike) and how far past that pixel's centre.
struct AxisTaps {
    std::vector<std::int32_t> before;
    std::vector<float> frac;
};

// Step i's taps of pixels v0 .. v1 of an axis, a pixel at a time.
void fill_taps(AxisTaps& t, float scale, float centre, std::uint64_t count, std::size_t i, std::uint64_t v0,
               std::uint64_t v1) {
    for (std::uint64_t v = v0; v < v1; ++v) {
        const float d = static_cast<float>(v) + 0.5f - centre;
        const float f0 = (centre + d * scale) - 0.5f;
        const float whole = std::floor(f0);
        t.before[i * count + v] = static_cast<std::int32_t>(core::to_i64(std::clamp(whole, -4.0f, 10'000'000.0f)));
        t.frac[i * count + v] = f0 - whole;
    }
}

#if defined(__x86_64__)
// The same taps eight pixels at a time, for an axis shorter than 2^31 pixels, whose positions
// convert to floats alike from 32 bits as from 64.
[[gnu::target("avx2")]] void fill_taps_avx2(AxisTaps& t, float scale, float centre, std::uint64_t count,
                                            std::size_t i, std::uint64_t v0, std::uint64_t v1) {
    const __m256 c = _mm256_set1_ps(centre), g = _mm256_set1_ps(scale), half = _mm256_set1_ps(0.5f);
    const __m256 lowest = _mm256_set1_ps(-4.0f), highest = _mm256_set1_ps(10'000'000.0f);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    std::uint64_t v = v0;
    for (; v + 8 <= v1; v += 8) {
        const __m256 x = _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(v)), lanes));
        const __m256 d = _mm256_sub_ps(_mm256_add_ps(x, half), c);
        const __m256 f0 = _mm256_sub_ps(_mm256_add_ps(c, _mm256_mul_ps(d, g)), half);
        const __m256 whole = _mm256_floor_ps(f0);
        // Clamped, and a position that is not a number before pixel 0, as the pixel-wise form has it.
        const __m256 kept = _mm256_min_ps(_mm256_max_ps(whole, lowest), highest);
        const __m256 known = _mm256_and_ps(kept, _mm256_cmp_ps(whole, whole, _CMP_ORD_Q));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(t.before.data() + i * count + v), _mm256_cvttps_epi32(known));
        _mm256_storeu_ps(t.frac.data() + i * count + v, _mm256_sub_ps(f0, whole));
    }
    fill_taps(t, scale, centre, count, i, v, v1);
}
#endif

using Lanes = float __attribute__((vector_size(16)));

// Row r of the picture (zeros beyond it) read at step i's column samples of pixels x0 .. x1, each
// the blend of the pixels either side as bilinear blends them.
void blend_columns(const core::FrameView& p, const AxisTaps& columns, std::size_t i, std::int64_t r,
                   std::uint64_t x0, std::uint64_t x1, float* out) {
    const auto w = static_cast<std::int64_t>(p.width);
    const float* row = r >= 0 && r < static_cast<std::int64_t>(p.height) ? p.pixels + r * w * 4 : nullptr;
    const auto pixel = [&](std::int64_t x) {
        Lanes v = {0, 0, 0, 0};
        if (row != nullptr && x >= 0 && x < w)
            __builtin_memcpy(&v, row + x * 4, 16);
        return v;
    };
    const std::int32_t* before = columns.before.data() + i * p.width;
    const float* frac = columns.frac.data() + i * p.width;
    for (std::uint64_t x = x0; x < x1; ++x) {
        const Lanes a = pixel(before[x]), b = pixel(static_cast<std::int64_t>(before[x]) + 1);
        const Lanes v = a + (b - a) * frac[x];
        __builtin_memcpy(out + (x - x0) * 4, &v, 16);
    }
}

// The zoom's sums for pixels x0 .. x1 of rows y0 .. y1, any of them: at each step the two rows'
// blends along the columns, then the blend of those, as bilinear takes them.
void zoom_strip(const core::FrameView& p, const AxisTaps& columns, const AxisTaps& rows, std::uint64_t x0,
                std::uint64_t x1, std::uint64_t y0, std::uint64_t y1, float* out) {
    const std::uint64_t n = (x1 - x0) * 4;
    std::vector<float> upper(n), lower(n), sum(n);
    for (std::uint64_t y = y0; y < y1; ++y) {
        std::fill(sum.begin(), sum.end(), 0.0f);
        for (std::size_t i = 0; i < 32; ++i) {
            const std::int64_t r = rows.before[i * p.height + y];
            const float fy = rows.frac[i * p.height + y];
            blend_columns(p, columns, i, r, x0, x1, upper.data());
            blend_columns(p, columns, i, r + 1, x0, x1, lower.data());
            for (std::uint64_t k = 0; k < n; ++k)
                sum[k] += upper[k] + (lower[k] - upper[k]) * fy;
        }
        float* row = out + (y * p.width + x0) * 4;
        for (std::uint64_t k = 0; k < n; ++k)
            row[k] = sum[k] / 32.0f;
    }
}

constexpr std::uint64_t kStrip = 16, kBandRows = 64, kRowsAtOnce = 32, kStripFloats = kStrip * 4;

// A whole strip's columns at every step, as its rows read them: offsets into a row, fractions,
// and whether all its columns lie inside with each pair of them reading the same pixels or
// neighbouring ones, as a step that shrinks the picture does.
struct StripColumns {
    alignas(32) float fx[32][kStrip];
    std::int32_t at[32][kStrip];
    bool inside[32];
};

StripColumns strip_columns(const AxisTaps& columns, std::uint64_t width, std::uint64_t x0) {
    StripColumns t;
    const auto w = static_cast<std::int64_t>(width);
    for (std::size_t i = 0; i < 32; ++i) {
        t.inside[i] = true;
        for (std::uint64_t q = 0; q < kStrip; ++q) {
            const std::int32_t b = columns.before[i * width + x0 + q];
            t.inside[i] = t.inside[i] && b >= 0 && b + 1 < w;
            t.at[i][q] = b * 4;
            t.fx[i][q] = columns.frac[i * width + x0 + q];
        }
        for (std::uint64_t q = 0; q < kStrip; q += 2)
            t.inside[i] = t.inside[i] && (t.at[i][q + 1] == t.at[i][q] || t.at[i][q + 1] == t.at[i][q] + 4);
    }
    return t;
}

// Both axes' taps at every step and, with strips, the whole strips' columns.
struct ZoomTaps {
    AxisTaps columns, rows;
    std::vector<StripColumns> strips;
};

// A picture's taps in storage kept from picture to picture, each user taking its own: fresh
// storage costs a page fault every 4 KiB, about as much as working the taps out.
class KeptTaps {
  public:
    KeptTaps() {
        const std::lock_guard lock(mutex());
        if (!spares().empty()) {
            taps_ = std::move(spares().back());
            spares().pop_back();
        } else {
            taps_ = std::make_unique<ZoomTaps>();
        }
    }
    ~KeptTaps() {
        const std::lock_guard lock(mutex());
        if (spares().size() < kMostKept)
            spares().push_back(std::move(taps_));
    }
    KeptTaps(const KeptTaps&) = delete;
    KeptTaps& operator=(const KeptTaps&) = delete;
    ZoomTaps& operator*() { return *taps_; }

  private:
    static constexpr std::size_t kMostKept = 4;
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::unique_ptr<ZoomTaps>>& spares() {
        static std::vector<std::unique_ptr<ZoomTaps>> kept;
        return kept;
    }
    std::unique_ptr<ZoomTaps> taps_;
};

// The taps of a w x h picture into z, all in one pass on the pool: a pass of its own for each
// would wake the pool each time, a real part of a large picture's time.
void zoom_taps(const float (&scale)[32], Centre c, std::uint64_t w, std::uint64_t h, bool avx2, ZoomTaps& z) {
    constexpr std::uint64_t kChunk = 8 * kStrip;
    for (auto [t, n] : {std::pair{&z.columns, w}, std::pair{&z.rows, h}}) {
        t->before.resize(32 * n);
        t->frac.resize(32 * n);
    }
    z.strips.resize(avx2 ? w / kStrip : 0);
    const std::uint64_t column_chunks = (w + kChunk - 1) / kChunk, row_chunks = (h + kChunk - 1) / kChunk;
    tbb::parallel_for(std::uint64_t{0}, column_chunks + row_chunks, [&](std::uint64_t k) {
        const bool columns = k < column_chunks;
        AxisTaps& t = columns ? z.columns : z.rows;
        const std::uint64_t n = columns ? w : h, v0 = (columns ? k : k - column_chunks) * kChunk;
        const std::uint64_t v1 = std::min(n, v0 + kChunk);
        const float centre = columns ? c.x : c.y;
        for (std::size_t i = 0; i < 32; ++i) {
#if defined(__x86_64__)
            if (avx2 && n < (std::uint64_t{1} << 31)) {
                fill_taps_avx2(t, scale[i], centre, n, i, v0, v1);
                continue;
            }
#endif
            fill_taps(t, scale[i], centre, n, i, v0, v1);
        }
        if (columns)
            for (std::uint64_t s = v0 / kStrip; s < std::min(v1 / kStrip, z.strips.size()); ++s)
                z.strips[s] = strip_columns(z.columns, w, s * kStrip);
    });
}

#if defined(__x86_64__)

// Two pixels' fractions, each over its four channels.
[[gnu::target("avx2")]] inline __m256 spread_pair(const float* f) {
    return _mm256_set_m128(_mm_broadcast_ss(f + 1), _mm_broadcast_ss(f));
}

// A pair of columns on one row: its two pixels either side come in two loads, as they lie for
// columns that read neighbouring pixels, or the same pixels twice.
template <bool kNeighbours>
[[gnu::target("avx2"), gnu::always_inline]] inline void pair_row(const float* at, __m256 f, float* to) {
    __m256 a, b;
    if constexpr (kNeighbours) {
        a = _mm256_loadu_ps(at);
        b = _mm256_loadu_ps(at + 4);
    } else {
        a = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(at));
        b = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(at + 4));
    }
    _mm256_store_ps(to, _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), f)));
}

// A pair of columns on kRows rows from the one at from on, kRows at a time so that its offset
// and fraction are looked up once for them.
template <bool kNeighbours, int kRows>
[[gnu::target("avx2"), gnu::always_inline]] inline void pair_rows(const float* from, std::uint64_t stride, __m256 f,
                                                                  float* t) {
    for (int n = 0; n < kRows; ++n)
        pair_row<kNeighbours>(from + n * stride, f, t + n * kStripFloats);
}

template <int kRows>
[[gnu::target("avx2"), gnu::always_inline]] inline void strip_rows(const float* row, std::uint64_t stride,
                                                                   const std::int32_t* at, const __m256 (&f)[kStrip / 2],
                                                                   float* to) {
#pragma GCC unroll 8
    for (std::uint64_t k = 0; k < kStrip / 2; ++k) {
        const float* from = row + at[2 * k];
        float* t = to + k * 8;
        if (at[2 * k + 1] != at[2 * k])
            pair_rows<true, kRows>(from, stride, f[k], t);
        else
            pair_rows<false, kRows>(from, stride, f[k], t);
    }
}

// Rows of the picture from row on, inside it as are all the strip's columns at the step whose
// offsets and fractions these are, blended along the columns into to: the same operations on
// the same values as blend_columns.
[[gnu::target("avx2")]] void blend_inside_rows(const float* row, std::uint64_t stride, const std::int32_t* at,
                                               const float* fx, std::int64_t count, float* to) {
    __m256 f[kStrip / 2];
    for (std::uint64_t k = 0; k < kStrip / 2; ++k)
        f[k] = spread_pair(fx + 2 * k);
    std::int64_t n = 0;
    for (; n + 8 <= count; n += 8)
        strip_rows<8>(row + n * stride, stride, at, f, to + n * kStripFloats);
    for (; n + 4 <= count; n += 4)
        strip_rows<4>(row + n * stride, stride, at, f, to + n * kStripFloats);
    for (; n < count; ++n)
        strip_rows<1>(row + n * stride, stride, at, f, to + n * kStripFloats);
}

// The same sums for the kStrip pixels from x0 on, rows y0 .. y1, two pixels a register. A step's
// column positions and fractions are the same for every row, so each row of the picture that the
// step reads for a few rows is blended along the columns once and each of those rows blends
// two of those: the same operations on the same values as blending each sample's four pixels,
// about half of them. The sums of a pixel row stay in registers through a few steps at a time.
[[gnu::target("avx2")]] void zoom_strip_avx2(const core::FrameView& p, const AxisTaps& columns,
                                             const StripColumns& strip, const AxisTaps& rows, std::uint64_t x0,
                                             std::uint64_t y0, std::uint64_t y1, float* out) {
    constexpr std::uint64_t kRow = kStripFloats;
    constexpr std::size_t kSteps = 2, kMostRows = 2 * kRowsAtOnce + 2;
    struct alignas(32) BlendedRow {
        float v[kRow];
    };
    // The sums of a few rows between steps; where each of those rows finds its two blended rows
    // at each of the steps worked at once and how far between them it lies; those steps'
    // blended rows.
    struct Scratch {
        alignas(32) float sums[kRowsAtOnce * kRow];
        const float* upper[kRowsAtOnce][kSteps];
        float fy[kRowsAtOnce][kSteps];
        BlendedRow blended[kSteps][kMostRows];
    };
    // A step's rows for a few rows lie at most about as far apart as those rows, give or take
    // rounding; a centre so far off that they do not takes the plain path.
    for (std::uint64_t yb = y0; yb < y1; yb += kRowsAtOnce) {
        const std::uint64_t ye = std::min(y1, yb + kRowsAtOnce);
        for (std::size_t i = 0; i < 32; ++i) {
            const std::int64_t span = rows.before[i * p.height + ye - 1] - rows.before[i * p.height + yb];
            if (span < 0 || span + 2 > static_cast<std::int64_t>(kMostRows)) {
                zoom_strip(p, columns, rows, x0, x0 + kStrip, y0, y1, out);
                return;
            }
        }
    }
    thread_local std::unique_ptr<Scratch> scratch;
    if (!scratch)
        scratch = std::make_unique<Scratch>();
    auto& [sums, upper, fy, blended] = *scratch;
    const auto& [fx, at, inside] = strip;
    const auto h = static_cast<std::int64_t>(p.height);
    const std::uint64_t stride = p.width * 4;
    // A few of the band's rows at a time through all the steps: their sums and blended rows stay
    // in the core's first cache, and steps that follow one another read mostly the same rows.
    for (std::uint64_t yb = y0; yb < y1; yb += kRowsAtOnce) {
        const std::uint64_t ye = std::min(y1, yb + kRowsAtOnce);
        for (std::size_t first = 0; first < 32; first += kSteps) {
            // The rows of the picture each step reads for these rows, from the first one's upper
            // one to the last one's lower one (a step's rows never go back up as the rows go down).
            std::int64_t lowest[kSteps];
            for (std::size_t s = 0; s < kSteps; ++s) {
                const std::size_t i = first + s;
                lowest[s] = rows.before[i * p.height + yb];
                const std::int64_t count = rows.before[i * p.height + ye - 1] - lowest[s] + 2;
                // The rows inside the picture blended two pixels a register when all the columns are
                // inside too, the others a pixel at a time with zeros outside.
                const std::int64_t top = inside[i] ? std::clamp<std::int64_t>(-lowest[s], 0, count) : count;
                const std::int64_t end = inside[i] ? std::clamp<std::int64_t>(h - lowest[s], top, count) : count;
                BlendedRow* to = blended[s];
                for (std::int64_t n = 0; n < top; ++n)
                    blend_columns(p, columns, i, lowest[s] + n, x0, x0 + kStrip, to[n].v);
                for (std::int64_t n = end; n < count; ++n)
                    blend_columns(p, columns, i, lowest[s] + n, x0, x0 + kStrip, to[n].v);
                if (top < end)
                    blend_inside_rows(p.pixels + (lowest[s] + top) * static_cast<std::int64_t>(stride), stride, at[i],
                                      fx[i], end - top, to[top].v);
            }
            // Where each of the band's rows finds its two blended rows at each step, and how far
            // between them it lies.
            for (std::uint64_t y = yb; y < ye; ++y) {
                for (std::size_t s = 0; s < kSteps; ++s) {
                    const std::size_t i = first + s;
                    upper[y - yb][s] = blended[s][rows.before[i * p.height + y] - lowest[s]].v;
                    fy[y - yb][s] = rows.frac[i * p.height + y];
                }
            }
            for (std::uint64_t y = 0; y < ye - yb; ++y) {
                float* kept = sums + y * kRow;
                __m256 sum[kStrip / 2];
                for (std::uint64_t k = 0; k < kStrip / 2; ++k)
                    sum[k] = first == 0 ? _mm256_setzero_ps() : _mm256_load_ps(kept + k * 8);
                for (std::size_t s = 0; s < kSteps; ++s) {
                    const __m256 f = _mm256_broadcast_ss(&fy[y][s]);
                    const float* u = upper[y][s];
                    for (std::uint64_t k = 0; k < kStrip / 2; ++k) {
                        const __m256 a = _mm256_load_ps(u + k * 8), b = _mm256_load_ps(u + kRow + k * 8);
                        sum[k] = _mm256_add_ps(sum[k], _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), f)));
                    }
                }
                if (first + kSteps < 32) {
                    for (std::uint64_t k = 0; k < kStrip / 2; ++k)
                        _mm256_store_ps(kept + k * 8, sum[k]);
                    continue;
                }
                // Over a power of two the product is the quotient, bit for bit.
                float* row = out + ((yb + y) * p.width + x0) * 4;
                const __m256 a32nd = _mm256_set1_ps(1.0f / 32.0f);
                for (std::uint64_t k = 0; k < kStrip / 2; ++k)
                    _mm256_storeu_ps(row + k * 8, _mm256_mul_ps(sum[k], a32nd));
            }
        }
    }
}
#endif

#if defined(__x86_64__)
// Pixels x0 .. x0 + 8 of row y of the spin blur: each step's eight sample positions worked at once,
// the samples whose four pixels lie inside added two pixels at once, the others through
// add_bilinear: the same values in the same order as a pixel at a time.
[[gnu::target("avx2")]] void spin_eight_avx2(const core::FrameView& before, Centre c, const float (&turn_cos)[32],
                                             const float (&turn_sin)[32], std::uint64_t y, std::uint64_t x0,
                                             float* row) {
    const float dy = static_cast<float>(y) + 0.5f - c.y;
    alignas(32) float dxs[8];
    for (std::uint64_t l = 0; l < 8; ++l)
        dxs[l] = static_cast<float>(x0 + l) + 0.5f - c.x;
    const __m256 dx = _mm256_load_ps(dxs);
    const __m256 last_x = _mm256_set1_ps(static_cast<float>(before.width - 1)),
                 last_y = _mm256_set1_ps(static_cast<float>(before.height - 1));
    const __m256 half = _mm256_set1_ps(0.5f), zero = _mm256_setzero_ps();
    const std::uint64_t stride = before.width * 4;
    alignas(32) float sum[32] = {};
    alignas(32) float xs[8], ys[8], fxs[8], fys[8];
    alignas(32) std::int32_t xis[8], yis[8];
    for (int i = 0; i < 32; ++i) {
        const __m256 sx = _mm256_sub_ps(_mm256_add_ps(_mm256_set1_ps(c.x), _mm256_mul_ps(dx, _mm256_set1_ps(turn_cos[i]))),
                                        _mm256_set1_ps(dy * turn_sin[i]));
        const __m256 sy = _mm256_add_ps(_mm256_add_ps(_mm256_set1_ps(c.y), _mm256_mul_ps(dx, _mm256_set1_ps(turn_sin[i]))),
                                        _mm256_set1_ps(dy * turn_cos[i]));
        const __m256 fx0 = _mm256_sub_ps(sx, half), fy0 = _mm256_sub_ps(sy, half);
        const __m256 inside = _mm256_and_ps(
            _mm256_and_ps(_mm256_cmp_ps(fx0, zero, _CMP_GE_OQ), _mm256_cmp_ps(fy0, zero, _CMP_GE_OQ)),
            _mm256_and_ps(_mm256_cmp_ps(fx0, last_x, _CMP_LT_OQ), _mm256_cmp_ps(fy0, last_y, _CMP_LT_OQ)));
        const int in = _mm256_movemask_ps(inside);
        const __m256i xi = _mm256_cvttps_epi32(fx0), yi = _mm256_cvttps_epi32(fy0);
        _mm256_store_ps(xs, sx);
        _mm256_store_ps(ys, sy);
        _mm256_store_ps(fxs, _mm256_sub_ps(fx0, _mm256_cvtepi32_ps(xi)));
        _mm256_store_ps(fys, _mm256_sub_ps(fy0, _mm256_cvtepi32_ps(yi)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(xis), xi);
        _mm256_store_si256(reinterpret_cast<__m256i*>(yis), yi);
        for (int l = 0; l < 8; l += 2) {
            if (((in >> l) & 3) != 3) {
                for (int k = l; k < l + 2; ++k) {
                    float one[4];
                    std::copy_n(sum + 4 * k, 4, one);
                    core::add_bilinear(before, xs[k], ys[k], one);
                    std::copy_n(one, 4, sum + 4 * k);
                }
                continue;
            }
            const float* p0 = before.pixels + static_cast<std::uint64_t>(yis[l]) * stride +
                              static_cast<std::uint64_t>(xis[l]) * 4;
            const float* p1 = before.pixels + static_cast<std::uint64_t>(yis[l + 1]) * stride +
                              static_cast<std::uint64_t>(xis[l + 1]) * 4;
            const __m256 top0 = _mm256_loadu_ps(p0), top1 = _mm256_loadu_ps(p1);
            const __m256 bottom0 = _mm256_loadu_ps(p0 + stride), bottom1 = _mm256_loadu_ps(p1 + stride);
            const __m256 a = _mm256_permute2f128_ps(top0, top1, 0x20), b = _mm256_permute2f128_ps(top0, top1, 0x31);
            const __m256 cc = _mm256_permute2f128_ps(bottom0, bottom1, 0x20),
                         d = _mm256_permute2f128_ps(bottom0, bottom1, 0x31);
            const __m256 fx = _mm256_set_m128(_mm_set1_ps(fxs[l + 1]), _mm_set1_ps(fxs[l]));
            const __m256 fy = _mm256_set_m128(_mm_set1_ps(fys[l + 1]), _mm_set1_ps(fys[l]));
            const __m256 upper = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), fx));
            const __m256 lower = _mm256_add_ps(cc, _mm256_mul_ps(_mm256_sub_ps(d, cc), fx));
            const __m256 t = _mm256_load_ps(sum + 4 * l);
            _mm256_store_ps(sum + 4 * l,
                            _mm256_add_ps(t, _mm256_add_ps(upper, _mm256_mul_ps(_mm256_sub_ps(lower, upper), fy))));
        }
    }
    for (std::size_t v = 0; v < 32; ++v)
        row[x0 * 4 + v] = sum[v] / 32.0f;
}
#endif

// The spin blur's pixel x of row y, a sample at a time.
void spin_pixel(const core::FrameView& before, Centre c, const float (&turn_cos)[32], const float (&turn_sin)[32],
                std::uint64_t y, std::uint64_t x, float* row) {
    const float dx = static_cast<float>(x) + 0.5f - c.x, dy = static_cast<float>(y) + 0.5f - c.y;
    float sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < 32; ++i) {
        core::add_bilinear(before, c.x + dx * turn_cos[i] - dy * turn_sin[i], c.y + dx * turn_sin[i] + dy * turn_cos[i],
                           sum);
    }
    for (int k = 0; k < 4; ++k) row[x * 4 + k] = sum[k] / 32.0f;
}

// The spin blur over tiles of the picture rather than whole rows: a step's samples of a tile's
// pixels fall on one short arc, so all 32 steps of a tile read a few hundred short stretches of
// rows, which a core's own cache holds, where a whole row's samples reach across the picture.
// Every pixel is worked as on its own, whatever tile or thread takes it.
void spin_blur(LinearFrame& picture, Centre c, const float (&turn_cos)[32], const float (&turn_sin)[32]) {
    constexpr std::uint64_t kTileRows = 32, kTileColumns = 32;
    const std::uint64_t w = picture.width, h = picture.height;
#if defined(__x86_64__)
    const bool eight_at_once = common::has_avx2();
#endif
    core::FrameBuffer before(w, h, picture.channels);
    core::swap_pixels(before, picture);
    const core::FrameView view = before.view();
    float* const out = picture.pixels.data();
    const tbb::blocked_range2d<std::uint64_t> tiles(0, h, kTileRows, 0, (w + kTileColumns - 1) / kTileColumns, 1);
    tbb::parallel_for(tiles, [&](const tbb::blocked_range2d<std::uint64_t>& r) {
        for (std::uint64_t y = r.rows().begin(); y < r.rows().end(); ++y) {
            float* row = out + y * w * 4;
            for (std::uint64_t t = r.cols().begin(); t < r.cols().end(); ++t) {
                const std::uint64_t end = std::min(w, (t + 1) * kTileColumns);
                std::uint64_t x = t * kTileColumns;
#if defined(__x86_64__)
                if (eight_at_once) {
                    for (; x + 8 <= end; x += 8)
                        spin_eight_avx2(view, c, turn_cos, turn_sin, y, x, row);
                }
#endif
                for (; x < end; ++x)
                    spin_pixel(view, c, turn_cos, turn_sin, y, x, row);
            }
        }
    });
}

// The zoom blur's sample i of pixel (x, y) lies at (c.x + dx scale[i], c.y + dy scale[i]): its
// column depends on x alone and its row on y alone, so both are found once for the picture, and
// the picture is worked in strips of columns, in bands of rows. Every pixel adds the same values
// in the same order as bilinear read a sample at a time, whatever strip or thread takes it.
void zoom_blur(LinearFrame& picture, Centre c, const float (&scale)[32]) {
    const std::uint64_t w = picture.width, h = picture.height;
#if defined(__x86_64__)
    const bool avx2 = common::has_avx2();
#else
    constexpr bool avx2 = false;
#endif
    KeptTaps kept;
    ZoomTaps& taps = *kept;
    zoom_taps(scale, c, w, h, avx2, taps);
    const auto& [columns, rows, strips] = taps;
    core::FrameBuffer before(w, h, picture.channels);
    core::swap_pixels(before, picture);
    const core::FrameView view = before.view();
    float* const out = picture.pixels.data();
    const std::uint64_t across = (w + kStrip - 1) / kStrip, down = (h + kBandRows - 1) / kBandRows;
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, across * down), [&](const tbb::blocked_range<std::uint64_t>& r) {
        for (std::uint64_t part = r.begin(); part < r.end(); ++part) {
            const std::uint64_t x0 = part % across * kStrip, x1 = std::min(w, x0 + kStrip);
            const std::uint64_t y0 = part / across * kBandRows, y1 = std::min(h, y0 + kBandRows);
#if defined(__x86_64__)
            if (avx2 && x1 - x0 == kStrip) {
                zoom_strip_avx2(view, columns, strips[x0 / kStrip], rows, x0, y0, y1, out);
                continue;
            }
#endif
            zoom_strip(view, columns, rows, x0, x1, y0, y1, out);
        }
    });
}

}  // namespace

void apply_twirl(const effects::TwirlSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const auto r = static_cast<float>(static_cast<double>(s.radius) * ctx.scale);
    if (!(r >= 0.5f) || s.angle == 0) return;
    const float turn = s.angle * 0.017453292f;
    const Centre c = centre_of(s.center, ctx);
    resample(picture, [=](float px, float py) -> std::array<float, 2> {
        const float dx = px - c.x, dy = py - c.y;
        const float dist = std::sqrt(dx * dx + dy * dy);
        if (dist >= r) return {px, py};
        const float a = turn * (1.0f - dist / r) * (1.0f - dist / r);
        return {c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a)};
    });
}

void apply_bulge(const effects::BulgeSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const auto r = static_cast<float>(static_cast<double>(s.radius) * ctx.scale);
    const float k = core::clampf(s.amount, -1, 1);
    if (!(r >= 0.5f) || k == 0) return;
    const float power = k * 0.8f + 1.0f;
    const Centre c = centre_of(s.center, ctx);
    resample(picture, [=](float px, float py) -> std::array<float, 2> {
        const float dx = px - c.x, dy = py - c.y;
        const float dist = std::sqrt(dx * dx + dy * dy);
        if (dist >= r || dist <= 0.000001f) return {px, py};
        const float t = dist / r;
        const float f = std::pow(t, power) / t;
        return {c.x + dx * f, c.y + dy * f};
    });
}

void apply_mirror(const effects::MirrorSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const float theta = s.angle * 0.017453292f;
    const float u = std::sin(theta), v = std::cos(theta);
    const Centre c = centre_of(s.center, ctx);
    resample(picture, [=](float px, float py) -> std::array<float, 2> {
        const float dx = px - c.x, dy = py - c.y;
        const float along = dx * u + dy * v;
        return {c.x + 2.0f * along * u - dx, c.y + 2.0f * along * v - dy};
    });
}

void apply_radial_blur(const effects::RadialBlurSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const float reach = core::clampf(s.amount, 0, 1) * (s.zoom ? 0.5f : 0.7853982f);
    if (!(reach > 0) || core::is_empty(picture)) return;
    const Centre c = centre_of(s.center, ctx);
    const bool zoom = s.zoom;
    // The 32 steps along the arc or the ray are the same for every pixel.
    float scale[32], turn_cos[32], turn_sin[32];
    for (int i = 0; i < 32; ++i) {
        const float f = static_cast<float>(i) / 31.0f;
        scale[i] = 1.0f - reach * f;
        const float a = (f - 0.5f) * reach;
        turn_cos[i] = std::cos(a);
        turn_sin[i] = std::sin(a);
    }
    if (zoom) {
        zoom_blur(picture, c, scale);
        return;
    }
    spin_blur(picture, c, turn_cos, turn_sin);
}

}  // namespace compositor::kernels::distort
