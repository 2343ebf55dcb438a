#pragma once

#include "json/json.h"
#include "document/json_read.h"
#include "document/param.h"

namespace document {

// A Param from {"value": ..., "keys": [...]} or [value, keys]; keyframes and eases likewise from
// objects or arrays. Unknown keys are skipped.
ReadResult<Param> read_param_json(json::Value&& value);
// {"value": ...} and, only when there are keyframes, "keys"; every keyframe with all five keys.
json::Object write_param_json(const Param& param);

// A value's kind follows from its JSON type: boolean, number, array of 2 numbers (Point), array of
// 4 numbers (Color), string.
ReadResult<ParamValue> read_param_value(json::Value&& value);
json::Value write_param_value(const ParamValue& value);

// An object of setting name to Param; written in name order.
ReadResult<ParamMap> read_param_map(json::Value&& value);
json::Object write_param_map(const ParamMap& params);

}  // namespace document
