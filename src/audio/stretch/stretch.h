#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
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
    // The same stretch of a sound that `prepare` makes first, on the stretch's own thread, so the
    // caller waits neither for the input to be cut nor for the storage to be cleared. The sound
    // must come out with `channels` channels at `rate` (else, or when `prepare` fails, the stretch
    // is silence and failed()). Until made() has left 0, sound() is still being put in place and
    // must not be read: a reader asks made() first.
    using Prepare = std::function<std::expected<AudioBuffer, AudioError>()>;
    static std::shared_ptr<GrowingStretch> start_later(size_t channels, uint32_t rate, uint64_t frames,
                                                       float semitones, Prepare prepare);
    // No stretch: `source_frames` frames of a sound at rate `from` converted to rate `to` (or kept
    // as they are at the same rate), as resample converts them, made on a thread of its own a second of the source at a time, so
    // play waits only for its first moments however long the sound. `cut` gives the source frames
    // begin .. end - 1 (from 0, each channel); it is called on that thread.
    using Cut = std::function<std::vector<std::vector<float>>(uint64_t begin, uint64_t end)>;
    static std::shared_ptr<GrowingStretch> resample_later(size_t channels, uint32_t from, uint32_t to,
                                                          uint64_t source_frames, Cut cut);
    ~GrowingStretch();
    GrowingStretch(const GrowingStretch&) = delete;
    GrowingStretch& operator=(const GrowingStretch&) = delete;

    // `frames` long from the start; at its rate and channel count.
    const AudioBuffer& sound() const { return sound_; }
    // The length the sound is made to.
    uint64_t frames() const { return frames_; }
    // How many frames from the start are final (acquire, lock-free).
    uint64_t made() const;
    // Blocks until made() reaches min(frames, the length); false when the library gave nothing
    // for a channel (the sound stays silent there). Not for the audio thread.
    bool wait_for(uint64_t frames) const;
    bool failed() const;
    // A reader that met the unmade edge counts the frames it played as silence (lock-free).
    void count_starved(uint64_t frames) const;
    uint64_t starved() const;

  private:
    friend std::expected<AudioBuffer, AudioError> time_stretch(const AudioBuffer&, uint64_t, float);
    struct Channel;
    GrowingStretch(std::shared_ptr<const AudioBuffer> input, uint64_t frames, float semitones);
    GrowingStretch(size_t channels, uint64_t frames, float semitones);
    // With `here`, channel 0 is made on the calling thread before this returns.
    static std::shared_ptr<GrowingStretch> make(std::shared_ptr<const AudioBuffer> sound, uint64_t frames,
                                                float semitones, bool here);
    void run(size_t channel);
    // Makes the input and the storage, then every channel (the first on this thread).
    void prepare_then_run(const Prepare& prepare, uint32_t rate);
    // Makes the storage, then converts the source piece by piece into it.
    void resample_pieces(const Cut& cut, uint32_t from, uint32_t to, uint64_t source_frames);

    std::shared_ptr<const AudioBuffer> input_;
    uint64_t frames_;
    float semitones_;
    size_t channel_count_ = 0;
    AudioBuffer sound_ = AudioBuffer::make({}, 1).value();
    std::unique_ptr<Channel[]> channels_;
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
