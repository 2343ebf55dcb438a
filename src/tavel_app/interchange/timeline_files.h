#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "tavel_app/interchange/timeline/timeline_format.h"

namespace tavel_app::interchange {

using timeline::TimelineFormat;

// What the import says of a path whose extension names no timeline format. The editor passes the
// text of its own catalogue in the current language.
inline constexpr std::string_view kNotATimelineFile = "This kind of file cannot be opened here.";

// The format an export writes for a chosen file name: its extension's, FCPXML for any other.
inline TimelineFormat export_format(const std::filesystem::path& path) {
    return timeline::timeline_file_kind(path).value_or(TimelineFormat::Fcpxml);
}

// Writes the document's active sequence in the format to the path through a temporary file; the
// writer's notes, or the display text of what failed. A path ending in ".fcpxmld" is written as a
// bundle: the folder (made when missing, its other files kept) with "Info.fcpxml" inside.
std::expected<std::vector<std::string>, std::string> export_timeline(const document::Document& document,
                                                                     TimelineFormat format,
                                                                     const std::filesystem::path& path);

// Reads a timeline file of another editor (an FCPXML bundle folder included) into a new sequence
// of the document and makes it the active one; the reader's notes, or the display text of what
// failed. The document may have gained media items and ids even on failure: callers pass a copy.
std::expected<std::vector<std::string>, std::string> import_timeline(document::Document& document,
                                                                     const std::filesystem::path& path,
                                                                     std::string_view not_a_timeline = kNotATimelineFile);

}  // namespace tavel_app::interchange
