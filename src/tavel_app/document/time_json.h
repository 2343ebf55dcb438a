#pragma once

#include <string_view>

#include "json/json.h"
#include "tavel_app/document/json_read.h"
#include "tavel_app/document/time/rational.h"

namespace tavel_app::document {

// A time field of document.json: a string in the time text form ("3/2", "0.5s"). nullptr (the
// field is absent) fails naming the field; another JSON type fails expecting a string; a text that
// is not a time fails with the time parser's display text.
ReadResult<time::Rational> read_time_field(const json::Value* value, std::string_view field);

// The time text: "3/2", "4", "-1/2".
json::Value time_value(time::Rational t);

}  // namespace tavel_app::document
