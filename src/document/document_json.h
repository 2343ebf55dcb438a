#pragma once

#include <expected>
#include <string>

#include "json/json.h"
#include "document/document.h"
#include "document/document_error.h"
#include "document/json_read.h"
#include "document/project_json.h"

namespace document {

// The parsed document.json (after any upgrade) as a complete, validated document. Works on its
// own copy of the value: settles the sequence in view, reads and cleans the bins, raises next_id
// to the largest id in use, brings every title's settings up to date and ends with
// validate_document. Nothing partial is returned. The value given by move is taken apart in place.
std::expected<Document, DocumentError> read_document_json(const json::Value& value);
std::expected<Document, DocumentError> read_document_json(json::Value&& value);

// The document.json value: the kept top-level keys first, then timeline, active and bins. Fails
// only for a media path that is not Unicode text.
std::expected<json::Value, WriteError> write_document_json(const Document& document);

// A bin from {"id", "name", "media"} or [id, name] / [id, name, media]; unknown keys dropped.
ReadResult<Bin> read_bin_json(json::Value&& value);

// Rewrites a format-1 document (the project at the top level) into the current form
// {"timeline": the old value, "active": its first sequence's "id", "bins": []}. Fails with "the
// project has no sequence", leaving null in place of the value.
std::expected<void, std::string> migrate_v1_document(json::Value& value);

}  // namespace document
