#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "document/content_hash.h"
#include "document/open_error.h"

namespace document {

// What an entry name of a project package is. Variants in this order.
struct PackageEntry {
    struct Mimetype {
        bool operator==(const Mimetype&) const = default;
    };
    struct ManifestJson {
        bool operator==(const ManifestJson&) const = default;
    };
    struct DocumentJson {
        bool operator==(const DocumentJson&) const = default;
    };
    struct Thumbnail {
        bool operator==(const Thumbnail&) const = default;
    };
    // "parts/{name}.json"
    struct Part {
        std::string name;
        bool operator==(const Part&) const = default;
    };
    // "chunks/{hash}.{kind}"
    struct Chunk {
        std::string kind;
        ContentHash hash{};
        bool operator==(const Chunk&) const = default;
    };
    // Any other valid file name, whole.
    struct Other {
        std::string name;
        bool operator==(const Other&) const = default;
    };
    // A valid name ending in "/".
    struct Directory {
        bool operator==(const Directory&) const = default;
    };

    std::variant<Mimetype, ManifestJson, DocumentJson, Thumbnail, Part, Chunk, Other, Directory> value;

    bool operator==(const PackageEntry&) const = default;
};

// Sorts an entry name; names that could escape the package or carry odd bytes are Damaged
// ("entry name {}", "part name {}", "chunk name {}", "bad chunk kind {}", the name quoted).
std::expected<PackageEntry, OpenError> classify_entry_name(std::string_view name);

enum class ChunkCompression : unsigned char { Stored, Zstandard };
inline constexpr int kChunkZstandardLevel = 3;

// Kinds that are compressed already are stored, and so is anything of 255 bytes or less.
ChunkCompression chunk_compression(std::string_view kind, uint64_t size);

}  // namespace document
