#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <vector>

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

// As above, for `frames` frames of planar channels from their first sample.
std::expected<uint64_t, common::media_error::MediaError> interleave_sound_block(std::span<const float* const> channels,
                                                                         uint64_t frames, uint32_t out_channels,
                                                                         std::span<float> out);

// The export's sound, read once from its start to its end: a mix held whole, or one made block by
// block as it is read, so that a long export never holds all of its sound at once.
class ExportSound {
  public:
    // Writes the next `frames` frames into one span a channel; called with at most what is left,
    // in order.
    using NextFrames = std::function<void(uint64_t frames, std::span<float* const> channels)>;

    // A mix held whole (implicit, so that a source may hand over a buffer).
    ExportSound(common::audio_core::AudioBuffer whole);
    // `frames` frames of `channels` channels made by `next` as they are read.
    ExportSound(uint32_t sample_rate, uint32_t channels, uint64_t frames, NextFrames next);

    uint32_t sample_rate() const { return rate_; }
    uint64_t frames() const { return frames_; }
    uint64_t read() const { return position_; }

    // The next frames as interleave_sound_block writes them (as many as fit in `out`, fewer at the
    // end, 0 past it).
    std::expected<uint64_t, common::media_error::MediaError> interleave_next(uint32_t out_channels,
                                                                             std::span<float> out);

  private:
    std::optional<common::audio_core::AudioBuffer> whole_;
    NextFrames next_;
    uint32_t rate_ = 0;
    uint32_t channels_ = 0;
    uint64_t frames_ = 0;
    uint64_t position_ = 0;
    std::vector<std::vector<float>> block_;
};

}  // namespace tavel_app::export_::sound
