#pragma once

// The reading layer shared by the record readers of document.json: the read error and the field
// readers that name what they found and what they expected.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"

namespace tavel_app::document {

// Why a record did not read. The document reader wraps it ("the timeline: {}").
struct ReadError {
    std::string message;
    bool operator==(const ReadError&) const = default;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;

// missing field "id"
ReadError missing_field(std::string_view key);
// invalid type: float 5.0, expected an integer from 0 to 18446744073709551615
ReadError invalid_type(const json::Value& found, std::string_view expected);
// invalid length 1, expected an array of 2 or 3 elements
ReadError invalid_length(size_t length, std::string_view expected);
// invalid value: negative integer -1, expected an integer from 0 to 4294967295
ReadError invalid_value(const json::Value& found, std::string_view expected);
// unknown variant "Music", expected one of "none", "dialogue", ...
ReadError unknown_variant(std::string_view name, std::span<const std::string_view> names);

// What a list was expected as (a JSON array).
inline constexpr std::string_view kExpectList = "a sequence";

ReadResult<uint64_t> read_u64(const json::Value& value);
ReadResult<uint32_t> read_u32(const json::Value& value);
ReadResult<int64_t> read_i64(const json::Value& value);
// Any number; an integer becomes the nearest 64-bit float.
ReadResult<double> read_f64(const json::Value& value);
// Any number, rounded to the nearest 32-bit float (beyond its range: infinite).
ReadResult<float> read_f32(const json::Value& value);
ReadResult<bool> read_bool(const json::Value& value);
// Moves the text out of the value.
ReadResult<std::string> read_string(json::Value&& value);
// The array itself, or the list error.
ReadResult<json::Array*> read_array(json::Value& value);

// An enum from a string naming a variant, or an object whose one key names it with null as its
// value; names compare exactly. Answers the variant's index.
ReadResult<size_t> read_enum_index(const json::Value& value, std::span<const std::string_view> names);

template <class E, size_t N>
ReadResult<E> read_enum(const json::Value& value, const std::array<std::string_view, N>& names) {
    auto index = read_enum_index(value, names);
    if (!index)
        return std::unexpected(std::move(index.error()));
    return static_cast<E>(*index);
}

// One field of a record: its key and whether the record needs it.
struct Field {
    std::string_view key;
    bool required = false;
};

// What a record reader does with the parts of its JSON value.
struct RecordForm {
    // The record's name where a wrong JSON type is reported ("Marker").
    std::string_view name;
    // Also read from an array of the field values in declaration order.
    bool array_form = false;
};

// "an array of 2 to 6 elements (Transition)"
std::string array_length_text(size_t min, size_t max, std::string_view record);

// Reads a record from an object (members in their order; a known key is read at once by
// read_field(index, value), any other member goes to set_aside) or, when the form allows it, from
// an array of its fields in order, required fields first. Then checks the required fields in
// declaration order. Answers which fields were present. The first failure ends the read.
template <size_t N, class ReadField, class SetAside>
ReadResult<std::bitset<N>> read_record(json::Value&& value, RecordForm form,
                                       const std::array<Field, N>& fields, ReadField&& read_field,
                                       SetAside&& set_aside) {
    std::bitset<N> present;
    if (json::Object* object = value.if_object()) {
        std::vector<json::Object::Member> members = object->release_members();
        for (json::Object::Member& m : members) {
            size_t i = 0;
            while (i < N && fields[i].key != m.key)
                ++i;
            if (i == N) {
                set_aside(std::move(m));
                continue;
            }
            ReadResult<void> ok = read_field(i, std::move(m.value));
            if (!ok)
                return std::unexpected(std::move(ok.error()));
            present.set(i);
        }
    } else if (json::Array* array = form.array_form ? value.if_array() : nullptr) {
        size_t required = 0;
        while (required < N && fields[required].required)
            ++required;
        if (array->size() < required || array->size() > N) {
            return std::unexpected(invalid_length(array->size(), array_length_text(required, N, form.name)));
        }
        for (size_t i = 0; i < array->size(); ++i) {
            ReadResult<void> ok = read_field(i, std::move((*array)[i]));
            if (!ok)
                return std::unexpected(std::move(ok.error()));
            present.set(i);
        }
    } else {
        return std::unexpected(invalid_type(value, form.name));
    }
    for (size_t i = 0; i < N; ++i) {
        if (fields[i].required && !present.test(i))
            return std::unexpected(missing_field(fields[i].key));
    }
    return present;
}

// The same for records that skip the keys they do not know.
template <size_t N, class ReadField>
ReadResult<std::bitset<N>> read_record(json::Value&& value, RecordForm form,
                                       const std::array<Field, N>& fields, ReadField&& read_field) {
    return read_record(std::move(value), form, fields, std::forward<ReadField>(read_field),
                       [](json::Object::Member&&) {});
}

// Writing back kept keys: each member of extra, in its order, by the insert rule.
void write_kept_keys(const json::Object& extra, json::Object& out);

}  // namespace tavel_app::document
