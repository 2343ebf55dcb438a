#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "common/io_error.h"
#include "zip/error.h"

namespace zip {

// Random-access bytes an archive is read from. Reads are positional and keep no state, so one
// source serves several entry streams.
class Source {
  public:
    virtual ~Source() = default;
    virtual uint64_t size() const = 0;
    // Up to out.size() bytes from `offset`; fewer only at the end of the source.
    virtual std::expected<size_t, common::IoError> read_at(uint64_t offset, std::span<uint8_t> out) const = 0;
};

// A regular file opened for reading; closed when the last owner lets go.
class FileSource final : public Source {
  public:
    // Io when the file cannot be opened or is not a regular file.
    static std::expected<std::shared_ptr<FileSource>, Error> open(const std::filesystem::path& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t size() const override { return size_; }
    std::expected<size_t, common::IoError> read_at(uint64_t offset, std::span<uint8_t> out) const override;

  private:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    int fd_;
    uint64_t size_;
};

class MemorySource final : public Source {
  public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    std::expected<size_t, common::IoError> read_at(uint64_t offset, std::span<uint8_t> out) const override;

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace zip
