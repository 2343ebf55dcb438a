/*
 * Turns a project file into a document ready for a tab, in stages that hand their result on by
 * move. The archive's entries are first gathered as raw bytes under size limits, then checked
 * against the manifest and parsed, and then the document's JSON becomes a Document. The first
 * failure ends the run. The archive and content stages report an OpenError, which
 * open_project_file reduces to an OpenFailure; opened_document returns an OpenFailure directly.
 * The snapshot estimate at the end stands apart from this path and serves the undo history.
 */
#include "document/package/open.h"

#include <fmt/format.h>

#include <string_view>
#include <type_traits>
#include <variant>

#include "common/quote.h"
#include "common/saturating.h"
#include "hash/blake3.h"
#include "json/json.h"
#include "logging/log.h"
#include "document/document_json.h"
#include "document/kept_bytes.h"
#include "document/package/log.h"
#include "document/package/manifest.h"
#include "document/package/paths.h"
#include "zip/reader.h"

namespace document::package {
namespace {

namespace fs = std::filesystem;

// What a history step holds beside its snapshot: its label, selections and bookkeeping.
constexpr uint64_t kStepBytes = 256;

// The view borrows the vector's bytes, so it must not be used after the vector is changed, moved
// from or reset.
std::string_view text_of(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::unexpected<OpenError> damaged(std::string text) {
    return std::unexpected(OpenError::damaged(std::move(text)));
}

// An error of the archive reader while an entry is opened or read.
OpenError entry_error(const zip::Error& error, std::string_view name) {
    // A limit keeps its own kind; the other errors met at an entry count as damage to the package.
    switch (error.kind) {
        case zip::ErrorKind::Limit:
            return OpenError::limit(error.text);
        case zip::ErrorKind::Io: {
            // An Io text may already begin with the entry's name. The test keeps the name from
            // appearing twice: "short read" gets the quoted name and a colon in front, while a
            // text that starts with the quoted name passes unchanged.
            const std::string quoted = common::quote_debug(name);
            if (error.text.starts_with(quoted))
                return OpenError::damaged(error.text);
            return OpenError::damaged(fmt::format("{}: {}", quoted, error.text));
        }
        default:
            return OpenError::damaged(error.text);
    }
}

// Tells two refusals apart: a missing or unrecognisable media type means the file is no container,
// while a well-formed one with another word in the middle is a container of a different format,
// reported with that word.
std::expected<void, OpenError> check_mimetype(const std::optional<std::vector<uint8_t>>& mimetype) {
    if (!mimetype)
        return std::unexpected(OpenError::not_a_container());
    std::string_view text = text_of(*mimetype);
    // The length test keeps prefix and suffix from sharing bytes. With a prefix "ab" and a suffix
    // "bc", the text "abc" would pass both the start and the end test although it is shorter than
    // the two together, and the subtraction below would wrap around.
    if (!json::is_valid_utf8(text) || !text.starts_with(kMediaTypePrefix) ||
        text.size() < kMediaTypePrefix.size() + kMediaTypeSuffix.size() ||
        !text.ends_with(kMediaTypeSuffix)) {
        return std::unexpected(OpenError::not_a_container());
    }
    std::string_view word =
        text.substr(kMediaTypePrefix.size(), text.size() - kMediaTypePrefix.size() - kMediaTypeSuffix.size());
    if (word != kFormatName)
        return std::unexpected(OpenError::wrong_format(std::string(word), std::string(kFormatName)));
    return {};
}

std::expected<PackageManifest, OpenError> read_manifest_bytes(const std::vector<uint8_t>& bytes) {
    json::Reader reader(text_of(bytes));
    auto manifest = read_manifest_json(reader);
    if (!manifest)
        return damaged(fmt::format("manifest: {}", manifest.error()));
    // Reading the manifest stops after its value, so text left behind it is caught here rather
    // than ignored.
    if (auto end = reader.finish(); !end)
        return damaged(fmt::format("manifest: {}", json::to_string(end.error())));
    return std::move(*manifest);
}

}  // namespace

// The branch is chosen at compile time for each alternative of the variant. A kind without a
// branch, such as a directory, gets 0, so a newly added kind that holds data needs its own branch
// before it can be read.
uint64_t entry_size_limit(const EntryKind& kind) {
    return std::visit(
        [](const auto& entry) -> uint64_t {
            using T = std::decay_t<decltype(entry)>;
            if constexpr (std::is_same_v<T, PackageEntry::Mimetype>)
                return kMaxMimetypeSize;
            else if constexpr (std::is_same_v<T, PackageEntry::ManifestJson>)
                return kMaxManifestSize;
            else if constexpr (std::is_same_v<T, PackageEntry::DocumentJson>)
                return kMaxDocumentSize;
            else if constexpr (std::is_same_v<T, PackageEntry::Thumbnail>)
                return kMaxThumbnailSize;
            else if constexpr (std::is_same_v<T, PackageEntry::Part>)
                return kMaxPartSize;
            else if constexpr (std::is_same_v<T, PackageEntry::Chunk>)
                return kMaxChunkSize;
            else if constexpr (std::is_same_v<T, PackageEntry::Other>)
                return kMaxOtherEntrySize;
            else
                return 0;
        },
        kind.value);
}

// Gathers the entries without interpreting their content. The entry count and total size are
// limited by the archive reader from the start, and the limit of each kind is applied as the entry
// is read.
std::expected<RawPackage, OpenError> read_package_archive(std::shared_ptr<const zip::Source> source) {
    zip::Limits limits;
    limits.max_entries = kMaxEntries;
    limits.max_total_size = kMaxTotalSize;
    auto reader = zip::Reader::open(std::move(source), limits);
    if (!reader) {
        const zip::Error& e = reader.error();
        // The kinds are tested from the most specific: a limit, then a system error if the archive
        // reader has one to give. What remains means that the bytes are not an archive this reader
        // can use.
        if (e.kind == zip::ErrorKind::Limit)
            return std::unexpected(OpenError::limit(e.text));
        // A disk that fails is not a file that is no project.
        if (e.kind == zip::ErrorKind::Io && e.io)
            return std::unexpected(OpenError::io(*e.io));
        return std::unexpected(OpenError::not_a_container());
    }
    const std::vector<zip::EntryInfo>& infos = reader->entries();
    if (infos.empty())
        return std::unexpected(OpenError::not_a_container());

    RawPackage raw;
    for (size_t index = 0; index < infos.size(); ++index) {
        // The order matters: the entry is opened first, its name then gives its kind, and only the
        // kind tells how many bytes may be read.
        const zip::EntryInfo& info = infos[index];
        // The archive reader refuses unsafe names and a name met twice in the central directory.
        auto entry = reader->open_entry(index);
        if (!entry)
            return std::unexpected(entry_error(entry.error(), info.name));
        auto kind = classify_entry_name(info.name);
        if (!kind)
            return std::unexpected(std::move(kind.error()));
        // Being first and stored uncompressed is part of the container's form, so this is settled
        // before any entry's data is read.
        if (index == 0 && (!std::holds_alternative<PackageEntry::Mimetype>(kind->value) ||
                           entry->method != zip::Method::Stored)) {
            return std::unexpected(OpenError::not_a_container());
        }
        // A directory has been opened and classified like the others but carries nothing to
        // gather.
        if (std::holds_alternative<PackageEntry::Directory>(kind->value))
            continue;
        auto bytes = reader->read(*entry, entry_size_limit(*kind));
        if (!bytes)
            return std::unexpected(entry_error(bytes.error(), info.name));
        // The kind goes along with the bytes so that raw can file them; both are moved, so neither
        // may be used after this line.
        raw.file(std::move(*kind), std::move(*bytes));
    }
    return raw;
}

std::expected<RawPackage, OpenError> read_package_file(const fs::path& path) {
    // The source refuses what is not a regular file (EISDIR for a folder, EINVAL otherwise)
    // without waiting on a FIFO.
    auto source = zip::FileSource::open(path);
    if (!source) {
        const zip::Error& e = source.error();
        // A failure to open the source is an I/O error even without a system code; the error text
        // then takes its place.
        return std::unexpected(OpenError::io(e.io ? *e.io : common::IoError::other(e.text)));
    }
    return read_package_archive(std::move(*source));
}

// Takes raw by value and empties it as it goes, so large buffers are released or moved rather than
// held twice. Checks run from the general to the particular: container, format, version, then
// content.
std::expected<PackageContent, OpenError> load_package(RawPackage raw, bool check_mimetype_entry) {
    if (check_mimetype_entry) {
        if (auto ok = check_mimetype(raw.mimetype); !ok)
            return std::unexpected(std::move(ok.error()));
    }
    if (!raw.manifest)
        return damaged("no manifest");
    auto manifest = read_manifest_bytes(*raw.manifest);
    if (!manifest)
        return std::unexpected(std::move(manifest.error()));
    raw.manifest.reset();
    // The format comes before the versions, since version numbers mean something only within this
    // format.
    if (manifest->format != kFormatName)
        return std::unexpected(OpenError::wrong_format(manifest->format, std::string(kFormatName)));
    // Both numbers start at 1, and a file cannot demand a reader newer than its own version:
    // version 3 readable from 2 passes, version 2 readable from 3 is damaged.
    if (manifest->version == 0 || manifest->min_reader == 0 || manifest->min_reader > manifest->version) {
        return damaged(fmt::format("version {} readable from {}", manifest->version, manifest->min_reader));
    }
    // The test uses min_reader, not version, so a file of a later version still opens when it
    // declares itself readable by this one.
    if (manifest->min_reader > kNewestReadable)
        return std::unexpected(OpenError::too_new(manifest->min_reader));

    PackageContent content;
    if (!raw.document)
        return damaged("no document");
    {
        auto document = json::parse(text_of(*raw.document));
        if (!document)
            return damaged(fmt::format("document: {}", json::to_string(document.error())));
        content.document = std::move(*document);
        // The bytes are freed once parsed, so the parsed value must not refer back to them.
        raw.document.reset();
    }
    CarriedManifest& carried = content.carried;

    // The manifest decides what is loaded: a listed part must be present, and one it does not list
    // stays in raw and is dropped with it. Extras are carried only when there are some, so a
    // missing entry in part_extras means none.
    for (auto& [name, info] : manifest->parts) {
        auto found = raw.parts.find(name);
        if (found == raw.parts.end())
            return damaged(fmt::format("part {} is missing", common::quote_debug(name)));
        auto value = json::parse(text_of(found->second));
        if (!value) {
            return damaged(
                fmt::format("part {}: {}", common::quote_debug(name), json::to_string(value.error())));
        }
        raw.parts.erase(found);
        content.parts.insert_or_assign(name, std::move(*value));
        if (!info.extra.empty())
            carried.part_extras.insert_or_assign(name, std::move(info.extra));
    }

    for (auto& [id_text, info] : manifest->chunks) {
        std::optional<ContentHash> id = parse_hash_hex(id_text);
        if (!id)
            return damaged(fmt::format("chunk id {}", common::quote_debug(id_text)));
        // The lookup uses the parsed hash rather than its text. Since a found chunk is erased, a
        // second id text for the same hash would be reported as missing.
        auto found = raw.chunks.find(*id);
        if (found == raw.chunks.end())
            return damaged(fmt::format("chunk {} is missing", id_text));
        // Moved out before the erase, which destroys the map's element.
        RawChunk chunk = std::move(found->second);
        raw.chunks.erase(found);
        // Comparing kind and size is cheap and comes before hashing, which has to go through all
        // the bytes.
        if (chunk.kind != info.kind || chunk.bytes.size() != info.size)
            return damaged(fmt::format("chunk {} is not what the manifest says", id_text));
        // A chunk's id is the BLAKE3 hash of its bytes, so a changed byte shows here even when the
        // size still agrees.
        if (hash::blake3(std::span<const uint8_t>(chunk.bytes)) != *id)
            return damaged(fmt::format("chunk {} does not match its content", id_text));
        content.chunks.insert_or_assign(*id,
                                        Chunk{std::move(chunk.kind), SharedBytes(std::move(chunk.bytes))});
        if (!info.extra.empty())
            carried.chunk_extras.insert_or_assign(*id, std::move(info.extra));
    }

    // Needs both the manifest's mention and the entry; if either is absent the project opens
    // without a thumbnail.
    if (manifest->thumbnail && raw.thumbnail)
        content.thumbnail = SharedBytes(std::move(*raw.thumbnail));

    // The upgrade changes the JSON in place and has to happen before opened_document reads it. The
    // carried version below still records 1, the version of the file.
    if (manifest->version == 1) {
        if (auto migrated = migrate_v1_document(content.document); !migrated)
            return std::unexpected(OpenError::migration(1, std::move(migrated.error())));
    }

    carried.created = manifest->created;
    carried.extra = std::move(manifest->extra);
    for (auto& [name, bytes] : raw.other_entries)
        carried.other_entries.insert_or_assign(name, SharedBytes(std::move(bytes)));
    // Version 2 gives false and version 3 gives true; opened_document uses the flag to decide
    // whether the loaded parts, chunks and thumbnail are kept.
    carried.newer = manifest->version >= 3;
    carried.version = manifest->version;
    carried.min_reader = manifest->min_reader;
    return content;
}

// Consumes the content: its JSON becomes the Document and the carried manifest moves over. Name
// and path stay unset, as the content does not know its file.
std::expected<OpenedDocument, OpenFailure> opened_document(PackageContent content) {
    auto document = read_document_json(std::move(content.document));
    if (!document) {
        // The returned failure only tells too large from damaged, so the log is where the detailed
        // reason remains.
        logging::log(logging::Level::Info, kLogTarget, "a project does not hold together: {}",
                     to_string(document.error()));
        return std::unexpected(document.error().kind == DocumentError::Kind::Limit ? OpenFailure::too_large()
                                                                                   : OpenFailure::damaged());
    }
    OpenedDocument opened;
    opened.document = std::move(*document);
    opened.carried = std::move(content.carried);
    // Without the flag, the loaded parts, chunks and thumbnail are released together with content.
    if (opened.carried.newer) {
        opened.carried.newer_parts = std::move(content.parts);
        opened.carried.newer_chunks = std::move(content.chunks);
        opened.carried.newer_thumbnail = std::move(content.thumbnail);
    }
    return opened;
}

std::expected<OpenedDocument, OpenFailure> open_project_file(const fs::path& path) {
    auto raw = read_package_file(path);
    if (!raw)
        return std::unexpected(OpenFailure::from_open_error(raw.error()));
    auto content = load_package(std::move(*raw), true);
    if (!content)
        return std::unexpected(OpenFailure::from_open_error(content.error()));
    auto opened = opened_document(std::move(*content));
    // This failure is already an OpenFailure and needs no conversion, unlike the two above.
    if (!opened)
        return opened;
    opened->name = document_display_name(path);
    opened->path = path;
    opened->saved = true;
    return opened;
}

// With a previous snapshot, even a step that copied nothing counts sizeof(Document) plus 256
// bytes. Without one, the size is estimated from counts instead of walking the whole document.
uint64_t estimate_snapshot_size(const Document& snapshot, const Document* previous) {
    // A step after another holds only what the edit copied; the rest is the previous step's.
    if (previous != nullptr)
        return common::saturating_add(sizeof(Document) + kStepBytes, unshared_bytes(snapshot, previous));
    // Held in 64 bits so that the multiplication below is done in 64 bits too. With 10 clips and 2
    // media items the fixed part is 4096 + 4000 + 600 = 8696 bytes, to which the kept JSON is
    // added.
    uint64_t clips = 0;
    for (const Shared<Sequence>& sequence : snapshot.timeline.sequences.get()) {
        for (const Shared<Track>& track : sequence->video_tracks.get())
            clips += track->clips->size();
        for (const Shared<Track>& track : sequence->audio_tracks.get())
            clips += track->clips->size();
    }
    // Kept JSON (a long transcript) is shared between snapshots until an edit changes it.
    return common::saturating_add(4096 + 400 * clips + 300 * static_cast<uint64_t>(snapshot.timeline.media->size()),
                                  unshared_kept_bytes(snapshot, previous));
}

}  // namespace document::package
