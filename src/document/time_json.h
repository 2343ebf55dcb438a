#pragma once

#include <string_view>

#include "json/json.h"
#include "document/json_read.h"
#include "document/time/frame_rate.h"
#include "document/time/rational.h"

namespace document {

// A time field of document.json: a string in the time text form ("3/2", "0.5s"). nullptr (the
// field is absent) fails naming the field; another JSON type fails expecting a string; a text that
// is not a time fails with the time parser's display text.
ReadResult<time::Rational> read_time_field(const json::Value* value, std::string_view field);

// The same for a value that is there, as the field tables read it.
ReadResult<time::Rational> read_time_value(const json::Value& value);

// A frame rate field: a string in the rate text form ("30000/1001", "29.97"); another JSON type
// fails expecting a string, a text that is no rate with parse_frame_rate's message.
ReadResult<time::FrameRate> read_frame_rate_value(const json::Value& value);

// The time text: "3/2", "4", "-1/2".
json::Value time_value(time::Rational t);

}  // namespace document
