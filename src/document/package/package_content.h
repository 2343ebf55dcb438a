#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.h"
#include "document/content_hash.h"
#include "document/package_entry.h"

namespace document::package {

// The media type held by "mimetype", and the format word inside it.
inline constexpr std::string_view kMediaType = "application/x-plexa-tavel+zip";
inline constexpr std::string_view kMediaTypePrefix = "application/x-plexa-";
inline constexpr std::string_view kMediaTypeSuffix = "+zip";
inline constexpr std::string_view kFormatName = "tavel";
// The version text of this program, written as "app_version".
inline constexpr std::string_view kAppVersion = "1.2.1";
// The format this program writes, and the newest "min_reader" it reads.
inline constexpr uint32_t kFormatVersion = 2;
inline constexpr uint32_t kNewestReadable = 2;

inline constexpr std::string_view kMimetypeEntry = "mimetype";
inline constexpr std::string_view kManifestEntry = "manifest.json";
inline constexpr std::string_view kDocumentEntry = "document.json";
inline constexpr std::string_view kThumbnailEntry = "thumbnail.png";

// What an entry name stands for (the grammar is classify_entry_name's).
using EntryKind = PackageEntry;

// Bytes shared read-only between copies: a tab's carried entries and a content's chunks are copied
// with every save without copying the bytes. Equal when the bytes are equal.
class SharedBytes {
  public:
    SharedBytes() : bytes_(std::make_shared<const std::vector<uint8_t>>()) {}
    explicit SharedBytes(std::vector<uint8_t> bytes)
        : bytes_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}

    std::span<const uint8_t> span() const { return *bytes_; }
    const std::vector<uint8_t>& vector() const { return *bytes_; }
    size_t size() const { return bytes_->size(); }
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes_->data()), bytes_->size()}; }

    friend bool operator==(const SharedBytes& a, const SharedBytes& b) {
        return a.bytes_ == b.bytes_ || *a.bytes_ == *b.bytes_;
    }

  private:
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
};

// One chunk: its kind (the file type, "png") and its bytes, whose BLAKE3 hash is its id.
struct Chunk {
    std::string kind;
    SharedBytes bytes;
    bool operator==(const Chunk&) const = default;
};

// What a document keeps of the package (or journal) it was opened from, so that the next save
// carries it over. A new document has an empty one.
struct CarriedManifest {
    std::optional<int64_t> created;
    // The manifest's kept unknown keys, in the order read.
    json::Object extra;
    // Kept unknown keys of chunk and part entries; only non-empty ones.
    std::map<ContentHash, json::Object> chunk_extras;
    std::map<std::string, json::Object> part_extras;
    // Entries of other valid names, as read.
    std::map<std::string, SharedBytes> other_entries;
    // The version read was 3 or more.
    bool newer = false;
    uint32_t version = 0;
    uint32_t min_reader = 0;
    // Only for a newer package: its parts, chunks and thumbnail, which this program does not use
    // but must not drop while the saved manifest still claims the newer version.
    std::map<std::string, json::Value> newer_parts;
    std::map<ContentHash, Chunk> newer_chunks;
    std::optional<SharedBytes> newer_thumbnail;

    bool operator==(const CarriedManifest&) const = default;
};

// The content of one package or journal. Part names follow the part-name rule, chunk kinds the
// kind rule, and a chunk's id is the BLAKE3 hash of its bytes.
struct PackageContent {
    CarriedManifest carried;
    // The PNG bytes of "thumbnail.png".
    std::optional<SharedBytes> thumbnail;
    // The document.json value (an object for a document that reads).
    json::Value document;
    std::map<std::string, json::Value> parts;
    std::map<ContentHash, Chunk> chunks;

    bool operator==(const PackageContent&) const = default;
};

struct RawChunk {
    std::string kind;
    std::vector<uint8_t> bytes;
    bool operator==(const RawChunk&) const = default;
};

// The entries gathered from an archive or a journal folder, before any check.
struct RawPackage {
    std::optional<std::vector<uint8_t>> mimetype;
    std::optional<std::vector<uint8_t>> manifest;
    std::optional<std::vector<uint8_t>> document;
    std::optional<std::vector<uint8_t>> thumbnail;
    std::map<std::string, std::vector<uint8_t>> parts;
    std::map<ContentHash, RawChunk> chunks;
    std::map<std::string, std::vector<uint8_t>> other_entries;

    // Files the bytes by the kind of their name; a folder entry is dropped, and a chunk of an id
    // met before replaces the earlier one.
    void file(EntryKind kind, std::vector<uint8_t> bytes);
};

// The part-name rule: 1 to 64 characters a-z, 0-9, "_" or "-".
bool is_valid_part_name(std::string_view name);

}  // namespace document::package
