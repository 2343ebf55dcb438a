/*
 * Turns one timeline clip into a compositor layer for a given time. build_clip_layer picks a
 * branch by the kind of source: media, colour and nested sequences each produce a Content, which
 * finish combines with effects, masks and the transform, while adjustment and title clips return
 * their layer directly. Two clocks run through it: local time, counted from the clip's start,
 * drives effects, and source time, from clip_source_time, selects the picture or the moment in a
 * nested sequence. The RenderContext is shared by the whole build and carries the project, cache,
 * scale, layer ids and the first failure, so an empty result means the clip simply adds no layer.
 */
#include "tavel_app/render/setup/clip_layer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "compositor/animation/mask.h"
#include "raster-core/convert/content_hash.h"
#include "raster-core/convert/frame_recycling.h"
#include "raster-core/convert/srgb.h"
#include "document/time/frame_rate.h"
#include "tavel_app/cutout/cutout.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"
#include "tavel_app/render/effect_ops/effect_ops.h"
#include "tavel_app/render/keyframes/keyframes.h"
#include "tavel_app/render/setup/compositions.h"

namespace tavel_app::render::setup {

namespace {

using compositor::animation::AnimatedMask;
using compositor::model::Layer;
using compositor::model::LayerEffect;
using document::ClipSource;
using document::time::Rational;
using raster_core::frame::LinearFrame;

// The largest std::uint32_t as a double.
constexpr double kMaxWide = 4'294'967'295.0;

// What a media, colour or nested branch hands to the common tail.
struct Content {
    // width and height are the size of the pixels actually handed over; native_width and
    // native_height are the size of the item or sequence they stand for. The transform needs both,
    // because a picture may be decoded smaller than its item. offset is in seconds and replaces
    // the one from clip_defaults.
    compositor::model::AnimatedSource source;
    std::string name;
    double width = 0;
    double height = 0;
    double native_width = 1;
    double native_height = 1;
    double offset = 0;
    // The scale effects take when it is not the context's: a media picture decoded smaller.
    std::optional<double> effect_scale;
};

// Sets what the clip alone decides. The offset is the clip's start, which an adjustment layer
// keeps and finish overwrites.
Layer clip_defaults(const document::Clip& clip) {
    Layer layer;
    layer.start = clip.start.to_seconds();
    layer.end = clip.end().to_seconds();
    layer.offset = clip.start.to_seconds();
    layer.blend = blend_mode_of(clip.blend);
    return layer;
}

}  // namespace

// Rounds up and keeps the result within 16 to 8192: 1920 at scale 0.5 gives 960, 10 at scale 1
// gives 16. NaN has to be caught first, since std::clamp would let it through and converting it to
// an integer is undefined.
std::uint32_t media_decode_width(std::uint32_t media_width, double scale) {
    const double wanted = std::ceil(std::max<double>(media_width, 1) * scale);
    const double clamped = std::isnan(wanted) ? 0.0 : std::clamp(wanted, 0.0, kMaxWide);
    return static_cast<std::uint32_t>(std::clamp(clamped, 16.0, 8192.0));
}

// Picks a smaller decode width when the clip never shows the picture at full size. For 3840 × 2160
// media on a 1920 × 1080 canvas with the clip at 70 percent, shown is 3840 * 0.5 * 0.7 = 1344,
// which leaves 2 whole blocks and a width of 1920. Whenever the shown size cannot be bounded, it
// falls back to the full width.
std::uint32_t shown_decode_width(std::uint32_t media_width, std::uint32_t media_height, double scale,
                                 const document::Clip& clip, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t full = media_decode_width(media_width, scale);
    if (media_width == 0 || media_height == 0) {
        return full;
    }
    // The largest scale the clip reaches; bezier keys may pass beyond their values.
    double most = 0;
    const auto take = [&most](const document::ParamValue& value) {
        const auto n = keyframes::finite_number(value);
        // The sign is dropped because a mirrored clip is just as large. A value that is not a
        // finite number makes the maximum infinite, which no later key can lower, so the check on
        // shown returns the full width.
        most = n ? std::max(most, std::fabs(*n) / 100) : std::numeric_limits<double>::infinity();
    };
    // The static value counts only when there are no keys; otherwise the keys alone set the range.
    if (clip.transform->scale.keys.empty()) {
        take(clip.transform->scale.value);
    }
    for (const document::Keyframe& key : clip.transform->scale.keys) {
        take(key.value);
        if (key.interpolation == document::Interpolation::bezier) {
            return full;
        }
    }
    const double fit = std::min(static_cast<double>(width) / media_width, static_cast<double>(height) / media_height);
    const double shown = static_cast<double>(media_width) * fit * most;
    // Written as a negated comparison so that NaN also lands here. A scale of 0 does too, which
    // avoids dividing by zero below.
    if (!(shown >= 1.0) || !std::isfinite(shown)) {
        return full;
    }
    // Shrunk by whole blocks only, so that every decoded pixel averages the same number of source
    // pixels; the compositor filters what remains.
    const double blocks = std::floor(static_cast<double>(media_width) / shown);
    // Below two source pixels per decoded pixel there is no whole block to shrink by.
    if (blocks < 2) {
        return full;
    }
    const double decoded = std::ceil(static_cast<double>(media_width) / blocks);
    // The full width stays the upper limit, so a low context scale is still honoured when it asks
    // for less than the block size gives.
    return std::min(full, static_cast<std::uint32_t>(std::max(decoded, 16.0)));
}

namespace {

// Finds the item, fetches its picture at the reduced width and applies the people cutout if the
// clip has one. Every early return drops the layer; only a missing picture can also leave a
// message in context.failure.
std::optional<Content> media_content(RenderContext& context, const document::Clip& clip, std::uint64_t media_id,
                                     Rational time, Rational local, std::uint32_t canvas_width,
                                     std::uint32_t canvas_height) {
    if (!context.project || !context.cache) {
        return std::nullopt;
    }
    const document::MediaItem* item = nullptr;
    for (const auto& m : *context.project->media) {
        if (m->id == media_id) {
            item = &m.get();
            break;
        }
    }
    if (!item) {
        return std::nullopt;
    }
    // This width also sets effect_scale below, so effects shrink with the picture: 3840-wide media
    // at context scale 1 but decoded 960 wide gives 1 * 960 / 3840 = 0.25.
    const std::uint32_t width =
        shown_decode_width(item->width, item->height, context.scale, clip, canvas_width, canvas_height);
    const Rational source = clip_source_time(clip, time);
    std::optional<media::picture::MediaPicture> picture;
    std::string missing;
    switch (item->kind) {
        case document::MediaKind::video: {
            // There are three outcomes: a picture, an error with text, which is a fault, and an
            // empty error, which means no picture at this time and needs the duration check below.
            auto found = context.cache->find_video_frame(media_id, item->rate, source, width, context.stop);
            if (found) {
                picture = std::move(*found);
            } else if (!found.error().empty()) {
                missing = found.error();
            } else {
                // Nothing at the time is a fault only where the item says it has a picture: the
                // stream may end up to a frame before the recorded duration.
                const document::time::FrameRate rate =
                    item->rate && item->rate->numerator > 0 && item->rate->denominator > 0
                        ? *item->rate
                        : document::time::FrameRate{30, 1};
                // One frame lasts the inverse of the rate. At 30 frames per second and a duration
                // of 10 s, a gap at 5 s is reported, while one at 9.98 s is not, because 9.98 +
                // 0.033 passes the end.
                const Rational one = Rational::make(rate.denominator, rate.numerator);
                if (source + one < item->duration) {
                    missing = fmt::format("the file has no picture at {:.3f} s", source.to_seconds());
                }
            }
            break;
        }
        case document::MediaKind::image:
            picture = context.cache->still(media_id, width);
            if (!picture) {
                missing = "the picture could not be read";
            }
            break;
        // Audio has nothing to show, so it leaves before any failure can be recorded.
        case document::MediaKind::audio:
            return std::nullopt;
    }
    // Only the first failure is kept, so later clips do not overwrite the message.
    if (!missing.empty() && context.media_must_show && !context.failure) {
        context.failure = fmt::format("the clip \"{}\" cannot be shown from {}: {}",
                                      clip.name.empty() ? item->name : clip.name, item->path.string(), missing);
    }
    if (!picture || !picture->pixels) {
        return std::nullopt;
    }
    const std::vector<float> strengths = catalogue::cutout_strengths(*clip.effects, local);
    if (!strengths.empty()) {
        std::int64_t frame = 0;
        // Items without a rate use frame 0, and source times before the start are held at zero.
        if (item->rate) {
            frame = document::time::time_to_frame(*item->rate, source.is_negative() ? Rational{} : source, false);
        }
        // The pixels must be filled before they are copied. The cutout then works on the copy,
        // leaving the picture that came from the cache unchanged.
        raster_core::convert::fill_if_pending(picture->pixels);
        LinearFrame copy = *picture->pixels;
        apply_people_cutout(media_id, frame, strengths, copy);
        // The pixels have changed, so they need a new hash; the old one would identify the picture
        // before the cutout.
        auto hashed = raster_core::convert::content_hash(std::move(copy));
        if (!hashed) {
            return std::nullopt;
        }
        picture = std::move(*hashed);
    }
    Content content;
    content.width = static_cast<double>(picture->pixels->width);
    content.height = static_cast<double>(picture->pixels->height);
    content.native_width = std::max<std::uint32_t>(item->width, 1);
    content.native_height = std::max<std::uint32_t>(item->height, 1);
    // Effects measure in pixels of the picture at the context's scale.
    content.effect_scale = context.scale * width / media_decode_width(item->width, context.scale);
    content.source = compositor::model::PixelsSource{picture->pixels, picture->content_hash};
    content.name = clip.name;
    content.offset = clip.start.to_seconds();
    return content;
}

// A matte is a solid of the layer's size: no picture is made or hashed while building, whatever
// the number of mattes; the compositor fills it when drawing.
std::optional<Content> colour_content(const document::Clip& clip, const std::array<float, 4>& colour,
                                      std::uint32_t sequence_width, std::uint32_t sequence_height, std::uint32_t width,
                                      std::uint32_t height) {
    if (width > raster_core::convert::kMaxFrameSide || height > raster_core::convert::kMaxFrameSide) {
        return std::nullopt;
    }
    // A NaN alpha becomes fully transparent, as std::clamp would pass it on.
    const float alpha = std::isnan(colour[3]) ? 0.0f : std::clamp(colour[3], 0.0f, 1.0f);
    // Colour is made linear first and then multiplied by alpha, which itself is not converted:
    // white at alpha 0.5 becomes 0.5 in all four channels.
    const std::array<float, 4> pixel = {raster_core::convert::srgb_to_linear(colour[0]) * alpha,
                                        raster_core::convert::srgb_to_linear(colour[1]) * alpha,
                                        raster_core::convert::srgb_to_linear(colour[2]) * alpha, alpha};
    Content content;
    content.source = compositor::model::SolidSource{width, height, {}, pixel};
    content.name = clip.name;
    content.width = width;
    content.height = height;
    content.native_width = std::max<std::uint32_t>(sequence_width, 1);
    content.native_height = std::max<std::uint32_t>(sequence_height, 1);
    content.offset = clip.start.to_seconds();
    return content;
}

// Builds the other sequence as a composition of its own and uses it as the layer's source. Depth
// grows by one per level and is refused from 8 on, which ends the recursion when a sequence
// contains itself.
std::optional<Content> nested_content(RenderContext& context, const document::Clip& clip, std::uint64_t sequence_id,
                                      Rational time, std::uint8_t depth) {
    if (depth >= 8 || !context.project) {
        return std::nullopt;
    }
    const document::Sequence* nested = nullptr;
    for (const auto& s : *context.project->sequences) {
        if (s->id == sequence_id) {
            nested = &s.get();
            break;
        }
    }
    if (!nested) {
        return std::nullopt;
    }
    const Rational source = clip_source_time(clip, time);
    const Rational nested_time = source.is_negative() ? Rational{} : source;
    auto comp = std::make_shared<const Composition>(
        build_sequence_composition(context, *nested, nested_time, static_cast<std::uint8_t>(depth + 1)));
    Content content;
    // The sizes are read before comp is moved into the source, after which the pointer is empty.
    content.width = comp->width;
    content.height = comp->height;
    content.native_width = nested->video.width;
    content.native_height = nested->video.height;
    content.source = compositor::model::CompSource{std::move(comp)};
    // Chosen so that time minus offset is the nested time: at 12 s showing nested second 3, the
    // offset is 9. The clip's start would not do once speed or a trimmed start is involved.
    content.offset = time.to_seconds() - nested_time.to_seconds();
    return content;
}

Layer finish(RenderContext& context, const document::Clip& clip, Content content, Rational local,
             std::uint32_t sequence_width, std::uint32_t width, std::uint32_t height) {
    std::vector<LayerEffect> ops;
    std::vector<AnimatedMask> masks;
    // Effects and masks are measured against the content's own pixels, so they use its scale where
    // it has one and the context's otherwise.
    effect_ops::build_effect_ops(*clip.effects, local, content.width, content.height,
                                 content.effect_scale ? *content.effect_scale : context.scale, ops, masks);
    Layer layer = clip_defaults(clip);
    layer.id = context.take_id();
    layer.source = std::move(content.source);
    layer.name = std::move(content.name);
    layer.offset = content.offset;
    keyframes::build_layer_transform(layer, clip, content.width, content.height, content.native_width,
                                     content.native_height, width, height, sequence_width);
    layer.effects = std::move(ops);
    for (AnimatedMask& mask : masks) {
        layer.masks.push_back(std::move(mask));
    }
    return layer;
}

// An adjustment clip has no picture, so it skips Content and finish: effects are measured on the
// canvas at the context's scale, and opacity is the only transform property read here.
Layer adjustment_layer(RenderContext& context, const document::Clip& clip, Rational local, std::uint32_t width,
                       std::uint32_t height) {
    Layer layer = clip_defaults(clip);
    layer.id = context.take_id();
    layer.adjustment = 1;
    layer.opacity = keyframes::animate_scalar(
        clip.transform->opacity,
        [](const document::ParamValue& v) -> std::optional<double> {
            const auto n = keyframes::finite_number(v);
            // Percent becomes a fraction held within 0 to 1, so 35 gives 0.35 and 150 gives 1.
            return n ? std::optional(std::clamp(*n / 100, 0.0, 1.0)) : std::nullopt;
        },
        1.0);
    // build_effect_ops needs somewhere to put masks; those of an adjustment clip are discarded.
    std::vector<AnimatedMask> unused;
    effect_ops::build_effect_ops(*clip.effects, local, width, height, context.scale, layer.effects, unused);
    return layer;
}

}  // namespace

// Negative before the clip starts.
Rational local_time(const document::Clip& clip, Rational time) {
    return time - clip.start;
}

// Maps timeline time to source time. Normal speed stays in exact rationals; in reverse it counts
// back from the end, so a source start of 2, a duration of 5 and a local time of 1 give 6.
Rational clip_source_time(const document::Clip& clip, Rational time) {
    if (!clip.time_remap && clip.speed.ratio == 1.0) {
        const Rational local = local_time(clip, time);
        return clip.speed.reverse ? clip.source_in + clip.duration - local : clip.source_in + local;
    }
    // Remapped clips always use their own mapping, and others do so within their span, both ends
    // included. Beyond it, the constant speed is extended in a straight line below.
    if (clip.time_remap || (clip.start <= time && time <= clip.end())) {
        return clip.source_time(time);
    }
    const double local = local_time(clip, time).to_seconds();
    const double ratio = clip.speed.ratio;
    const double in = clip.source_in.to_seconds();
    double seconds = 0;
    if (!clip.speed.reverse) {
        seconds = in + ratio * local;
    } else {
        // Reverse starts from the end of the source span. With a source start of 2, a ratio of 2
        // and a duration of 5, the length is 10, so local time 6 gives 2 + 10 - 12 = 0.
        const double length = ratio * clip.duration.to_seconds();
        double rounded = 0;
        if (std::isfinite(length)) {
            rounded = Rational::from_seconds(length, 1'000'000).to_seconds();
        } else if (length > 0) {
            // An infinite length cannot become a rational, so the largest 64-bit value stands in;
            // NaN leaves the length at 0.
            rounded = static_cast<double>(std::numeric_limits<std::int64_t>::max());
        }
        seconds = in + rounded - ratio * local;
    }
    // A NaN speed ratio ends up here and yields time zero.
    return std::isnan(seconds) ? Rational{} : Rational::from_seconds(seconds, 1'000'000);
}

// Forwards to the cutout module. The full qualification matters: the bare name would find this
// function again and recurse.
void apply_people_cutout(std::uint64_t media, std::int64_t source_frame, std::span<const float> strengths,
                         LinearFrame& picture) {
    ::tavel_app::cutout::apply_people_cutout(media, source_frame, strengths, picture);
}

// Maps to the number stored in Layer::blend. The numbers do not follow a regular order, so each
// mode needs its own case, and a value outside the enumeration is treated as normal.
std::uint8_t blend_mode_of(document::ClipBlend blend) {
    using B = document::ClipBlend;
    switch (blend) {
        case B::normal:
            return 1;
        case B::multiply:
            return 4;
        case B::screen:
            return 9;
        case B::overlay:
            return 13;
        case B::add:
            return 11;
        case B::lighten:
            return 8;
        case B::darken:
            return 3;
        case B::difference:
            return 20;
        case B::soft_light:
            return 14;
        case B::hard_light:
            return 15;
        case B::color:
            return 26;
        case B::luminosity:
            return 27;
    }
    return 1;
}

std::optional<Layer> build_clip_layer(RenderContext& context, std::uint32_t sequence_width,
                                      std::uint32_t sequence_height, const document::Clip& clip, Rational time,
                                      std::uint32_t width, std::uint32_t height, std::uint8_t depth) {
    // Checked before any work, so no picture is decoded for a layer that could not be added.
    if (context.layers_exhausted()) {
        return std::nullopt;
    }
    const Rational local = local_time(clip, time);
    std::optional<Content> content;
    switch (clip.source.kind()) {
        case ClipSource::Kind::Media:
            // The canvas size goes along because the decode width depends on how large the clip
            // appears on it.
            content = media_content(context, clip, clip.source.as_media()->media, time, local, width, height);
            break;
        case ClipSource::Kind::Color:
            content = colour_content(clip, clip.source.as_color()->color, sequence_width, sequence_height, width,
                                     height);
            break;
        case ClipSource::Kind::Sequence:
            content = nested_content(context, clip, clip.source.as_sequence()->sequence, time, depth);
            break;
        case ClipSource::Kind::Adjustment:
            return adjustment_layer(context, clip, local, width, height);
        case ClipSource::Kind::Title:
            return build_title_layer(context, clip, width, height, local);
    }
    // No layer id has been taken at this point for these kinds of source, since finish does that.
    if (!content) {
        return std::nullopt;
    }
    return finish(context, clip, std::move(*content), local, sequence_width, width, height);
}

}  // namespace tavel_app::render::setup
