/*
 * Stats a path into a file state and write time, then decides whether a later answer differs from
 * the stored one.
 */
#include "shell/home/file_status.h"

#include <cerrno>
#include <sys/stat.h>

namespace shell::home {
namespace {
constexpr std::uint64_t kEpochGap = 11'644'473'600;

int state_class(FileState s) {
    switch (s) {
        case FileState::Unknown:
        case FileState::Present: return 0;
        case FileState::Pending: return 1;
        case FileState::Missing: return 2;
    }
    return 0;
}
}  // namespace

FileCheck check_recent_file(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        // A time before 1970 is negative; the unsigned cast wraps and adding the gap wraps it
        // back.
        const auto seconds = static_cast<std::uint64_t>(st.st_mtim.tv_sec) + kEpochGap;
        return {FileState::Present, seconds * 10'000'000 + static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100};
    }
    return {errno == ENOENT ? FileState::Missing : FileState::Unknown, 0};
}

bool status_changed(const RecentFileStatus& old, const FileCheck& now) {
    if (state_class(old.state) != state_class(now.state)) return true;
    if (old.state == FileState::Present && now.state == FileState::Present) return old.last_write != now.last_write;
    // Unknown and Present share class 0, so a move between them is caught here.
    return old.state != now.state && state_class(old.state) == 0;
}

}  // namespace shell::home
