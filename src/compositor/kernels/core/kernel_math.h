#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "common/processor.h"
#include "compositor/cpu/effect_kernel.h"
#include "compositor/frame/rows.h"
#include "compositor/kernels/core/frame_buffer.h"
#include "raster-core/blend/blend.h"
#include "raster-core/frame/linear_frame.h"

namespace compositor::kernels::core {

using cpu::EffectContext;
using raster_core::frame::LinearFrame;
using Rgb = std::array<float, 3>;
using Rgba = std::array<float, 4>;

// A pixel whose alpha is at most this is treated as empty by the colour kernels.
inline constexpr float kVisibleAlpha = 0.000001f;

// Float to count conversions saturate, and not a number gives 0: a plain cast is undefined there.
std::uint64_t to_count(double v);
std::int64_t to_i64(double v);
std::int32_t to_i32(double v);
// Nearest whole number, halves away from zero, saturated.
inline std::uint64_t round_count(double v) { return to_count(std::round(v)); }
inline std::int64_t round_i64(double v) { return to_i64(std::round(v)); }
inline std::int32_t round_i32(float v) { return to_i32(std::round(v)); }

inline float luma709(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

// x to a fixed power below 1, for the sRGB curves:
// 256 points an octave, read by the float's exponent and top mantissa bits and joined by straight
// lines. For the sRGB powers that stays within 5e-7 of pow, relative; outside the table's octaves
// (and for infinities and not-a-number) it is pow itself.
class PowerTable {
public:
    PowerTable(double power, int lowest_octave, int end_octave);
    static const PowerTable& srgb_encode() {  // x^(1/2.4), 2^-9 to 2^5
        static const PowerTable table(1 / 2.4, -9, 5);
        return table;
    }
    static const PowerTable& srgb_decode() {  // x^0.4, 2^-4 to 2^5
        static const PowerTable table(0.4, -4, 5);
        return table;
    }

    float operator()(float x) const {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
        const int octave = static_cast<int>(bits >> 23) - 127 - low_;
        if (octave < 0 || octave >= octaves_) return std::pow(x, power_);
        const std::size_t i = static_cast<std::size_t>(octave) * kSteps + ((bits >> 15) & (kSteps - 1));
        const float f = static_cast<float>(bits & 0x7fffu) * (1.0f / 32768.0f);
        return values_[i] + (values_[i + 1] - values_[i]) * f;
    }

    // For loops that read the table themselves: the points, 256 an octave from 2^lowest_octave().
    const float* points() const { return values_.data(); }
    int lowest_octave() const { return low_; }
    int octaves() const { return octaves_; }
    float power() const { return power_; }

private:
    static constexpr std::uint32_t kSteps = 256;
    float power_;
    int low_;
    int octaves_;
    std::vector<float> values_;
};

// The sRGB curves' powers, as the float the curves raise to.
inline constexpr float kEncodePower = 0.41666666f;
inline constexpr float kDecodePower = 2.4f;
float to_srgb(float c);
float to_linear(float c);
// out[i] = to_srgb(in[i]) (to_linear) for n values, bit for bit; in and out may be the same.
void to_srgb_n(const float* in, float* out, std::size_t n);
void to_linear_n(const float* in, float* out, std::size_t n);
// The same curves from the tables, within 7e-7 of them (relative above 1), for colour correct's
// per-pixel walk, where pow was most of a frame's time. Round trips are not exact.
inline float to_srgb_fast(float c) {
    if (c <= 0.0031308f) return 12.92f * c;
    return 1.055f * PowerTable::srgb_encode()(c) - 0.055f;
}
inline float to_linear_fast(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    const float x = (c + 0.055f) * (1.0f / 1.055f);
    return x * x * PowerTable::srgb_decode()(x);
}
// to_srgb_fast and to_linear_fast of n values, bit for bit; in and out may be the same.
void to_srgb_fast_n(const float* in, float* out, std::size_t n);
void to_linear_fast_n(const float* in, float* out, std::size_t n);
// std::pow(x, power) over rows of floats, bit for bit. Where the processor has AVX2 and FMA the
// powers are worked in double, four lanes at a time, and only the lanes whose rounding is in doubt
// go to std::pow; for powers above 0 up to about 12, x from 2^-12 to 4 is read from pieces built
// for the power (some 25 microseconds to build, once a frame).
class PowerRow {
  public:
    PowerRow() = default;  // the power 1
    explicit PowerRow(float power);
    // out[i] = std::pow(in[i], power) for n values; in and out may be the same.
    void operator()(const float* in, float* out, std::size_t n) const;
    float power() const { return power_; }

    struct Piece {
        double value;  // c^power at the piece's centre c
        double step;   // (x - c) / c for one unit of x's low 17 bits
    };
    static constexpr int kSeries = 7;
    // 64 pieces an octave from 2^lowest_octave() to 4, none where the power has none.
    const std::vector<Piece>& pieces() const { return pieces_; }
    int lowest_octave() const { return lowest_; }
    // (1 + s)^power - 1 = s (a_0 + s (a_1 + ...)), for |s| up to 2^-7.
    const std::array<double, kSeries>& series() const { return series_; }

  private:
    float power_ = 1;
    int lowest_ = 0;
    std::array<double, kSeries> series_{};
    std::vector<Piece> pieces_;
};
// The straight, sRGB-encoded colour of a visible premultiplied pixel.
Rgb straight(const float* pixel);
// A straight encoded colour back into a premultiplied linear pixel, colour and alpha clamped.
void rejoin(const Rgb& c, float a, float* pixel);
// fmax and fmin as comparisons (a not-a-number argument gives the other), which the compiler keeps
// inline in the per-pixel loops instead of calling the library.
inline float maxf(float v, float lo) { return v > lo || lo != lo ? v : lo; }
inline float minf(float v, float hi) { return v < hi || hi != hi ? v : hi; }
inline float clampf(float v, float lo, float hi) { return minf(maxf(v, lo), hi); }
// std::round (halves away from zero) as a truncating conversion and comparisons, which the
// compiler keeps inline too: the same float for every float (a not-a-number quietened as it does).
// Without a branch, so that loops of it may be vectorised.
inline float round_half_away(float v) {
    const bool whole = !(std::fabs(v) < 8388608.0f);  // whole already, or not a number
    const float t = static_cast<float>(static_cast<std::int32_t>(whole ? 0.0f : v));
    const float d = v - t;
    const float r = std::copysign(d >= 0.5f ? t + 1.0f : d <= -0.5f ? t - 1.0f : t, v);
    return whole ? v + 0.0f : r;
}
// t·t·(3 − 2t) of the position of v between lo and hi; a step at lo when hi ≤ lo. Inline for
// the keys' per-pixel loops.
inline float step_smooth(float lo, float hi, float v) {
    if (hi <= lo) return v >= lo ? 1.0f : 0.0f;
    const float t = clampf((v - lo) / (hi - lo), 0, 1);
    return t * t * (3.0f - 2.0f * t);
}

// straight and rejoin through the curves' tables, for the looks without hard decisions (a round
// trip is not exact, which a posterize step or a key's threshold would show).
inline Rgb straight_fast(const float* p) {
    const float a = p[3];
    return {to_srgb_fast(clampf(p[0] / a, 0, 1)), to_srgb_fast(clampf(p[1] / a, 0, 1)),
            to_srgb_fast(clampf(p[2] / a, 0, 1))};
}
inline void rejoin_fast(const Rgb& c, float a, float* p) {
    const float na = clampf(a, 0, 1);
    for (int i = 0; i < 3; ++i)
        p[i] = to_linear_fast(clampf(c[i], 0, 1)) * na;
    p[3] = na;
}

// Bilinear interpolation between pixel centres, transparent outside the picture.
Rgba bilinear(const FrameView& picture, float x, float y);
inline Rgba bilinear(const LinearFrame& picture, float x, float y) {
    return bilinear(FrameView{picture.pixels.data(), picture.width, picture.height}, x, y);
}

// bilinear(picture, x, y) of a sample whose four pixels lie inside the picture, blended as
// four-float vectors into v; false, v unset, for one at an edge or outside.
using Lanes4 = float __attribute__((vector_size(16)));
[[gnu::always_inline]] inline bool bilinear_inside(const FrameView& picture, float x, float y, Lanes4& v) {
    const float fx0 = x - 0.5f, fy0 = y - 0.5f;
    // Inside, the positions are not negative and their whole parts are those of a truncation,
    // without a call for the floor.
    if (!(fx0 >= 0.0f && fy0 >= 0.0f && fx0 < static_cast<float>(picture.width - 1) &&
          fy0 < static_cast<float>(picture.height - 1)))
        return false;
    const auto xi = static_cast<std::uint64_t>(fx0), yi = static_cast<std::uint64_t>(fy0);
    const float fx = fx0 - static_cast<float>(xi), fy = fy0 - static_cast<float>(yi);
    const float* p = picture.pixels + (yi * picture.width + xi) * 4;
    const float* q = p + picture.width * 4;
    Lanes4 a, b, c, d;
    __builtin_memcpy(&a, p, 16);
    __builtin_memcpy(&b, p + 4, 16);
    __builtin_memcpy(&c, q, 16);
    __builtin_memcpy(&d, q + 4, 16);
    const Lanes4 top = a + (b - a) * fx;
    const Lanes4 bottom = c + (d - c) * fx;
    v = top + (bottom - top) * fy;
    return true;
}

// bilinear(picture, x, y) added to sum, with the same values, written inline for the kernels that
// take many samples a pixel: only a sample at an edge or outside goes through bilinear.
[[gnu::always_inline]] inline void add_bilinear(const FrameView& picture, float x, float y, float (&sum)[4]) {
    Lanes4 v;
    if (bilinear_inside(picture, x, y, v)) {
        Lanes4 t;
        __builtin_memcpy(&t, sum, 16);
        t += v;
        __builtin_memcpy(sum, &t, 16);
        return;
    }
    const Rgba w = bilinear(picture, x, y);
    for (int k = 0; k < 4; ++k)
        sum[k] += w[k];
}

// bilinear(picture, x, y), the same values, inline for the kernels that take a sample a pixel.
[[gnu::always_inline]] inline Rgba bilinear_inline(const FrameView& picture, float x, float y) {
    Lanes4 v;
    if (!bilinear_inside(picture, x, y, v))
        return bilinear(picture, x, y);
    Rgba out;
    __builtin_memcpy(out.data(), &v, 16);
    return out;
}

// The blend modes' hash, inline for the per-pixel loops.
inline float hash01(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return raster_core::blend::hash01(x, y, seed);
}
float vnoise(float x, float y, std::uint32_t seed);
float evolving(float x, float y, std::uint32_t seed, float z);
float fractal(float x, float y, std::uint32_t seed, float z, std::uint32_t octaves);
// fractal(xs[i], y, seed, z, octaves) into out[i] for the `count` points of a row, bit for bit,
// eight at a time in the wide registers where the processor has them.
void fractal_row(const float* xs, std::size_t count, float y, std::uint32_t seed, float z, std::uint32_t octaves,
                 float* out);

// A point in layer units as a picture position, and a length in pixels.
inline float to_pixel_x(const EffectContext& ctx, double x) {
    return static_cast<float>((x - ctx.frame_x) * ctx.scale);
}
inline float to_pixel_y(const EffectContext& ctx, double y) {
    return static_cast<float>((y - ctx.frame_y) * ctx.scale);
}

struct ContentBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool given = false;  // false: the whole picture
};
ContentBox content_box(const EffectContext& ctx, const LinearFrame& picture);

inline bool is_empty(const LinearFrame& picture) {
    return picture.width == 0 || picture.height == 0 || picture.pixels.empty();
}

// Runs row(y, row pointer) for every row on the data-parallel pool.
template <typename Row>
void each_row(LinearFrame& picture, const Row& row) {
    const std::uint64_t stride = picture.width * picture.channels;
    float* base = picture.pixels.data();
    frame::for_rows(picture.height, [&](std::uint64_t y) { row(y, base + y * stride); });
}

// Pixels a row's colour walks take together: their curves run over the chunk at once.
inline constexpr std::uint64_t kCurveChunk = 256;
using CurveRow = void (*)(const float* in, float* out, std::size_t n);

// The straight colours of the visible pixels (alpha above kVisibleAlpha) of a row from x0 to end
// (at most kCurveChunk): each one's clampf(p / a, 0, 1) for its three channels into c (which holds
// 3 · kCurveChunk + 1 floats), its place from x0 into at; returns how many. As straight gives them,
// two pixels a step where the processor has AVX2.
std::size_t gather_visible_straight(const float* row, std::uint64_t x0, std::uint64_t end, float* c,
                                    std::uint32_t* at);

// The covered pixels (alpha above 0) of a row from x0 to end, as gather_visible_straight places
// them: max(p / a, 0) for each channel.
std::size_t gather_covered_straight(const float* row, std::uint64_t x0, std::uint64_t end, float* c,
                                    std::uint32_t* at);

// The covered pixels of a row from x0 to end, as gather_visible_straight places them: p / a for
// each channel, unclamped.
std::size_t gather_covered_divided(const float* row, std::uint64_t x0, std::uint64_t end, float* c,
                                   std::uint32_t* at);

// Every pixel of a row from x0 to end, as gather_visible_straight places them: max(p / a, 0) for
// each channel, or 0 for a pixel without alpha (not above 0).
std::size_t gather_every_straight(const float* row, std::uint64_t x0, std::uint64_t end, float* c,
                                  std::uint32_t* at);

// The colour kernels' walk over one row (w pixels, step floats apart, row y), a chunk at a time:
// gather(row, x0, end, c, at) writes three values each for the pixels it picks and their places,
// encode(in, out, count) curves them all at once (a CurveRow, or more), look(c, at, n, row, x0, y,
// aux) works on the chunk's n pixels' curved values at once (aux, n floats of 0 until it sets them,
// is handed on), decode takes them all back, and rejoin(p, v, aux) writes each pixel.
template <typename Encode, typename Decode, typename Gather, typename Look, typename Rejoin>
void curved_chunks_at_once(float* row, std::uint64_t w, std::uint64_t y, std::uint64_t step, const Encode& encode,
                           const Decode& decode, const Gather& gather, const Look& look, const Rejoin& rejoin) {
    float c[3 * kCurveChunk + 1];
    float aux[kCurveChunk];
    std::uint32_t at[kCurveChunk];
    for (std::uint64_t x0 = 0; x0 < w; x0 += kCurveChunk) {
        const std::size_t n = gather(static_cast<const float*>(row), x0, std::min(w, x0 + kCurveChunk), c, at);
        if (n == 0) continue;
        encode(c, c, 3 * n);
        std::fill_n(aux, n, 0.0f);
        look(c, static_cast<const std::uint32_t*>(at), n, static_cast<const float*>(row), x0, y, aux);
        decode(c, c, 3 * n);
        for (std::size_t k = 0; k < n; ++k)
            rejoin(row + (x0 + at[k]) * step, static_cast<const float*>(c + 3 * k), aux[k]);
    }
}

// curved_chunks_at_once with a look of one pixel: look(v, p, x, y, aux) on each pixel's curved
// values v, p the pixel, aux its own.
template <typename Encode, typename Decode, typename Gather, typename Look, typename Rejoin>
void curved_chunks_of_row(float* row, std::uint64_t w, std::uint64_t y, std::uint64_t step, const Encode& encode,
                          const Decode& decode, const Gather& gather, const Look& look, const Rejoin& rejoin) {
    curved_chunks_at_once(
        row, w, y, step, encode, decode, gather,
        [&look, step](float* c, const std::uint32_t* at, std::size_t n, const float* r, std::uint64_t x0,
                      std::uint64_t yy, float* aux) {
            for (std::size_t k = 0; k < n; ++k) {
                const std::uint64_t x = x0 + at[k];
                look(c + 3 * k, r + x * step, x, yy, aux[k]);
            }
        },
        rejoin);
}

// curved_chunks_of_row over every row of the picture, rows in parallel.
template <typename Encode, typename Decode, typename Gather, typename Look, typename Rejoin>
void each_curved_chunk(LinearFrame& picture, std::uint64_t step, const Encode& encode, const Decode& decode,
                       const Gather& gather, const Look& look, const Rejoin& rejoin) {
    each_row(picture, [&](std::uint64_t y, float* row) {
        curved_chunks_of_row(row, picture.width, y, step, encode, decode, gather, look, rejoin);
    });
}

// curved_chunks_at_once over every row of the picture, rows in parallel.
template <typename Encode, typename Decode, typename Gather, typename Look, typename Rejoin>
void each_curved_chunk_at_once(LinearFrame& picture, std::uint64_t step, const Encode& encode, const Decode& decode,
                               const Gather& gather, const Look& look, const Rejoin& rejoin) {
    each_row(picture, [&](std::uint64_t y, float* row) {
        curved_chunks_at_once(row, picture.width, y, step, encode, decode, gather, look, rejoin);
    });
}

// A visible pixel's curved-back values v written with its alpha clamped to 0..1.
// An object, so that the walks take it inline.
struct RejoinVisible {
    void operator()(float* p, const float* v, float) const {
        const float na = clampf(p[3], 0, 1);
        for (int i = 0; i < 3; ++i)
            p[i] = v[i] * na;
        p[3] = na;
    }
};
inline constexpr RejoinVisible rejoin_visible{};

// A chunk's look, look(c, at, n, x0, y) on its n pixels' curved values (three each, at their
// places from x0 in row y), then every value clamped to 0..1. The AVX2 form is the same code, so
// that the look's plain loops over the chunk run eight values at a time with the same operations
// lane by lane: the same values.
template <typename Look>
[[gnu::always_inline]] inline void look_chunk_clamped(const Look& look, float* c, const std::uint32_t* at,
                                                      std::size_t n, std::uint64_t x0, std::uint64_t y) {
    look(c, at, n, x0, y);
    for (std::size_t i = 0; i < 3 * n; ++i)
        c[i] = clampf(c[i], 0, 1);
}
template <typename Look>
void look_chunk(const Look& look, float* c, const std::uint32_t* at, std::size_t n, std::uint64_t x0,
                std::uint64_t y) {
    look_chunk_clamped(look, c, at, n, x0, y);
}
template <typename Look>
[[gnu::target("avx2")]] void look_chunk_avx2(const Look& look, float* c, const std::uint32_t* at, std::size_t n,
                                             std::uint64_t x0, std::uint64_t y) {
    look_chunk_clamped(look, c, at, n, x0, y);
}

// The visible pixels' walk through the curve rows encode and decode with a look of a whole chunk
// at once (as look_chunk_clamped takes it).
template <typename Look>
void each_visible_chunk_through(LinearFrame& picture, const Look& look, CurveRow encode, CurveRow decode) {
    const bool wide = common::has_avx2();
    each_curved_chunk_at_once(
        picture, 4, encode, decode, gather_visible_straight,
        [&look, wide](float* c, const std::uint32_t* at, std::size_t n, const float*, std::uint64_t x0,
                      std::uint64_t y, float*) {
            if (wide)
                look_chunk_avx2(look, c, at, n, x0, y);
            else
                look_chunk(look, c, at, n, x0, y);
        },
        rejoin_visible);
}

// each_visible_straight's walk through the curve rows encode and decode (to_srgb_n and
// to_linear_n, or their table forms): a look of one pixel taken as a look of the chunk that does
// the same to each pixel in turn.
template <typename Look>
void each_visible_straight_through(LinearFrame& picture, const Look& look, CurveRow encode, CurveRow decode) {
    each_visible_chunk_through(
        picture,
        [&look](float* c, const std::uint32_t* at, std::size_t n, std::uint64_t x0, std::uint64_t y)
            __attribute__((always_inline)) {
                for (std::size_t k = 0; k < n; ++k) {
                    float* v = c + 3 * k;
                    Rgb colour{v[0], v[1], v[2]};
                    look(colour, x0 + at[k], y);
                    std::copy_n(colour.data(), 3, v);
                }
            },
        encode, decode);
}

// The colour looks' walk: every visible pixel of every row through look(straight colour, x, y),
// then rejoined with its alpha, the same values as straight and rejoin give one pixel at a time.
template <typename Look>
void each_visible_straight(LinearFrame& picture, const Look& look) {
    each_visible_straight_through(picture, look, to_srgb_n, to_linear_n);
}

// each_visible_straight through the curves' tables (straight_fast, rejoin_fast).
template <typename Look>
void each_visible_straight_fast(LinearFrame& picture, const Look& look) {
    each_visible_straight_through(picture, look, to_srgb_fast_n, to_linear_fast_n);
}

// each_visible_straight_fast with a look of a whole chunk at once, the same values as a look of
// one pixel that does the same to each.
template <typename Look>
void each_visible_chunk_fast(LinearFrame& picture, const Look& look) {
    each_visible_chunk_through(picture, look, to_srgb_fast_n, to_linear_fast_n);
}

}  // namespace compositor::kernels::core
