/*
 * Turns floats and doubles into the number text of the descriptions. Both overloads share layout,
 * which takes the shortest digits and the exponent from std::to_chars and sets them out again in
 * plain or exponent notation.
 */
#include "compositor/describe/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace compositor::describe {
namespace {

// The value keeps its own type because the shortest digits depend on width: 0.1f gives "0.1", but
// widened to double it would need many more digits. lo and hi are the inclusive exponent limits
// for plain notation.
template <typename T>
std::string_view layout(T value, int lo, int hi, char (&out)[kNumberTextSize]) {
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return {out, 4};
    }
    std::size_t n = 0;
    // signbit also sees the sign of negative zero, which a comparison with 0 would miss.
    if (std::signbit(value)) {
        out[n++] = '-';
        value = -value;
    }
    if (value == 0) {
        std::memcpy(out + n, "0.0", 3);
        return {out, n + 3};
    }
    // The shortest round-trip digits, as d.ddde±XX.
    char sci[kNumberTextSize];
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<std::size_t>(res.ptr - sci)));
    char digits[kNumberTextSize];
    std::size_t count = 0;
    for (const char* p = sci; p < e; ++p) {
        if (*p != '.') digits[count++] = *p;
    }
    while (count > 1 && digits[count - 1] == '0') --count;
    int exponent = 0;
    // std::from_chars accepts a minus but no plus, so "e+16" is read from after the plus and
    // "e-06" from the minus.
    std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exponent);
    const int digit_count = static_cast<int>(count);
    if (exponent >= lo && exponent <= hi) {
        if (exponent < 0) {
            out[n++] = '0';
            out[n++] = '.';
            // For the double 0.00001 the digit is 1 and the exponent -5, so four zeros follow the
            // point.
            for (int i = 0; i < -exponent - 1; ++i) out[n++] = '0';
            std::memcpy(out + n, digits, count);
            n += count;
        } else if (digit_count - 1 <= exponent) {
            std::memcpy(out + n, digits, count);
            n += count;
            // For 100 the digit is 1 and the exponent 2, so two zeros are added before ".0".
            for (int i = 0; i < exponent - digit_count + 1; ++i) out[n++] = '0';
            out[n++] = '.';
            out[n++] = '0';
        } else {
            // For 123.456 the exponent 2 puts three digits before the point.
            const std::size_t whole = static_cast<std::size_t>(exponent + 1);
            std::memcpy(out + n, digits, whole);
            n += whole;
            out[n++] = '.';
            std::memcpy(out + n, digits + whole, count - whole);
            n += count - whole;
        }
        return {out, n};
    }
    out[n++] = digits[0];
    if (count > 1) {
        out[n++] = '.';
        std::memcpy(out + n, digits + 1, count - 1);
        n += count - 1;
    }
    out[n++] = 'e';
    out[n++] = exponent < 0 ? '-' : '+';
    // Writing the exponent anew drops the padding of to_chars: "1e-06" becomes "1e-6".
    const auto tail = std::to_chars(out + n, out + kNumberTextSize, std::abs(exponent));
    return {out, static_cast<std::size_t>(tail.ptr - out)};
}

}  // namespace

std::string_view number_text(float value, char (&out)[kNumberTextSize]) {
    return layout(value, -6, 12, out);
}

std::string_view number_text(double value, char (&out)[kNumberTextSize]) {
    return layout(value, -5, 15, out);
}

}  // namespace compositor::describe
