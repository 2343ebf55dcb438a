// A test that hangs on purpose, with a second thread waiting as well: what the watchdog's test
// watches the watchdog name.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

std::mutex g_mutex;
std::condition_variable g_never;

[[gnu::noinline]] void helper_waits_for_ever() {
    std::unique_lock lock(g_mutex);
    g_never.wait(lock, [] { return false; });
}

[[gnu::noinline]] void test_waits_for_ever() {
    std::thread helper(helper_waits_for_ever);
    helper.join();
}

TEST(Hang, WaitsForEver) {
    test_waits_for_ever();
}

}  // namespace
