/*
 * Checks rational time arithmetic around the 64-bit limits, then the text form, rounding onto the
 * storage grid, conversion from double, and time ranges. Sums are tested on worked values and
 * again over many operand pairs, whose results must match detail::add_wide, the 128-bit route
 * without shortcuts. Braced Rational values keep their parts as written, whereas Rational::make
 * reduces them, so the two forms are not interchangeable here. The tests share no mutable state,
 * and the random operands come from a fixed seed, so a failure repeats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "document/time/detail.h"
#include "document/time/rational.h"
#include "document/time/storable_time.h"
#include "document/time/time_range.h"

namespace document::time {
namespace {

constexpr int64_t kMax = INT64_MAX;
constexpr int64_t kMin = INT64_MIN;

// Compares the stored parts, because operator== compares by value and would accept 2/4 where 1/2
// is required.
void expect_parts(Rational r, int64_t n, int64_t d) {
    EXPECT_EQ(r.numerator, n);
    EXPECT_EQ(r.denominator, d);
}

TEST(Rational, AdditionIsExactWhileItFitsAndHalvesWhenNot) {
    expect_parts(Rational::make(1, 3) + Rational::make(1, 6), 1, 2);
    // The sum 2^64 - 2 halves to 2^63 - 1, and the denominator, halved to 0, is put back to 1. The
    // result is therefore half the true sum.
    expect_parts(Rational::integer(kMax) + Rational::integer(kMax), kMax, 1);
    expect_parts(Rational::integer(kMax) + Rational::integer(1), int64_t{1} << 62, 1);
    expect_parts(Rational::integer(kMin) + Rational::integer(kMin), kMin, 1);
    expect_parts(Rational::make(-1, 2) - Rational::make(1, 2), -1, 1);
    // Coprime denominators near 2^62 make a denominator product that needs halving.
    Rational a = Rational::make(1, (int64_t{1} << 62) - 1);
    // Both denominators are odd and differ by 2, so they share no factor. The sum is 2^63 / (2^124
    // - 1), and 61 halvings bring it to 4 / (2^63 - 1), still very close to the true value.
    Rational b = Rational::make(1, (int64_t{1} << 62) + 1);
    Rational sum = a + b;
    EXPECT_GE(sum.denominator, 1);
    EXPECT_NEAR(sum.to_seconds(), a.to_seconds() + b.to_seconds(), 1e-30);
}

TEST(Rational, AdditionAndComparisonWithASumGiveTheWidePathsResultForEveryKindOfOperand) {
    // Parts that stress each check of the 64-bit path: extremes, zero, unreduced values, shared
    // and unrelated denominators, products just past 64 bits.
    const int64_t parts[] = {0,          1,          -1,         2,          3,          1001,      30000,
                             30001,      48000,      44100,      -90000,     1 << 20,    kMax,      kMin,
                             kMax - 1,   kMin + 1,   int64_t{1} << 31,       (int64_t{1} << 32) + 1,
                             (int64_t{1} << 62) - 1, int64_t{1} << 62,       -(int64_t{1} << 62),
                             3037000499, 3037000500, -3037000500};
    std::vector<Rational> values;
    for (int64_t n : parts) {
        for (int64_t d : parts) {
            // The 64-bit paths and the cross-product ordering rely on positive denominators, so
            // the others are left out.
            if (d > 0) {
                values.push_back(Rational{n, d});  // unreduced on purpose: the struct allows it
            }
        }
    }
    std::mt19937_64 rng(12);
    for (int i = 0; i < 2000; ++i) {
        const int shift = static_cast<int>(rng() % 63);
        // The random shift spreads the operands over all magnitudes; unshifted values would nearly
        // all be close to 64 bits long and overflow the short paths.
        const auto n = static_cast<int64_t>(rng()) >> shift;
        // Dropping the top bit keeps the denominator positive, and setting the lowest bit keeps it
        // from being zero.
        const int64_t d = static_cast<int64_t>((rng() >> 1) >> (rng() % 63)) | 1;
        values.push_back(Rational{n, d});
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const Rational a = values[i];
        const Rational other = values[(i * 7919) % values.size()];
        // Beside unrelated operands: one on the same grid, and a whole number either side.
        for (const Rational b : {other, values[(i * 104729 + 1) % values.size()],
                                 Rational{other.numerator, a.denominator}, Rational{other.numerator, 1}}) {
            const Rational sum = a + b;
            // add_wide is the reference: a shortcut that returned an equal but unreduced sum would
            // fail on the parts below.
            const Rational wide = detail::add_wide(a, b);
            ASSERT_EQ(sum.numerator, wide.numerator) << a.to_text() << " + " << b.to_text();
            ASSERT_EQ(sum.denominator, wide.denominator) << a.to_text() << " + " << b.to_text();
            // One numerator step under the sum, held at kMin where subtracting 1 would overflow.
            const int64_t below = sum.numerator == kMin ? kMin : sum.numerator - 1;
            // The sum itself as t checks that the comparison is strict, and the step below it
            // checks the nearest smaller numerator.
            for (const Rational t : {other, sum, wide.negated(), Rational{below, sum.denominator}}) {
                ASSERT_EQ(Rational::less_than_sum(t, a, b), t < sum)
                    << t.to_text() << " < " << a.to_text() << " + " << b.to_text();
            }
            // Swapping the operands must not change the parts, even where the sum is approximated.
            const Rational swapped = b + a;
            ASSERT_EQ(swapped.numerator, wide.numerator) << b.to_text() << " + " << a.to_text();
            ASSERT_EQ(swapped.denominator, wide.denominator) << b.to_text() << " + " << a.to_text();
        }
    }
}

TEST(Rational, NegationSaturatesAndSubtractionUsesIt) {
    expect_parts(Rational::integer(kMin).negated(), kMax, 1);
    // Subtraction negates first, so kMin has already saturated to kMax when it is added. The exact
    // difference 2^63 would have been halved to 2^62 instead.
    expect_parts(Rational::integer(0) - Rational::integer(kMin), kMax, 1);
    expect_parts(Rational::make(3, 4).negated(), -3, 4);
}

TEST(Rational, MakeReducesAndMovesTheSign) {
    expect_parts(Rational::make(2, 4), 1, 2);
    expect_parts(Rational::make(3, -6), -1, 2);
    expect_parts(Rational::make(0, 7), 0, 1);
    expect_parts(Rational::make(kMin, -1), int64_t{1} << 62, 1);  // 2^63 does not fit: halved once
}

TEST(Rational, OrderingByCrossProducts) {
    EXPECT_LT(Rational::make(1, 3), Rational::make(1, 2));
    EXPECT_EQ(Rational::make(1, 2), (Rational{2, 4}));
    EXPECT_GT(Rational::integer(kMax), Rational::make(kMax - 1, 1));
    // The cross product kMin * kMax needs about 126 bits, so this ordering would go wrong in
    // 64-bit arithmetic.
    EXPECT_LT(Rational::integer(kMin), Rational::make(-1, kMax));
    // Ties keep the later candidate.
    Rational first{1, 2}, second{2, 4};
    // The two are equal in value, so only the unreduced denominator shows which one was returned.
    EXPECT_EQ(max_time(first, second).denominator, 4);
}

TEST(Rational, TextFormAndReading) {
    EXPECT_EQ(Rational::make(3, 2).to_text(), "3/2");
    EXPECT_EQ(Rational::integer(4).to_text(), "4");
    EXPECT_EQ(Rational::make(-1, 2).to_text(), "-1/2");
    EXPECT_EQ(Rational::make(-1001, 30000).to_text(), "-1001/30000");

    struct Good {
        const char* text;
        int64_t n, d;
    };
    // A d of 0 marks a text that must fail. In "-0.25" the whole part reads as 0 and loses its
    // sign, so the parser takes the sign from the first character. "1 / 2 s" reads because each
    // side of the slash is trimmed again after the "s" is removed.
    const Good good[] = {
        {"1/2", 1, 2},      {" 1/2s ", 1, 2},   {"1 / 2 s", 1, 2},  {"+3/6", 1, 2},
        {"0.5s", 1, 2},     {"-0.25", -1, 4},   {"10", 10, 1},      {"5.", 5, 1},
        {".", 0, 1},        {".5", 1, 2},       {"-.5", -1, 2},     {"-", 0, 0},
        {"1/2147483648", 1, 2147483648},        {"\xe2\x80\x83" "7\xc2\xa0", 7, 1},
        {"-9223372036854775808", kMin, 1},      {"1.000000001", 1000000001, 1000000000},
    };
    for (const auto& g : good) {
        auto r = parse_rational_seconds(g.text);
        if (g.d == 0) {
            EXPECT_FALSE(r) << g.text;  // a lone sign has no digits
            continue;
        }
        ASSERT_TRUE(r) << g.text;
        expect_parts(*r, g.n, g.d);
    }
    // "5 s" and "1.5 s" fail because the space before the "s" is trimmed only in the n/d form.
    // "+.5" fails because a lone "-" is allowed before the point but a lone "+" is not. "ss" loses
    // just one "s". The denominator 2147483649 is one past the largest accepted.
    const char* bad[] = {"1/0",  "1/-2", "1/2147483649", "1.0000000001", "s",     "1/2/3", "1e3",
                         "+.5",  "",     "5 s",          "1.5 s",        "abc",   "1.-5",  "9223372036854775808",
                         "1//2", "0x10", "1/ ",          "--1",          "1.5.5", "ss"};
    for (const char* text : bad) EXPECT_FALSE(parse_rational_seconds(text)) << text;

    auto error = parse_rational_seconds("abc");
    ASSERT_FALSE(error);
    EXPECT_EQ(to_string(error.error()), "could not parse: \"abc\" is not a time");
    // The message quotes the input as given, with its leading space kept and the line break
    // escaped, not the trimmed text.
    EXPECT_EQ(to_string(parse_rational_seconds(" x\n").error()), "could not parse: \" x\\n\" is not a time");
}

TEST(Rational, TextRoundTrips) {
    // The extremes matter here: kMin has no positive counterpart in 64 bits, so a reader that
    // negated at the end would reject it.
    for (Rational r : {Rational::make(-1001, 30000), Rational::integer(kMax), Rational::integer(kMin),
                       Rational::make(1, 2147483648)}) {
        auto back = parse_rational_seconds(r.to_text());
        ASSERT_TRUE(back) << r.to_text();
        expect_parts(*back, r.numerator, r.denominator);
    }
}

// A time too fine for the text lands on the shared grid, where the usual frames and samples lie;
// one the text holds stays as it is.
TEST(Rational, StorableTimeKeepsWhatTheTextHoldsAndRoundsTheRest) {
    expect_parts(storable_time(Rational::make(1, 2147483648)), 1, 2147483648);
    expect_parts(storable_time(Rational::make(7, 3)), 7, 3);
    // 1001/60000 + 1/48000 taken over two timebases' product: the sum itself is on the grid.
    const Rational product{320429637489, 2439704000};
    const Rational landed = storable_time(product);
    EXPECT_TRUE(is_storable_time(landed));
    // Rounding to the nearest grid point moves a time by at most half a grid step.
    EXPECT_LE(std::fabs(landed.to_seconds() - product.to_seconds()), 0.5 / kTimeGrid);
    EXPECT_EQ(kTimeGrid % landed.denominator, 0);
    // Less than half a grid step from zero, so it rounds to 0, which reduces to 0/1.
    expect_parts(storable_time(Rational{-3, 4'294'967'296}), 0, 1);
    // The quotient is just above 2147483647.5, and the nearest grid point is exactly that half.
    expect_parts(storable_time(Rational{kMax, 4'294'967'297}), 4'294'967'295, 2);
    // When a rate divides the grid, each time n/rate falls on a grid point, so rounding cannot
    // move it.
    for (int64_t rate : {24000, 25, 30000, 48000, 44100, 60000, 120000})
        EXPECT_EQ(kTimeGrid % rate, 0) << rate;
}

TEST(Rational, FromSeconds) {
    // 2.5 steps round away from zero to 3, and the next case mirrors this with -3.
    expect_parts(Rational::from_seconds(0.0025, 1000), 3, 1000);
    expect_parts(Rational::from_seconds(-0.0025, 1000), -3, 1000);
    expect_parts(Rational::from_seconds(-std::numeric_limits<double>::infinity(), 1000), 0, 1);
    expect_parts(Rational::from_seconds(std::numeric_limits<double>::infinity(), 1000), kMax, 1);
    expect_parts(Rational::from_seconds(std::nan(""), 1000), 0, 1);
    // The scaled value saturates at -2^63 before the reduction, which divides both parts by 8.
    expect_parts(Rational::from_seconds(-1e300, 1000), kMin / 8, 125);  // -2^63/1000 reduced
    // A denominator of 0 is taken as 1, so 2.6 rounds to whole seconds.
    expect_parts(Rational::from_seconds(2.6, 0), 3, 1);
    expect_parts(Rational::from_seconds(2.4, 1), 2, 1);
    expect_parts(Rational::from_seconds(1.5, 1'000'000), 3, 2);
}

TEST(TimeRange, ContainsOverlapsAndBetween) {
    TimeRange a{Rational::integer(0), Rational::integer(1)};
    TimeRange b{Rational::integer(1), Rational::integer(1)};
    // Ranges exclude their end, so two that merely touch at 1 do not overlap.
    EXPECT_FALSE(a.overlaps(b));
    EXPECT_FALSE(a.contains(Rational::integer(1)));
    EXPECT_TRUE(a.contains(Rational::integer(0)));
    EXPECT_FALSE(a.contains(Rational::make(-1, 2)));
    TimeRange point_inside{Rational::make(1, 2), Rational{}};
    TimeRange point_at_start{Rational{}, Rational{}};
    // A range of zero length overlaps when it lies strictly inside the other, but not when it sits
    // on the start.
    EXPECT_TRUE(point_inside.overlaps(a));
    EXPECT_FALSE(point_at_start.overlaps(a));
    // An end before the start gives a duration of zero, not a negative one.
    EXPECT_EQ(TimeRange::between(Rational::integer(3), Rational::integer(1)).duration, Rational{});
    EXPECT_EQ(TimeRange::between(Rational::integer(1), Rational::make(5, 2)).duration, Rational::make(3, 2));
    EXPECT_EQ(a.end(), Rational::integer(1));
}

}  // namespace
}  // namespace document::time
