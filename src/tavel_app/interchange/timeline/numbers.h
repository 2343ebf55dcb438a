#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "document/time/rational.h"

namespace tavel_app::interchange::timeline {

// A decimal floating-point number filling the whole text: an optional sign, digits with an
// optional point, an optional exponent; no spaces. None otherwise, and for texts that read as
// infinity or not-a-number.
std::optional<double> read_finite_double(std::string_view text);

// An optional "+" and decimal digits only, within 32 or 64 bits.
std::optional<uint32_t> read_unsigned32(std::string_view text);
// An optional "+" or "-" and decimal digits only, within the signed range.
std::optional<int64_t> read_signed64(std::string_view text);

// n / d reduced; when a part still does not fit 64 bits both are halved together, as sums of
// times are. d must not be 0.
document::time::Rational rational_from_wide(__int128 n, __int128 d);

// The time multiplied by a factor first rounded to 1/10000 (halves away from zero; not-a-number
// counts as 0, huge factors saturate).
document::time::Rational scale_time(document::time::Rational t, double factor);

}  // namespace tavel_app::interchange::timeline
