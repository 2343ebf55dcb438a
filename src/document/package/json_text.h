#pragma once

#include <expected>
#include <string>

#include "json/json.h"
#include "document/content_hash.h"
#include "document/open_error.h"
#include "document/package/package_content.h"

namespace document::package {

// What a writer checks before anything of a content is written, so that no package or journal is
// written that its reader would refuse: the document, the parts and the kept keys writable as
// JSON (check_writable_json), and every chunk kind by the kind rule (Damaged "bad chunk kind {}").
std::expected<void, OpenError> check_writable_content(const PackageContent& content);

// A chunk's bytes hash to its id, else Damaged "chunk {} does not match its content".
std::expected<void, OpenError> check_chunk_id(const ContentHash& id, const Chunk& chunk);

}  // namespace document::package
