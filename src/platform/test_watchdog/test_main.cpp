// The main of every test program: GoogleTest with the watchdog that names a hang.
#include <gtest/gtest.h>

#include "platform/test_watchdog/watchdog.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::test_watchdog::start();
    return RUN_ALL_TESTS();
}
