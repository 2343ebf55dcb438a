#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "common/audio_core/audio_buffer.h"
#include "common/audio_core/audio_error.h"
#include "audio/graph/graph.h"
#include "audio/session/session.h"
#include "document/project.h"
#include "tavel_app/media/cache/media_cache.h"

// A sequence as a mix session, its clip sounds, and its whole mix in memory for export and speech
// transcription.
namespace tavel_app::audio::mixdown {

using common::audio_core::AudioBuffer;
using common::audio_core::AudioError;
using ::audio::graph::SoundTable;
using ::audio::session::AudioSession;
using document::time::Rational;

// A clip whose sound is rendered on its own: one at a speed the session's stretch and pitch cannot
// express.
struct ClipJob {
    // (clip id XOR depth << 48) with bit 62 set; stands in the session for a media id.
    uint64_t key = 0;
    // The clip with the start, duration and in-point of the part that sounds.
    document::Clip clip;
    uint64_t media = 0;
    // The pieces of a clip cut apart that continue each other (the same media at the same speed,
    // touching on the timeline and in the source) as one clip without keys: its sound is made
    // once, and each piece takes its own frames of it, so a cut is not heard. A piece alone is
    // its own run.
    document::Clip run;
};

struct MixBuild {
    AudioSession session;
    std::vector<uint64_t> media_ids;
    std::vector<ClipJob> clip_jobs;
    std::vector<uint64_t> source_tracks;
};

using TrackList = std::span<const document::Shared<document::Track>>;

// round(t x rate) computed exactly, halves up; negative times give 0.
uint64_t frames_of(Rational t, uint32_t rate);

// How long a media item's decoded sound lasts (zero when it has none), or nothing when unknown.
using SoundLengths = std::function<std::optional<Rational>(uint64_t media)>;

// The lengths of the sounds the cache decodes; it must outlive the function.
SoundLengths decoded_lengths(media::cache::MediaCache& cache);

// The session of a sequence's audio tracks at a rate: one stereo track per audio track, no buses.
// Crossfade handles end where the sound does, by `sound_lengths`, else by the item's duration.
MixBuild build_mix_session(const document::Project& project, TrackList audio_tracks, uint32_t rate,
                           const SoundLengths& sound_lengths = {});

// Puts the decoded sound of every media id into the table and renders every clip job into it,
// reusing rendered sounds kept in the media cache.
void stretch_clip_audio(const MixBuild& build, media::cache::MediaCache& cache, SoundTable& sounds);

// The track's audio effects from its kept settings ("effects"): the first eight, or none when the
// list does not read whole.
std::vector<::audio::effects::AudioEffect> audio_effects_from_params(const json::Object& settings);

// n frames of two channels read from source position P (over a span L when reversed) in steps of
// `step`; positions past the source are silence. A mono source feeds both channels.
std::array<std::vector<float>, 2> read_varispeed(std::span<const std::vector<float>> source, double position,
                                                 double span, double step, uint64_t frames, bool reverse);

// Called with the share done (0..1); false cancels.
using Progress = std::function<bool(float)>;

// The sequence's mix between range start and end (the whole sequence without a range) at the
// rate, made block by block as it is read: the samples of mix_sequence_to_memory, a block of the
// graph in memory at a time.
class MixStream {
  public:
    MixStream(MixStream&&) noexcept;
    MixStream& operator=(MixStream&&) noexcept;
    ~MixStream();

    uint32_t rate() const { return rate_; }
    // Frames of each of the two channels, from start to end.
    uint64_t frames() const { return span_; }
    // Frames the graph has made, its latency included: frames() + latency once all is read.
    uint64_t rendered() const { return rendered_; }
    uint64_t rendered_total() const { return span_ + latency_; }

    // The next `n` frames (no more than are left; past the end is silence) into two channels.
    void read(uint64_t n, std::span<float* const> channels);

    // From now on the mix is made on a thread of its own, up to a few seconds ahead of what is
    // read, so that a reader making pictures between reads does not wait for it: the same samples,
    // made beside the reader's work. The stream must not be moved afterwards.
    void run_ahead();

  private:
    friend std::expected<MixStream, AudioError> open_sequence_mix(const document::Project&, TrackList, TrackList,
                                                                  media::cache::MediaCache&, uint32_t,
                                                                  std::optional<std::pair<Rational, Rational>>, bool);
    struct Ahead;
    MixStream();
    void render_block();
    // read() on the calling thread.
    void read_here(uint64_t n, std::span<float* const> channels);

    // The graph reads the table's sounds; both live as long as the stream.
    std::unique_ptr<SoundTable> sounds_;
    std::unique_ptr<::audio::graph::AudioGraph> graph_;
    uint32_t rate_ = 0;
    uint64_t first_ = 0;    // timeline frame of the first frame made
    uint64_t span_ = 0;
    uint64_t latency_ = 0;  // frames made before the first one read
    uint64_t rendered_ = 0;
    uint64_t taken_ = 0;    // frames of the graph's output used (or skipped) so far
    std::array<std::vector<float>, 2> block_;
    uint64_t block_start_ = 0;  // in frames made
    uint64_t block_frames_ = 0;
    std::unique_ptr<Ahead> ahead_;
};

// The stream of a sequence's mix, compiled (any error of compilation). With `grow`, stretched
// sounds are still being made when it returns and each block waits for what it plays: for a
// stream that runs ahead beside other work, the same samples without the wait up front.
std::expected<MixStream, AudioError> open_sequence_mix(const document::Project& project, TrackList video_tracks,
                                                       TrackList audio_tracks, media::cache::MediaCache& cache,
                                                       uint32_t rate,
                                                       std::optional<std::pair<Rational, Rational>> range,
                                                       bool grow = false);

// The sequence's sound between range start and end (the whole sequence without a range) as two
// channels at the rate. Limit "too much audio to hold in memory" beyond 750,000,000 frames or the
// memory the system can give; Cancelled when progress says stop; any error of compilation.
std::expected<AudioBuffer, AudioError> mix_sequence_to_memory(const document::Project& project, TrackList video_tracks,
                                                              TrackList audio_tracks, media::cache::MediaCache& cache,
                                                              uint32_t rate,
                                                              std::optional<std::pair<Rational, Rational>> range,
                                                              const Progress& progress);

}  // namespace tavel_app::audio::mixdown
