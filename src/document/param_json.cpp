/*
 * Converts settings, with their keyframes and eases, to JSON and back. Reading works through
 * tables of fields handed to read_record, which nest: a Param reads its keyframes, and a keyframe
 * reads its value and eases. The writers build the same shapes by hand, so a field added to a
 * table has to be added to its writer too. The kind of a value is not written; it is recovered
 * from the JSON type. Read errors are returned as unexpected results.
 */
#include "document/param_json.h"

#include "document/time_json.h"

namespace document {
namespace {

// Indexed by the Interpolation value when writing, so the order has to follow the enum: hold 0,
// linear 1, bezier 2. An enumerator without a name here would index past the end.
constexpr std::array<std::string_view, 3> kInterpolationNames{"hold", "linear", "bezier"};

ReadResult<Ease> read_ease(json::Value&& value) {
    // The order is also that of the array form: [0.5, 0] is influence 0.5 and speed 0. Both are
    // required, so a half-given ease is an error and is not filled up from the defaults of Ease.
    static constexpr std::array kFields{
        field<&Ease::influence, read_f64>("influence", kRequired),
        field<&Ease::speed, read_f64>("speed", kRequired),
    };
    return read_record(std::move(value), "Ease", kFields);
}

json::Value write_ease(const Ease& ease) {
    json::Object o;
    o.insert("influence", ease.influence);
    o.insert("speed", ease.speed);
    return o;
}

ReadResult<Keyframe> read_keyframe(json::Value&& value) {
    // Only time and value are required. A field left out keeps its initial value from Keyframe:
    // linear, with default eases on both sides.
    static constexpr std::array kFields{
        field<&Keyframe::time, read_time_value>("time", kRequired),
        field<&Keyframe::value, read_param_value>("value", kRequired),
        field<&Keyframe::interpolation, read_named<Interpolation, kInterpolationNames>>("interpolation"),
        field<&Keyframe::ease_in, read_ease>("ease_in"),
        field<&Keyframe::ease_out, read_ease>("ease_out"),
    };
    return read_record(std::move(value), "Keyframe", kFields);
}

json::Value write_keyframe(const Keyframe& key) {
    json::Object o;
    o.insert("time", time_value(key.time));
    o.insert("value", write_param_value(key.value));
    o.insert("interpolation", kInterpolationNames[static_cast<size_t>(key.interpolation)]);
    o.insert("ease_in", write_ease(key.ease_in));
    o.insert("ease_out", write_ease(key.ease_out));
    return o;
}

}  // namespace

ReadResult<ParamValue> read_param_value(json::Value&& value) {
    switch (value.kind()) {
        case json::Kind::Bool:
            return ParamValue::boolean(value.as_bool());
        // Whole and fractional numbers all become a double, so 1 and 1.0 read as the same Number.
        // Integers beyond 2^53 may be rounded.
        case json::Kind::Unsigned:
        case json::Kind::Signed:
        case json::Kind::Double:
            return ParamValue::number(*value.to_f64());
        case json::Kind::String:
            return ParamValue::text(value.take_string());
        case json::Kind::Array: {
            const json::Array& a = value.as_array();
            // The length is settled first and each element can only turn the flag off. [1, 2, 3]
            // fails by length, [true, false] by its elements.
            bool numbers = a.size() == 2 || a.size() == 4;
            for (const json::Value& e : a)
                numbers = numbers && e.is_number();
            if (numbers && a.size() == 2)
                return ParamValue::point(*a[0].to_f64(), *a[1].to_f64());
            // Length 2 has returned by now, so the array has four elements and the loop stays in
            // range.
            if (numbers) {
                ParamValue::Color c;
                for (size_t i = 0; i < 4; ++i)
                    c[i] = *read_f32(a[i]);
                return ParamValue::color(c);
            }
            break;
        }
        default:
            break;
    }
    return std::unexpected(invalid_value(
        value, "a setting value: a boolean, a number, an array of 2 or 4 numbers, or a string"));
}

json::Value write_param_value(const ParamValue& value) {
    switch (value.kind()) {
        case ParamValue::Kind::Bool:
            return std::get<bool>(value.value);
        case ParamValue::Kind::Number:
            return std::get<double>(value.value);
        case ParamValue::Kind::Point: {
            const auto& p = std::get<ParamValue::Point>(value.value);
            return json::Array{p.x, p.y};
        }
        case ParamValue::Kind::Color: {
            const auto& c = std::get<ParamValue::Color>(value.value);
            // Widening float to double is exact, so narrowing on the next read gives back the same
            // components.
            return json::Array{c[0], c[1], c[2], c[3]};
        }
        case ParamValue::Kind::Text:
            return std::get<std::string>(value.value);
    }
    // Each of the five kinds returns above; only a variant left without a value gets here.
    return nullptr;
}

ReadResult<Param> read_param_json(json::Value&& value) {
    static constexpr std::array kFields{
        field<&Param::value, read_param_value>("value", kRequired),
        field<&Param::keys, read_vector<read_keyframe>>("keys"),
    };
    return read_record(std::move(value), "Param", kFields);
}

json::Object write_param_json(const Param& param) {
    json::Object o;
    o.insert("value", write_param_value(param.value));
    // Leaving out an empty list loses nothing, since "keys" is optional on reading and its absence
    // gives an empty vector.
    if (!param.keys.empty()) {
        json::Array keys;
        keys.reserve(param.keys.size());
        for (const Keyframe& k : param.keys)
            keys.push_back(write_keyframe(k));
        o.insert("keys", std::move(keys));
    }
    return o;
}

ReadResult<ParamMap> read_param_map(json::Value&& value) {
    json::Object* object = value.if_object();
    if (object == nullptr)
        return std::unexpected(invalid_type(value, "a map of setting names to settings"));
    ParamMap params;
    // The members are taken out of the object so that names and settings can be moved into the
    // map. The first setting that fails ends the read, and the ones already gathered are dropped.
    for (json::Object::Member& m : object->release_members()) {
        auto p = read_param_json(std::move(m.value));
        if (!p)
            return std::unexpected(std::move(p.error()));
        // emplace does not overwrite: if a name came twice, the first setting would stay.
        params.emplace(std::move(m.key), std::move(*p));
    }
    return params;
}

json::Object write_param_map(const ParamMap& params) {
    json::Object o;
    o.reserve(params.size());
    for (const auto& [name, p] : params)
        o.insert(name, write_param_json(p));
    return o;
}

}  // namespace document
