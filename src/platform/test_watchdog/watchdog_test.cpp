#include "platform/test_watchdog/watchdog.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace platform::test_watchdog {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(Watchdog, SpeaksShortlyBeforeTheLimit) {
    EXPECT_EQ(dump_time(seconds(600)), seconds(570));
    EXPECT_EQ(dump_time(seconds(100)), seconds(90));
    EXPECT_EQ(dump_time(seconds(2)), milliseconds(1800));
}

// What the hanging program writes until the watchdog is done speaking; then it is stopped, as the
// test run would stop it.
std::string watch_hang(std::vector<std::string> environment) {
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : environment)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::string program = ZVP_HANGING_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    int out[2];
    if (::pipe(out) != 0)
        return "no pipe";
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&files, out[1], STDERR_FILENO);
    ::posix_spawn_file_actions_addclose(&files, out[0]);
    pid_t child = 0;
    const int refused = ::posix_spawn(&child, program.c_str(), &files, nullptr, argv, env.data());
    ::posix_spawn_file_actions_destroy(&files);
    ::close(out[1]);
    std::string output;
    if (refused == 0) {
        // No limit of its own: a watchdog that never speaks is stopped by the test run's time limit.
        char buffer[4096];
        while (output.find("watchdog: end of the stacks") == std::string::npos) {
            const ssize_t n = ::read(out[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            output.append(buffer, static_cast<size_t>(n));
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    ::close(out[0]);
    return output;
}

// The watchdog names the test that hangs and shows where every thread waits, through gdb or,
// without it, from each thread itself.
TEST(Watchdog, AHangNamesItsTestAndShowsTheStacksOfAllThreads) {
    struct Case {
        const char* how;
        std::vector<std::string> environment;
    };
    const Case cases[] = {
        {"gdb", {"ZVP_TEST_TIMEOUT=3"}},
        {"signals", {"ZVP_TEST_TIMEOUT=3", "PATH=/nonexistent"}},
    };
    for (const Case& c : cases) {
        const std::string output = watch_hang(c.environment);
        EXPECT_NE(output.find("watchdog: Hang.WaitsForEver is still running after 3 s"), std::string::npos)
            << c.how << "\n" << output;
        EXPECT_NE(output.find("test_waits_for_ever"), std::string::npos) << c.how << "\n" << output;
        EXPECT_NE(output.find("helper_waits_for_ever"), std::string::npos) << c.how << "\n" << output;
    }
}

}  // namespace
}  // namespace platform::test_watchdog
