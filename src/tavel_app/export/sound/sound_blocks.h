#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "common/audio_core/audio_buffer.h"
#include "common/media_error/media_error.h"

namespace tavel_app::export_::sound {

// Frames `start`.. of the mixed sound, interleaved for `out_channels` channels into `out`
// (mono spread to every channel, many to mono as their mean, 5.1 to stereo by a fixed matrix,
// otherwise channel by channel). Gives the frames written; Invalid "the sound has no channels"
// for a mix without channels or an output of none.
std::expected<uint64_t, common::media_error::MediaError> interleave_sound_block(const common::audio_core::AudioBuffer& mix,
                                                                         uint32_t out_channels, uint64_t start,
                                                                         std::span<float> out);

}  // namespace tavel_app::export_::sound
