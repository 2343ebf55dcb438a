#pragma once

#include <cstdint>

#include "document/time/rational.h"

namespace document::time {

// The finest time the time text of documents holds: a denominator of at most 2^31. The parser
// reads no other, and the check of a document holds every time to it, so that what is saved opens.
inline constexpr int64_t kMaxTimeDenominator = 2'147'483'648;
constexpr bool is_time_denominator(int64_t d) { return d >= 1 && d <= kMaxTimeDenominator; }
constexpr bool is_storable_time(Rational t) { return is_time_denominator(t.denominator); }

// One 705,600,000th of a second: every frame of the usual rates (23.976 to 120, the NTSC ones
// among them) and every sample of the 44.1 and 48 kHz families lies on it, and so do their sums.
inline constexpr int64_t kTimeGrid = 705'600'000;

// The time itself when its text reads back, otherwise the nearest multiple of 1 / kTimeGrid
// (halves away from zero): what a time worked out from another program's file becomes.
Rational storable_time(Rational t);

}  // namespace document::time
