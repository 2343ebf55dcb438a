#include "platform/files/write_file_atomically.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/files/file_replacement.h"
#include "platform/files/regular_file.h"

namespace platform::files::detail {
namespace {

namespace fs = std::filesystem;

std::unexpected<common::IoError> system_error(int code) {
    return std::unexpected(common::IoError::from_errno(code));
}

// A link at the target stands for the file it leads to, wherever that is.
std::expected<fs::path, common::IoError> resolve_target(const fs::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return target;
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target.c_str(), nullptr), &std::free);
    if (!resolved)
        return system_error(errno);
    return fs::path(resolved.get());
}

// The old file's content as a temporary file beside it, then renamed onto `backup`.
std::expected<void, common::IoError> write_backup(const fs::path& old_file, const fs::path& backup) {
    auto copy = copy_to_temporary_file(old_file, folder_of(backup));
    if (!copy)
        return std::unexpected(std::move(copy.error()));
    if (auto placed = move_into_place(copy->path(), backup); !placed)
        return placed;
    copy->keep();
    return {};
}

}  // namespace

}  // namespace platform::files::detail

namespace platform::files {

std::expected<WriteTarget, common::IoError> check_write_target(const std::filesystem::path& requested,
                                                               bool replace_link) {
    if (replace_link) {
        struct stat link {};
        if (::lstat(requested.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            return WriteTarget{requested, std::nullopt};
    }
    auto target = detail::resolve_target(requested);
    if (!target)
        return std::unexpected(std::move(target.error()));
    WriteTarget checked{std::move(*target), std::nullopt};
    struct stat info {};
    if (::stat(checked.path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return std::unexpected(common::IoError{EISDIR, kTargetIsAFolder});
        // A FIFO or a device is not a document: its backup would never end, and renaming over
        // it would put a file in place of a device.
        if (!S_ISREG(info.st_mode))
            return std::unexpected(common::IoError::other(kNotARegularFile));
        // What the read-only attribute is elsewhere: no one may write the file.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return std::unexpected(common::IoError{EACCES, kFileIsReadOnly});
        checked.existing = info;
    } else if (errno != ENOENT) {
        return detail::system_error(errno);
    }
    return checked;
}

}  // namespace platform::files

namespace platform::files::detail {

std::expected<bool, common::IoError> write_through_temporary(const fs::path& requested,
                                                             const std::function<bool(OutputFile&)>& content,
                                                             const WriteOptions& options) {
    auto reached = [&](WriteStage stage) {
        if (options.reached)
            options.reached(stage);
    };
    auto checked = check_write_target(requested, options.replace_link);
    if (!checked)
        return std::unexpected(std::move(checked.error()));
    const std::optional<fs::path> target = checked->path;
    const std::optional<struct stat> old = checked->existing;

    // Deleted with the file by every return below that does not put it in place.
    auto temp = create_temporary_file(folder_of(*target));
    if (!temp)
        return std::unexpected(std::move(temp.error()));
    OutputFile& file = temp->file();

    if (old) {
        if (auto set = take_owner_and_mode(file, *old); !set)
            return std::unexpected(std::move(set.error()));
    }
    if (!content(file))
        return false;
    if (auto flushed = file.flush(); !flushed)
        return std::unexpected(std::move(flushed.error()));
    reached(WriteStage::TemporaryFlushed);
    // A link being replaced still has its content kept when a backup is asked for.
    std::optional<fs::path> keep_from;
    if (old)
        keep_from = *target;
    else if (struct stat led {}; options.replace_link && ::stat(requested.c_str(), &led) == 0 && S_ISREG(led.st_mode))
        keep_from = requested;
    if (keep_from && options.backup_path) {
        if (auto backed_up = write_backup(*keep_from, options.backup_path(*target)); !backed_up)
            return std::unexpected(std::move(backed_up.error()));
        reached(WriteStage::BackupWritten);
    }
    if (auto closed = file.close(); !closed)
        return std::unexpected(std::move(closed.error()));
    // rename(2) either happened or left the target alone, so on failure the temporary file is only
    // a leftover, never the last copy of the file.
    if (auto placed = move_into_place(temp->path(), *target); !placed)
        return std::unexpected(std::move(placed.error()));
    temp->keep();
    reached(WriteStage::FilePlaced);
    return true;
}

}  // namespace platform::files::detail
