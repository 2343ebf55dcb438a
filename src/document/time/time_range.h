#pragma once

#include "document/time/rational.h"

namespace document::time {

// The half-open range start <= t < start + duration.
struct TimeRange {
    Rational start;
    Rational duration;

    Rational end() const { return start + duration; }
    bool contains(Rational t) const;
    // Ranges that only touch do not overlap; a zero-length range overlaps only what holds it inside.
    bool overlaps(const TimeRange& other) const;
    // {start, max(end - start, 0)}.
    static TimeRange between(Rational start, Rational end);

    bool operator==(const TimeRange&) const = default;
};

}  // namespace document::time
