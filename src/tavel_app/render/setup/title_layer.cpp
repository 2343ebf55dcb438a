/*
 * Builds the compositor layer for a title clip. The settings are read from the clip's JSON fields
 * and scaled to output pixels, then checked against limits, so later steps work with bounded
 * numbers. The enter and exit motions fill shared key lists, which become the animations of the
 * layer's position, scale, opacity and visible text. A roll then replaces the position, the clip's
 * own opacity is multiplied in, and shadow and clip effects are appended. Blank text gives no
 * layer silently; a refused title gives none and leaves a log record.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "common/truncate.h"
#include "common/utf8.h"
#include "logging/log.h"
#include "document/title_spec.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"
#include "tavel_app/render/effect_ops/effect_ops.h"
#include "tavel_app/render/setup/clip_layer.h"

namespace tavel_app::render::setup {

namespace {

using compositor::animation::AnimatedColor;
using compositor::animation::AnimatedMask;
using compositor::animation::AnimatedPoint;
using compositor::animation::AnimatedScalar;
using compositor::animation::Animation;
using compositor::animation::AnimationKey;
using compositor::animation::CompositorError;
using compositor::animation::KeyInterpolation;
using compositor::animation::KeyValue;
using compositor::animation::Rgba;
using compositor::animation::Vec2;
using compositor::model::Layer;
using document::TitleMotion;
using document::TitleSpec;

constexpr std::string_view kOutOfRange = "the title settings are out of range";

// Both sides of the key get the same shape. With speed 0 on each side, a Bezier pair starts and
// ends its move at rest instead of at a jolt.
AnimationKey title_key(double time, KeyValue value, bool bezier) {
    AnimationKey key;
    key.time = time;
    key.value = std::move(value);
    key.in_speed = 0;
    key.out_speed = 0;
    key.in_influence = 1.0 / 3.0;
    key.out_influence = 1.0 / 3.0;
    const KeyInterpolation shape = bezier ? KeyInterpolation::Bezier : KeyInterpolation::Linear;
    key.in_interpolation = shape;
    key.out_interpolation = shape;
    return key;
}

// Filled by the enter motion and then the exit motion. A list that stays empty means neither
// motion touches that property.
struct MotionKeys {
    std::vector<AnimationKey> opacity;
    std::vector<AnimationKey> position;
    std::vector<AnimationKey> scale;
    std::vector<AnimationKey> visible;
};

// One motion over [from, to]: `entering` runs from the motion's start state to rest, otherwise
// from rest back to it.
void add_motion(MotionKeys& keys, TitleMotion motion, double from, double to, bool entering, Vec2 rest,
                double width, double height) {
    // Appends two keys, swapped for an exit. A fade with m = 0.5 on a 4 s title gives 0 at 0 s and
    // 1 at 0.5 s, then 1 at 3.5 s and 0 at 4 s. Entering must be added first to keep the list in
    // time order.
    const auto pair = [&](std::vector<AnimationKey>& list, KeyValue away, KeyValue at_rest, bool bezier) {
        list.push_back(title_key(from, entering ? away : at_rest, bezier));
        list.push_back(title_key(to, entering ? at_rest : away, bezier));
    };
    // Distances follow the frame, so a motion looks alike at each output size: in 1920 x 1080,
    // rise starts 86.4 pixels below rest and from_left 480 pixels to its left. An exit leaves the
    // way it would have come.
    switch (motion) {
        case TitleMotion::none:
            break;
        case TitleMotion::fade:
            pair(keys.opacity, 0.0, 1.0, false);
            break;
        case TitleMotion::rise:
            pair(keys.opacity, 0.0, 1.0, false);
            pair(keys.position, Vec2{rest.x, rest.y + 0.08 * height}, rest, true);
            break;
        case TitleMotion::from_left:
            pair(keys.opacity, 0.0, 1.0, false);
            pair(keys.position, Vec2{rest.x - 0.25 * width, rest.y}, rest, true);
            break;
        case TitleMotion::zoom:
            pair(keys.opacity, 0.0, 1.0, false);
            pair(keys.scale, Vec2{0.6, 0.6}, Vec2{1, 1}, true);
            break;
        case TitleMotion::typewriter:
            pair(keys.visible, 0.0, 1.0, false);
            break;
    }
}

// A closing newline ends the last line and does not open another: "a\nb" and "a\nb\n" both give 2.
// Empty text gives 1.
std::size_t rolled_lines(std::string_view text) {
    std::size_t feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() == '\n') {
        --feeds;
    }
    return feeds + 1;
}

// The first line, cut to 64 characters. A '\r' is dropped only where a '\n' followed it, so CRLF
// text leaves no stray character in the name.
std::string layer_name(std::string_view text) {
    std::string_view first = text.substr(0, text.find('\n'));
    if (first.size() < text.size() && !first.empty() && first.back() == '\r') {
        first.remove_suffix(1);
    }
    return common::truncate_chars(first, 64);
}

// Both bounds count as inside; NaN and infinities never do.
bool within(double v, double lo, double hi) {
    return std::isfinite(v) && v >= lo && v <= hi;
}

AnimatedColor colour(const TitleSpec::Color& c) {
    return AnimatedColor(Rgba{c[0], c[1], c[2], c[3]});
}

// Only logs: the caller still has to return nullopt, and context.failure stays as it was.
void refuse(std::string_view reason) {
    logging::log(logging::Level::Info, kLogTarget, "a title could not be laid out: {}", reason);
}

}  // namespace

// The clip must hold a title, as its source is read as one without asking. The local time is used
// only for the clip's effects.
std::optional<Layer> build_title_layer(RenderContext& context, const document::Clip& clip, std::uint32_t width,
                                       std::uint32_t height, document::time::Rational local) {
    const TitleSpec spec = TitleSpec::from_json(clip.source.as_title()->fields);
    if (catalogue::trim_white_space(spec.text).empty()) {
        return std::nullopt;
    }
    const double scale = context.scale;
    const double d = clip.duration.to_seconds();
    const double size_px = spec.size * scale;
    // Zero or a negative width means no outline.
    const double outline = spec.outline > 0 ? spec.outline * scale : 0.0;
    const double padding = spec.boxed ? 0.3 * size_px : 0.0;
    const double shadow_extent = spec.shadow ? std::max(4 * scale, 8 * scale) : 0.0;
    const double w = width;
    const double h = height;
    const double x_px = w * spec.x;
    const double y_px = h * spec.y;
    // Each motion gets at most half the title, so enter and exit cannot overlap: 0.8 s asked of a
    // 1 s title becomes 0.5 s. A negative time becomes 0.
    const double m = std::min(d / 2, std::max(spec.motion_seconds, 0.0));

    Layer layer;
    // Taken before the range check, so a refused title uses up an id too and counts towards
    // layers_exhausted().
    layer.id = context.take_id();

    // motion_seconds is tested itself because the min and max above would turn NaN or infinity
    // into an ordinary d / 2.
    const bool finite = std::isfinite(size_px) && std::isfinite(spec.tracking) && std::isfinite(spec.x) &&
                        std::isfinite(spec.y) && std::isfinite(spec.motion_seconds) && std::isfinite(d);
    // Sizes are checked after scaling, so the answer depends on the output: a size of 2500 passes
    // at scale 1 but is refused at scale 2, as 5000 pixels.
    if (!finite || common::count_chars(spec.text) > 20'000 || !within(size_px, 0, 4096) || !within(d, 0, 1'000'000) ||
        !within(outline, 0, 1000) || !within(shadow_extent, 0, 1000) || !within(padding, 0, 1000)) {
        refuse(kOutOfRange);
        return std::nullopt;
    }

    MotionKeys keys;
    const Vec2 rest{x_px, y_px};
    if (m > 0) {
        add_motion(keys, spec.enter, 0, m, true, rest, w, h);
        add_motion(keys, spec.exit, d - m, d, false, rest, w, h);
    }
    // Must be read before the list is moved from below.
    const bool opacity_keyed = !keys.opacity.empty();
    auto visible = Animation::scalar_from_keys(std::move(keys.visible));
    auto position = Animation::vector_from_keys(std::move(keys.position), x_px, y_px);
    auto scale_anim = Animation::vector_from_keys(std::move(keys.scale), 1, 1);
    auto opacity = Animation::scalar_from_keys(std::move(keys.opacity));
    // Only the first error is logged. Past this loop all four results hold a value and can be
    // dereferenced.
    for (const CompositorError* error : {visible ? nullptr : &visible.error(), position ? nullptr : &position.error(),
                                         scale_anim ? nullptr : &scale_anim.error(),
                                         opacity ? nullptr : &opacity.error()}) {
        if (error) {
            refuse(compositor::animation::to_string(*error));
            return std::nullopt;
        }
    }

    compositor::model::AnimatedText text;
    text.text = spec.text;
    text.family = spec.font;
    text.size = size_px;
    text.tracking = spec.tracking;
    text.weight = spec.bold ? 700 : 400;
    text.italic = spec.italic;
    text.align = static_cast<std::uint8_t>(spec.align);
    text.fill = colour(spec.color);
    if (spec.outline > 0) {
        text.outline = std::pair{colour(spec.outline_color), AnimatedScalar(outline)};
    }
    if (spec.boxed) {
        text.background = std::pair{colour(spec.box_color), padding};
    }
    text.visible = std::move(*visible);
    layer.source = compositor::model::TextSource{std::move(text)};

    const auto n = static_cast<double>(std::count(spec.text.begin(), spec.text.end(), '\n') + 1);
    // Moves the anchor down by 0.6 of the size for each further line. At 100 pixels, one line
    // gives -35 and three give 85.
    layer.anchor = Vec2{0, size_px * 0.6 * (n - 1) - 0.35 * size_px};
    layer.position = std::move(*position);
    layer.scale = std::move(*scale_anim);
    layer.rotation = 0.0;
    layer.opacity = std::move(*opacity);
    layer.name = layer_name(spec.text);
    layer.start = clip.start.to_seconds();
    layer.end = clip.start.to_seconds() + d;
    layer.offset = clip.start.to_seconds();

    // Replaces position keys from a motion, while opacity, scale and typewriter keys stay. Three
    // lines of size 40 at scale 1 give b = 150, so in a 1080 frame y runs evenly from 1095 to
    // -150. If the keys are refused, the earlier position stays.
    if (spec.roll) {
        const double b = spec.size * scale * 1.25 * static_cast<double>(rolled_lines(spec.text));
        std::vector<AnimationKey> roll = {title_key(0, Vec2{x_px, h + 0.1 * b}, false),
                                          title_key(d, Vec2{x_px, -b}, false)};
        if (auto rolled = Animation::build(std::move(roll))) {
            layer.position = std::move(*rolled);
        }
    }

    const document::ParamValue stored = clip.transform->opacity.value_at({});
    double percent = 0;
    if (const auto* number = std::get_if<double>(&stored.value)) {
        percent = *number;
    } else if (const auto* flag = std::get_if<bool>(&stored.value)) {
        percent = *flag ? 1 : 0;
    }
    const double o = percent / 100;
    // Only a constant is multiplied: 40 percent turns an opacity of 1 into 0.4. With keys on the
    // clip's opacity or from a motion, the layer's opacity stays as built.
    if (o < 1 && clip.transform->opacity.keys.empty() && !opacity_keyed) {
        if (const auto* constant = std::get_if<double>(&layer.opacity.form())) {
            layer.opacity = *constant * o;
        }
    }

    // Pushed before the clip's own effects, so it comes first in the list. Its 4 and 8 are the
    // numbers shadow_extent was checked with.
    if (spec.shadow) {
        layer.effects.push_back({compositor::effects::AnimatedDropShadow{AnimatedColor(Rgba{0, 0, 0, 0.55}), 1.0,
                                                                         135.0, 4 * scale, 8 * scale},
                                 1});
    }
    std::vector<AnimatedMask> unused;
    effect_ops::build_effect_ops(*clip.effects, local, w, h, scale, layer.effects, unused);
    layer.blend = blend_mode_of(clip.blend);
    return layer;
}

}  // namespace tavel_app::render::setup
