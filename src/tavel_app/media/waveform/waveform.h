#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "document/media_item.h"
#include "common/media_error/media_error.h"

namespace tavel_app::media::waveform {

// One channel's lowest and highest sample of a stretch in one word: the low in bits 0 to 15,
// the high in bits 16 to 31, each a signed 16-bit number where 32,767 is full scale.
uint32_t pack(int16_t low, int16_t high);
int16_t packed_low(uint32_t value);
int16_t packed_high(uint32_t value);

// One resolution of a waveform.
struct WaveLevel {
    // Per channel, the packed values in time order; the last may cover fewer frames.
    std::vector<std::vector<uint32_t>> channels;
    uint64_t frames_per_value = 0;
    bool operator==(const WaveLevel&) const = default;
};

class WaveformBuilder;

// The drawing summary of a media file's sound, at 256, 4,096 and 65,536 frames per value.
struct Waveform {
    std::array<WaveLevel, 3> levels;
    uint64_t frames = 0;
    uint32_t sample_rate = 0;
    // The file version the summary describes, known when the sound was read as a stream.
    std::optional<document::Fingerprint> fingerprint;

    // Closes the builder's open stretch and builds the two upper levels from the finest.
    static Waveform build(WaveformBuilder builder, const document::Fingerprint& fingerprint);
    // Builds the two upper levels over a finest level made from a whole decoded sound.
    static Waveform from_peaks(std::vector<std::vector<uint32_t>> level0, uint64_t frames, uint32_t sample_rate);

    bool operator==(const Waveform&) const = default;
};

// Collects the finest level while sound is fed in, block by block.
class WaveformBuilder {
  public:
    // 768,000 Hz for 172,800 s.
    static constexpr uint64_t max_frames = 132'710'400'000;
    static constexpr uint64_t frames_per_value = 256;

    // Made by the first block, whose format it keeps. The sound readers bound the channel count.
    WaveformBuilder(uint64_t channel_count, uint32_t sample_rate);

    // Takes every whole frame of a block of interleaved samples; a NaN or infinite sample counts
    // as 0.0. A block of another format: Damaged "the audio changes format midway"; one that
    // would take the frames fed past max_frames: Limit "the sound is longer than allowed". A
    // refused block is not taken at all.
    std::expected<void, common::media_error::MediaError> feed(std::span<const float> samples, uint64_t channel_count,
                                                uint32_t sample_rate);

    // Closes the open stretch of every channel into the finest level; nothing when no frame is open.
    void flush_block();

    uint64_t channel_count() const { return channel_count_; }
    uint32_t sample_rate() const { return sample_rate_; }
    uint64_t frames() const { return frames_; }
    // Frames of the open stretch, 0 to 255.
    uint32_t open_frames() const { return open_frames_; }
    const std::vector<std::vector<uint32_t>>& level0() const { return level0_; }

  private:
    friend struct Waveform;

    struct Pair {
        float low;
        float high;
    };
    static constexpr Pair kEmpty = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};

    std::vector<std::vector<uint32_t>> level0_;
    std::vector<Pair> open_pairs_;
    uint64_t channel_count_;
    uint32_t sample_rate_;
    uint64_t frames_ = 0;
    uint32_t open_frames_ = 0;
};

// The finest level of a decoded sound, per channel in order, one value per 256 samples (the last
// may cover fewer). NaN samples are skipped; a stretch of NaN alone packs as low 32,767 and high
// -32,767. Channels run in parallel on the shared worker pool.
std::vector<std::vector<uint32_t>> compute_waveform_peaks(const std::vector<std::vector<float>>& channels);

// Unsupported "the file has no sound": the answer for a sound source that gave no block at all.
common::media_error::MediaError no_sound();

}  // namespace tavel_app::media::waveform
