/*
 * Converts parsed JSON values into C++ types, or into an error whose message names what was found
 * and what was expected. The scalar readers test the kind of the value first and then its range,
 * without converting between kinds such as text and number. A wrong kind gives "invalid type",
 * while an integer outside the range gives "invalid value". Both messages get their wording for
 * the found value from describe.
 */
#include "document/json_read.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "common/quote.h"
#include "document/json_values.h"

namespace document {
namespace {

// These texts state the limits that the readers below enforce, so a limit and its text must change
// together.
constexpr std::string_view kExpectU64 = "an integer from 0 to 18446744073709551615";
constexpr std::string_view kExpectU32 = "an integer from 0 to 4294967295";
constexpr std::string_view kExpectI64 = "an integer from -9223372036854775808 to 9223372036854775807";

// The found value as a message shows it: the kind, and the value itself for numbers and booleans.
std::string describe(const json::Value& v) {
    switch (v.kind()) {
        case json::Kind::Bool:
            return v.as_bool() ? "boolean true" : "boolean false";
        case json::Kind::Unsigned:
            return fmt::format("unsigned integer {}", v.as_unsigned());
        case json::Kind::Signed:
            return fmt::format("negative integer {}", v.as_signed());
        case json::Kind::Double: {
            std::string text = "float ";
            json::write_double(v.as_double(), text);
            return text;
        }
        // Other kinds, such as strings and arrays, show their kind name alone, so their content
        // stays out of the message.
        default:
            return std::string(json::kind_name(v.kind()));
    }
}

// Shared by the unsigned readers. For a max of 4294967295, the value 4294967296 and any negative
// integer are invalid values, while a float is an invalid type even when it is whole, like 1.0.
ReadResult<uint64_t> read_unsigned(const json::Value& value, uint64_t max, std::string_view expect) {
    if (value.is_unsigned()) {
        const uint64_t n = value.as_unsigned();
        if (n > max)
            return std::unexpected(invalid_value(value, expect));
        return n;
    }
    if (value.is_signed())
        return std::unexpected(invalid_value(value, expect));
    return std::unexpected(invalid_type(value, expect));
}

}  // namespace

ReadError missing_field(std::string_view key) {
    return {fmt::format("missing field \"{}\"", key)};
}

ReadError invalid_type(const json::Value& found, std::string_view expected) {
    return {fmt::format("invalid type: {}, expected {}", describe(found), expected)};
}

ReadError invalid_length(size_t length, std::string_view expected) {
    return {fmt::format("invalid length {}, expected {}", length, expected)};
}

ReadError invalid_value(const json::Value& found, std::string_view expected) {
    return {fmt::format("invalid value: {}, expected {}", describe(found), expected)};
}

// Lists the names in the order given: for "x" against a and b the message is: unknown variant "x",
// expected one of "a", "b".
ReadError unknown_variant(std::string_view name, std::span<const std::string_view> names) {
    std::string message = fmt::format("unknown variant {}, expected one of ", common::quote_debug(name));
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            message += ", ";
        message += '"';
        message += names[i];
        message += '"';
    }
    return {std::move(message)};
}

// Builds the expected part for a message such as that of invalid_length: 2, 3 and "clip" give "an
// array of 2 to 3 elements (clip)", and equal bounds give a single number.
std::string array_length_text(size_t min, size_t max, std::string_view record) {
    if (min == max)
        return fmt::format("an array of {} elements ({})", min, record);
    return fmt::format("an array of {} to {} elements ({})", min, max, record);
}

ReadResult<uint64_t> read_u64(const json::Value& value) {
    return read_unsigned(value, std::numeric_limits<uint64_t>::max(), kExpectU64);
}

ReadResult<uint32_t> read_u32(const json::Value& value) {
    auto n = read_unsigned(value, std::numeric_limits<uint32_t>::max(), kExpectU32);
    if (!n)
        return std::unexpected(std::move(n.error()));
    // Loses nothing, as read_unsigned has already refused values above the 32-bit maximum.
    return static_cast<uint32_t>(*n);
}

ReadResult<int64_t> read_i64(const json::Value& value) {
    // A signed value fits as it is; an unsigned one needs the check below, since
    // 9223372036854775808 is one more than int64_t can hold.
    if (value.is_signed())
        return value.as_signed();
    if (value.is_unsigned()) {
        if (value.as_unsigned() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return std::unexpected(invalid_value(value, kExpectI64));
        }
        return static_cast<int64_t>(value.as_unsigned());
    }
    return std::unexpected(invalid_type(value, kExpectI64));
}

ReadResult<double> read_f64(const json::Value& value) {
    if (std::optional<double> d = value.to_f64())
        return *d;
    return std::unexpected(invalid_type(value, "a number"));
}

// Reads a double first, so narrow_to_float alone decides how a value that float cannot hold
// exactly is turned into one.
ReadResult<float> read_f32(const json::Value& value) {
    if (std::optional<double> d = value.to_f64())
        return narrow_to_float(*d);
    return std::unexpected(invalid_type(value, "a number"));
}

ReadResult<bool> read_bool(const json::Value& value) {
    if (value.is_bool())
        return value.as_bool();
    return std::unexpected(invalid_type(value, "a boolean"));
}

// Takes an rvalue because success takes the string out of the value; callers should not rely on
// its content afterwards.
ReadResult<std::string> read_string(json::Value&& value) {
    if (value.is_string())
        return value.take_string();
    return std::unexpected(invalid_type(value, "a string"));
}

// On success the pointer is not null and refers to the array of the value passed in, so it must
// not outlive that value.
ReadResult<json::Array*> read_array(json::Value& value) {
    if (json::Array* a = value.if_array())
        return a;
    return std::unexpected(invalid_type(value, kExpectList));
}

// Accepts a variant as "name" or as {"name": null} and returns its position in names, so the order
// of names must match the meaning the caller gives the index. If a name is listed twice, the first
// position wins.
ReadResult<size_t> read_enum_index(const json::Value& value, std::span<const std::string_view> names) {
    std::string_view name;
    if (std::optional<std::string_view> s = value.if_string()) {
        name = *s;
    } else if (const json::Object* o = value.if_object(); o != nullptr && o->size() == 1) {
        // The size test above guarantees that member 0 exists.
        const json::Object::Member& m = o->member(0);
        if (!m.value.is_null())
            return std::unexpected(invalid_type(m.value, "null"));
        name = m.key;
    } else {
        return std::unexpected(
            invalid_type(value, "a variant name, or an object of one variant name and null"));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return i;
    }
    return std::unexpected(unknown_variant(name, names));
}

// The source is const and keeps its keys, so the same record can be written again.
void write_kept_keys(const json::Object& extra, json::Object& out) {
    out.insert_all(extra);
}

}  // namespace document
