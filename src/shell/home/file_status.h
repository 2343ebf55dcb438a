#pragma once

#include <cstdint>
#include <string>

namespace shell::home {

enum class FileState : std::uint32_t { Unknown = 0, Present = 1, Pending = 2, Missing = 3 };

// What the start screen knows of one listed recent file.
struct RecentFileStatus {
    FileState state = FileState::Pending;
    std::uint64_t last_write = 0;  // Present: 100 ns units since 1601 UTC
    bool checking = false;
    bool recheck = false;
};

struct FileCheck {
    FileState state = FileState::Unknown;  // never Pending
    std::uint64_t last_write = 0;
};

// stat(2), links followed: Present with the change time, Missing only when nothing is there
// (ENOENT), Unknown for any other failure.
FileCheck check_recent_file(const std::string& path);
// Whether a check's answer changes what the screen shows.
bool status_changed(const RecentFileStatus& old, const FileCheck& now);

}  // namespace shell::home
