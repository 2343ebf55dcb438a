/*
 * Converts between frames and times with 128-bit products, so multiplying a 64-bit part by a
 * 32-bit rate part cannot overflow; results are then halved or clamped to fit.
 */
#include "document/time/frame_rate.h"

#include "document/time/detail.h"

namespace document::time {

using detail::Int128;

Rational frame_to_time(FrameRate rate, int64_t frame) {
    // A zero divisor would come out of reduce_fit as a zero denominator.
    if (rate.numerator == 0) return Rational::max();
    return detail::reduce_fit(Int128{frame} * rate.denominator, Int128{rate.numerator});
}

int64_t time_to_frame(FrameRate rate, Rational time, bool nearest) {
    Int128 n = Int128{time.numerator} * rate.numerator;
    Int128 d = Int128{time.denominator} * rate.denominator;
    if (d == 0) return 0;  // outside the domain: no stored value has a zero denominator
    Int128 q = detail::floor_div(n, d);
    // The floor remainder is never negative, so halves go up: 3/50 at 25 fps leaves 25 of 50,
    // giving 2.
    if (nearest && 2 * (n - q * d) >= d) q += 1;
    return detail::clamp64(q);
}

Rational snap_to_frame(FrameRate rate, Rational time) {
    if (rate.numerator == 0) return Rational::max();
    return frame_to_time(rate, time_to_frame(rate, time, true));
}

int64_t ceil_duration_frames(const std::optional<FramedDuration>& settings) {
    if (!settings) return 0;
    const auto& [rate, duration] = *settings;
    Int128 n = Int128{duration.numerator} * rate.numerator;
    Int128 d = Int128{duration.denominator} * rate.denominator;
    if (d == 0) return 0;
    // Negated floor is ceiling: -50.25 floors to -51, giving 51.
    Int128 q = -detail::floor_div(-n, d);
    if (q < 0) return 0;
    return detail::clamp64(q);
}

}  // namespace document::time
