#pragma once

#include <string_view>

namespace compositor::settings {

// The description of one number setting of a built-in effect: the setting's name in the effect's
// settings map, its range and its default. The catalogue is constant, so the name is a view of a
// text that lives as long as the program.
struct ParamSpec {
    std::string_view name;
    double minimum = 0;
    double maximum = 0;
    double default_value = 0;  // within minimum..maximum
};

}  // namespace compositor::settings
