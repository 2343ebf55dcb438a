/*
 * Adds a generated flare to a frame: a bright core, a thin ring, a horizontal streak and four
 * discs strung along the line from the flare through the middle of the box. apply_lens_flare works
 * out the geometry once, then goes row by row, adding colour times light to each pixel and raising
 * alpha to hold it. The light comes from lens_flare_light one pixel at a time, or from
 * flare_row_avx2 where the processor has AVX2. That path reads column tables that must be filled
 * before the rows start. The two formulas must stay in step, operation for operation, to give
 * equal bits.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/processor.h"
#include "compositor/kernels/generate/generate.h"

namespace compositor::kernels::generate {
namespace {

// For each ghost: its place on the line from the flare (0) to the middle (1), its radius as a
// share of the diagonal, and its strength. Places above 1 lie beyond the middle: with the flare at
// x 8 and the middle at 15, 1.8 gives 8 + 7 * 1.8 = 20.6.
constexpr float kGhosts[4][3] = {{0.45f, 0.025f, 0.18f}, {0.8f, 0.05f, 0.10f}, {1.3f, 0.018f, 0.22f}, {1.8f, 0.07f, 0.08f}};

// Below this exp gives +0 (under log(2^-150)), so the call is left out.
constexpr float kExpGivesZero = -104.0f;

#if defined(__x86_64__)
using Lanes8 = float __attribute__((vector_size(32)));

// What lens_flare_light's terms need of each column, worked out once for the frame: the offset
// from the flare squared, the streak's fall-off along the row and each ghost's squared
// offset, `columns` (a multiple of eight) of each.
struct FlareColumns {
    // Rounded up so that the last group of eight can be loaded whole without reading past a
    // table's end.
    std::size_t columns;
    // ghost_dx2 holds four runs of `columns` values one after another, so ghost g's value for
    // column i is at g * columns + i.
    std::vector<float> dx2, fall, ghost_dx2;
};

// The copy asks for no 32-byte alignment, which a vector of floats does not promise. The caller
// keeps i + 8 within the vector's size.
[[gnu::target("avx2"), gnu::always_inline]] inline Lanes8 load(const std::vector<float>& v, std::size_t i) {
    Lanes8 l;
    __builtin_memcpy(&l, v.data() + i, sizeof l);
    return l;
}

// Square root is correctly rounded in both forms, so each lane equals what std::sqrt gives in
// lens_flare_light.
[[gnu::target("avx2"), gnu::always_inline]] inline Lanes8 root(Lanes8 v) {
    return reinterpret_cast<Lanes8>(_mm256_sqrt_ps(reinterpret_cast<__m256>(v)));
}

[[gnu::target("avx2"), gnu::always_inline]] inline Lanes8 exps(Lanes8 v) {
    Lanes8 e{};
    // The mask has one bit per lane, so 0xff means all eight are below the limit. A not-a-number
    // lane compares false and still reaches std::exp.
    if (_mm256_movemask_ps(reinterpret_cast<__m256>(v < kExpGivesZero)) == 0xff)
        return e;
    // Each lane calls the same std::exp as the single-pixel formula; a vector approximation could
    // differ in the last bits.
    for (int i = 0; i < 8; ++i)
        e[i] = v[i] < kExpGivesZero ? 0.0f : std::exp(v[i]);
    return e;
}

// lens_flare_light(x + 0.5, y, ...) * brightness for a row, eight pixels at once with the same
// operations in the same order lane by lane: the terms that depend only on the row or only on the
// column are taken once, and the exps that would give zero are not called.
[[gnu::target("avx2")]] void flare_row_avx2(const FlareColumns& cols, std::uint64_t width, float y,
                                            std::array<float, 2> f, const float (&ghost_y)[4], float diag,
                                            float brightness, float* light) {
    const float dy = y - f[1];
    const float dy2 = dy * dy;
    const float s1 = 0.06f * diag, s2 = 0.008f * diag, s3 = 0.004f * diag;
    const float core_den = 2.0f * (s1 * s1), ring_den = 2.0f * (s2 * s2), ring_r = 0.18f * diag;
    // The streak's vertical part is one number for the whole row; its horizontal part is in
    // cols.fall.
    const float across = std::exp(-(dy * dy) / (2.0f * (s3 * s3)));
    float ghost_dy2[4], ghost_reach[4];
    for (int g = 0; g < 4; ++g) {
        ghost_dy2[g] = (y - ghost_y[g]) * (y - ghost_y[g]);
        ghost_reach[g] = kGhosts[g][1] * diag;
    }
    // The last group may run past width, so light needs room for width rounded up to eight: a row
    // of 37 pixels writes 40 floats.
    for (std::size_t x0 = 0; x0 < width; x0 += 8) {
        const Lanes8 d2 = load(cols.dx2, x0) + dy2;
        const Lanes8 core = exps(-d2 / core_den) * 0.9f;
        const Lanes8 ring_d = root(d2) - ring_r;
        const Lanes8 ring = exps(-(ring_d * ring_d) / ring_den) * 0.12f;
        const Lanes8 streak = across * load(cols.fall, x0) * 0.5f;
        Lanes8 ghosts{};
        for (int g = 0; g < 4; ++g) {
            const Lanes8 dist = root(load(cols.ghost_dx2, static_cast<std::size_t>(g) * cols.columns + x0) + ghost_dy2[g]);
            Lanes8 t = ghost_reach[g] - dist + 0.5f;
            // These two selects hold every lane to 0..1, doing the work of clampf in the
            // single-pixel formula.
            t = t > 0.0f ? t : Lanes8{};
            t = t < 1.0f ? t : Lanes8{} + 1.0f;
            ghosts += t * kGhosts[g][2];
        }
        // The brackets follow lens_flare_light's return. Float addition depends on grouping, so
        // regrouping the sum could change the last bits.
        const Lanes8 l = (((core + ring) + streak) + ghosts) * brightness;
        __builtin_memcpy(light + x0, &l, sizeof l);
    }
}
#endif

}  // namespace

// All sizes are shares of diag, which must be above zero because it ends up in the divisors. With
// diag 100 the core's bell curve has a spread of 6 pixels, the ring peaks 18 pixels out with a
// spread of 0.8, and the streak has a vertical spread of 0.4 and falls by a factor of e every 35
// pixels sideways.
float lens_flare_light(float x, float y, std::array<float, 2> f, std::array<float, 2> m, float diag) {
    const float dx = x - f[0], dy = y - f[1];
    const float d2 = dx * dx + dy * dy;
    const float s1 = 0.06f * diag, s2 = 0.008f * diag, s3 = 0.004f * diag;
    const float core = std::exp(-d2 / (2.0f * (s1 * s1))) * 0.9f;
    const float ring_d = std::sqrt(d2) - 0.18f * diag;
    const float ring = std::exp(-(ring_d * ring_d) / (2.0f * (s2 * s2))) * 0.12f;
    const float streak = std::exp(-(dy * dy) / (2.0f * (s3 * s3))) * std::exp(-std::fabs(dx) / (0.35f * diag)) * 0.5f;
    float ghosts = 0;
    for (const auto& g : kGhosts) {
        const float gx = f[0] + (m[0] - f[0]) * g[0], gy = f[1] + (m[1] - f[1]) * g[0];
        const float dist = std::sqrt((x - gx) * (x - gx) + (y - gy) * (y - gy));
        // The half pixel gives the disc a soft edge one pixel wide. With diag 100 the first
        // ghost's radius is 2.5: distance 2 gives full strength, 2.5 gives half and 3 gives none.
        ghosts += core::clampf(g[1] * diag - dist + 0.5f, 0, 1) * g[2];
    }
    return ((core + ring) + streak) + ghosts;
}

void apply_lens_flare(const effects::LensFlareSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const float b = core::clampf(s.brightness, 0, 3);
    // The negated test also returns when b is not a number.
    if (!(b > 0) || core::is_empty(picture)) return;
    const std::array<float, 2> flare{core::to_pixel_x(ctx, s.center[0]), core::to_pixel_y(ctx, s.center[1])};
    float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
    std::array<float, 2> middle{w * 0.5f, h * 0.5f};
    // With a content size set, the diagonal and middle come from the scaled content instead of the
    // picture, so the flare's shape does not depend on the picture's own dimensions.
    if (ctx.content_width > 0 && ctx.content_height > 0) {
        w = static_cast<float>(ctx.content_width * ctx.scale);
        h = static_cast<float>(ctx.content_height * ctx.scale);
        middle = {w * 0.5f + core::to_pixel_x(ctx, ctx.content_x), h * 0.5f + core::to_pixel_y(ctx, ctx.content_y)};
    }
    // The floor of one pixel keeps the divisors built from diag away from zero on tiny content.
    const float diag = std::fmax(std::sqrt(h * h + w * w), 1.0f);
    const core::Rgb colour = s.color;
    const std::uint64_t width = picture.width;
#if defined(__x86_64__)
    const bool wide = common::has_avx2();
    FlareColumns cols{(width + 7) / 8 * 8, {}, {}, {}};
    float ghost_y[4] = {};
    if (wide) {
        cols.dx2.resize(cols.columns);
        cols.fall.resize(cols.columns);
        cols.ghost_dx2.resize(4 * cols.columns);
        // The padding columns past the picture's width are filled too, so the last group computes
        // on ordinary values. The expressions repeat those of lens_flare_light, to give the same
        // rounding.
        for (std::size_t i = 0; i < cols.columns; ++i) {
            const float x = static_cast<float>(i) + 0.5f;
            const float dx = x - flare[0];
            cols.dx2[i] = dx * dx;
            cols.fall[i] = std::exp(-std::fabs(dx) / (0.35f * diag));
            for (int g = 0; g < 4; ++g) {
                const float gx = flare[0] + (middle[0] - flare[0]) * kGhosts[g][0];
                cols.ghost_dx2[static_cast<std::size_t>(g) * cols.columns + i] = (x - gx) * (x - gx);
            }
        }
        for (int g = 0; g < 4; ++g)
            ghost_y[g] = flare[1] + (middle[1] - flare[1]) * kGhosts[g][0];
    }
#endif
    core::each_row(picture, [&](std::uint64_t y, float* row) {
        const float py = static_cast<float>(y) + 0.5f;
        // This stays empty when the wide path is not taken, and that is what sends the pixels
        // below to lens_flare_light.
        std::vector<float> lights;
#if defined(__x86_64__)
        if (wide) {
            lights.resize(cols.columns);
            flare_row_avx2(cols, width, py, flare, ghost_y, diag, b, lights.data());
        }
#endif
        for (std::uint64_t x = 0; x < width; ++x) {
            float* p = row + x * 4;
            const float l =
                lights.empty() ? lens_flare_light(static_cast<float>(x) + 0.5f, py, flare, middle, diag) * b : lights[x];
            const float add[3] = {colour[0] * l, colour[1] * l, colour[2] * l};
            // minf and maxf give what fmin and fmax give, signed zeros and not-a-number alike.
            const float top = core::minf(std::max({add[0], add[1], add[2]}), 1.0f);
            // Alpha rises to the brightest added channel, capped at 1, and an alpha already higher
            // is kept. On a clear pixel an addition of 0.5, 0.25, 0.1 gives alpha 0.5.
            const float a = core::maxf(p[3], top);
            // Holding colour to the new alpha keeps the pixel valid as premultiplied colour, so a
            // must be worked out first.
            for (int c = 0; c < 3; ++c) p[c] = core::minf(p[c] + add[c], a);
            p[3] = a;
        }
    });
}

}  // namespace compositor::kernels::generate
