#pragma once

#include <chrono>

namespace platform::test_watchdog {

// How long the test run lets a test program run before it stops it: ZVP_TEST_TIMEOUT in the
// environment (seconds) when set, else the build's own setting, which `make test` passes to ctest.
std::chrono::milliseconds run_limit();

// When the watchdog speaks: shortly before the run's limit, leaving time to show the stacks.
std::chrono::milliseconds dump_time(std::chrono::milliseconds limit);

// Starts the watchdog of a test program, after InitGoogleTest: should the program still run at
// dump_time(run_limit()), it prints the name of the test that is running and the stacks of all
// its threads to the standard error, and leaves stopping it to the test run (which shows the
// output and runs it once more).
void start();

}  // namespace platform::test_watchdog
