/*
 * Deletes leftover update folders from a temporary directory. The directory is opened once and its
 * names are listed; a name that fits is then looked at for type, owner and age, and
 * remove_folder_at empties the folder depth first through open descriptors. Failures stay silent
 * and show only in the count.
 */
#include "shell/update/stale_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace shell::update {
namespace {

constexpr std::int64_t kStaleAfterSeconds = 600;
// Deeper trees are left in place rather than holding a descriptor per level without end.
constexpr int kMostLevels = 64;

// The names in an open folder; the descriptor stays the caller's.
std::vector<std::string> names_in(int folder) {
    std::vector<std::string> names;
    // closedir also closes the descriptor given to fdopendir, so the listing gets a duplicate and
    // `folder` stays usable for the calls after it. Both share one read position: a second listing
    // of the same open folder would start where the first ended.
    const int copy = ::dup(folder);
    if (copy < 0)
        return names;
    DIR* listing = ::fdopendir(copy);
    if (!listing) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(listing);
    return names;
}

// Empties and removes the folder `name` inside `parent`; a link anywhere is removed as a link.
void remove_folder_at(int parent, const std::string& name, int level, uid_t owner) {
    // Levels 0 to 64 are emptied. A folder at level 65 stays, and so do its parents up to the top,
    // because AT_REMOVEDIR takes only empty folders.
    if (level > kMostLevels)
        return;
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0)
        return;
    // What was opened may have been put in place after the first look.
    struct stat opened {};
    if (level == 0 && (::fstat(folder, &opened) != 0 || opened.st_uid != owner)) {
        ::close(folder);
        return;
    }
    for (const std::string& inside : names_in(folder)) {
        struct stat info {};
        if (::fstatat(folder, inside.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            remove_folder_at(folder, inside, level + 1, owner);
        else
            ::unlinkat(folder, inside.c_str(), 0);
    }
    ::close(folder);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

bool stale_update_folder_name(std::string_view name, std::string_view product_id) {
    const std::string prefix = std::string(product_id) + "-update-";
    // For "zorvik-tavel" the prefix has 20 characters, so a fitting name has 36. The length check
    // also keeps the iterator below inside the name.
    if (name.size() != prefix.size() + 16 || !name.starts_with(prefix))
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); });
}

std::size_t clean_stale_update_folders(const std::filesystem::path& temp, std::string_view product_id,
                                       std::int64_t now, uid_t owner) {
    const int folder = ::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return 0;
    std::size_t removed = 0;
    for (const std::string& name : names_in(folder)) {
        if (!stale_update_folder_name(name, product_id))
            continue;
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != owner)
            continue;
        const std::int64_t changed = info.st_mtim.tv_sec;
        if (changed > now || now - changed < kStaleAfterSeconds)
            continue;
        remove_folder_at(folder, name, 0, owner);
        // A folder emptied only in part still has its name here and is not counted.
        struct stat after {};
        if (::fstatat(folder, name.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0)
            ++removed;
    }
    ::close(folder);
    return removed;
}

}  // namespace shell::update
