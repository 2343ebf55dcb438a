#pragma once

// Documents, contents and hand-made archives for the tests of the package layer.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "logging/log.h"
#include "document/document.h"
#include "document/package/open_failure.h"
#include "document/package/package_content.h"

namespace document {
// Failures of the tests show the error's debug form.
void PrintTo(const OpenError& error, std::ostream* out);
}  // namespace document

namespace document::package {
void PrintTo(const OpenFailure& failure, std::ostream* out);
}  // namespace document::package

namespace document::package::testing {

// JSON text with single quotes standing for double quotes.
json::Value js(std::string_view text);

std::vector<uint8_t> bytes_of(std::string_view text);
std::string text_of(std::span<const uint8_t> bytes);

// The document of the fixture testdata/full_document.json (every record kind).
Document full_document();
// A valid document of one sequence whose video track holds `clips` one-second clips of one media
// item, one after the other.
Document document_with_clips(size_t clips);

// A fresh, empty folder below ZVP_TEST_OUTPUT named after the running test.
std::filesystem::path fresh_folder();

std::vector<uint8_t> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// One entry of a hand-made archive: every field as the central directory and the local header
// will say it.
struct RawEntry {
    std::string name;
    uint16_t method = 0;
    std::vector<uint8_t> data;  // as stored
    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t csize = 0;
};
RawEntry stored_entry(std::string name, std::vector<uint8_t> bytes);
RawEntry deflated_entry(std::string name, std::vector<uint8_t> bytes);
uint32_t crc_of(std::span<const uint8_t> bytes);
std::vector<uint8_t> build_zip(const std::vector<RawEntry>& entries);

// The entries of a good package holding `document_json` under the given manifest members.
std::vector<RawEntry> package_entries(std::string_view manifest_json, std::string_view document_json);
// A manifest of version 2 with the members put in after "modified" ("parts", "chunks", ...).
std::string manifest_json(std::string_view more = "", uint32_t version = 2, uint32_t min_reader = 2);

// Records every log line while alive.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;  // "{LEVEL} {target}: {message}"

  private:
    struct Sink;
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<logging::RecordSink> previous_sink_;
    logging::Level previous_level_;
};

}  // namespace document::package::testing
