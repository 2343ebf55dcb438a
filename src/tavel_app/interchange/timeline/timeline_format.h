#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavel_app::interchange::timeline {

// A timeline file format, shared by the export and the import entry.
enum class TimelineFormat : uint8_t { Fcpxml = 0, Xmeml = 1, Edl = 2, Otio = 3 };

// What a timeline writer gives: the whole file as UTF-8 and the notes on what it could not hold.
struct TimelineExport {
    std::string text;
    std::vector<std::string> notes;
};

// What a timeline reader gives: the notes on what it could not carry over and the id of the
// sequence it added to the project.
struct TimelineImport {
    std::vector<std::string> notes;
    uint64_t sequence_id = 0;
};

// The format a file name's extension names, compared after lower-casing: "fcpxml" and "fcpxmld",
// "xml", "edl", "otio". None for any other extension and for names without one (no ".", a lone
// leading ".", a trailing ".", "..").
std::optional<TimelineFormat> timeline_file_kind(const std::filesystem::path& path);

// Sorts notes by their bytes and drops repeats.
void sort_notes(std::vector<std::string>& notes);

}  // namespace tavel_app::interchange::timeline
