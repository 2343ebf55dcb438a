#include "tavel_app/export/sources/sequence_sources.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include <fmt/format.h>

#include "compositor/cpu/cpu_compositor.h"
#include "compositor/processor/processor_parts.h"
#include "platform/memory/memory.h"
#include "raster-core/convert/frame_recycling.h"
#include "tavel_app/audio/mixdown/mixdown.h"
#include "tavel_app/render/setup/clip_layer.h"
#include "tavel_app/render/setup/compositions.h"

namespace tavel_app::export_::sources {
namespace {

using compositor::model::Composition;
using settings::Rational;

class SequenceFrameSource : public pipeline::ExportFrameSource {
  public:
    SequenceFrameSource(movie::FrameSourceRequest wanted, std::shared_ptr<media::cache::MediaCache> cache)
        : wanted_(std::move(wanted)),
          project_(wanted_.document, &wanted_.document->timeline),
          cache_(std::move(cache)) {
        // The pictures an export passes through are freed on other threads than made them.
        (void)platform::memory::return_large_blocks_at_once();
    }

    std::optional<pipeline::DrawRequest> compose(uint64_t index) override {
        const auto rate = wanted_.rate;
        Rational t = wanted_.start + Rational::make(static_cast<int64_t>(index) * rate.denominator, rate.numerator);
        const document::Sequence* sequence = nullptr;
        for (const auto& s : *wanted_.document->timeline.sequences) {
            if (s->id == wanted_.sequence)
                sequence = &s.get();
        }
        if (!sequence)
            return std::nullopt;
        double sw = std::max<uint32_t>(sequence->video.width, 1);
        double sh = std::max<uint32_t>(sequence->video.height, 1);
        double scale = std::min(wanted_.width / sw, wanted_.height / sh);
        auto built =
            render::setup::build_export_composition(project_, *sequence, t, cache_, scale, wanted_.burn_captions);
        if (!built) {
            std::lock_guard lock(failure_mutex_);
            failure_ = std::move(built.error());
            return std::nullopt;
        }
        auto inner = std::make_shared<const Composition>(std::move(*built));
        return pipeline::DrawRequest{fit_to_export(std::move(inner), wanted_.width, wanted_.height), index,
                                     t.to_seconds()};
    }

    std::optional<std::string> failure() const override {
        std::lock_guard lock(failure_mutex_);
        return failure_;
    }

  private:
    movie::FrameSourceRequest wanted_;
    std::shared_ptr<const document::Project> project_;
    std::shared_ptr<media::cache::MediaCache> cache_;
    // Every frame decodes a new picture of the same size; the storage of the ones passed comes back.
    raster_core::convert::FrameRecycling recycling_;
    mutable std::mutex failure_mutex_;
    std::optional<std::string> failure_;
};

// A clip whose sound the export would mix silence for because its file cannot be decoded. A sound
// that ends before the clip's picture does (camera and phone files often carry a few frames less
// sound than picture) is no fault: the mix plays silence past its end, as the monitor does.
std::optional<std::string> missing_sound(const document::Project& project, const document::Track& track,
                                         Rational start, Rational end, media::cache::MediaCache& cache, int depth) {
    if (track.muted || depth > 8)
        return std::nullopt;
    for (const auto& shared : *track.clips) {
        const document::Clip& clip = *shared;
        if (!clip.enabled || clip.audio->mute || !(clip.start < end && start < clip.end()))
            continue;
        if (const auto* nested = clip.source.as_sequence()) {
            for (const auto& s : *project.sequences) {
                if (s->id != nested->sequence)
                    continue;
                const Rational in = clip.source_in - clip.start;
                for (const auto& inner : *s->audio_tracks) {
                    if (auto missing = missing_sound(project, *inner, document::time::max_time(start, clip.start) + in,
                                                     document::time::min_time(end, clip.end()) + in, cache, depth + 1))
                        return missing;
                }
            }
            continue;
        }
        const auto* source = clip.source.as_media();
        const document::MediaItem* item = nullptr;
        for (const auto& m : *project.media) {
            if (source && m->id == source->media)
                item = &m.get();
        }
        const bool has_sound = item && (item->kind == document::MediaKind::audio ||
                                        (item->kind == document::MediaKind::video && item->audio_channels > 0));
        if (!has_sound)
            continue;
        const std::string name = clip.name.empty() ? item->name : clip.name;
        auto sound = cache.find_audio(item->id);
        if (!sound)
            return fmt::format("the clip \"{}\" cannot be heard from {}: {}", name, item->path.string(), sound.error());
    }
    return std::nullopt;
}

// The export asks for each picture once, or a few times in a row where the sequence runs faster
// than the clip (one frame a layer): two of the largest pictures it can decode (a video item at
// the export's scale, or at the size its clips on the sequence's own tracks show it when no other
// sequence uses it, as frames are costed: four floats a pixel), or of its own size, answer those.
uint64_t pass_frame_budget(const movie::FrameSourceRequest& wanted) {
    double scale = 1.0;
    const document::Sequence* sequence = nullptr;
    for (const auto& s : *wanted.document->timeline.sequences) {
        if (s->id == wanted.sequence) {
            sequence = &s.get();
            scale = std::min(static_cast<double>(wanted.width) / std::max<uint32_t>(s->video.width, 1),
                             static_cast<double>(wanted.height) / std::max<uint32_t>(s->video.height, 1));
        }
    }
    const auto uses = [](const document::Sequence& s, uint64_t media, auto&& each) {
        for (const auto& track : *s.video_tracks) {
            for (const auto& clip : *track->clips) {
                const auto* source = clip->source.as_media();
                if (source && source->media == media)
                    each(*clip);
            }
        }
    };
    uint64_t largest = uint64_t{wanted.width} * wanted.height * 16;
    for (const auto& m : *wanted.document->timeline.media) {
        if (m->kind != document::MediaKind::video)
            continue;
        bool elsewhere = !sequence;
        for (const auto& s : *wanted.document->timeline.sequences) {
            if (&s.get() != sequence)
                uses(s.get(), m->id, [&](const document::Clip&) { elsewhere = true; });
        }
        uint32_t widest = render::setup::media_decode_width(m->width, scale);
        if (!elsewhere) {
            widest = 0;
            const uint32_t canvas_w = render::setup::output_side(sequence->video.width, scale);
            const uint32_t canvas_h = render::setup::output_side(sequence->video.height, scale);
            uses(*sequence, m->id, [&](const document::Clip& clip) {
                widest = std::max(widest,
                                  render::setup::shown_decode_width(m->width, m->height, scale, clip, canvas_w, canvas_h));
            });
        }
        const double w = std::min<double>(widest, 8192.0);
        const double h = std::min(std::ceil(w * m->height / std::max<uint32_t>(m->width, 1)), 8192.0);
        largest = std::max(largest, static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 16);
    }
    return 2 * largest;
}

}  // namespace

std::shared_ptr<const Composition> fit_to_export(std::shared_ptr<const Composition> inner, uint32_t width,
                                                 uint32_t height) {
    if (inner->width == width && inner->height == height)
        return inner;
    Composition outer;
    outer.width = width;
    outer.height = height;
    outer.frame_rate = inner->frame_rate;
    outer.shutter_angle = 180;
    outer.shutter_phase = -90;
    outer.motion_blur_samples = 16;
    compositor::model::Layer layer;
    layer.anchor = compositor::animation::Vec2{inner->width / 2.0, inner->height / 2.0};
    layer.position = compositor::animation::Vec2{width / 2.0, height / 2.0};
    // Sides that differ only by the rounding to even sizes are stretched: bars a pixel wide
    // would show at the edges of every frame.
    const auto near = [](uint32_t a, uint32_t b) { return (a > b ? a - b : b - a) <= 2; };
    if (near(inner->width, width) && near(inner->height, height))
        layer.scale = compositor::animation::Vec2{static_cast<double>(width) / std::max(inner->width, 1u),
                                                  static_cast<double>(height) / std::max(inner->height, 1u)};
    layer.source = compositor::model::CompSource{inner};
    layer.id = 1;
    outer.layers.push_back(std::move(layer));
    return std::make_shared<const Composition>(std::move(outer));
}

decltype(movie::ExportSources::sound) sequence_mix(std::shared_ptr<media::cache::MediaCache> cache) {
    return [cache = std::move(cache)](const document::Document& document, const document::Sequence& sequence,
                                      uint32_t rate, Rational start, Rational end,
                                      const std::function<bool(float)>& progress)
               -> std::expected<sound::ExportSound, common::audio_core::AudioError> {
        for (const auto& track : *sequence.audio_tracks) {
            if (auto missing = missing_sound(document.timeline, *track, start, end, *cache, 0))
                return std::unexpected(common::audio_core::AudioError::invalid(std::move(*missing)));
        }
        // Mixed a block at a time, an hour of sound held whole would be 1.4 GB; and on a thread of
        // its own a few seconds ahead of the encoder, its stretched sounds made as it goes, so the
        // sound is made beside the pictures instead of before and between them. The clip sounds
        // rendered on their own are made here.
        auto stream = audio::mixdown::open_sequence_mix(document.timeline, *sequence.video_tracks,
                                                        *sequence.audio_tracks, *cache, rate, std::pair{start, end},
                                                        true);
        if (!stream)
            return std::unexpected(stream.error());
        if (!progress(1.0f))
            return std::unexpected(common::audio_core::AudioError::cancelled());
        auto mix = std::make_shared<audio::mixdown::MixStream>(std::move(*stream));
        mix->run_ahead();
        const uint64_t frames = mix->frames();
        return sound::ExportSound(rate, 2, frames, [mix](uint64_t n, std::span<float* const> channels) {
            mix->read(n, channels);
        });
    };
}

decltype(movie::ExportSources::frames) sequence_frames(std::shared_ptr<media::cache::MediaCache> cache) {
    return [cache = std::move(cache)](const movie::FrameSourceRequest& wanted)
               -> std::shared_ptr<pipeline::ExportFrameSource> {
        return std::make_shared<SequenceFrameSource>(wanted, cache->for_one_pass(pass_frame_budget(wanted)));
    };
}

movie::ExportSources sequence_sources(std::shared_ptr<media::cache::MediaCache> cache) {
    movie::ExportSources sources;
    sources.frames = sequence_frames(cache);
    sources.sound = sequence_mix(std::move(cache));
    return sources;
}

still::StillFrameDrawer sequence_still(std::shared_ptr<media::cache::MediaCache> cache) {
    return [cache = std::move(cache)](const document::Document& document, const document::Sequence& sequence,
                                      Rational time) -> std::expected<still::DrawnFrame, std::string> {
        // The document outlives the call; the project is only borrowed for it.
        std::shared_ptr<const document::Project> project(std::shared_ptr<const document::Project>{},
                                                         &document.timeline);
        auto composition = render::setup::build_export_composition(project, sequence, time, cache, 1.0, false);
        if (!composition)
            return std::unexpected(std::move(composition.error()));
        compositor::cpu::CpuCompositor compositor(compositor::processor::processor_parts());
        auto bytes = render::setup::draw_frame(compositor, *composition, time.to_seconds());
        if (!bytes)
            return std::unexpected(std::string());
        return still::DrawnFrame{composition->width, composition->height, std::move(*bytes)};
    };
}

}  // namespace tavel_app::export_::sources
