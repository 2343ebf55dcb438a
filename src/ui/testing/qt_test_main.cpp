// The main of every Qt module's test program: one QApplication for all tests, and the watchdog
// that names a hang.
#include <QApplication>

#include <gtest/gtest.h>

#include "platform/test_watchdog/watchdog.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    platform::test_watchdog::start();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
