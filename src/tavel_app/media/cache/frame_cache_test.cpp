/*
 * Checks the eviction, replacement and byte accounting of FrameCache and AudioCache with small
 * budgets, so that expected totals can be worked out by hand. FrameCache is given an arbitrary
 * cost per string, while AudioCache derives its costs from the buffers that sound_of builds. The
 * order of steps within a test matters, since a lookup changes which entry leaves next.
 */
#include "tavel_app/media/cache/frame_cache.h"

#include <string>

#include <gtest/gtest.h>

#include "tavel_app/media/cache/audio_cache.h"

namespace tavel_app::media::cache {
namespace {

// The width is fixed, so two of these keys differ only by media and frame.
FrameKey key(uint64_t media, int64_t frame) {
    return FrameKey{media, 320, frame};
}

TEST(FrameKey, OrdersFieldByField) {
    EXPECT_LT((FrameKey{1, 900, 900}), (FrameKey{2, 0, 0}));
    EXPECT_LT((FrameKey{1, 96, 900}), (FrameKey{1, 320, 0}));
    // The frame index is signed, so -1 sorts before 0.
    EXPECT_LT((FrameKey{1, 96, -1}), (FrameKey{1, 96, 0}));
}

TEST(FrameCache, EvictsTheLeastRecentlyUsedUntilTheNewValueFits) {
    FrameCache<std::string> cache(100);
    EXPECT_TRUE(cache.insert(key(1, 0), "a", 40).empty());
    EXPECT_TRUE(cache.insert(key(1, 1), "b", 40).empty());
    EXPECT_EQ(cache.used(), 80u);
    // Using "a" makes "b" the oldest.
    EXPECT_EQ(cache.get(key(1, 0)), "a");
    // 80 bytes are held and 30 are coming, so the entries that stay may cost 70 at most: dropping
    // "b" leaves 40.
    EXPECT_EQ(cache.insert(key(1, 2), "c", 30), (std::vector<std::string>{"b"}));
    EXPECT_EQ(cache.keys_by_recency(), (std::vector<FrameKey>{key(1, 0), key(1, 2)}));
    EXPECT_EQ(cache.used(), 70u);
    // Exactly full is allowed.
    EXPECT_TRUE(cache.insert(key(1, 3), "d", 30).empty());
    EXPECT_EQ(cache.used(), 100u);
    // A cost equal to the capacity leaves room for nothing else, so all three go, oldest first.
    EXPECT_EQ(cache.insert(key(1, 4), "e", 100), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.used(), 100u);
}

TEST(FrameCache, AValueCostlierThanTheCapacityIsDroppedAndEvictsNothing) {
    FrameCache<std::string> cache(100);
    cache.insert(key(1, 0), "a", 60);
    // The cost check comes before eviction, so "a" stays.
    EXPECT_TRUE(cache.insert(key(2, 0), "huge", 101).empty());
    EXPECT_FALSE(cache.contains(key(2, 0)));
    EXPECT_EQ(cache.get(key(1, 0)), "a");
    // Under a key already held, the old value still leaves.
    EXPECT_EQ(cache.insert(key(1, 0), "huge", 101), (std::vector<std::string>{"a"}));
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.used(), 0u);
}

TEST(FrameCache, ReplacingAKeyHandsBackTheOldValue) {
    FrameCache<std::string> cache(100);
    cache.insert(key(1, 0), "old", 50);
    // The old 50 bytes are released before the new 70 are fitted; counted together they would
    // exceed 100.
    EXPECT_EQ(cache.insert(key(1, 0), "new", 70), (std::vector<std::string>{"old"}));
    EXPECT_EQ(cache.used(), 70u);
    EXPECT_EQ(cache.get(key(1, 0)), "new");
}

TEST(FrameCache, TicksCountEveryLookupAndRemovalKeepsTheBooks) {
    FrameCache<std::string> cache(100);
    EXPECT_EQ(cache.get(key(9, 9)), std::nullopt);
    EXPECT_EQ(cache.tick(), 1u);
    cache.insert(key(1, 0), "a", 10);
    cache.insert(key(1, 1), "b", 20);
    cache.insert(key(2, 0), "c", 30);
    auto removed = cache.remove(key(1, 1));
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->value, "b");
    EXPECT_EQ(removed->cost, 20u);
    // The missed lookup took tick 1 and storing "a" took 2, so "b" was stamped 3.
    EXPECT_EQ(removed->stamp, 3u);
    EXPECT_EQ(cache.used(), 40u);
    EXPECT_EQ(cache.remove(key(1, 1)), std::nullopt);
    EXPECT_EQ(cache.remove_where([](const FrameKey& k) { return k.media == 1; }),
              (std::vector<std::string>{"a"}));
    EXPECT_EQ(cache.used(), 30u);
    EXPECT_EQ(cache.keys_by_recency(), (std::vector<FrameKey>{key(2, 0)}));
    cache.clear();
    EXPECT_EQ(cache.used(), 0u);
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_TRUE(cache.keys_by_recency().empty());
}

// Such a sound costs channels × frames × 4 bytes in the cache; the sample value plays no part.
SharedSound sound_of(size_t channels, size_t frames) {
    std::vector<std::vector<float>> data(channels, std::vector<float>(frames, 0.25f));
    return std::make_shared<const common::audio_core::AudioBuffer>(
        common::audio_core::AudioBuffer::make(std::move(data), 48'000).value());
}

TEST(AudioCache, EvictsTheOldestSoundsToStayWithinItsBudget) {
    AudioCache cache(1000);
    cache.store(1, sound_of(2, 100));  // 800 bytes
    cache.store(2, sound_of(1, 50));   // 200
    EXPECT_EQ(cache.bytes(), 1000u);
    ASSERT_TRUE(cache.get(1));  // 2 is now the oldest
    // Another 100 bytes would make 1100, so sound 2 leaves: 1000 - 200 + 100 = 900.
    cache.store(3, sound_of(1, 25));
    EXPECT_FALSE(cache.get(2));
    EXPECT_TRUE(cache.get(1));
    EXPECT_EQ(cache.bytes(), 900u);
    // Larger than the whole budget: every other sound goes, and it is kept.
    cache.store(4, sound_of(4, 100));
    // The new sound costs 4 × 100 × 4 = 1600 bytes, and eviction stops once the table is empty.
    EXPECT_EQ(cache.ids(), (std::vector<uint64_t>{4}));
    EXPECT_EQ(cache.bytes(), 1600u);
}

TEST(AudioCache, AFailureMarkAnswersNothingUntilRemoved) {
    AudioCache cache(1000);
    cache.store(1, sound_of(1, 10));
    cache.store_failure(1);
    EXPECT_TRUE(cache.failed(1));
    // The mark took the place of the sound and its 40 bytes.
    EXPECT_EQ(cache.get(1), std::nullopt);
    EXPECT_EQ(cache.bytes(), 0u);
    cache.remove(1);
    EXPECT_FALSE(cache.failed(1));
    // A new result replaces the mark.
    cache.store_failure(2);
    cache.store(2, sound_of(1, 10));
    EXPECT_FALSE(cache.failed(2));
    EXPECT_TRUE(cache.get(2));
    EXPECT_EQ(AudioCache().budget(), 2'147'483'648u);
}

}  // namespace
}  // namespace tavel_app::media::cache
