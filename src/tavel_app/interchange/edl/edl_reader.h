#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string_view>

#include "document/project.h"
#include "tavel_app/interchange/text/limits.h"
#include "tavel_app/interchange/timeline/timeline_format.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::edl {

// One new sequence of the project from a CMX3600 edit decision list, at the given rate and frame
// size: linked clips per event, speeds, dissolves and wipes, locators as markers; notes in the
// order they arose. Source files relative to the list are taken from `folder`.
std::expected<timeline::TimelineImport, common::media_error::MediaError> read_edl(
    document::Project& project, std::string_view text, document::time::FrameRate rate, uint32_t width,
    uint32_t height, const text::Limits& limits, const std::filesystem::path& folder = {});

}  // namespace tavel_app::interchange::edl
