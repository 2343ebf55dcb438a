#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "common/audio_core/audio_buffer.h"
#include "common/audio_core/audio_error.h"
#include "tavel_app/media/sound/sound_reader.h"
#include "tavel_app/media/waveform/waveform.h"

namespace tavel_app::media::waveform {

// How the task reads a file: the system's readers, or stand-ins in tests.
struct WaveformSources {
    std::function<std::expected<std::unique_ptr<sound::AudioDecoder>, common::media_error::MediaError>(
        const std::filesystem::path&)>
        open_stream;
    std::function<std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError>(const std::filesystem::path&)>
        decode_whole;

    static WaveformSources system();
};

// The waveform of a media file: streamed block by block with the file's fingerprint when the file
// can be fingerprinted and read as a stream to its end in one format; otherwise from the whole
// decoded sound, without a fingerprint. Nothing when neither works. Never reports why.
std::optional<std::shared_ptr<const Waveform>> waveform_task(const std::filesystem::path& path);
std::optional<std::shared_ptr<const Waveform>> waveform_task(const std::filesystem::path& path,
                                                             const WaveformSources& sources);

}  // namespace tavel_app::media::waveform
