/*
 * Checks that a frame's sizes, pixel indices and value count agree, and that sizes which cannot be
 * held are refused, by a false result or by stopping the program.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "raster-core/frame/linear_frame.h"

namespace raster_core::frame {
namespace {

TEST(LinearFrame, ZeroedHoldsEveryValueAndIndexesPixels) {
    const LinearFrame frame = LinearFrame::zeroed(3, 2, 4);
    EXPECT_TRUE(frame.consistent());
    EXPECT_EQ(frame.pixels.size(), 24u);
    // (1 × 3 + 2) × 4 = 20: one full row of three pixels, then two more pixels.
    EXPECT_EQ(frame.index(2, 1), 20u);
    EXPECT_TRUE(LinearFrame::zeroed(0, 5, 1).consistent());
}

TEST(LinearFrame, ConsistencyCatchesMismatchesAndOverflow) {
    LinearFrame frame = LinearFrame::zeroed(2, 2, 4);
    frame.pixels.pop_back();
    EXPECT_FALSE(frame.consistent());
    frame = LinearFrame::zeroed(2, 2, 1);
    frame.channels = 5;
    EXPECT_FALSE(frame.consistent());
    // 2^32 × 2^32 × 1 wraps to 0 in 64 bits; an empty pixel list must not pass for it.
    LinearFrame huge;
    huge.width = std::uint64_t{1} << 32;
    huge.height = std::uint64_t{1} << 32;
    huge.channels = 1;
    EXPECT_FALSE(huge.consistent());
}

TEST(LinearFrameDeathTest, ZeroedRefusesImpossibleSizes) {
    EXPECT_DEATH(LinearFrame::zeroed(2, 2, 0), "a frame's size is checked before it is made");
    // Four channels are allowed, so it is the overflow check on width × height that must refuse
    // this one.
    EXPECT_DEATH(LinearFrame::zeroed(std::numeric_limits<std::uint64_t>::max(), 2, 4),
                 "a frame's size is checked before it is made");
}

}  // namespace
}  // namespace raster_core::frame
