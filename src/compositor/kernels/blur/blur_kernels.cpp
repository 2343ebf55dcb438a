#include "compositor/kernels/blur/blur_kernels.h"

#include <algorithm>
#include <cmath>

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

// The raster filter's unsharp mask at threshold 0, worked out in the picture itself: a blurred
// copy in kept storage, blurred by the row-parallel blur, then each colour moved away from its
// blur, rows in parallel. (The filter's own copy of the frame, its blurred copy and the transposes
// of its blur kept one thread busy most of the time.)
void apply_sharpen(const effects::SharpenSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const double radius = static_cast<double>(s.radius) * ctx.scale;
    if (!(s.amount > 0) || !(radius >= 0.3) || core::is_empty(picture) || picture.channels < 2)
        return;
    const std::uint64_t w = picture.width, h = picture.height, ch = picture.channels;
    const std::size_t stride = static_cast<std::size_t>(w * ch);
    core::FrameBuffer blurred(w, h, ch);
    compositor::frame::for_rows(h, [&](std::uint64_t y) {
        std::copy_n(picture.pixels.data() + y * stride, stride, blurred.data() + y * stride);
    });
    compositor::blur::gaussian_blur(compositor::blur::PixelRows{blurred.data(), w, h, ch},
                                    static_cast<float>(radius));
    // The amount in percent, clamped to 0..1000, as the filter takes it.
    const float percent = s.amount * 100.0f;
    const float k = (percent >= 0.0f ? (percent <= 1000.0f ? percent : 1000.0f) : 0.0f) / 100.0f;
    const std::size_t colours = static_cast<std::size_t>(ch - 1);
    core::each_row(picture, [&](std::uint64_t y, float* row) {
        const float* b = blurred.data() + y * stride;
        for (std::size_t p = 0; p < stride; p += ch) {
            const float a = row[p + colours];
            const float alpha = a != a ? 0.0f : a;
            for (std::size_t c = 0; c < colours; ++c) {
                const float v = row[p + c];
                const float d = v - b[p + c];
                if (!(std::fabs(d) >= 0.0f))
                    continue;  // a difference that is not a number leaves it
                float hi = alpha < v ? v : alpha;
                const float moved = v + d * k;
                if (!(hi >= 0.0f))
                    hi = 0.0f;
                row[p + c] = !(moved >= 0.0f) ? 0.0f : moved <= hi ? moved : hi;
            }
        }
    });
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

void apply_glow(const effects::GlowSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (!(s.intensity > 0) || core::is_empty(picture)) return;
    const std::uint64_t w = picture.width, h = picture.height;
    core::FrameBuffer glow(w, h, 4);
    const float lo = s.threshold - 0.05f, hi = s.threshold + 0.05f;
    core::each_row(picture, [&](std::uint64_t y, const float* row) {
        float* out = glow.data() + y * w * 4;
        for (std::uint64_t x = 0; x < w; ++x) {
            const float* p = row + x * 4;
            float* q = out + x * 4;
            const float a = p[3];
            if (!(a > 0)) {
                std::copy_n(p, 4, q);
                continue;
            }
            const float l = core::to_srgb(std::fmax(core::luma709(p[0], p[1], p[2]) / a, 0.0f));
            const float k = core::step_smooth(lo, hi, l);
            if (s.color) {
                for (int i = 0; i < 4; ++i) q[i] = (*s.color)[i] * a * k;
            } else {
                for (int i = 0; i < 4; ++i) q[i] = p[i] * k;
            }
        }
    });
    compositor::blur::gaussian_blur(compositor::blur::PixelRows{glow.data(), w, h, 4}, pixels(s.radius, ctx));
    const float intensity = s.intensity;
    const float* g = glow.data();
    core::each_row(picture, [&](std::uint64_t y, float* row) {
        const float* grow = g + y * w * 4;
        for (std::uint64_t i = 0; i < w * 4; i += 4) {
            for (int c = 0; c < 3; ++c) row[i + c] += grow[i + c] * intensity;
            row[i + 3] = std::fmin(row[i + 3] + grow[i + 3] * intensity * (1.0f - row[i + 3]), 1.0f);
        }
    });
}

std::uint64_t drop_shadow_margin(const effects::DropShadowSettings& s, const EffectContext& ctx) {
    const std::uint64_t a = to_count(std::ceil(pixels(s.distance, ctx)));
    const std::uint64_t b = to_count(std::ceil(pixels(s.softness, ctx) * 0.5f * 3.0f));
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

void apply_drop_shadow(const effects::DropShadowSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (core::is_empty(picture)) return;
    const float theta = s.direction * 0.017453292f;
    const float d = pixels(s.distance, ctx);
    const float ox = std::sin(theta) * d, oy = -std::cos(theta) * d;
    const std::uint64_t w = picture.width, h = picture.height;
    core::FrameBuffer shadow(w, h, 1);
    const auto iw = static_cast<std::int64_t>(w), ih = static_cast<std::int64_t>(h);
    const float* src = picture.pixels.data();
    auto alpha_at = [&](std::int64_t px, std::int64_t py) {
        return px < 0 || py < 0 || px >= iw || py >= ih ? 0.0f : src[(py * iw + px) * 4 + 3];
    };
    compositor::frame::for_rows(h, [&](std::uint64_t y) {
        float* row = shadow.data() + y * w;
        for (std::uint64_t x = 0; x < w; ++x) {
            const float fx0 = static_cast<float>(x) + 0.5f - ox - 0.5f;
            const float fy0 = static_cast<float>(y) + 0.5f - oy - 0.5f;
            const float x0 = std::floor(fx0), y0 = std::floor(fy0);
            const float fx = fx0 - x0, fy = fy0 - y0;
            const std::int64_t xi = core::to_i64(std::clamp(x0, -4.0f, 10'000'000.0f));
            const std::int64_t yi = core::to_i64(std::clamp(y0, -4.0f, 10'000'000.0f));
            const float top = alpha_at(xi, yi) + (alpha_at(xi + 1, yi) - alpha_at(xi, yi)) * fx;
            const float bottom = alpha_at(xi, yi + 1) + (alpha_at(xi + 1, yi + 1) - alpha_at(xi, yi + 1)) * fx;
            row[x] = top + (bottom - top) * fy;
        }
    });
    compositor::blur::gaussian_blur(compositor::blur::PixelRows{shadow.data(), w, h, 1}, pixels(s.softness, ctx) * 0.5f);
    core::Rgba tint;
    for (int i = 0; i < 4; ++i) tint[i] = s.color[i] * s.opacity;
    const float* sh = shadow.data();
    core::each_row(picture, [&](std::uint64_t y, float* row) {
        for (std::uint64_t x = 0; x < w; ++x) {
            float* p = row + x * 4;
            const float k = sh[y * w + x] * (1.0f - p[3]);
            for (int i = 0; i < 4; ++i) p[i] += tint[i] * k;
        }
    });
}

}  // namespace compositor::kernels::blur
