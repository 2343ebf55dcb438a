/*
 * Turns the effect, paint look and wipe shape enums into their text names by indexing constant
 * tables through one bounds-checked lookup. The returned views point at string literals, so they
 * stay valid for the whole run.
 */
#include "compositor/effects/effect_op.h"

#include "common/fatal.h"

namespace compositor::effects {

namespace {

// Must follow the order of EffectKind exactly, since the enum value is the index. A missing entry
// would still compile and leave an empty name at the end.
constexpr std::array<std::string_view, kEffectKindCount> kKindNames{
    "blur",         "directional-blur", "color-correct", "levels",      "curves",     "drop-shadow",
    "glow",         "sharpen",          "chroma-key",    "lut",         "fill",       "mosaic",
    "posterize",    "find-edges",       "noise",         "black-white", "sepia",      "invert",
    "colorize",     "luma-key",         "twirl",         "bulge",       "mirror",     "vignette",
    "letterbox",    "blur-area",        "tone",          "radial-blur", "box-blur",   "tone-map",
    "photo-filter", "motion-tile",      "outline",       "wave-warp",   "turbulence", "offset",
    "corner-pin",   "puppet",           "reposition",    "paint",       "particles",  "timecode",
    "lens-flare",   "choker",           "bevel",         "median",      "denoise",    "timing",
    "wipe",
};

constexpr std::array<std::string_view, 4> kLookNames{"ramp", "four-corners", "noise", "checkers"};
constexpr std::array<std::string_view, 3> kShapeNames{"linear", "radial", "blocks"};

template <std::size_t N>
std::string_view name_at(const std::array<std::string_view, N>& names, std::size_t index) {
    // An enum with a fixed uint8_t base can hold values without an enumerator, such as kind 49, so
    // the index is checked before the array is read.
    if (index >= N) {
        common::fatal("an effect tag names one of its kinds");
    }
    return names[index];
}

}  // namespace

std::string_view kind_name(EffectKind kind) {
    return name_at(kKindNames, static_cast<std::size_t>(kind));
}

std::string_view look_name(PaintLook look) {
    return name_at(kLookNames, static_cast<std::size_t>(look));
}

std::string_view shape_name(WipeShape shape) {
    return name_at(kShapeNames, static_cast<std::size_t>(shape));
}

}  // namespace compositor::effects
