/*
 * Sorts raw entry bytes into the slots of a RawPackage by the kind of each entry's name, without
 * looking at the bytes, and holds the character rule for part names.
 */
#include "document/package/package_content.h"

#include <algorithm>
#include <type_traits>
#include <variant>

namespace document::package {

void RawPackage::file(EntryKind kind, std::vector<uint8_t> bytes) {
    std::visit(
        [&](auto&& entry) {
            using T = std::decay_t<decltype(entry)>;
            // The branch is picked at compile time for each alternative, so an alternative without
            // a branch here still compiles and its bytes are silently dropped.
            if constexpr (std::is_same_v<T, PackageEntry::Mimetype>) {
                mimetype = std::move(bytes);
            } else if constexpr (std::is_same_v<T, PackageEntry::ManifestJson>) {
                manifest = std::move(bytes);
            } else if constexpr (std::is_same_v<T, PackageEntry::DocumentJson>) {
                document = std::move(bytes);
            } else if constexpr (std::is_same_v<T, PackageEntry::Thumbnail>) {
                thumbnail = std::move(bytes);
            } else if constexpr (std::is_same_v<T, PackageEntry::Part>) {
                // The kind came by value, so its name can be moved out; a name met twice keeps the
                // later bytes.
                parts.insert_or_assign(std::move(entry.name), std::move(bytes));
            } else if constexpr (std::is_same_v<T, PackageEntry::Chunk>) {
                chunks.insert_or_assign(entry.hash, RawChunk{std::move(entry.kind), std::move(bytes)});
            } else if constexpr (std::is_same_v<T, PackageEntry::Other>) {
                other_entries.insert_or_assign(std::move(entry.name), std::move(bytes));
            }
            // A folder entry carries nothing.
        },
        kind.value);
}

bool is_valid_part_name(std::string_view name) {
    // The empty name needs its own refusal, because all_of is true for an empty range.
    if (name.empty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace document::package
