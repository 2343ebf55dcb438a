/*
 * Checks samples before a buffer is built; interleaved input is first split into one vector per
 * channel, then goes through the same rate and length checks as planar input.
 */
#include "common/audio_core/audio_buffer.h"

namespace common::audio_core {

std::expected<AudioBuffer, AudioError> AudioBuffer::make(std::vector<std::vector<float>> channels,
                                                         uint32_t sample_rate) {
    if (sample_rate == 0) return std::unexpected(AudioError::invalid("sample rate 0"));
    // No channels at all is accepted, and returning here keeps front() below from being called on
    // an empty vector.
    if (channels.empty()) return AudioBuffer({}, sample_rate);
    const size_t length = channels.front().size();
    for (const auto& channel : channels) {
        if (channel.size() != length) return std::unexpected(AudioError::invalid("channels differ in length"));
    }
    return AudioBuffer(std::move(channels), sample_rate);
}

std::expected<AudioBuffer, AudioError> AudioBuffer::from_interleaved(uint32_t sample_rate, size_t channel_count,
                                                                     std::span<const float> samples) {
    // The zero test must come first, because a remainder by 0 is undefined.
    if (channel_count == 0 || samples.size() % channel_count != 0) {
        return std::unexpected(
            AudioError::invalid("interleaved length is not a multiple of the channel count"));
    }
    const size_t frames = samples.size() / channel_count;
    std::vector<std::vector<float>> channels(channel_count);
    for (auto& channel : channels) channel.reserve(frames);
    for (size_t f = 0; f < frames; ++f) {
        // With two channels, frame 1 reads samples 2 and 3, so 1 to 6 become {1, 3, 5} and {2, 4,
        // 6}.
        for (size_t c = 0; c < channel_count; ++c) channels[c].push_back(samples[f * channel_count + c]);
    }
    return make(std::move(channels), sample_rate);
}

}  // namespace common::audio_core
