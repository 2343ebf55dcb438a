/*
 * Checks the reader against the running system and the parser against whole, missing and damaged
 * lines.
 */
#include "platform/memory/memory.h"

#include <gtest/gtest.h>

namespace platform::memory {
namespace {

TEST(AvailableMemory, ReadsTheSystemsFigure) {
    auto bytes = available_memory();
    ASSERT_TRUE(bytes);
    EXPECT_GT(*bytes, 0u);
    // The figure is read in units of 1024 bytes, so a remainder would mean the scaling went wrong.
    EXPECT_EQ(*bytes % 1024, 0u);
}

TEST(AvailableMemory, ReadsOnlyAWholeMemAvailableLine) {
    struct Case {
        const char* text;
        std::optional<uint64_t> bytes;
    };
    // The second text ends without a newline. The run of nines does not fit 64 bits;
    // 18014398509481984 is 2^54, which does fit but overflows once multiplied by 1024.
    const Case cases[] = {
        {"MemTotal:       16000000 kB\nMemFree:         1000 kB\nMemAvailable:    8000000 kB\n", 8'192'000'000},
        {"MemAvailable: 1 kB", 1024},
        {"MemTotal:       16000000 kB\nMemFree:         1000 kB\n", std::nullopt},
        {"MemAvailable:   lots kB\n", std::nullopt},
        {"MemAvailable:   12\n", std::nullopt},
        {"MemAvailable:   99999999999999999999999 kB\n", std::nullopt},
        {"MemAvailable:   18014398509481984 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(available_memory_in(c.text), c.bytes) << c.text;
}

}  // namespace
}  // namespace platform::memory
