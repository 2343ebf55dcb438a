/*
 * Turns a clip's stored transform settings into the compositor's animated values and a crop mask.
 * build_layer_transform works out a few scale factors, then passes the settings to animate_scalar
 * or animate_point with conversions that apply those factors. These two sort the keyframes,
 * convert them one by one and build an animation, or give the fallback constant when something
 * does not fit. Nothing is kept between calls; the results go into the layer passed in.
 */
#include "tavel_app/render/keyframes/keyframes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "compositor/settings/param_animation.h"

namespace tavel_app::render::keyframes {

namespace {

using compositor::animation::AnimatedMask;
using compositor::animation::Animation;
using compositor::animation::MaskMode;
using compositor::animation::MaskPath;
using compositor::animation::MaskVertex;
using document::Keyframe;

// Works on a copy because the stored keys are const and may be out of order. The sort must be
// stable: of two keys at one time, the one stored later stays behind the other, and the tests
// expect that later value to win.
std::vector<Keyframe> time_ordered(const std::vector<Keyframe>& keys) {
    std::vector<Keyframe> sorted = keys;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    return sorted;
}

}  // namespace

std::optional<double> finite_number(const document::ParamValue& value) {
    return compositor::settings::stored_number(value);
}

std::optional<Vec2> finite_point(const document::ParamValue& value) {
    if (const auto* p = std::get_if<document::ParamValue::Point>(&value.value);
        p && std::isfinite(p->x) && std::isfinite(p->y)) {
        return Vec2{p->x, p->y};
    }
    return std::nullopt;
}

AnimatedScalar animate_scalar(const document::Param& param, const ScalarConversion& convert, double fallback) {
    if (param.keys.empty()) {
        const auto v = convert(param.value);
        return AnimatedScalar(v ? *v : fallback);
    }
    const std::vector<Keyframe> keyframes = time_ordered(param.keys);
    // Runs parallel to keyframes: values[i] is the converted value of keyframes[i]. Both go to
    // keyframe_keys together, so no entry may be skipped.
    std::vector<double> values;
    values.reserve(keyframes.size());
    for (const Keyframe& k : keyframes) {
        const auto v = convert(k.value);
        if (!v) {
            return AnimatedScalar(fallback);  // a keyframe holds the wrong kind of value
        }
        values.push_back(*v);
    }
    auto animated = Animation::from_keys(compositor::settings::keyframe_keys(keyframes, values));
    return animated ? std::move(*animated) : AnimatedScalar(fallback);
}

AnimatedPoint animate_point(const document::Param& param, const PointConversion& convert, Vec2 fallback) {
    if (param.keys.empty()) {
        const auto v = convert(param.value);
        return AnimatedPoint(v ? *v : fallback);
    }
    const std::vector<Keyframe> keyframes = time_ordered(param.keys);
    std::vector<Vec2> values;
    values.reserve(keyframes.size());
    for (const Keyframe& k : keyframes) {
        const auto v = convert(k.value);
        if (!v) {
            // One unusable key drops the whole animation rather than leaving a gap in it.
            return AnimatedPoint(fallback);
        }
        values.push_back(*v);
    }
    auto animated = Animation::build(compositor::settings::keyframe_keys(keyframes, values));
    return animated ? std::move(*animated) : AnimatedPoint(fallback);
}

AnimatedMask rectangle_mask(std::span<const Vec2, 4> corners) {
    MaskPath path;
    path.closed = true;
    // The path follows the order given, so the caller must list the corners around the outline,
    // not row by row.
    for (const Vec2& corner : corners) {
        path.vertices.push_back(MaskVertex{corner, {}, {}});
    }
    return AnimatedMask{.path = std::move(path), .feather = 0.0, .opacity = 1.0, .expansion = 0.0,
                        .inverted = false, .mode = MaskMode::Add};
}

void build_layer_transform(compositor::model::Layer& layer, const document::Clip& clip, double cw, double ch,
                           double nw, double nh, std::uint32_t width, std::uint32_t height,
                           std::uint32_t sequence_width) {
    const double w = width;
    const double h = height;
    // The smaller ratio wins, so the whole picture fits: 1920 × 1080 into 960 × 540 gives 0.5. The
    // floor of 1 prevents a division by zero for an empty picture.
    const double fit_w = w / std::max(cw, 1.0);
    const double fit_h = h / std::max(ch, 1.0);
    const double fit = std::isnan(fit_h) ? fit_w : std::min(fit_w, fit_h);
    // Scales position offsets from sequence pixels to composition pixels: a 960 wide composition
    // of a 1920 wide sequence halves them.
    const double k = std::max(w / static_cast<double>(sequence_width == 0 ? 1 : sequence_width), 0.000001);
    // Anchor offsets count full-resolution pixels. If the picture is a 960 wide version of a 1920
    // wide source, rx is 0.5 and an offset of 10 becomes 5.
    const double rx = cw / std::max(nw, 1.0);
    const double ry = ch / std::max(nh, 1.0);
    const double fh = clip.transform->flip_h ? -1.0 : 1.0;
    const double fv = clip.transform->flip_v ? -1.0 : 1.0;
    const document::Transform& t = *clip.transform;

    layer.anchor = animate_point(
        t.anchor,
        [&](const document::ParamValue& v) -> std::optional<Vec2> {
            const auto p = finite_point(v);
            return p ? std::optional(Vec2{cw / 2 + p->x * rx, ch / 2 + p->y * ry}) : std::nullopt;
        },
        Vec2{cw / 2, ch / 2});
    layer.position = animate_point(
        t.position,
        [&](const document::ParamValue& v) -> std::optional<Vec2> {
            const auto p = finite_point(v);
            return p ? std::optional(Vec2{w / 2 + p->x * k, h / 2 + p->y * k}) : std::nullopt;
        },
        Vec2{w / 2, h / 2});
    // The stored scale is a percentage on top of the fit: 50 with a fit of 0.5 gives 0.25, or
    // -0.25 on a flipped axis. The fallback equals 100 percent, so fit and flip survive an
    // unusable value.
    layer.scale = animate_point(
        t.scale,
        [&](const document::ParamValue& v) -> std::optional<Vec2> {
            const auto n = finite_number(v);
            return n ? std::optional(Vec2{fh * *n * fit / 100, fv * *n * fit / 100}) : std::nullopt;
        },
        Vec2{fh * fit, fv * fit});
    layer.rotation = animate_scalar(t.rotation, finite_number, 0.0);
    layer.opacity = animate_scalar(
        t.opacity,
        [](const document::ParamValue& v) -> std::optional<double> {
            const auto n = finite_number(v);
            return n ? std::optional(std::clamp(*n / 100, 0.0, 1.0)) : std::nullopt;
        },
        1.0);

    // Crop entries are percentages in the order left, top, right, bottom. A non-finite entry
    // counts as no crop.
    const auto crop = [&](std::size_t i) {
        const double c = t.crop[i];
        return std::isfinite(c) ? std::clamp(c, 0.0, 100.0) / 100 : 0.0;
    };
    const double l = crop(0);
    const double top = crop(1);
    const double r = crop(2);
    const double b = crop(3);
    if (l + r > 0 || top + b > 0) {
        const double x0 = l * cw;
        const double y0 = top * ch;
        // Opposite crops may add up to more than 100, so the size has a floor of one pixel: 60 and
        // 60 on a width of 1000 give x0 600 and a width of 1, not -200.
        const double mw = std::max((1 - l - r) * cw, 1.0);
        const double mh = std::max((1 - top - b) * ch, 1.0);
        const std::array<Vec2, 4> corners = {Vec2{x0, y0}, Vec2{x0 + mw, y0}, Vec2{x0 + mw, y0 + mh},
                                             Vec2{x0, y0 + mh}};
        layer.masks.push_back(rectangle_mask(corners));
    }
}

}  // namespace tavel_app::render::keyframes
