/*
 * Recolours the visible pixels of a picture in place, each from its own value and, for grain and
 * vignette, its position. A look reads its settings once and hands a small function to a walk from
 * core, which calls it with colours not multiplied by alpha. Most looks take one colour at a time.
 * Vignette and tone take packed chunks instead, so that their loops can work on several pixels at
 * once, and the luma key uses a walk of its own kind because it changes alpha too.
 */
#include "compositor/kernels/stylize/looks.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include <immintrin.h>

#include "common/processor.h"

namespace compositor::kernels::stylize {
namespace {

using core::clampf;
using core::each_visible_straight;
using core::luma709;

float luma(const Rgb& c) { return luma709(c[0], c[1], c[2]); }

// c + (t − c)·k per channel.
void toward(Rgb& c, const Rgb& t, float k) {
    for (int i = 0; i < 3; ++i) c[i] = c[i] + (t[i] - c[i]) * k;
}

// The vignette's darkening: the factor of a pixel's colour at a place of the picture.
struct Vignette {
    // bx, by, bw and bh are the box in pixels, r the reach and k the strength. bw, bh and r are
    // divisors and must not be 0; apply_vignette holds them at 1 and 0.05 or more.
    float bx, by, bw, bh, r, k;

    // Maps a pixel's centre to −1 at the start of the box, 0 in its middle and 1 at its end: pixel
    // 74 of a box from 0 to 100 gives 0.49.
    float across(float x, float b, float size) const { return ((x + 0.5f - b) / size - 0.5f) * 2.0f; }
    float of(float dx, float dy) const {
        // Halving the sum makes d equal 1 at a corner of the box when r is 1. There the darkening
        // is capped at the full k, while the middle of a side has d² = 0.5 and loses 0.7·k.
        const float d = std::sqrt((dx * dx + dy * dy) * 0.5f) / r;
        return 1.0f - std::fmin(d * d * 1.4f, 1.0f) * k;
    }
    float at(std::uint64_t x, std::uint64_t y) const {
        return of(across(static_cast<float>(x), bx, bw), across(static_cast<float>(y), by, bh));
    }
};

// Vignette::at for the places x0 .. x0 + count of row y into m, eight a step: how many it wrote.
// The same operations lane by lane, std::fmin against 1 being the minimum that keeps 1 where the
// other is not a number.
[[gnu::target("avx2")]] std::uint64_t vignette_avx2(const Vignette& v, std::uint64_t x0, std::uint64_t count,
                                                    std::uint64_t y, float* m) {
    const float dy = v.across(static_cast<float>(y), v.by, v.bh);
    const __m256 dy2 = _mm256_set1_ps(dy * dy), half = _mm256_set1_ps(0.5f), two = _mm256_set1_ps(2.0f);
    const __m256 one = _mm256_set1_ps(1.0f), bx = _mm256_set1_ps(v.bx), bw = _mm256_set1_ps(v.bw);
    const __m256 r = _mm256_set1_ps(v.r), k = _mm256_set1_ps(v.k), wide = _mm256_set1_ps(1.4f);
    const __m256i step = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    std::uint64_t i = 0;
    // Whole groups of eight are written; for 19 places it stops at 16 and the caller does the
    // other three with Vignette::at.
    for (; i + 8 <= count; i += 8) {
        // The place is narrowed to a signed 32-bit number, which holds because apply_vignette
        // comes here for widths below 2^31 alone.
        const __m256i places = _mm256_add_epi32(_mm256_set1_epi32(static_cast<std::int32_t>(x0 + i)), step);
        const __m256 x = _mm256_cvtepi32_ps(places);
        const __m256 dx = _mm256_mul_ps(
            _mm256_sub_ps(_mm256_div_ps(_mm256_sub_ps(_mm256_add_ps(x, half), bx), bw), half), two);
        const __m256 d = _mm256_div_ps(_mm256_sqrt_ps(_mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), dy2), half)), r);
        // one has to be the second operand, since this instruction returns the second one when
        // either is NaN.
        const __m256 e = _mm256_min_ps(_mm256_mul_ps(_mm256_mul_ps(d, d), wide), one);
        _mm256_storeu_ps(m + i, _mm256_sub_ps(one, _mm256_mul_ps(e, k)));
    }
    return i;
}

}  // namespace

// Gives the full-strength colour of a hue in degrees, wrapped into one turn. The circle has six
// sectors of 60 degrees, in each of which one channel is 1, one is 0 and f ramps between them. For
// 90, h is 1.5 and f is 0.5, which gives (0.5, 1, 0); −30 becomes 330 and gives (1, 0, 0.5).
Rgb hue_rgb(float hue) {
    float m = std::fmod(hue, 360.0f);
    if (m < 0) m += 360.0f;
    const float h = m / 60.0f;
    const float f = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
    // NaN is sorted out first because converting it to int is undefined. A tiny negative hue can
    // round up to exactly 360, so h = 6 is possible; it falls to the default case with f = 0,
    // which is red again.
    const int sector = std::isnan(h) || h >= 4294967296.0f ? 5 : static_cast<int>(std::min(h, 6.0f));
    switch (sector) {
        case 0: return {1, f, 0};
        case 1: return {f, 1, 0};
        case 2: return {0, 1, f};
        case 3: return {0, f, 1};
        case 4: return {f, 0, 1};
        default: return {1, 0, f};
    }
}

void apply_posterize(const effects::PosterizeSettings& s, LinearFrame& picture) {
    // At least two levels keep n from being 0. With 4 levels n is 3 and the steps are thirds: 0.4
    // becomes 1.2, rounds to 1 and ends as ⅓.
    const float n = clampf(s.levels, 2, 255) - 1.0f;
    each_visible_straight(picture, [n](Rgb& c, auto, auto) {
        for (float& v : c) v = core::round_half_away(v * n) / n;
    });
}

void apply_black_white(const effects::BlackWhiteSettings& s, LinearFrame& picture) {
    const float k = clampf(s.amount, 0, 1);
    each_visible_straight(picture, [k](Rgb& c, auto, auto) {
        const float l = luma(c);
        for (float& v : c) v = v + (l - v) * k;
    });
}

void apply_sepia(const effects::SepiaSettings& s, LinearFrame& picture) {
    const float k = clampf(s.amount, 0, 1);
    each_visible_straight(picture, [k](Rgb& c, auto, auto) {
        // The target is complete before toward changes c, as each of its channels needs all three
        // old ones. The first row's weights add up to 1.351, so bright colours can go above 1;
        // nothing is clamped here.
        const Rgb t{0.393f * c[0] + 0.769f * c[1] + 0.189f * c[2], 0.349f * c[0] + 0.686f * c[1] + 0.168f * c[2],
                    0.272f * c[0] + 0.534f * c[1] + 0.131f * c[2]};
        toward(c, t, k);
    });
}

void apply_invert(const effects::InvertSettings& s, LinearFrame& picture) {
    const float k = clampf(s.amount, 0, 1);
    each_visible_straight(picture, [k](Rgb& c, auto, auto) {
        // At k = 1 this is 1 − v, and at k = 0.5 every value lands on 0.5.
        for (float& v : c) v = v + ((1.0f - v) - v) * k;
    });
}

void apply_colorize(const effects::ColorizeSettings& s, LinearFrame& picture) {
    const Rgb h = hue_rgb(s.hue);
    const float k = clampf(s.amount, 0, 1);
    each_visible_straight(picture, [&h, k](Rgb& c, auto, auto) {
        // The luma is raised by 1.4 before it scales the hue: a luma of 0.5 at hue 0 aims at (0.7,
        // 0, 0).
        const float l = luma(c) * 1.4f;
        toward(c, {h[0] * l, h[1] * l, h[2] * l}, k);
    });
}

void apply_luma_key(const effects::LumaKeySettings& s, LinearFrame& picture) {
    const float t = clampf(s.threshold, 0, 1);
    // softness is a divisor below, so a hard key still gets a ramp of 0.001.
    const float soft = std::fmax(clampf(s.softness, 0, 1), 0.001f);
    const bool invert = s.invert;
    core::each_curved_chunk(
        picture, 4, core::to_srgb_n, core::to_linear_n, core::gather_visible_straight,
        [=](float* c, const float* p, std::uint64_t, std::uint64_t, float& a) {
            // Nothing is kept up to the threshold, and everything from threshold + soft on. With
            // 0.5 and 0.2, a luma of 0.6 keeps half. The luma is that of the sRGB values, as the
            // walk converts before this step and back after it.
            float keep = clampf((luma709(c[0], c[1], c[2]) - t) / soft, 0, 1);
            if (invert)
                keep = 1.0f - keep;
            a = clampf(p[3] * keep, 0, 1);
            for (int i = 0; i < 3; ++i)
                c[i] = clampf(c[i], 0, 1);
        },
        [](float* p, const float* c, float a) {
            // The colour is multiplied by the new alpha, not the old one, so a pixel that is keyed
            // out fully becomes zero in all four channels.
            for (int i = 0; i < 3; ++i)
                p[i] = c[i] * a;
            p[3] = a;
        });
}

void apply_noise(const effects::NoiseSettings& s, LinearFrame& picture) {
    const float k = clampf(s.amount, 0, 1) * 0.5f;
    if (!(k > 0)) return;
    const std::uint32_t seed = s.seed;
    // One walk for grey grain and one for coloured, each without a choice in its loop.
    const auto grain = [&](auto coloured) {
        each_visible_straight(picture, [=](Rgb& c, std::uint64_t x, std::uint64_t y) {
            // Grain is tied to picture coordinates; they wrap as the hash takes 32-bit patterns.
            const auto xi = static_cast<std::int32_t>(static_cast<std::uint32_t>(x));
            const auto yi = static_cast<std::int32_t>(static_cast<std::uint32_t>(y));
            // Taking off ½ lets the grain darken as well as lighten. At amount 1, k is 0.5 and a
            // hash of 0.9 adds 0.2.
            const float nr = (core::hash01(xi, yi, seed) - 0.5f) * k;
            float ng = nr, nb = nr;
            if constexpr (decltype(coloured)::value) {
                // Green and blue hash the same place with the next two seeds. The sums are
                // unsigned, so the highest seeds wrap round. Red has the same grain in both forms.
                ng = (core::hash01(xi, yi, seed + 1u) - 0.5f) * k;
                nb = (core::hash01(xi, yi, seed + 2u) - 0.5f) * k;
            }
            c[0] += nr;
            c[1] += ng;
            c[2] += nb;
        });
    };
    if (s.color)
        grain(std::true_type{});
    else
        grain(std::false_type{});
}

void apply_vignette(const effects::VignetteSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const float k = clampf(s.amount, 0, 1);
    if (!(k > 0)) return;
    const core::ContentBox box = core::content_box(ctx, picture);
    const Vignette v{static_cast<float>(box.x),
                     static_cast<float>(box.y),
                     std::fmax(static_cast<float>(box.width), 1.0f),
                     std::fmax(static_cast<float>(box.height), 1.0f),
                     clampf(s.size, 0.05f, 4),
                     k};
    // The wide form counts places in 32-bit lanes.
    const bool wide = common::has_avx2() && picture.width < (std::uint64_t{1} << 31);
    // Inline, as each look of a chunk here, so that its loops are built for the wide registers
    // where the walk takes them.
    core::each_visible_chunk_fast(picture, [&v, wide](float* c, const std::uint32_t* at, std::size_t n,
                                                      std::uint64_t x0, std::uint64_t y) __attribute__((always_inline)) {
        float m[core::kCurveChunk];
        // at holds the places of the chunk's visible pixels, counted from x0. Factors are worked
        // out for every place up to the last one, gaps included, so that the loop has no choices
        // to make. This needs at in rising order, n above 0 and places below kCurveChunk.
        const std::uint64_t count = at[n - 1] + 1;
        const std::uint64_t done = wide ? vignette_avx2(v, x0, count, y, m) : 0;
        for (std::uint64_t i = done; i < count; ++i)
            m[i] = v.at(x0 + i, y);
        for (std::size_t j = 0; j < n; ++j) {
            // The colours are packed without the gaps, so colour j takes the factor of place at[j]
            // and not of place j.
            const float f = m[at[j]];
            for (int i = 0; i < 3; ++i)
                c[3 * j + i] *= f;
        }
    });
}

void apply_tone(const effects::ToneSettings& s, LinearFrame& picture) {
    // With these settings the formulas would give back the same colours, so the walk is skipped.
    if (s.highlights == 0 && s.shadows == 0 && s.whites == 0 && s.blacks == 0 && s.vibrance == 0 && s.faded == 0) {
        return;
    }
    const float highlights = s.highlights, shadows = s.shadows, faded = s.faded, vibrance = s.vibrance;
    // Blacks lift the dark end and lower the gain by as much, which holds 1 in place: blacks = 1
    // gives 0.1 + 0.9·1. Whites change the gain alone, so 0 stays 0.
    const float blacks = s.blacks * 0.1f, gain = 1.0f + (s.whites - s.blacks) * 0.1f;
    core::each_visible_chunk_fast(picture, [=](float* c, const std::uint32_t*, std::size_t n, auto, auto)
                                               __attribute__((always_inline)) {
        for (std::size_t i = 0; i < 3 * n; ++i) {
            const float v = c[i];
            // The highlights term is strongest at v = ⅔ and the shadows term at ⅓. Both vanish at
            // 0 and 1, so the ends do not move.
            float t = v + highlights * v * v * (1.0f - v) + shadows * (1.0f - v) * (1.0f - v) * v;
            t = blacks + t * gain;
            // Fading narrows the range and lifts it: at faded = 1, 0 becomes 0.12 and 1 becomes
            // 0.87.
            c[i] = t * (1.0f - faded * 0.25f) + faded * 0.12f;
        }
        if (vibrance == 0) return;
        // In planes, so that the loop over the pixels is taken several at a time.
        float r[core::kCurveChunk], g[core::kCurveChunk], b[core::kCurveChunk];
        for (std::size_t k = 0; k < n; ++k) {
            r[k] = c[3 * k];
            g[k] = c[3 * k + 1];
            b[k] = c[3 * k + 2];
        }
        for (std::size_t k = 0; k < n; ++k) {
            const float l = luma709(r[k], g[k], b[k]);
            // std::max and std::min of the three: the first of the largest and of the smallest.
            float mx = r[k], mn = r[k];
            mx = mx < g[k] ? g[k] : mx;
            mx = mx < b[k] ? b[k] : mx;
            mn = g[k] < mn ? g[k] : mn;
            mn = b[k] < mn ? b[k] : mn;
            // Dull colours are pushed further from their luma than strong ones. At vibrance 0.5 a
            // spread of 0.2 gives 1.4, while a spread of 1 gives 1 and changes nothing. The spread
            // is that of the colours after the tone step.
            const float f = 1.0f + vibrance * (1.0f - (mx - mn));
            r[k] = l + (r[k] - l) * f;
            g[k] = l + (g[k] - l) * f;
            b[k] = l + (b[k] - l) * f;
        }
        for (std::size_t k = 0; k < n; ++k) {
            c[3 * k] = r[k];
            c[3 * k + 1] = g[k];
            c[3 * k + 2] = b[k];
        }
    });
}

void apply_tone_map(const effects::ToneMapSettings& s, LinearFrame& picture) {
    const float k = clampf(s.amount, 0, 1);
    if (!(k > 0)) return;
    const std::vector<Rgb>& cs = s.colors;
    // A single colour is the target whatever the luma, so k = 1 paints the visible pixels flat.
    if (cs.size() == 1) {
        const Rgb t = cs[0];
        each_visible_straight(picture, [t, k](Rgb& c, auto, auto) { toward(c, t, k); });
        return;
    }
    // The map's colours at luma 0, ½ and 1 (a grey ramp without colours), taken per channel as
    // selections, so that the loops have no choice to make.
    const bool ramp = cs.empty();
    const Rgb low = ramp ? Rgb{0, 0, 0} : cs[0];
    // Two colours stand at luma 0 and 1; with three or more, the third is the bright end and the
    // second the middle.
    const Rgb high = ramp ? Rgb{1, 1, 1} : cs[cs.size() == 2 ? 1 : 2];
    const auto blend = [](const Rgb& a, const Rgb& b, float f) {
        Rgb t;
        for (int i = 0; i < 3; ++i)
            t[i] = a[i] + (b[i] - a[i]) * f;
        return t;
    };
    if (ramp || cs.size() == 2) {
        each_visible_straight(picture, [=](Rgb& c, auto, auto) {
            toward(c, blend(low, high, clampf(luma(c), 0, 1)), k);
        });
        return;
    }
    const Rgb mid = cs[1];
    each_visible_straight(picture, [=](Rgb& c, auto, auto) {
        const float l = clampf(luma(c), 0, 1);
        // Each half of the luma range is stretched to 0 to 1: 0.25 is halfway from low to mid, and
        // 0.75 halfway from mid to high. Exactly 0.5 takes the upper half with a factor of 0,
        // which is mid, so the halves meet without a jump.
        const bool lower = l < 0.5f;
        Rgb a, b;
        for (int i = 0; i < 3; ++i) {
            a[i] = lower ? low[i] : mid[i];
            b[i] = lower ? mid[i] : high[i];
        }
        toward(c, blend(a, b, lower ? 2.0f * l : 2.0f * l - 1.0f), k);
    });
}

void apply_photo_filter(const effects::PhotoFilterSettings& s, LinearFrame& picture) {
    const float k = clampf(s.density, 0, 1);
    if (!(k > 0)) return;
    const Rgb colour = s.color;
    each_visible_straight(picture, [&colour, k](Rgb& c, auto, auto) {
        const float l = luma(c);
        Rgb t{c[0] * colour[0], c[1] * colour[1], c[2] * colour[2]};
        // The filtered colour is brought back to the pixel's own luma, so the filter tints without
        // darkening: if l is 0.5 and lt 0.25, t is doubled. The lower limit keeps black pixels
        // from dividing by 0. lt is taken before the loop changes t.
        const float lt = core::maxf(luma(t), 0.0001f);
        for (float& v : t) v = v * (l / lt);
        toward(c, t, k);
    });
}

}  // namespace compositor::kernels::stylize
