/*
 * Blends two frames of equal size into a new one according to the kind of transition and its
 * progress. What depends on progress or direction is worked out once before the rows run; the row
 * function then only reads this and the two inputs and writes its own row, so rows do not depend
 * on each other. The same values array is read as a colour, as an angle with a feather, or as a
 * feather alone, depending on the kind. Both ends are meant to be exact, which is why mix has a
 * special case at 1.
 */
#include "compositor/transition/transition.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "compositor/kernels/core/kernel_math.h"

namespace compositor::transition {
namespace {

using model::TransitionKind;
using Rgba = std::array<float, 4>;
namespace core = kernels::core;

// At k = 1 the result is v itself: u + (v − u) rounds away from v in the last place.
Rgba mix(const Rgba& u, const Rgba& v, float k) {
    if (k == 1.0f) return v;
    Rgba r;
    for (int i = 0; i < 4; ++i) r[i] = u[i] + (v[i] - u[i]) * k;
    return r;
}

Rgba at(const LinearFrame& f, std::uint64_t x, std::uint64_t y) {
    const float* p = f.pixels.data() + f.index(x, y);
    return {p[0], p[1], p[2], p[3]};
}

// Decodes an sRGB channel to linear light, with the straight segment near black.
float decode(double v) {
    return v <= 0.04045 ? static_cast<float>(v / 12.92)
                        : std::pow((static_cast<float>(v) + 0.055f) / 1.055f, 2.4f);
}

Rgba dip_colour(const std::array<double, 4>& v) {
    const float alpha = std::clamp(static_cast<float>(v[3]), 0.0f, 1.0f);
    // The factor is 1 for any alpha from 0.000001 up and 0 at alpha 0. A half-transparent dip
    // colour thus keeps its full colour, a fully transparent one turns black, and the result is
    // opaque either way.
    const float k = alpha / std::fmax(alpha, 0.000001f);
    return {decode(v[0]) * k, decode(v[1]) * k, decode(v[2]) * k, 1.0f};
}

// 1 − smoothstep of d between lo and hi; a hard step at lo when the band is empty.
float falling(float d, float lo, float hi) {
    if (lo >= hi) return 1.0f - (d >= lo ? 1.0f : 0.0f);
    const float g = std::clamp((d - lo) / (hi - lo), 0.0f, 1.0f);
    return 1.0f - (3.0f - 2.0f * g) * g * g;
}

}  // namespace

LinearFrame render_transition(const model::CompositeTransition& t, const LinearFrame& a, const LinearFrame& b,
                              float progress) {
    // NaN and both infinities count as 0; finite values are clamped.
    const float p = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
    if (a.width == 0 || a.width != b.width || a.height != b.height || a.channels != 4 || b.channels != 4) return a;
    LinearFrame out = LinearFrame::zeroed(a.width, a.height, 4);
    const float w = static_cast<float>(a.width), h = static_cast<float>(a.height);
    float dx = 0, dy = 0;
    switch (t.direction) {
        case model::TransitionDirection::Left: dx = -1; break;
        case model::TransitionDirection::Right: dx = 1; break;
        case model::TransitionDirection::Up: dy = -1; break;
        case model::TransitionDirection::Down: dy = 1; break;
    }
    // Distance for push and slide: the full width when moving sideways, otherwise the full height.
    const float travel = dx != 0 ? w : h;
    const float shift = p * travel;
    const Rgba dip = dip_colour(t.values);

    // Wipe: the edge travels along (cos, sin) from feather before the first corner to feather
    // beyond the last.
    const auto theta = static_cast<float>(t.values[0] * 0.017453292519943295);
    const float ws = std::sin(theta), wc = std::cos(theta);
    const float wf = std::fmax(static_cast<float>(t.values[1]), 0.0f);
    // Projects the four corners on the wipe direction; the least and greatest give the span to
    // cross at any angle.
    const float corners[4] = {0.0f, w * wc, h * ws, w * wc + h * ws};
    const float lo = *std::min_element(corners, corners + 4), hi = *std::max_element(corners, corners + 4);
    // For width 24, angle 0 and feather 4 the edge runs from −4 to 28. The soft band reaches 2 to
    // either side, so it lies wholly outside the picture at both ends.
    const float edge = (2.0f * wf + (hi - lo)) * p + (lo - wf);

    const float iris_f = std::fmax(static_cast<float>(t.values[0]), 0.0f);
    // Half the diagonal reaches the corners; the added feather brings the inner rim of the soft
    // band there at p = 1.
    const float radius = (std::sqrt(w * w + h * h) * 0.5f + iris_f) * p;

    const std::uint64_t width = a.width;
    core::each_row(out, [&](std::uint64_t uy, float* row) {
        // Distances are measured from pixel centres, hence the half.
        const float y = static_cast<float>(uy) + 0.5f;
        for (std::uint64_t ux = 0; ux < width; ++ux) {
            const float x = static_cast<float>(ux) + 0.5f;
            Rgba px;
            switch (t.kind) {
                case TransitionKind::CrossDissolve: px = mix(at(a, ux, uy), at(b, ux, uy), p); break;
                case TransitionKind::DipToColor:
                    // At p = 0.5 the second branch runs with weight 0 and gives exactly the dip
                    // colour.
                    px = p < 0.5f ? mix(at(a, ux, uy), dip, 2.0f * p) : mix(dip, at(b, ux, uy), (p - 0.5f) * 2.0f);
                    break;
                case TransitionKind::Wipe: {
                    const float d = y * ws + x * wc;
                    const float k = wf > 0 ? falling(d, edge - wf / 2.0f, edge + wf / 2.0f) : (d < edge ? 1.0f : 0.0f);
                    px = mix(at(a, ux, uy), at(b, ux, uy), k);
                    break;
                }
                case TransitionKind::Push:
                case TransitionKind::Slide: {
                    // Moving left by 6 of 24 pixels, the outgoing picture is read at x + 6 and the
                    // incoming one at x − 18. Slide leaves the outgoing picture in place.
                    const Rgba outgoing = t.kind == TransitionKind::Push ? core::bilinear(a, x - dx * shift, y - dy * shift)
                                                                         : at(a, ux, uy);
                    const Rgba incoming = core::bilinear(b, x - dx * (shift - travel), y - dy * (shift - travel));
                    // Premultiplied source-over: where the incoming picture is not opaque, the
                    // outgoing one shows through.
                    for (int i = 0; i < 4; ++i) px[i] = incoming[i] + outgoing[i] * (1.0f - incoming[3]);
                    break;
                }
                case TransitionKind::Iris: {
                    const float r = std::sqrt((x - w * 0.5f) * (x - w * 0.5f) + (y - h * 0.5f) * (y - h * 0.5f));
                    float k = iris_f > 0 ? falling(r, radius - iris_f, radius) : (r < radius ? 1.0f : 0.0f);
                    // Forces the last frame to be exactly b, whatever rounding does to the
                    // distance near the corners.
                    if (p >= 1) k = 1;
                    px = mix(at(a, ux, uy), at(b, ux, uy), k);
                    break;
                }
                case TransitionKind::Zoom: {
                    // Reads a closer to the centre, which enlarges it by 1 + p: at p = 0.5 and
                    // width 24, x = 18 reads 12 + 6 / 1.5 = 16.
                    const Rgba g = core::bilinear(a, w / 2 + (x - w / 2) / (1 + p), h / 2 + (y - h / 2) / (1 + p));
                    px = mix(g, at(b, ux, uy), p);
                    break;
                }
                default: px = at(a, ux, uy); break;
            }
            for (int i = 0; i < 4; ++i) row[ux * 4 + i] = px[i];
        }
    });
    return out;
}

}  // namespace compositor::transition
