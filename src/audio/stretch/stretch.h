#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "common/audio_core/audio_buffer.h"
#include "common/audio_core/audio_error.h"

// Changing a sound's length, pitch and rate: time stretch and pitch shift on Rubber Band, and
// sample-rate conversion on soxr.
namespace audio::stretch {

using common::audio_core::AudioBuffer;
using common::audio_core::AudioError;

// The transposition of `semitones` as the frequency ratio the stretches are given: 2^(semitones/12)
// moved to the nearest fraction of a denominator up to 4,096 (at most 0.2 cents away in -36..36).
// Rubber Band's resampler builds a table for each phase of the ratio's fraction, and the ratio taken
// exactly has millions of them: a clip whose pitch follows its speed waited half a second for its
// first sound.
double pitch_ratio(float semitones);

// The sound made exactly `frames` long at its own rate and channel count, transposed by
// `semitones`. Runs Rubber Band offline with its finer engine (R3), each channel on its own thread:
// quality matters here and the whole sound is at hand. A sound without channels gives one without
// channels; empty channels give silence. Invalid "audio too short to stretch" when nothing comes out for a non-empty target.
std::expected<AudioBuffer, AudioError> time_stretch(const AudioBuffer& sound, uint64_t frames, float semitones);

// A time stretch exactly as time_stretch makes it, made on background threads (one a channel)
// into storage sized for the whole result from the start, so what is made never moves: another
// thread, the audio thread among them, may read any frame below made() while the rest is made.
// Frames at or past made() are zeros that are not final yet. Destroying it stops the threads at
// their next block and waits for them.
class GrowingStretch {
  public:
    static std::shared_ptr<GrowingStretch> start(std::shared_ptr<const AudioBuffer> sound, uint64_t frames,
                                                 float semitones);
    // A sound made in cells of fixed place: cell j holds the output frames j x cell .. (j + 1) x
    // cell - 1 (the last one on to the end), and is made from its own part of the input with some
    // input on either side, stretched on its own, so a cell comes out the same whichever is made
    // first and wherever play starts. Where two cells meet, over the `blend` frames before the
    // later one's start, the earlier is eased by the lag (up to an eighth of them) that best
    // matches it to the later and fades into it. The input is `input_frames` long; `cut`
    // gives its frames begin .. end - 1 (each channel, `channels` of them at `rate`) and is called
    // on the cells' threads, once a cell. Unmoved (no stretch, no transposition), a cell is its
    // input as it comes. Cells are made from the one holding `wanted` on, then the one holding
    // `then` (where a loop goes back to), then the ones on either side of `wanted` in turn.
    struct Cells {
        uint64_t input_frames = 0;
        uint64_t frames = 0;
        uint64_t cell = 0;
        uint64_t blend = 0;
        // Input frames taken before and after what a cell makes.
        uint64_t context = 0;
        bool moved = true;
    };
    using CellCut = std::function<std::expected<AudioBuffer, AudioError>(uint64_t begin, uint64_t end)>;
    static std::shared_ptr<GrowingStretch> in_cells(size_t channels, uint32_t rate, Cells cells, float semitones,
                                                    CellCut cut, uint64_t wanted,
                                                    std::optional<uint64_t> then = std::nullopt);
    // The cells still to be made are made from the one holding `frame` on, as in_cells orders them.
    void want(uint64_t frame, std::optional<uint64_t> then = std::nullopt) const;
    ~GrowingStretch();
    GrowingStretch(const GrowingStretch&) = delete;
    GrowingStretch& operator=(const GrowingStretch&) = delete;

    // `frames` long from the start; at its rate and channel count. Made in cells, the sound is
    // kept cell by cell instead and this is empty: it is read through piece().
    const AudioBuffer& sound() const { return sound_; }
    // The stored frames around a frame made final: from `begin` to `end`, the first two channels'
    // samples from their first (one channel given twice). Lock-free.
    struct Piece {
        uint64_t begin = 0;
        uint64_t end = 0;
        std::array<const float*, 2> channels{};
    };
    Piece piece(uint64_t frame) const;
    // The length the sound is made to.
    uint64_t frames() const { return frames_; }
    size_t channels() const { return channel_count_; }
    // How many frames from the start are final (acquire, lock-free).
    uint64_t made() const;
    // Where the final frames from `from` on end, at most `to` (`from` when that one is not final;
    // acquire, lock-free).
    uint64_t final_until(uint64_t from, uint64_t to) const;
    // Blocks until made() reaches min(frames, the length), or frames from .. to - 1 are final;
    // false when the library gave nothing for a channel (the sound stays silent there). Not for
    // the audio thread.
    bool wait_for(uint64_t frames) const;
    bool wait_for(uint64_t from, uint64_t to) const;
    bool failed() const;
    // A reader that met the unmade edge counts the frames it played as silence (lock-free).
    void count_starved(uint64_t frames) const;
    uint64_t starved() const;

  private:
    friend std::expected<AudioBuffer, AudioError> time_stretch(const AudioBuffer&, uint64_t, float);
    struct Channel;
    struct Grid;
    GrowingStretch(std::shared_ptr<const AudioBuffer> input, uint64_t frames, float semitones);
    GrowingStretch(size_t channels, uint64_t frames, float semitones);
    // With `here`, channel 0 is made on the calling thread before this returns.
    static std::shared_ptr<GrowingStretch> make(std::shared_ptr<const AudioBuffer> sound, uint64_t frames,
                                                float semitones, bool here);
    void run(size_t channel);
    // Makes cells until none is left (one such thread a channel).
    void run_cells();
    // Writes the frames where cell b - 1 fades into cell b, from what both made there.
    static void blend_boundary(Grid& grid, uint64_t b, uint64_t reach);

    std::shared_ptr<const AudioBuffer> input_;
    uint64_t frames_;
    float semitones_;
    size_t channel_count_ = 0;
    AudioBuffer sound_ = AudioBuffer::make({}, 1).value();
    std::unique_ptr<Channel[]> channels_;
    // Made in cells: their places and state; none for a stretch made from the start.
    std::unique_ptr<Grid> grid_;
    std::atomic<bool> cancel_{false};
    mutable std::atomic<uint64_t> starved_{0};
    std::vector<std::thread> workers_;
};

// The sound at `rate` (soxr, very high quality), round(frames x rate / own rate) frames long.
// Invalid "sample rate 0" for a rate of 0.
std::expected<AudioBuffer, AudioError> resample(const AudioBuffer& sound, uint32_t rate);
// The length resample gives: round(frames x to / from).
uint64_t resampled_frames(uint64_t frames, uint32_t from, uint32_t to);
// One channel's samples at another rate, with the same length rule.
std::expected<std::vector<float>, AudioError> resample_channel(std::span<const float> samples, uint32_t from,
                                                               uint32_t to);

// Block-by-block transposition with Rubber Band's real-time mode and its finer engine (R3), whose
// pitch is in tune where the faster one drifts by a quarter-tone. Every call returns as many frames
// as it takes: the output is the input transposed and delayed by exactly latency() frames, silence
// at first. Below kLowestRate Hz, the lowest rate the library supports (below it the library warns
// and its analysis misbehaves), the sound is raised by a whole factor to at least that rate,
// transposed there and brought back, the filters' delay counted in latency(). A shifter whose
// transposition will be `moving` while it runs is built for that, at some cost in timing.
// A shifter `ahead` transposes each block on a thread of its own while its caller goes on, and
// gives it back kChunk frames later (counted in latency()): the same samples, later by that much,
// so that a live callback does not wait the transposition out.
class PitchShifter {
  public:
    static constexpr size_t kChunk = 1024;
    static constexpr uint32_t kLowestRate = 8000;

    PitchShifter(size_t channels, uint32_t rate, double semitones, bool moving = false, bool ahead = true);
    ~PitchShifter();
    PitchShifter(const PitchShifter&) = delete;
    PitchShifter& operator=(const PitchShifter&) = delete;

    // Transposes n frames of the channels in place (planar, at least `channels` of them).
    void process(std::span<std::vector<float>> channels, size_t start, size_t end);
    void set_semitones(double semitones);
    void reset();
    size_t latency() const { return latency_; }
    size_t channels() const { return channels_; }

  private:
    struct Engine;
    struct Lifted;
    struct Ahead;
    struct Timing {
        size_t queued = 0;
        size_t latency = 0;
    };
    Timing measure(uint32_t rate, double semitones, bool moving);
    // Sets the transposition now, not with the next block.
    void retune(double semitones);
    // Transposes without the thread ahead.
    void process_now(std::span<std::vector<float>> channels, size_t start, size_t end);
    // The sound below kLowestRate: raised, transposed by the inner shifter and brought back.
    void process_lifted(std::span<std::vector<float>> channels, size_t start, size_t end);
    // Clears the stretcher, feeds its start pad and queues the fixed delay.
    void start();
    // Feeds n frames of the input buffers and queues what comes out past the start delay; returns
    // the frames queued.
    size_t feed(size_t n);

    std::unique_ptr<Engine> engine_;
    // Below kLowestRate: the shifter at the raised rate and the filters around it.
    std::unique_ptr<Lifted> lifted_;
    // The thread ahead, when there is one; started last, ended first.
    std::unique_ptr<Ahead> ahead_;
    size_t channels_;
    size_t latency_ = 0;
    // Frames of silence queued before the first transposed frame, and output frames still to be
    // trimmed from the stretcher's start.
    size_t queued_ = 0;
    size_t discard_ = 0;
    // Per channel a ring of transposed frames waiting to leave.
    std::vector<std::vector<float>> fifo_;
    size_t fifo_read_ = 0;
    size_t fifo_count_ = 0;
    std::vector<std::vector<float>> in_;
    std::vector<std::vector<float>> out_;
    std::vector<const float*> in_ptrs_;
    std::vector<float*> out_ptrs_;
};

}  // namespace audio::stretch
