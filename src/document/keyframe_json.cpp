/*
 * Turns a Param into compact JSON through the caller's json::Writer. write_keyframes_json opens
 * the object and uses write_param_value_json twice over: once for the setting's own value and once
 * per keyframe, where two calls of write_ease_json follow. The writer is the only state, so the
 * order of calls here is the order of the keys in the text.
 */
#include "document/keyframe_json.h"

#include <array>
#include <cstddef>
#include <string>
#include <variant>

namespace document {
namespace {

// Indexed by the numeric value of Interpolation, so the order must match the enumerators; a
// further enumerator without a name here would index past the end.
constexpr std::array<std::string_view, 3> kInterpolationNames{"hold", "linear", "bezier"};

// -0.0 and 0.0 compare equal, so settings that are equal must not write two texts: zero is
// written one way.
double one_zero(double v) {
    // NaN is unequal to zero and passes through unchanged, so the writer still sees it.
    return v == 0.0 ? 0.0 : v;
}
float one_zero(float v) {
    return v == 0.0f ? 0.0f : v;
}

void write_value(json::Writer& w, const ParamValue& value) {
    std::visit(
        [&](const auto& v) {
            using T = std::remove_cvref_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                w.boolean(v);
            } else if constexpr (std::is_same_v<T, double>) {
                w.number(one_zero(v));
            } else if constexpr (std::is_same_v<T, ParamValue::Point>) {
                w.begin_array();
                w.number(one_zero(v.x));
                w.number(one_zero(v.y));
                w.end_array();
            } else if constexpr (std::is_same_v<T, ParamValue::Color>) {
                w.begin_array();
                // The float overload and number_float keep the 32-bit width: 0.6f gives 0.6, where
                // the same value widened to double would need 0.6000000238418579.
                for (float c : v)
                    w.number_float(one_zero(c));
                w.end_array();
            } else {
                w.string(v);
            }
        },
        value.value);
}

}  // namespace

void write_param_value_json(json::Writer& object, const ParamValue& value) {
    object.key("value");
    write_value(object, value);
}

void write_ease_json(json::Writer& object, std::string_view key, const Ease& ease) {
    object.key(key);
    object.begin_object();
    object.key("influence");
    object.number(one_zero(ease.influence));
    object.key("speed");
    object.number(one_zero(ease.speed));
    object.end_object();
}

void write_keyframes_json(json::Writer& array, const Param& param) {
    array.begin_object();
    write_param_value_json(array, param.value);
    if (!param.keys.empty()) {
        array.key("keys");
        array.begin_array();
        for (const Keyframe& key : param.keys) {
            array.begin_object();
            array.key("time");
            // A fraction as text stays exact; 1001/30000 has no exact double.
            array.string(key.time.to_text());
            write_param_value_json(array, key.value);
            array.key("interpolation");
            array.string(kInterpolationNames[static_cast<size_t>(key.interpolation)]);
            write_ease_json(array, "ease_in", key.ease_in);
            write_ease_json(array, "ease_out", key.ease_out);
            array.end_object();
        }
        array.end_array();
    }
    array.end_object();
}

}  // namespace document
