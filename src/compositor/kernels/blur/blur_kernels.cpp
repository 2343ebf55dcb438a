#include "compositor/kernels/blur/blur_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "compositor/blur/blur.h"
#include "raster-core/blend/filter_kernel.h"

namespace compositor::kernels::blur {
namespace {

using core::clampf;
using core::to_count;

// Lengths become pixels in f64 and are then used as f32.
float pixels(double length, const EffectContext& ctx) { return static_cast<float>(length * ctx.scale); }

std::uint64_t three_sigma(double radius, const EffectContext& ctx) {
    return to_count(std::ceil(pixels(radius, ctx) * 3.0f));
}

}  // namespace

std::uint64_t blur_margin(const effects::BlurSettings& s, const EffectContext& ctx) {
    return three_sigma(s.radius, ctx);
}

void apply_blur(const effects::BlurSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (core::is_empty(picture)) return;
    compositor::blur::gaussian_blur(picture, pixels(s.radius, ctx));
}

std::uint64_t directional_blur_margin(const effects::DirectionalBlurSettings& s, const EffectContext& ctx) {
    const std::uint64_t half = to_count(std::ceil(pixels(s.length, ctx) * 0.5f));
    return std::min(half, UINT64_MAX - 2) + 2;
}

void apply_directional_blur(const effects::DirectionalBlurSettings& s, LinearFrame& picture,
                            const EffectContext& ctx) {
    const double length = static_cast<double>(s.length) * ctx.scale;
    if (!(length >= 0.5) || core::is_empty(picture)) return;
    core::FrameBuffer out(picture.width, picture.height, picture.channels);
    raster_core::blend::directional_blur_into(
        raster_core::blend::DirectionalBlur{.angle = s.angle, .length = static_cast<float>(length)}, picture,
        out.data());
    core::swap_pixels(out, picture);
}

namespace {

// One colour moved away from its blurred value b by k, within 0 and the larger of itself and
// the pixel's alpha a (taken as 0 where it is not a number); a difference that is not a number
// leaves it.
inline float sharpened(float v, float b, float a, float k) {
    const float alpha = a != a ? 0.0f : a;
    const float d = v - b;
    if (!(std::fabs(d) >= 0.0f)) return v;
    float hi = alpha < v ? v : alpha;
    const float moved = v + d * k;
    if (!(hi >= 0.0f)) hi = 0.0f;
    return !(moved >= 0.0f) ? 0.0f : moved <= hi ? moved : hi;
}

using Pixel = float __attribute__((vector_size(16)));
using PixelAt = float __attribute__((vector_size(16), aligned(4), may_alias));
using PixelMask = std::int32_t __attribute__((vector_size(16)));

// The same for the three colours of a four-channel pixel at once, its alpha kept.
inline Pixel sharpened(Pixel v, Pixel b, float k) {
    const Pixel zero = {};
    Pixel alpha = __builtin_shuffle(v, PixelMask{3, 3, 3, 3});
    alpha = alpha == alpha ? alpha : zero;
    const Pixel d = v - b;
    Pixel hi = alpha < v ? v : alpha;
    const Pixel moved = v + d * k;
    hi = hi >= zero ? hi : zero;
    const Pixel out = moved >= zero ? (moved <= hi ? moved : hi) : zero;
    const PixelMask colour = {-1, -1, -1, 0};
    return (d == d) & colour ? out : v;
}

}  // namespace

// The raster filter's unsharp mask at threshold 0: the blur of the picture comes a piece at a
// time from the row-parallel blur's last pass, and each colour of the piece is moved away from its
// blur there and then, into kept storage that becomes the picture's. (The filter's own copy of the
// frame, its blurred copy and the transposes of its blur kept one thread busy most of the time.)
void apply_sharpen(const effects::SharpenSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const double radius = static_cast<double>(s.radius) * ctx.scale;
    if (!(s.amount > 0) || !(radius >= 0.3) || core::is_empty(picture) || picture.channels < 2)
        return;
    const std::uint64_t w = picture.width, h = picture.height, ch = picture.channels;
    const std::size_t stride = static_cast<std::size_t>(w * ch);
    // The amount in percent, clamped to 0..1000, as the filter takes it.
    const float percent = s.amount * 100.0f;
    const float k = (percent >= 0.0f ? (percent <= 1000.0f ? percent : 1000.0f) : 0.0f) / 100.0f;
    const std::size_t colours = static_cast<std::size_t>(ch - 1);
    const float* pixels = picture.pixels.data();
    core::FrameBuffer work(w, h, ch);
    compositor::blur::gaussian_blur(
        pixels, compositor::blur::PixelRows{work.data(), w, h, ch}, static_cast<float>(radius),
        [&](std::uint64_t y, std::uint64_t first, std::uint64_t n, const float* b) {
            const float* row = pixels + y * stride;
            float* to = work.data() + y * stride;
            std::size_t i = static_cast<std::size_t>(first);
            const std::size_t end = i + static_cast<std::size_t>(n);
            compositor::blur::ask_ahead<0>(row + i, y, h, stride, end - i);
            // Whole four-channel pixels four values at a time; the rest (other pixels, or a piece
            // that does not start at a pixel) one value at a time.
            if (ch == 4 && i % 4 == 0) {
                for (; i + 4 <= end; i += 4, b += 4) {
                    *reinterpret_cast<PixelAt*>(to + i) = sharpened(
                        Pixel(*reinterpret_cast<const PixelAt*>(row + i)), Pixel(*reinterpret_cast<const PixelAt*>(b)), k);
                }
            }
            for (; i < end; ++i, ++b) {
                const std::size_t c = i % ch;
                to[i] = c == colours ? row[i] : sharpened(row[i], *b, row[i - c + colours], k);
            }
        });
    core::swap_pixels(work, picture);
}

std::uint64_t box_blur_margin(const effects::BoxBlurSettings& s, const EffectContext& ctx) {
    return core::round_count(static_cast<double>(s.radius) * ctx.scale);
}

void apply_box_blur(const effects::BoxBlurSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const std::uint64_t r = box_blur_margin(s, ctx);
    if (r == 0 || core::is_empty(picture)) return;
    compositor::blur::box_blur(picture, static_cast<std::uint32_t>(std::min<std::uint64_t>(r, UINT32_MAX)));
}

std::uint64_t glow_margin(const effects::GlowSettings& s, const EffectContext& ctx) {
    return three_sigma(s.radius, ctx);
}

namespace {

// Pixels of a row whose lumas go through the sRGB curve together.
constexpr std::uint64_t kGlowChunk = 256;

// The thresholded glow of the pixels of a row from x0 to end (at most kGlowChunk): each covered
// pixel's colour (or the glow colour) scaled by the smooth step of its encoded luma, and a pixel
// without alpha as it is. Its loops over the chunk take eight values a step where the processor
// can: the same operations on each value, as contraction stays off.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
__attribute__((target_clones("avx2", "default")))
#endif
void glow_of_chunk(const effects::GlowSettings& s, const float* row, float* out, std::uint64_t x0,
                   std::uint64_t end, float lo, float hi) {
    float k[kGlowChunk] = {};
    const std::size_t n = static_cast<std::size_t>(end - x0);
    const float* from = row + x0 * 4;
    float* to = out + x0 * 4;
    for (std::size_t j = 0; j < n; ++j) {
        const float* p = from + j * 4;
        const float a = p[3];
        // maxf gives fmax's value here but for the sign of a zero, which the step below loses.
        const float straight = core::maxf(core::luma709(p[0], p[1], p[2]) / a, 0.0f);
        k[j] = a > 0 ? straight : 0.0f;
    }
    if (hi <= lo) {
        core::to_srgb_n(k, k, n);
        for (std::size_t j = 0; j < n; ++j)
            k[j] = core::step_smooth(lo, hi, k[j]);
    } else {
        // A luma well below the bounds' linear values is encoded below lo (a step of 0), one well
        // above them at or above hi (a step of 1): only those between go through the curve.
        const float below = lo > 0.01f ? core::to_linear(lo) * 0.999f : -1.0f;
        const float above = hi > 0.01f ? core::to_linear(hi) * 1.001f : std::numeric_limits<float>::infinity();
        // Four values a step, and those between gathered without a branch: which way a value goes
        // is as good as random where the picture's alpha is (a pixel without alpha is below them
        // all). The values past n are the array's zeros, and unused.
        float curved[kGlowChunk] = {};
        std::uint32_t at[kGlowChunk];
        std::uint8_t between[kGlowChunk];
        for (std::size_t j = 0; j < n; j += 4) {
            const Pixel v = *reinterpret_cast<const PixelAt*>(k + j);
            const PixelMask beyond = (v <= below) | (v >= above);
            for (std::size_t l = 0; l < 4; ++l) between[j + l] = static_cast<std::uint8_t>(beyond[l] + 1);
        }
        std::size_t m = 0;
        for (std::size_t j = 0; j < n; ++j) {
            at[m] = static_cast<std::uint32_t>(j);
            curved[m] = k[j];
            m += between[j];
        }
        const Pixel zero = {}, one = {1, 1, 1, 1};
        for (std::size_t j = 0; j < n; j += 4) {
            const Pixel v = *reinterpret_cast<const PixelAt*>(k + j);
            *reinterpret_cast<PixelAt*>(k + j) = (v >= above) & ~(v <= below) ? one : zero;
        }
        core::to_srgb_n(curved, curved, m);
        // step_smooth past its test of the bounds, four values at a time (those past m are
        // unused).
        const float span = hi - lo;
        for (std::size_t j = 0; j < m; j += 4) {
            const Pixel v = (Pixel(*reinterpret_cast<const PixelAt*>(curved + j)) - lo) / span;
            const Pixel over = v > zero ? v : zero;
            const Pixel t = over < one ? over : one;
            *reinterpret_cast<PixelAt*>(curved + j) = t * t * (3.0f - 2.0f * t);
        }
        for (std::size_t i = 0; i < m; ++i)
            k[at[i]] = curved[i];
    }
    // Covered or not chosen lane by lane, again without a branch.
    const Pixel none = {};
    if (s.color) {
        const Pixel tint = {(*s.color)[0], (*s.color)[1], (*s.color)[2], (*s.color)[3]};
        for (std::size_t j = 0; j < n; ++j) {
            const Pixel p = *reinterpret_cast<const PixelAt*>(from + j * 4);
            const Pixel a = __builtin_shuffle(p, PixelMask{3, 3, 3, 3});
            *reinterpret_cast<PixelAt*>(to + j * 4) = a > none ? tint * a * k[j] : p;
        }
    } else {
        for (std::size_t j = 0; j < n; ++j) {
            const Pixel p = *reinterpret_cast<const PixelAt*>(from + j * 4);
            const Pixel a = __builtin_shuffle(p, PixelMask{3, 3, 3, 3});
            *reinterpret_cast<PixelAt*>(to + j * 4) = a > none ? p * k[j] : p;
        }
    }
}

// A picture's pixel with its glow g (already times the intensity) added: the colours plainly,
// the alpha over what the picture leaves uncovered, at most 1.
inline Pixel glowing(Pixel p, Pixel g) {
    const Pixel colours = g + p;
    const Pixel alpha = g * (1.0f - __builtin_shuffle(p, PixelMask{3, 3, 3, 3})) + p;
    const Pixel one = {1, 1, 1, 1};
    const PixelMask colour = {-1, -1, -1, 0};
    return colour ? colours : (alpha < one ? alpha : one);
}

}  // namespace

// The glow's blur comes a piece at a time from the blur's last pass and is added into the picture
// there and then: each value of a pixel is added on its own, so a piece may start anywhere. A row
// of the picture is changed only after its glow has been made.
void apply_glow(const effects::GlowSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (!(s.intensity > 0) || core::is_empty(picture))
        return;
    const std::uint64_t w = picture.width, h = picture.height;
    const std::size_t stride = static_cast<std::size_t>(w * 4);
    const float lo = s.threshold - 0.05f, hi = s.threshold + 0.05f;
    float* base = picture.pixels.data();
    // Each row's glow is made as the blur takes the row, and is never stored as a frame.
    const compositor::blur::MadeRows glow{
        .make =
            [&](std::uint64_t y, float* to) {
                const float* row = base + y * stride;
                for (std::uint64_t x = 0; x < w; x += kGlowChunk)
                    glow_of_chunk(s, row, to, x, std::min(w, x + kGlowChunk), lo, hi);
            },
        .from = base};
    core::FrameBuffer work(w, h, 4);
    const float intensity = s.intensity;
    const float sigma = pixels(s.radius, ctx);
    const auto add = [intensity](float* v, std::size_t c, float g) {
        if (c != 3) {
            *v += g * intensity;
        } else {
            *v = core::minf(*v + g * intensity * (1.0f - *v), 1.0f);
        }
    };
    compositor::blur::gaussian_blur(
        glow, compositor::blur::PixelRows{work.data(), w, h, 4}, sigma,
        [&](std::uint64_t y, std::uint64_t first, std::uint64_t n, const float* g) {
            float* row = base + y * stride;
            std::size_t i = static_cast<std::size_t>(first);
            const std::size_t end = i + static_cast<std::size_t>(n);
            compositor::blur::ask_ahead<1>(row + i, y, h, stride, end - i);
            for (; i < end && i % 4 != 0; ++i, ++g)
                add(row + i, i % 4, *g);
            for (; i + 4 <= end; i += 4, g += 4) {
                const Pixel gi = Pixel(*reinterpret_cast<const PixelAt*>(g)) * intensity;
                *reinterpret_cast<PixelAt*>(row + i) =
                    glowing(Pixel(*reinterpret_cast<PixelAt*>(row + i)), gi);
            }
            for (; i < end; ++i, ++g)
                add(row + i, i % 4, *g);
        });
}

std::uint64_t drop_shadow_margin(const effects::DropShadowSettings& s, const EffectContext& ctx) {
    const std::uint64_t a = to_count(std::ceil(pixels(s.distance, ctx)));
    const std::uint64_t b = to_count(std::ceil(pixels(s.softness, ctx) * 0.5f * 3.0f));
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

void apply_drop_shadow(const effects::DropShadowSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (core::is_empty(picture))
        return;
    const float theta = s.direction * 0.017453292f;
    const float d = pixels(s.distance, ctx);
    const float ox = std::sin(theta) * d, oy = -std::cos(theta) * d;
    const std::uint64_t w = picture.width, h = picture.height;
    core::FrameBuffer shadow(w, h, 1);
    const auto iw = static_cast<std::int64_t>(w), ih = static_cast<std::int64_t>(h);
    const float* src = picture.pixels.data();
    // The alphas of the two picture rows a shadow row reads, each after a 0 that stands for every
    // place outside the picture.
    thread_local std::vector<float> alphas;
    auto alpha_row = [&](std::int64_t py, float* to) {
        to[0] = 0.0f;
        if (py < 0 || py >= ih) {
            std::fill_n(to + 1, w, 0.0f);
            return;
        }
        const float* from = src + static_cast<std::uint64_t>(py) * w * 4 + 3;
        for (std::uint64_t x = 0; x < w; ++x)
            to[x + 1] = from[x * 4];
    };
    auto place = [iw](std::int64_t px) {
        return px < 0 || px >= iw ? std::size_t{0} : static_cast<std::size_t>(px) + 1;
    };
    compositor::frame::for_rows(h, [&](std::uint64_t y) {
        alphas.resize(static_cast<std::size_t>(2 * (w + 1)));
        float* upper = alphas.data();
        float* lower = upper + w + 1;
        const float fy0 = static_cast<float>(y) + 0.5f - oy - 0.5f;
        const float y0 = std::floor(fy0);
        const float fy = fy0 - y0;
        const std::int64_t yi = core::to_i64(std::clamp(y0, -4.0f, 10'000'000.0f));
        alpha_row(yi, upper);
        alpha_row(yi + 1, lower);
        float* row = shadow.data() + y * w;
        const auto fx0_at = [ox](std::uint64_t x) { return static_cast<float>(x) + 0.5f - ox - 0.5f; };
        std::uint64_t x = 0;
        // Four pixels at a time where the row's places (which grow with x) are small enough for
        // floor to be a truncation and a correction.
        constexpr float kSmall = 4'000'000.0f;
        if (w < (1u << 22) && std::fabs(fx0_at(0)) < kSmall && std::fabs(fx0_at(w - 1)) < kSmall) {
            const Pixel four_below = {-4, -4, -4, -4}, one = {1, 1, 1, 1};
            for (; x + 4 <= w; x += 4) {
                const Pixel fx0 = {fx0_at(x), fx0_at(x + 1), fx0_at(x + 2), fx0_at(x + 3)};
                const Pixel whole = __builtin_convertvector(__builtin_convertvector(fx0, PixelMask), Pixel);
                const Pixel x0 = whole > fx0 ? whole - one : whole;
                const Pixel fx = fx0 - x0;
                const PixelMask xi = __builtin_convertvector(x0 < four_below ? four_below : x0, PixelMask);
                Pixel ul, ur, ll, lr;
                for (int i = 0; i < 4; ++i) {
                    const std::size_t l = place(xi[i]), r = place(xi[i] + 1);
                    ul[i] = upper[l];
                    ur[i] = upper[r];
                    ll[i] = lower[l];
                    lr[i] = lower[r];
                }
                const Pixel top = ul + (ur - ul) * fx;
                const Pixel bottom = ll + (lr - ll) * fx;
                *reinterpret_cast<PixelAt*>(row + x) = top + (bottom - top) * fy;
            }
        }
        for (; x < w; ++x) {
            const float fx0 = fx0_at(x);
            const float x0 = std::floor(fx0);
            const float fx = fx0 - x0;
            const float cx = std::clamp(x0, -4.0f, 10'000'000.0f);
            const std::int64_t xi = cx == cx ? static_cast<std::int64_t>(cx) : core::to_i64(cx);
            const std::size_t l = place(xi), r = place(xi + 1);
            const float top = upper[l] + (upper[r] - upper[l]) * fx;
            const float bottom = lower[l] + (lower[r] - lower[l]) * fx;
            row[x] = top + (bottom - top) * fy;
        }
    });
    core::Rgba tint;
    for (int i = 0; i < 4; ++i)
        tint[i] = s.color[i] * s.opacity;
    const Pixel tints = {tint[0], tint[1], tint[2], tint[3]};
    // The shadow's blur comes a piece at a time and is laid under the picture there and then.
    core::FrameBuffer work(w, h, 1);
    float* base = picture.pixels.data();
    compositor::blur::gaussian_blur(
        shadow.data(), compositor::blur::PixelRows{work.data(), w, h, 1}, pixels(s.softness, ctx) * 0.5f,
        [&](std::uint64_t y, std::uint64_t first, std::uint64_t n, const float* sh) {
            float* row = base + y * w * 4;
            compositor::blur::ask_ahead<1>(row + first * 4, y, h, static_cast<std::size_t>(w * 4),
                         static_cast<std::size_t>(n * 4));
            for (std::uint64_t x = first; x < first + n; ++x, ++sh) {
                float* p = row + x * 4;
                const Pixel v = *reinterpret_cast<PixelAt*>(p);
                const float k = *sh * (1.0f - v[3]);
                *reinterpret_cast<PixelAt*>(p) = v + tints * k;
            }
        });
}

}  // namespace compositor::kernels::blur
