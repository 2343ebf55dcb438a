/*
 * Checks the cache's eviction order, its byte accounting and the shared ownership of its frames.
 * Most tests store plain integers under chosen sizes, which works because the cache counts the
 * size its caller passes and does not measure the value. The last test uses real frames to show
 * that a holder's frame outlives the entry.
 */
#include "compositor/cache/render_cache.h"

#include <gtest/gtest.h>

namespace compositor::cache {
namespace {

// The varying byte lies within the first eight, the ones KeyHash reads; the fixed last byte keeps
// key(0) from being all zeros.
Key key(std::uint8_t n) {
    Key k{};
    k[0] = n;
    k[31] = 1;
    return k;
}

// Values stand in for frames; sizes are what the cache counts.
constexpr std::uint64_t kHd = 1920ull * 1080 * 16;

// 32 frames of 33,177,600 bytes take 1,061,683,200 and fit in 1,073,741,824; a 33rd would bring
// the total to 1,094,860,800, so key 0 leaves.
TEST(RenderCache, KeepsThirtyTwoHdFramesInOneGibAndDropsTheOldest) {
    RenderCache<int> cache;
    for (std::uint8_t i = 0; i < 32; ++i) cache.insert(key(i), i, kHd);
    EXPECT_EQ(cache.size(), 32u);
    EXPECT_EQ(cache.total(), 32 * kHd);
    cache.insert(key(32), 32, kHd);
    EXPECT_EQ(cache.size(), 32u);
    EXPECT_FALSE(cache.contains(key(0)));
    EXPECT_EQ(cache.get(key(32)), 32);
}

TEST(RenderCache, GetRefreshesSoTheSecondOldestLeaves) {
    RenderCache<int> cache(3 * kHd);
    for (std::uint8_t i = 0; i < 3; ++i) cache.insert(key(i), i, kHd);
    EXPECT_EQ(cache.get(key(0)), 0);
    // A miss stores nothing, so the order of use is still 1, 2, 0 and the next insert pushes out
    // key 1.
    EXPECT_EQ(cache.get(key(9)), std::nullopt);
    cache.insert(key(3), 3, kHd);
    EXPECT_TRUE(cache.contains(key(0)));
    EXPECT_FALSE(cache.contains(key(1)));
    EXPECT_TRUE(cache.contains(key(2)));
}

TEST(RenderCache, ALowerBudgetDropsTheLeastRecentlyUsedAndHoldsAfterwards) {
    RenderCache<int> cache(4 * kHd);
    for (std::uint8_t i = 0; i < 4; ++i) cache.insert(key(i), i, kHd);
    EXPECT_EQ(cache.get(key(0)), 0);
    cache.set_budget(2 * kHd);
    EXPECT_EQ(cache.total(), 2 * kHd);
    EXPECT_TRUE(cache.contains(key(0)) && cache.contains(key(3)));
    cache.insert(key(4), 4, kHd);
    EXPECT_EQ(cache.size(), 2u);
    // Entries already dropped do not come back: the two that remain and the two new ones make
    // four.
    cache.set_budget(4 * kHd);
    cache.insert(key(5), 5, kHd);
    cache.insert(key(6), 6, kHd);
    EXPECT_EQ(cache.size(), 4u);
}

TEST(RenderCache, OversizeIsRefusedAndReplacementAdjustsTheTotal) {
    RenderCache<int> cache;
    cache.insert(key(1), 1, 100);
    // This is 4 GiB against a budget of 1 GiB, so it is turned away before any entry is touched.
    cache.insert(key(2), 2, 16384ull * 16384 * 16);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.total(), 100u);
    cache.insert(key(1), 7, 40);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.total(), 40u);
    EXPECT_EQ(cache.get(key(1)), 7);
    // A value as large as the budget pushes out everything else and stays.
    cache.insert(key(3), 3, kDefaultBudget);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_TRUE(cache.contains(key(3)));
    cache.clear();
    EXPECT_EQ(cache.total(), 0u);
}

TEST(RenderCache, DroppedFramesStayValidForTheirHolders) {
    FrameCache cache(64);
    PlacedFrame placed{frame::filled(1, 1, {1, 1, 1, 1}), 2, 3, 0.5};
    EXPECT_EQ(frame_bytes(*placed.frame), 16u);
    cache.insert(key(1), placed, 16);
    const auto got = cache.get(key(1));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->frame.get(), placed.frame.get()) << "shared, not copied";
    EXPECT_EQ(got->origin_y, 3);
    cache.clear();
    EXPECT_EQ(got->frame->pixels[0], 1.0f);
}

}  // namespace
}  // namespace compositor::cache
