#pragma once

#include <cstdint>

#include "document/time/frame_rate.h"
#include "document/time/rational.h"

// The time rules the editing operations share.
namespace tavel_app::editor::commands {

inline constexpr int64_t kMicrosecondsPerSecond = 1'000'000;

// A time computed in floating point, put on the grid of whole microseconds.
inline document::time::Rational microseconds(double seconds) {
    return document::time::Rational::from_seconds(seconds, kMicrosecondsPerSecond);
}

inline document::time::Rational at_least_zero(document::time::Rational t) {
    return t.is_negative() ? document::time::Rational{} : t;
}

// One frame of the rate, reduced; 0 for a rate without frames (numerator 0).
inline document::time::Rational one_frame(document::time::FrameRate rate) {
    if (rate.numerator == 0)
        return document::time::Rational{};
    return document::time::Rational::make(rate.denominator, rate.numerator);
}

// The frame time at or before t, and the one at or after it; t itself for a rate without frames.
inline document::time::Rational frame_at_or_before(document::time::FrameRate rate, document::time::Rational t) {
    if (rate.numerator == 0)
        return t;
    return document::time::frame_to_time(rate, document::time::time_to_frame(rate, t, false));
}
inline document::time::Rational frame_at_or_after(document::time::FrameRate rate, document::time::Rational t) {
    const document::time::Rational before = frame_at_or_before(rate, t);
    return before < t ? before + one_frame(rate) : before;
}

}  // namespace tavel_app::editor::commands
