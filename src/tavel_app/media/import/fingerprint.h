#pragma once

#include <expected>
#include <filesystem>

#include "common/audio_core/audio_error.h"
#include "document/media_item.h"

namespace tavel_app::media::import {

// The document's fingerprint of a regular file (size, modification time, BLAKE3 of its first and
// last MiB and its size), with a failure as the sound layer's Io error carrying the system's error,
// as the import reports it ("file error: ...").
std::expected<document::Fingerprint, common::audio_core::AudioError> fingerprint_file(
    const std::filesystem::path& path);

}  // namespace tavel_app::media::import
