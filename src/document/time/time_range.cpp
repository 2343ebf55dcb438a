/*
 * Membership and overlap tests work from the computed end, which itself lies outside the range.
 */
#include "document/time/time_range.h"

namespace document::time {

bool TimeRange::contains(Rational t) const {
    if (t < start) return false;
    return t < end();
}

bool TimeRange::overlaps(const TimeRange& other) const { return start < other.end() && other.start < end(); }

TimeRange TimeRange::between(Rational start, Rational end) {
    Rational duration = end - start;
    // An end before start gives an empty range at start.
    if (duration.is_negative()) duration = Rational{};
    return TimeRange{start, duration};
}

}  // namespace document::time
