#include "raster-core/blend/blend.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "common/fatal.h"
#include "common/processor.h"

namespace raster_core::blend {
namespace {

// Every helper below computes all of its candidates and then selects, with no branch and no call,
// so that a loop over pixels compiles to vector code; a select gives what the branch it replaces
// gave, so the vector loops and composite_pixel agree to the bit.
#define ZVP_LANE [[gnu::always_inline]] inline

// a where c holds, else b, as bit masks. The vectoriser keeps this as one blend, where it folds
// plain selects on different conditions into chains of combined masks.
ZVP_LANE float pick(bool c, float a, float b) {
    const std::uint32_t m = 0u - static_cast<std::uint32_t>(c);
    return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & m) |
                                (std::bit_cast<std::uint32_t>(b) & ~m));
}

ZVP_LANE float clamp01(float v) {
    // std::clamp(v, 0, 1), NaN kept.
    return pick(v < 0.0f, 0.0f, pick(1.0f < v, 1.0f, v));
}

// min and max where a not-a-number operand yields the other one (as fmin and fmax, inline).
ZVP_LANE float min_num(float a, float b) {
    const float m = a < b ? a : b;
    return std::isnan(b) ? a : m;
}

ZVP_LANE float max_num(float a, float b) {
    const float m = a > b ? a : b;
    return std::isnan(b) ? a : m;
}

// std::min and std::max of three, first of equals kept, as the initializer-list forms.
ZVP_LANE float min3(const Rgb& c) {
    const float m = c[1] < c[0] ? c[1] : c[0];
    return c[2] < m ? c[2] : m;
}

ZVP_LANE float max3(const Rgb& c) {
    const float m = c[0] < c[1] ? c[1] : c[0];
    return m < c[2] ? c[2] : m;
}

ZVP_LANE float screen(float b, float s) {
    return b + s - b * s;
}

ZVP_LANE float color_burn(float b, float s) {
    const float burnt = 1.0f - min_num((1.0f - b) / s, 1.0f);
    const float low = s <= 0.0f ? 0.0f : burnt;
    return b >= 1.0f ? 1.0f : low;
}

ZVP_LANE float color_dodge(float b, float s) {
    const float dodged = min_num(b / (1.0f - s), 1.0f);
    const float high = s >= 1.0f ? 1.0f : dodged;
    return b <= 0.0f ? 0.0f : high;
}

// Soft light and vivid light take one of two formulas by the source channel, s <= 0.5 or not;
// the costly step of each side (a square root, a division) is left out of a block where no
// pixel takes that side.
constexpr bool two_sided(BlendMode mode) {
    return mode == BlendMode::SoftLight || mode == BlendMode::VividLight;
}

template <BlendMode::Value M>
ZVP_LANE float dark_side(float b, float s) {
    if constexpr (M == BlendMode::SoftLight) {
        return 2.0f * b * s + b * b * (1.0f - 2.0f * s);
    } else {
        static_assert(M == BlendMode::VividLight);
        return color_burn(b, 2.0f * s);
    }
}

// Soft light's 2b(1 − s) + √b(2s − 1), written with −(1 − 2s) for 2s − 1: with b and s in 0..1
// the two are the same number for every s above 0.5, and the form shares 1 − 2s with the dark
// side where a block holds both.
template <BlendMode::Value M>
ZVP_LANE float light_side(float b, float s) {
    if constexpr (M == BlendMode::SoftLight) {
        return 2.0f * b * (1.0f - s) + -std::sqrt(b) * (1.0f - 2.0f * s);
    } else {
        static_assert(M == BlendMode::VividLight);
        return color_dodge(b, 2.0f * (s - 0.5f));
    }
}

template <BlendMode::Value M>
ZVP_LANE float blend_channel(float b, float s) {
    if constexpr (M == BlendMode::Darken) {
        return min_num(b, s);
    } else if constexpr (M == BlendMode::Multiply) {
        return b * s;
    } else if constexpr (M == BlendMode::ColorBurn) {
        return color_burn(b, s);
    } else if constexpr (M == BlendMode::LinearBurn) {
        return max_num(b + s - 1.0f, 0.0f);
    } else if constexpr (M == BlendMode::Lighten) {
        return max_num(b, s);
    } else if constexpr (M == BlendMode::Screen) {
        return screen(b, s);
    } else if constexpr (M == BlendMode::ColorDodge) {
        return color_dodge(b, s);
    } else if constexpr (M == BlendMode::LinearDodge) {
        return b + s;
    } else if constexpr (M == BlendMode::Overlay) {
        const float dark = 2.0f * b * s;
        const float light = screen(s, 2.0f * b - 1.0f);
        return b <= 0.5f ? dark : light;
    } else if constexpr (M == BlendMode::SoftLight) {
        // The two sides as one sum of selected terms, each term the one its side computes.
        const bool dark = s <= 0.5f;
        const float near = 2.0f * b * (dark ? s : 1.0f - s);
        const float far = dark ? b * b : -std::sqrt(b);
        return near + far * (1.0f - 2.0f * s);
    } else if constexpr (M == BlendMode::VividLight) {
        return s <= 0.5f ? dark_side<M>(b, s) : light_side<M>(b, s);
    } else if constexpr (M == BlendMode::HardLight) {
        const float dark = b * (2.0f * s);
        const float light = screen(b, 2.0f * s - 1.0f);
        return s <= 0.5f ? dark : light;
    } else if constexpr (M == BlendMode::LinearLight) {
        return clamp01(b + 2.0f * s - 1.0f);
    } else if constexpr (M == BlendMode::PinLight) {
        const float dark = min_num(b, 2.0f * s);
        const float light = max_num(b, 2.0f * s - 1.0f);
        return s <= 0.5f ? dark : light;
    } else if constexpr (M == BlendMode::HardMix) {
        return b + s >= 1.0f ? 1.0f : 0.0f;
    } else if constexpr (M == BlendMode::Difference) {
        return std::fabs(b - s);
    } else if constexpr (M == BlendMode::Exclusion) {
        return b + s - 2.0f * b * s;
    } else if constexpr (M == BlendMode::Subtract) {
        return max_num(b - s, 0.0f);
    } else if constexpr (M == BlendMode::Divide) {
        const float quotient = min_num(b / s, 1.0f);
        const float by_zero = b <= 0.0f ? 0.0f : 1.0f;
        return s <= 0.0f ? by_zero : quotient;
    } else {
        return s;
    }
}

ZVP_LANE float lum_of(const Rgb& c) {
    return 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
}

// clip_color in two steps, each a select: the lift of a colour below 0, then the lowering of one
// above 1, both around the lightness and extremes of the colour before either step.
struct ClipInput {
    float l, n, x;
};

ZVP_LANE ClipInput clip_input(const Rgb& c) {
    return {lum_of(c), min3(c), max3(c)};
}

ZVP_LANE bool needs_lift(const ClipInput& in) {
    return (in.n < 0.0f) & (in.l - in.n > 1e-9f);
}

ZVP_LANE bool needs_lowering(const ClipInput& in) {
    return (in.x > 1.0f) & (in.x - in.l > 1e-9f);
}

ZVP_LANE float lift(float v, const ClipInput& in) {
    const float lifted = in.l + (v - in.l) * in.l / (in.l - in.n);
    return pick(needs_lift(in), lifted, v);
}

ZVP_LANE float lower(float v, const ClipInput& in) {
    const float lowered = in.l + (v - in.l) * (1.0f - in.l) / (in.x - in.l);
    return pick(needs_lowering(in), lowered, v);
}

ZVP_LANE Rgb clip_color_of(const Rgb& c) {
    const ClipInput in = clip_input(c);
    return {lower(lift(c[0], in), in), lower(lift(c[1], in), in), lower(lift(c[2], in), in)};
}

ZVP_LANE Rgb shift_lum(const Rgb& c, float l) {
    const float d = l - lum_of(c);
    return {c[0] + d, c[1] + d, c[2] + d};
}

ZVP_LANE Rgb set_lum_of(const Rgb& c, float l) {
    return clip_color_of(shift_lum(c, l));
}

ZVP_LANE Rgb set_sat_of(const Rgb& c, float s) {
    // The first largest and the first smallest channel, as a scan that replaces only on a strict
    // comparison finds them; the third channel is the middle one.
    const bool max1 = c[1] > c[0];
    const bool min1 = c[1] < c[0];
    const float max01 = c[1] > c[0] ? c[1] : c[0];
    const float min01 = c[1] < c[0] ? c[1] : c[0];
    const bool max2 = c[2] > max01;
    const bool min2 = c[2] < min01;
    const float vmax = c[2] > max01 ? c[2] : max01;
    const float vmin = c[2] < min01 ? c[2] : min01;
    const bool max_after_0 = max1 | max2;
    const bool min_after_0 = min1 | min2;
    const bool max_at_1 = max1 & !max2;
    const bool min_at_1 = min1 & !min2;
    // With a spread the largest and smallest differ, so exactly one channel is neither.
    const bool mid_at_0 = max_after_0 & min_after_0;
    const bool mid_at_1 = !(max_at_1 | min_at_1);
    const float mid_from_1 = mid_at_1 ? c[1] : c[2];
    const float vmid = mid_at_0 ? c[0] : mid_from_1;
    const bool spread = vmax > vmin;
    // Without a spread every channel becomes 0, whichever it is taken for. Each channel is a
    // chain of selects on one condition each, which the vectoriser keeps as one mask per select
    // instead of combining the conditions into many.
    const float top = pick(spread, s, 0.0f);
    const float middle = pick(spread, (vmid - vmin) * s / (vmax - vmin), 0.0f);
    const float low_or_mid_0 = pick(min_after_0, middle, 0.0f);
    const float low_or_mid_1 = pick(min_at_1, 0.0f, middle);
    const float low_or_mid_2 = pick(min2, 0.0f, middle);
    return {pick(max_after_0, low_or_mid_0, top), pick(max_at_1, top, low_or_mid_1),
            pick(max2, top, low_or_mid_2)};
}

// The colour and luminosity modes end in clip_color; their block loop runs its two steps only
// where some pixel of the block needs them.
constexpr bool clips_color(BlendMode mode) {
    return mode == BlendMode::Hue || mode == BlendMode::Saturation || mode == BlendMode::Color ||
           mode == BlendMode::Luminosity;
}

template <BlendMode::Value M>
ZVP_LANE void clamp_inputs(Rgb& b, Rgb& s) {
    if constexpr (!keeps_hdr(BlendMode(M))) {
        for (int i = 0; i < 3; ++i) {
            b[i] = clamp01(b[i]);
            s[i] = clamp01(s[i]);
        }
    }
}

// The colour of a clipping mode before clip_color, of inputs already clamped: a colour and the
// lightness it is shifted to.
struct Unshifted {
    Rgb colour;
    float l;
};

template <BlendMode::Value M>
ZVP_LANE Unshifted unshifted_colors_of(const Rgb& b, const Rgb& s) {
    if constexpr (M == BlendMode::Hue) {
        return {set_sat_of(s, max3(b) - min3(b)), lum_of(b)};
    } else if constexpr (M == BlendMode::Saturation) {
        return {set_sat_of(b, max3(s) - min3(s)), lum_of(b)};
    } else if constexpr (M == BlendMode::Color) {
        return {s, lum_of(b)};
    } else {
        static_assert(M == BlendMode::Luminosity);
        return {b, lum_of(s)};
    }
}

template <BlendMode::Value M>
ZVP_LANE Rgb unclipped_colors_of(const Rgb& b, const Rgb& s) {
    const Unshifted u = unshifted_colors_of<M>(b, s);
    return shift_lum(u.colour, u.l);
}

template <BlendMode::Value M>
ZVP_LANE Rgb blend_colors_of(Rgb b, Rgb s) {
    constexpr BlendMode mode(M);
    clamp_inputs<M>(b, s);
    if constexpr (M == BlendMode::PassThrough || M == BlendMode::Normal || M == BlendMode::Dissolve) {
        return s;
    } else if constexpr (separable_mode(mode)) {
        return {blend_channel<M>(b[0], s[0]), blend_channel<M>(b[1], s[1]), blend_channel<M>(b[2], s[2])};
    } else if constexpr (M == BlendMode::DarkerColor || M == BlendMode::LighterColor) {
        const float ls = lum_of(s);
        const float lb = lum_of(b);
        const bool take = M == BlendMode::DarkerColor ? ls < lb : ls > lb;
        return {take ? s[0] : b[0], take ? s[1] : b[1], take ? s[2] : b[2]};
    } else {
        static_assert(clips_color(mode));
        return clip_color_of(unclipped_colors_of<M>(b, s));
    }
}

ZVP_LANE float hash01_of(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return hash01(x, y, seed);
}

constexpr bool source_over(BlendMode mode) {
    return mode == BlendMode::PassThrough || mode == BlendMode::Normal || mode == BlendMode::Dissolve;
}

// The straight colours of a layer pixel and of a picture pixel.
ZVP_LANE Rgb straight_layer(const Rgba& s) {
    const float as_safe = s[3] < 1e-12f ? 1e-12f : s[3];
    return {s[0] / as_safe, s[1] / as_safe, s[2] / as_safe};
}

ZVP_LANE Rgb straight_picture(const Rgba& d) {
    return {d[0] / d[3], d[1] / d[3], d[2] / d[3]};
}

// A blended colour mixed back with the layer's straight colour cs: source-over where the picture
// is empty, the picture kept where the layer is. Both sums share their first two terms: the
// source-over sum s + d(1 − as) and the mix's (1 − ab)·cs·as + (1 − as)·d, each then taken alone
// or with as·ab·blended added.
ZVP_LANE Rgba mix(const Rgba& d, const Rgba& s, const Rgb& cs, const Rgb& blended) {
    const float as = s[3];
    const float ab = d[3];
    const float inv = 1.0f - as;
    const bool empty_layer = as <= 0.0f;
    const bool empty_picture = ab <= 0.0f;
    const float from_layer = 1.0f - ab;
    const float from_blend = as * ab;
    Rgba out;
    for (int i = 0; i < 3; ++i) {
        const float kept = d[i] * inv;
        const float sum = (empty_picture ? s[i] : from_layer * cs[i] * as) + kept;
        const float mixed = sum + from_blend * blended[i];
        out[i] = pick(empty_layer, d[i], empty_picture ? sum : mixed);
    }
    const float over = as + ab * inv;
    const float alpha = as + ab - as * ab;
    out[3] = pick(empty_layer, d[3], empty_picture ? over : alpha);
    return out;
}

template <BlendMode::Value M>
ZVP_LANE Rgba composite_of(const Rgba& d, const Rgba& s, std::int32_t x, std::int32_t y) {
    if constexpr (source_over(BlendMode(M))) {
        float as = s[3];
        bool keep_picture = as <= 0.0f;
        float k = 1.0f;
        if constexpr (M == BlendMode::Dissolve) {
            keep_picture = keep_picture | (hash01_of(x, y, 0x5EED) >= as);
            k = 1.0f / as;
            as = 1.0f;
        }
        const float inv = 1.0f - as;
        const Rgba over = {s[0] * k + d[0] * inv, s[1] * k + d[1] * inv, s[2] * k + d[2] * inv, as + d[3] * inv};
        Rgba out;
        for (int i = 0; i < 4; ++i) {
            out[i] = keep_picture ? d[i] : over[i];
        }
        return out;
    } else {
        const Rgb cs = straight_layer(s);
        return mix(d, s, cs, blend_colors_of<M>(straight_picture(d), cs));
    }
}

// Rows go through blocks of pixels split into one array per channel, so the per-pixel formula
// runs on whole vectors and the channel shuffles are done once per block.
constexpr std::size_t kBlock = 32;

using Pixel = float __attribute__((vector_size(16)));
using PixelAt = float __attribute__((vector_size(16), aligned(4), may_alias));
using PixelIndex = std::int32_t __attribute__((vector_size(16)));
using Pixels2 = float __attribute__((vector_size(32)));
using Pixels2Index = std::int32_t __attribute__((vector_size(32)));

// Four pixels become four vectors of one channel each, and back (a 4x4 transpose is its own
// inverse). The wide form does two such transposes at once, one in each 128-bit half, so eight
// pixels take the shuffles that four take on 128-bit vectors.
template <typename Index>
constexpr std::array<Index, 4> transpose_masks() {
    if constexpr (sizeof(Index) == 16) {
        return {Index{0, 4, 1, 5}, Index{2, 6, 3, 7}, Index{0, 1, 4, 5}, Index{2, 3, 6, 7}};
    } else {
        return {Index{0, 8, 1, 9, 4, 12, 5, 13}, Index{2, 10, 3, 11, 6, 14, 7, 15},
                Index{0, 1, 8, 9, 4, 5, 12, 13}, Index{2, 3, 10, 11, 6, 7, 14, 15}};
    }
}

template <typename V, typename Index>
ZVP_LANE void transpose_groups(V& p, V& q, V& r, V& s) {
    constexpr std::array<Index, 4> masks = transpose_masks<Index>();
    const V t0 = __builtin_shuffle(p, q, masks[0]);
    const V t1 = __builtin_shuffle(p, q, masks[1]);
    const V t2 = __builtin_shuffle(r, s, masks[0]);
    const V t3 = __builtin_shuffle(r, s, masks[1]);
    p = __builtin_shuffle(t0, t2, masks[2]);
    q = __builtin_shuffle(t0, t2, masks[3]);
    r = __builtin_shuffle(t1, t3, masks[2]);
    s = __builtin_shuffle(t1, t3, masks[3]);
}

// A block always holds kBlock lanes, so every loop over it has a fixed count; the lanes past the
// row's last pixel hold zeros and are never written back. A group is the pixels one transpose
// moves: four, or eight when Wide (the AVX2 clone, where 256-bit vectors are cheap).
template <bool Wide>
struct Channels {
    static constexpr std::size_t kGroup = Wide ? 8 : 4;
    alignas(32) float c[4][kBlock];

    ZVP_LANE void load_group(const float* from, std::size_t g) {
        if constexpr (Wide) {
            // Half k of vector k holds pixels k and k + 4, so each half transposes to channels
            // of pixels 0..3 and 4..7 in order.
            Pixels2 v[4];
            for (int k = 0; k < 4; ++k) {
                const Pixel low = *reinterpret_cast<const PixelAt*>(from + k * 4);
                const Pixel high = *reinterpret_cast<const PixelAt*>(from + 16 + k * 4);
                v[k] = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
            }
            transpose_groups<Pixels2, Pixels2Index>(v[0], v[1], v[2], v[3]);
            for (int k = 0; k < 4; ++k) {
                *reinterpret_cast<Pixels2*>(&c[k][g * kGroup]) = v[k];
            }
        } else {
            Pixel v[4];
            for (int k = 0; k < 4; ++k) {
                v[k] = *reinterpret_cast<const PixelAt*>(from + k * 4);
            }
            transpose_groups<Pixel, PixelIndex>(v[0], v[1], v[2], v[3]);
            for (int k = 0; k < 4; ++k) {
                *reinterpret_cast<Pixel*>(&c[k][g * kGroup]) = v[k];
            }
        }
    }
    ZVP_LANE void store_group(float* to, std::size_t g) const {
        if constexpr (Wide) {
            Pixels2 v[4];
            for (int k = 0; k < 4; ++k) {
                v[k] = *reinterpret_cast<const Pixels2*>(&c[k][g * kGroup]);
            }
            transpose_groups<Pixels2, Pixels2Index>(v[0], v[1], v[2], v[3]);
            for (int k = 0; k < 4; ++k) {
                *reinterpret_cast<PixelAt*>(to + k * 4) = __builtin_shufflevector(v[k], v[k], 0, 1, 2, 3);
                *reinterpret_cast<PixelAt*>(to + 16 + k * 4) =
                    __builtin_shufflevector(v[k], v[k], 4, 5, 6, 7);
            }
        } else {
            Pixel v[4];
            for (int k = 0; k < 4; ++k) {
                v[k] = *reinterpret_cast<const Pixel*>(&c[k][g * kGroup]);
            }
            transpose_groups<Pixel, PixelIndex>(v[0], v[1], v[2], v[3]);
            for (int k = 0; k < 4; ++k) {
                *reinterpret_cast<PixelAt*>(to + k * 4) = v[k];
            }
        }
    }
    ZVP_LANE void load(const float* from, std::size_t n) {
        const std::size_t whole = n / kGroup;
        for (std::size_t g = 0; g < whole; ++g) {
            load_group(from + g * kGroup * 4, g);
        }
        if (whole * kGroup < kBlock) {
            float part[kGroup * 4] = {};
            std::copy_n(from + whole * kGroup * 4, (n - whole * kGroup) * 4, part);
            load_group(part, whole);
            for (int k = 0; k < 4; ++k) {
                std::fill(&c[k][(whole + 1) * kGroup], &c[k][kBlock], 0.0f);
            }
        }
    }
    ZVP_LANE void store(float* to, std::size_t n) const {
        const std::size_t whole = n / kGroup;
        for (std::size_t g = 0; g < whole; ++g) {
            store_group(to + g * kGroup * 4, g);
        }
        if (whole * kGroup < n) {
            float part[kGroup * 4];
            store_group(part, whole);
            std::copy_n(part, (n - whole * kGroup) * 4, to + whole * kGroup * 4);
        }
    }
    ZVP_LANE Rgba at(std::size_t i) const { return {c[0][i], c[1][i], c[2][i], c[3][i]}; }
    ZVP_LANE void put(std::size_t i, const Rgba& v) {
        for (int k = 0; k < 4; ++k) {
            c[k][i] = v[k];
        }
    }
};

template <BlendMode::Value M, bool Wide>
ZVP_LANE void composite_block(float* __restrict d, const float* __restrict s, std::size_t n, std::int32_t x0,
                              std::int32_t y) {
    Channels<Wide> picture;
    Channels<Wide> layer;
    picture.load(d, n);
    layer.load(s, n);
    for (std::size_t i = 0; i < kBlock; ++i) {
        picture.put(i, composite_of<M>(picture.at(i), layer.at(i), x0 + static_cast<std::int32_t>(i), y));
    }
    picture.store(d, n);
}

// A block of a mode computed in passes over the whole block: the picture's and the layer's
// pixels split into channels, and the layer's straight colours kept for the final mix.
template <BlendMode::Value M, bool Wide>
struct PassBlock {
    Channels<Wide> picture;
    Channels<Wide> layer;
    alignas(32) float cs[3][kBlock];

    ZVP_LANE PassBlock(const float* d, const float* s, std::size_t n) {
        picture.load(d, n);
        layer.load(s, n);
    }

    // Gives each pixel's straight colours, clamped as the mode clamps its inputs, to each(i, b, s).
    template <typename Each>
    ZVP_LANE void straighten(const Each& each) {
        for (std::size_t i = 0; i < kBlock; ++i) {
            const Rgb straight = straight_layer(layer.at(i));
            Rgb b = straight_picture(picture.at(i));
            Rgb c = straight;
            clamp_inputs<M>(b, c);
            for (int k = 0; k < 3; ++k) {
                cs[k][i] = straight[k];
            }
            each(i, b, c);
        }
    }

    // The blended colours mixed into the picture, which is then written back.
    ZVP_LANE void finish(float* d, std::size_t n, const float (&blended)[3][kBlock]) {
        for (std::size_t i = 0; i < kBlock; ++i) {
            picture.put(i, mix(picture.at(i), layer.at(i), {cs[0][i], cs[1][i], cs[2][i]},
                               {blended[0][i], blended[1][i], blended[2][i]}));
        }
        picture.store(d, n);
    }
};

// The steps of composite_of for a two-sided mode, each over the whole block; a channel whose
// pixels all take one side is blended by that side's formula alone.
template <BlendMode::Value M, bool Wide>
ZVP_LANE void composite_sided_block(float* __restrict d, const float* __restrict s, std::size_t n) {
    PassBlock<M, Wide> block(d, s, n);
    alignas(32) float base[3][kBlock];
    alignas(32) float source[3][kBlock];
    block.straighten([&](std::size_t i, const Rgb& b, const Rgb& c) [[gnu::always_inline]] {
        for (int k = 0; k < 3; ++k) {
            base[k][i] = b[k];
            source[k][i] = c[k];
        }
    });
    for (int k = 0; k < 3; ++k) {
        float* __restrict bk = base[k];
        const float* __restrict sk = source[k];
        std::uint32_t any_dark = 0;
        std::uint32_t any_light = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            any_dark |= sk[i] <= 0.5f ? 1u : 0u;
            any_light |= sk[i] <= 0.5f ? 0u : 1u;
        }
        if (any_light == 0) {
            for (std::size_t i = 0; i < kBlock; ++i) {
                bk[i] = dark_side<M>(bk[i], sk[i]);
            }
        } else if (any_dark == 0) {
            for (std::size_t i = 0; i < kBlock; ++i) {
                bk[i] = light_side<M>(bk[i], sk[i]);
            }
        } else {
            for (std::size_t i = 0; i < kBlock; ++i) {
                bk[i] = blend_channel<M>(bk[i], sk[i]);
            }
        }
    }
    block.finish(d, n, base);
}

// The steps of composite_of for a clipping mode, each over the whole block; the two clip steps
// are skipped where no pixel of the block needs them (the select would keep every value).
template <BlendMode::Value M, bool Wide>
ZVP_LANE void composite_clipping_block(float* __restrict d, const float* __restrict s, std::size_t n) {
    PassBlock<M, Wide> block(d, s, n);
    alignas(32) float colour[3][kBlock];
    alignas(32) float l[kBlock];
    alignas(32) float lo[kBlock];
    alignas(32) float hi[kBlock];
    // The shift to the new lightness runs in a loop of its own: in one loop with set_sat the
    // compiler moves the shift's arithmetic into both sides of set_sat's selects.
    block.straighten([&](std::size_t i, const Rgb& b, const Rgb& c) [[gnu::always_inline]] {
        const Unshifted u = unshifted_colors_of<M>(b, c);
        for (int k = 0; k < 3; ++k) {
            colour[k][i] = u.colour[k];
        }
        l[i] = u.l;
    });
    std::uint32_t any_lift = 0;
    std::uint32_t any_lowering = 0;
    for (std::size_t i = 0; i < kBlock; ++i) {
        const Rgb u = shift_lum({colour[0][i], colour[1][i], colour[2][i]}, l[i]);
        const ClipInput in = clip_input(u);
        for (int k = 0; k < 3; ++k) {
            colour[k][i] = u[k];
        }
        l[i] = in.l;
        lo[i] = in.n;
        hi[i] = in.x;
        any_lift |= needs_lift(in) ? 1u : 0u;
        any_lowering |= needs_lowering(in) ? 1u : 0u;
    }
    if (any_lift != 0) {
        for (std::size_t i = 0; i < kBlock; ++i) {
            const ClipInput in = {l[i], lo[i], hi[i]};
            for (int k = 0; k < 3; ++k) {
                colour[k][i] = lift(colour[k][i], in);
            }
        }
    }
    if (any_lowering != 0) {
        for (std::size_t i = 0; i < kBlock; ++i) {
            const ClipInput in = {l[i], lo[i], hi[i]};
            for (int k = 0; k < 3; ++k) {
                colour[k][i] = lower(colour[k][i], in);
            }
        }
    }
    block.finish(d, n, colour);
}

template <BlendMode::Value M, bool Wide>
ZVP_LANE void composite_row_body(std::span<float> picture_row, std::span<const float> layer_row,
                                 std::int32_t y) {
    const std::size_t pixels = std::min(picture_row.size(), layer_row.size()) / 4;
    float* d = picture_row.data();
    const float* s = layer_row.data();
    if constexpr (M == BlendMode::PassThrough || M == BlendMode::Normal) {
        // One pixel is one vector here: every channel takes the same formula.
        for (std::size_t x = 0; x < pixels; ++x) {
            const Rgba out = composite_of<M>({d[x * 4], d[x * 4 + 1], d[x * 4 + 2], d[x * 4 + 3]},
                                             {s[x * 4], s[x * 4 + 1], s[x * 4 + 2], s[x * 4 + 3]}, 0, y);
            for (int k = 0; k < 4; ++k) {
                d[x * 4 + k] = out[k];
            }
        }
        return;
    }
    for (std::size_t x = 0; x < pixels; x += kBlock) {
        const std::size_t n = std::min(kBlock, pixels - x);
        if constexpr (clips_color(BlendMode(M))) {
            composite_clipping_block<M, Wide>(d + x * 4, s + x * 4, n);
        } else if constexpr (two_sided(BlendMode(M))) {
            composite_sided_block<M, Wide>(d + x * 4, s + x * 4, n);
        } else {
            composite_block<M, Wide>(d + x * 4, s + x * 4, n, static_cast<std::int32_t>(x), y);
        }
    }
}

// Each mode's row loop is compiled twice, for the x86-64 baseline and for AVX2 (eight lanes);
// without fused multiply-adds both give the same bits.
template <BlendMode::Value M>
void composite_row_of(std::span<float> picture_row, std::span<const float> layer_row, std::int32_t y) {
    composite_row_body<M, false>(picture_row, layer_row, y);
}

template <BlendMode::Value M>
[[gnu::target("avx2")]] void composite_row_avx2(std::span<float> picture_row, std::span<const float> layer_row,
                                                std::int32_t y) {
    composite_row_body<M, true>(picture_row, layer_row, y);
}

#undef ZVP_LANE

template <BlendMode::Value M>
Rgb blend_colors_fn(Rgb b, Rgb s) {
    return blend_colors_of<M>(b, s);
}

template <BlendMode::Value M>
Rgba composite_fn(const Rgba& d, const Rgba& s, std::int32_t x, std::int32_t y) {
    return composite_of<M>(d, s, x, y);
}

using RowFunction = void (*)(std::span<float>, std::span<const float>, std::int32_t);

// Per-mode instances, so each row loop is compiled for its own formula.
template <std::size_t... I>
constexpr auto make_tables(std::index_sequence<I...>) {
    struct Tables {
        std::array<Rgb (*)(Rgb, Rgb), sizeof...(I)> colors;
        std::array<Rgba (*)(const Rgba&, const Rgba&, std::int32_t, std::int32_t), sizeof...(I)> pixel;
        std::array<RowFunction, sizeof...(I)> row;
        std::array<RowFunction, sizeof...(I)> row_avx2;
    };
    return Tables{{&blend_colors_fn<static_cast<BlendMode::Value>(I)>...},
                  {&composite_fn<static_cast<BlendMode::Value>(I)>...},
                  {&composite_row_of<static_cast<BlendMode::Value>(I)>...},
                  {&composite_row_avx2<static_cast<BlendMode::Value>(I)>...}};
}

constexpr auto kTables = make_tables(std::make_index_sequence<BlendMode::kCount>());

std::size_t table_index(BlendMode mode) {
    if (mode.number() >= BlendMode::kCount) {
        common::fatal("a blend mode is one of the 28 modes");
    }
    return mode.number();
}

const auto& row_table() {
    static const auto& table = common::has_avx2() ? kTables.row_avx2 : kTables.row;
    return table;
}

}  // namespace

float lum(const Rgb& c) {
    return lum_of(c);
}

float sat(const Rgb& c) {
    return max3(c) - min3(c);
}

Rgb clip_color(const Rgb& c) {
    return clip_color_of(c);
}

Rgb set_lum(const Rgb& c, float l) {
    return set_lum_of(c, l);
}

Rgb set_sat(const Rgb& c, float s) {
    return set_sat_of(c, s);
}

Rgb blend_colors(BlendMode mode, const Rgb& b, const Rgb& s) {
    return kTables.colors[table_index(mode)](b, s);
}

Rgba composite_pixel(BlendMode mode, const Rgba& d, const Rgba& s, std::int32_t x, std::int32_t y) {
    return kTables.pixel[table_index(mode)](d, s, x, y);
}

void composite_row(BlendMode mode, std::span<float> picture_row, std::span<const float> layer_row,
                   std::int32_t y) {
    row_table()[table_index(mode)](picture_row, layer_row, y);
}

}  // namespace raster_core::blend
