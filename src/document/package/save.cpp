/*
 * Turns a document into package content and writes that content as a zip archive in place of the
 * project file. A save has two steps: write_document_json validates the document and joins it with
 * what was carried from the package it came from, then save_project_file builds the manifest and
 * streams the entries into a temporary file through write_file_atomically. The manifest lists the
 * sizes of the parts, so their texts are made before the first entry is written and reused for the
 * entries. Errors from inside the write are turned into IoError, as the atomic writer expects.
 */
#include "document/package/save.h"

#include <fmt/format.h>

#include <chrono>
#include <utility>
#include <vector>

#include "common/quote.h"
#include "l10n/catalogue.h"
#include "logging/log.h"
#include "document/document_json.h"
#include "document/package/atomic_file.h"
#include "document/package/json_text.h"
#include "document/package/log.h"
#include "document/project_files.h"
#include "document/validate.h"
#include "zip/sink.h"

namespace document::package {
namespace {

namespace fs = std::filesystem;

// Keeps the difference between too large and broken, on which the choice of the user's message may
// depend; other kinds than Limit count as Damaged.
OpenError open_error_of(const DocumentError& error) {
    return error.kind == DocumentError::Kind::Limit ? OpenError::limit(error.message)
                                                    : OpenError::damaged(error.message);
}

struct PreparedManifest {
    PackageManifest manifest;
    // The compact text of each part, in name order.
    std::vector<std::string> part_texts;
};

// Builds the manifest without writing anything. It stops at the first bad part in name order, and
// the texts whose sizes it records are handed back, so that manifest and entries cannot disagree.
std::expected<PreparedManifest, OpenError> prepare_manifest(const PackageContent& content, int64_t now) {
    PreparedManifest out;
    PackageManifest& m = out.manifest;
    const CarriedManifest& carried = content.carried;
    m.format = std::string(kFormatName);
    m.version = kFormatVersion;
    m.min_reader = kFormatVersion;
    // The saved file claims a newer version only when the content was carried from one. Carried 5
    // with min_reader 2 is written as 5 and 2, and 4 with 4 stays 4 and 4; without the newer flag
    // a carried 7 is written as 2 and 2.
    if (carried.newer && carried.version >= 3) {
        m.version = carried.version;
        if (carried.min_reader >= 3)
            m.min_reader = carried.min_reader;
    }
    m.app_version = std::string(kAppVersion);
    m.created = carried.created.value_or(now);
    m.modified = now;

    out.part_texts.reserve(content.parts.size());
    for (const auto& [name, value] : content.parts) {
        if (!is_valid_part_name(name)) {
            return std::unexpected(
                OpenError::damaged(fmt::format("bad part name {}", common::quote_debug(name))));
        }
        auto text = to_json_text(value);
        if (!text)
            return std::unexpected(std::move(text.error()));
        PartInfo info;
        info.size = text->size();
        // Looked up from the parts that exist, so kept keys of a part that is gone are left out of
        // the manifest; the chunks below are treated the same way.
        if (auto kept = carried.part_extras.find(name); kept != carried.part_extras.end())
            info.extra = kept->second;
        m.parts.emplace(name, std::move(info));
        out.part_texts.push_back(std::move(*text));
    }
    // Ids in byte order give their hex texts in the same order.
    for (const auto& [id, chunk] : content.chunks) {
        ChunkInfo info;
        info.kind = chunk.kind;
        info.size = chunk.bytes.size();
        if (auto kept = carried.chunk_extras.find(id); kept != carried.chunk_extras.end())
            info.extra = kept->second;
        m.chunks.emplace(hash_to_hex(id), std::move(info));
    }
    if (content.thumbnail)
        m.thumbnail = std::string(kThumbnailEntry);
    m.extra = carried.extra;
    return out;
}

// An Io error passes through with its code. Others become plain text, so a bad part name "Upper"
// reaches the caller as an Io error reading: damaged: bad part name "Upper".
common::IoError io_error_of(const OpenError& error) {
    if (const auto* io = std::get_if<OpenError::Io>(&error.value))
        return io->error;
    return common::IoError::other(to_string(error));
}

// Keeps the system's error code where there is one, with the zip layer's text as the message.
common::IoError io_error_of(const zip::Error& error) {
    if (error.io)
        return common::IoError{error.io->code, error.text};
    return common::IoError::other(error.text);
}

std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

zip::Method method_of(ChunkCompression compression) {
    return compression == ChunkCompression::Zstandard ? zip::Method::Zstandard : zip::Method::Stored;
}

// Steps that write the archive into the open temporary file.
std::expected<void, common::IoError> write_archive(int fd, const PackageContent& content, int64_t now) {
    // Content checks, the manifest and the document text all come before the archive is begun, so
    // failures in them leave not a byte written.
    if (auto ok = check_writable_content(content); !ok)
        return std::unexpected(io_error_of(ok.error()));
    auto prepared = prepare_manifest(content, now);
    if (!prepared)
        return std::unexpected(io_error_of(prepared.error()));
    // Every text of the manifest passed check_writable_content or is one of ours.
    const std::string manifest_text = manifest_json_text(prepared->manifest, json::Style::Pretty);
    auto document_text = to_json_text(content.document);
    if (!document_text)
        return std::unexpected(io_error_of(document_text.error()));

    zip::FdSink sink(fd);
    zip::Writer archive(sink);
    auto put = [&](std::string_view name, zip::Method method, std::span<const uint8_t> bytes) {
        auto ok = put_entry(archive, name, method, bytes);
        if (!ok)
            return std::expected<void, common::IoError>(std::unexpected(io_error_of(ok.error())));
        return std::expected<void, common::IoError>();
    };
    // Must be the first entry and stored: the media type then stands in plain bytes at a fixed
    // place near the start of the file.
    if (auto ok = put(kMimetypeEntry, zip::Method::Stored, bytes_of(kMediaType)); !ok)
        return ok;
    if (auto ok = put(kManifestEntry, zip::Method::Deflate, bytes_of(manifest_text)); !ok)
        return ok;
    if (auto ok = put(kDocumentEntry, zip::Method::Deflate, bytes_of(*document_text)); !ok)
        return ok;
    // part_texts was filled by walking the same map, so the running index and the map's order stay
    // in step.
    size_t part = 0;
    for (const auto& entry : content.parts) {
        const std::string name = fmt::format("parts/{}.json", entry.first);
        if (auto ok = put(name, zip::Method::Deflate, bytes_of(prepared->part_texts[part++])); !ok)
            return ok;
    }
    for (const auto& [id, chunk] : content.chunks) {
        const std::string name = fmt::format("chunks/{}.{}", hash_to_hex(id), chunk.kind);
        // Checked before the chunk is put, as its name in the archive is its id and the bytes must
        // match it.
        if (auto ok = check_chunk_id(id, chunk); !ok)
            return std::unexpected(io_error_of(ok.error()));
        const zip::Method method = method_of(chunk_compression(chunk.kind, chunk.bytes.size()));
        if (auto ok = put(name, method, chunk.bytes.span()); !ok)
            return ok;
    }
    if (content.thumbnail) {
        if (auto ok = put(kThumbnailEntry, zip::Method::Stored, content.thumbnail->span()); !ok)
            return ok;
    }
    // A carried name is classified again, and one that is no longer of the Other kind is skipped.
    // "parts/a.json", for example, would pass as a part that the manifest does not list.
    for (const auto& [name, bytes] : content.carried.other_entries) {
        auto kind = classify_entry_name(name);
        if (!kind || !std::holds_alternative<PackageEntry::Other>(kind->value))
            continue;
        if (auto ok = put(name, zip::Method::Deflate, bytes.span()); !ok)
            return ok;
    }
    // The archive is complete only after this call, so its failure fails the save like that of an
    // entry.
    if (auto ok = archive.finish(); !ok)
        return std::unexpected(io_error_of(ok.error()));
    return {};
}

}  // namespace

int64_t unix_now() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // The cast cuts toward zero, and a clock set before 1970 gives a negative count, which is
    // raised to 0.
    int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return seconds < 0 ? 0 : seconds;
}

std::expected<PackageContent, OpenError> write_document_json(const Document& document,
                                                             const CarriedManifest& carried) {
    if (auto valid = validate_document(document); !valid)
        return std::unexpected(open_error_of(valid.error()));
    // The qualified name picks the function of the outer namespace. The parameter called document
    // does not get in the way, since a name before "::" is looked up among namespaces and types.
    auto value = document::write_document_json(document);
    if (!value) {
        return std::unexpected(
            OpenError::damaged(fmt::format("not writable as JSON: {}", value.error().message)));
    }
    PackageContent content;
    content.carried = carried;
    content.document = std::move(*value);
    // For a package that is not newer, parts, chunks and thumbnail stay empty here and so vanish
    // from the next save; its other entries stay, inside the carried copy.
    if (carried.newer) {
        content.parts = carried.newer_parts;
        content.chunks = carried.newer_chunks;
        content.thumbnail = carried.newer_thumbnail;
    }
    return content;
}

std::expected<PackageManifest, OpenError> build_manifest(const PackageContent& content, int64_t now) {
    auto prepared = prepare_manifest(content, now);
    if (!prepared)
        return std::unexpected(std::move(prepared.error()));
    // The move is written out because a member of a local object is not moved by a plain return.
    return std::move(prepared->manifest);
}

// Reports the stage after a whole entry has gone in, which lets a hook stop a save between two
// entries.
std::expected<void, zip::Error> put_entry(zip::Writer& archive, std::string_view name, zip::Method method,
                                          std::span<const uint8_t> bytes) {
    auto ok = archive.put_entry(name, method, bytes);
    if (ok)
        reach_write_stage(WriteStage::EntryWritten);
    return ok;
}

std::expected<void, OpenError> save_project_file(const fs::path& target, const PackageContent& content,
                                                 bool backup) {
    // The clock is read once, before writing, so a new document's created and modified times are
    // equal.
    const int64_t now = unix_now();
    auto written = write_file_atomically(
        target, [&](int fd) { return write_archive(fd, content, now); },
        AtomicWriteOptions{.backup = backup});
    if (!written)
        return std::unexpected(OpenError::io(std::move(written.error())));
    return {};
}

// With a checked document the result rests on that one having passed; without it the whole
// document is examined.
std::optional<std::string> check_edit_reopens(const Document& document, const Document* checked) {
    auto valid = checked != nullptr ? validate_document_change(document, *checked) : validate_document(document);
    if (valid)
        return std::nullopt;
    logging::log(logging::Level::Info, kLogTarget, "an edit would not open again: {}",
                 to_string(valid.error()));
    const l10n::EditorText message = valid.error().kind == DocumentError::Kind::Limit
                                         ? l10n::EditorText::EditTooLargeToSave
                                         : l10n::EditorText::EditWouldDamageProject;
    return std::string(l10n::text(message));
}

}  // namespace document::package
