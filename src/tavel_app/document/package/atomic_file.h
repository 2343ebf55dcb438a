#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <span>

#include "common/io_error.h"

namespace tavel_app::document::package {

// A new, empty file beside a target, created exclusively (it never opens a file or link that is
// already there) and named "." + six random letters or digits + ".tmp". Deleted when let go unless
// kept.
class TemporaryFile {
  public:
    // A name that is taken is drawn again, 65,536 names in all; then EEXIST "too many temporary
    // files exist".
    static std::expected<TemporaryFile, common::IoError> create(const std::filesystem::path& folder);

    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    ~TemporaryFile();

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

    // Flushes the content to the disk.
    std::expected<void, common::IoError> flush();
    // Closes the descriptor and stops the file from being deleted.
    std::expected<void, common::IoError> close_and_keep();
    // Deletes the file now (also a kept one).
    void remove();

  private:
    TemporaryFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_ = -1;
    bool kept_ = false;
};

// Writes the file's bytes into the open, empty temporary file.
using FileProducer = std::function<std::expected<void, common::IoError>(int fd)>;

struct AtomicWriteOptions {
    // When the target existed: its old content is first put in place of backup_path(target).
    bool backup = false;
};

// Writes a file so that the target is either replaced whole or left as it was. A symbolic link as
// target is followed, so the file it points to is replaced and the link stays; a folder is refused
// (EISDIR "the target is a folder"), and so is a file without any write permission (EACCES "the
// file is read-only"). The bytes go into a temporary file in the target's folder, are flushed, take
// over the old file's permissions, and the temporary file is renamed over the target (replace_file).
// On failure the temporary file is deleted.
std::expected<void, common::IoError> write_file_atomically(const std::filesystem::path& target,
                                                           const FileProducer& produce,
                                                           AtomicWriteOptions options = {});
std::expected<void, common::IoError> write_file_atomically(const std::filesystem::path& target,
                                                           std::span<const uint8_t> bytes);

// All of the bytes to a descriptor; an interrupted write is repeated.
std::expected<void, common::IoError> write_all(int fd, std::span<const uint8_t> bytes);

// Points inside the writers at which tests of interrupted writes stop the process. The hook runs
// on the writing thread; none is installed normally.
enum class WriteStage : unsigned char {
    EntryWritten,      // a package entry went into the temporary file
    TemporaryFlushed,  // a temporary file is complete and flushed, not yet in place
    BackupWritten,     // the backup copy of the old project file is in place
    FilePlaced,        // a file of an atomic write is in place of its target
};
using WriteStageHook = void (*)(WriteStage stage);
void set_write_stage_hook(WriteStageHook hook);
void reach_write_stage(WriteStage stage);

}  // namespace tavel_app::document::package
