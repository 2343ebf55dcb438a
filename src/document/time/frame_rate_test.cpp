/*
 * Checks frame and time conversions at whole, fractional and zero rates, with negative times and
 * values at the 64-bit limits. Results are compared by value, so an expected time need not have
 * the same parts.
 */
#include <gtest/gtest.h>

#include "document/time/frame_rate.h"

namespace document::time {
namespace {

TEST(FrameRate, TimeToFrameFloorAndNearest) {
    const FrameRate pal{25, 1};
    struct Case {
        Rational t;
        int64_t floor, nearest;
    };
    // At 25 fps, -2/100 is frame -0.5: floor gives -1, while nearest sends the half up to 0. The
    // INT64 extremes times 25 pass 64 bits and are clamped.
    const Case cases[] = {
        {Rational::make(4, 100), 1, 1},    {Rational::make(59, 1000), 1, 1}, {Rational::make(6, 100), 1, 2},
        {Rational::make(-2, 100), -1, 0},  {Rational{}, 0, 0},               {Rational::make(-3, 100), -1, -1},
        {Rational::integer(INT64_MAX), INT64_MAX, INT64_MAX},
        {Rational::integer(INT64_MIN), INT64_MIN, INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(time_to_frame(pal, c.t, false), c.floor) << c.t.to_text();
        EXPECT_EQ(time_to_frame(pal, c.t, true), c.nearest) << c.t.to_text();
    }
}

TEST(FrameRate, FrameToTimeAndSnap) {
    EXPECT_EQ(frame_to_time({30000, 1001}, 1), Rational::make(1001, 30000));
    EXPECT_EQ(frame_to_time({25, 1}, 0), Rational{});
    EXPECT_EQ(frame_to_time({25, 1}, -5), Rational::make(-1, 5));
    EXPECT_EQ(frame_to_time({0, 1}, 3), Rational::max());
    // 0.061 s is frame 1.525, which rounds to frame 2 at 2/25 s.
    EXPECT_EQ(snap_to_frame({25, 1}, Rational::make(61, 1000)), Rational::make(2, 25));
    EXPECT_EQ(snap_to_frame({0, 1}, Rational::integer(1)), Rational::max());
    // A huge frame index at a fractional rate does not fit and is halved rather than wrapped.
    Rational far = frame_to_time({1, 1001}, INT64_MAX);
    // The denominator is already 1, so ten halvings shrink the value itself; only its sign is
    // checked.
    EXPECT_GT(far, Rational::integer(0));
}

TEST(FrameRate, CeilDurationFrames) {
    EXPECT_EQ(ceil_duration_frames(std::nullopt), 0);
    EXPECT_EQ(ceil_duration_frames(FramedDuration{{25, 1}, Rational::integer(2)}), 50);
    EXPECT_EQ(ceil_duration_frames(FramedDuration{{25, 1}, Rational::make(201, 100)}), 51);
    // 299.7 frames round up to 300.
    EXPECT_EQ(ceil_duration_frames(FramedDuration{{30000, 1001}, Rational::integer(10)}), 300);
    // The ceiling is -75, raised to 0.
    EXPECT_EQ(ceil_duration_frames(FramedDuration{{25, 1}, Rational::integer(-3)}), 0);
    EXPECT_EQ(ceil_duration_frames(FramedDuration{{1000, 1}, Rational::integer(INT64_MAX)}), INT64_MAX);
}

}  // namespace
}  // namespace document::time
