#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "document/project.h"
#include "tavel_app/interchange/text/limits.h"
#include "tavel_app/interchange/timeline/timeline_format.h"
#include "common/media_error/media_error.h"

namespace tavel_app::interchange::xmeml {

// One new sequence of the project from a Final Cut Pro 7 / Premiere XML text: the first top-level
// sequence with its tracks, clips, transitions and markers, and sorted notes on what it could not
// carry over. Media paths relative to the file are taken from `folder`.
std::expected<timeline::TimelineImport, common::media_error::MediaError> read_xmeml(document::Project& project,
                                                                             std::string_view text,
                                                                             const text::Limits& limits,
                                                                             const std::filesystem::path& folder = {});

}  // namespace tavel_app::interchange::xmeml
