/*
 * Builds what the monitors play and opens the output that plays it. rebuild_graph turns a job into
 * a compiled graph: it makes a mix session from the active sequence or from one source item, puts
 * the stretched sounds into a table, compiles the two together and adds the keys that tell the
 * meters what each level belongs to. The output side splits an engine into a renderer and a
 * handle. The handle stays in AudioOutput, while the renderer goes to the device callback through
 * EngineSink or, with no device, is run by advance_without_device.
 */
#include "tavel_app/editor/monitor/monitor_sound.h"

#include <algorithm>
#include <cmath>

#include "common/audio_core/frames.h"
#include "logging/log.h"
#include "tavel_app/audio/mixdown/mixdown.h"

namespace tavel_app::editor::monitor {
namespace {

namespace engine = ::audio::engine;
namespace mixdown = ::tavel_app::audio::mixdown;
namespace sound_output = ::platform::sound_output;
using sound_output::SampleFormat;

constexpr const char* kLog = "tavel_app::editor::monitor";

// The result points into the document, so it is good only while that document lives; null when no
// sequence has the active id.
const document::Sequence* active_sequence(const document::Document& d) {
    for (const auto& s : *d.timeline.sequences)
        if (s->id == d.active) return &*s;
    return nullptr;
}

const document::MediaItem* media_item(const document::Document& d, uint64_t id) {
    for (const auto& m : *d.timeline.media)
        if (m->id == id) return &*m;
    return nullptr;
}

// The source item as a session of one stereo track holding the whole item.
mixdown::MixBuild source_session(const document::MediaItem& item, uint32_t rate) {
    mixdown::MixBuild build;
    build.session = ::audio::session::AudioSession::make(rate);
    ::audio::session::MixClip clip;
    clip.media = item.id;
    // At least one frame, so an item of zero length still gives a clip; 2 s at 48000 Hz gives
    // 96000.
    clip.length = std::max<uint64_t>(common::audio_core::frames_at(item.duration.to_seconds(), rate), 1);
    clip.fade_in_shape = clip.fade_out_shape = 1;
    ::audio::session::MixTrack track;
    track.id = 1;
    track.channels = 2;
    track.clips = document::make_shared_list<::audio::session::MixClip>({clip});
    build.session.tracks = document::make_shared_list<::audio::session::MixTrack>({track});
    build.session.media = document::make_shared_list<::audio::session::MediaEntry>({{item.id}});
    // The track above took id 1.
    build.session.next_id = 2;
    // A still picture has no sound: its clip stays silent.
    if (item.kind != document::MediaKind::image) build.media_ids = {item.id};
    return build;
}

// The render half inside the device callback, in the stream's sample format.
class EngineSink final : public sound_output::OutputSink {
  public:
    EngineSink(engine::EngineRenderer renderer, sound_output::OutputConfig config)
        : config_(config), channels_(std::max<uint32_t>(config.channels, 1)) {
        // The renderer moves into exactly one of the two optionals, and fill() picks by the same
        // format, so config_ must stay as it was at construction.
        if (config.format == SampleFormat::Float32)
            float_.emplace(std::move(renderer));
        else
            integer_.emplace(std::move(renderer), channels_);
    }

    void fill(void* interleaved, size_t frames) override {
        // Spans count samples, not frames: 512 stereo frames are 1024 samples.
        const size_t n = frames * channels_;
        switch (config_.format) {
            case SampleFormat::Float32:
                engine::AudioEngine::process(*float_, std::span(static_cast<float*>(interleaved), n), channels_);
                break;
            case SampleFormat::Int32:
                integer_->write_output_i32(std::span(static_cast<int32_t*>(interleaved), n));
                break;
            case SampleFormat::Int16:
                integer_->write_output_i16(std::span(static_cast<int16_t*>(interleaved), n));
                break;
        }
    }

  private:
    sound_output::OutputConfig config_;
    size_t channels_;
    std::optional<engine::EngineRenderer> float_;
    std::optional<engine::IntegerOutput> integer_;
};

}  // namespace

// Writes to the job's sound table as it works, so two rebuilds sharing a table must not overlap.
std::optional<MonitorMix> rebuild_graph(const RebuildJob& job) {
    const document::Sequence* sequence = active_sequence(job.document);
    if (sequence == nullptr || !job.media_cache) return std::nullopt;
    // The session runs at the sequence's rate even for a source item, which keeps play_from and
    // loop_from in the same frames; output_rate matters only to the compile step.
    const uint32_t rate = sequence->audio.sample_rate;
    mixdown::MixBuild build;
    if (job.for_source) {
        const document::MediaItem* item = job.source ? media_item(job.document, job.source->media) : nullptr;
        if (item == nullptr) return std::nullopt;
        build = source_session(*item, rate);
    } else {
        build = mixdown::build_mix_session(job.document.timeline, *sequence->audio_tracks, rate,
                                           mixdown::decoded_lengths(*job.media_cache));
    }
    // With a fresh table, the next rebuild finds nothing to reuse.
    auto sounds = job.sounds ? job.sounds : std::make_shared<::audio::graph::SoundTable>();
    mixdown::stretch_clip_audio(build, *job.media_cache, *sounds);
    auto graph = ::audio::graph::compile_session(build.session, *sounds, job.output_rate, kMonitorBlock,
                                                 ::audio::graph::PlayStart{job.play_from, kMonitorLead, job.pressed, job.loop_from});
    // Comes after the compile, which still reads the table, and before the check, so a failed
    // compile trims it too.
    sounds->forget_unused();
    if (!graph) return std::nullopt;

    MonitorMix mix;
    // The order is the meaning, as a key's position names its level cell: two tracks and one bus
    // give tracks at 0 and 1, the bus at 2 and the master at 3.
    for (const auto& track : graph->tracks) mix.level_keys.push_back({LevelKey::Track, track.id});
    for (const auto& bus : *build.session.buses) mix.level_keys.push_back({LevelKey::Bus, bus->id});
    mix.level_keys.push_back({LevelKey::Master, 0});
    if (!job.for_source) {
        const auto& tracks = *build.session.tracks;
        // source_tracks runs parallel to the session's tracks; a session track beyond its end gets
        // no meter row.
        for (size_t i = 0; i < tracks.size() && i < build.source_tracks.size(); ++i)
            mix.meter_rows.push_back({LevelKey::Track, tracks[i]->id, build.source_tracks[i]});
    }
    // Moves the graph out, so graph->tracks has to be read before this.
    mix.graph = std::make_unique<::audio::graph::AudioGraph>(std::move(*graph));
    return mix;
}

AudioOutput AudioOutput::without_device(Instant now) {
    auto [renderer, handle] = engine::AudioEngine::make(kNoDeviceRate, kMonitorBlock);
    AudioOutput output(std::move(handle), kNoDeviceRate);
    output.no_device_.emplace(std::move(renderer), now);
    return output;
}

std::expected<AudioOutput, AudioError> AudioOutput::open_device(sound_output::OutputDevice& device) {
    auto choice = device.probe();
    if (!choice) return std::unexpected(choice.error());
    // The engine is made at the rate the probe chose, and the same rate is kept in the output for
    // later graphs to be compiled at.
    auto [renderer, handle] = engine::AudioEngine::make(choice->rate, kMonitorBlock);
    auto stream = device.start(*choice, std::make_unique<EngineSink>(std::move(renderer), choice->config));
    if (!stream) return std::unexpected(stream.error());
    AudioOutput output(std::move(handle), choice->rate);
    output.stream_ = std::move(*stream);
    return output;
}

void AudioOutput::advance_without_device(Instant now) {
    // Needed with a device as well. Without one, whatever the rendering below gives back waits for
    // the next call.
    engine::AudioEngine::collect_returns(handle_);
    if (no_device_) no_device_->advance(now);
}

AudioOutput open_output(sound_output::OutputDevice& device, Instant now) {
    // Checked first, so the device is not even probed when sound is disabled.
    if (sound_output::sound_disabled_by_environment()) return AudioOutput::without_device(now);
    auto opened = AudioOutput::open_device(device);
    if (opened) return std::move(*opened);
    logging::log(logging::Level::Warn, kLog, "no sound output: {}", common::audio_core::to_string(opened.error()));
    return AudioOutput::without_device(now);
}

}  // namespace tavel_app::editor::monitor
