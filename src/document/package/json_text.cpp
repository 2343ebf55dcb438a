/*
 * Refuses content a reader would not take back, before a writer touches the disk. One function
 * covers the JSON values and chunk kinds, the other compares a single chunk's bytes with its id; a
 * writer needs both, since neither does the other's work.
 */
#include "document/package/json_text.h"

#include <fmt/format.h>

#include "hash/blake3.h"
#include "document/project_files.h"
#include "document/short_id.h"

namespace document::package {

std::expected<void, OpenError> check_writable_content(const PackageContent& content) {
    const CarriedManifest& carried = content.carried;
    // The checks stop at the first failure, so their order decides which error is reported.
    if (auto ok = check_writable_json(content.document); !ok)
        return ok;
    for (const auto& [name, value] : content.parts) {
        if (auto ok = check_writable_json(value); !ok)
            return ok;
    }
    if (auto ok = check_writable_json(carried.extra); !ok)
        return ok;
    for (const auto& [name, extra] : carried.part_extras) {
        if (auto ok = check_writable_json(extra); !ok)
            return ok;
    }
    for (const auto& [id, extra] : carried.chunk_extras) {
        if (auto ok = check_writable_json(extra); !ok)
            return ok;
    }
    for (const auto& [id, chunk] : content.chunks) {
        // The kind also names the chunk's file in a journal folder.
        if (auto kind = check_short_id(chunk.kind); !kind)
            return std::unexpected(std::move(kind.error()));
    }
    return {};
}

std::expected<void, OpenError> check_chunk_id(const ContentHash& id, const Chunk& chunk) {
    // Only the bytes are hashed. A chunk whose kind changes keeps a valid id, while changed bytes
    // need a new one.
    if (hash::blake3(chunk.bytes.span()) != id) {
        return std::unexpected(
            OpenError::damaged(fmt::format("chunk {} does not match its content", hash_to_hex(id))));
    }
    return {};
}

}  // namespace document::package
