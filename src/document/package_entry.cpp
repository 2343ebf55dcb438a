/*
 * Turns the name of a package entry into a PackageEntry and picks the compression of a chunk. The
 * exact names are tried first, then the general name check, then the directory, part and chunk
 * forms, so a later test may rely on what an earlier one refused. A bad name comes back as an
 * OpenError that quotes text from it. No state is kept between calls.
 */
#include "document/package_entry.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "common/quote.h"
#include "document/short_id.h"

namespace document {
namespace {

constexpr size_t kMaxEntryNameBytes = 200;
constexpr size_t kMaxPartNameBytes = 64;
constexpr uint64_t kLargestStoredChunk = 255;

std::unexpected<OpenError> damaged_name(std::string_view what, std::string_view name) {
    return std::unexpected(OpenError::damaged(fmt::format("{} {}", what, common::quote_debug(name))));
}

bool valid_entry_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxEntryNameBytes)
        return false;
    for (char c : name) {
        // Bytes above 0x7F are refused whether char is signed or not: signed they are negative and
        // fall below '!', unsigned they lie above '~'.
        if (c < '!' || c > '~' || c == ':' || c == '\\')
            return false;
    }
    if (name.front() == '/')
        return false;
    std::string_view rest = name;
    // One trailing slash is allowed, for directories: "extra/" is checked as "extra", while "x//"
    // leaves "x/", whose last component is empty.
    if (rest.back() == '/')
        rest.remove_suffix(1);
    while (true) {
        size_t slash = rest.find('/');
        std::string_view component = rest.substr(0, slash);
        if (component.empty() || component == "." || component == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        rest.remove_prefix(slash + 1);
    }
}

bool valid_part_name(std::string_view part) {
    if (part.empty() || part.size() > kMaxPartNameBytes)
        return false;
    return std::all_of(part.begin(), part.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

std::expected<PackageEntry, OpenError> classify_entry_name(std::string_view name) {
    if (name == "mimetype")
        return PackageEntry{PackageEntry::Mimetype{}};
    if (name == "manifest.json")
        return PackageEntry{PackageEntry::ManifestJson{}};
    if (name == "document.json")
        return PackageEntry{PackageEntry::DocumentJson{}};
    if (name == "thumbnail.png")
        return PackageEntry{PackageEntry::Thumbnail{}};
    // Must come before name.back(), which is undefined on an empty name.
    if (!valid_entry_name(name))
        return damaged_name("entry name", name);
    // Tested ahead of the prefixes, so that "parts/" is a directory and not a part with a bad
    // name.
    if (name.back() == '/')
        return PackageEntry{PackageEntry::Directory{}};

    constexpr std::string_view kParts = "parts/";
    constexpr std::string_view kJson = ".json";
    if (name.starts_with(kParts)) {
        if (name.size() < kParts.size() + kJson.size() || !name.ends_with(kJson)) {
            return damaged_name("part name", name);
        }
        // The size test above keeps this length from wrapping. "parts/main.json" gives 15 - 6 - 5
        // = 4, so "main"; "parts/.json" gives 0 and is refused as an empty part name.
        std::string_view part = name.substr(kParts.size(), name.size() - kParts.size() - kJson.size());
        if (!valid_part_name(part))
            return damaged_name("part name", name);
        return PackageEntry{PackageEntry::Part{std::string(part)}};
    }

    constexpr std::string_view kChunks = "chunks/";
    if (name.starts_with(kChunks)) {
        std::string_view rest = name.substr(kChunks.size());
        // Split at the first dot: a kind of "tar.gz" reaches check_short_id whole and is refused
        // there.
        size_t dot = rest.find('.');
        if (dot == std::string_view::npos)
            return damaged_name("chunk name", name);
        std::optional<ContentHash> hash = parse_hash_hex(rest.substr(0, dot));
        if (!hash)
            return damaged_name("chunk name", name);
        auto kind = check_short_id(rest.substr(dot + 1));
        if (!kind)
            return std::unexpected(std::move(kind.error()));
        return PackageEntry{PackageEntry::Chunk{std::move(*kind), *hash}};
    }

    return PackageEntry{PackageEntry::Other{std::string(name)}};
}

ChunkCompression chunk_compression(std::string_view kind, uint64_t size) {
    static constexpr std::array<std::string_view, 20> kAlreadyCompressed = {
        "png", "jpg", "gif",  "ogg",  "mp3",  "m4a",  "aac",  "mp4",  "mov",  "zst",
        "lz4", "zip", "jpeg", "webp", "avif", "heic", "flac", "opus", "woff", "woff2",
    };
    // The comparison is exact, so "PNG" is not found and is decided by its size alone.
    if (std::find(kAlreadyCompressed.begin(), kAlreadyCompressed.end(), kind) != kAlreadyCompressed.end()) {
        return ChunkCompression::Stored;
    }
    return size <= kLargestStoredChunk ? ChunkCompression::Stored : ChunkCompression::Zstandard;
}

}  // namespace document
