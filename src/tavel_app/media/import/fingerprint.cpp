/*
 * Returns the result of document::fingerprint_file unchanged, or wraps its error with
 * AudioError::io so that callers meet the sound layer's error type.
 */
#include "tavel_app/media/import/fingerprint.h"

#include "document/fingerprint_file.h"

namespace tavel_app::media::import {

std::expected<document::Fingerprint, common::audio_core::AudioError> fingerprint_file(
    const std::filesystem::path& path) {
    auto fingerprint = document::fingerprint_file(path);
    if (!fingerprint) {
        return std::unexpected(common::audio_core::AudioError::io(fingerprint.error()));
    }
    return *fingerprint;
}

}  // namespace tavel_app::media::import
