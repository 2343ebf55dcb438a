#include "raster-core/blend/blend_mode.h"

namespace raster_core::blend {

std::string_view BlendMode::name() const {
    static constexpr std::array<std::string_view, kCount> kNames = {
        "pass-through",  "normal",       "dissolve",   "darken",     "multiply",    "color-burn",
        "linear-burn",   "darker-color", "lighten",    "screen",     "color-dodge", "linear-dodge",
        "lighter-color", "overlay",      "soft-light", "hard-light", "vivid-light", "linear-light",
        "pin-light",     "hard-mix",     "difference", "exclusion",  "subtract",    "divide",
        "hue",           "saturation",   "color",      "luminosity",
    };
    return kNames[value_];
}

}  // namespace raster_core::blend
