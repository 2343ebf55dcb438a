/*
 * Converts between JSON values and plain numbers, four-float colours and enum indices, checking a
 * value's shape before reading its parts. Colour components pass through narrow_to_float on the
 * way in, so 1e39 reads as infinity, and color_value would write that component as null.
 */
#include "document/json_values.h"

#include <cmath>
#include <limits>

namespace document {

float narrow_to_float(double value) {
    // Halfway between the largest float and the next power of two rounds up to infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    // Tested before the cast because converting a double beyond float's range is undefined in C++;
    // NaN fails isfinite and stays NaN through the cast.
    if (std::isfinite(value) && std::fabs(value) >= kOverflow) {
        constexpr float kInf = std::numeric_limits<float>::infinity();
        return std::signbit(value) ? -kInf : kInf;
    }
    return static_cast<float>(value);
}

std::optional<std::array<float, 4>> read_color4(const json::Value& value) {
    const json::Array* array = value.if_array();
    if (array == nullptr || array->size() != 4)
        return std::nullopt;
    std::array<float, 4> out{};
    for (size_t i = 0; i < 4; ++i) {
        std::optional<double> d = (*array)[i].to_f64();
        if (!d)
            return std::nullopt;
        out[i] = narrow_to_float(*d);
    }
    return out;
}

std::optional<size_t> read_enum_name(const json::Value& value, std::span<const std::string_view> names) {
    std::string_view name;
    if (auto s = value.if_string()) {
        name = *s;
    } else if (const json::Object* object = value.if_object();
               object != nullptr && object->size() == 1 && object->member(0).value.is_null()) {
        name = object->member(0).key;
    } else {
        return std::nullopt;
    }
    // The result is a position in names, so it depends on their order; of duplicate names the
    // first wins.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name)
            return i;
    }
    return std::nullopt;
}

json::Value number_value(double value) {
    // JSON has no notation for infinity or NaN.
    return std::isfinite(value) ? json::Value(value) : json::Value();
}

json::Value color_value(const std::array<float, 4>& color) {
    json::Array out;
    out.reserve(4);
    for (float c : color)
        out.push_back(std::isfinite(c) ? json::Value(c) : json::Value());
    return out;
}

}  // namespace document
