/*
 * Checks both directions of the rate text, with the accepted forms, the refused ones and the exact
 * error wording.
 */
#include "document/frame_rate_text.h"

#include <gtest/gtest.h>

namespace document {
namespace {

using time::FrameRate;

TEST(ParseFrameRate, ReadsFractionsAndSnapsDecimalsToCommonRates) {
    struct Case {
        const char* text;
        FrameRate want;
    };
    // "12.5" has no common rate near it and becomes a reduced fraction over 1000, while "1/100"
    // and "1000/1" show that both ends of the range are included.
    const Case cases[] = {
        {"29.97", {30000, 1001}},      {"23.976", {24000, 1001}}, {"60/2", {30, 1}},   {"12.5", {25, 2}},
        {"+30/+1", {30, 1}},           {"24", {24, 1}},           {"1/100", {1, 100}}, {"1000/1", {1000, 1}},
        {"30000/1001", {30000, 1001}}, {"59.94", {60000, 1001}},  {"25.0", {25, 1}},   {"1e1", {10, 1}},
    };
    for (const Case& c : cases) {
        auto rate = parse_frame_rate(c.text);
        ASSERT_TRUE(rate.has_value()) << c.text << ": " << rate.error();
        EXPECT_EQ(*rate, c.want) << c.text;
    }
}

TEST(ParseFrameRate, RefusesWithTheQuotedText) {
    // The entries fail at different steps: "0.0004" rounds to zero, "1e400" overflows a double,
    // "4294967296/1" overflows 32 bits, and "1001/1" is well formed but out of range.
    const char* bad[] = {"0/1",    "30/0", "-30/1", " 30/1", "30/1 ",        "1001/1", "1/101",
                         "0.0004", "+",    "abc",   "",      "30/",          "/1",     "30/1/1",
                         "-5",     "inf",  "nan",   "1e400", "4294967296/1", "++30",   "30 fps"};
    for (const char* text : bad) {
        auto rate = parse_frame_rate(text);
        ASSERT_FALSE(rate.has_value()) << text;
    }
    EXPECT_EQ(parse_frame_rate("30/0").error(), "\"30/0\" is not a frame rate");
    // Quotes and line breaks in the input come out escaped.
    EXPECT_EQ(parse_frame_rate("a\"b\n").error(), "\"a\\\"b\\n\" is not a frame rate");
}

TEST(FrameRateText, AlwaysWritesTheSlash) {
    EXPECT_EQ(frame_rate_text({25, 1}), "25/1");
    EXPECT_EQ(frame_rate_text({30000, 1001}), "30000/1001");
}

}  // namespace
}  // namespace document
