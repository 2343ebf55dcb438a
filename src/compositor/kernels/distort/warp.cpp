#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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

// One coordinate of a zoom's sample: where it lies and, when it and the next pixel's centre are
// inside the picture, the pixel before it and how far past that pixel's centre.
struct SampleAxis {
    float at, frac;
    std::uint32_t index;
    bool inside;
};

std::vector<SampleAxis> sample_axes(const float (&scale)[32], float centre, std::uint64_t count) {
    std::vector<SampleAxis> axes(32 * count);
    for (std::size_t i = 0; i < 32; ++i) {
        for (std::uint64_t v = 0; v < count; ++v) {
            const float d = static_cast<float>(v) + 0.5f - centre;
            const float at = centre + d * scale[i];
            const float f0 = at - 0.5f;
            SampleAxis& a = axes[i * count + v];
            a.at = at;
            a.inside = f0 >= 0.0f && f0 < static_cast<float>(count - 1);
            a.index = a.inside ? static_cast<std::uint32_t>(f0) : 0;
            a.frac = a.inside ? f0 - static_cast<float>(a.index) : 0.0f;
        }
    }
    return axes;
}

// Sample i of pixel x, whose column is cx and row ry, added to its sum as add_bilinear adds it.
[[gnu::always_inline]] inline void add_zoom_sample(const SampleAxis& cx, const SampleAxis& ry, const float* top_row,
                                                   const float* bottom_row, const core::FrameView& before,
                                                   float* sum) {
    using Lanes = float __attribute__((vector_size(16)));
    if (ry.inside && cx.inside) {
        const float* p = top_row + static_cast<std::uint64_t>(cx.index) * 4;
        const float* q = bottom_row + static_cast<std::uint64_t>(cx.index) * 4;
        Lanes a, b, c, d, t;
        __builtin_memcpy(&a, p, 16);
        __builtin_memcpy(&b, p + 4, 16);
        __builtin_memcpy(&c, q, 16);
        __builtin_memcpy(&d, q + 4, 16);
        __builtin_memcpy(&t, sum, 16);
        const Lanes upper = a + (b - a) * cx.frac;
        const Lanes lower = c + (d - c) * cx.frac;
        t += upper + (lower - upper) * ry.frac;
        __builtin_memcpy(sum, &t, 16);
        return;
    }
    const core::Rgba v = core::bilinear(before, cx.at, ry.at);
    for (int k = 0; k < 4; ++k)
        sum[k] += v[k];
}

using ZoomStep = void (*)(const SampleAxis* cx, const SampleAxis& ry, const core::FrameView& before, float* row);

void zoom_step(const SampleAxis* cx, const SampleAxis& ry, const core::FrameView& before, float* row) {
    const float* top_row = before.pixels + static_cast<std::uint64_t>(ry.index) * before.width * 4;
    const float* bottom_row = top_row + before.width * 4;
    for (std::uint64_t x = 0; x < before.width; ++x)
        add_zoom_sample(cx[x], ry, top_row, bottom_row, before, row + x * 4);
}

#if defined(__x86_64__)
// The same sums two pixels at once, one in each half of the registers.
[[gnu::target("avx2")]] void zoom_step_avx2(const SampleAxis* cx, const SampleAxis& ry, const core::FrameView& before,
                                            float* row) {
    const float* top_row = before.pixels + static_cast<std::uint64_t>(ry.index) * before.width * 4;
    const float* bottom_row = top_row + before.width * 4;
    const std::uint64_t w = before.width;
    std::uint64_t x = 0;
    if (ry.inside) {
        const __m256 fy = _mm256_set1_ps(ry.frac);
        for (; x + 2 <= w; x += 2) {
            if (!cx[x].inside || !cx[x + 1].inside) {
                add_zoom_sample(cx[x], ry, top_row, bottom_row, before, row + x * 4);
                add_zoom_sample(cx[x + 1], ry, top_row, bottom_row, before, row + x * 4 + 4);
                continue;
            }
            const std::uint64_t i0 = static_cast<std::uint64_t>(cx[x].index) * 4,
                                i1 = static_cast<std::uint64_t>(cx[x + 1].index) * 4;
            const __m256 top0 = _mm256_loadu_ps(top_row + i0), top1 = _mm256_loadu_ps(top_row + i1);
            const __m256 bottom0 = _mm256_loadu_ps(bottom_row + i0), bottom1 = _mm256_loadu_ps(bottom_row + i1);
            const __m256 a = _mm256_permute2f128_ps(top0, top1, 0x20), b = _mm256_permute2f128_ps(top0, top1, 0x31);
            const __m256 c = _mm256_permute2f128_ps(bottom0, bottom1, 0x20),
                         d = _mm256_permute2f128_ps(bottom0, bottom1, 0x31);
            const __m256 fx = _mm256_set_m128(_mm_set1_ps(cx[x + 1].frac), _mm_set1_ps(cx[x].frac));
            const __m256 upper = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), fx));
            const __m256 lower = _mm256_add_ps(c, _mm256_mul_ps(_mm256_sub_ps(d, c), fx));
            const __m256 t = _mm256_loadu_ps(row + x * 4);
            _mm256_storeu_ps(row + x * 4,
                             _mm256_add_ps(t, _mm256_add_ps(upper, _mm256_mul_ps(_mm256_sub_ps(lower, upper), fy))));
        }
    }
    for (; x < w; ++x)
        add_zoom_sample(cx[x], ry, top_row, bottom_row, before, row + x * 4);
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
// column depends on x alone and its row on y alone, so both are worked once for the picture, and
// a row adds its samples one step i at a time over the whole row from two rows of the picture.
// Every pixel adds the same values in the same order as a sample at a time (add_bilinear).
void zoom_blur(LinearFrame& picture, Centre c, const float (&scale)[32]) {
    const std::uint64_t w = picture.width, h = picture.height;
    const std::vector<SampleAxis> columns = sample_axes(scale, c.x, w), rows = sample_axes(scale, c.y, h);
    ZoomStep step = zoom_step;
#if defined(__x86_64__)
    if (common::has_avx2())
        step = zoom_step_avx2;
#endif
    core::rewrite_rows(picture, [&](std::uint64_t y, float* row, const core::FrameView& before) {
        std::fill_n(row, w * 4, 0.0f);
        for (std::size_t i = 0; i < 32; ++i)
            step(columns.data() + i * w, rows[i * h + y], before, row);
        for (std::uint64_t v = 0; v < w * 4; ++v)
            row[v] /= 32.0f;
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
