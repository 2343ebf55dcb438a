#include <algorithm>
#include <cmath>

#include "compositor/kernels/generate/generate.h"

namespace compositor::kernels::generate {

float lens_flare_light(float x, float y, std::array<float, 2> f, std::array<float, 2> m, float diag) {
    const float dx = x - f[0], dy = y - f[1];
    const float d2 = dx * dx + dy * dy;
    const float s1 = 0.06f * diag, s2 = 0.008f * diag, s3 = 0.004f * diag;
    const float core = std::exp(-d2 / (2.0f * (s1 * s1))) * 0.9f;
    const float ring_d = std::sqrt(d2) - 0.18f * diag;
    const float ring = std::exp(-(ring_d * ring_d) / (2.0f * (s2 * s2))) * 0.12f;
    const float streak = std::exp(-(dy * dy) / (2.0f * (s3 * s3))) * std::exp(-std::fabs(dx) / (0.35f * diag)) * 0.5f;
    constexpr float kGhosts[4][3] = {{0.45f, 0.025f, 0.18f}, {0.8f, 0.05f, 0.10f}, {1.3f, 0.018f, 0.22f}, {1.8f, 0.07f, 0.08f}};
    float ghosts = 0;
    for (const auto& g : kGhosts) {
        const float gx = f[0] + (m[0] - f[0]) * g[0], gy = f[1] + (m[1] - f[1]) * g[0];
        const float dist = std::sqrt((x - gx) * (x - gx) + (y - gy) * (y - gy));
        ghosts += core::clampf(g[1] * diag - dist + 0.5f, 0, 1) * g[2];
    }
    return ((core + ring) + streak) + ghosts;
}

void apply_lens_flare(const effects::LensFlareSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const float b = core::clampf(s.brightness, 0, 3);
    if (!(b > 0) || core::is_empty(picture)) return;
    const std::array<float, 2> flare{core::to_pixel_x(ctx, s.center[0]), core::to_pixel_y(ctx, s.center[1])};
    float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
    std::array<float, 2> middle{w * 0.5f, h * 0.5f};
    if (ctx.content_width > 0 && ctx.content_height > 0) {
        w = static_cast<float>(ctx.content_width * ctx.scale);
        h = static_cast<float>(ctx.content_height * ctx.scale);
        middle = {w * 0.5f + core::to_pixel_x(ctx, ctx.content_x), h * 0.5f + core::to_pixel_y(ctx, ctx.content_y)};
    }
    const float diag = std::fmax(std::sqrt(h * h + w * w), 1.0f);
    const core::Rgb colour = s.color;
    const std::uint64_t width = picture.width;
    core::each_row(picture, [&](std::uint64_t y, float* row) {
        const float py = static_cast<float>(y) + 0.5f;
        for (std::uint64_t x = 0; x < width; ++x) {
            float* p = row + x * 4;
            const float l = lens_flare_light(static_cast<float>(x) + 0.5f, py, flare, middle, diag) * b;
            const float add[3] = {colour[0] * l, colour[1] * l, colour[2] * l};
            const float top = std::fmin(std::max({add[0], add[1], add[2]}), 1.0f);
            const float a = std::fmax(p[3], top);
            for (int c = 0; c < 3; ++c) p[c] = std::fmin(p[c] + add[c], a);
            p[3] = a;
        }
    });
}

}  // namespace compositor::kernels::generate
