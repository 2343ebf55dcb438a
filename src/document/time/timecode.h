#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "document/time/frame_rate.h"

namespace document::time {

// Why a timecode text does not read; codes 0 to 3.
enum class TimecodeError : unsigned char {
    Malformed,
    OutOfRange,
    SkippedNumber,
    NotDropFrameRate,
};

// '01:00:00:00', '-00:00:01;15', '00:00:00:119'. Drop-frame counting applies only when asked for
// and the rate has it.
std::string format_timecode(int64_t count, FrameRate rate, bool drop_frame);
// Reads what format_timecode writes, and shorter forms ('12' is frame 12, '1:12' one second and
// 12 frames). A ';' anywhere is drop-frame notation.
std::expected<int64_t, TimecodeError> parse_timecode(std::string_view text, FrameRate rate, bool drop_frame);

// The whole frames per second that timecode counts in: nearest integer, at least 1.
uint32_t timecode_fps(FrameRate rate);

}  // namespace document::time
