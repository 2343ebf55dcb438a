#include "document/time/rational.h"

#include <charconv>
#include <cmath>
#include <numeric>

#include "document/time/detail.h"
#include "document/time/storable_time.h"

namespace document::time {

using detail::Int128;

Rational Rational::make(int64_t n, int64_t d) {
    if (d == 0) return max();
    return detail::reduce_fit(n, d);
}

namespace {

// n / d over a positive d, reduced: the 64-bit form of what the 128-bit path gives when it fits.
Rational reduced64(int64_t n, int64_t d) {
    const uint64_t magnitude = n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    const auto denominator = static_cast<uint64_t>(d);
    // A time far into a sequence over a small timebase has a numerator many bits longer than its
    // denominator: one remainder first leaves the binary gcd two short numbers. Most sums are
    // reduced already, and then nothing is divided.
    const auto common = static_cast<int64_t>(
        std::gcd(magnitude > denominator ? magnitude % denominator : magnitude, denominator));
    if (common == 1)
        return Rational{n, d};
    return Rational{n / common, d / common};
}

// a_n × b_d + b_n × a_d over a_d × b_d, where every product and the sum fit 64 bits.
bool sum_fits(int64_t a_n, int64_t a_d, int64_t b_n, int64_t b_d, int64_t& n, int64_t& d) {
    int64_t left = 0;
    int64_t right = 0;
    return !__builtin_mul_overflow(a_d, b_d, &d) && !__builtin_mul_overflow(a_n, b_d, &left) &&
           !__builtin_mul_overflow(b_n, a_d, &right) && !__builtin_add_overflow(left, right, &n);
}

}  // namespace

Rational Rational::add_approx(Rational a, Rational b) {
    if (const std::optional<Rational> exact = add_exact(a, b))
        return *exact;
    return detail::add_wide(a, b);
}

std::optional<Rational> Rational::add_exact(Rational a, Rational b) {
    // Exact 64-bit paths give the one reduced result the 128-bit path gives whenever it fits, at
    // a fraction of its cost: first over the plain product of the denominators, then, when that
    // passes 64 bits, over their least common multiple. Only what fits neither way goes wide.
    if (a.denominator > 0 && b.denominator > 0) {
        int64_t n = 0;
        int64_t d = 0;
        // Times on one grid: nothing to multiply, and the gcd is over the one denominator.
        if (a.denominator == b.denominator && !__builtin_add_overflow(a.numerator, b.numerator, &n))
            return reduced64(n, a.denominator);
        if (sum_fits(a.numerator, a.denominator, b.numerator, b.denominator, n, d)) {
            return reduced64(n, d);
        }
        const int64_t g = std::gcd(a.denominator, b.denominator);
        if (g > 1 && sum_fits(a.numerator, a.denominator / g, b.numerator, b.denominator / g, n, d) &&
            !__builtin_mul_overflow(d, g, &d)) {
            return reduced64(n, d);
        }
    }
    return std::nullopt;
}

bool Rational::less_than_sum(Rational t, Rational a, Rational b) {
    // While the unreduced sum fits, it is the very value add_approx gives: compared as it is, the
    // gcd that reduces it is not needed.
    int64_t n = 0;
    int64_t d = 0;
    if (a.denominator > 0 && b.denominator > 0 &&
        sum_fits(a.numerator, a.denominator, b.numerator, b.denominator, n, d))
        return Int128{t.numerator} * d < Int128{n} * t.denominator;
    return t < add_approx(a, b);
}

Rational Rational::negated() const {
    return Rational{numerator == kMinNumerator ? kMaxNumerator : -numerator, denominator};
}

Rational Rational::sub_approx(Rational a, Rational b) { return add_approx(a, b.negated()); }

std::strong_ordering operator<=>(Rational a, Rational b) {
    Int128 left = Int128{a.numerator} * b.denominator;
    Int128 right = Int128{b.numerator} * a.denominator;
    return left <=> right;
}

Rational Rational::from_seconds(double seconds, int64_t denominator) {
    if (std::isnan(seconds)) return Rational{};
    if (std::isinf(seconds)) return seconds > 0 ? max() : Rational{};
    int64_t d = denominator < 2 ? 1 : denominator;
    double v = std::round(seconds * static_cast<double>(d));  // std::round rounds halves away from zero
    int64_t n;
    if (v >= 9223372036854775808.0) {
        n = kMaxNumerator;
    } else if (v < -9223372036854775808.0) {
        n = kMinNumerator;
    } else {
        n = static_cast<int64_t>(v);
    }
    return detail::reduce_fit(n, d);
}

Rational storable_time(Rational t) {
    if (is_storable_time(t))
        return t;
    const Int128 scaled = Int128{t.numerator} * kTimeGrid;
    const Int128 d = t.denominator;
    const Int128 half = d / 2;
    const Int128 n = scaled < 0 ? -((-scaled + half) / d) : (scaled + half) / d;
    return detail::reduce_fit(n, kTimeGrid);
}

std::string Rational::to_text() const {
    char buffer[24];
    std::string out(buffer, std::to_chars(buffer, buffer + sizeof buffer, numerator).ptr);
    if (denominator != 1) {
        out.push_back('/');
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, denominator).ptr);
    }
    return out;
}

namespace {

bool is_unicode_space(std::string_view text, size_t at, size_t& length) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    unsigned char b = byte(0);
    if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
        length = 1;
        return true;
    }
    size_t left = text.size() - at;
    if (b == 0xC2 && left >= 2 && (byte(1) == 0x85 || byte(1) == 0xA0)) {
        length = 2;
        return true;
    }
    if (b == 0xE1 && left >= 3 && byte(1) == 0x9A && byte(2) == 0x80) {  // U+1680
        length = 3;
        return true;
    }
    if (b == 0xE2 && left >= 3) {
        unsigned char b1 = byte(1), b2 = byte(2);
        // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
        if ((b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) ||
            (b1 == 0x81 && b2 == 0x9F)) {
            length = 3;
            return true;
        }
    }
    if (b == 0xE3 && left >= 3 && byte(1) == 0x80 && byte(2) == 0x80) {  // U+3000
        length = 3;
        return true;
    }
    return false;
}

bool ends_with_unicode_space(std::string_view text, size_t& length) {
    for (size_t len = 1; len <= 3 && len <= text.size(); ++len) {
        size_t got = 0;
        if (is_unicode_space(text, text.size() - len, got) && got == len) {
            length = len;
            return true;
        }
    }
    return false;
}

}  // namespace

std::string_view detail::trim_space(std::string_view text) {
    size_t length = 0;
    while (!text.empty() && is_unicode_space(text, 0, length)) text.remove_prefix(length);
    while (!text.empty() && ends_with_unicode_space(text, length)) text.remove_suffix(length);
    return text;
}

namespace {

// An optional sign and one or more ASCII digits, within the signed 64-bit range.
bool parse_decimal(std::string_view text, int64_t& out) {
    if (text.empty()) return false;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // Accumulate negatively so that the smallest value reads.
    int64_t value = 0;
    for (char c : text) {
        int digit = c - '0';
        if (value < (Rational::kMinNumerator + digit) / 10) return false;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == Rational::kMinNumerator) return false;
        value = -value;
    }
    out = value;
    return true;
}

}  // namespace

std::expected<Rational, common::media_error::MediaError> parse_rational_seconds(std::string_view input) {
    auto fail = [&] { return std::unexpected(common::media_error::time_text_error(input)); };
    std::string_view text = detail::trim_space(input);
    if (!text.empty() && text.back() == 's') text.remove_suffix(1);

    if (size_t slash = text.find('/'); slash != std::string_view::npos) {
        int64_t n = 0, d = 0;
        if (!parse_decimal(detail::trim_space(text.substr(0, slash)), n) || !parse_decimal(detail::trim_space(text.substr(slash + 1)), d)) {
            return fail();
        }
        if (!is_time_denominator(d)) return fail();
        return detail::reduce_fit(n, d);
    }
    if (size_t dot = text.find('.'); dot != std::string_view::npos) {
        std::string_view whole = text.substr(0, dot);
        std::string_view fraction = text.substr(dot + 1);
        if (fraction.size() > 9) return fail();
        int64_t f = 0;
        for (char c : fraction) {
            if (c < '0' || c > '9') return fail();
            f = f * 10 + (c - '0');
        }
        int64_t integer = 0;
        if (!whole.empty() && whole != "-" && !parse_decimal(whole, integer)) return fail();
        bool negative = !text.empty() && text.front() == '-';
        Int128 scale = 1;
        for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
        Int128 n = Int128{integer} * scale + (negative ? -Int128{f} : Int128{f});
        return detail::reduce_fit(n, scale);
    }
    int64_t n = 0;
    if (!parse_decimal(text, n)) return fail();
    return Rational{n, 1};
}

}  // namespace document::time
