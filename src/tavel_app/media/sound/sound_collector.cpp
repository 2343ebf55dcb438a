/*
 * Gathers a file's decoded blocks into one float vector per channel and holds format, size and
 * damage to the limits. The caller has store() admit a block before appending its samples, and
 * reports through decoded() or damaged() how decoding went. finish() moves the channels out, so it
 * comes last and once.
 */
#include "tavel_app/media/sound/sound_collector.h"

#include <cmath>

#include "common/audio_core/frames.h"
#include <limits>

namespace tavel_app::media::sound {

uint64_t add_saturating(uint64_t a, uint64_t b) {
    // Compared before adding, because a wrapped sum would look small and pass a limit.
    return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}

uint64_t mul_saturating(uint64_t a, uint64_t b) {
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) {
        return std::numeric_limits<uint64_t>::max();
    }
    return a * b;
}

std::expected<void, AudioError> SoundCollector::store(uint32_t rate, uint64_t channels, uint64_t frames) {
    if (channels_.empty()) {
        if (auto ok = check_audio_format(limits_, rate, channels); !ok) {
            return ok;
        }
        sample_rate_ = rate;
        channels_.resize(static_cast<size_t>(channels));
    } else if (channels != channels_.size() || rate != sample_rate_) {
        return std::unexpected(AudioError::damaged("channel count or sample rate changes inside the file"));
    }
    // Counted over all channels: 480 stereo frames add 960.
    total_samples_ = add_saturating(total_samples_, mul_saturating(channels, frames));
    if (total_samples_ > max_total_samples(limits_)) {
        return std::unexpected(AudioError::limit("too much audio to hold in memory"));
    }
    return {};
}

std::expected<void, AudioError> SoundCollector::damaged() {
    ++damaged_in_row_;
    ++damaged_total_;
    // decoded() clears only the run, so damage spread thinly through a file still reaches the
    // total.
    if (damaged_in_row_ > max_damaged_in_row(limits_) || damaged_total_ > max_damaged_packets(limits_)) {
        return std::unexpected(AudioError::damaged("too many damaged packets"));
    }
    return {};
}

std::expected<AudioBuffer, AudioError> SoundCollector::finish() {
    if (channels_.empty()) {
        return std::unexpected(AudioError::damaged("no audio could be decoded"));
    }
    for (auto& channel : channels_) {
        for (float& v : channel) {
            v = common::audio_core::sane_sample(v);
        }
    }
    return AudioBuffer::make(std::move(channels_), sample_rate_);
}

}  // namespace tavel_app::media::sound
