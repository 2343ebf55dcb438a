#pragma once

// Helpers shared by the time conversions: 128-bit arithmetic and white-space trimming.
// Internal to this module.

#include <cstdint>
#include <numeric>
#include <string_view>

#include "document/time/rational.h"

namespace document::time::detail {

using Int128 = __int128;

inline constexpr Int128 kInt64Max = INT64_MAX;
inline constexpr Int128 kInt64Min = INT64_MIN;

inline Int128 abs128(Int128 v) { return v < 0 ? -v : v; }

inline Int128 gcd128(Int128 a, Int128 b) {
    // 128-bit division is a library call; most times fit 64 bits, where std::gcd is far cheaper.
    constexpr Int128 kU64Max = static_cast<Int128>(UINT64_MAX);
    if (a <= kU64Max && b <= kU64Max) return std::gcd(static_cast<uint64_t>(a), static_cast<uint64_t>(b));
    while (b != 0) {
        Int128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Reduces n/d by the gcd (moving a negative d's sign up), then halves both together until they
// fit 64 bits; a denominator halved to 0 becomes 1. No reduction follows the halving.
inline Rational reduce_fit(Int128 n, Int128 d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Int128 g = d == 0 ? abs128(n) : gcd128(abs128(n), d);
    if (g > 1) {
        n /= g;
        d /= g;
    }
    while (n < kInt64Min || n > kInt64Max || d > kInt64Max) {
        n /= 2;  // truncates toward zero
        d /= 2;
        if (d == 0) d = 1;
    }
    return Rational{static_cast<int64_t>(n), static_cast<int64_t>(d)};
}

// a + b through 128-bit products: exact while the reduced sum fits 64 bits, halved otherwise.
inline Rational add_wide(Rational a, Rational b) {
    Int128 n = Int128{a.numerator} * b.denominator + Int128{b.numerator} * a.denominator;
    Int128 d = Int128{a.denominator} * b.denominator;
    return reduce_fit(n, d);
}

inline Int128 floor_div(Int128 n, Int128 d) {
    Int128 q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) --q;
    return q;
}

inline int64_t clamp64(Int128 v) {
    if (v > kInt64Max) return INT64_MAX;
    if (v < kInt64Min) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// Removes Unicode white space from both ends.
std::string_view trim_space(std::string_view text);

}  // namespace document::time::detail
