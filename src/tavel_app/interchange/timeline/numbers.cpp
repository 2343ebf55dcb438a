/*
 * Reads numbers from text strictly and does the rational arithmetic that scales times. The readers
 * accept a number only if it fills the whole text, and return nullopt for anything else, including
 * values out of range. The time functions work in 128 bits and leave reducing the result to
 * reduce_fit.
 */
#include "tavel_app/interchange/timeline/numbers.h"

#include <charconv>
#include <cmath>

#include "document/time/detail.h"

namespace tavel_app::interchange::timeline {
namespace {

bool digits_only(std::string_view s) {
    if (s.empty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace

std::optional<double> read_finite_double(std::string_view text) {
    std::string_view t = text;
    // from_chars does not accept a leading plus, so it is removed first.
    if (t.starts_with('+'))
        t.remove_prefix(1);
    if (t.empty() || t.starts_with('+'))
        return std::nullopt;
    // from_chars takes "inf" and "nan" too; only digits, a point and an exponent are numbers here.
    for (char c : t) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Checking `end` rejects trailing characters such as the second point in "1.2.3"; `ec` rejects
    // values too large for a double, such as "1e999".
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<uint32_t> read_unsigned32(std::string_view text) {
    std::string_view t = text;
    if (t.starts_with('+'))
        t.remove_prefix(1);
    if (!digits_only(t))
        return std::nullopt;
    uint32_t value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return value;
}

std::optional<int64_t> read_signed64(std::string_view text) {
    std::string_view t = text;
    bool negative = false;
    if (t.starts_with('+') || t.starts_with('-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (!digits_only(t))
        return std::nullopt;
    // The minus is parsed together with the digits rather than applied afterwards, so that
    // -9223372036854775808, whose positive form does not fit, can be read.
    std::string buffer = negative ? "-" : "";
    buffer += t;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (ec != std::errc() || end != buffer.data() + buffer.size())
        return std::nullopt;
    return value;
}

document::time::Rational rational_from_wide(__int128 n, __int128 d) {
    return document::time::detail::reduce_fit(n, d);
}

document::time::Rational scale_time(document::time::Rational t, double factor) {
    double k = std::isnan(factor) ? 0.0 : std::round(factor * 10000.0);
    // The bounds lie just inside the 64-bit range, since casting a double outside it is undefined.
    __int128 scaled = k >= 9.2e18 ? INT64_MAX : k <= -9.2e18 ? INT64_MIN : static_cast<int64_t>(k);
    // Both products of 64-bit values fit in 128 bits. A time of 2/3 with factor 1.5 gives 2 *
    // 15000 over 3 * 10000, which is 1; a factor below 0.00005 in size rounds to 0 and gives time
    // 0.
    return rational_from_wide(static_cast<__int128>(t.numerator) * scaled, static_cast<__int128>(t.denominator) * 10000);
}

}  // namespace tavel_app::interchange::timeline
