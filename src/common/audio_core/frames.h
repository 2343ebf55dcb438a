#pragma once

#include <cmath>
#include <cstdint>

namespace common::audio_core {

// A frame count from a floating-point value: NaN and negative values give 0, values beyond the
// 64-bit range the largest count.
inline uint64_t saturating_frames(double v) {
    if (!(v > 0.0)) return 0;
    if (v >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<uint64_t>(v);
}

// The same after rounding to the nearest frame, halves away from zero.
inline uint64_t rounded_frames(double v) {
    return saturating_frames(std::round(v));
}

// round(seconds x rate), as frames.
inline uint64_t frames_at(double seconds, double rate) {
    return rounded_frames(seconds * rate);
}

// The loudest sample a decoded sound may hold, 36 dB over full scale: a float file can store any
// value, and one absurd sample must not overflow every gain and filter after it.
inline constexpr float kLoudestSample = 64.0f;

// A decoded sample made safe: not-a-number and infinities become silence, the rest is held
// within the loudest sample.
inline float sane_sample(float v) {
    if (!std::isfinite(v)) return 0.0f;
    return v > kLoudestSample ? kLoudestSample : v < -kLoudestSample ? -kLoudestSample : v;
}

}  // namespace common::audio_core
