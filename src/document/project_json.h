#pragma once

#include <expected>
#include <string>

#include "json/json.h"
#include "document/content_hash.h"
#include "document/json_read.h"
#include "document/media_item.h"
#include "document/project.h"

namespace document {

// Why a document could not be written: a file path that is not Unicode text.
struct WriteError {
    std::string message;
    bool operator==(const WriteError&) const = default;
};

// The project under "timeline": media items, sequences, next_id (0 when missing) and kept keys.
ReadResult<Project> read_project_json(json::Value&& value);
ReadResult<MediaItem> read_media_item_json(json::Value&& value);
// From {"size", "modified_ns", "hash"} or [size, modified_ns, hash].
ReadResult<Fingerprint> read_fingerprint_json(json::Value&& value);
// 64 hexadecimal digits, either case ("hash must be 64 hex digits" for another length or a
// non-ASCII byte).
ReadResult<ContentHash> read_fingerprint_hash(const json::Value& value);

// media, sequences, next_id, then the kept keys.
std::expected<json::Object, WriteError> write_project_json(const Project& project);
std::expected<json::Object, WriteError> write_media_item_json(const MediaItem& item);
json::Object write_fingerprint_json(const Fingerprint& fingerprint);

}  // namespace document
