/*
 * Checks number_text at both widths, chiefly at the edges where plain notation gives way to
 * exponents, and for zeros and non-finite values.
 */
#include "compositor/describe/number_text.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace compositor::describe {
namespace {

// Copies the view into a string, since the view points into buf, which ends with the call.
std::string text(float v) {
    char buf[kNumberTextSize];
    return std::string(number_text(v, buf));
}
std::string text(double v) {
    char buf[kNumberTextSize];
    return std::string(number_text(v, buf));
}

TEST(NumberText, PlainAndExponentRanges) {
    EXPECT_EQ(text(1.0f), "1.0");
    EXPECT_EQ(text(0.5f), "0.5");
    EXPECT_EQ(text(100.0f), "100.0");
    EXPECT_EQ(text(-2.5f), "-2.5");
    EXPECT_EQ(text(0.1f), "0.1");
    // The same literal differs by width: exponent -6 is still plain for a float but already past
    // the double's limit of -5.
    EXPECT_EQ(text(0.000001f), "0.000001");
    EXPECT_EQ(text(0.000001), "1e-6");
    EXPECT_EQ(text(0.00001), "0.00001");
    EXPECT_EQ(text(1e13f), "1e+13");
    EXPECT_EQ(text(1e12f), "1000000000000.0");
    EXPECT_EQ(text(1e15), "1000000000000000.0");
    EXPECT_EQ(text(1e16), "1e+16");
    // The exact value is 0.000244140625, but fewer digits already read back to the same float.
    EXPECT_EQ(text(std::ldexp(1.0f, -12)), "0.00024414062");
    EXPECT_EQ(text(std::numeric_limits<float>::max()), "3.4028235e+38");
    EXPECT_EQ(text(std::numeric_limits<double>::lowest()), "-1.7976931348623157e+308");
    EXPECT_EQ(text(std::numeric_limits<double>::denorm_min()), "5e-324");
    EXPECT_EQ(text(123.456), "123.456");
    EXPECT_EQ(text(1.5e-7f), "1.5e-7");
}

TEST(NumberText, ZerosAndNonFinite) {
    EXPECT_EQ(text(0.0f), "0.0");
    EXPECT_EQ(text(-0.0f), "-0.0");
    EXPECT_EQ(text(-0.0), "-0.0");
    for (double v : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        EXPECT_EQ(text(v), "null");
        // The cast keeps NaN and the infinities, so the float overload meets them too.
        EXPECT_EQ(text(static_cast<float>(v)), "null");
    }
}

}  // namespace
}  // namespace compositor::describe
