/*
 * Checks the slider's two text conversions with tables of input and expected result. One direction
 * turns a number into its short shown form, the other turns typed text into a number or into
 * nothing. Neither test needs a widget, a window or a running application.
 */
#include "ui/components/slider/number_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ui::components::slider {
namespace {

// Ties go to the even digit: 0.125 and -12.25 are exact in binary, so they show as 0.12 and -12.2,
// not 0.13 and -12.3.
TEST(NumberFormat, ShortestShownForm) {
    struct Case {
        double value;
        unsigned decimals;
        const char* text;
    } cases[] = {
        {12.5, 2, "12.5"}, {3.0, 2, "3"},   {-0.001, 2, "0"}, {100, 0, "100"},       {0.125, 2, "0.12"},
        {-0.0, 3, "0"},    {2.5, 0, "2"},   {-12.25, 1, "-12.2"}, {1e20, 0, "100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_number(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    EXPECT_EQ(format_number(std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ(format_number(std::nan(""), 2), "NaN");
}

TEST(NumberEntry, TheExpressionGrammar) {
    struct Case {
        std::string text;
        std::optional<double> result;
    } cases[] = {
        {"12+4", 16},     {"50%", 40},        {"-50%", -40},      {"*2", 160},         {"/4", 20},
        {"2x3", 6},       {"2X3", 6},         {"2×3", 6},         {"(1+2)*3", 9},      {"1,5 px", 1.5},
        {"10 PX", 10},    {"12px", 12},       {"(50%)%", 32},     {"50%%", {}},        {"1/0", {}},
        {"1/-0", {}},     {"2(3)", {}},       {"  12  ", 12},     {"\u00A012\u3000", 12}, {"   ", {}},
        {"", {}},         {"1 2", 12},        {"1 000", 1000},    {"px 12", {}},       {"5.", 5},
        {".5", 0.5},      {".", {}},          {"1.2.3", {}},      {"--5", 5},          {"+10", 10},
        {"2+3*4", 14},    {"10-2-3", 5},      {"(1", {}},         {"1)", {}},          {"abc", {}},
        {"1e5", {}},      {std::string(64, '1'), 1.1111111111111112e63}, {std::string(65, '1'), {}},
    };
    // The base of 80 decides the per cent rows: 50% is 40, and (50%)% is 40% of 80, which is 32.
    for (const auto& c : cases)
        EXPECT_EQ(parse_number_entry(c.text, 80, "px"), c.result) << c.text;

    // Fifteen nested parentheses are accepted, sixteen are refused.
    std::string open15(15, '('), close15(15, ')');
    EXPECT_EQ(parse_number_entry(open15 + "1" + close15, 0, {}), 1);
    EXPECT_EQ(parse_number_entry("(" + open15 + "1" + close15 + ")", 0, {}), std::nullopt);
    EXPECT_EQ(parse_number_entry("50%", 80, "%"), 40) << "a % unit is a per cent, not a unit";
    EXPECT_EQ(parse_number_entry("*2", -5, {}), -10);
    EXPECT_EQ(parse_number_entry("*3", 0.1, {}), 0.1 * 3);
    // The product would be 1e310, past the largest double, so the entry gives nothing instead of
    // infinity.
    EXPECT_EQ(parse_number_entry("*10000000000", 1e300, {}), std::nullopt);
    EXPECT_EQ(parse_number_entry("12 °", 0, "°"), 12);
}

}  // namespace
}  // namespace ui::components::slider
