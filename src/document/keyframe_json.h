#pragma once

#include <string_view>

#include "json/json.h"
#include "document/param.h"

// The byte-stable compact JSON of a setting, for cache keys that hash the text: equal settings
// always give equal bytes.
namespace document {

// Appends the Param as the next element of the array the writer is in: {"value":...} and, only
// when it has keyframes, "keys":[{"time","value","interpolation","ease_in","ease_out"},...]. Times
// are Rational texts ("1/2", "10"), numbers the shortest text that reads back the same (whole ones
// keep ".0"), colour parts the shortest text of their 32-bit float; anything not finite is null.
void write_keyframes_json(json::Writer& array, const Param& param);

// The key "value" and the value, inside an object being written.
void write_param_value_json(json::Writer& object, const ParamValue& value);
// The key and {"influence":...,"speed":...}, inside an object being written.
void write_ease_json(json::Writer& object, std::string_view key, const Ease& ease);

}  // namespace document
