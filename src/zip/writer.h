#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "zip/error.h"
#include "zip/format.h"
#include "zip/sink.h"

namespace zip {

// Writes a ZIP archive entry by entry, in the order given, into a sink. Every entry carries the
// time 1980-01-01 00:00:00, the attributes of a regular file of mode 0644, the UTF-8 flag only when
// its name holds a byte of 0x80 or more, and no extra field but the ZIP64 one where a size or
// offset needs it. Deflate is level 6, Zstandard level 3.
class Writer {
  public:
    explicit Writer(Sink& sink);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // One whole entry. Invalid "entry name {}" for a name that is_safe_entry_name refuses or that is
    // longer than 65,535 bytes, Invalid "{} twice" for a name already written, Io when the sink
    // fails (the archive is then unusable: every later call fails).
    std::expected<void, Error> put_entry(std::string_view name, Method method,
                                         std::span<const uint8_t> bytes);
    std::expected<void, Error> put_entry(std::string_view name, Method method, std::string_view bytes);

    // The central directory and the end records (the ZIP64 ones when the count of entries or an
    // offset needs them). Nothing can be added afterwards.
    std::expected<void, Error> finish();

    uint64_t bytes_written() const { return offset_; }

  private:
    struct Record {
        std::string name;
        Method method;
        uint16_t flags;
        uint16_t version_needed;
        uint32_t crc32;
        uint64_t compressed_size;
        uint64_t size;
        uint64_t offset;
    };

    std::expected<void, Error> usable() const;
    std::expected<void, Error> emit(std::span<const uint8_t> bytes);
    std::expected<void, Error> emit_deflate(std::string_view name, std::span<const uint8_t> bytes);
    std::expected<void, Error> emit_zstd(std::string_view name, std::span<const uint8_t> bytes);
    Error sink_error(const common::IoError& error);

    Sink& sink_;
    uint64_t offset_ = 0;
    std::vector<Record> records_;
    std::unordered_set<std::string> names_;
    std::vector<uint8_t> buffer_;
    struct Zstd;
    std::unique_ptr<Zstd> zstd_;
    bool finished_ = false;
    bool failed_ = false;
};

}  // namespace zip
