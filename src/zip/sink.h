#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "common/io_error.h"

namespace zip {

// Where an archive is written. The writer appends, and goes back once per compressed entry to
// fill in the stored size of its local header, so the sink must allow writing at an offset it
// has already passed. Offsets count from the first byte the writer wrote.
class Sink {
  public:
    virtual ~Sink() = default;
    virtual std::expected<void, common::IoError> write(std::span<const uint8_t> bytes) = 0;
    virtual std::expected<void, common::IoError> write_at(uint64_t offset,
                                                          std::span<const uint8_t> bytes) = 0;
};

// A file descriptor of a regular file, written from its current position. The descriptor stays
// the caller's: it is neither flushed nor closed here. The archive should start at the beginning
// of the file for other programs to read it.
class FdSink final : public Sink {
  public:
    explicit FdSink(int fd);
    std::expected<void, common::IoError> write(std::span<const uint8_t> bytes) override;
    std::expected<void, common::IoError> write_at(uint64_t offset, std::span<const uint8_t> bytes) override;

  private:
    int fd_;
    int64_t base_;  // the file position of the archive's first byte, or -1 when not seekable
    int base_errno_ = 0;
};

class MemorySink final : public Sink {
  public:
    std::expected<void, common::IoError> write(std::span<const uint8_t> bytes) override;
    std::expected<void, common::IoError> write_at(uint64_t offset, std::span<const uint8_t> bytes) override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace zip
