#pragma once

// The reading layer shared by the record readers of document.json: the read error and the field
// readers that name what they found and what they expected.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.h"
#include "document/shared.h"

namespace document {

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

// Stores a read value into a field, or hands the error on.
template <class T, class U>
ReadResult<void> assign(T& field, ReadResult<U>&& result) {
    if (!result)
        return std::unexpected(std::move(result.error()));
    field = std::move(*result);
    return {};
}

// One field of record R: its key, whether the record needs it, and how its JSON value is read into
// the record. A record's fields are one table of these, in declaration order.
template <class R>
struct FieldRule {
    std::string_view key;
    bool required = false;
    ReadResult<void> (*read)(R& record, json::Value&& value) = nullptr;
};

inline constexpr bool kRequired = true;

namespace detail {
template <class M>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using Record = C;
};

// What a reader of one JSON value reads.
template <auto Read>
using ReadValue = typename decltype(Read(json::Value()))::value_type;
}  // namespace detail

// The field whose value `Read` (a reader of one JSON value, taking it as json::Value&& or const
// json::Value&) reads into `Member`.
template <auto Member, auto Read>
constexpr FieldRule<typename detail::MemberOf<decltype(Member)>::Record> field(std::string_view key,
                                                                               bool required = false) {
    using R = typename detail::MemberOf<decltype(Member)>::Record;
    return {key, required, [](R& record, json::Value&& value) -> ReadResult<void> {
                return assign(record.*Member, Read(std::move(value)));
            }};
}

// Readers to use in field tables.

// `Read`, or none for null: a field that the document leaves out by writing null.
template <auto Read>
auto read_nullable(json::Value&& value) -> ReadResult<std::optional<detail::ReadValue<Read>>> {
    using T = detail::ReadValue<Read>;
    if (value.is_null())
        return std::optional<T>();
    auto read = Read(std::move(value));
    if (!read)
        return std::unexpected(std::move(read.error()));
    return std::optional<T>(std::move(*read));
}

// An enum named by one of `Names` (read_enum_index).
template <class E, const auto& Names>
ReadResult<E> read_named(const json::Value& value) {
    return read_enum<E>(value, Names);
}

namespace detail {
// Every element of an array by `ReadOne`, in order, appended to a `List`.
template <auto ReadOne, class List>
ReadResult<List> read_elements(json::Value&& value) {
    json::Array* array = value.if_array();
    if (array == nullptr)
        return std::unexpected(invalid_type(value, kExpectList));
    List list;
    list.reserve(array->size());
    for (json::Value& e : *array) {
        auto r = ReadOne(std::move(e));
        if (!r)
            return std::unexpected(std::move(r.error()));
        list.emplace_back(std::move(*r));
    }
    return list;
}
}  // namespace detail

// Every element of an array by `ReadOne`, in order.
template <auto ReadOne>
auto read_vector(json::Value&& value) -> ReadResult<std::vector<detail::ReadValue<ReadOne>>> {
    return detail::read_elements<ReadOne, std::vector<detail::ReadValue<ReadOne>>>(std::move(value));
}

// The same as a shared list of shared records.
template <auto ReadOne>
auto read_shared_list(json::Value&& value) -> ReadResult<SharedList<detail::ReadValue<ReadOne>>> {
    using T = detail::ReadValue<ReadOne>;
    auto list = detail::read_elements<ReadOne, std::vector<Shared<T>>>(std::move(value));
    if (!list)
        return std::unexpected(std::move(list.error()));
    return SharedList<T>(std::move(*list));
}

// Records that keep the keys they do not know, in `extra`.
template <class R>
concept KeepsUnknownKeys = requires(R& record) { record.extra = json::Object(); };

// "an array of 2 to 6 elements (Transition)"
std::string array_length_text(size_t min, size_t max, std::string_view record);

// Reads a record named `name` by its field table. From an object, members in their order: a
// known key is read at once by its rule, any other member is kept in `extra` (records that keep
// unknown keys) or skipped. A record that keeps no unknown keys is also read from an array of its
// field values in table order, the required fields first. Then the required fields are checked in
// table order. The first failure ends the read.
template <class R, size_t N>
ReadResult<R> read_record(json::Value&& value, std::string_view name, const std::array<FieldRule<R>, N>& fields) {
    R record{};
    std::bitset<N> present;
    if (json::Object* object = value.if_object()) {
        std::vector<json::Object::Member> kept;
        // The program writes a record's fields in table order, so the field after the one last
        // found is tried first.
        size_t next = 0;
        for (json::Object::Member& m : object->release_members()) {
            size_t i = next;
            if (i >= N || fields[i].key != m.key) {
                i = 0;
                while (i < N && fields[i].key != m.key)
                    ++i;
            }
            if (i == N) {
                if constexpr (KeepsUnknownKeys<R>)
                    kept.push_back(std::move(m));
                continue;
            }
            next = i + 1;
            if (ReadResult<void> ok = fields[i].read(record, std::move(m.value)); !ok)
                return std::unexpected(std::move(ok.error()));
            present.set(i);
        }
        if constexpr (KeepsUnknownKeys<R>)
            record.extra = json::collect_kept_keys(std::move(kept));
    } else if (json::Array* array = KeepsUnknownKeys<R> ? nullptr : value.if_array()) {
        size_t required = 0;
        while (required < N && fields[required].required)
            ++required;
        if (array->size() < required || array->size() > N)
            return std::unexpected(invalid_length(array->size(), array_length_text(required, N, name)));
        for (size_t i = 0; i < array->size(); ++i) {
            if (ReadResult<void> ok = fields[i].read(record, std::move((*array)[i])); !ok)
                return std::unexpected(std::move(ok.error()));
            present.set(i);
        }
    } else {
        return std::unexpected(invalid_type(value, name));
    }
    for (size_t i = 0; i < N; ++i) {
        if (fields[i].required && !present.test(i))
            return std::unexpected(missing_field(fields[i].key));
    }
    return record;
}

// Writing back kept keys: each member of extra, in its order, by the insert rule.
void write_kept_keys(const json::Object& extra, json::Object& out);

}  // namespace document
