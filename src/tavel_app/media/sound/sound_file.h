#pragma once

#include <expected>
#include <filesystem>

#include "common/audio_core/audio_buffer.h"
#include "common/audio_core/audio_error.h"
#include "audio/session/session.h"

namespace tavel_app::media::sound {

using common::audio_core::AudioBuffer;
using common::audio_core::AudioError;
using common::audio_core::SoundLimits;

// The whole sound of a sound or movie file, planar floats at the file's own rate (Opus at 48,000
// Hz), under the limits. Files of the MPEG-4 family that the container and codec library refuses
// as unsupported get a second chance through the system's reader. Runs on the caller's thread and
// obeys its InterruptScope (an interrupted decoding is Cancelled).
std::expected<AudioBuffer, AudioError> decode_audio_file(const std::filesystem::path& path,
                                                         const SoundLimits& limits);

// The whole sound through the system's media reader, as 32-bit floats at the native rate and
// channel count.
std::expected<AudioBuffer, AudioError> decode_with_media_foundation(const std::filesystem::path& path,
                                                                    const SoundLimits& limits);

// The sound limits by the names sound decoding gives them.
inline uint64_t max_total_samples(const SoundLimits& limits) {
    return limits.limit_2;
}
inline uint64_t max_packets(const SoundLimits& limits) {
    return limits.limit_3;
}
inline uint32_t max_damaged_in_row(const SoundLimits& limits) {
    return limits.limit_9;
}
inline uint32_t max_damaged_packets(const SoundLimits& limits) {
    return limits.limit_10;
}

// The rate and channel check that mix sessions share.
using ::audio::session::check_audio_format;

}  // namespace tavel_app::media::sound
