#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>

#include "json/json.h"

namespace document::package {

struct PartInfo {
    // The byte length of the part's JSON text as stored.
    uint64_t size = 0;
    json::Object extra;
    bool operator==(const PartInfo&) const = default;
};

struct ChunkInfo {
    // 1 to 16 characters a-z or 0-9: the extension of the chunk's entry or file name.
    std::string kind;
    uint64_t size = 0;
    json::Object extra;
    bool operator==(const ChunkInfo&) const = default;
};

// The table of contents of a stored project ("manifest.json", or "manifest" in a journal's
// "state.json"). The maps are ordered by their keys byte by byte; the reader does not check the
// keys themselves (part names, chunk ids).
struct PackageManifest {
    std::string format;
    uint32_t version = 0;
    uint32_t min_reader = 0;
    std::string app_version;
    int64_t created = 0;
    int64_t modified = 0;
    std::map<std::string, PartInfo> parts;
    std::map<std::string, ChunkInfo> chunks;
    std::optional<std::string> thumbnail;
    // Unrecognised keys in the order first read.
    json::Object extra;
    bool operator==(const PackageManifest&) const = default;
};

// Appends the manifest object: "format", "version", "min_reader", "app_version", "created",
// "modified", "parts", "chunks", then "thumbnail" when set, then the kept keys. The writer's style
// gives the layout (compact in a journal, pretty in a package).
void write_manifest_json(json::Writer& writer, const PackageManifest& manifest);
// The manifest alone as a JSON text.
std::string manifest_json_text(const PackageManifest& manifest, json::Style style);

// Reads the value at the reader's position as a manifest. The error text ends with
// " at line {} column {}".
std::expected<PackageManifest, std::string> read_manifest_json(json::Reader& reader);

}  // namespace document::package
