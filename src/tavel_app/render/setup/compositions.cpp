/*
 * Builds the composition of a sequence at one time and draws it. frame_composition takes the track
 * layers from build_sequence_composition, puts black behind them and adds captions on top; a track
 * gives either its active transition or the clip at that time. One RenderContext goes by reference
 * through the whole build and hands out layer ids, tells when enough layers exist and holds an
 * export's failure, so the order of the calls decides the ids. draw_frame is a separate step that
 * resolves a finished composition to a plan and renders it.
 */
#include "tavel_app/render/setup/compositions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "compositor/model/plan.h"
#include "logging/log.h"
#include "raster-core/convert/frame_recycling.h"
#include "raster-core/convert/srgb.h"
#include "document/caption_style.h"
#include "tavel_app/render/setup/clip_layer.h"

namespace tavel_app::render::setup {

namespace {

using compositor::animation::AnimatedColor;
using compositor::animation::Vec2;
using compositor::model::CompositeTransition;
using compositor::model::TransitionDirection;
using compositor::model::TransitionKind;
using compositor::model::TransitionSource;
using Code = document::TransitionKind::Code;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The common base of frames, nested sequences and transition sides. It has no layers and no
// background; only frame_composition sets one, so whatever lies beneath a nested composition can
// show through.
Composition empty_composition(const document::Sequence& sequence, std::uint32_t width, std::uint32_t height) {
    Composition comp;
    const auto& rate = sequence.video.rate;
    // Both parts become doubles before the division; an integer division would turn 30000/1001
    // into 29.
    comp.frame_rate = static_cast<double>(rate.numerator) / static_cast<double>(rate.denominator);
    comp.duration = 1'000'000;
    comp.shutter_angle = 180;
    comp.shutter_phase = -90;
    comp.motion_blur_samples = 16;
    comp.width = width;
    comp.height = height;
    return comp;
}

// Lines of a text: split at line feeds, a final one starting no line, at least one.
std::size_t shown_lines(std::string_view text) {
    // For "Hello\nworld\n" two feeds are counted, the final one is dropped and one is added: two
    // lines. An empty text gives one.
    std::size_t feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() == '\n') {
        --feeds;
    }
    return feeds + 1;
}

// Reads the direction as a whole number, sampled at the same parameter time for every frame, so it
// cannot change during a transition. A boolean counts as 1 or 0 and a number is rounded, halves
// away from zero: 1.4 gives 1 and 2.5 gives 3. A missing entry or a text gives 0.
std::int64_t direction_setting(const document::ParamMap& params) {
    const auto found = params.find("direction");
    if (found == params.end()) {
        return 0;
    }
    const document::ParamValue value = found->second.value_at({});
    double number = 0;
    if (const auto* b = std::get_if<bool>(&value.value)) {
        number = *b ? 1 : 0;
    } else if (const auto* n = std::get_if<double>(&value.value)) {
        number = std::round(*n);
    }
    // This must come before the clamp, which passes NaN through; converting NaN to an integer is
    // undefined.
    if (std::isnan(number)) {
        return 0;
    }
    // Lies just inside the 64-bit range, about 9.22e18, so the conversion is defined even for
    // 1e300.
    constexpr double kLimit = 9.2e18;
    return static_cast<std::int64_t>(std::clamp(number, -kLimit, kLimit));
}

// Draws the two clips that meet at the cut as compositions of their own and joins them in one
// layer, whose progress is fixed for this frame's time. The caller has checked that the transition
// is active and longer than zero.
Layer transition_layer(RenderContext& context, const document::Sequence& sequence, const document::Track& track,
                       const document::Transition& transition, Rational start, Rational time,
                       std::uint32_t width, std::uint32_t height, std::uint8_t depth) {
    const document::Clip* outgoing = nullptr;
    const document::Clip* incoming = nullptr;
    // The times are compared exactly, and the first enabled clip on each side counts. A side
    // without a clip stays null and becomes an empty composition.
    for (const auto& clip : *track.clips) {
        if (!clip->enabled) {
            continue;
        }
        if (!outgoing && clip->end() == transition.at) {
            outgoing = &clip.get();
        }
        if (!incoming && clip->start == transition.at) {
            incoming = &clip.get();
        }
    }
    TransitionSource source;
    // Ids are taken in this order: the layers of `from`, those of `to`, then the transition
    // itself. With one colour clip on each side these are 1, 2 and 3.
    source.from = one_clip_composition(width, height, sequence, context, time, depth, outgoing);
    source.to = one_clip_composition(width, height, sequence, context, time, depth, incoming);

    Layer layer;
    layer.id = context.take_id();
    layer.name = "transition";

    CompositeTransition& kind = source.transition;
    double wipe_angle = 180;
    // The direction is set for every kind, but only a wipe uses the angle. The 180 set above
    // belongs to Left, which also takes 0 and every number not listed.
    switch (direction_setting(transition.params)) {
        case 1:
            kind.direction = TransitionDirection::Right;
            wipe_angle = 0;
            break;
        case 2:
            kind.direction = TransitionDirection::Up;
            wipe_angle = 270;
            break;
        case 3:
            kind.direction = TransitionDirection::Down;
            wipe_angle = 90;
            break;
        default:
            kind.direction = TransitionDirection::Left;
            break;
    }
    switch (transition.kind.code) {
        case Code::dip_to_black:
            kind.kind = TransitionKind::DipToColor;
            kind.values = {0, 0, 0, 1};
            break;
        case Code::dip_to_white:
            kind.kind = TransitionKind::DipToColor;
            kind.values = {1, 1, 1, 1};
            break;
        case Code::wipe:
            kind.kind = TransitionKind::Wipe;
            kind.values = {wipe_angle, 8, 0, 0};
            break;
        case Code::slide:
            kind.kind = TransitionKind::Slide;
            break;
        case Code::push:
            kind.kind = TransitionKind::Push;
            break;
        case Code::iris:
            kind.kind = TransitionKind::Iris;
            kind.values = {12, 0, 0, 0};
            break;
        case Code::zoom:
            kind.kind = TransitionKind::Zoom;
            break;
        case Code::cross_dissolve:
        case Code::cross_fade:
        // A kind with no case of its own is drawn as a cross dissolve.
        case Code::other:
            kind.kind = TransitionKind::CrossDissolve;
            break;
    }
    // The subtraction is exact and only the quotient is rounded: a one-second transition that
    // starts at 1.5 s is at 0.25 at 1.75 s.
    const double progress = (time - start).to_seconds() / transition.duration.to_seconds();
    source.progress = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
    layer.source = std::move(source);
    return layer;
}

// Makes the text layer of one caption. Its start and end keep their defaults, which do not bound
// it, so the caller has to pick the captions that show at the time.
Layer caption_layer(RenderContext& context, const document::Caption& caption,
                    const document::CaptionStyle& style, std::uint32_t width, std::uint32_t height) {
    Layer layer;
    layer.id = context.take_id();
    layer.name = "caption";
    // The style's size is a percentage of the output height: 5 at 1,080 rows gives 54. All other
    // lengths derive from it and so follow the scale.
    const double size = style.size * height / 100;
    const auto lines = static_cast<double>(shown_lines(caption.text));
    compositor::model::AnimatedText text;
    text.text = caption.text;
    text.family = "Helvetica Neue";
    text.weight = 600;
    text.italic = false;
    text.align = 1;
    text.size = size;
    text.tracking = 0.0;
    const auto colour = [](const document::CaptionStyle::Color& c) {
        return AnimatedColor(compositor::animation::Rgba{c[0], c[1], c[2], c[3]});
    };
    text.fill = colour(style.color);
    text.visible = 1.0;
    // A caption gets a box or an outline, never both.
    if (style.boxed) {
        text.background = std::pair{colour(style.box_color), 0.3 * size};
    } else {
        text.outline = std::pair{AnimatedColor(compositor::animation::Rgba{0, 0, 0, 0.85}),
                                 compositor::animation::AnimatedScalar(0.06 * size)};
    }
    layer.source = compositor::model::TextSource{std::move(text)};
    // Each line after the first raises the text by 1.2 sizes, so that longer captions grow
    // upwards. At 1,080 rows and size 54 one line sits at 972 and two at 972 - 64.8 = 907.2.
    layer.position = Vec2{width * 0.5, 0.9 * height - 1.2 * size * (lines - 1)};
    return layer;
}

}  // namespace

// Rounds first, then clears the lowest bit: 3839 at 0.5 is 1919.5, rounds to 1920 and stays; 1921
// at 1 becomes 1920. NaN counts as 0 and the clamp keeps the conversion in range, as a double
// outside it has no defined result.
std::uint32_t output_side(std::uint32_t sequence_side, double scale) {
    const double scaled = std::round(static_cast<double>(sequence_side) * scale);
    const double clamped = std::isnan(scaled) ? 0.0 : std::clamp(scaled, 0.0, 4'294'967'295.0);
    const auto side = static_cast<std::uint32_t>(clamped);
    return side < 17 ? 16 : (side & ~std::uint32_t{1});
}

Composition build_sequence_composition(RenderContext& context, const document::Sequence& sequence, Rational time,
                                       std::uint8_t depth) {
    const std::uint32_t width = output_side(sequence.video.width, context.scale);
    const std::uint32_t height = output_side(sequence.video.height, context.scale);
    Composition comp = empty_composition(sequence, width, height);
    // At most a layer a track; growing the list would copy every layer made so far.
    comp.layers.reserve(sequence.video_tracks->size());

    for (const auto& track : *sequence.video_tracks) {
        // Tested before every track, at each nesting level, so a build past the limit unwinds
        // quickly and keeps the layers it has.
        if (context.layers_exhausted()) {
            break;
        }
        if (track->muted) {
            continue;
        }
        bool transitioned = false;
        // The first active transition in the list wins and replaces the track's clip. Its span is
        // half open, and one of zero length is never active.
        for (const auto& transition : *track->transitions) {
            const Rational start = transition->start().start;
            if (transition->duration.numerator > 0 && start <= time && time < start + transition->duration) {
                comp.layers.push_back(
                    transition_layer(context, sequence, *track, *transition, start, time, width, height, depth));
                transitioned = true;
                break;
            }
        }
        if (transitioned) {
            continue;
        }
        const auto* clip = track->clip_at(time);
        if (clip && (*clip)->enabled) {
            // Passes the sequence's own size as well as the scaled output size.
            if (auto layer = build_clip_layer(context, sequence.video.width, sequence.video.height, **clip, time,
                                              width, height, depth)) {
                comp.layers.push_back(std::move(*layer));
            }
        }
    }

    // A start converted to seconds may land just after `time`; the layer must still show.
    const double now = time.to_seconds();
    for (Layer& layer : comp.layers) {
        if (std::isfinite(layer.start)) {
            layer.start = std::min(layer.start, now);
        }
    }
    return comp;
}

// A null clip, or one that gives no layer, still yields a composition of the full size, so a
// transition has both sides. The depth passes on unchanged, as a transition is no nested sequence.
std::shared_ptr<const Composition> one_clip_composition(std::uint32_t width, std::uint32_t height,
                                                        const document::Sequence& sequence, RenderContext& context,
                                                        Rational time, std::uint8_t depth,
                                                        const document::Clip* clip) {
    Composition comp = empty_composition(sequence, width, height);
    if (clip) {
        if (auto layer = build_clip_layer(context, sequence.video.width, sequence.video.height, *clip, time, width,
                                          height, depth)) {
            // A transition shows its clips beyond their own ends. With its real span, a clip that
            // ends at the cut would vanish for the second half.
            layer->start = -kInfinity;
            layer->end = kInfinity;
            comp.layers.push_back(std::move(*layer));
        }
    }
    return std::make_shared<const Composition>(std::move(comp));
}

namespace {

Composition frame_composition(RenderContext& context, const document::Sequence& sequence, Rational time,
                              bool captions) {
    Composition comp = build_sequence_composition(context, sequence, time, 0);
    // Set on the outermost composition only; in a nested one it would hide the tracks below.
    comp.background = std::array<double, 4>{0, 0, 0, 1};
    if (captions) {
        const document::CaptionStyle style = document::CaptionStyle::from_json(sequence);
        for (const auto& caption : *sequence.captions) {
            // Captions count towards the same limit as the track layers.
            if (context.layers_exhausted()) {
                break;
            }
            // Captions that overlap in time are all drawn, in list order, the later ones on top.
            if (caption->start <= time && time < caption->end) {
                comp.layers.push_back(caption_layer(context, *caption, style, comp.width, comp.height));
            }
        }
    }
    return comp;
}

}  // namespace

// The context lives for this one call, so ids start afresh with each frame.
Composition build_frame_composition(std::shared_ptr<const document::Project> project,
                                    const document::Sequence& sequence, Rational time,
                                    std::shared_ptr<media::cache::MediaCache> cache, double scale, bool captions,
                                    std::stop_token stop) {
    RenderContext context{std::move(project), std::move(cache), scale, 0};
    context.stop = std::move(stop);
    return frame_composition(context, sequence, time, captions);
}

// Has no stop token to pass, unlike a shown frame. The failure is looked at after the whole build,
// and the composition is then dropped in favour of the text.
std::expected<Composition, std::string> build_export_composition(std::shared_ptr<const document::Project> project,
                                                                 const document::Sequence& sequence, Rational time,
                                                                 std::shared_ptr<media::cache::MediaCache> cache,
                                                                 double scale, bool captions) {
    RenderContext context{std::move(project), std::move(cache), scale, 0};
    context.media_must_show = true;
    Composition comp = frame_composition(context, sequence, time, captions);
    if (context.failure) {
        return std::unexpected(std::move(*context.failure));
    }
    return comp;
}

std::optional<std::vector<std::uint8_t>> draw_frame(compositor::cpu::CpuCompositor& compositor,
                                                    const Composition& composition, double seconds) {
    std::uint64_t evaluations = 0;
    auto plan = Composition::resolve_at(composition, seconds, 0, evaluations);
    // The size is tested on the resolved plan, before anything is rendered, and turned into an
    // error so that both refusals share one log record and return.
    if (plan && (plan->width > compositor::model::kMaxSide || plan->height > compositor::model::kMaxSide)) {
        plan = std::unexpected(compositor::animation::CompositorError::too_large(plan->width, plan->height));
    }
    if (!plan) {
        logging::log(logging::Level::Warn, kLogTarget, "a frame could not be drawn: {}",
                     compositor::animation::to_string(plan.error()));
        return std::nullopt;
    }
    const compositor::frame::SharedFrame frame = compositor.render(*plan, 0);
    // Every byte is written: the storage of a picture let go before serves, without fresh pages
    // to fault in and zero.
    const size_t pixels = frame->channels == 0 ? 0 : frame->pixels.size() / frame->channels;
    // Four bytes for each pixel, whatever the frame's channel count: 64 x 36 pixels take 9,216
    // bytes. A frame with no channels counts as empty, which avoids a division by zero.
    return raster_core::convert::to_bgra8(*frame, raster_core::convert::bytes_to_overwrite(pixels * 4));
}

}  // namespace tavel_app::render::setup
