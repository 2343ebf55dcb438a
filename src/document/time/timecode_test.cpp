/*
 * Tables of counts and texts pin both directions of the timecode conversion, and a last test sends
 * counts through both. Many cases sit at the edges of the drop-frame arithmetic: around the first
 * minute, where numbers are skipped, and the tenth, where none are. The rates over 1001 count with
 * skipping when asked to, while a whole 30 shows the flag being ignored.
 */
#include <gtest/gtest.h>

#include "document/time/timecode.h"

namespace document::time {
namespace {

constexpr FrameRate kNtsc{30000, 1001};
constexpr FrameRate kPal{25, 1};

TEST(Timecode, Formatting) {
    struct Case {
        int64_t count;
        FrameRate rate;
        bool drop;
        const char* text;
    };
    // At 29.97, 17982 is the count of ten minutes, 18000 less nine times two. At 59.94 four
    // numbers go at such a minute, so 3600 is numbered 3604 and ends in ;04.
    const Case cases[] = {
        {1800, kNtsc, true, "00:01:00;02"},     {17982, kNtsc, true, "00:10:00;00"},
        {1799, kNtsc, true, "00:00:59;29"},     {-1, kPal, false, "-00:00:00:01"},
        {90000, kPal, false, "01:00:00:00"},    {25 * 3600 * 100, kPal, false, "100:00:00:00"},
        {119, {120, 1}, false, "00:00:00:119"}, {1800, kNtsc, false, "00:01:00:00"},
        {-45, {30, 1}, true, "-00:00:01:15"},   {3600, {60000, 1001}, true, "00:01:00;04"},
        {INT64_MIN, kPal, false, "-4294967295:37:12:07"},  // hours are capped
    };
    for (const auto& c : cases) EXPECT_EQ(format_timecode(c.count, c.rate, c.drop), c.text) << c.count;
}

TEST(Timecode, ParsingAndItsErrors) {
    struct Case {
        const char* text;
        FrameRate rate;
        bool drop;
        std::expected<int64_t, TimecodeError> result;
    };
    using E = TimecodeError;
    auto err = [](E e) { return std::unexpected(e); };
    // The seven-part text is over 16 characters and fails before it is split; '1:2:3:4:5' fails at
    // its fifth piece.
    const Case cases[] = {
        {"00:01:00;02", kNtsc, false, 1800},
        {"00:10:00;00", kNtsc, false, 17982},
        {"00:01:00;00", kNtsc, true, err(E::SkippedNumber)},
        {"00:01:00;01", kNtsc, true, err(E::SkippedNumber)},
        {"00:00:01;00", kPal, false, err(E::NotDropFrameRate)},
        {"00:00:00:25", kPal, false, err(E::OutOfRange)},
        {"100:00:00:00", kPal, false, err(E::OutOfRange)},
        {"00:60:00:00", kPal, false, err(E::OutOfRange)},
        {"12", kPal, false, 12},
        {"1:12", kPal, false, 37},
        {"1:2:3:4:5", kPal, false, err(E::Malformed)},
        {"00:00:00:12345", kPal, false, err(E::Malformed)},
        {"-00:00:01:00", kPal, false, -25},
        {"+00:00:01.05", kPal, false, 30},
        {" 01:00:00:00 ", kPal, false, 90000},
        {"", kPal, false, err(E::Malformed)},
        {"-", kPal, false, err(E::Malformed)},
        {"1::2", kPal, false, err(E::Malformed)},
        {"1a:00", kPal, false, err(E::Malformed)},
        {"00:00:00:00:00:00:00", kPal, false, err(E::Malformed)},
        {"00:01:00:02", kNtsc, true, 1800},   // the flag alone asks for drop-frame counting
        {"00:01:00:02", {30, 1}, true, 1802}, // ... which a whole rate silently ignores
    };
    for (const auto& c : cases) EXPECT_EQ(parse_timecode(c.text, c.rate, c.drop), c.result) << c.text;
}

TEST(Timecode, FormatReadsBackBelowHundredHours) {
    for (auto [rate, drop] : {std::pair{kNtsc, true}, std::pair{kNtsc, false}, std::pair{kPal, false},
                              std::pair{FrameRate{60000, 1001}, true}, std::pair{FrameRate{120, 1}, false}}) {
        // 107892 is six times 17982, one hour at 29.97. The largest, 7000000, is below 78 hours at
        // 25, the slowest rate here; the parser takes no hours above 99.
        for (int64_t count : {int64_t{0}, int64_t{1}, int64_t{1799}, int64_t{1800}, int64_t{17981}, int64_t{17982},
                              int64_t{107892}, int64_t{-3601}, int64_t{7000000}}) {
            std::string text = format_timecode(count, rate, drop);
            EXPECT_EQ(parse_timecode(text, rate, drop), count) << text;
        }
    }
}

}  // namespace
}  // namespace document::time
