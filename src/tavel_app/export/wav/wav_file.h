#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/audio_core/audio_buffer.h"
#include "common/audio_core/audio_error.h"

namespace tavel_app::export_::wav {

// The most channels written: the sound limit, which also keeps the block align (channels x 2)
// inside its 16-bit field.
inline constexpr uint64_t kMaxChannels = common::audio_core::kSoundLimits.max_channels;

// Appends one chunk to `out`: the four-character code, the data length as a 32-bit little-endian
// number, the data, and a zero byte when the length is odd. `code` has four characters and the
// data fits 32 bits; anything else is a broken invariant.
void write_riff_chunk(std::vector<uint8_t>& out, std::string_view code, std::span<const uint8_t> data);

// Everything before the samples of a 16-bit PCM WAVE file: "RIFF", its size, "WAVE", the format
// chunk (plain PCM for 1 or 2 channels, extensible without speaker positions for more), "data"
// and the data size.
// Invalid "no channels to write", Invalid "too many channels" above kMaxChannels, Limit
// "sample rate {n} Hz" when the byte rate passes 32 bits, Limit "WAV files cannot pass 4 GB;
// choose FLAC or a shorter range" when the file would.
std::expected<std::vector<uint8_t>, common::audio_core::AudioError> wav_header(uint64_t channels, uint64_t frames,
                                                                        uint32_t sample_rate);

// Writes `sound` as a 16-bit PCM WAVE file through a temporary file beside the target, with a
// fixed dither, so that one sound always gives the same bytes. Gives the display text of an
// audio error on failure: the refusals of wav_header, or "file error: {}" for the file work. A
// failed write leaves the target as it was and no temporary file behind.
std::expected<void, std::string> write_wav_file(const std::filesystem::path& target,
                                                const common::audio_core::AudioBuffer& sound);

}  // namespace tavel_app::export_::wav
