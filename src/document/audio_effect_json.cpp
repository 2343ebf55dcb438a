/*
 * Translates effects to and from JSON with one set of templates that works for every alternative
 * of the variant. Reading first finds the kind's index by name, builds that alternative with its
 * defaults, then visits it and overwrites the settings that are present, each through the
 * read_setting overload for its field type. Writing visits the record and pairs its keys with its
 * fields. The rack functions apply this to a whole array, and an edit touches the track's keys
 * only after every element has been read.
 */
#include "document/audio_effect_json.h"

#include <fmt/format.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

#include "document/json_values.h"

namespace document {
namespace {

// Sizes the name table and the factory table, so an alternative added to the variant enters both
// without further edits.
constexpr size_t kKindCount = std::variant_size_v<AudioEffect>;

template <size_t... I>
constexpr std::array<std::string_view, kKindCount> kind_names(std::index_sequence<I...>) {
    return {std::variant_alternative_t<I, AudioEffect>::kName...};
}
constexpr std::array<std::string_view, kKindCount> kKindNames =
    kind_names(std::make_index_sequence<kKindCount>{});

template <size_t... I>
AudioEffect make_kind(size_t index, std::index_sequence<I...>) {
    // Turns a run-time index into a compile-time alternative through a table of functions, one per
    // I. The unary plus converts each captureless lambda to a plain function pointer, and
    // in_place_index<I> value-initialises the record, so its member initialisers apply.
    static constexpr std::array<AudioEffect (*)(), kKindCount> kMake{
        +[]() { return AudioEffect(std::in_place_index<I>); }...};
    // The index is not checked and must be below kKindCount; both callers pass the result of a
    // successful read_kind.
    return kMake[index]();
}

// ---- settings ------------------------------------------------------------------------------------

json::Value setting_value(float v) {
    // JSON has no spelling for infinity or NaN, so a gain of infinity goes out as null.
    return std::isfinite(v) ? json::Value(v) : json::Value();
}
json::Value setting_value(uint32_t v) {
    return json::Value(v);
}
json::Value setting_value(bool v) {
    return json::Value(v);
}
json::Value setting_value(FilterKind v) {
    return json::Value(kFilterKindNames[static_cast<size_t>(v)]);
}
json::Value setting_value(ChannelMixMode v) {
    return json::Value(kChannelMixModeNames[static_cast<size_t>(v)]);
}

// A non-finite number cannot be kept: it is written as null, which would then not read. So null
// and a number beyond the 32-bit range both give the default.
ReadResult<void> read_setting(float& out, float fallback, const json::Value& v) {
    if (v.is_null()) {
        out = fallback;
        return {};
    }
    std::optional<double> d = v.to_f64();
    if (!d)
        return std::unexpected(invalid_type(v, "a number"));
    const float f = narrow_to_float(*d);
    // Tested after narrowing, because 1e300 is finite as a double and stops being representable
    // only as a float.
    out = std::isfinite(f) ? f : fallback;
    return {};
}

// The fallback is unnamed because it is unused. The parameter stays so that read_field_at can call
// every overload in the same way.
ReadResult<void> read_setting(uint32_t& out, uint32_t, const json::Value& v) {
    auto n = read_u32(v);
    if (!n)
        return std::unexpected(std::move(n.error()));
    out = *n;
    return {};
}

ReadResult<void> read_setting(bool& out, bool, const json::Value& v) {
    auto b = read_bool(v);
    if (!b)
        return std::unexpected(std::move(b.error()));
    out = *b;
    return {};
}

// A name, or an object whose one key is the name and whose value is null or {}.
ReadResult<size_t> read_name(const json::Value& v, std::span<const std::string_view> names) {
    std::string_view name;
    if (auto s = v.if_string()) {
        name = *s;
    } else if (const json::Object* o = v.if_object(); o != nullptr && o->size() == 1) {
        const json::Value& inner = o->member(0).value;
        const json::Object* inner_object = inner.if_object();
        // {"Notch": null} and {"Notch": {}} pass, while {"Notch": 1} is refused here before the
        // name is even looked up.
        if (!inner.is_null() && !(inner_object != nullptr && inner_object->empty()))
            return std::unexpected(invalid_type(inner, "null or an empty object"));
        name = o->member(0).key;
    } else {
        return std::unexpected(invalid_type(v, "a variant name, or an object of one variant name"));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return i;
    }
    return std::unexpected(unknown_variant(name, names));
}

ReadResult<void> read_setting(FilterKind& out, FilterKind, const json::Value& v) {
    auto i = read_name(v, kFilterKindNames);
    if (!i)
        return std::unexpected(std::move(i.error()));
    // The cast holds because the name table lists the enumerators in value order and read_name
    // returns only indices inside it.
    out = static_cast<FilterKind>(*i);
    return {};
}

ReadResult<void> read_setting(ChannelMixMode& out, ChannelMixMode, const json::Value& v) {
    auto i = read_name(v, kChannelMixModeNames);
    if (!i)
        return std::unexpected(std::move(i.error()));
    out = static_cast<ChannelMixMode>(*i);
    return {};
}

template <class Fields, class Defaults, size_t... I>
ReadResult<void> read_field_at(Fields fields, const Defaults& defaults, size_t index, const json::Value& v,
                               std::index_sequence<I...>) {
    ReadResult<void> result;
    ((index == I ? (result = read_setting(std::get<I>(fields), std::get<I>(defaults), v), 0) : 0), ...);
    return result;
}

template <class Record>
ReadResult<void> read_field(Record& record, size_t index, const json::Value& v) {
    // One default record per kind, built on first use. It is static, so the references in its
    // settings() tuple stay valid.
    static const Record kDefaults{};
    auto ok = read_field_at(record.settings(), kDefaults.settings(), index, v,
                            std::make_index_sequence<Record::kKeys.size()>{});
    if (!ok) {
        // Adds the place to the bare reason, giving text such as: setting "db" of effect "gain":
        // followed by the message.
        return std::unexpected(ReadError{fmt::format(
            "setting \"{}\" of effect \"{}\": {}", Record::kKeys[index], Record::kName, ok.error().message)});
    }
    return {};
}

ReadResult<size_t> read_kind(const json::Value& v) {
    auto name = v.if_string();
    if (!name)
        return std::unexpected(invalid_type(v, "the name of an effect kind"));
    for (size_t i = 0; i < kKindCount; ++i) {
        if (kKindNames[i] == *name)
            return i;
    }
    return std::unexpected(unknown_variant(*name, kKindNames));
}

ReadResult<AudioEffect> read_object_form(const json::Object& object) {
    // Looked up before the other members, because their keys mean nothing until the kind is known
    // and "effect" may come last in the object.
    const json::Value* kind_value = object.find("effect");
    if (kind_value == nullptr)
        return std::unexpected(missing_field("effect"));
    auto kind = read_kind(*kind_value);
    if (!kind)
        return std::unexpected(std::move(kind.error()));
    // Starts from the defaults, so a setting that the object lacks needs no handling of its own.
    AudioEffect effect = make_kind(*kind, std::make_index_sequence<kKindCount>{});
    ReadResult<void> ok;
    std::visit(
        [&](auto& record) {
            using Record = std::remove_cvref_t<decltype(record)>;
            // Walks the object's members and not the keys, so unknown members, and "effect"
            // itself, match nothing and are passed over. For this to work no setting may be called
            // "effect".
            for (const json::Object::Member& m : object) {
                // Leaves the lambda with the first error still in ok, before a later member could
                // overwrite it.
                if (!ok)
                    return;
                for (size_t i = 0; i < Record::kKeys.size(); ++i) {
                    if (Record::kKeys[i] == m.key) {
                        ok = read_field(record, i, m.value);
                        break;
                    }
                }
            }
        },
        effect);
    if (!ok)
        return std::unexpected(std::move(ok.error()));
    return effect;
}

ReadResult<AudioEffect> read_array_form(const json::Array& array) {
    if (array.empty())
        return std::unexpected(invalid_length(0, "an array that begins with the effect's name"));
    auto kind = read_kind(array[0]);
    if (!kind)
        return std::unexpected(std::move(kind.error()));
    AudioEffect effect = make_kind(*kind, std::make_index_sequence<kKindCount>{});
    ReadResult<void> ok;
    std::visit(
        [&](auto& record) {
            using Record = std::remove_cvref_t<decltype(record)>;
            // The subtraction cannot wrap, since an empty array was refused above.
            const size_t settings = array.size() - 1;
            if (settings > Record::kKeys.size()) {
                // Lengths in the message include the name: an echo with five settings is reported
                // as 6 elements against at most 5.
                ok = std::unexpected(
                    invalid_length(array.size(), fmt::format("at most {} elements (effect \"{}\")",
                                                             Record::kKeys.size() + 1, Record::kName)));
                return;
            }
            // A shorter array simply ends early and leaves the remaining settings at their
            // defaults; i + 1 steps over the name.
            for (size_t i = 0; i < settings && ok; ++i)
                ok = read_field(record, i, array[i + 1]);
        },
        effect);
    if (!ok)
        return std::unexpected(std::move(ok.error()));
    return effect;
}

}  // namespace

json::Value write_audio_effect_json(const AudioEffect& effect) {
    json::Object out;
    std::visit(
        [&](const auto& record) {
            using Record = std::remove_cvref_t<decltype(record)>;
            out.reserve(Record::kKeys.size() + 1);
            out.insert("effect", Record::kName);
            // Advanced inside a comma fold, which runs left to right, so key i meets field i.
            size_t i = 0;
            std::apply(
                [&](const auto&... field) {
                    ((out.insert(std::string(Record::kKeys[i++]), setting_value(field))), ...);
                },
                record.settings());
        },
        effect);
    return out;
}

ReadResult<AudioEffect> read_audio_effect_json(json::Value&& value) {
    // The input is consumed even when reading fails. The local keeps the object or array alive
    // while the helpers hold references into it.
    const json::Value taken = std::move(value);
    if (const json::Object* object = taken.if_object())
        return read_object_form(*object);
    if (const json::Array* array = taken.if_array())
        return read_array_form(*array);
    return std::unexpected(invalid_type(taken, "an effect object or array"));
}

ReadResult<std::vector<AudioEffect>> read_audio_effect_rack(const json::Object& track_extra) {
    std::vector<AudioEffect> rack;
    const json::Value* value = track_extra.find(kAudioEffectsKey);
    if (value == nullptr)
        return rack;
    const json::Array* elements = value->if_array();
    if (elements == nullptr)
        return std::unexpected(invalid_type(*value, kExpectList));
    rack.reserve(elements->size());
    for (size_t i = 0; i < elements->size(); ++i) {
        // Copies the element, because the reader consumes its argument and the track's members are
        // const here.
        auto effect = read_audio_effect_json(json::Value((*elements)[i]));
        // The number counts from zero, so a bad second element is reported as effect 1.
        if (!effect)
            return std::unexpected(ReadError{fmt::format("effect {}: {}", i, effect.error().message)});
        rack.push_back(std::move(*effect));
    }
    return rack;
}

ReadResult<void> edit_audio_effect_rack(KeptKeys& track_extra,
                                        const std::function<void(std::vector<AudioEffect>&)>& edit) {
    auto rack = read_audio_effect_rack(track_extra);
    if (!rack)
        return std::unexpected(std::move(rack.error()));
    // Works on a separate vector, so an exception thrown by edit leaves track_extra unchanged.
    edit(*rack);
    if (rack->empty()) {
        track_extra.remove(kAudioEffectsKey);
        return {};
    }
    json::Array written;
    written.reserve(rack->size());
    // Every element leaves in the full object form: a stored ["echo"] comes back with all four
    // settings spelled out, and unknown members such as "note" are gone.
    for (const AudioEffect& effect : *rack)
        written.push_back(write_audio_effect_json(effect));
    track_extra.insert(std::string(kAudioEffectsKey), std::move(written));
    return {};
}

}  // namespace document
