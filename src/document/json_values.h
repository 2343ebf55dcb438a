#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "json/json.h"

namespace document {

// Small readers and writers of JSON values shared by the leniently read settings (titles, caption
// style, transcript): they answer none for a value they refuse instead of an error text.

// The nearest 32-bit float; a value beyond the 32-bit range becomes an infinity of its sign.
float narrow_to_float(double value);

// An array of exactly four numbers, each rounded to the nearest 32-bit float.
std::optional<std::array<float, 4>> read_color4(const json::Value& value);

// The index of the name that a string holds, or of the one key of an object whose value is null
// ({"right": null}); names compare exactly.
std::optional<size_t> read_enum_name(const json::Value& value, std::span<const std::string_view> names);

// A 64-bit float as a JSON number; null when it is not finite.
json::Value number_value(double value);
// Four 32-bit floats as an array of the 64-bit numbers of equal value; a non-finite one as null.
json::Value color_value(const std::array<float, 4>& color);

}  // namespace document
