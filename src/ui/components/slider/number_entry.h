#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui::components::slider {

// The value as a slider shows it: fixed-point with `decimals` digits, trailing zeros and point
// removed, "-0" shown as "0".
std::string format_number(double value, unsigned decimals);

// What the user typed into a slider: a number, the slider's unit after it, + - * / x × with
// parentheses, a per cent of the current value, or a relative "*2" / "/4". Nothing for anything
// else.
std::optional<double> parse_number_entry(std::string_view text, double base, std::optional<std::string_view> unit);

}  // namespace ui::components::slider
