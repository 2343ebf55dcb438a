#pragma once

#include <sys/types.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

#include "common/io_error.h"

namespace platform::files {

// A new file open for writing, its descriptor closed when the owner goes.
class OutputFile {
  public:
    // Creates `path` as a new, empty file (mode 0666 less the umask). An existing name, a symbolic
    // link included, is never opened or followed: that gives the system's "File exists" error.
    static std::expected<OutputFile, common::IoError> create_new(const std::filesystem::path& path);

    OutputFile(OutputFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    int fd() const { return fd_; }
    bool is_open() const { return fd_ >= 0; }

    // Writes every byte, retrying short writes.
    std::expected<void, common::IoError> write_all(std::span<const uint8_t> bytes);
    // Puts the file's content and metadata on disk (fsync).
    std::expected<void, common::IoError> flush();
    // The permission bits, as chmod takes them.
    std::expected<void, common::IoError> set_permissions(mode_t mode);
    // The owner and group, as chown takes them.
    std::expected<void, common::IoError> set_owner(uid_t owner, gid_t group);
    // Closes now so that a failing close is seen; the descriptor is gone either way.
    std::expected<void, common::IoError> close();

  private:
    explicit OutputFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace platform::files
