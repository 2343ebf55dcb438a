#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "common/media_error/media_error.h"

namespace document::time {

// A time in seconds: numerator / denominator with the denominator at least 1. Values are reduced
// when built; a sum that does not fit 64 bits is approximated by halving both parts together.
struct Rational {
    int64_t numerator = 0;
    int64_t denominator = 1;

    static constexpr int64_t kMaxNumerator = std::numeric_limits<int64_t>::max();
    static constexpr int64_t kMinNumerator = std::numeric_limits<int64_t>::min();

    // n / d reduced; a negative d moves its sign to the numerator. d = 0 is outside the domain and
    // stands for the largest value, like every conversion that has nothing finite to give.
    static Rational make(int64_t n, int64_t d);
    static constexpr Rational integer(int64_t n) { return Rational{n, 1}; }
    // (2^63 - 1) / 1: what a conversion gives when it has nothing finite (zero rate, +infinity).
    static constexpr Rational max() { return Rational{kMaxNumerator, 1}; }

    static Rational add_approx(Rational a, Rational b);
    // a + b when the 64-bit paths give it exactly; none where add_approx would go wide and may
    // approximate.
    static std::optional<Rational> add_exact(Rational a, Rational b);
    static Rational sub_approx(Rational a, Rational b);
    // t < a + b, the sum as add_approx gives it.
    static bool less_than_sum(Rational t, Rational a, Rational b);
    // The numerator negated; the smallest numerator saturates to the largest.
    Rational negated() const;

    // Seconds on a grid of 1 / denominator (callers pass 1000 or 1,000,000), halves away from zero.
    // +inf gives max(); -inf and NaN give 0; a denominator below 2 is taken as 1.
    static Rational from_seconds(double seconds, int64_t denominator);
    double to_seconds() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }

    // '5', '-2', '3/2', '-1001/30000'.
    std::string to_text() const;

    bool is_zero() const { return numerator == 0; }
    bool is_negative() const { return numerator < 0; }

    friend Rational operator+(Rational a, Rational b) { return add_approx(a, b); }
    friend Rational operator-(Rational a, Rational b) { return sub_approx(a, b); }
    Rational operator-() const { return negated(); }
    Rational& operator+=(Rational b) { return *this = add_approx(*this, b); }
    Rational& operator-=(Rational b) { return *this = sub_approx(*this, b); }

    // Ordered by value (128-bit cross products); 1/2 and 2/4 compare equal.
    friend std::strong_ordering operator<=>(Rational a, Rational b);
    friend bool operator==(Rational a, Rational b) { return (a <=> b) == 0; }
};

// Reads the time text of documents: trimmed, an optional trailing "s", then "n/d", a decimal
// fraction of up to 9 digits, or an integer. Fails with time_text_error of the text as given.
std::expected<Rational, common::media_error::MediaError> parse_rational_seconds(std::string_view text);

// The later of two times; on a tie the later candidate (b) is kept.
inline Rational max_time(Rational a, Rational b) { return b < a ? a : b; }
inline Rational min_time(Rational a, Rational b) { return b < a ? b : a; }

}  // namespace document::time
