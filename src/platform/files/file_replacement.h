#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "common/io_error.h"
#include "platform/files/output_file.h"

namespace platform::files {

// Names tried for one temporary file before giving up.
inline constexpr uint32_t kTemporaryAttempts = 65'536;
// The error after that many names were taken: kind "already exists".
inline constexpr const char* kTooManyTemporaryFiles = "too many temporary files exist";

// Temporary file names: "." followed by six characters of A-Z, a-z and 0-9, then ".tmp". The
// sequence starts from the system's random generator (getrandom) and is re-seeded from it after
// the third name that was taken, so that two writers that happen to draw alike part ways.
class TemporaryNames {
  public:
    TemporaryNames();
    // Starts from a fixed state, so that a test knows the first names; re-seeding still comes
    // from the system.
    explicit TemporaryNames(uint64_t seed) : state_(seed) {}

    std::string next();

  private:
    uint64_t state_;
    uint32_t drawn_ = 0;
};

// A new file beside a target, closed and deleted when let go unless kept.
class TemporaryFile {
  public:
    TemporaryFile(std::filesystem::path path, OutputFile file)
        : path_(std::move(path)), file_(std::move(file)) {}
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::filesystem::path& path() const { return path_; }
    OutputFile& file() { return file_; }

    // The file is no longer this one's to delete: it was put in place, or its caller took it.
    void keep() { kept_ = true; }

  private:
    std::filesystem::path path_;
    OutputFile file_;
    bool kept_ = false;
};

// Creates a new temporary file in `folder`, exclusively: a name in use (whatever it is, a planted
// link included) is never opened; the next name is drawn instead. After kTemporaryAttempts names
// in use: kTooManyTemporaryFiles. Any other failure gives the system's error and creates nothing.
std::expected<TemporaryFile, common::IoError> create_temporary_file(const std::filesystem::path& folder);
// The same with names from `next_name`.
std::expected<TemporaryFile, common::IoError> create_temporary_file(
    const std::filesystem::path& folder, const std::function<std::string()>& next_name);

// Gives a new file the owner (where the system allows it) and the permission bits of the file it
// stands for. Called before any content is written, so that a file only its owner may read is
// never readable by others while its copy is being written.
std::expected<void, common::IoError> take_owner_and_mode(OutputFile& file, const struct stat& original);

// A copy of the regular file at `from` as a new temporary file in `folder`, with the same owner
// and permission bits set before its first byte, flushed and closed. Anything but a regular file
// is refused ("not a regular file"). A failed copy leaves no file behind.
std::expected<TemporaryFile, common::IoError> copy_to_temporary_file(const std::filesystem::path& from,
                                                                     const std::filesystem::path& folder);

// The folder a target lives in: its parent, or "." for a bare file name.
std::filesystem::path folder_of(const std::filesystem::path& target);

// Puts the content of the file at `path` on disk (fsync).
std::expected<void, common::IoError> flush_file(const std::filesystem::path& path);

// Flushes a folder's entries to disk, so that a rename in it lasts. Best effort: some file
// systems refuse to flush a folder, and the rename has happened by then.
void flush_folder(const std::filesystem::path& folder);

// Puts the finished file in place of `target` in one step (rename(2)), replacing an existing
// target or creating a missing one, then flushes the target's folder: a reader sees the old or
// the new file, never a mixture. A finished file on another file system is first copied into a
// temporary file beside the target, which is flushed and renamed; the finished file is then
// removed. The caller flushes the finished file itself beforehand. On failure the finished file
// stays where it was and the target is unchanged.
std::expected<void, common::IoError> move_into_place(const std::filesystem::path& finished,
                                                     const std::filesystem::path& target);

}  // namespace platform::files
