#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "common/audio_core/audio_error.h"
#include "audio/engine/spsc_ring.h"
#include "audio/graph/graph.h"

// The live engine: a render half owned by the sound device's callback thread (or driven from the
// UI thread when there is no device) and a control half owned by the UI thread. They share no
// lock: the UI posts fixed-size commands on one ring, replaced objects come back on another to be
// freed on the UI thread, and the rendered program mix travels on a third for loudness metering.
namespace audio::engine {

using common::audio_core::AudioError;
using graph::AudioGraph;

using FrameRange = std::pair<uint64_t, uint64_t>;
using InputConsumer = SpscRing<float>::Consumer;

// Shared between the halves; written only by the audio thread.
struct EngineStatus {
    std::atomic<uint64_t> position{0};
    std::atomic<uint64_t> process_calls{0};
    std::atomic<uint64_t> dropped_frames{0};
    std::atomic<bool> playing{false};
    std::atomic<bool> tap_active{false};
    std::atomic<bool> counting_in{false};
};

struct TapState {
    std::atomic<uint64_t> start{0};
    std::atomic<bool> active{false};
    std::atomic<bool> started{false};
};

// A graph plays each position's own sound although its tracks are delayed by its latency: it reads
// that far ahead, so after a jump its delay lines must first be run unheard through the sound from
// the new position on. That is done by AudioEngine::send, on the sending thread, on a fresh copy of
// the graph that the command then carries (`primed`): the audio thread only swaps it in.
namespace command {
// With `at`, the graph was run through its latency from that position and takes over there: during
// play the graph playing goes on until then (or play steps back to it when it came late); stopped,
// the position moves there.
struct InstallGraph { std::unique_ptr<AudioGraph> graph; std::optional<uint64_t> at = std::nullopt; };
struct Play { std::unique_ptr<AudioGraph> primed = nullptr; };
struct Stop {};
// With `align`, the seek only lines the sound up with the picture after a graph was installed
// during play: near where play already is (a tenth of a second), the sound goes on unbroken.
struct Seek { uint64_t position = 0; bool align = false; std::unique_ptr<AudioGraph> primed = nullptr; };
struct SetLoop { bool enabled = false; std::optional<FrameRange> range; };
struct SetTapRange { std::optional<FrameRange> range; };
struct SetTapEnabled { bool enabled = false; };
struct SetTap { std::shared_ptr<TapState> tap; };
struct SetInput { float gain = 1.0f; std::optional<InputConsumer> input; };
struct Audition { uint64_t position = 0; std::unique_ptr<AudioGraph> primed = nullptr; };
struct SetTrackVolume { uint64_t track = 0; float volume_db = 0.0f; };
struct SetTrackPan { uint64_t track = 0; float pan = 0.0f; };
struct SetTrackMute { uint64_t track = 0; bool muted = false; };
struct SetTrackSolo { uint64_t track = 0; bool soloed = false; };
struct SetMasterVolume { float volume_db = 0.0f; };
struct SetEffectParam { uint64_t track = 0; uint64_t effect = 0; uint64_t param = 0; float value = 0.0f; };
struct SetMetronome { bool enabled = false; float tempo = 120.0f; float level = 0.0f; uint8_t beats_per_bar = 4; };
struct StartCountIn { float tempo = 120.0f; float level = 0.0f; uint8_t beats_per_bar = 4; uint64_t length = 0; };
}  // namespace command

// The kind is the alternative's index less one (0 InstallGraph .. 17 StartCountIn); the empty
// alternative fills idle ring slots. Objects travel as owned pointers, so moving a command
// allocates nothing.
using EngineCommand =
    std::variant<std::monostate, command::InstallGraph, command::Play, command::Stop, command::Seek, command::SetLoop,
                 command::SetTapRange, command::SetTapEnabled, command::SetTap, command::SetInput, command::Audition,
                 command::SetTrackVolume, command::SetTrackPan, command::SetTrackMute, command::SetTrackSolo,
                 command::SetMasterVolume, command::SetEffectParam, command::SetMetronome, command::StartCountIn>;

// What the audio thread hands back to be destroyed on the UI thread.
using ReturnItem =
    std::variant<std::monostate, std::unique_ptr<AudioGraph>, std::shared_ptr<TapState>, InputConsumer>;

inline constexpr size_t kCommandSlots = 256;
inline constexpr size_t kReturnSlots = 64;
inline constexpr size_t kMinBlock = 16;
inline constexpr size_t kMaxBlock = 8192;

struct ClickSettings {
    bool enabled = false;
    float tempo = 120.0f;
    float level = 0.0f;
    uint8_t beats_per_bar = 4;
};

class AudioEngine;

// The render half. Its buffers are made once; rendering allocates nothing.
class EngineRenderer {
  public:
    EngineRenderer(EngineRenderer&&) noexcept = default;
    EngineRenderer& operator=(EngineRenderer&&) noexcept = default;

    uint32_t sample_rate() const { return sample_rate_; }
    size_t block() const { return block_; }
    uint64_t position() const { return position_; }
    bool playing() const { return playing_; }
    uint64_t audition_length() const { return audition_length_; }
    const ClickSettings& metronome() const { return metronome_; }
    const std::optional<FrameRange>& loop_range() const { return loop_range_; }
    const AudioGraph* graph() const { return graph_.get(); }

  private:
    friend class AudioEngine;
    EngineRenderer() = default;

    void apply(EngineCommand& command);
    void push_return(ReturnItem item);
    // A graph that comes in primed replaces the current one, which goes back (an empty item when
    // there was none, so that every primed graph sent is answered).
    void swap_in(std::unique_ptr<AudioGraph>& primed);
    // Drops the graphs waiting to take over.
    void drop_pending();
    // The graph waiting takes over once play has reached its frame, and the one queued behind it
    // waits in its place.
    void take_over_pending();
    // The graph takes over from the current one, which goes back to be freed.
    void take_over(std::unique_ptr<AudioGraph>& next);
    void mix(uint64_t position, size_t frames, size_t offset);
    void render_clicks(const ClickSettings& settings, uint64_t position, size_t offset, size_t frames);

    std::optional<FrameRange> loop_range_;
    std::optional<FrameRange> tap_range_;
    std::array<std::vector<float>, 2> out_;
    std::vector<float> cue_left_;
    std::vector<float> cue_right_;
    ClickSettings metronome_;
    ClickSettings count_in_;
    SpscRing<EngineCommand>::Consumer commands_;
    SpscRing<ReturnItem>::Producer returns_;
    std::shared_ptr<EngineStatus> status_;
    SpscRing<float>::Producer samples_;
    std::unique_ptr<AudioGraph> graph_;
    // A graph primed for pending_at_, waiting for play to get there.
    std::unique_ptr<AudioGraph> pending_;
    uint64_t pending_at_ = 0;
    // A graph primed for a later frame than pending_'s, to wait in its place once it has taken over.
    std::unique_ptr<AudioGraph> queued_;
    uint64_t queued_at_ = 0;
    size_t block_ = kMinBlock;
    uint64_t position_ = 0;
    std::shared_ptr<TapState> tap_;
    std::optional<InputConsumer> input_;
    uint64_t audition_position_ = 0;
    uint64_t audition_remaining_ = 0;
    uint64_t audition_length_ = 0;
    uint64_t count_in_remaining_ = 0;
    uint64_t count_in_length_ = 0;
    uint32_t sample_rate_ = 0;
    float input_gain_ = 1.0f;
    bool playing_ = false;
    bool loop_enabled_ = false;
    bool tap_enabled_ = false;
};

// The loudness meter of the program mix: EBU R128 for two channels at the engine's rate.
class LoudnessMeter {
  public:
    // None when the meter library refuses the configuration.
    static std::optional<LoudnessMeter> make(uint32_t sample_rate);
    LoudnessMeter(LoudnessMeter&& o) noexcept;
    LoudnessMeter& operator=(LoudnessMeter&& o) noexcept;
    ~LoudnessMeter();

    void add_frames(std::span<const float> interleaved_stereo);
    // The short-term loudness once 3 s have been measured and the value is finite.
    std::optional<double> short_term() const;
    uint64_t frames_measured() const { return frames_; }

  private:
    LoudnessMeter(void* state, uint32_t rate) : state_(state), rate_(rate) {}
    // The meter library's state, kept opaque so that its header stays out of ours.
    void* state_ = nullptr;
    uint32_t rate_ = 0;
    uint64_t frames_ = 0;
};

// The control half, on the UI thread.
class EngineHandle {
  public:
    EngineHandle(EngineHandle&&) noexcept = default;
    EngineHandle& operator=(EngineHandle&&) noexcept = default;

    uint32_t sample_rate() const { return sample_rate_; }
    uint64_t outstanding() const { return outstanding_; }
    const EngineStatus& status() const { return *status_; }
    std::shared_ptr<const EngineStatus> shared_status() const { return status_; }
    size_t sample_ring_capacity() const { return samples_.capacity(); }
    bool has_meter() const { return meter_.has_value(); }

    // Feeds every complete stereo frame waiting in the sample ring to the meter and returns the
    // short-term loudness (none without a meter or before 3 s are in).
    std::optional<double> read_loudness();
    // Drops what the meter measured and the samples waiting for it, so that a jump in the sound
    // starts a fresh measurement.
    void reset_loudness();

  private:
    friend class AudioEngine;
    EngineHandle() = default;

    // What the handle knows of the render half from the commands it sent.
    struct Sent {
        bool playing = false;
        // Where a stopped engine stands, when that is known.
        std::optional<uint64_t> still_at = 0;
        // The graph's running state does not belong to where play starts next.
        bool needs_prime = false;
        uint64_t stop_calls = 0;
        bool loop_enabled = false;
        std::optional<FrameRange> loop_range;
        // The frame the last graph sent primed during play waits for, until a seek or a stop.
        std::optional<uint64_t> pending_at;
    };
    // Primes on this thread what the command would otherwise leave the audio thread to prime;
    // returns how many graphs it attached (each comes back).
    uint64_t prepare(EngineCommand& command, Sent& next, std::unique_ptr<AudioGraph>& next_model);
    // A fresh copy of the graph playing, run unheard through its latency from `position`.
    std::unique_ptr<AudioGraph> primed_copy(uint64_t position, bool loop);
    void prime(AudioGraph& graph, uint64_t position, bool loop);

    Sent sent_;
    // A copy of the graph the engine plays (with the live changes sent since), never played: what
    // primed graphs are copied from.
    std::unique_ptr<AudioGraph> model_;
    std::array<std::vector<float>, 2> prime_out_;
    size_t block_ = kMinBlock;
    double prime_seconds_ = 0.0;
    uint64_t outstanding_ = 0;
    SpscRing<EngineCommand>::Producer commands_;
    SpscRing<ReturnItem>::Consumer returns_;
    std::shared_ptr<EngineStatus> status_;
    uint32_t sample_rate_ = 0;
    std::optional<LoudnessMeter> meter_;
    std::vector<float> staging_;
    SpscRing<float>::Consumer samples_;
};

class AudioEngine {
  public:
    // The block is clamped to 16..8192 frames.
    static std::pair<EngineRenderer, EngineHandle> make(uint32_t sample_rate, size_t block_frames);

    // needs_answer: the command will send an object back (an InstallGraph while a graph is
    // installed, a SetTap or SetInput that replaces one). A refused command's objects are freed here.
    static std::expected<void, AudioError> send(EngineHandle& handle, EngineCommand command, bool needs_answer);
    static void collect_returns(EngineHandle& handle);

    // Applies the queued commands and fills interleaved samples; channels beyond the second get
    // silence, a mono device the average of both.
    static void process(EngineRenderer& renderer, std::span<float> out, size_t channels);

    // One block of at most block() frames: the left and right output.
    static std::pair<std::span<const float>, std::span<const float>> render_block(EngineRenderer& renderer,
                                                                                size_t frames);
};

// The device callbacks of integer sample formats: the mix goes through a float staging buffer of
// channels x 4096 samples made once.
class IntegerOutput {
  public:
    IntegerOutput(EngineRenderer renderer, size_t channels);
    void write_output_i32(std::span<int32_t> out);
    void write_output_i16(std::span<int16_t> out);
    EngineRenderer& renderer() { return renderer_; }

  private:
    template <class Sample, class Convert>
    void write(std::span<Sample> out, Convert convert);
    EngineRenderer renderer_;
    size_t channels_;
    std::vector<float> staging_;
};

int32_t to_i32_sample(float x);
int16_t to_i16_sample(float x);

// The render half without a device: each advance renders the wall-clock time since the previous one
// (at most 0.5 s, between 1 and 8,192 frames) into a discarded buffer.
class NoDeviceRenderer {
  public:
    using Instant = std::chrono::steady_clock::time_point;
    // The most frames rendered in one piece.
    static constexpr size_t kMaxFrames = 8192;

    NoDeviceRenderer(EngineRenderer renderer, Instant now);
    // Renders the time since the last call (at most half a second, at least one frame); returns
    // the frames rendered.
    size_t advance(Instant now);
    EngineRenderer& renderer() { return renderer_; }

    static size_t frames_for(double seconds, uint32_t rate);

  private:
    EngineRenderer renderer_;
    Instant last_;
    std::vector<float> scratch_;
};

}  // namespace audio::engine
