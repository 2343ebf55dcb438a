#pragma once

#include <cstdint>
#include <optional>

#include "document/time/rational.h"

namespace document::time {

// Frames per second = numerator / denominator (30000/1001 is 29.97). Stored rates have both parts
// at least 1; the conversions accept a zero numerator where they say so.
struct FrameRate {
    uint32_t numerator = 0;
    uint32_t denominator = 1;

    double fps() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
    // Rates whose timecode can count in drop-frame: 29.97, 59.94, 119.88 ...
    bool is_drop_frame_rate() const { return denominator == 1001 && numerator % 30000 == 0; }
    bool operator==(const FrameRate&) const = default;
};

// The time of a frame; a zero rate numerator gives Rational::max().
Rational frame_to_time(FrameRate rate, int64_t frame);
// The frame a time falls in (floor), or the nearest frame with halves going up.
int64_t time_to_frame(FrameRate rate, Rational time, bool nearest);
// The time of the frame nearest to a time.
Rational snap_to_frame(FrameRate rate, Rational time);

// How many frames an output of this duration has: ceiling, at least 0; no settings gives 0.
struct FramedDuration {
    FrameRate rate;
    Rational duration;
};
int64_t ceil_duration_frames(const std::optional<FramedDuration>& settings);

}  // namespace document::time
