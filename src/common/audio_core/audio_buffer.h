#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "common/audio_core/audio_error.h"

namespace common::audio_core {

// Planar sound: one vector of samples per channel, all of one length, at a rate that is never 0.
// Built only through `make` or `from_interleaved`, which enforce that; immutable once shared.
class AudioBuffer {
public:
    static std::expected<AudioBuffer, AudioError> make(std::vector<std::vector<float>> channels,
                                                       uint32_t sample_rate);
    // Frame after frame, channel 0 first within a frame. `channel_count` is never 0.
    static std::expected<AudioBuffer, AudioError> from_interleaved(uint32_t sample_rate, size_t channel_count,
                                                                   std::span<const float> samples);

    const std::vector<std::vector<float>>& channels() const { return channels_; }
    size_t channel_count() const { return channels_.size(); }
    size_t frames() const { return channels_.empty() ? 0 : channels_.front().size(); }
    uint32_t sample_rate() const { return sample_rate_; }

private:
    AudioBuffer(std::vector<std::vector<float>> channels, uint32_t rate)
        : channels_(std::move(channels)), sample_rate_(rate) {}

    std::vector<std::vector<float>> channels_;
    uint32_t sample_rate_;
};

// The one constant set of limits under which sounds are decoded and mix sessions checked.
struct SoundLimits {
    uint64_t max_channels = 32;
    uint64_t limit_2 = 1'500'000'000;
    uint64_t limit_3 = 200'000'000;
    uint64_t limit_4 = 16'777'216;
    uint64_t limit_5 = 20'000;
    uint64_t limit_6 = 536'870'912;
    uint32_t min_sample_rate = 1'000;
    uint32_t max_sample_rate = 768'000;
    uint32_t limit_9 = 64;
    uint32_t limit_10 = 4'096;
    uint32_t limit_11 = 100'000;
};

inline constexpr SoundLimits kSoundLimits{};

}  // namespace common::audio_core
