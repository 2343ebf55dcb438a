/*
 * Keeps a document in a folder as one JSON state (manifest, document, parts) and one file per
 * chunk, and loads it back. write_journal_folder writes new chunks first, then replaces the state,
 * then deletes chunks no longer held, so the state in place does not name a chunk that has yet to
 * be written. JournalFolder carries the set of chunk files from one write to the next, which lets
 * unchanged chunks be skipped. Loading rebuilds a RawPackage for load_package, and
 * read_journal_folder marks the result as a recovered, unsaved document.
 */
#include "document/package/journal.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <system_error>
#include <type_traits>

#include "common/quote.h"
#include "common/saturating.h"
#include "json/json.h"
#include "l10n/catalogue.h"
#include "l10n/placeholders.h"
#include "document/json_read.h"
#include "document/package/atomic_file.h"
#include "document/package/json_text.h"
#include "document/package/manifest.h"
#include "document/package/save.h"
#include "document/project_files.h"

namespace document::package {
namespace {

namespace fs = std::filesystem;

// The decoded state text, before its pieces become a RawPackage. parts stays empty when the text
// has none.
struct State {
    PackageManifest manifest;
    json::Value document;
    json::Object parts;
};

std::string duplicate_field(std::string_view key) {
    return fmt::format("duplicate field \"{}\"", key);
}

// Reads the State at the reader: an object, or an array [manifest, document, parts?].
std::expected<State, std::string> read_state(json::Reader& reader) {
    // For values that parse but do not fit: the reader turns the message into a ParseError.
    // parse_failed passes on an error the reader has already made, so both end as the same form of
    // text.
    auto here = [&](std::string message) {
        return std::unexpected(json::to_string(reader.error(std::move(message))));
    };
    auto parse_failed = [](const json::ParseError& e) { return std::unexpected(json::to_string(e)); };
    auto read_parts = [&](State& state) -> std::expected<void, std::string> {
        auto value = reader.read_value();
        if (!value)
            return parse_failed(value.error());
        json::Object* object = value->if_object();
        if (!object)
            return here(invalid_type(*value, "a map").message);
        state.parts = std::move(*object);
        return {};
    };

    State state;
    auto kind = reader.peek();
    if (!kind)
        return parse_failed(kind.error());
    // In the array form the position decides the meaning. [m, d] ends with count 2 and is accepted
    // with empty parts; [m] ends with count 1 and is refused as too short.
    if (*kind == json::Kind::Array) {
        if (auto ok = reader.begin_array(); !ok)
            return parse_failed(ok.error());
        size_t count = 0;
        while (true) {
            auto more = reader.next_element();
            if (!more)
                return parse_failed(more.error());
            if (!*more)
                break;
            if (count == 0) {
                auto manifest = read_manifest_json(reader);
                if (!manifest)
                    return std::unexpected(std::move(manifest.error()));
                state.manifest = std::move(*manifest);
            } else if (count == 1) {
                auto document = reader.read_value();
                if (!document)
                    return parse_failed(document.error());
                state.document = std::move(*document);
            } else if (count == 2) {
                if (auto ok = read_parts(state); !ok)
                    return std::unexpected(std::move(ok.error()));
            } else {
                // Here count is 3 and a fourth element has begun, so the length reported is 4;
                // elements after it are not counted.
                return here(invalid_length(count + 1, "struct State with 3 elements").message);
            }
            ++count;
        }
        if (count < 2)
            return here(invalid_length(count, "struct State with 3 elements").message);
        return state;
    }
    if (*kind != json::Kind::Object) {
        // The value is read only so that the message can tell what was found in place of an object
        // or array.
        auto value = reader.read_value();
        if (!value)
            return parse_failed(value.error());
        return here(invalid_type(*value, "struct State").message);
    }
    if (auto ok = reader.begin_object(); !ok)
        return parse_failed(ok.error());
    // A default State looks like a filled one, so these flags are what tells a missing field from
    // a read one, and a second occurrence from the first.
    bool has_manifest = false, has_document = false, has_parts = false;
    while (true) {
        auto key = reader.next_key();
        if (!key)
            return parse_failed(key.error());
        if (!*key)
            break;
        const std::string& name = **key;
        if (name == "manifest") {
            // A repeated key is an error; otherwise the later value would silently replace the
            // earlier one.
            if (has_manifest)
                return here(duplicate_field(name));
            auto manifest = read_manifest_json(reader);
            if (!manifest)
                return std::unexpected(std::move(manifest.error()));
            state.manifest = std::move(*manifest);
            has_manifest = true;
        } else if (name == "document") {
            if (has_document)
                return here(duplicate_field(name));
            auto document = reader.read_value();
            if (!document)
                return parse_failed(document.error());
            state.document = std::move(*document);
            has_document = true;
        } else if (name == "parts") {
            if (has_parts)
                return here(duplicate_field(name));
            if (auto ok = read_parts(state); !ok)
                return std::unexpected(std::move(ok.error()));
            has_parts = true;
        } else if (auto ok = reader.skip_value(); !ok) {
            // A key with any other name has its value skipped, so a state with additional keys
            // still loads. Only a fault met while skipping leads here.
            return parse_failed(ok.error());
        }
    }
    // Checked after the whole object, as the keys may come in any order. parts is not checked
    // because it may be left out.
    if (!has_manifest)
        return here(missing_field("manifest").message);
    if (!has_document)
        return here(missing_field("document").message);
    return state;
}

// Every text in it passed check_writable_content or is one of ours.
std::string state_text(const PackageManifest& manifest, const PackageContent& content) {
    std::string text;
    text.reserve(128);
    json::Writer writer(text, json::Style::Compact);
    writer.begin_object();
    writer.key("manifest");
    write_manifest_json(writer, manifest);
    writer.key("document");
    writer.value(content.document);
    writer.key("parts");
    // Written even when there are no parts, as an empty object.
    writer.begin_object();
    for (const auto& [name, value] : content.parts) {
        writer.key(name);
        writer.value(value);
    }
    writer.end_object();
    writer.end_object();
    return text;
}

// lstat does not follow links, so a symbolic link at the path counts as not there. The chunk is
// then written again and replaces the link.
bool file_is_there(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

using common::saturating_add;

}  // namespace

// Creates the folders where needed and collects the chunks already on disk, so a journal left by
// an earlier run is continued without writing them again.
std::expected<JournalFolder, common::IoError> JournalFolder::open(const fs::path& folder) {
    JournalFolder journal;
    journal.folder = folder;
    const fs::path chunks = folder / kJournalChunkFolder;
    std::error_code code;
    fs::create_directories(chunks, code);
    if (code)
        return std::unexpected(common::IoError::from_errno(code.value()));
    fs::directory_iterator it(chunks, code);
    if (code)
        return std::unexpected(common::IoError::from_errno(code.value()));
    for (; it != fs::directory_iterator(); it.increment(code)) {
        const fs::path name = it->path().filename();
        // The classifier expects a name as in a package, with the folder in front. Files it does
        // not recognise are passed over: they are neither deleted nor entered in the set.
        auto kind = classify_entry_name(fmt::format("{}/{}", kJournalChunkFolder, name.string()));
        if (!kind)
            continue;
        if (auto* chunk = std::get_if<PackageEntry::Chunk>(&kind->value))
            journal.written_chunks.emplace(chunk->hash, chunk->kind);
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if it were
    // complete. Without this check a half-read folder would pass for a full one.
    if (code)
        return std::unexpected(common::IoError::from_errno(code.value()));
    return journal;
}

// The name carries both hash and kind, so the same hash under two kinds gives two files. That is
// why written_chunks is keyed by the pair.
fs::path JournalFolder::chunk_path(const ContentHash& id, std::string_view kind) const {
    return folder / kJournalChunkFolder / fmt::format("{}.{}", hash_to_hex(id), kind);
}

std::expected<JournalWrite, OpenError> write_journal_folder(JournalFolder& journal,
                                                            const PackageContent& content) {
    // Comes before any write, so content that is refused leaves the folder and the set as they
    // were.
    if (auto ok = check_writable_content(content); !ok)
        return std::unexpected(std::move(ok.error()));

    JournalWrite result;
    // Chunks go before the state that names them. If the process stops in this loop, the previous
    // state is still in place with its own chunks, and the new files are merely extra.
    for (const auto& [id, chunk] : content.chunks) {
        auto key = std::make_pair(id, chunk.kind);
        const fs::path path = journal.chunk_path(id, chunk.kind);
        // A file deleted behind the writer's back is written again: the new state would name it.
        if (journal.written_chunks.contains(key) && file_is_there(path))
            continue;
        // Only chunks about to be written are checked against their id; those skipped above do not
        // pay for it on every write.
        if (auto ok = check_chunk_id(id, chunk); !ok)
            return std::unexpected(std::move(ok.error()));
        if (auto ok = write_file_atomically(path, chunk.bytes.span(), AtomicWriteOptions::replacing_link()); !ok)
            return std::unexpected(OpenError::io(std::move(ok.error())));
        ++result.chunks_written;
        result.bytes_written += chunk.bytes.size();
        // Entered only after the write succeeded, so a failed chunk is tried again by the next
        // call, while those written before it are remembered.
        journal.written_chunks.insert(std::move(key));
    }

    auto manifest = build_manifest(content, unix_now());
    if (!manifest)
        return std::unexpected(std::move(manifest.error()));
    const std::string text = state_text(*manifest, content);
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (auto ok = write_file_atomically(journal.folder / kJournalStateFile, bytes, AtomicWriteOptions::replacing_link()); !ok)
        return std::unexpected(OpenError::io(std::move(ok.error())));
    // Chunks that were skipped add nothing: one new chunk of 10 bytes and a state of 200 give
    // chunks_written 1 and bytes_written 210.
    result.bytes_written += text.size();

    // Deleting has to wait until the new state is in place, since the previous one may still name
    // these files. The kind is compared as well as the hash: a chunk now held under another kind
    // has a new file, and the old one goes.
    for (auto it = journal.written_chunks.begin(); it != journal.written_chunks.end();) {
        auto held = content.chunks.find(it->first);
        if (held != content.chunks.end() && held->second.kind == it->second) {
            ++it;
            continue;
        }
        (void)::unlink(journal.chunk_path(it->first, it->second).c_str());
        // Dropped from the set even if the unlink failed. The state does not name the leftover
        // file, and a later JournalFolder::open that finds it puts it back in the set. erase
        // returns the next position, which keeps the loop valid.
        it = journal.written_chunks.erase(it);
    }
    return result;
}

std::expected<PackageContent, OpenError> load_journal_folder(const fs::path& folder) {
    auto bytes = read_file_limited(folder / kJournalStateFile, kMaxJournalStateSize);
    if (!bytes)
        return std::unexpected(std::move(bytes.error()));
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    json::Reader reader(text);
    auto state = read_state(reader);
    if (state) {
        // Anything left after the state's own value is an error too. It takes the place of the
        // state, so the check below reports both kinds of failure in one way.
        if (auto end = reader.finish(); !end)
            state = std::unexpected(json::to_string(end.error()));
    }
    if (!state)
        return std::unexpected(OpenError::damaged(fmt::format("journal state: {}", state.error())));
    // Frees the text before the chunks are loaded, to keep the peak memory down. text and reader
    // still point into these bytes and must not be used from here on.
    bytes->clear();
    bytes->shrink_to_fit();

    const PackageManifest& manifest = state->manifest;
    // Checked before the first chunk file is opened, so a huge list costs no disk reads.
    if (manifest.chunks.size() > kMaxJournalChunks)
        return std::unexpected(OpenError::limit(fmt::format("{} chunks", manifest.chunks.size())));

    RawPackage raw;
    // load_package takes raw bytes, so the parsed pieces are turned back into text, each on its
    // own.
    const std::string manifest_text = manifest_json_text(manifest, json::Style::Compact);
    raw.manifest = std::vector<uint8_t>(manifest_text.begin(), manifest_text.end());
    {
        auto document = to_json_text(state->document);
        if (!document)
            return std::unexpected(std::move(document.error()));
        raw.document = std::vector<uint8_t>(document->begin(), document->end());
        // The text now holds the document, so the parsed tree is dropped early; both would
        // otherwise stay in memory while the chunks load.
        state->document = json::Value();
    }
    for (const json::Object::Member& part : state->parts) {
        if (!is_valid_part_name(part.key))
            return std::unexpected(
                OpenError::damaged(fmt::format("part name {}", common::quote_debug(part.key))));
        auto part_text = to_json_text(part.value);
        if (!part_text)
            return std::unexpected(std::move(part_text.error()));
        raw.parts.insert_or_assign(part.key, std::vector<uint8_t>(part_text->begin(), part_text->end()));
    }
    state->parts.clear();

    const fs::path chunks = folder / kJournalChunkFolder;
    uint64_t total = 0;
    for (const auto& [id_text, info] : manifest.chunks) {
        std::optional<ContentHash> id = parse_hash_hex(id_text);
        if (!id)
            return std::unexpected(
                OpenError::damaged(fmt::format("chunk id {}", common::quote_debug(id_text))));
        const fs::path path = chunks / fmt::format("{}.{}", id_text, info.kind);
        // The total is checked on the file's size before its bytes are read into memory.
        struct stat file {};
        // If stat fails or the path is no regular file, this early check is skipped and the read
        // below decides. With a limit of 100 and a total of 90, a file of 20 bytes gives 110 and
        // is refused unread.
        if (::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode)) {
            const uint64_t ahead = saturating_add(total, static_cast<uint64_t>(file.st_size));
            if (ahead > kMaxJournalChunkTotal)
                return std::unexpected(OpenError::limit(fmt::format("{} bytes of chunks", ahead)));
        }
        auto data = read_file_limited(path, kMaxChunkSize);
        if (!data)
            return std::unexpected(std::move(data.error()));
        // Counted again from the bytes really read, because the file can change between stat and
        // read. The sum stops at the largest value instead of wrapping round to a small one that
        // would pass the limit.
        total = saturating_add(total, data->size());
        if (total > kMaxJournalChunkTotal)
            return std::unexpected(OpenError::limit(fmt::format("{} bytes of chunks", total)));
        raw.chunks.insert_or_assign(*id, RawChunk{info.kind, std::move(*data)});
    }
    return load_package(std::move(raw), false);
}

// Loads the journal and turns it into an open document; name is put into the localised title that
// marks it as recovered.
std::expected<OpenedDocument, OpenFailure> read_journal_folder(const fs::path& folder,
                                                               std::string_view name) {
    auto content = load_journal_folder(folder);
    if (!content)
        return std::unexpected(OpenFailure::from_open_error(content.error()));
    auto opened = opened_document(std::move(*content));
    if (!opened)
        return opened;
    opened->name = l10n::fill_placeholders(l10n::text(l10n::EditorText::Recovered), {{"name", name}});
    // A recovered document is tied to no project file: without a path and with saved false, it
    // counts as having changes that still need a place to go.
    opened->path.reset();
    opened->saved = false;
    // A steady_clock time has no meaning in another run of the system, so the moment of recovery
    // is taken as the last change.
    opened->changed_at = std::chrono::steady_clock::now();
    return opened;
}

}  // namespace document::package
