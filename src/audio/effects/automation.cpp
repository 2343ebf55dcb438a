/*
 * Converts session automation to the output rate and evaluates it per frame. build_curve scales,
 * filters and sorts the points; value_at depends on that order for its binary search, and fill
 * calls it for each frame.
 */
#include "audio/effects/automation.h"

#include <algorithm>
#include <cmath>

namespace audio::effects {

uint64_t scale_frames(uint64_t numerator, uint64_t denominator, uint64_t t) {
    numerator = std::max<uint64_t>(numerator, 1);
    denominator = std::max<uint64_t>(denominator, 1);
    if (numerator == denominator) return t;
    // The product can exceed 64 bits. From 44100 to 48000, t = 44101 gives 48001.09, cut to 48001.
    // A result too large for 64 bits becomes UINT64_MAX.
    const unsigned __int128 wide = static_cast<unsigned __int128>(t) * numerator / denominator;
    return wide > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(wide);
}

uint64_t to_output_frames(uint32_t output_rate, uint32_t session_rate, uint64_t t) {
    return scale_frames(output_rate, session_rate, t);
}

float AutomationCurve::value_at(uint64_t t) const {
    // The two early returns leave t strictly inside the curve, so next has a neighbour on each
    // side and q.time > p.time: the division is never by zero.
    if (t <= points.front().time) return points.front().value;
    if (t >= points.back().time) return points.back().value;
    // The last point whose time is at or before t.
    auto next = std::upper_bound(points.begin(), points.end(), t,
                                 [](uint64_t time, const MixPoint& p) { return time < p.time; });
    const MixPoint& p = *(next - 1);
    const MixPoint& q = *next;
    double x = static_cast<double>(t - p.time) / static_cast<double>(q.time - p.time);
    if (p.shape == 1) {
        x = 0.0;
    } else if (p.shape != 0) {
        // Smoothstep: x = 0.25 becomes 2.5 * 0.0625 = 0.15625.
        x = (3.0 - 2.0 * x) * x * x;
    }
    return static_cast<float>(p.value + (static_cast<double>(q.value) - p.value) * x);
}

bool AutomationCurve::fill(uint64_t position, std::span<float> out) const {
    if (points.empty()) return false;
    for (size_t i = 0; i < out.size(); ++i) out[i] = value_at(position + i);
    return true;
}

AutomationCurve build_curve(uint64_t numerator, uint64_t denominator, std::span<const MixPoint> points) {
    AutomationCurve curve;
    curve.points.reserve(points.size());
    for (const MixPoint& p : points) {
        if (!std::isfinite(p.value)) continue;
        curve.points.push_back({scale_frames(numerator, denominator, p.time), p.value, p.shape});
    }
    // Stable, so two points at one time, a jump, keep their order.
    std::stable_sort(curve.points.begin(), curve.points.end(),
                     [](const MixPoint& a, const MixPoint& b) { return a.time < b.time; });
    return curve;
}

}  // namespace audio::effects
