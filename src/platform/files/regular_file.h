#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <vector>

#include "common/io_error.h"

namespace platform::files {

// The text of the refusal of anything that is not a regular file.
inline constexpr const char* kNotARegularFile = "not a regular file";

// Why a whole read stopped: the file is larger than the cap (`size` says how large), it grew past
// the cap while read, its content does not fit in memory, or the system's error (`io`).
struct ReadAllError {
    enum class Kind : unsigned char { Io, TooLarge, Grew, NoMemory };
    Kind kind = Kind::Io;
    common::IoError io;
    uint64_t size = 0;
};

// An open, read-only descriptor of a regular file, closed when the owner goes: the one way the
// program opens a file whose path comes from a project, an import or a user. Such a path may name
// a FIFO, a device or a folder: those are refused before anything reads from them, so that no
// reader waits on a pipe or drains /dev/zero.
class RegularFile {
  public:
    // The path is checked first (so a device is never opened at all), then opened without
    // blocking (should the name have become a FIFO meanwhile) and the opened descriptor checked
    // again, which is what is read. Anything but a regular file gives kNotARegularFile; an open
    // that fails gives the system's error.
    static std::expected<RegularFile, common::IoError> open(const std::filesystem::path& path);

    RegularFile(RegularFile&& other) noexcept : fd_(other.fd_), info_(other.info_) { other.fd_ = -1; }
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    int fd() const { return fd_; }
    // The metadata of the descriptor when it was opened (mode, owner, times, size).
    const struct stat& info() const { return info_; }
    // The current size from the descriptor's metadata.
    std::expected<uint64_t, common::IoError> size() const;
    // Reads up to `length` bytes at `offset`; fewer only at the end of the file.
    std::expected<size_t, common::IoError> read_at(uint64_t offset, void* buffer, size_t length) const;
    // The whole content, at most `limit` bytes: a larger file is refused before it is read, one
    // that grows past the limit while read is refused once it has.
    std::expected<std::vector<uint8_t>, ReadAllError> read_all(uint64_t limit) const;

  private:
    RegularFile(int fd, const struct stat& info) : fd_(fd), info_(info) {}
    int fd_ = -1;
    struct stat info_ {};
};

// The whole content of the regular file at `path`, at most `limit` bytes (see RegularFile).
std::expected<std::vector<uint8_t>, ReadAllError> read_regular_file(const std::filesystem::path& path,
                                                                    uint64_t limit);

}  // namespace platform::files
