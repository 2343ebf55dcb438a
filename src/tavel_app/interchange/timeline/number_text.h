#pragma once

#include <string>

namespace tavel_app::interchange::timeline {

// The shortest decimal that reads back as the same double, in plain notation and without a
// fraction when whole: 1, 0.5, -6, 0.3333333333333333, 0.000001. A value that is not finite is
// written as 0, which no document holds in its place.
std::string plain_decimal(double value);

}  // namespace tavel_app::interchange::timeline
