#pragma once

#include <cstddef>
#include <string_view>

namespace compositor::describe {

// Room for the longest number text ("-1.7976931348623157e+308").
inline constexpr std::size_t kNumberTextSize = 32;

// The number text of a finite value: the shortest digits that read back to the same value at its
// width, in plain notation for exponents -6..12 (floats) or -5..15 (doubles), else as d.ddde±E;
// zero is "0.0" and a negative sign (negative zero included) is kept. Non-finite values are "null".
// Writes into out and returns the text (a view of out).
std::string_view number_text(float value, char (&out)[kNumberTextSize]);
std::string_view number_text(double value, char (&out)[kNumberTextSize]);

}  // namespace compositor::describe
