#include <cmath>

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
    const std::uint64_t w = picture.width;
    // The 32 steps along the arc or the ray are the same for every pixel.
    float scale[32], turn_cos[32], turn_sin[32];
    for (int i = 0; i < 32; ++i) {
        const float f = static_cast<float>(i) / 31.0f;
        scale[i] = 1.0f - reach * f;
        const float a = (f - 0.5f) * reach;
        turn_cos[i] = std::cos(a);
        turn_sin[i] = std::sin(a);
    }
    core::rewrite_rows(picture, [&](std::uint64_t y, float* row, const core::FrameView& before) {
        const float py = static_cast<float>(y) + 0.5f;
        for (std::uint64_t x = 0; x < w; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c.x, dy = py - c.y;
            float sum[4] = {0, 0, 0, 0};
            if (zoom) {
                for (int i = 0; i < 32; ++i)
                    core::add_bilinear(before, c.x + dx * scale[i], c.y + dy * scale[i], sum);
            } else {
                for (int i = 0; i < 32; ++i) {
                    core::add_bilinear(before, c.x + dx * turn_cos[i] - dy * turn_sin[i],
                                       c.y + dx * turn_sin[i] + dy * turn_cos[i], sum);
                }
            }
            for (int k = 0; k < 4; ++k) row[x * 4 + k] = sum[k] / 32.0f;
        }
    });
}

}  // namespace compositor::kernels::distort
