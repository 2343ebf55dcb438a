#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/document.h"
#include "document/open_error.h"
#include "document/package/manifest.h"
#include "document/package/package_content.h"
#include "zip/writer.h"

namespace document::package {

// Seconds since 1970-01-01 UTC from the system clock, the fraction dropped; 0 before 1970.
int64_t unix_now();

// The content to save for a document: the document checked with validate_document (a document
// that would not open again is refused as Damaged or Limit with the check's message), its
// document.json value, and a copy of the tab's carried manifest. A document of a newer package
// gets that package's parts, chunks and thumbnail back.
std::expected<PackageContent, OpenError> write_document_json(const Document& document,
                                                             const CarriedManifest& carried);

// The manifest of a content saved at `now`: Damaged "bad part name {}" for a part name outside
// the rule, or the error of a part that is not writable as JSON.
std::expected<PackageManifest, OpenError> build_manifest(const PackageContent& content, int64_t now);

// One whole entry at the method's level (stored; deflate 6; Zstandard 3).
std::expected<void, zip::Error> put_entry(zip::Writer& archive, std::string_view name, zip::Method method,
                                          std::span<const uint8_t> bytes);

// Writes the content as a project package in place of the target (write_file_atomically), with
// the old file kept as backup_path(target) when `backup` is set and there was one. Every failure is
// Io; a failure to build the content carries the OpenError's text.
std::expected<void, OpenError> save_project_file(const std::filesystem::path& target,
                                                 const PackageContent& content, bool backup);

// Nothing when an edited document would open again; otherwise the user's message (one for a
// document over a limit, one for a damaged one), after the info record "an edit would not open
// again: {}". Given the document it was edited from, which passed the same check, only what the
// edit changed is looked at.
std::optional<std::string> check_edit_reopens(const Document& document, const Document* checked = nullptr);

}  // namespace document::package
