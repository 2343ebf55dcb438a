#pragma once

// Hand-built archives for the tests: every field of every record can be set, so that an archive
// can say things that no writer would.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zip/reader.h"

namespace zip::testing {

std::vector<uint8_t> bytes_of(std::string_view text);
std::vector<uint8_t> raw_deflate(const std::vector<uint8_t>& data, int level = 6);
std::vector<uint8_t> zstd_frame(const std::vector<uint8_t>& data, int level = 3);
uint32_t crc_of(const std::vector<uint8_t>& data);

struct RawEntry {
    std::string name;
    uint16_t method = 0;
    uint16_t flags = 0;
    std::vector<uint8_t> data;  // as stored in the archive
    uint32_t crc = 0;
    uint64_t size = 0;   // declared uncompressed size
    uint64_t csize = 0;  // declared compressed size

    // What the local header says, where it differs from the central record.
    std::optional<std::string> local_name;
    std::optional<uint16_t> local_method;
    std::optional<uint16_t> local_flags;
    std::optional<uint32_t> local_crc;
    std::optional<uint64_t> local_size;
    std::optional<uint64_t> local_csize;
    std::optional<uint32_t> local_signature;

    bool zip64_central = false;  // sizes and offset in a ZIP64 field, 32-bit fields saturated
    bool zip64_local = false;
    std::optional<uint64_t> offset;      // the central record's local header offset
    std::vector<uint8_t> after_data;     // e.g. a data descriptor
    std::vector<uint8_t> central_extra;  // further extra fields of the central record
};

RawEntry stored(std::string name, std::vector<uint8_t> data);
RawEntry deflated(std::string name, std::vector<uint8_t> data);
RawEntry zstandard(std::string name, std::vector<uint8_t> data);

struct RawArchive {
    std::vector<RawEntry> entries;
    std::vector<uint8_t> comment;
    bool zip64_end = false;
    std::optional<uint64_t> count;  // entries in the end record(s)
    std::optional<uint64_t> directory_size;
    std::optional<uint64_t> directory_offset;
    std::vector<uint8_t> trailing;  // after the end record
};

std::vector<uint8_t> build(const RawArchive& archive);
// The entries, with whatever else `tweak` sets.
std::vector<uint8_t> build(std::vector<RawEntry> entries, const std::function<void(RawArchive&)>& tweak = {});

std::expected<Reader, Error> open_bytes(std::vector<uint8_t> bytes, Limits limits = {});

// Opens the archive and reads every entry (max_size each); the first error met.
std::expected<std::vector<std::vector<uint8_t>>, Error> read_everything(std::vector<uint8_t> bytes,
                                                                        uint64_t max_size = UINT64_MAX,
                                                                        Limits limits = {});

}  // namespace zip::testing
