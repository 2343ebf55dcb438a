/*
 * Turns one display-encoded colour into its adjusted colour. Adjustment::apply_to_color visits the
 * settings variant and hands the colour to the function for the kind it holds, while levels,
 * curves, invert and posterize build a Lut and run the colour through it. The functions keep no
 * state between calls, so the result depends on just the settings and the input. Several of them
 * share the hue conversions, the luminosity helpers from blend and hsl_to_rgb, and replace_color
 * reuses hue_saturation as a whole.
 */
#include "raster-core/adjust/adjustment.h"

#include <algorithm>
#include <cmath>

#include "raster-core/adjust/tone_table.h"
#include "raster-core/blend/blend.h"

namespace raster_core::adjust {
namespace {

using blend::set_lum;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

Rgb clamp01(const Rgb& c) {
    return {clamp01(c[0]), clamp01(c[1]), clamp01(c[2])};
}

float lum(const Rgb& c) {
    return blend::lum(c);
}

// x reduced into 0..m (m > 0).
float wrap(float x, float m) {
    float r = std::fmod(x, m);
    // fmod keeps the sign of x, so -120 with m = 360 stays -120 here and adding m once gives 240.
    if (r < 0.0f) {
        r += m;
    }
    return r;
}

// The hue is in degrees. While grey is true, hue and saturation stay at 0 and carry no
// information.
struct Hsl {
    float h = 0.0f;
    float s = 0.0f;
    float l = 0.0f;
    bool grey = true;
};

Hsl to_hsl(const Rgb& c) {
    const float mx = std::max({c[0], c[1], c[2]});
    const float mn = std::min({c[0], c[1], c[2]});
    Hsl out;
    out.l = (mx + mn) / 2.0f;
    const float d = mx - mn;
    // The negated test also sends a NaN spread down the grey path, before anything is divided by
    // d.
    if (!(d >= 1e-7f)) {
        return out;
    }
    out.grey = false;
    out.s = d / (out.l > 0.5f ? 2.0f - mx - mn : mx + mn);
    if (mx == c[0]) {
        // The added 6 keeps reddish hues with more blue than green positive: (1, 0, 0.5) gives
        // -0.5 + 6 = 5.5, so 330 degrees.
        out.h = 60.0f * ((c[1] - c[2]) / d + (c[1] < c[2] ? 6.0f : 0.0f));
    } else if (mx == c[1]) {
        out.h = 60.0f * ((c[2] - c[0]) / d + 2.0f);
    } else {
        out.h = 60.0f * ((c[0] - c[1]) / d + 4.0f);
    }
    return out;
}

struct HueSat {
    float h = 0.0f;
    float s = 0.0f;
};

// Saturation here is the spread relative to the largest channel, unlike the HSL one in to_hsl. A
// near-grey colour returns hue 0 and saturation 0, and callers multiply by that saturation so the
// meaningless hue has no effect.
HueSat to_hsv(const Rgb& c) {
    const float mx = std::max({c[0], c[1], c[2]});
    const float mn = std::min({c[0], c[1], c[2]});
    const float d = mx - mn;
    if (!(d > 1e-6f)) {
        return {};
    }
    HueSat out;
    if (mx == c[0]) {
        out.h = 60.0f * wrap((c[1] - c[2]) / d, 6.0f);
    } else if (mx == c[1]) {
        out.h = 60.0f * ((c[2] - c[0]) / d + 2.0f);
    } else {
        out.h = 60.0f * ((c[0] - c[1]) / d + 4.0f);
    }
    out.s = d / std::max(mx, 1e-6f);
    return out;
}

Rgb brightness_contrast(const BrightnessContrast& a, const Rgb& c) {
    const float bright = std::clamp(a.brightness, -150.0f, 150.0f) / 150.0f;
    const float k0 = std::clamp(a.contrast, -50.0f, 100.0f) / 100.0f;
    // The contrast slope: 50 gives 1 / 0.505, about 1.98, and -50 gives 0.5. The factor 0.99 keeps
    // the divisor above zero at contrast 100, where the slope reaches 100.
    const float k = k0 >= 0.0f ? 1.0f / (1.0f - 0.99f * k0) : 1.0f + k0;
    Rgb out;
    if (a.legacy) {
        for (int i = 0; i < 3; ++i) {
            // Legacy brightness is a plain offset of at most half the range, scaled by the
            // contrast slope about mid grey.
            out[i] = clamp01(k * (c[i] + 0.5f * bright - 0.5f) + 0.5f);
        }
        return out;
    }
    // Brightness becomes a power that leaves 0 and 1 fixed: full brightness gives exponent 0.4,
    // full darkening its reciprocal 2.5.
    const float e = bright >= 0.0f ? 1.0f / (1.0f + 1.5f * bright) : 1.0f - 1.5f * bright;
    for (int i = 0; i < 3; ++i) {
        // The inner clamp must come before pow, since a negative base with a fractional exponent
        // gives NaN.
        out[i] = clamp01(k * (std::pow(clamp01(c[i]), e) - 0.5f) + 0.5f);
    }
    return out;
}

// Weight of a hue within the band. Everything is measured as a distance upward from rise_start, so
// a band crossing 0 degrees needs no special case: with 330, 350, 10, 30 each part is 20 wide, hue
// 340 lies at x = 10 and weighs 0.5, and hue 20 lies at x = 50 and also weighs 0.5.
float range_weight(const HueRange& r, float hue) {
    const float rise = wrap(r.full_start - r.rise_start, 360.0f);
    const float full = wrap(r.full_end - r.full_start, 360.0f);
    const float fall = wrap(r.fall_end - r.full_end, 360.0f);
    const float x = wrap(hue - r.rise_start, 360.0f);
    // A rise of width 0 never passes this test, so the division has a non-zero divisor; the strict
    // test for the fall does the same for fall.
    if (rise > x) {
        return x / rise;
    }
    if (x <= rise + full) {
        return 1.0f;
    }
    if (x < rise + full + fall) {
        return 1.0f - (x - rise - full) / fall;
    }
    return 0.0f;
}

Rgb hue_saturation(const HueSaturation& a, const Rgb& c) {
    Rgb out;
    float light_shift = a.lightness;
    if (a.colorize) {
        // Colorize takes hue and saturation from the settings alone and skips the ranges; the
        // pixel contributes just its luminosity. The lightness step at the end still applies.
        const Rgb tint = hsl_to_rgb(a.hue, std::clamp(a.saturation, 0.0f, 100.0f) / 100.0f, 0.5f);
        out = set_lum(tint, lum(c));
    } else {
        const Hsl hsl = to_hsl(c);
        float hue_shift = a.hue;
        float sat_shift = a.saturation;
        // Without saturation the hue is a placeholder 0, which would wrongly match a band over the
        // reds. Overlapping bands add up.
        if (hsl.s > 0.0f) {
            for (const HueRange& r : a.ranges) {
                const float w = range_weight(r, hsl.h);
                hue_shift += w * r.hue_shift;
                sat_shift += w * r.saturation_shift;
                light_shift += w * r.lightness_shift;
            }
        }
        const float s_shift = std::clamp(sat_shift, -100.0f, 100.0f) / 100.0f;
        float s = hsl.s;
        // Negative shifts scale saturation down, positive ones close part of the gap to 1: from
        // 0.5, -50 gives 0.25 and +50 gives 0.75. Greys skip the increase, otherwise their
        // placeholder hue 0 would tint them red.
        if (s_shift < 0.0f) {
            s = hsl.s * (1.0f + s_shift);
        } else if (!hsl.grey && hsl.s > 0.0f) {
            s = hsl.s + (1.0f - hsl.s) * s_shift;
        }
        out = hsl_to_rgb(hsl.h + hue_shift, s, hsl.l);
    }
    const float l = std::clamp(light_shift, -100.0f, 100.0f) / 100.0f;
    for (float& v : out) {
        // Lightness moves towards white or black by a fraction of the remaining distance: 0.4
        // becomes 0.7 at +50 and 0.2 at -50.
        v = l > 0.0f ? v + (1.0f - v) * l : v * (1.0f + l);
    }
    return out;
}

Rgb vibrance(const Vibrance& a, const Rgb& c) {
    const float v = std::clamp(a.vibrance, -100.0f, 100.0f) / 100.0f;
    const float s = std::clamp(a.saturation, -100.0f, 100.0f) / 100.0f;
    const float mx = std::max({c[0], c[1], c[2]});
    const float mn = std::min({c[0], c[1], c[2]});
    // Factor on each channel's distance from the luminosity. A small channel spread strengthens
    // vibrance: at 50, a spread of 0.1 gives 1.45 and one of 0.8 gives 1.1. The floor at 0 keeps
    // channels from crossing to the other side of the luminosity.
    const float f = std::max(((1.0f - (mx - mn)) * v + 1.0f) * (1.0f + s), 0.0f);
    const float l = lum(c);
    return clamp01(Rgb{l + (c[0] - l) * f, l + (c[1] - l) * f, l + (c[2] - l) * f});
}

Rgb color_balance(const ColorBalance& a, const Rgb& c) {
    const float y = clamp01(lum(c));
    const float ws = (1.0f - y) * (1.0f - y);
    const float wh = y * y;
    // The three tone weights sum to 1; at y = 0.5 they are 0.25, 0.5 and 0.25. A setting of 100 at
    // full weight moves a channel by half the range.
    const float wm = 1.0f - ws - wh;
    Rgb out;
    for (int i = 0; i < 3; ++i) {
        out[i] =
            clamp01(c[i] + (ws * a.shadows[i] + wm * a.midtones[i] + wh * a.highlights[i]) / 100.0f * 0.5f);
    }
    // The luminosity is taken from the input colour, as out has already shifted and been clamped.
    return a.preserve_luminosity ? set_lum(out, lum(c)) : out;
}

Rgb black_white(const BlackWhite& a, const Rgb& c) {
    // Channel order from largest to smallest.
    std::array<int, 3> order = {0, 1, 2};
    // The stable sort settles equal channels in red, green, blue order, so the choice of weights
    // is deterministic.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return c[x] > c[y]; });
    const int top = order[0];
    const int middle = order[1];
    // Primary weights: reds 0, greens 2, blues 4. Pairs: red+green yellows 1, green+blue cyans 3,
    // blue+red magentas 5.
    const float primary = a.weights[static_cast<std::size_t>(2 * top)];
    const int pair = top + middle;  // 1 red+green, 3 green+blue, 2 blue+red
    const float secondary = a.weights[pair == 1 ? 1 : pair == 3 ? 3 : 5];
    const float mx = c[order[0]];
    const float mid = c[order[1]];
    const float mn = c[order[2]];
    // Splits the colour into a grey part mn, a secondary part and a primary part. For (0.2, 0.7,
    // 0.4) with greens 50 and cyans 20 this is 0.3 * 0.5 + 0.2 * 0.2 + 0.2 = 0.39; with every
    // weight at 100 it is the largest channel.
    const float grey =
        std::clamp((mx - mid) * primary / 100.0f + (mid - mn) * secondary / 100.0f + mn, 0.0f, 1.0f);
    if (a.tint == 1) {
        return set_lum(a.tint_color, grey);
    }
    return {grey, grey, grey};
}

// Decodes each channel from sRGB to linear light, applies gain and offset there, encodes again and
// then applies gamma. The result has no upper clamp and can exceed 1.
Rgb exposure(const Exposure& a, const Rgb& c) {
    const float gain = std::exp2(std::clamp(a.exposure, -20.0f, 20.0f));
    const float g = std::clamp(a.gamma, 0.01f, 9.99f);
    Rgb out;
    for (int i = 0; i < 3; ++i) {
        float x = std::max(c[i], 0.0f);
        x = x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
        // A negative offset could push the value below zero, and the final pow would then give
        // NaN.
        const float y = std::max(x * gain + a.offset, 0.0f);
        const float e = y <= 0.0031308f ? 12.92f * y : 1.055f * std::pow(y, 1.0f / 2.4f) - 0.055f;
        out[i] = std::pow(e, 1.0f / g);
    }
    return out;
}

// Looks the luminosity up in the stops, which must be in ascending position order because the
// first stop at or beyond t ends the search. Without stops the result is a plain grey ramp.
Rgb gradient_map(const GradientMap& a, const Rgb& c) {
    float t = clamp01(lum(c));
    if (a.reverse) {
        t = 1.0f - t;
    }
    const auto& stops = a.stops;
    if (stops.empty()) {
        return {t, t, t};
    }
    if (stops.size() == 1 || t <= stops.front().position) {
        return stops.front().color;
    }
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const GradientStop& p = stops[i - 1];
        const GradientStop& q = stops[i];
        if (t <= q.position) {
            // The checks before this leave t above p.position, so u runs from 0 to 1: t = 0.3
            // between stops at 0.2 and 0.4 gives 0.5.
            const float u = (t - p.position) / std::max(q.position - p.position, 1e-6f);
            return {p.color[0] + (q.color[0] - p.color[0]) * u, p.color[1] + (q.color[1] - p.color[1]) * u,
                    p.color[2] + (q.color[2] - p.color[2]) * u};
        }
    }
    return stops.back().color;
}

Rgb photo_filter(const PhotoFilter& a, const Rgb& c) {
    const float d = clamp01(a.density);
    Rgb out;
    for (int i = 0; i < 3; ++i) {
        // Blends the input with its product by the filter: 0.4 through a filter of 0.5 at density
        // 0.5 gives 0.5 * 0.2 + 0.5 * 0.4 = 0.3.
        out[i] = d * (c[i] * a.filter_color[i]) + (1.0f - d) * c[i];
    }
    return a.preserve_luminosity ? set_lum(out, lum(c)) : out;
}

float mix_row(const MixerRow& row, const Rgb& c) {
    return clamp01((c[0] * row[0] + c[1] * row[1] + c[2] * row[2]) / 100.0f + row[3] / 100.0f);
}

Rgb channel_mixer(const ChannelMixerAdjustment& a, const Rgb& c) {
    // Monochrome reads the red row alone; the green and blue rows are ignored.
    if (a.monochrome) {
        const float v = mix_row(a.red, c);
        return {v, v, v};
    }
    return {mix_row(a.red, c), mix_row(a.green, c), mix_row(a.blue, c)};
}

Rgb selective_color(const SelectiveColor& a, const Rgb& c) {
    const float l = lum(c);
    float w = 0.0f;
    if (a.target <= 5) {
        const HueSat hsv = to_hsv(c);
        // Shifted so that the target hue lands on 180, which makes d - 180 the signed distance
        // across the 0 degree seam. Hue 350 against reds gives 890 mod 360 = 170, so 10 degrees
        // away and a factor of 0.83. The added 540 also keeps the fmod argument positive.
        const float d = std::fmod(hsv.h - 60.0f * static_cast<float>(a.target) + 540.0f, 360.0f);
        w = hsv.s * std::clamp(1.0f - std::fabs(d - 180.0f) / 60.0f, 0.0f, 1.0f);
    } else if (a.target == 6) {
        w = std::clamp((l - 0.7f) / 0.3f, 0.0f, 1.0f);
    } else if (a.target == 7) {
        w = (1.0f - 2.0f * std::fabs(l - 0.5f)) * (1.0f - to_hsv(c).s);
    } else if (a.target == 8) {
        w = std::clamp((0.3f - l) / 0.3f, 0.0f, 1.0f);
    }
    const float k = std::clamp(a.black, -100.0f, 100.0f) / 100.0f;
    const float shifts[3] = {a.cyan, a.magenta, a.yellow};
    Rgb out;
    for (int i = 0; i < 3; ++i) {
        // The shifts act like ink: positive cyan lowers red, magenta green, yellow blue, and black
        // lowers all three. One shift of 100 at full weight removes 0.5. A target above 8 leaves w
        // at 0, so the colour is just clamped.
        out[i] = clamp01(c[i] + (-std::clamp(shifts[i], -100.0f, 100.0f) / 100.0f - k) * w * 0.5f);
    }
    return out;
}

Rgb replace_color(const ReplaceColor& a, const Rgb& c) {
    const HueSat hsv = to_hsv(c);
    // Saturation of 0.25 or more counts in full; below that the weight fades, reaching 0 for
    // greys, whose hue means nothing.
    const float sv4 = std::min(4.0f * hsv.s, 1.0f);
    // Uses wrap instead of a bare fmod because target_hue has no bound here and the difference may
    // be negative.
    const float d = wrap(hsv.h - a.target_hue + 540.0f, 360.0f);
    const float w = std::min(
        std::clamp(1.0f - std::fabs(d - 180.0f) / std::clamp(a.fuzziness, 1.0f, 180.0f), 0.0f, 1.0f) * sv4,
        1.0f);
    if (!(w > 0.0f)) {
        return c;
    }
    // Shifts the whole colour first, then blends towards it by w, so the hue distance controls how
    // much of the change shows.
    const Rgb h =
        hue_saturation(HueSaturation{false, a.hue_shift, a.saturation_shift, a.lightness_shift, {}}, c);
    return {c[0] + (h[0] - c[0]) * w, c[1] + (h[1] - c[1]) * w, c[2] + (h[2] - c[2]) * w};
}

Rgb shadows_highlights(const ShadowsHighlights& a, const Rgb& c) {
    const float s = std::clamp(a.shadows, 0.0f, 100.0f) / 100.0f;
    const float h = std::clamp(a.highlights, 0.0f, 100.0f) / 100.0f;
    const float y = lum(c);
    // Squared weights confine each effect to its end of the range. Black with shadows 100 lifts to
    // 0.6, white with highlights 100 drops to 0.4, and mid grey with shadows 100 moves from 0.5 to
    // 0.575.
    const float lift = 0.6f * s * (1.0f - y) * (1.0f - y);
    const float press = h * y * y;
    Rgb out;
    for (int i = 0; i < 3; ++i) {
        out[i] = clamp01(c[i] + (1.0f - c[i]) * lift - 0.6f * c[i] * press);
    }
    return out;
}

}  // namespace

Rgb hsl_to_rgb(float hue, float saturation, float lightness) {
    const float h = wrap(hue, 360.0f) / 360.0f;
    const float s = clamp01(saturation);
    const float l = clamp01(lightness);
    if (s <= 0.0f) {
        return {l, l, l};
    }
    // q is the largest channel of the result and p the smallest. Hue 240, saturation 1, lightness
    // 0.25 gives q = 0.5 and p = 0, and thus (0, 0, 0.5).
    const float q = l < 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    const auto channel = [&](float t) {
        // h lies within one turn and the offsets are a third of a turn, so a single correction
        // brings t back into 0..1.
        if (t < 0.0f) {
            t += 1.0f;
        }
        if (t > 1.0f) {
            t -= 1.0f;
        }
        if (t < 1.0f / 6.0f) {
            return p + (q - p) * 6.0f * t;
        }
        if (t < 0.5f) {
            return q;
        }
        if (t < 2.0f / 3.0f) {
            return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
        }
        return p;
    };
    return {channel(h + 1.0f / 3.0f), channel(h), channel(h - 1.0f / 3.0f)};
}

Rgb Adjustment::apply_to_color(const Rgb& c) const {
    return std::visit(
        [&](const auto& a) -> Rgb {
            using T = std::decay_t<decltype(a)>;
            if constexpr (std::is_same_v<T, Levels> || std::is_same_v<T, Curves> ||
                          std::is_same_v<T, InvertAdjustment> || std::is_same_v<T, Posterize>) {
                Rgb out = c;
                // Builds the full table for this one colour; for many colours, building one Lut
                // and reusing it avoids that cost. Lut::apply calls back into this method when it
                // has no master table, so a kind listed here must get one in Lut::build or the two
                // would recurse without end.
                Lut::build(*this).apply(out);
                return out;
            } else if constexpr (std::is_same_v<T, BrightnessContrast>) {
                return brightness_contrast(a, c);
            } else if constexpr (std::is_same_v<T, HueSaturation>) {
                return hue_saturation(a, c);
            } else if constexpr (std::is_same_v<T, Vibrance>) {
                return vibrance(a, c);
            } else if constexpr (std::is_same_v<T, ColorBalance>) {
                return color_balance(a, c);
            } else if constexpr (std::is_same_v<T, BlackWhite>) {
                return black_white(a, c);
            } else if constexpr (std::is_same_v<T, Exposure>) {
                return exposure(a, c);
            } else if constexpr (std::is_same_v<T, Threshold>) {
                const float v = lum(c) >= a.level ? 1.0f : 0.0f;
                return {v, v, v};
            } else if constexpr (std::is_same_v<T, GradientMap>) {
                return gradient_map(a, c);
            } else if constexpr (std::is_same_v<T, PhotoFilter>) {
                return photo_filter(a, c);
            } else if constexpr (std::is_same_v<T, ChannelMixerAdjustment>) {
                return channel_mixer(a, c);
            } else if constexpr (std::is_same_v<T, SelectiveColor>) {
                return selective_color(a, c);
            } else if constexpr (std::is_same_v<T, ReplaceColor>) {
                return replace_color(a, c);
            } else {
                // A kind added to the variant without its own branch above stops the build here.
                static_assert(std::is_same_v<T, ShadowsHighlights>);
                return shadows_highlights(a, c);
            }
        },
        settings);
}

}  // namespace raster_core::adjust
