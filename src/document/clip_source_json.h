#pragma once

#include "json/json.h"
#include "document/clip_source.h"
#include "document/json_read.h"

namespace document {

// A source from {"kind": name, <the variant's key>: value} (entries in any order, other keys
// dropped) or from [name, value]. Nothing is checked beyond the JSON form.
ReadResult<ClipSource> read_clip_source_json(json::Value&& value);
// The variant code of a "kind" value: "media", "sequence", "color", "title" or "adjustment".
ReadResult<ClipSource::Kind> read_source_kind(const json::Value& value);

// "kind" first, then the variant's one key (none for an adjustment).
json::Object write_clip_source_json(const ClipSource& source);
void write_source_kind(ClipSource::Kind kind, json::Object& out);

}  // namespace document
