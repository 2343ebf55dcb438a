#pragma once

#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "common/io_error.h"
#include "platform/files/output_file.h"

namespace platform::files {

// The refusals before any file is made: kind "is a directory" and kind "permission denied".
inline constexpr const char* kTargetIsAFolder = "the target is a folder";
inline constexpr const char* kFileIsReadOnly = "the file is read-only";

// Points of a whole write, in the order they are reached.
enum class WriteStage : unsigned char {
    TemporaryFlushed,  // the temporary file is complete and flushed, not yet in place
    BackupWritten,     // the backup copy of the old file is in place
    FilePlaced,        // the new file is in place of the target
};

struct WriteOptions {
    // When set and the target existed: the name the old file is first copied to, given the target
    // (a link already resolved). The copy is written as a temporary file and renamed onto that name,
    // so whatever stands there, a planted link included, is replaced and never written through. A
    // failed copy fails the write and leaves the old file as it was.
    std::function<std::filesystem::path(const std::filesystem::path& target)> backup_path;
    // Told of each stage on the writing thread; tests of interrupted writes stop the process there.
    std::function<void(WriteStage)> reached;
    // For a file the program names itself and did not read through a link as its own: a link at the
    // target is replaced by the new file, which takes no mode or owner from where the link leads,
    // and that file is left as it was (a backup, when asked for, is a copy of its content).
    bool replace_link = false;

    static WriteOptions replacing_link() {
        WriteOptions options;
        options.replace_link = true;
        return options;
    }
};

// A target a whole write may replace: the path that will be written (a symbolic link resolved
// to the file it leads to) and what stands there now, when anything does.
struct WriteTarget {
    std::filesystem::path path;
    std::optional<struct stat> existing;
};

// The checks a whole write makes before it creates anything: a link is resolved (or, with
// `replace_link`, taken as nothing standing there), and a folder, a FIFO or a device, or a file
// without write permission at the target is refused, with the texts write_file_atomically gives.
std::expected<WriteTarget, common::IoError> check_write_target(const std::filesystem::path& target,
                                                               bool replace_link = false);

namespace detail {

// One whole write of `target` (see write_file_atomically). Gives false when `content` failed,
// whose error its caller keeps; the temporary file is gone then too.
std::expected<bool, common::IoError> write_through_temporary(const std::filesystem::path& target,
                                                             const std::function<bool(OutputFile&)>& content,
                                                             const WriteOptions& options);

template <class E>
E from_io_error(common::IoError error) {
    if constexpr (std::is_same_v<E, common::IoError>)
        return error;
    else
        return E::io(std::move(error));
}

}  // namespace detail

// Writes a whole file: `content` writes everything into a fresh temporary file in the target's
// folder, which is flushed to disk and renamed over the target, so that a reader never sees a
// half-written file and a failed write leaves the old target as it was.
//
// A target that is a symbolic link is resolved first: the file it points to is replaced and the
// link stays (with `replace_link`, the link itself is replaced). A folder at the target is refused ("the target is a folder"), a FIFO or a device
// ("not a regular file"), and so is a file without any write permission ("the file is read-only");
// an existing target's permission bits (and, where the system allows it, its owner and group)
// pass to the new file. The temporary file
// is "." with six random letters or digits and ".tmp", created exclusively ("too many temporary
// files exist" after 65,536 names in use). Whatever fails after it was made, the temporary file
// is deleted and the target is unchanged.
//
// `content` is called as content(OutputFile&) and gives std::expected<void, E>; its error comes
// back unchanged. The file work's own failures are common::IoError, turned into E by E::io
// unless E is common::IoError itself.
template <class Step>
auto write_file_atomically(const std::filesystem::path& target, Step&& content,
                           const WriteOptions& options = {}) -> std::invoke_result_t<Step&, OutputFile&> {
    using Result = std::invoke_result_t<Step&, OutputFile&>;
    using Error = typename Result::error_type;
    static_assert(std::is_same_v<Result, std::expected<void, Error>>,
                  "a content step gives expected<void, E>");

    std::optional<Error> failed;
    auto outcome = detail::write_through_temporary(
        target,
        [&](OutputFile& file) {
            Result written = content(file);
            if (written)
                return true;
            failed.emplace(std::move(written.error()));
            return false;
        },
        options);
    if (!outcome)
        return std::unexpected(detail::from_io_error<Error>(std::move(outcome.error())));
    if (failed)
        return std::unexpected(std::move(*failed));
    return {};
}

}  // namespace platform::files
