#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <compare>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/audio_core/audio_buffer.h"
#include "common/audio_core/audio_error.h"
#include "audio/effects/automation.h"
#include "audio/effects/effect_node.h"
#include "audio/session/session.h"
#include "audio/stretch/stretch.h"

// The compiled form of a mix session for one output rate and block size, and the mixer that
// renders it. Compilation allocates everything; rendering allocates nothing and takes no lock.
namespace audio::graph {

using common::audio_core::AudioBuffer;
using common::audio_core::AudioError;
using effects::AutomationCurve;
using effects::EffectSlot;
using session::AudioSession;
using session::MixRole;

using SharedSound = std::shared_ptr<const AudioBuffer>;

// A derived sound and, for one made in the background, what makes it (kept alive by `sound`).
struct DerivedSound {
    SharedSound sound;
    const stretch::GrowingStretch* growing = nullptr;
};

// The sounds a compilation reads (decoded, by media id) and the resampled, stretched and
// transposed ones it makes from the part of a source a clip plays, kept for the next compilation.
// A table kept across compilations (the monitor's) drops what the last one did not use.
class SoundTable {
  public:
    struct DerivedKey {
        uint64_t media = 0;
        uint64_t stretch_bits = 0;
        uint32_t rate = 0;
        uint32_t pitch_bits = 0;
        // The source frames the sound was made from (backwards when reversed).
        uint64_t first = 0;
        uint64_t end = 0;
        bool reverse = false;
        friend auto operator<=>(const DerivedKey&, const DerivedKey&) = default;
    };

    // Replaces the id's decoded sound and forgets every sound derived from it; the same sound
    // again keeps them.
    void put_decoded(uint64_t media, SharedSound sound);
    const SharedSound* decoded(uint64_t media);
    bool has_decoded(uint64_t media) const { return decoded_.contains(media); }

    const DerivedSound* derived(const DerivedKey& key);
    void put_derived(const DerivedKey& key, DerivedSound sound);
    size_t derived_count() const { return derived_.size(); }

    // Forgets every sound neither put nor looked up since the last call.
    void forget_unused();

  private:
    struct Entry {
        SharedSound sound;
        uint64_t round = 0;
    };
    std::map<uint64_t, Entry> decoded_;
    struct DerivedEntry {
        DerivedSound sound;
        uint64_t round = 0;
    };
    std::map<DerivedKey, DerivedEntry> derived_;
    uint64_t round_ = 0;
};

// Peak and RMS meters per track, per bus and for the master, shared with the interface: peaks
// rise by an atomic maximum on the float's bits and are read by exchanging them with 0; RMS values
// are plain stores.
class LevelCells {
  public:
    explicit LevelCells(size_t cells) : peaks_(cells * 2), rms_(cells * 2) {}

    size_t size() const { return peaks_.size() / 2; }
    void raise_peak(size_t cell, size_t channel, float value);
    float take_peak(size_t cell, size_t channel);
    void store_rms(size_t cell, size_t channel, float value);
    float rms(size_t cell, size_t channel) const;

  private:
    std::vector<std::atomic<uint32_t>> peaks_;
    std::vector<std::atomic<uint32_t>> rms_;
};

struct GraphFader {
    AutomationCurve volume_curve;
    AutomationCurve pan_curve;
    float volume_db = 0.0f;
    float pan = 0.0f;
    // The running mute fade: 0 muted, 1 open.
    float mute_ramp = 1.0f;
    // The gain and pan gains the last block ended on, from which a changed volume or pan glides
    // over the next block rather than stepping; none before the first block.
    std::optional<std::array<float, 3>> applied;
    bool mute = false;
    bool solo = false;
    uint8_t pan_law = 0;
};

struct GraphClip {
    uint64_t fade_in = 0;
    uint8_t fade_in_shape = 0;
    uint64_t fade_out = 0;
    uint8_t fade_out_shape = 0;
    SharedSound sound;
    // Set for a sound made on threads of its own (kept by `sound`), which is read through it: a
    // frame it has not made final yet plays as silence.
    const stretch::GrowingStretch* growing = nullptr;
    uint64_t start = 0;
    uint64_t length = 0;
    uint64_t offset = 0;
    float gain = 1.0f;
    // The clip pan's gains of the left and right channel (1 each without a pan).
    float pan_left = 1.0f;
    float pan_right = 1.0f;
    // The clip's keyed volume (dB) and pan, which replace gain and the pan's gains where they have
    // points; read at frames from the clip's start plus key_offset (a clip whose sound begins
    // late, reversed past its source's end, reads its curves from where it starts in the clip).
    AutomationCurve volume_curve;
    AutomationCurve pan_curve;
    uint64_t key_offset = 0;
};

struct GraphSend {
    AutomationCurve level_curve;
    size_t bus = 0;
    float level_db = 0.0f;
    uint8_t pre_fader = 0;
};

// A track's latency compensation: one line per channel, all of one length.
struct CompensationDelay {
    std::vector<std::vector<float>> channels;
    size_t position = 0;
};

struct GraphTrack {
    std::optional<size_t> output;
    std::vector<GraphClip> clips;
    GraphFader fader;
    std::vector<GraphSend> sends;
    std::vector<EffectSlot> chain;
    std::vector<std::vector<float>> buffer;
    std::optional<CompensationDelay> delay;
    std::optional<float> ducking;
    uint64_t id = 0;
    uint64_t channels = 2;
    uint64_t longest_clip = 0;
    MixRole role = MixRole::None;
    // Its chain delays the sound (a pitch shift, a look-ahead): the costly kind, which the mixer
    // spreads over its helper threads when a graph has several.
    bool heavy = false;
};

struct GraphBus {
    std::optional<size_t> output;
    GraphFader fader;
    std::vector<GraphSend> sends;
    std::vector<EffectSlot> chain;
    std::vector<std::vector<float>> buffer;
};

struct AudioGraph {
    std::vector<GraphTrack> tracks;
    std::vector<GraphBus> buses;
    std::vector<size_t> bus_order;
    GraphFader master;
    std::vector<EffectSlot> master_chain;
    // [0] the master mix, [1] the fader output; two channels each.
    std::array<std::vector<std::vector<float>>, 2> stereo_scratch;
    // [0] volume or send level, [1] pan, [2] the ducking gain.
    std::array<std::vector<float>, 3> mono_scratch;
    std::shared_ptr<LevelCells> levels;
    uint64_t block_frames = 0;
    uint64_t end = 0;
    uint64_t latency = 0;
    uint32_t sample_rate = 0;
    float speech_level = 0.0f;
    float duck_level = 0.0f;
    bool any_solo = false;

    // Clears the running state after a jump: effect memories, compensation lines, ducking.
    void reset();
};

// For a graph about to play: its time-stretched sounds are made in the background while it
// plays, and the compilation waits only until each clip has `lead` output frames made past where
// play has got to (from the session frame `play_from` at `pressed`, in real time).
struct PlayStart {
    uint64_t play_from = 0;
    uint64_t lead = 0;
    std::chrono::steady_clock::time_point pressed = std::chrono::steady_clock::now();
    // Where a loop goes back to (session frames): its sound is made right after the sound where
    // play starts, so the loop's wrap finds it made.
    std::optional<uint64_t> loop_from = std::nullopt;
};

// Checks the session, then builds its graph at the output rate (0 counts as 1 in conversions) for
// blocks of up to block_frames. Derived sounds are added to the table and stay there. Without
// `play`, every derived sound is whole when this returns (exports, offline mixes).
std::expected<AudioGraph, AudioError> compile_session(const AudioSession& session, SoundTable& sounds,
                                                      uint32_t output_rate, uint64_t block_frames,
                                                      std::optional<PlayStart> play = std::nullopt);

// The graph as compile_session left it, beside one that may be playing: the same clips, settings,
// faders and buffers, sharing the sounds and the level cells, with every node built afresh and no
// running state. Allocates; not for the audio thread.
AudioGraph fresh_copy(const AudioGraph& graph);

// Blocks until every clip sound still being made has been made as far as frames position ..
// position + frames - 1 of the timeline read it; false when a stretch failed (its clip then plays
// silence there). For a graph compiled to grow that renders offline, never for the audio thread.
bool wait_until_made(const AudioGraph& graph, uint64_t position, uint64_t frames);

// The left and right gains of a pan law (0 constant power, 1 compromise, 2 linear, 3 balance).
std::pair<float, float> pan_gains(uint8_t law, float pan);
// The fade curve of a shape (0 linear, 1 sine, 2 cubic ease-out, 3 cubic ease-in, 4 cosine).
double fade_curve(uint8_t shape, double x);

class Mixer {
  public:
    // Renders min(frames, block_frames) frames from timeline frame `position` and adds them to
    // samples offset .. offset + n - 1 of the first two outputs. Returns the channels written.
    static size_t render(AudioGraph& graph, uint64_t position, uint64_t frames, std::span<float* const> outputs,
                         size_t offset);
    // The frames the calling thread has rendered so far, of every graph: what shows on which thread
    // the work of a graph is done.
    static uint64_t frames_rendered_here();
    // Starts the helper threads that render the costly tracks of a graph beside the thread that
    // renders it (once a process; not on the audio thread: it makes threads). Until then, and
    // while another graph has them, a graph is rendered on its own thread alone.
    static void start_helpers();
};

}  // namespace audio::graph
