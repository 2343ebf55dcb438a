#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>

#include "common/io_error.h"

namespace platform::media {

// An open, read-only descriptor of a regular file, closed when the owner goes. Paths that come
// from project files may name a FIFO, a device or a folder: those are refused before anything
// reads from them, so that a reader never waits on a pipe or drains /dev/zero.
class RegularFile {
  public:
    // Opens without following the name twice: the path is checked first (so a device is never
    // opened at all), then the opened descriptor itself, which is what is read. Anything but a
    // regular file gives the error "not a regular file"; an open that fails gives the system's error.
    static std::expected<RegularFile, common::IoError> open(const std::filesystem::path& path);

    RegularFile(RegularFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int fd() const { return fd_; }
    // The current size from the descriptor's metadata.
    std::expected<uint64_t, common::IoError> size() const;
    // Reads up to `length` bytes at `offset`; fewer only at the end of the file.
    std::expected<size_t, common::IoError> read_at(uint64_t offset, void* buffer, size_t length) const;

  private:
    explicit RegularFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The text of the refusal of anything that is not a regular file.
inline constexpr const char* kNotARegularFile = "not a regular file";

}  // namespace platform::media
