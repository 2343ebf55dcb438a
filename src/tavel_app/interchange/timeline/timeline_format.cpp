/*
 * Picks a timeline format from the name of a file alone, never opening it, and brings lists of
 * notes into a fixed order without repeats.
 */
#include "tavel_app/interchange/timeline/timeline_format.h"

#include <algorithm>

#include "common/utf8.h"
#include "tavel_app/interchange/text/white_space.h"

namespace tavel_app::interchange::timeline {

std::optional<TimelineFormat> timeline_file_kind(const std::filesystem::path& path) {
    std::string name = common::utf8_lossy(path.filename().native());
    size_t dot = name.rfind('.');
    // For ".." the last dot is at index 1 of 2, so the trailing-dot test rejects it.
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return std::nullopt;
    std::string extension = text::ascii_lower(std::string_view(name).substr(dot + 1));
    if (extension == "fcpxml" || extension == "fcpxmld")
        return TimelineFormat::Fcpxml;
    if (extension == "xml")
        return TimelineFormat::Xmeml;
    if (extension == "edl")
        return TimelineFormat::Edl;
    if (extension == "otio")
        return TimelineFormat::Otio;
    return std::nullopt;
}

void sort_notes(std::vector<std::string>& notes) {
    std::sort(notes.begin(), notes.end());
    // std::unique drops only equal neighbours, so it relies on the sort before it.
    notes.erase(std::unique(notes.begin(), notes.end()), notes.end());
}

}  // namespace tavel_app::interchange::timeline
