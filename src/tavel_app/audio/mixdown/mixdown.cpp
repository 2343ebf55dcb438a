#include "tavel_app/audio/mixdown/mixdown.h"

#include <cmath>
#include <string>

#include "document/time/frame_rate.h"
#include "platform/memory/memory.h"

namespace tavel_app::audio::mixdown {
namespace {

constexpr uint64_t kBlock = 4096;
constexpr uint64_t kMaxFrames = 750'000'000;

}  // namespace

uint64_t frames_of(Rational t, uint32_t rate) {
    if (t.numerator <= 0) return 0;
    return static_cast<uint64_t>(document::time::time_to_frame({rate, 1}, t, true));
}

std::expected<AudioBuffer, AudioError> mix_sequence_to_memory(const document::Project& project, TrackList video_tracks,
                                                              TrackList audio_tracks, media::cache::MediaCache& cache,
                                                              uint32_t rate,
                                                              std::optional<std::pair<Rational, Rational>> range,
                                                              const Progress& progress) {
    MixBuild build = build_mix_session(project, audio_tracks, rate);
    SoundTable sounds;
    stretch_clip_audio(build, cache, sounds);

    Rational start{}, end{};
    if (range) {
        start = document::time::max_time(range->first, Rational{});
        end = range->second;
    } else {
        for (TrackList tracks : {video_tracks, audio_tracks})
            for (const auto& track : tracks) end = document::time::max_time(end, track->end());
    }
    const uint64_t s = frames_of(start, rate);
    const uint64_t e = std::max(frames_of(end, rate), s == UINT64_MAX ? s : s + 1);

    auto graph = ::audio::graph::compile_session(build.session, sounds, rate, kBlock);
    if (!graph) return std::unexpected(graph.error());
    const uint64_t span = e - s;
    const auto too_much = [] { return std::unexpected(AudioError::limit("too much audio to hold in memory")); };
    if (span > kMaxFrames) return too_much();
    const uint64_t frames = span + graph->latency;
    // Two channels of 32-bit samples; refusing beats ending the program with the user's work.
    if (auto available = platform::memory::available_memory(); available && frames * 2 * sizeof(float) > *available) return too_much();

    std::vector<std::vector<float>> out(2, std::vector<float>(frames, 0.0f));
    std::array<float*, 2> outputs{out[0].data(), out[1].data()};
    for (uint64_t done = 0; done < frames;) {
        const uint64_t n = std::min(kBlock, frames - done);
        ::audio::graph::Mixer::render(*graph, s + done, n, outputs, done);
        // As the live engine does: a sample the mix could not make finite is silence.
        for (auto& channel : out)
            for (uint64_t i = done; i < done + n; ++i)
                if (!std::isfinite(channel[i])) channel[i] = 0.0f;
        done += n;
        if (progress && !progress(static_cast<float>(static_cast<double>(done) / frames)))
            return std::unexpected(AudioError::cancelled());
    }
    for (auto& channel : out) channel.erase(channel.begin(), channel.begin() + graph->latency);
    return AudioBuffer::make(std::move(out), rate);
}

}  // namespace tavel_app::audio::mixdown
