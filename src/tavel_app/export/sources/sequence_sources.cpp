#include "tavel_app/export/sources/sequence_sources.h"

#include <algorithm>

#include "compositor/cpu/cpu_compositor.h"
#include "compositor/processor/processor_parts.h"
#include "raster-core/convert/frame_recycling.h"
#include "tavel_app/audio/mixdown/mixdown.h"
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
          cache_(std::move(cache)) {}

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
        auto inner = std::make_shared<const Composition>(
            render::setup::build_frame_composition(project_, *sequence, t, cache_, scale, wanted_.burn_captions));
        return pipeline::DrawRequest{fit_to_export(std::move(inner), wanted_.width, wanted_.height), index,
                                     t.to_seconds()};
    }

  private:
    movie::FrameSourceRequest wanted_;
    std::shared_ptr<const document::Project> project_;
    std::shared_ptr<media::cache::MediaCache> cache_;
    // Every frame decodes a new picture of the same size; the storage of the ones passed comes back.
    raster_core::convert::FrameRecycling recycling_;
};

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
        // Mixed as the encoder takes it, a block at a time: an hour of sound held whole would be
        // 1.4 GB. What takes time before the mix starts (the clip sounds) is done here.
        auto stream = audio::mixdown::open_sequence_mix(document.timeline, *sequence.video_tracks,
                                                        *sequence.audio_tracks, *cache, rate, std::pair{start, end});
        if (!stream)
            return std::unexpected(stream.error());
        if (!progress(1.0f))
            return std::unexpected(common::audio_core::AudioError::cancelled());
        auto mix = std::make_shared<audio::mixdown::MixStream>(std::move(*stream));
        const uint64_t frames = mix->frames();
        return sound::ExportSound(rate, 2, frames, [mix](uint64_t n, std::span<float* const> channels) {
            mix->read(n, channels);
        });
    };
}

decltype(movie::ExportSources::frames) sequence_frames(std::shared_ptr<media::cache::MediaCache> cache) {
    return [cache = std::move(cache)](const movie::FrameSourceRequest& wanted)
               -> std::shared_ptr<pipeline::ExportFrameSource> {
        return std::make_shared<SequenceFrameSource>(wanted, cache);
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
                                      Rational time) -> std::optional<still::DrawnFrame> {
        // The document outlives the call; the project is only borrowed for it.
        std::shared_ptr<const document::Project> project(std::shared_ptr<const document::Project>{},
                                                         &document.timeline);
        Composition composition = render::setup::build_frame_composition(project, sequence, time, cache, 1.0, false);
        compositor::cpu::CpuCompositor compositor(compositor::processor::processor_parts());
        auto bytes = render::setup::draw_frame(compositor, composition, time.to_seconds());
        if (!bytes)
            return std::nullopt;
        return still::DrawnFrame{composition.width, composition.height, std::move(*bytes)};
    };
}

}  // namespace tavel_app::export_::sources
