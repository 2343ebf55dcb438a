#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "document/document.h"
#include "document/open_error.h"
#include "document/package/open_failure.h"
#include "document/package/package_content.h"
#include "zip/source.h"

namespace document::package {

// Limits a reader holds a package to, on the sizes its central directory declares.
inline constexpr uint64_t kMaxEntries = 200'000;
inline constexpr uint64_t kMaxTotalSize = 4'294'967'296;
inline constexpr uint64_t kMaxMimetypeSize = 128;
inline constexpr uint64_t kMaxManifestSize = 16'777'216;
inline constexpr uint64_t kMaxDocumentSize = 268'435'456;
inline constexpr uint64_t kMaxPartSize = 268'435'456;
inline constexpr uint64_t kMaxChunkSize = 2'147'483'648;
inline constexpr uint64_t kMaxThumbnailSize = 16'777'216;
inline constexpr uint64_t kMaxOtherEntrySize = 67'108'864;

// The largest size an entry of this kind unpacks to.
uint64_t entry_size_limit(const EntryKind& kind);

// What a new document tab is made from: the document read, what it keeps of its package, the
// name it is shown under and its file. The tab's history starts with the one step "Opened" holding
// the document.
struct OpenedDocument {
    Document document;
    CarriedManifest carried;
    std::string name;
    std::optional<std::filesystem::path> path;
    // An opened project counts as saved (the history's saved-step marker on its first step); a
    // restored journal does not, and its first and last change are the moment it was restored.
    bool saved = true;
    std::optional<std::chrono::steady_clock::time_point> changed_at;
};

// The entries of a package archive, each checked by name, kind, size, ratio and running total
// before its data is read (the first entry must be a stored "mimetype").
std::expected<RawPackage, OpenError> read_package_archive(std::shared_ptr<const zip::Source> source);
std::expected<RawPackage, OpenError> read_package_file(const std::filesystem::path& path);

// The checked content of gathered entries: the media type (when asked), the manifest and its
// versions, the document, the listed parts and chunks, the thumbnail when the manifest names one,
// and a format-1 document upgraded.
std::expected<PackageContent, OpenError> load_package(RawPackage raw, bool check_mimetype);

// A project package opened for a new tab, named by document_display_name of the path. Failures
// are reduced (and logged) by OpenFailure::from_open_error; a package whose document does not
// hold together is logged as "a project does not hold together: {}".
std::expected<OpenedDocument, OpenFailure> open_project_file(const std::filesystem::path& path);

// The bytes the undo history counts for a snapshot. Alone: 4096 + 400 per clip + 300 per media
// item, and its kept JSON. After a previous snapshot: the step's own bookkeeping and what it does
// not share with that snapshot (unshared_bytes), kept JSON included.
uint64_t estimate_snapshot_size(const Document& snapshot, const Document* previous = nullptr);

// Shared with the journal reader: the document read from loaded content, and the rest of the
// content kept as the tab's carried manifest.
std::expected<OpenedDocument, OpenFailure> opened_document(PackageContent content);

}  // namespace document::package
