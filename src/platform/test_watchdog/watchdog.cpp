#include "platform/test_watchdog/watchdog.h"

#include <dirent.h>
#include <fcntl.h>
#include <execinfo.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define ZVP_SANITIZER_STACKS 1
#endif

extern char** environ;

namespace platform::test_watchdog {
namespace {

std::mutex g_running_mutex;
std::string g_running;  // the test under way, empty between tests

class Names : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override {
        std::lock_guard lock(g_running_mutex);
        g_running = std::string(test.test_suite_name()) + "." + test.name();
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::lock_guard lock(g_running_mutex);
        g_running.clear();
    }
};

// gdb stops the program while it reads every thread's stack, the safest way to read them.
bool stacks_from_gdb() {
    // Lets a debugger that is not the program's parent look in (Yama's ptrace scope).
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string pid = std::to_string(::getpid());
    std::vector<std::string> words = {"gdb",    "-batch", "-nx", "-p", pid, "-ex", "set pagination off",
                                      "-ex", "thread apply all bt"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    ::posix_spawn_file_actions_init(&files);
    ::posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&files, STDERR_FILENO, STDOUT_FILENO);  // one stream, in order
    pid_t child = 0;
    const int refused = ::posix_spawnp(&child, "gdb", &files, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&files);
    if (refused != 0)
        return false;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Without gdb, each thread prints its own stack from a signal handler, one after the other.
std::atomic<bool> g_printed{false};
constexpr int kStackSignal = SIGURG;

void print_own_stack(int) {
    const int saved = errno;
    char head[64];
    const int n = std::snprintf(head, sizeof head, "\nthread %ld:\n", static_cast<long>(::syscall(SYS_gettid)));
    (void)!::write(STDERR_FILENO, head, static_cast<size_t>(std::max(n, 0)));
#ifdef ZVP_SANITIZER_STACKS
    __sanitizer_print_stack_trace();
#else
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), STDERR_FILENO);
#endif
    g_printed.store(true);
    errno = saved;
}

void stacks_from_signals() {
    struct sigaction action = {};
    action.sa_handler = print_own_stack;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(kStackSignal, &action, nullptr);
    const long self = ::syscall(SYS_gettid);
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return;
    while (dirent* entry = ::readdir(tasks)) {
        const long tid = std::atol(entry->d_name);
        if (tid <= 0 || tid == self)
            continue;
        g_printed.store(false);
        if (::syscall(SYS_tgkill, ::getpid(), tid, kStackSignal) != 0)
            continue;
        // A thread that blocks the signal never answers: it is left out after a second.
        for (int i = 0; i < 1000 && !g_printed.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::closedir(tasks);
}

void speak(std::chrono::milliseconds limit) {
    std::string running;
    {
        std::lock_guard lock(g_running_mutex);
        running = g_running.empty() ? "no test (between tests)" : g_running;
    }
    std::fprintf(stderr,
                 "\n*** watchdog: %s is still running after %.0f s; the test run stops this program at %.0f s. "
                 "Stacks of all threads:\n",
                 running.c_str(), dump_time(limit).count() / 1000.0, limit.count() / 1000.0);
    std::fflush(stdout);
    std::fflush(stderr);
    if (!stacks_from_gdb()) {
        std::fprintf(stderr, "*** watchdog: gdb could not read the stacks; each thread prints its own:\n");
        stacks_from_signals();
    }
    std::fprintf(stderr, "\n*** watchdog: end of the stacks of %s\n", running.c_str());
    std::fflush(stderr);
}

}  // namespace

std::chrono::milliseconds run_limit() {
    if (const char* set = std::getenv("ZVP_TEST_TIMEOUT")) {
        char* end = nullptr;
        const double seconds = std::strtod(set, &end);
        if (end != set && seconds > 0)
            return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    return std::chrono::seconds(ZVP_TEST_TIMEOUT);
}

std::chrono::milliseconds dump_time(std::chrono::milliseconds limit) {
    // gdb needs a few seconds for a program of many threads; a tenth of the limit, 30 s at most.
    return limit - std::min<std::chrono::milliseconds>(limit / 10, std::chrono::seconds(30));
}

void start() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Names);
    const std::chrono::milliseconds limit = run_limit();
    // Detached and never woken: it ends with the program, or speaks once if the program outlives
    // its time.
    std::thread([limit] {
        std::this_thread::sleep_for(dump_time(limit));
        speak(limit);
    }).detach();
}

}  // namespace platform::test_watchdog
