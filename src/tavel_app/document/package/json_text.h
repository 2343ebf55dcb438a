#pragma once

#include <expected>
#include <string>

#include "json/json.h"
#include "tavel_app/document/content_hash.h"
#include "tavel_app/document/open_error.h"
#include "tavel_app/document/package/package_content.h"

namespace tavel_app::document::package {

// Refuses a value that would not read back as itself: the JSON writer puts null in place of a
// number that is not finite (Damaged "not writable as JSON: a number is not finite").
std::expected<void, OpenError> check_writable_json(const json::Value& value);
std::expected<void, OpenError> check_writable_json(const json::Object& object);

// The compact text of a value that check_writable_json accepts (to_json_text).
std::expected<std::string, OpenError> writable_json_text(const json::Value& value);

// What a writer checks before anything of a content is written, so that no package or journal is
// written that its reader would refuse: the document, the parts and the kept keys writable as
// JSON, and every chunk kind by the kind rule (Damaged "bad chunk kind {}").
std::expected<void, OpenError> check_writable_content(const PackageContent& content);

// A chunk's bytes hash to its id, else Damaged "chunk {} does not match its content".
std::expected<void, OpenError> check_chunk_id(const ContentHash& id, const Chunk& chunk);

}  // namespace tavel_app::document::package
