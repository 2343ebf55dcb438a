#pragma once

#include <cstdint>
#include <string>

#include "document/time/frame_rate.h"
#include "document/time/rational.h"
#include "tavel_app/editor/monitor/monitor.h"

// The monitor's figures as its row shows them.
namespace tavel_app::editor::core {

enum class MeterColour : uint8_t { Normal, High, Loud };

struct MeterBar {
    // 0 to 1: -60 dB and below is empty, 0 dB full.
    float fill = 0.0f;
    MeterColour colour = MeterColour::Normal;
};

MeterBar meter_bar(float level);

// Frames per second shown while playing, from the frames shown in the last second; the active
// sequence's rate otherwise (0 without one).
double fps_readout(const monitor::Monitor& monitor);

// "HH:MM:SS:FF" at the rate's whole frames per second.
std::string timecode(document::time::Rational time, document::time::FrameRate rate);

// A source-scrub slider's seconds as a time: whole milliseconds, +infinity the largest time, other
// values that are not numbers 0.
document::time::Rational scrub_time(double seconds);

}  // namespace tavel_app::editor::core
