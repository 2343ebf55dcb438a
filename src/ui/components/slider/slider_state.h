#pragma once

#include <functional>
#include <optional>

namespace ui::components::slider {

inline constexpr double kEpsilon = 2.220446049250313e-16;

// One frame's commit: the change callback and the bounds, step and value as they were shown.
// Snaps to the step grid from `min` (half away from zero), clamps, and reports a real change.
// `min` > `max` or a NaN bound is a broken invariant.
struct Commit {
    std::function<void(double)> on_change;
    double min = 0, max = 1, step = 0, value = 0;

    void operator()(double candidate) const;
};

// The value under the pointer for a track starting at `left` and `width` pixels wide.
double value_at_pointer(double min, double max, float left, float width, float pointer_x);

enum class SliderKey { Left, Right, Up, Down, Home, End };
// The candidate for a key: value ∓ step (ten steps with Shift), or an end.
double key_candidate(SliderKey key, bool shift, double value, double min, double max, double step);

}  // namespace ui::components::slider
