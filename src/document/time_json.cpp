/*
 * Bridges JSON strings and the time and rate types: the readers check for a string before they
 * parse it and turn a parser's failure into a ReadError, and time_value writes the text form.
 */
#include "document/time_json.h"

#include "document/frame_rate_text.h"

namespace document {

ReadResult<time::Rational> read_time_field(const json::Value* value, std::string_view field) {
    if (value == nullptr)
        return std::unexpected(missing_field(field));
    std::optional<std::string_view> text = value->if_string();
    if (!text)
        return std::unexpected(invalid_type(*value, "a string"));
    auto t = time::parse_rational_seconds(*text);
    if (!t)
        return std::unexpected(ReadError{common::media_error::to_string(t.error())});
    return *t;
}

ReadResult<time::Rational> read_time_value(const json::Value& value) {
    // The address of a reference is never null, so the absent-field branch is not reached and no
    // field name is needed.
    return read_time_field(&value, {});
}

ReadResult<time::FrameRate> read_frame_rate_value(const json::Value& value) {
    std::optional<std::string_view> text = value.if_string();
    if (!text)
        return std::unexpected(invalid_type(value, "a string"));
    auto rate = parse_frame_rate(*text);
    if (!rate)
        return std::unexpected(ReadError{std::move(rate.error())});
    return *rate;
}

json::Value time_value(time::Rational t) {
    return json::Value(t.to_text());
}

}  // namespace document
