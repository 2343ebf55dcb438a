#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <span>

#include "common/io_error.h"

namespace document::package {

// Writes the file's bytes into the open, empty temporary file.
using FileProducer = std::function<std::expected<void, common::IoError>(int fd)>;

struct AtomicWriteOptions {
    // When the target existed: its old content is first put in place of backup_path(target).
    bool backup = false;
    // For files the program names itself (journals): a link at the target is replaced, never
    // followed.
    bool replace_link = false;

    static AtomicWriteOptions replacing_link() {
        AtomicWriteOptions options;
        options.replace_link = true;
        return options;
    }
};

// Writes a file so that the target is either replaced whole or left as it was
// (platform::files::write_file_atomically). A symbolic link as target is followed, so the file it
// points to is replaced and the link stays; a folder is refused (EISDIR "the target is a folder"),
// and so is a file without any write permission (EACCES "the file is read-only"). The bytes go into
// a temporary file in the target's folder, take over the old file's permissions, are flushed, and
// the temporary file is renamed over the target. On failure the temporary file is deleted. The
// backup is a copy written as a temporary file and renamed onto backup_path of the resolved target.
std::expected<void, common::IoError> write_file_atomically(const std::filesystem::path& target,
                                                           const FileProducer& produce,
                                                           AtomicWriteOptions options = {});
std::expected<void, common::IoError> write_file_atomically(const std::filesystem::path& target,
                                                           std::span<const uint8_t> bytes,
                                                           AtomicWriteOptions options = {});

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

}  // namespace document::package
