/*
 * Builds an animated scalar from a setting's stored constant or keyframes. The path for keyframes
 * runs from a setting lookup through from_param and keyed, which put them in time order and map
 * each value, to keyframe_keys and finally Animation::from_keys. Values are mapped before the
 * eases become speeds, so the speeds are in mapped units. Faults in a stored setting do not reach
 * the caller: keyed answers with nothing and from_param puts the fallback in its place.
 */
#include "compositor/settings/param_animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "compositor/animation/animation.h"

namespace compositor::settings {

namespace {

using animation::AnimatedScalar;
using animation::Animation;
using animation::AnimationKey;
using animation::KeyInterpolation;
using document::Interpolation;
using document::Keyframe;
using document::Param;
using document::ParamMap;
using document::ParamValue;

constexpr double kThird = 1.0 / 3.0;
constexpr double kLargest = std::numeric_limits<double>::max();

struct Range {
    double lo = -kLargest;
    double hi = kLargest;
    // With lo above hi this gives hi, whereas std::clamp has undefined behaviour for such bounds.
    double clamp(double v) const { return std::min(std::max(v, lo), hi); }
};

// The first match wins. The pointer refers into the caller's span, so it must not outlive those
// specs.
const ParamSpec* find_spec(std::span<const ParamSpec> specs, std::string_view name) {
    const auto it =
        std::find_if(specs.begin(), specs.end(), [&](const ParamSpec& s) { return s.name == name; });
    return it == specs.end() ? nullptr : &*it;
}

double seconds(const Keyframe& keyframe) {
    // Both parts are cast before the division, so 3/2 gives 1.5 and not the integer 1.
    return static_cast<double>(keyframe.time.numerator) / static_cast<double>(keyframe.time.denominator);
}

double unit_influence(double influence) {
    // NaN needs its own test because std::clamp would hand it back unchanged: its comparisons with
    // NaN are all false.
    return std::isnan(influence) ? 0.0 : std::clamp(influence, 0.0, 1.0);
}

KeyInterpolation out_interpolation(Interpolation interpolation) {
    switch (interpolation) {
        case Interpolation::hold:
            return KeyInterpolation::Hold;
        case Interpolation::bezier:
            return KeyInterpolation::Bezier;
        case Interpolation::linear:
            break;
    }
    return KeyInterpolation::Linear;
}

// One key per keyframe with the eases scaled by `speed(i)`, the average speed of segment i.
template <class Value, class Speed>
std::vector<AnimationKey> keys_with_eases(std::span<const Keyframe> keyframes, std::span<const Value> values,
                                          const Speed& speed) {
    // Fields that the loop does not set keep the defaults of AnimationKey. `values` must hold at
    // least one entry per keyframe, as values[i] is read without a check.
    std::vector<AnimationKey> keys(keyframes.size());
    for (std::size_t i = 0; i < keyframes.size(); ++i) {
        const Keyframe& keyframe = keyframes[i];
        AnimationKey& key = keys[i];
        key.time = seconds(keyframe);
        key.value = values[i];
        // A keyframe's interpolation governs the segment that starts at it, so the in side looks
        // at the previous keyframe. A bezier keyframe after a linear one therefore gets a linear
        // in side, and its stored ease_in is dropped.
        if (i > 0 && keyframes[i - 1].interpolation == Interpolation::bezier) {
            key.in_speed = keyframe.ease_in.speed * speed(i - 1);
            key.in_influence = unit_influence(keyframe.ease_in.influence);
            key.in_interpolation = KeyInterpolation::Bezier;
        } else {
            key.in_speed = 0;
            key.in_influence = kThird;
            key.in_interpolation = KeyInterpolation::Linear;
        }
        // Unlike the in side, the out side is filled whatever the interpolation is. Only the last
        // key, which starts no segment, gets the neutral ease.
        if (i + 1 < keyframes.size()) {
            key.out_speed = keyframe.ease_out.speed * speed(i);
            key.out_influence = unit_influence(keyframe.ease_out.influence);
        } else {
            key.out_speed = 0;
            key.out_influence = kThird;
        }
        key.out_interpolation = out_interpolation(keyframe.interpolation);
    }
    return keys;
}

// The keyframes as an animation of the numbers `to_value` makes of their values, with the document's
// relative eases turned into speeds; nothing when a value is refused or the animation checks fail.
template <class ToValue>
std::optional<AnimatedScalar> keyed(const std::vector<Keyframe>& stored, const ToValue& to_value) {
    // Must outlive `keyframes`, which views either the stored list or this copy. The copy is made
    // only when the stored list is out of order.
    std::vector<Keyframe> sorted_copy;
    std::span<const Keyframe> keyframes = stored;
    const auto earlier = [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; };
    if (!std::is_sorted(stored.begin(), stored.end(), earlier)) {
        sorted_copy = stored;
        // Stable, so keyframes at one time keep their stored order. That order decides which of
        // them survives in the finished animation.
        std::stable_sort(sorted_copy.begin(), sorted_copy.end(), earlier);
        keyframes = sorted_copy;
    }

    std::vector<double> values;
    values.reserve(keyframes.size());
    for (const Keyframe& keyframe : keyframes) {
        // A single unusable value refuses the whole list; the good keyframes around it are not
        // kept.
        const std::optional<double> number = stored_number(keyframe.value);
        if (!number) {
            return std::nullopt;  // a keyframe holds the wrong kind of value
        }
        // Mapping here, ahead of the speeds, keeps slopes and values in one unit: with a doubling
        // conversion, 0 to 10 over 2 seconds is stored as 0 to 20 with an average speed of 10, not
        // 5.
        values.push_back(to_value(*number));
    }

    auto animation = Animation::from_keys(keyframe_keys(keyframes, values));
    if (!animation) {
        return std::nullopt;
    }
    return std::move(*animation);
}

// Keyframes take precedence: once there are any, param.value is not read, not even when they are
// refused. `fallback` must already be in the final unit, since it does not pass through to_value.
template <class ToValue>
AnimatedScalar from_param(const Param& param, double fallback, const ToValue& to_value) {
    if (param.keys.empty()) {
        const std::optional<double> number = stored_number(param.value);
        return number ? AnimatedScalar(to_value(*number)) : AnimatedScalar(fallback);
    }
    std::optional<AnimatedScalar> animated = keyed(param.keys, to_value);
    return animated ? std::move(*animated) : AnimatedScalar(fallback);
}

}  // namespace

AnimatedScalar param_scalar_animation(std::span<const ParamSpec> specs, const ParamMap& settings,
                                      std::string_view name, const Conversion& conversion) {
    const ParamSpec* spec = find_spec(specs, name);
    // Without a spec the range spans all finite doubles, so the clamp changes no number that
    // stored_number lets through.
    const Range range = spec ? Range{spec->minimum, spec->maximum} : Range{};
    const double default_value = spec ? spec->default_value : 0.0;
    const auto found = settings.find(name);
    if (found == settings.end()) {
        return AnimatedScalar(conversion(default_value));
    }
    // Differs from the missing setting above when the default lies outside its range: 150 in
    // 0..100 with a doubling conversion gives 300 when missing, but 200 here.
    const double fallback = conversion(range.clamp(default_value));
    return from_param(found->second, fallback, [&](double v) { return conversion(range.clamp(v)); });
}

// The spec supplies only the default; its minimum and maximum are not applied, so 5000 passes
// through a range of -1000..1000.
AnimatedScalar param_angle_animation(std::span<const ParamSpec> specs, const ParamMap& settings,
                                     std::string_view name) {
    const ParamSpec* spec = find_spec(specs, name);
    const double default_value = spec ? spec->default_value : 0.0;
    const auto found = settings.find(name);
    if (found == settings.end()) {
        return AnimatedScalar(default_value);
    }
    return from_param(found->second, default_value, [](double v) { return v; });
}

double segment_speed(std::span<const double> values, std::span<const Keyframe> keyframes, std::size_t i) {
    if (i + 1 >= values.size() || i + 1 >= keyframes.size()) {
        return 0;
    }
    const double duration = seconds(keyframes[i + 1]) - seconds(keyframes[i]);
    // Keyframes at the same time have a duration of 0, and the test keeps that out of the
    // division. A falling value gives a negative speed: 4 to 3 in half a second is -2.
    return duration > 0 ? (values[i + 1] - values[i]) / duration : 0.0;
}

double segment_speed_2d(std::span<const animation::Vec2> points, std::span<const Keyframe> keyframes,
                        std::size_t i) {
    if (i + 1 >= points.size() || i + 1 >= keyframes.size()) {
        return 0;
    }
    const double duration = seconds(keyframes[i + 1]) - seconds(keyframes[i]);
    // Written as a negation so that a NaN duration is caught along with zero and negative ones.
    if (!(duration > 0)) {
        return 0;
    }
    const double dx = points[i + 1].x - points[i].x;
    const double dy = points[i + 1].y - points[i].y;
    // A distance has no sign, so this speed is never negative: (0, 0) to (-3, 4) over 2 seconds is
    // 5 / 2 = 2.5.
    return std::sqrt(dx * dx + dy * dy) / duration;
}

// Text is not parsed, so "12" yields nothing. Callers rely on the result being finite, because
// Range::clamp would turn an infinity into a bound and let NaN through.
std::optional<double> stored_number(const ParamValue& value) {
    if (const auto* b = std::get_if<bool>(&value.value)) {
        return *b ? 1.0 : 0.0;
    }
    if (const auto* n = std::get_if<double>(&value.value); n && std::isfinite(*n)) {
        return *n;
    }
    return std::nullopt;
}

std::vector<AnimationKey> keyframe_keys(std::span<const Keyframe> keyframes, std::span<const double> values) {
    // The speeds come from `values`, not from the values inside the keyframes, so a caller can
    // pass clamped or converted numbers.
    return keys_with_eases(keyframes, values, [&](std::size_t i) { return segment_speed(values, keyframes, i); });
}

std::vector<AnimationKey> keyframe_keys(std::span<const Keyframe> keyframes, std::span<const animation::Vec2> points) {
    return keys_with_eases(keyframes, points,
                           [&](std::size_t i) { return segment_speed_2d(points, keyframes, i); });
}

}  // namespace compositor::settings
