#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "common/io_error.h"
#include "document/content_hash.h"
#include "document/open_error.h"
#include "document/package/open.h"
#include "document/package/open_failure.h"
#include "document/package/package_content.h"

namespace document::package {

inline constexpr std::string_view kJournalStateFile = "state.json";
inline constexpr std::string_view kJournalChunkFolder = "chunks";
inline constexpr uint64_t kMaxJournalStateSize = 553'648'128;
inline constexpr uint64_t kMaxJournalChunks = 200'000;
inline constexpr uint64_t kMaxJournalChunkTotal = 4'294'967'296;

// A tab's recovery journal folder, kept by its owner from one write to the next: the folder and
// the chunk files ("chunks/{id}.{kind}") known to be in it.
struct JournalFolder {
    std::filesystem::path folder;
    std::set<std::pair<ContentHash, std::string>> written_chunks;

    // Makes the "chunks" sub-folder (and any missing parent) and fills the set with the chunk files
    // already in it; other files there are left out.
    static std::expected<JournalFolder, common::IoError> open(const std::filesystem::path& folder);

    std::filesystem::path chunk_path(const ContentHash& id, std::string_view kind) const;
};

struct JournalWrite {
    uint64_t chunks_written = 0;
    // The length of "state.json" and the data of the chunk files written.
    uint64_t bytes_written = 0;
};

// Brings the journal folder up to date with the content: new chunk files first (a chunk already
// written is skipped only while its file is still there), then "state.json" in place of the old
// one, then the files of chunks the content no longer holds are deleted. Nothing is written for a
// content that its reader would refuse (check_writable_content, check_chunk_id).
std::expected<JournalWrite, OpenError> write_journal_folder(JournalFolder& journal,
                                                            const PackageContent& content);

// The journal as a new, unsaved tab named "{name} (recovered)" in the interface language, with no
// file of its own, counting as changed.
std::expected<OpenedDocument, OpenFailure> read_journal_folder(const std::filesystem::path& folder,
                                                               std::string_view name);

// The journal's content before the document is read: "state.json" and the chunk files checked as
// a package would be (load_package without the media type check).
std::expected<PackageContent, OpenError> load_journal_folder(const std::filesystem::path& folder);

}  // namespace document::package
