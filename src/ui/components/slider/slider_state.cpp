/*
 * Holds the slider's arithmetic, free of widgets. Pointer positions and keys become candidates,
 * and Commit snaps and clamps these before reporting them.
 */
#include "ui/components/slider/slider_state.h"

#include <algorithm>
#include <cmath>

#include "common/fatal.h"

namespace ui::components::slider {

void Commit::operator()(double candidate) const {
    if (std::isnan(min) || std::isnan(max) || min > max)
        common::fatal("a slider's min is at most its max");
    // Snapping comes before clamping, so an end off the grid stays reachable: for 0 to 10 with
    // step 4, a candidate of 10 snaps to 12 and is clamped back to 10.
    if (step > 0)
        candidate = std::round((candidate - min) / step) * step + min;
    candidate = std::min(std::max(candidate, min), max);
    if (on_change && std::abs(candidate - value) > kEpsilon)
        on_change(candidate);
}

double value_at_pointer(double min, double max, float left, float width, float pointer_x) {
    const float t = std::clamp((pointer_x - left) / std::max(width, 1.0f), 0.0f, 1.0f);
    return min + (max - min) * static_cast<double>(t);
}

double key_candidate(SliderKey key, bool shift, double value, double min, double max, double step) {
    // The result may pass an end; Commit does the clamping.
    const double s = shift ? step * 10.0 : step;
    switch (key) {
    case SliderKey::Left:
    case SliderKey::Down:
        return value - s;
    case SliderKey::Right:
    case SliderKey::Up:
        return value + s;
    case SliderKey::Home:
        return min;
    case SliderKey::End:
        return max;
    }
    return value;
}

}  // namespace ui::components::slider
