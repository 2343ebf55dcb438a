#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "compositor/animation/animated.h"
#include "compositor/animation/animation.h"
#include "compositor/animation/value.h"
#include "compositor/settings/param_spec.h"
#include "document/param.h"

namespace compositor::settings {

// Turns a stored number into the kernel's unit.
using Conversion = std::function<double(double)>;

// The animated value of a number setting: its stored value or its keyframes, each number clamped to
// the setting's range and then converted. A missing setting gives conversion(default), unclamped;
// a wrong kind of value, a number that is not finite or keys the animation refuses give
// conversion(default clamped to the range). Never fails.
animation::AnimatedScalar param_scalar_animation(std::span<const ParamSpec> specs,
                                                 const document::ParamMap& settings,
                                                 std::string_view name, const Conversion& conversion);

// The same for hue and angle settings, with neither range nor conversion: the turns are kept, so
// that the effect folds them when it is resolved. Every fault gives the default.
animation::AnimatedScalar param_angle_animation(std::span<const ParamSpec> specs,
                                                const document::ParamMap& settings,
                                                std::string_view name);

// The average speed of segment i of a one-part value, from keyframe i to i + 1, signed, in value
// units per second: 0 when the segment lasts no time or does not exist. `values` are the numbers
// the animation holds, one per keyframe.
double segment_speed(std::span<const double> values, std::span<const document::Keyframe> keyframes,
                     std::size_t i);
// The same for a two-part value: the distance between the two points over the duration.
double segment_speed_2d(std::span<const animation::Vec2> points,
                        std::span<const document::Keyframe> keyframes, std::size_t i);

// A stored number, or a boolean as 1 or 0; nothing for another kind or a number that is not finite.
std::optional<double> stored_number(const document::ParamValue& value);

// One animation key per keyframe (in time order) holding its value, with the document's relative
// eases turned into speeds by the average speed of the segment they ease.
std::vector<animation::AnimationKey> keyframe_keys(std::span<const document::Keyframe> keyframes,
                                                   std::span<const double> values);
std::vector<animation::AnimationKey> keyframe_keys(std::span<const document::Keyframe> keyframes,
                                                   std::span<const animation::Vec2> points);

}  // namespace compositor::settings
