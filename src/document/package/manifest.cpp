/*
 * Turns a PackageManifest into JSON and back. Reading pulls keys one at a time from the caller's
 * json::Reader, so a manifest can be one value inside a larger text, and each helper consumes one
 * value and leaves the reader behind it. The first error ends the reading and travels up as
 * finished text that includes the position. Keys without a field of their own are gathered in the
 * record's extra object and written back after its fields, so they survive a read and a write.
 */
#include "document/package/manifest.h"

#include <fmt/format.h>

#include <array>
#include <bitset>
#include <string_view>
#include <vector>

#include "document/json_read.h"
#include "document/short_id.h"

namespace document::package {
namespace {

using Fail = std::unexpected<std::string>;

Fail fail(const json::ParseError& error) {
    return Fail(json::to_string(error));
}

// The position is the one the reader has at the time of the call, so the call must come before
// anything more is read.
Fail fail_here(const json::Reader& reader, std::string message) {
    return fail(reader.error(std::move(message)));
}

std::string duplicate_field(std::string_view key) {
    return fmt::format("duplicate field \"{}\"", key);
}

// The value at the reader, which must be an object; otherwise the type error names `record`.
std::expected<void, std::string> begin_record(json::Reader& reader, std::string_view record) {
    auto kind = reader.peek();
    if (!kind)
        return fail(kind.error());
    // A value of another kind is still read whole: the message can then say what was found, as in
    // "invalid type: array, expected struct Manifest", and broken JSON inside it is reported as
    // its own parse error.
    if (*kind != json::Kind::Object) {
        auto value = reader.read_value();
        if (!value)
            return fail(value.error());
        return fail_here(reader, invalid_type(*value, record).message);
    }
    // From here on the opening brace is consumed, and the caller must call next_key until it
    // reports the end of the object.
    if (auto ok = reader.begin_object(); !ok)
        return fail(ok.error());
    return {};
}

std::expected<json::Value, std::string> read_value(json::Reader& reader) {
    auto value = reader.read_value();
    if (!value)
        return fail(value.error());
    return std::move(*value);
}

template <class T>
std::expected<T, std::string> checked(const json::Reader& reader, ReadResult<T> result) {
    // The converters see only a value and know no position, so their message gets the reader's
    // here.
    if (!result)
        return fail_here(reader, std::move(result.error().message));
    return std::move(*result);
}

std::expected<std::string, std::string> read_text(json::Reader& reader) {
    auto value = read_value(reader);
    if (!value)
        return std::unexpected(std::move(value.error()));
    if (!value->is_string())
        return fail_here(reader, invalid_type(*value, "a string").message);
    return value->take_string();
}

template <class T>
std::expected<T, std::string> read_number(json::Reader& reader, ReadResult<T> (*read)(const json::Value&)) {
    auto value = read_value(reader);
    if (!value)
        return std::unexpected(std::move(value.error()));
    return checked(reader, read(*value));
}

// Reads one entry under "parts". "size" must occur exactly once; {"size":11} gives a size of 11
// and an empty extra.
std::expected<PartInfo, std::string> read_part_info(json::Reader& reader) {
    if (auto ok = begin_record(reader, "struct PartInfo"); !ok)
        return std::unexpected(std::move(ok.error()));
    PartInfo info;
    bool has_size = false;
    std::vector<json::Object::Member> kept;
    while (true) {
        auto key = reader.next_key();
        if (!key)
            return fail(key.error());
        // next_key has two layers: the outer one fails on broken JSON, the inner one is empty once
        // the object has ended.
        if (!*key)
            break;
        if (**key == "size") {
            // The repeat is refused before its value is read, so the error stands at the second
            // key.
            if (has_size)
                return fail_here(reader, duplicate_field("size"));
            auto size = read_number<uint64_t>(reader, read_u64);
            if (!size)
                return std::unexpected(std::move(size.error()));
            info.size = *size;
            has_size = true;
        } else {
            // Unknown keys are not checked for repeats here; they go to collect_kept_keys in the
            // order they were read.
            auto value = read_value(reader);
            if (!value)
                return std::unexpected(std::move(value.error()));
            kept.push_back({std::move(**key), std::move(*value)});
        }
    }
    // Keys may come in any order, so a missing one is certain only after the object has ended.
    if (!has_size)
        return fail_here(reader, missing_field("size").message);
    info.extra = json::collect_kept_keys(std::move(kept));
    return info;
}

// Reads one entry under "chunks", in the same way as read_part_info but with two required fields.
std::expected<ChunkInfo, std::string> read_chunk_info(json::Reader& reader) {
    if (auto ok = begin_record(reader, "struct ChunkInfo"); !ok)
        return std::unexpected(std::move(ok.error()));
    ChunkInfo info;
    bool has_kind = false, has_size = false;
    std::vector<json::Object::Member> kept;
    while (true) {
        auto key = reader.next_key();
        if (!key)
            return fail(key.error());
        if (!*key)
            break;
        if (**key == "kind") {
            if (has_kind)
                return fail_here(reader, duplicate_field("kind"));
            auto kind = read_text(reader);
            if (!kind)
                return std::unexpected(std::move(kind.error()));
            auto checked_kind = check_short_id(*kind);
            // Only the text of the error is taken, so that the position can be added to it.
            // std::get throws if the error is of another kind, so check_short_id has to fail with
            // Damaged.
            if (!checked_kind)
                return fail_here(reader, std::get<OpenError::Damaged>(checked_kind.error().value).text);
            info.kind = std::move(*checked_kind);
            has_kind = true;
        } else if (**key == "size") {
            if (has_size)
                return fail_here(reader, duplicate_field("size"));
            auto size = read_number<uint64_t>(reader, read_u64);
            if (!size)
                return std::unexpected(std::move(size.error()));
            info.size = *size;
            has_size = true;
        } else {
            auto value = read_value(reader);
            if (!value)
                return std::unexpected(std::move(value.error()));
            kept.push_back({std::move(**key), std::move(*value)});
        }
    }
    // When both fields are missing, as in {}, the error names "kind".
    if (!has_kind)
        return fail_here(reader, missing_field("kind").message);
    if (!has_size)
        return fail_here(reader, missing_field("size").message);
    info.extra = json::collect_kept_keys(std::move(kept));
    return info;
}

// A map of records under "parts" or "chunks"; a key met again replaces the earlier entry.
template <class Info>
std::expected<void, std::string> read_info_map(json::Reader& reader, std::map<std::string, Info>& out,
                                               std::expected<Info, std::string> (*read_info)(json::Reader&)) {
    // The map is an object like the records, but its type error says "a map" since its keys are
    // names and not fields.
    if (auto ok = begin_record(reader, "a map"); !ok)
        return ok;
    while (true) {
        auto key = reader.next_key();
        if (!key)
            return fail(key.error());
        if (!*key)
            return {};
        auto info = read_info(reader);
        if (!info)
            return std::unexpected(std::move(info.error()));
        // The names and ids are stored as they are; whether "Notes" or "AB" is allowed is for the
        // caller to check. For {"p":{"size":1},"p":{"size":2}} the entry left has size 2, though
        // the first record had to be valid too.
        out.insert_or_assign(std::move(**key), std::move(*info));
    }
}

// Each value is the index of its key in kKnownKeys and of its bit in the reader's set of keys met,
// so both lists must keep the same order. The required keys come first, as the reader checks the
// first kRequired bits: a new required key belongs before kParts, with kRequired raised by one.
enum Known : size_t {
    kFormat,
    kVersion,
    kMinReader,
    kAppVersion,
    kCreated,
    kModified,
    kParts,
    kChunks,
    kThumbnail
};
constexpr std::array<std::string_view, 9> kKnownKeys = {
    "format", "version", "min_reader", "app_version", "created", "modified", "parts", "chunks", "thumbnail",
};
// Required in this order; "parts", "chunks" and "thumbnail" have defaults.
constexpr size_t kRequired = 6;

// Writes the kept keys of one record after its own fields. The caller passes that record's field
// names: "kind" is dropped from a chunk's extra but kept in a part's.
void write_extra(json::Writer& writer, const json::Object& extra, std::span<const std::string_view> known) {
    for (const json::Object::Member& m : extra) {
        // A kept key never shadows a field: a manifest holding a key twice would not read again.
        bool shadows = false;
        for (std::string_view k : known)
            shadows = shadows || k == m.key;
        if (shadows)
            continue;
        writer.key(m.key);
        writer.value(m.value);
    }
}

}  // namespace

// Writes the fields in a fixed order. "parts" and "chunks" are written even when empty, as
// "chunks":{}, while "thumbnail" is left out when there is none.
void write_manifest_json(json::Writer& writer, const PackageManifest& manifest) {
    writer.begin_object();
    writer.key("format");
    writer.string(manifest.format);
    writer.key("version");
    writer.number(manifest.version);
    writer.key("min_reader");
    writer.number(manifest.min_reader);
    writer.key("app_version");
    writer.string(manifest.app_version);
    writer.key("created");
    writer.number(manifest.created);
    writer.key("modified");
    writer.number(manifest.modified);

    static constexpr std::array<std::string_view, 1> kPartKeys = {"size"};
    writer.key("parts");
    writer.begin_object();
    // The map is sorted by name, so equal manifests give equal text whatever order the entries
    // were added in.
    for (const auto& [name, part] : manifest.parts) {
        writer.key(name);
        writer.begin_object();
        writer.key("size");
        writer.number(part.size);
        write_extra(writer, part.extra, kPartKeys);
        writer.end_object();
    }
    writer.end_object();

    static constexpr std::array<std::string_view, 2> kChunkKeys = {"kind", "size"};
    writer.key("chunks");
    writer.begin_object();
    for (const auto& [id, chunk] : manifest.chunks) {
        writer.key(id);
        writer.begin_object();
        writer.key("kind");
        writer.string(chunk.kind);
        writer.key("size");
        writer.number(chunk.size);
        write_extra(writer, chunk.extra, kChunkKeys);
        writer.end_object();
    }
    writer.end_object();

    if (manifest.thumbnail) {
        writer.key("thumbnail");
        writer.string(*manifest.thumbnail);
    }
    // "thumbnail" counts as known here even when the field is empty, so a kept key of that name
    // cannot take its place.
    write_extra(writer, manifest.extra, kKnownKeys);
    writer.end_object();
}

std::string manifest_json_text(const PackageManifest& manifest, json::Style style) {
    std::string text;
    // This is only a starting capacity; the text grows beyond it as needed.
    text.reserve(128);
    json::Writer writer(text, style);
    write_manifest_json(writer, manifest);
    return text;
}

// Reads one manifest and stops after its closing brace; what follows in the text is the caller's
// to read. The values of "format", "version" and "min_reader" are checked for type only, so the
// caller must decide whether it can read such a package.
std::expected<PackageManifest, std::string> read_manifest_json(json::Reader& reader) {
    if (auto ok = begin_record(reader, "struct Manifest"); !ok)
        return std::unexpected(std::move(ok.error()));
    PackageManifest manifest;
    std::bitset<kKnownKeys.size()> met;
    std::vector<json::Object::Member> kept;
    while (true) {
        auto key = reader.next_key();
        if (!key)
            return fail(key.error());
        if (!*key)
            break;
        // Ends at the key's index, or at kKnownKeys.size() for a key that is not listed: "parts"
        // gives 6, an unknown key 9.
        size_t known = 0;
        while (known < kKnownKeys.size() && kKnownKeys[known] != **key)
            ++known;
        if (known == kKnownKeys.size()) {
            auto value = read_value(reader);
            if (!value)
                return std::unexpected(std::move(value.error()));
            kept.push_back({std::move(**key), std::move(*value)});
            continue;
        }
        // A repeated known key is an error, while a repeated name inside "parts" or "chunks"
        // replaces the earlier entry.
        if (met.test(known))
            return fail_here(reader, duplicate_field(kKnownKeys[known]));
        met.set(known);

        // Starts as success; the branches below set it on failure, and the single check after the
        // switch returns the error.
        std::expected<void, std::string> ok;
        // The field is assigned only on success and otherwise keeps its default. The reading
        // itself happens in the argument, before take runs.
        auto take = [&](auto result, auto& field) {
            if (!result)
                ok = std::unexpected(std::move(result.error()));
            else
                field = std::move(*result);
        };
        switch (static_cast<Known>(known)) {
            case kFormat:
                take(read_text(reader), manifest.format);
                break;
            case kAppVersion:
                take(read_text(reader), manifest.app_version);
                break;
            case kVersion:
                take(read_number<uint32_t>(reader, read_u32), manifest.version);
                break;
            case kMinReader:
                take(read_number<uint32_t>(reader, read_u32), manifest.min_reader);
                break;
            case kCreated:
                take(read_number<int64_t>(reader, read_i64), manifest.created);
                break;
            case kModified:
                take(read_number<int64_t>(reader, read_i64), manifest.modified);
                break;
            case kParts:
                ok = read_info_map<PartInfo>(reader, manifest.parts, read_part_info);
                break;
            case kChunks:
                ok = read_info_map<ChunkInfo>(reader, manifest.chunks, read_chunk_info);
                break;
            // null means the same as leaving the key out: the field stays empty. Only other kinds,
            // such as a number, are refused.
            case kThumbnail: {
                auto value = read_value(reader);
                if (!value) {
                    ok = std::unexpected(std::move(value.error()));
                } else if (value->is_string()) {
                    manifest.thumbnail = value->take_string();
                } else if (!value->is_null()) {
                    ok = fail_here(reader, invalid_type(*value, "a string or null").message);
                }
                break;
            }
        }
        if (!ok)
            return std::unexpected(std::move(ok.error()));
    }
    // The first missing key in the order of kKnownKeys is the one named, so {} fails on "format".
    for (size_t i = 0; i < kRequired; ++i) {
        if (!met.test(i))
            return fail_here(reader, missing_field(kKnownKeys[i]).message);
    }
    manifest.extra = json::collect_kept_keys(std::move(kept));
    return manifest;
}

}  // namespace document::package
