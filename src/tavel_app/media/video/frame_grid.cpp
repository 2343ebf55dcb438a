/*
 * Gives the length of a frame at a detected rate and moves times that were rounded to clock ticks
 * back onto exact frame boundaries. Products are formed in 128 bits and the results brought back
 * to 64, exactly where they fit and by halving where they do not.
 */
#include <cstdint>
#include <limits>
#include <numeric>

#include "tavel_app/media/video/video_decoder.h"

namespace tavel_app::media::video {

namespace {

using Int128 = __int128;
constexpr Int128 kMax64 = std::numeric_limits<int64_t>::max();
constexpr Int128 kMin64 = std::numeric_limits<int64_t>::min();

Int128 abs128(Int128 v) {
    return v < 0 ? -v : v;
}

Int128 gcd128(Int128 a, Int128 b) {
    while (b != 0) {
        Int128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Division in C++ cuts towards zero; this goes down instead: -7 / 2 gives -4, not -3. Rounding
// halves up relies on it for negative times.
Int128 floor_div(Int128 n, Int128 d) {
    Int128 q = n / d;
    if (n % d != 0 && ((n < 0) != (d < 0))) {
        --q;
    }
    return q;
}

Int128 saturate(Int128 v) {
    return v > kMax64 ? kMax64 : (v < kMin64 ? kMin64 : v);
}

// n/d reduced, then halved together until both fit 64 bits.
Rational fit(Int128 n, Int128 d) {
    // The gcd is taken of the absolute value, as a negative n could give a negative divisor; d
    // must be positive.
    Int128 g = gcd128(abs128(n), d);
    if (g > 1) {
        n /= g;
        d /= g;
    }
    while (n > kMax64 || n < kMin64 || d > kMax64) {
        n /= 2;
        d /= 2;
        if (d == 0) {
            d = 1;
        }
    }
    return Rational{static_cast<int64_t>(n), static_cast<int64_t>(d)};
}

// round(x × scale) with halves up.
Int128 round_scaled(Rational x, Int128 scale) {
    return floor_div(2 * Int128{x.numerator} * scale + x.denominator, 2 * Int128{x.denominator});
}

}  // namespace

// At 30000/1001 a frame lasts 1001/30000 of a second. An unusable rate counts as 30 frames a
// second.
Rational frame_length(const info::DetectedRate& rate) {
    if (!rate.plausible || rate.den == 0) {
        return Rational::make(1, 30);
    }
    if (rate.num == 0) {
        return Rational{};
    }
    return Rational::make(rate.den, rate.num);
}

Rational snap_to_frame_grid(Rational x, const info::DetectedRate& rate) {
    // Without a usable rate there is no grid, and the time is returned as it came.
    if (!rate.plausible || rate.num == 0 || rate.den == 0) {
        return x;
    }
    const Int128 n = rate.num;
    const Int128 d = rate.den;
    // frames = round(x × N / D), halves up.
    Int128 frames = saturate(
        floor_div(2 * Int128{x.numerator} * n + Int128{x.denominator} * d, 2 * Int128{x.denominator} * d));
    // The frame count was saturated to 64 bits first, so that this product stays within 128.
    Rational y = fit(frames * d, n);
    Int128 gap = round_scaled(y, 10'000'000) - round_scaled(x, 10'000'000);
    // The grid time is taken if it is within one 10^-7 second tick of x. At 30 frames a second
    // 0.0333333 becomes 1/30, while 0.04 is nearest to frame 1 but 66667 ticks off and stays.
    return abs128(gap) < 2 ? y : x;
}

}  // namespace tavel_app::media::video
