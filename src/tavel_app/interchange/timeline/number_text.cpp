/*
 * Writes a double in plain decimal notation, without an exponent. It takes the shortest scientific
 * form from to_chars, separates digits from exponent, and puts the point back where the exponent
 * says.
 */
#include "tavel_app/interchange/timeline/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tavel_app::interchange::timeline {

std::string plain_decimal(double value) {
    if (!std::isfinite(value))
        return "0";
    // Catches negative zero as well, which would otherwise come out as "-0".
    if (value == 0)
        return "0";
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view s(buffer, static_cast<size_t>(end - buffer));
    std::string out;
    if (s.front() == '-') {
        out.push_back('-');
        s.remove_prefix(1);
    }
    size_t e = s.find('e');
    // atoi accepts the plus sign of an exponent such as "+03".
    int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    std::string digits;
    for (char c : s.substr(0, e)) {
        if (c != '.')
            digits.push_back(c);
    }
    // digits d1 d2 ... with the point after the first digit, moved by the exponent.
    const int point = 1 + exponent;
    // 0.000001 arrives as "1e-06": point is -5, so five zeros go between "0." and the 1. For 1200,
    // "1.2e+03" has two digits and point 4, so two zeros follow; for 1234.5, point 4 falls inside
    // "12345".
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(point));
        out.push_back('.');
        out += digits.substr(static_cast<size_t>(point));
    }
    return out;
}

}  // namespace tavel_app::interchange::timeline
