/*
 * Replaces a file's content in one move: the caller's callback fills a temporary file, which takes
 * the target's name only after permissions, flush and close have succeeded. The target is first
 * resolved through a link and checked for being a folder or lacking write bits, so these cases
 * fail before anything is created. The result is true when the file was replaced, false when the
 * callback declined, and an error otherwise.
 */
#include "tavel_app/export/atomic_write/write_file_atomically.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/files/file_replacement.h"

namespace tavel_app::export_::atomic_write::detail {
namespace {

namespace fs = std::filesystem;
namespace files = platform::files;

std::unexpected<common::IoError> system_error(int code) {
    return std::unexpected(common::IoError::from_errno(code));
}

// A link at the target stands for the file it leads to, wherever that is.
std::expected<fs::path, common::IoError> resolve_target(const fs::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return target;
    // With a null buffer realpath allocates the result with malloc, so it must go back through
    // free. A link that leads nowhere fails here and is not replaced.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target.c_str(), nullptr), &std::free);
    if (!resolved)
        return system_error(errno);
    return fs::path(resolved.get());
}

}  // namespace

std::expected<bool, common::IoError> write_through_temporary(
    const fs::path& requested, const std::function<bool(OutputFile&)>& content) {
    auto target = resolve_target(requested);
    if (!target)
        return std::unexpected(std::move(target.error()));

    // Stays empty when the target does not exist yet; the temporary file then keeps the mode it
    // was created with.
    std::optional<mode_t> permissions;
    struct stat info {};
    if (::stat(target->c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return std::unexpected(common::IoError{EISDIR, kTargetIsAFolder});
        // What the read-only attribute is elsewhere: no one may write the file.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return std::unexpected(common::IoError{EACCES, kFileIsReadOnly});
        // Drops the file type and keeps the rest, so 0100644 becomes 0644.
        permissions = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        return system_error(errno);
    }

    auto temp = files::create_temporary_file(files::folder_of(*target));
    if (!temp)
        return std::unexpected(std::move(temp.error()));

    // Serves failures before and after the close below, hence the check for an open file.
    auto discard = [&] {
        if (temp->file.is_open())
            (void)temp->file.close();
        ::unlink(temp->path.c_str());
    };
    if (!content(temp->file)) {
        discard();
        return false;
    }
    // Each step runs only if the one before succeeded, and the move comes last so that the
    // target's name never leads to a half-written file.
    std::expected<void, common::IoError> finished;
    if (permissions)
        finished = temp->file.set_permissions(*permissions);
    if (finished)
        finished = temp->file.flush();
    if (finished)
        finished = temp->file.close();
    if (finished)
        finished = files::move_into_place(temp->path, *target);
    if (!finished) {
        discard();
        return std::unexpected(std::move(finished.error()));
    }
    return true;
}

}  // namespace tavel_app::export_::atomic_write::detail
