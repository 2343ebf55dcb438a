/*
 * Checks the log file and the crash note against real files under the test output folder. Crashes
 * happen in forked children, because the handlers are installed once per process and end it; the
 * parent reads the note left behind. The told test also makes notes by hand, to get two with the
 * same text.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "common/fatal.h"
#include "shell/logs/crash_note.h"
#include "shell/logs/log_file.h"

namespace shell::logs {
namespace {

namespace fs = std::filesystem;

// Clears what an earlier run left, since old logs or notes would change the results.
fs::path fresh_folder(const std::string& name) {
    auto dir = fs::path(ZVP_TEST_OUTPUT) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogFile, RotatesOnlyAboveOneMebibyteAndOnlyWhenAsked) {
    const auto logs = fresh_folder("data") / "logs";
    struct Case {
        std::uint64_t size;
        bool rotate;
        bool rotated;
    } cases[] = {{1'048'576, true, false}, {1'048'577, true, true}, {5'000'000, false, false}};
    // The sizes sit on both sides of the limit: exactly 1 MiB stays, one byte more rotates, and a
    // far larger file stays when rotation is not asked for.
    for (const auto& c : cases) {
        fs::remove_all(logs);
        fs::create_directories(logs);
        std::ofstream(logs / "app.log") << std::string(c.size, 'x');
        auto sink = open_log_file(logs, c.rotate);
        ASSERT_TRUE(sink);
        sink->write(logging::Level::Warn, "shell::run", "[WARN shell::run] startup failed");
        EXPECT_EQ(fs::exists(logs / "app.1.log"), c.rotated) << c.size;
        // The record adds 53 bytes: 19 for the time, a space, 32 for the line and a newline. After
        // a rotation the new file holds nothing else.
        EXPECT_EQ(fs::file_size(logs / "app.log"), (c.rotated ? 0 : c.size) + 53) << c.size;
    }
    struct stat info {};
    ::stat((logs / "app.log").c_str(), &info);
    // The last case appended to a file that the test itself had made, so this shows that an
    // existing file is narrowed too.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_FALSE(open_log_file(std::nullopt, true));
    fs::remove_all(logs);
    std::ofstream(logs) << "a file where the folder should be";
    EXPECT_FALSE(open_log_file(logs, true));
}

TEST(LogFile, LinesCarryTheLocalTime) {
    ::setenv("TZ", "Asia/Kathmandu", 1);  // +05:45, so a UTC clock would show
    ::tzset();
    const auto logs = fresh_folder("tz") / "logs";
    auto sink = open_log_file(logs, true);
    ASSERT_TRUE(sink);
    const std::time_t before = std::time(nullptr);
    sink->write(logging::Level::Warn, "shell::run", "[WARN shell::run] startup failed");
    const std::string line = slurp(logs / "app.log");
    ASSERT_TRUE(std::regex_match(line, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[WARN shell::run\] startup failed\n)")))
        << line;
    std::tm utc{};
    ::gmtime_r(&before, &utc);
    // Both times become minutes of the day; the hour stands at offset 11 of the line and the
    // minute at 14.
    const int utc_minutes = utc.tm_hour * 60 + utc.tm_min;
    const int shown = std::stoi(line.substr(11, 2)) * 60 + std::stoi(line.substr(14, 2));
    // The zone is 345 minutes ahead. Adding 1440 handles midnight: 00:10 against 18:25 is 10 -
    // 1105 = -1095, which becomes 345. Dividing by 5 accepts 345 to 349, so a minute that turns
    // between the two clock readings does no harm.
    EXPECT_EQ(((shown - utc_minutes) % 1440 + 1440) % 1440 / 5, 345 / 5) << line;
    ::unsetenv("TZ");
    ::tzset();
}

TEST(CrashNote, LocationIsScrambledTwoDigitsAByte) {
    const std::string note = crash_note_text("1.2.1", 42, "a:1:2", "boom");
    // Five location bytes make ten hex digits, hence the length of 10.
    const auto second = note.substr(note.find('\n') + 1, 10);
    EXPECT_EQ(note, "1.2.1 42\n" + second + "\nboom\n");
    EXPECT_EQ(decode_location(second), "a:1:2");
    EXPECT_NE(crash_note_text("v", 1, "x", "").find("non-string panic payload\n"), std::string::npos);
}

// Crashes a child in one of three ways and returns the note it left.
std::string crash_child(const fs::path& data, int how) {
    pid_t child = ::fork();
    if (child == 0) {
        install_crash_note(data, "1.2.1");
        if (how == 0)
            common::fatal("the current step is never spilled");
        if (how == 1)
            ::raise(SIGSEGV);
        // An exception that leaves a thread's function calls std::terminate, with no caller in
        // between that could catch it.
        std::thread([] { throw std::runtime_error("escaped"); }).join();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The failure took its ordinary course (under AddressSanitizer its own report and exit).
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return slurp(data / "last-panic.txt");
}

TEST(CrashNote, FatalStopsSignalsAndEscapedExceptionsLeaveANote) {
    const auto data = fresh_folder("crash");
    // A plain file takes the log folder's name, to show that the note does not depend on that
    // folder.
    std::ofstream(data / "logs") << "the log folder cannot be made";
    struct Case {
        int how;
        std::string location_prefix;
        std::string message;
    } cases[] = {
        {0, "", "the current step is never spilled"},
        {1, "SIGSEGV at 0x", "Segmentation fault"},
        {2, "std::terminate", "escaped"},
    };
    for (const auto& c : cases) {
        // Without this, a child that wrote nothing would pass on the note of the case before.
        fs::remove(data / "last-panic.txt");
        const std::string note = crash_child(data, c.how);
        std::istringstream lines(note);
        std::string first, second, third;
        std::getline(lines, first);
        std::getline(lines, second);
        std::getline(lines, third);
        EXPECT_TRUE(first.starts_with("1.2.1 ")) << note;
        const std::string location = decode_location(second);
        // A fatal stop reports the place of the call as file, line and column, so a pattern is
        // matched instead of a fixed line number.
        if (c.how == 0)
            EXPECT_TRUE(std::regex_match(location, std::regex(R"(.*logs_test\.cpp:\d+:\d+)"))) << location;
        else
            EXPECT_TRUE(location.starts_with(c.location_prefix)) << location;
        EXPECT_EQ(third, c.message);
    }
}

TEST(CrashNote, ANoteIsToldOnceAtTheNextStartAndStays) {
    const auto data = fresh_folder("told");
    EXPECT_FALSE(untold_crash_note(data)) << "no note";
    const std::string note = crash_child(data, 1);
    ASSERT_FALSE(note.empty());
    EXPECT_EQ(untold_crash_note(data), data / "last-panic.txt");
    mark_crash_note_told(data);
    EXPECT_FALSE(untold_crash_note(data)) << "told once";
    EXPECT_EQ(slurp(data / "last-panic.txt"), note) << "the note stays for support";
    // A later crash is a new note, told again.
    crash_child(data, 2);
    EXPECT_EQ(untold_crash_note(data), data / "last-panic.txt");

    // Also when it reads the same as the last one told: a sandbox gives every run the same pid.
    const std::string same = crash_note_text("1.2.1", 2, "a.cpp:1:2", "boom");
    for (int crash = 0; crash < 2; ++crash) {
        {
            // The inner block closes the stream, so the whole text is in the file before the
            // rename. Going through a second name gives each round a new file, as write_note does.
            std::ofstream out(data / "last-panic.txt.tmp", std::ios::binary | std::ios::trunc);
            out << same;
        }
        std::filesystem::rename(data / "last-panic.txt.tmp", data / "last-panic.txt");
        // The text is the same in both rounds, so in the second one the stamp can differ only by
        // the file's identity or time.
        EXPECT_EQ(untold_crash_note(data), data / "last-panic.txt") << crash;
        mark_crash_note_told(data);
        EXPECT_FALSE(untold_crash_note(data)) << crash;
    }
}

}  // namespace
}  // namespace shell::logs
