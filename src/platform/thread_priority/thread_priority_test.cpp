/*
 * Reads nice values back from the kernel to check how far a thread is lowered, that a thread it
 * starts inherits this, and that the calling thread is untouched. The lowering happens in
 * short-lived threads, since it lasts and would otherwise slow the tests that follow.
 */
#include "platform/thread_priority/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

namespace platform::thread_priority {
namespace {

int nice_of_this_thread() {
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
}

TEST(LowerThisThread, LowersOnlyTheCallerAndWhatItStartsLater) {
    const int before = nice_of_this_thread();
    int lowered = 0, started = 0;
    std::thread([&] {
        lower_this_thread();
        lowered = nice_of_this_thread();
        std::thread([&] { started = nice_of_this_thread(); }).join();
    }).join();
    EXPECT_EQ(lowered, std::min(before + kLoweredBy, 19));
    EXPECT_EQ(started, lowered);
    EXPECT_EQ(nice_of_this_thread(), before);
}

TEST(LowerThisThread, StopsAtTheLowestPriority) {
    int lowest = 0;
    std::thread([&] {
        // Four steps reach 19 even from the highest priority, -20: -10, 0, 10, then 20 cut to 19.
        for (int i = 0; i < 4; ++i) {
            lower_this_thread();
        }
        lowest = nice_of_this_thread();
    }).join();
    EXPECT_EQ(lowest, 19);
}

}  // namespace
}  // namespace platform::thread_priority
