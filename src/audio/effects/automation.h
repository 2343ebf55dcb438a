#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace audio::effects {

// One automation point as a session keeps it: a time in session frames, a value and the shape of
// the segment that starts here (0 linear, 1 hold, anything else smoothstep).
struct MixPoint {
    uint64_t time = 0;
    float value = 0.0f;
    uint8_t shape = 0;
    bool operator==(const MixPoint&) const = default;
};

// A session frame count at the output rate: unchanged when the rates agree, else
// floor(t x output / session) with a 128-bit product. A rate of 0 counts as 1.
uint64_t to_output_frames(uint32_t output_rate, uint32_t session_rate, uint64_t t);
// The same conversion with an explicit numerator and denominator (each 0 counting as 1).
uint64_t scale_frames(uint64_t numerator, uint64_t denominator, uint64_t t);

// Automation at the output rate: points sorted by time, every value finite.
struct AutomationCurve {
    std::vector<MixPoint> points;

    // The value at output frame t: the first point's before it, the last point's from it on, and
    // between two points by the earlier point's shape. Needs at least one point.
    float value_at(uint64_t t) const;
    // Writes the value of frames position .. position + n - 1 into out and returns true; without
    // points returns false and leaves out alone.
    bool fill(uint64_t position, std::span<float> out) const;

    bool operator==(const AutomationCurve&) const = default;
};

// Times scaled by numerator / denominator, non-finite values dropped, then a stable sort by time.
AutomationCurve build_curve(uint64_t numerator, uint64_t denominator, std::span<const MixPoint> points);

}  // namespace audio::effects
