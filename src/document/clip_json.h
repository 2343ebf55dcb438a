#pragma once

#include "json/json.h"
#include "document/clip.h"
#include "document/json_read.h"

namespace document {

// A clip from its JSON object; keys it does not know are kept in `extra`. Types and required keys
// only: nothing is clamped or range-checked here.
ReadResult<Clip> read_clip_json(json::Value&& value);
// The clip's object: the known keys in declaration order ("link" and "time_remap" only when set),
// then the kept keys.
json::Object write_clip_json(const Clip& clip);

// The sub-records, each from an object or an array of its fields.
ReadResult<Speed> read_speed_json(json::Value&& value);
ReadResult<Transform> read_transform_json(json::Value&& value);
ReadResult<ClipAudio> read_clip_audio_json(json::Value&& value);
ReadResult<Effect> read_effect_json(json::Value&& value);

}  // namespace document
