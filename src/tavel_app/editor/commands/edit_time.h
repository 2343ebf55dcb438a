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

}  // namespace tavel_app::editor::commands
