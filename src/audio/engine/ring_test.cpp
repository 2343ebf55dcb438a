/*
 * Drives both ends of the ring through single-threaded edge cases, then through a two-thread
 * transfer. The first two tests fix exact fill levels and lifetimes; the last checks ordering
 * while both ends spin.
 */
#include "audio/engine/spsc_ring.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace audio::engine {
namespace {

TEST(SpscRing, EverySlotIsUsableAcrossWraps) {
    auto [producer, consumer] = SpscRing<int>::make(4);
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 4; ++i) {
            int v = round * 10 + i;
            ASSERT_TRUE(producer.try_push(v));
        }
        int refused = 99;
        EXPECT_FALSE(producer.try_push(refused));
        EXPECT_EQ(refused, 99) << "a refused value stays with the caller";
        for (int i = 0; i < 4; ++i) EXPECT_EQ(consumer.try_pop(), round * 10 + i);
        EXPECT_FALSE(consumer.try_pop());
    }
    // Bulk writes are all or nothing; reads take both parts of a wrapped ring.
    EXPECT_TRUE(producer.try_write_n(3, [](size_t i) { return int(i); }));
    EXPECT_FALSE(producer.try_write_n(2, [](size_t) { return 7; }));
    std::vector<int> out(8);
    EXPECT_EQ(consumer.read(out), 3u);
    // Five rounds of 4 plus the 3 just read leave both positions at 7 (23 modulo 8), so 5, 6, 7, 8
    // land in slots 3, 0, 1, 2 and the later read crosses the wrap.
    EXPECT_TRUE(producer.try_write_n(4, [](size_t i) { return int(i) + 5; }));
    consumer.skip(1);
    EXPECT_EQ(consumer.read(out), 3u);
    EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + 3), (std::vector<int>{6, 7, 8}));
}

TEST(SpscRing, StorageOutlivesTheFirstReleasedEnd) {
    auto value = std::make_shared<int>(1);
    std::weak_ptr<int> watch = value;
    {
        auto [producer, consumer] = SpscRing<std::shared_ptr<int>>::make(2);
        // The push empties the local pointer, leaving the ring's slot as sole owner, so the watch
        // reports whether that slot is still alive.
        ASSERT_TRUE(producer.try_push(value));
        { auto gone = std::move(producer); }
        EXPECT_FALSE(watch.expired());
        EXPECT_EQ(**consumer.try_pop(), 1);
    }
    EXPECT_TRUE(watch.expired());
}

// Run under ThreadSanitizer through the build option of its own (ZVP_TSAN).
TEST(SpscRing, TwoThreadsPassTenMillionItemsInOrder) {
    constexpr uint64_t kItems = 10'000'000;
    auto [producer, consumer] = SpscRing<uint64_t>::make(256);
    std::thread writer([&producer] {
        for (uint64_t i = 0; i < kItems;) {
            uint64_t v = i;
            if (producer.try_push(v)) ++i;
        }
    });
    uint64_t expected = 0;
    bool in_order = true;
    while (expected < kItems) {
        if (auto v = consumer.try_pop()) {
            // A mismatch is recorded rather than asserted: returning early would destroy a
            // joinable thread and terminate the process.
            in_order = in_order && *v == expected;
            ++expected;
        }
    }
    writer.join();
    EXPECT_TRUE(in_order);
}

}  // namespace
}  // namespace audio::engine
