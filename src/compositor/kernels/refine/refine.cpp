#include "compositor/kernels/refine/refine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/processor.h"
#include "compositor/blur/blur.h"

namespace compositor::kernels::refine {
namespace {

#if defined(__x86_64__)
// The four channels of eight pixels from p on, each channel's eight in pixel order.
[[gnu::target("avx2")]] inline void channels_of_eight(const float* p, __m256* channel) {
    // Pixels x and x + 4 in one register, x + 1 and x + 5 in the next, ...: a 4 x 4 transpose in
    // each half then gives each channel's eight in order.
    __m256 q[4];
    for (int k = 0; k < 4; ++k)
        q[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4 * k)), _mm_loadu_ps(p + 16 + 4 * k), 1);
    const __m256 t0 = _mm256_unpacklo_ps(q[0], q[1]), t1 = _mm256_unpackhi_ps(q[0], q[1]);
    const __m256 t2 = _mm256_unpacklo_ps(q[2], q[3]), t3 = _mm256_unpackhi_ps(q[2], q[3]);
    channel[0] = _mm256_shuffle_ps(t0, t2, 0x44);
    channel[1] = _mm256_shuffle_ps(t0, t2, 0xEE);
    channel[2] = _mm256_shuffle_ps(t1, t3, 0x44);
    channel[3] = _mm256_shuffle_ps(t1, t3, 0xEE);
}

// luma709 of eight pixels at once, the same products and sums.
[[gnu::target("avx2")]] std::uint64_t luma_row_eight(const float* p, std::uint64_t w, float* l, bool& ordered) {
    __m256 unordered = _mm256_setzero_ps();
    std::uint64_t x = 0;
    for (; x + 8 <= w; x += 8) {
        __m256 c[4];
        channels_of_eight(p + x * 4, c);
        const __m256 v = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), c[0]),
                                                     _mm256_mul_ps(_mm256_set1_ps(0.7152f), c[1])),
                                       _mm256_mul_ps(_mm256_set1_ps(0.0722f), c[2]));
        unordered = _mm256_or_ps(unordered, _mm256_cmp_ps(v, v, _CMP_UNORD_Q));
        _mm256_storeu_ps(l + x, v);
    }
    ordered = _mm256_movemask_ps(unordered) == 0;
    return x;
}
#endif

// Each pixel's Rec. 709 luma of a row of w pixels into l; whether none is not a number.
bool luma_row(const float* p, std::uint64_t w, float* l) {
    bool ordered = true;
    std::uint64_t x = 0;
#if defined(__x86_64__)
    if (common::has_avx2())
        x = luma_row_eight(p, w, l, ordered);
#endif
    for (; x < w; ++x) {
        l[x] = core::luma709(p[x * 4], p[x * 4 + 1], p[x * 4 + 2]);
        ordered = ordered && !std::isnan(l[x]);
    }
    return ordered;
}

// The lumas of the rows of a band's windows, each row's worked out when the band first needs it
// and kept while a window holds it: a row is read for its lumas and for its pixels while it is in
// the cache, and no plane of lumas goes through memory. At most five rows are held.
class WindowLumas {
  public:
    WindowLumas(const float* pixels, std::uint64_t width, std::uint64_t rows)
        : pixels_(pixels), width_(width), rows_(rows), store_(storage()) {
        store_.resize(rows * width);
        held_.fill(std::numeric_limits<std::uint64_t>::max());
    }
    // The lumas of picture row y; the rows of one window land in different places.
    const float* row(std::uint64_t y) {
        const std::uint64_t slot = y % rows_;
        float* l = store_.data() + slot * width_;
        if (held_[slot] != y) {
            ordered_[slot] = luma_row(pixels_ + y * width_ * 4, width_, l);
            held_[slot] = y;
        }
        return l;
    }
    // Whether none of row y's lumas is not a number, once row(y) has been asked.
    bool ordered(std::uint64_t y) const { return ordered_[y % rows_]; }

  private:
    static std::vector<float>& storage() {
        thread_local std::vector<float> kept;
        return kept;
    }
    const float* pixels_;
    std::uint64_t width_, rows_;
    std::vector<float>& store_;
    std::array<std::uint64_t, 5> held_;
    std::array<bool, 5> ordered_{};
};

// The picture's alpha alone, blurred: the blur treats every channel apart, so these are the
// values a blur of the whole picture gives its alpha, at a quarter of the work. Each row's alphas
// are taken out as the blur's first pass reads them, so that no pass of their own goes over the
// picture.
core::FrameBuffer blurred_alpha(const LinearFrame& picture, float sigma) {
    const std::uint64_t w = picture.width, h = picture.height;
    core::FrameBuffer alpha(w, h, 1), work(w, h, 1);
    const float* src = picture.pixels.data();
    const compositor::blur::MadeRows alphas{.make = [&](std::uint64_t y, float* to) {
        const float* row = src + y * w * 4 + 3;
        for (std::uint64_t x = 0; x < w; ++x) to[x] = row[x * 4];
    }};
    compositor::blur::gaussian_blur(alphas, compositor::blur::PixelRows{work.data(), w, h, 1}, sigma,
                                    [&](std::uint64_t y, std::uint64_t first, std::uint64_t n, const float* values) {
                                        std::copy_n(values, n, alpha.data() + y * w + first);
                                    });
    return alpha;
}

std::uint64_t clamp_index(std::int64_t v, std::uint64_t n) {
    return static_cast<std::uint64_t>(std::clamp<std::int64_t>(v, 0, static_cast<std::int64_t>(n) - 1));
}

std::int32_t choker_radius(const effects::ChokerSettings& s, const EffectContext& ctx) {
    return core::to_i32(std::round(std::fmin(std::fabs(static_cast<double>(s.amount)) * ctx.scale, 64.0)));
}

// The larger (grow) or smaller of acc and a later value v, v on a tie: a value that is not a
// number leaves acc, as fmax and fmin take it. acc is always a number.
template <bool Grow>
[[gnu::always_inline]] inline float take_later(float acc, float v) {
    return (Grow ? v >= acc : v <= acc) ? v : acc;
}

// The same with v coming before acc: v only when strictly beyond it, so that a tie still goes to
// the later value.
template <bool Grow>
[[gnu::always_inline]] inline float take_earlier(float v, float acc) {
    return (Grow ? v > acc : v < acc) ? v : acc;
}

// One axis of the choker's window: item i of n (S floats each) becomes the fold, in order, of
// items i - r to i + r onto the start value, written to out + i * stride. `in` holds the n items
// with r transparent ones either side. The windows are cut at blocks of 2r + 1 items: each is the
// tail of one block, worked backwards once a block into `tails`, and the head of the next, carried
// forwards, so the cost does not grow with r. Min and max are exact and a tie goes to the later
// value both ways, so the result is the plain fold's bit for bit.
template <bool Grow, std::size_t S>
[[gnu::always_inline]] inline void window_extremes(const float* in, std::size_t n, std::size_t r, float* tails,
                                                   float* out, std::size_t stride) {
    constexpr float none = Grow ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    constexpr float start = Grow ? 0.0f : std::numeric_limits<float>::max();
    const std::size_t side = 2 * r + 1;
    float head[S];
    for (std::size_t b = 0; b < n; b += side) {
        const float* block = in + b * S;
        for (std::size_t c = 0; c < S; ++c)
            tails[(side - 1) * S + c] = take_earlier<Grow>(block[(side - 1) * S + c], none);
        for (std::size_t t = side - 1; t-- > 0;)
            for (std::size_t c = 0; c < S; ++c)
                tails[t * S + c] = take_earlier<Grow>(block[t * S + c], tails[(t + 1) * S + c]);
        for (std::size_t c = 0; c < S; ++c) {
            head[c] = none;
            out[b * stride + c] = take_later<Grow>(start, tails[c]);
        }
        const std::size_t count = std::min(side, n - b);
        for (std::size_t t = 1; t < count; ++t) {
            for (std::size_t c = 0; c < S; ++c) {
                head[c] = take_later<Grow>(head[c], block[(side - 1 + t) * S + c]);
                out[(b + t) * stride + c] = take_later<Grow>(start, take_later<Grow>(tails[t * S + c], head[c]));
            }
        }
    }
}

template <bool Grow, std::size_t S>
void window_extremes_plain(const float* in, std::size_t n, std::size_t r, float* tails, float* out, std::size_t stride) {
    window_extremes<Grow, S>(in, n, r, tails, out, stride);
}

#if defined(__x86_64__)
template <bool Grow, std::size_t S>
[[gnu::target("avx2")]] void window_extremes_avx2(const float* in, std::size_t n, std::size_t r, float* tails, float* out,
                                                  std::size_t stride) {
    window_extremes<Grow, S>(in, n, r, tails, out, stride);
}

// window_extremes of pixels (S = 4) with each pixel's four values in one register, the same
// choices: the compiler leaves that loop one value at a time.
template <bool Grow>
[[gnu::target("avx2")]] inline __m128 take_later4(__m128 acc, __m128 v) {
    return _mm_blendv_ps(acc, v, _mm_cmp_ps(v, acc, Grow ? _CMP_GE_OQ : _CMP_LE_OQ));
}

template <bool Grow>
[[gnu::target("avx2")]] inline __m128 take_earlier4(__m128 v, __m128 acc) {
    return _mm_blendv_ps(acc, v, _mm_cmp_ps(v, acc, Grow ? _CMP_GT_OQ : _CMP_LT_OQ));
}

template <bool Grow>
[[gnu::target("avx2")]] void pixel_window_extremes_avx2(const float* in, std::size_t n, std::size_t r, float* tails,
                                                        float* out, std::size_t stride) {
    const __m128 none = _mm_set1_ps(Grow ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity());
    const __m128 start = _mm_set1_ps(Grow ? 0.0f : std::numeric_limits<float>::max());
    const std::size_t side = 2 * r + 1;
    for (std::size_t b = 0; b < n; b += side) {
        const float* block = in + b * 4;
        __m128 tail = take_earlier4<Grow>(_mm_loadu_ps(block + (side - 1) * 4), none);
        _mm_storeu_ps(tails + (side - 1) * 4, tail);
        for (std::size_t t = side - 1; t-- > 0;) {
            tail = take_earlier4<Grow>(_mm_loadu_ps(block + t * 4), tail);
            _mm_storeu_ps(tails + t * 4, tail);
        }
        _mm_storeu_ps(out + b * stride, take_later4<Grow>(start, tail));
        __m128 head = none;
        const std::size_t count = std::min(side, n - b);
        for (std::size_t t = 1; t < count; ++t) {
            head = take_later4<Grow>(head, _mm_loadu_ps(block + (side - 1 + t) * 4));
            _mm_storeu_ps(out + (b + t) * stride,
                          take_later4<Grow>(start, take_later4<Grow>(_mm_loadu_ps(tails + t * 4), head)));
        }
    }
}
#endif

template <bool Grow, std::size_t S>
void window_extremes_best(const float* in, std::size_t n, std::size_t r, float* tails, float* out, std::size_t stride) {
#if defined(__x86_64__)
    if (common::has_avx2()) {
        if constexpr (S == 4) {
            pixel_window_extremes_avx2<Grow>(in, n, r, tails, out, stride);
        } else {
            window_extremes_avx2<Grow, S>(in, n, r, tails, out, stride);
        }
        return;
    }
#endif
    window_extremes_plain<Grow, S>(in, n, r, tails, out, stride);
}

// The choker's window along each row, pixels beyond the picture counting as transparent.
template <bool Grow>
void choke_rows(LinearFrame& picture, std::size_t r) {
    const std::size_t w = picture.width, values = w * 4;
    float* base = picture.pixels.data();
    compositor::frame::for_rows(picture.height, [&](std::uint64_t y) {
        thread_local std::vector<float> padded, tails;
        padded.resize((w + 2 * r) * 4);
        tails.resize((2 * r + 1) * 4);
        float* row = base + y * values;
        std::fill_n(padded.data(), r * 4, 0.0f);
        std::copy_n(row, values, padded.data() + r * 4);
        std::fill_n(padded.data() + r * 4 + values, r * 4, 0.0f);
        window_extremes_best<Grow, 4>(padded.data(), w, r, tails.data(), row, 4);
    });
}

// The choker's window down each column, over strips of columns whose values stay in the cache.
template <bool Grow>
void choke_columns(LinearFrame& picture, std::size_t r) {
    constexpr std::size_t strip = 32;
    const std::size_t h = picture.height, values = picture.width * 4;
    float* base = picture.pixels.data();
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, (values + strip - 1) / strip),
                      [&](const tbb::blocked_range<std::size_t>& strips) {
                          thread_local std::vector<float> column, tails, last;
                          column.resize((h + 2 * r) * strip);
                          tails.resize((2 * r + 1) * strip);
                          for (std::size_t s = strips.begin(); s < strips.end(); ++s) {
                              const std::size_t x0 = s * strip, count = std::min(strip, values - x0);
                              std::fill_n(column.data(), r * strip, 0.0f);
                              if (count == strip) {
                                  for (std::size_t y = 0; y < h; ++y)
                                      std::copy_n(base + y * values + x0, strip, column.data() + (r + y) * strip);
                              } else {
                                  for (std::size_t y = 0; y < h; ++y) {
                                      float* to = column.data() + (r + y) * strip;
                                      std::copy_n(base + y * values + x0, count, to);
                                      std::fill_n(to + count, strip - count, 0.0f);
                                  }
                              }
                              std::fill_n(column.data() + (r + h) * strip, r * strip, 0.0f);
                              if (count == strip) {
                                  window_extremes_best<Grow, strip>(column.data(), h, r, tails.data(), base + x0, values);
                                  continue;
                              }
                              last.resize(h * strip);
                              window_extremes_best<Grow, strip>(column.data(), h, r, tails.data(), last.data(), strip);
                              for (std::size_t y = 0; y < h; ++y)
                                  std::copy_n(last.data() + y * strip, count, base + y * values + x0);
                          }
                      });
}

}  // namespace

std::uint64_t outline_margin(const effects::OutlineSettings& s, const EffectContext& ctx) {
    return core::to_count(std::ceil(static_cast<float>(static_cast<double>(s.width) * ctx.scale) + 2.0f));
}

void apply_outline(const effects::OutlineSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const auto width = static_cast<float>(static_cast<double>(s.width) * ctx.scale);
    if (!(width >= 0.25f) || !(s.color[3] > 0) || core::is_empty(picture)) return;
    const float sigma = std::fmax(width * 0.5f, 0.3f);
    const float ramp = std::fmin(0.054f / sigma, 0.0456f);
    const core::FrameBuffer blurred = blurred_alpha(picture, sigma);
    const std::uint64_t w = picture.width;
    const float* b = blurred.data();
    core::each_row(picture, [&](std::uint64_t y, float* row) {
        for (std::uint64_t x = 0; x < w; ++x) {
            float* p = row + x * 4;
            const float k = core::clampf((b[y * w + x] - 0.0228f) / ramp + 0.5f, 0, 1);
            const float behind = 1.0f - p[3];
            for (int c = 0; c < 4; ++c) p[c] += s.color[c] * k * behind;
        }
    });
}

std::uint64_t choker_margin(const effects::ChokerSettings& s, const EffectContext& ctx) {
    return s.amount < 0 ? static_cast<std::uint64_t>(std::max(choker_radius(s, ctx), 0)) : 0;
}

void apply_choker(const effects::ChokerSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const std::int32_t r = choker_radius(s, ctx);
    if (r <= 0 || core::is_empty(picture)) return;
    const bool grow = s.amount < 0;
    const auto radius = static_cast<std::size_t>(r);
    (grow ? choke_rows<true> : choke_rows<false>)(picture, radius);
    (grow ? choke_columns<true> : choke_columns<false>)(picture, radius);
}

namespace {

// Eight floats as one vector, read from and written to any float position.
using Lanes8 = float __attribute__((vector_size(32)));
using Lanes8At = float __attribute__((vector_size(32), aligned(4), may_alias));

}  // namespace

void apply_bevel(const effects::BevelSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (!(s.intensity > 0) || !(s.thickness > 0) || core::is_empty(picture)) return;
    const float theta = s.angle * 0.017453292f;
    const float lx = std::sin(theta), ly = -std::cos(theta);
    const float sigma = std::fmax(static_cast<float>(static_cast<double>(s.thickness) * ctx.scale) * 0.5f, 0.3f);
    const float strength = std::fmin(s.intensity, 1.0f) * sigma * 2.5f;
    const core::FrameBuffer blurred = blurred_alpha(picture, sigma);
    const std::uint64_t w = picture.width, h = picture.height;
    const float* b = blurred.data();
    const auto alpha = [&](std::int64_t x, std::int64_t y) { return b[clamp_index(y, h) * w + clamp_index(x, w)]; };
    const auto shade_of = [&](float gx, float gy) { return core::clampf(strength * -(gy * ly + gx * lx), -1, 1); };
    // Inline, so that its loops are built for the wide registers where the walk takes them.
    core::each_visible_chunk_fast(picture, [&](float* c, const std::uint32_t* at, std::size_t n, std::uint64_t x0,
                                               std::uint64_t uy) __attribute__((always_inline)) {
        // The shade of every place the chunk spans, those inside without the clamps in a plain loop.
        const std::uint64_t count = at[n - 1] + 1;
        float shade[core::kCurveChunk];
        const auto y = static_cast<std::int64_t>(uy);
        const bool inner_row = uy >= 1 && uy + 1 < h;
        const std::uint64_t lo = inner_row ? std::clamp<std::uint64_t>(1, x0, x0 + count) : x0 + count;
        const std::uint64_t hi = inner_row && w >= 2 ? std::clamp<std::uint64_t>(w - 1, lo, x0 + count) : lo;
        const auto edge = [&](std::uint64_t ux) {
            const auto x = static_cast<std::int64_t>(ux);
            shade[ux - x0] = shade_of((alpha(x + 1, y) - alpha(x - 1, y)) * 0.5f,
                                      (alpha(x, y + 1) - alpha(x, y - 1)) * 0.5f);
        };
        for (std::uint64_t x = x0; x < lo; ++x)
            edge(x);
        const float* here = b + uy * w;
        const float* up = inner_row ? here - w : here;
        const float* down = inner_row ? here + w : here;
        for (std::uint64_t x = lo; x < hi; ++x)
            shade[x - x0] = shade_of((here[x + 1] - here[x - 1]) * 0.5f, (down[x] - up[x]) * 0.5f);
        for (std::uint64_t x = hi; x < x0 + count; ++x)
            edge(x);
        float spread[3 * core::kCurveChunk];
        for (std::size_t j = 0; j < n; ++j)
            spread[3 * j] = spread[3 * j + 1] = spread[3 * j + 2] = shade[at[j]];
        // Lit (k at or above 0) towards 1, shaded towards 0: eight values at a time, both ways worked
        // out and one taken. A shade that is not a number gives itself, as 1 + k times the colour
        // does whatever the colour.
        std::size_t i = 0;
        for (; i + 8 <= 3 * n; i += 8) {
            const Lanes8 v = *reinterpret_cast<const Lanes8At*>(c + i), k = *reinterpret_cast<const Lanes8At*>(spread + i);
            const Lanes8 k1 = k + 1.0f;
            const Lanes8 lit = v + (1.0f - v) * k;
            const Lanes8 shaded = v * k1;
            *reinterpret_cast<Lanes8At*>(c + i) = k != k ? k1 : k >= 0 ? lit : shaded;
        }
        for (; i < 3 * n; ++i) {
            const float v = c[i], k = spread[i];
            c[i] = k != k ? k + 1.0f : k >= 0 ? v + (1.0f - v) * k : v * (1.0f + k);
        }
    });
}

namespace {

// A luma as a key whose unsigned order is the number order (negative zero counted as zero, as the
// comparison of numbers does), with room below for a candidate's place in the window.
std::uint64_t luma_key(float l, std::size_t place) {
    std::uint32_t u = std::bit_cast<std::uint32_t>(l + 0.0f);
    u = (u >> 31) != 0 ? ~u : u | 0x80000000u;
    return (static_cast<std::uint64_t>(u) << 8) | place;
}

// The compare-exchanges of Batcher's odd-even merge sort of `size` values (a power of two) that
// decide which value ends at `place`: applied in order to the keys, padded from `count` on with the
// largest key, they leave that place's key there without a branch, where a selection by
// comparisons takes branches the processor cannot foresee. Those that only meet padding where it
// still holds the largest key change nothing and are left out.
std::vector<std::array<std::uint8_t, 2>> selection_network(std::size_t size, std::size_t place, std::size_t count) {
    std::vector<std::array<std::uint8_t, 2>> all;
    for (std::size_t p = 1; p < size; p <<= 1) {
        for (std::size_t k = p; k >= 1; k >>= 1) {
            for (std::size_t j = k % p; j + k < size; j += 2 * k) {
                for (std::size_t i = 0; i < std::min(k, size - j - k); ++i) {
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p)) {
                        all.push_back(
                            {static_cast<std::uint8_t>(i + j), static_cast<std::uint8_t>(i + j + k)});
                    }
                }
            }
        }
    }
    std::vector<bool> largest(size, false);
    for (std::size_t i = count; i < size; ++i)
        largest[i] = true;
    std::erase_if(all, [&](const std::array<std::uint8_t, 2>& c) {
        if (largest[c[1]])
            return true;
        if (largest[c[0]]) {
            largest[c[0]] = false;
            largest[c[1]] = true;
        }
        return false;
    });
    std::vector<bool> needed(size, false);
    needed[place] = true;
    std::vector<std::array<std::uint8_t, 2>> kept;
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (needed[(*it)[0]] || needed[(*it)[1]]) {
            kept.push_back(*it);
            needed[(*it)[0]] = needed[(*it)[1]] = true;
        }
    }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

#if defined(__x86_64__)
// The network over the keys of four pixels at once, keys[m * 4 + lane] the key of candidate m of
// each; the chosen place of each lane into `chosen`. The same compare-exchanges as one pixel's,
// on keys with their top bit turned so that the signed comparison orders them.
[[gnu::target("avx2")]] void select_four(const std::vector<std::array<std::uint8_t, 2>>& network,
                                         const std::uint64_t* keys, std::size_t padded, std::size_t middle,
                                         std::size_t* chosen) {
    const __m256i sign = _mm256_set1_epi64x(std::numeric_limits<std::int64_t>::min());
    __m256i k[32];
    for (std::size_t m = 0; m < padded; ++m)
        k[m] = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(keys + m * 4)), sign);
    for (const auto& [lo, hi] : network) {
        const __m256i a = k[lo], b = k[hi];
        const __m256i greater = _mm256_cmpgt_epi64(a, b);
        k[lo] = _mm256_blendv_epi8(a, b, greater);
        k[hi] = _mm256_blendv_epi8(b, a, greater);
    }
    alignas(32) std::uint64_t out[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(out), _mm256_xor_si256(k[middle], sign));
    for (int lane = 0; lane < 4; ++lane)
        chosen[lane] = static_cast<std::size_t>(out[lane] & 0xff);
}

// Sorting networks of three and of five values.
constexpr std::array<std::array<std::uint8_t, 2>, 3> kSortThree = {{{1, 2}, {0, 2}, {0, 1}}};
constexpr std::array<std::array<std::uint8_t, 2>, 9> kSortFive = {
    {{0, 1}, {3, 4}, {2, 4}, {2, 3}, {0, 3}, {0, 2}, {1, 4}, {1, 3}, {1, 2}}};

// Over a window whose columns are each sorted (slot j * side + i the j-th smallest of column i),
// compare-exchanges that leave the window's middle value in slot kMiddleOfSorted*: Batcher's
// merges of the sorted columns, with those the middle does not depend on left out (checked on
// every window of zeros and ones with sorted columns, which settles it for every window).
constexpr std::array<std::array<std::uint8_t, 2>, 13> kMiddleOfSortedThree = {
    {{0, 1}, {6, 7}, {6, 1}, {3, 4}, {3, 6}, {4, 1}, {1, 2}, {6, 8}, {6, 1}, {3, 5}, {7, 5}, {4, 7}, {4, 1}}};
constexpr std::size_t kMiddleSlotThree = 1;
constexpr std::array<std::array<std::uint8_t, 2>, 73> kMiddleOfSortedFive = {
    {{0, 1},   {20, 21}, {20, 1},  {10, 11}, {10, 20}, {11, 1},  {5, 6},   {15, 16}, {15, 6},  {5, 10},
     {15, 20}, {6, 11},  {16, 1},  {2, 3},   {22, 23}, {22, 3},  {12, 13}, {12, 22}, {13, 3},  {7, 8},
     {17, 18}, {17, 8},  {7, 12},  {17, 22}, {8, 13},  {18, 3},  {0, 2},   {1, 3},   {1, 2},   {20, 22},
     {20, 1},  {22, 2},  {10, 12}, {11, 13}, {11, 12}, {10, 20}, {11, 1},  {12, 22}, {5, 7},   {21, 23},
     {21, 7},  {6, 8},   {6, 21},  {8, 7},   {15, 17}, {16, 18}, {16, 17}, {15, 6},  {16, 21}, {17, 8},
     {5, 10},  {15, 20}, {6, 11},  {16, 1},  {21, 12}, {17, 22}, {8, 13},  {2, 4},   {1, 2},   {22, 24},
     {22, 2},  {3, 14},  {12, 3},  {11, 12}, {12, 22}, {7, 9},   {21, 7},  {8, 7},   {23, 19}, {17, 23},
     {16, 17}, {17, 8},  {17, 22}}};
constexpr std::size_t kMiddleSlotFive = 22;

// The compare-exchanges of a network on values held in registers: its slots are known when
// compiled, so that the values stay in registers and exchanges whose results go unused vanish.
[[gnu::target("avx2")]] inline void exchange(__m256& a, __m256& b) {
    const __m256 lo = _mm256_min_ps(a, b);
    b = _mm256_max_ps(a, b);
    a = lo;
}

template <const auto& Network, std::size_t... I>
[[gnu::target("avx2")]] inline void exchange_all(__m256* k, std::index_sequence<I...>) {
    (exchange(k[Network[I][0]], k[Network[I][1]]), ...);
}

template <const auto& Network>
[[gnu::target("avx2")]] inline void exchange_all(__m256* k) {
    exchange_all<Network>(k, std::make_index_sequence<Network.size()>{});
}

template <std::size_t Side>
constexpr const auto& sorting_network() {
    if constexpr (Side == 3) {
        return kSortThree;
    } else {
        return kSortFive;
    }
}

// Every column of the window's rows (lumas rows[j], none of them not a number) sorted: the j-th
// smallest of column x at sorted[j * w + x]. The windows of neighbouring pixels share all but one
// column, so each column is sorted once for a row of windows.
template <std::size_t Side>
[[gnu::target("avx2")]] void sort_columns(const float* const* rows, std::uint64_t w, float* sorted) {
    constexpr const auto& network = sorting_network<Side>();
    std::uint64_t x = 0;
    for (; x + 8 <= w; x += 8) {
        __m256 k[Side];
        for (std::size_t j = 0; j < Side; ++j)
            k[j] = _mm256_loadu_ps(rows[j] + x);
        exchange_all<network>(k);
        for (std::size_t j = 0; j < Side; ++j)
            _mm256_storeu_ps(sorted + j * w + x, k[j]);
    }
    for (; x < w; ++x) {
        float k[Side];
        for (std::size_t j = 0; j < Side; ++j)
            k[j] = rows[j][x];
        for (const auto& [lo, hi] : network) {
            const float a = k[lo], b = k[hi];
            k[lo] = std::min(a, b);
            k[hi] = std::max(a, b);
        }
        for (std::size_t j = 0; j < Side; ++j)
            sorted[j * w + x] = k[j];
    }
}

// The chosen places of eight neighbouring pixels whose windows lie inside the picture's columns:
// sorted[j] the window's sorted columns from the first pixel's window on, rows[j] the lumas of
// window row j from there, none of them not a number. The network over the sorted columns finds
// each pixel's middle luma among plain numbers; the candidate chosen is the one of that luma with
// as many of that luma before it in place as the middle lacks below it, the same candidate as the
// keys of luma and place give. Mostly a single candidate has the middle luma, and it is chosen.
template <std::size_t Side>
[[gnu::target("avx2")]] void select_eight_inside(const float* const* sorted, const float* const* rows,
                                                 std::int32_t* chosen) {
    constexpr std::size_t count = Side * Side;
    __m256 k[count];
    for (std::size_t j = 0; j < Side; ++j) {
        for (std::size_t i = 0; i < Side; ++i)
            k[j * Side + i] = _mm256_loadu_ps(sorted[j] + i);
    }
    if constexpr (Side == 3) {
        exchange_all<kMiddleOfSortedThree>(k);
    } else {
        exchange_all<kMiddleOfSortedFive>(k);
    }
    const __m256 middle = k[Side == 3 ? kMiddleSlotThree : kMiddleSlotFive];
    __m256i equal = _mm256_setzero_si256(), pick = _mm256_setzero_si256();
    for (std::size_t j = 0; j < Side; ++j) {
        for (std::size_t i = 0; i < Side; ++i) {
            const __m256i same = _mm256_castps_si256(_mm256_cmp_ps(_mm256_loadu_ps(rows[j] + i), middle, _CMP_EQ_OQ));
            pick = _mm256_blendv_epi8(pick, _mm256_set1_epi32(static_cast<std::int32_t>(j * Side + i)), same);
            equal = _mm256_sub_epi32(equal, same);
        }
    }
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(equal, _mm256_set1_epi32(1))) == -1) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(chosen), pick);
        return;
    }
    __m256i below = _mm256_setzero_si256();
    for (std::size_t j = 0; j < Side; ++j) {
        for (std::size_t i = 0; i < Side; ++i) {
            const __m256 l = _mm256_loadu_ps(rows[j] + i);
            below = _mm256_sub_epi32(below, _mm256_castps_si256(_mm256_cmp_ps(l, middle, _CMP_LT_OQ)));
        }
    }
    const __m256i wanted = _mm256_sub_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(count / 2)), below);
    __m256i seen = _mm256_setzero_si256();
    pick = _mm256_set1_epi32(static_cast<std::int32_t>(count));
    for (std::size_t j = 0; j < Side; ++j) {
        for (std::size_t i = 0; i < Side; ++i) {
            const __m256i same =
                _mm256_castps_si256(_mm256_cmp_ps(_mm256_loadu_ps(rows[j] + i), middle, _CMP_EQ_OQ));
            const __m256i hit = _mm256_and_si256(same, _mm256_cmpeq_epi32(seen, wanted));
            pick = _mm256_blendv_epi8(pick, _mm256_set1_epi32(static_cast<std::int32_t>(j * Side + i)), hit);
            seen = _mm256_sub_epi32(seen, same);
        }
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(chosen), pick);
}
#endif

}  // namespace

// The candidates are ordered by luma, then by their place in the window; each pixel's luma is
// worked out once a band of rows, and the order is found on whole-number keys of the two by a
// selection network, or where the windows lie inside and hold only numbers, on the lumas alone
// by a network over sorted columns.
void apply_median(const effects::MedianSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (!(s.radius > 0) || core::is_empty(picture)) return;
    const std::int32_t n = core::to_i32(std::round(static_cast<double>(s.radius) * ctx.scale));
    const std::int64_t r = n < 2 ? 1 : 2;
    const std::int64_t side = 2 * r + 1;
    const std::size_t count = static_cast<std::size_t>(side * side);
    const std::uint64_t w = picture.width, h = picture.height;
    const std::size_t padded = count == 9 ? 16 : 32;
    static const std::vector<std::array<std::uint8_t, 2>> of9 = selection_network(16, 4, 9),
                                                          of25 = selection_network(32, 12, 25);
    const std::vector<std::array<std::uint8_t, 2>>& network = count == 9 ? of9 : of25;
#if defined(__x86_64__)
    const bool four_at_once = common::has_avx2();
#else
    const bool four_at_once = false;
#endif
    core::FrameBuffer before(w, h, picture.channels);
    core::swap_pixels(before, picture);
    const core::FrameView snap = before.view();
    const auto median_row = [&](std::uint64_t uy, float* row, WindowLumas& window) {
        const auto y = static_cast<std::int64_t>(uy);
        std::uint64_t rows[5];
        const float* lumas[5];
        bool rows_ordered = true;
        for (std::int64_t j = -r; j <= r; ++j) {
            const std::uint64_t at = clamp_index(y + j, h);
            rows[j + r] = at * w;
            lumas[j + r] = window.row(at);
            rows_ordered = rows_ordered && window.ordered(at);
        }
        // Candidate m of the pixel: its index in the frame and its luma; whether no luma is not a
        // number.
        const auto collect = [&](std::uint64_t ux, std::uint64_t* at, float* l) {
            const auto x = static_cast<std::int64_t>(ux);
            std::uint64_t cols[5];
            for (std::int64_t i = -r; i <= r; ++i)
                cols[i + r] = clamp_index(x + i, w);
            bool ordered = true;
            std::size_t m = 0;
            for (std::int64_t j = 0; j < side; ++j) {
                for (std::int64_t i = 0; i < side; ++i, ++m) {
                    at[m] = rows[j] + cols[i];
                    l[m] = lumas[j][cols[i]];
                    ordered = ordered && !std::isnan(l[m]);
                }
            }
            return ordered;
        };
        // The candidate with exactly count / 2 others before it in (luma, collection order) is
        // the middle of that order; without a not-a-number luma a selection finds it directly.
        const auto by_count = [&](const float* l) {
            std::size_t chosen = count;
            for (std::size_t a = 0; a < count && chosen == count; ++a) {
                std::size_t below = 0;
                for (std::size_t b = 0; b < count; ++b) {
                    if (l[b] < l[a] || (l[b] == l[a] && b < a))
                        ++below;
                }
                if (below == count / 2)
                    chosen = a;
            }
            return chosen;
        };
        const auto write = [&](std::uint64_t ux, const std::uint64_t* at, std::size_t chosen) {
            const float* from = snap.pixels + (chosen < count ? at[chosen] : uy * w + ux) * 4;
            for (int c = 0; c < 4; ++c)
                row[ux * 4 + c] = from[c];
        };
        std::array<std::uint64_t, 25> at;
        std::array<float, 25> l;
        std::array<std::uint64_t, 32> keys;
        std::uint64_t ux = 0;
#if defined(__x86_64__)
        if (four_at_once) {
            std::array<std::array<std::uint64_t, 25>, 4> at4;
            std::array<std::array<float, 25>, 4> l4;
            std::array<std::uint64_t, 32 * 4> keys4;
            const auto four = [&](std::uint64_t first) {
                bool ordered[4];
                for (int lane = 0; lane < 4; ++lane) {
                    ordered[lane] =
                        collect(first + static_cast<std::uint64_t>(lane), at4[lane].data(), l4[lane].data());
                    for (std::size_t m = 0; m < padded; ++m)
                        keys4[m * 4 + static_cast<std::size_t>(lane)] =
                            m < count ? luma_key(l4[lane][m], m) : std::numeric_limits<std::uint64_t>::max();
                }
                std::size_t chosen[4];
                select_four(network, keys4.data(), padded, count / 2, chosen);
                for (int lane = 0; lane < 4; ++lane) {
                    const std::uint64_t x = first + static_cast<std::uint64_t>(lane);
                    write(x, at4[lane].data(), ordered[lane] ? chosen[lane] : by_count(l4[lane].data()));
                }
            };
            const auto ur = static_cast<std::uint64_t>(r);
            thread_local std::vector<float> sorted;
            if (rows_ordered) {
                sorted.resize(static_cast<std::size_t>(side) * w);
                (side == 3 ? sort_columns<3> : sort_columns<5>)(lumas, w, sorted.data());
            }
            // Each place's pixel from the first pixel's window on.
            std::uint64_t place_at[25];
            for (std::size_t m = 0; m < count; ++m)
                place_at[m] = rows[m / static_cast<std::size_t>(side)] + m % static_cast<std::size_t>(side) - ur;
            // Eight at once where the windows lie inside, four at once elsewhere.
            while (ux + 4 <= w) {
                if (!(rows_ordered && ux >= ur && ux + 8 + ur <= w)) {
                    four(ux);
                    ux += 4;
                    continue;
                }
                const float* from[5];
                const float* sorted_from[5];
                for (std::int64_t j = 0; j < side; ++j) {
                    from[j] = lumas[j] + ux - ur;
                    sorted_from[j] = sorted.data() + static_cast<std::uint64_t>(j) * w + ux - ur;
                }
                std::int32_t chosen[8];
                (side == 3 ? select_eight_inside<3> : select_eight_inside<5>)(sorted_from, from, chosen);
                for (std::uint64_t lane = 0; lane < 8; ++lane) {
                    const std::uint64_t at = place_at[static_cast<std::size_t>(chosen[lane])] + ux + lane;
                    std::copy_n(snap.pixels + at * 4, 4, row + (ux + lane) * 4);
                }
                ux += 8;
            }
        }
#endif
        for (; ux < w; ++ux) {
            std::size_t chosen = count;
            if (collect(ux, at.data(), l.data())) {
                for (std::size_t m = 0; m < padded; ++m)
                    keys[m] = m < count ? luma_key(l[m], m) : std::numeric_limits<std::uint64_t>::max();
                for (const auto& [lo, hi] : network) {
                    const std::uint64_t a = keys[lo], b = keys[hi];
                    keys[lo] = a < b ? a : b;
                    keys[hi] = a < b ? b : a;
                }
                chosen = static_cast<std::size_t>(keys[count / 2] & 0xff);
            } else {
                chosen = by_count(l.data());
            }
            write(ux, at.data(), chosen);
        }
    };
    // Bands of rows, each with the lumas of its windows' rows; a row's result is its window's alone,
    // whatever the bands.
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, h, 32), [&](const tbb::blocked_range<std::uint64_t>& band) {
        WindowLumas window(snap.pixels, w, static_cast<std::uint64_t>(side));
        for (std::uint64_t y = band.begin(); y < band.end(); ++y)
            median_row(y, picture.pixels.data() + y * w * 4, window);
    });
}

namespace {

// exp(-u) for u from 0 to kRangeEnd in steps of 1 / kRangeSteps, read with a straight blend
// between steps: within 2e-6 of the exponential, which weighs a neighbour by how far its luma is
// from the centre's. Beyond the end the weight is 0 (below 4e-11 of the centre's own).
constexpr int kRangeSteps = 256;
constexpr float kRangeEnd = 24.0f;

struct RangeWeights {
    std::vector<float> table;
    // Each step's value and the difference to the next, side by side, for one 8-byte read a lane.
    std::vector<float> pairs;
    RangeWeights() : table(static_cast<std::size_t>(kRangeEnd) * kRangeSteps + 2), pairs(2 * (table.size() - 1)) {
        for (std::size_t i = 0; i < table.size(); ++i) {
            table[i] = static_cast<float>(std::exp(-static_cast<double>(i) / kRangeSteps));
        }
        for (std::size_t i = 0; i + 1 < table.size(); ++i) {
            pairs[2 * i] = table[i];
            pairs[2 * i + 1] = table[i + 1] - table[i];
        }
    }
    float operator()(float u) const {
        if (!(u < kRangeEnd))
            return u != u ? u : 0.0f;  // not a number stays so, as its exponential would
        const float t = u * static_cast<float>(kRangeSteps);
        const auto i = static_cast<std::size_t>(t);
        const float f = t - static_cast<float>(i);
        return table[i] + (table[i + 1] - table[i]) * f;
    }
};

// The window's offsets (i, j) with j > 0, or j = 0 and i > 0: a pixel's weight for its neighbour
// at such an offset is also the neighbour's for the pixel, at (-i, -j), since the square of the
// lumas' difference is the same either way round. Each is worked out once.
constexpr int kForward[12][2] = {{1, 0}, {2, 0},  {-2, 1}, {-1, 1}, {0, 1}, {1, 1},
                                 {2, 1}, {-2, 2}, {-1, 2}, {0, 2},  {1, 2}, {2, 2}};

#if defined(__x86_64__)
// The range weights of eight neighbouring pixels of a row at once, lane by lane the same
// arithmetic as RangeWeights: lumas of the neighbours, lc those of the pixels.
[[gnu::target("avx2")]] inline __m256 range_eight(__m256 lq, __m256 lc, float per_range,
                                                  const RangeWeights& range) {
    const __m256 dl = _mm256_sub_ps(lq, lc);
    const __m256 u = _mm256_mul_ps(_mm256_mul_ps(dl, dl), _mm256_set1_ps(per_range));
    const __m256 inside = _mm256_cmp_ps(u, _mm256_set1_ps(kRangeEnd), _CMP_LT_OQ);
    const __m256 t = _mm256_mul_ps(u, _mm256_set1_ps(static_cast<float>(kRangeSteps)));
    const __m256i at = _mm256_and_si256(_mm256_cvttps_epi32(t), _mm256_castps_si256(inside));
    const __m256 f = _mm256_sub_ps(t, _mm256_cvtepi32_ps(at));
    // Each lane's pair read on its own, which is faster than a gathered read: lanes 0, 1, 4, 5
    // into one register and 2, 3, 6, 7 into the other, so that one shuffle of the two puts the
    // values, and another the differences, in lane order. The pairs' places, in bytes, leave the
    // vector register two lanes at a time, which takes half the moves of one lane at a time.
    const __m256i bytes = _mm256_slli_epi32(at, 3);
    const __m128i low = _mm256_castsi256_si128(bytes), high = _mm256_extracti128_si256(bytes, 1);
    const auto* pairs = reinterpret_cast<const char*>(range.pairs.data());
    const auto two = [&](std::uint64_t lanes) {
        return _mm_loadh_pi(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(pairs + (lanes & 0xffffffffu)))),
                            reinterpret_cast<const __m64*>(pairs + (lanes >> 32)));
    };
    const auto l0 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(low)),
               l1 = static_cast<std::uint64_t>(_mm_extract_epi64(low, 1)),
               h0 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(high)),
               h1 = static_cast<std::uint64_t>(_mm_extract_epi64(high, 1));
    const __m256 first = _mm256_insertf128_ps(_mm256_castps128_ps256(two(l0)), two(h0), 1);
    const __m256 second = _mm256_insertf128_ps(_mm256_castps128_ps256(two(l1)), two(h1), 1);
    const __m256 lo = _mm256_shuffle_ps(first, second, 0x88), step = _mm256_shuffle_ps(first, second, 0xDD);
    const __m256 within = _mm256_add_ps(lo, _mm256_mul_ps(step, f));
    // Beyond the table 0, and not a number stays so.
    const __m256 beyond = _mm256_and_ps(u, _mm256_cmp_ps(u, u, _CMP_UNORD_Q));
    return _mm256_blendv_ps(beyond, within, inside);
}

// Row r of the picture as four planes of w values, one a channel, into planes[k w ..].
[[gnu::target("avx2")]] void split_channels(const float* row, std::uint64_t w, float* planes) {
    std::uint64_t x = 0;
    for (; x + 8 <= w; x += 8) {
        __m256 c[4];
        channels_of_eight(row + x * 4, c);
        for (std::uint64_t k = 0; k < 4; ++k)
            _mm256_storeu_ps(planes + k * w + x, c[k]);
    }
    for (; x < w; ++x) {
        for (std::uint64_t k = 0; k < 4; ++k)
            planes[k * w + x] = row[x * 4 + k];
    }
}

// Eight neighbouring pixels of a row at once, clear of the picture's left and right edges so that
// each neighbour of the eight is eight neighbouring pixels too: lane by lane the same products and
// sums in the same order as one pixel's. The window's five rows as planes of w values from the
// eight's first neighbour on, and the weights of its 25 places (the distance's times the luma's),
// centre included, eight a place.
[[gnu::target("avx2")]] void denoise_eight(const float* const* planes, std::uint64_t w, const float* const* weights,
                                           float* out) {
    __m256 acc[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    __m256 wsum = _mm256_setzero_ps();
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            const __m256 wt = _mm256_loadu_ps(weights[j * 5 + i]);
            const float* c = planes[j] + i;
            for (std::uint64_t k = 0; k < 4; ++k)
                acc[k] = _mm256_add_ps(acc[k], _mm256_mul_ps(_mm256_loadu_ps(c + k * w), wt));
            wsum = _mm256_add_ps(wsum, wt);
        }
    }
    for (__m256& a : acc)
        a = _mm256_div_ps(a, wsum);
    // Back to four channels a pixel, two pixels a register.
    const __m256 t0 = _mm256_unpacklo_ps(acc[0], acc[1]), t1 = _mm256_unpackhi_ps(acc[0], acc[1]);
    const __m256 t2 = _mm256_unpacklo_ps(acc[2], acc[3]), t3 = _mm256_unpackhi_ps(acc[2], acc[3]);
    const __m256 u0 = _mm256_shuffle_ps(t0, t2, 0x44), u1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 u2 = _mm256_shuffle_ps(t1, t3, 0x44), u3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    _mm256_storeu_ps(out, _mm256_permute2f128_ps(u0, u1, 0x20));
    _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(u2, u3, 0x20));
    _mm256_storeu_ps(out + 16, _mm256_permute2f128_ps(u0, u1, 0x31));
    _mm256_storeu_ps(out + 24, _mm256_permute2f128_ps(u2, u3, 0x31));
}

// Eight pixels from ux on, the weights of all but the centre at weights[k] + ux + offset[k].
[[gnu::target("avx2")]] void denoise_eight_at(const float* const* planes, std::uint64_t w, const float* centre_luma,
                                              const float* const* weights, const std::ptrdiff_t* offset,
                                              std::uint64_t ux, float per_range, const RangeWeights& range,
                                              const float* space, float* out) {
    alignas(32) float centre[8];
    const __m256 lc = _mm256_loadu_ps(centre_luma);
    _mm256_store_ps(centre, _mm256_mul_ps(_mm256_set1_ps(space[12]), range_eight(lc, lc, per_range, range)));
    const float* place[25];
    for (int k = 0; k < 25; ++k)
        place[k] = k == 12 ? centre : weights[k] + static_cast<std::ptrdiff_t>(ux) + offset[k];
    const float* from[5];
    for (int j = 0; j < 5; ++j)
        from[j] = planes[j] + ux - 2;
    denoise_eight(from, w, place, out);
}

// A row's weights at the forward offsets, the distance's times the luma's, for every pixel, into f
// (12 runs of w), from lumas[j] the lumas of the row j below (the edge held): eight pixels at once
// where no neighbour is clamped, one at a time at the edges.
[[gnu::target("avx2")]] void forward_weights(const float* const* lumas, std::uint64_t w, float per_range,
                                             const RangeWeights& range, const float* space, float* f) {
    const float* centre = lumas[0];
    for (int k = 0; k < 12; ++k) {
        const int i = kForward[k][0], j = kForward[k][1];
        const float* other = lumas[j];
        float* out = f + static_cast<std::size_t>(k) * w;
        const float near = space[(j + 2) * 5 + i + 2];
        const auto one = [&](std::uint64_t x) {
            const float dl = other[clamp_index(static_cast<std::int64_t>(x) + i, w)] - centre[x];
            out[x] = near * range(dl * dl * per_range);
        };
        std::uint64_t x = 0;
        for (; x < 2 && x < w; ++x)
            one(x);
        for (; x + 10 <= w; x += 8) {
            const __m256 weight = range_eight(_mm256_loadu_ps(other + x + static_cast<std::uint64_t>(i + 2) - 2),
                                              _mm256_loadu_ps(centre + x), per_range, range);
            _mm256_storeu_ps(out + x, _mm256_mul_ps(_mm256_set1_ps(near), weight));
        }
        for (; x < w; ++x)
            one(x);
    }
}
#endif

}  // namespace

// The 5 x 5 window weighs each neighbour by its distance, from a table of the 25 offsets, and by
// its luma's distance from the centre's, from the table of the exponential above; each pixel's
// luma is worked out once a band of rows, and where eight pixels are taken at once each pair's
// range weight once too.
void apply_denoise(const effects::DenoiseSettings& s, LinearFrame& picture) {
    if (!(s.amount > 0) || core::is_empty(picture))
        return;
    const float sr = std::fmin(s.amount, 1.0f) * 0.15f + 0.01f;
    const float two_sr2 = (sr * 2.0f) * sr;
    const float per_range = 1.0f / two_sr2;
    const std::uint64_t w = picture.width, h = picture.height;
    static const RangeWeights range;
    float space[25];
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i)
            space[(j + 2) * 5 + i + 2] = std::exp(-static_cast<float>(i * i + j * j) / 4.5f);
    }
    core::FrameBuffer before(w, h, picture.channels);
    core::swap_pixels(before, picture);
    const core::FrameView snap = before.view();
    // One pixel from its window, the edges held: lumas[j] those of window row j.
    const auto one = [&](std::uint64_t ux, const std::uint64_t(&rows)[5], const float* const* lumas, float* row) {
        const auto x = static_cast<std::int64_t>(ux);
        std::uint64_t cols[5];
        for (std::int64_t i = -2; i <= 2; ++i)
            cols[i + 2] = clamp_index(x + i, w);
        const float lc = lumas[2][ux];
        float acc[4] = {0, 0, 0, 0}, wsum = 0;
        for (int j = 0; j < 5; ++j) {
            for (int i = 0; i < 5; ++i) {
                const std::uint64_t at = rows[j] + cols[i];
                const float* c = snap.pixels + at * 4;
                const float dl = lumas[j][cols[i]] - lc;
                const float wt = space[j * 5 + i] * range(dl * dl * per_range);
                for (int k = 0; k < 4; ++k)
                    acc[k] += c[k] * wt;
                wsum += wt;
            }
        }
        for (int k = 0; k < 4; ++k)
            row[ux * 4 + k] = acc[k] / wsum;
    };
#if defined(__x86_64__)
    const bool eight_at_once = common::has_avx2() && w >= 12;
#else
    const bool eight_at_once = false;
#endif
    if (!eight_at_once) {
        core::FrameBuffer luma(w, h, 1);
        compositor::frame::for_rows(h, [&](std::uint64_t y) { luma_row(snap.pixels + y * w * 4, w, luma.data() + y * w); });
        compositor::frame::for_rows(h, [&](std::uint64_t uy) {
            const auto y = static_cast<std::int64_t>(uy);
            std::uint64_t rows[5];
            const float* lumas[5];
            for (std::int64_t j = -2; j <= 2; ++j) {
                rows[j + 2] = clamp_index(y + j, h) * w;
                lumas[j + 2] = luma.data() + rows[j + 2];
            }
            for (std::uint64_t ux = 0; ux < w; ++ux)
                one(ux, rows, lumas, picture.pixels.data() + uy * w * 4);
        });
        return;
    }
    // Bands of rows, each with the lumas of its windows' rows and the forward weights of its last
    // three rows: a row's weights at the backward offsets are those of the rows above at the
    // forward ones.
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, h, 32), [&](const tbb::blocked_range<std::uint64_t>& band) {
        WindowLumas window(snap.pixels, w, 5);
        [[maybe_unused]] std::uint64_t next = std::max<std::uint64_t>(band.begin(), 2) - 2, next_split = next;
        for (std::uint64_t uy = band.begin(); uy < band.end(); ++uy) {
            const auto y = static_cast<std::int64_t>(uy);
            std::uint64_t rows[5];
            const float* lumas[5];
            for (std::int64_t j = -2; j <= 2; ++j) {
                rows[j + 2] = clamp_index(y + j, h) * w;
                lumas[j + 2] = window.row(rows[j + 2] / w);
            }
            float* row = picture.pixels.data() + uy * w * 4;
            if (uy < 2 || !eight_at_once) {
                for (std::uint64_t ux = 0; ux < w; ++ux)
                    one(ux, rows, lumas, row);
                continue;
            }
#if defined(__x86_64__)
            thread_local std::vector<float> forward, split;
            forward.resize(3 * 12 * w);
            // The window's rows as planes of channels, row r in place r % 5.
            split.resize(5 * 4 * w);
            for (; next <= uy; ++next) {
                const float* below[3];
                for (std::uint64_t j = 0; j < 3; ++j)
                    below[j] = window.row(std::min(next + j, h - 1));
                forward_weights(below, w, per_range, range, space, forward.data() + (next % 3) * 12 * w);
            }
            for (; next_split <= std::min(uy + 2, h - 1); ++next_split)
                split_channels(snap.pixels + next_split * w * 4, w, split.data() + (next_split % 5) * 4 * w);
            const float* planes[5];
            for (int j = 0; j < 5; ++j)
                planes[j] = split.data() + (rows[j] / w % 5) * 4 * w;
            const auto at = [&](std::uint64_t r, int k) {
                return forward.data() + ((r % 3) * 12 + static_cast<std::uint64_t>(k)) * w;
            };
            const float* weights[25];
            std::ptrdiff_t offset[25];
            for (int k = 0; k < 12; ++k) {
                const int i = kForward[k][0], j = kForward[k][1];
                weights[(j + 2) * 5 + i + 2] = at(uy, k);
                offset[(j + 2) * 5 + i + 2] = 0;
                weights[(2 - j) * 5 + 2 - i] = at(uy - static_cast<std::uint64_t>(j), k);
                offset[(2 - j) * 5 + 2 - i] = -i;
            }
            for (std::uint64_t ux = 0; ux < w; ++ux) {
                if (ux < 2 || ux + 10 > w) {
                    one(ux, rows, lumas, row);
                    continue;
                }
                denoise_eight_at(planes, w, lumas[2] + ux, weights, offset, ux, per_range, range, space, row + ux * 4);
                ux += 7;
            }
#endif
        }
    });
}

}  // namespace compositor::kernels::refine
