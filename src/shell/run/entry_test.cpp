/*
 * Checks how the program starts, shares work between processes and ends, first through choose_mode
 * alone and then by running the built program as child processes. The Editors fixture gives a test
 * an empty home, and points the environment and working directory there before a child is started.
 * The tests see into a child through its exit status, its output, the files under its data folder
 * and above all its log, which they poll to learn that a step has happened. Signals go only after
 * such a log line, since an earlier one could hit a program still starting. Told adds runs driven
 * by a script of steps, where the program itself waits for the messages.
 */
#include "shell/run/entry.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "muxling/test_client.h"
#include "platform/test_watchdog/watchdog.h"

namespace shell::run {
namespace {

// As long as the test run gives a program: under load a step may take long, and one that never
// comes is stopped, and named, by the run's watchdog.
const int kPatience = static_cast<int>(platform::test_watchdog::run_limit().count());

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using muxling::testing::Child;

TEST(CommandLine, ModesByTheArgumentsAlone) {
    // The rows fix the precedence: "--mcp" counts only in first place, so {"a.ztav", "--mcp"}
    // opens two paths, while "--selftest" counts after "a" too and drops that path. An empty
    // report argument gives no report, the same as none at all, and an unknown switch such as
    // "--help" is kept as a path.
    struct Case {
        std::vector<const char*> args;
        Mode mode;
        std::optional<std::string> report;
        std::vector<std::string> paths;
    } cases[] = {
        {{"--mcp", "a.ztav"}, Mode::Mcp, {}, {}},
        {{"a.ztav", "--mcp"}, Mode::Editor, {}, {"a.ztav", "--mcp"}},
        {{"a", "--selftest", "out.txt"}, Mode::SelfTest, "out.txt", {}},
        {{"--selftest"}, Mode::SelfTest, {}, {}},
        {{"--selftest", ""}, Mode::SelfTest, {}, {}},
        {{"--help", "b c"}, Mode::Editor, {}, {"--help", "b c"}},
        {{}, Mode::Editor, {}, {}},
    };
    for (const auto& c : cases) {
        const CommandLine line = choose_mode(c.args);
        EXPECT_EQ(line.mode, c.mode);
        EXPECT_EQ(line.report, c.report);
        EXPECT_EQ(line.paths, c.paths);
    }
}

// One editor process in a fresh home of its own.
class Editors : public ::testing::Test {
protected:
    // The folder is named after the test and emptied first, so a log or recovery folder from an
    // earlier run cannot satisfy a wait or fail a check.
    void SetUp() override {
        home_ = fs::path(ZVP_TEST_OUTPUT) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(home_);
        fs::create_directories(home_ / "tmp");
        fs::create_directories(home_ / "work");
        ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        ::setenv("TMPDIR", (home_ / "tmp").c_str(), 1);
        ::setenv("QUILLET_LOG", "info", 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("TAVEL_TEST_FAILING_LOADER");
        // Relative arguments are resolved against this folder: "one.mp4" is expected in the log as
        // work/one.mp4 under the home.
        fs::current_path(home_ / "work");
    }
    // Must agree with the XDG_DATA_HOME set in SetUp, or the tests would look beside what the
    // program writes.
    fs::path data() const { return home_ / "data" / "com.zorvik.tavel"; }
    // Reads the whole file anew at every call. A log not yet created gives an empty string, so
    // callers may poll before the program has written anything.
    std::string log() const {
        std::ifstream in(data() / "logs" / "app.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Waits until the log holds the pattern `count` times.
    bool wait_for_log(const std::string& pattern, int count = 1,
                      std::chrono::milliseconds within = platform::test_watchdog::run_limit()) {
        const std::regex re(pattern);
        const auto deadline = std::chrono::steady_clock::now() + within;
        // The file is polled because the writer is another process; 50 ms between reads keeps the
        // wait from taking the processor the program needs.
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string text = log();
            // Counts matches in the whole log, lines of earlier programs in the same home
            // included: a test that starts a second editor asks for "window open" twice, as once
            // would be met by the first editor's line. More matches than asked for also pass.
            if (std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()) >= count)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    std::vector<std::string> opened() const {
        std::vector<std::string> out;
        // Kept in a variable because the regex iterators point into it; log() passed directly
        // would leave them dangling.
        const std::string text = log();
        // The dot stops at a line end, so the group is the rest of one log line: the path, spaces
        // included.
        const std::regex re(R"(\[INFO shell::run\] open (.*))");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1]);
        return out;
    }
    fs::path home_;
};

TEST_F(Editors, TheSelfTestRunsItsSevenChecksWithoutAWindow) {
    const fs::path report = home_ / "report.txt";
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the program starts.
    std::ofstream(report) << "an older report that is replaced, not appended to";
    // The "x" in front shows with the real program that the switch need not come first.
    Child selftest(ZVP_PROGRAM, {"x", "--selftest", report.string()});
    const auto end = selftest.wait(900'000);
    EXPECT_EQ(end.status, 0) << selftest.output() << selftest.errors();
    std::ifstream in(report);
    const std::string written((std::istreambuf_iterator<char>(in)), {});
    // The report and the standard output must be the same text, which also shows that nothing of
    // the older report is left.
    EXPECT_EQ(written, selftest.output());
    EXPECT_TRUE(written.starts_with("Zorvik Video Pro 1.2.1 self-test on linux x86_64\n")) << written;
    EXPECT_TRUE(written.ends_with("7 of 7 checks passed\n")) << written;
    EXPECT_FALSE(fs::exists(data() / "logs")) << "the self-test writes no log";
    for (const auto& entry : fs::directory_iterator(home_ / "tmp"))
        ADD_FAILURE() << "a check left its folder: " << entry.path();
}

TEST_F(Editors, OtherModesAndTheVersionAnswerAtOnce) {
    Child version(ZVP_PROGRAM, {"--version"});
    EXPECT_EQ(version.wait().status, 0);
    EXPECT_EQ(version.output(), "Zorvik Video Pro 1.2.1\n");
    // The assistant's server: input that ends before initialize is status 1, and nothing is said.
    Child mcp(ZVP_PROGRAM, {"--mcp"});
    mcp.close_input();
    EXPECT_EQ(mcp.wait().status, 1);
    EXPECT_EQ(mcp.output(), "");
    EXPECT_EQ(mcp.errors(), "");
    EXPECT_FALSE(fs::exists(data() / "logs")) << "those modes write no log";
}

TEST_F(Editors, ASecondStartHandsItsPathsToTheFirstAndQuitsCleanly) {
    // The first must be up before the second starts, or the two would race for which one takes the
    // paths.
    Child first(ZVP_PROGRAM, {"/first/a.ztav"});
    ASSERT_TRUE(wait_for_log("window open")) << log() << first.errors();
    Child second(ZVP_PROGRAM, {"one.mp4", "sub/two.mov"});
    EXPECT_EQ(second.wait(kPatience).status, 0);
    // A start without paths also hands over and ends with 0, and must add no open line to the list
    // compared below.
    Child empty(ZVP_PROGRAM, {});
    EXPECT_EQ(empty.wait(kPatience).status, 0);
    // Waits for the last path handed over; the second has already quit, but the first logs the
    // paths in its own time.
    ASSERT_TRUE(wait_for_log(R"(open .*two\.mov)"));
    const std::string work = (home_ / "work").string();
    EXPECT_EQ(opened(), (std::vector<std::string>{"/first/a.ztav", work + "/one.mp4", work + "/sub/two.mov"}));

    // Checked while the first still runs, so that the empty folder after the quit means its
    // session was removed and not that none was ever made.
    ASSERT_EQ(fs::is_directory(data() / "recovery"), true);
    ::kill(first.pid(), SIGTERM);
    EXPECT_EQ(first.wait(kPatience).status, 0);
    EXPECT_TRUE(fs::is_empty(data() / "recovery")) << "no session folder of this run is left";
    EXPECT_TRUE(fs::exists(data() / "window.json"));

    // The placement comes back.
    std::smatch at;
    // The match points into this string, so it has to outlive the use of at[1] further down.
    const std::string before = log();
    ASSERT_TRUE(std::regex_search(before, at, std::regex(R"(window open at (\S+ \S+))")));
    Child again(ZVP_PROGRAM, {});
    ASSERT_TRUE(wait_for_log("window open", 2));
    const std::string after = log();
    // The first and the last place of the same placement text differ only when it was logged
    // twice, that is, when the new window opened where the old one stood.
    EXPECT_NE(after.rfind("window open at " + at[1].str()), after.find("window open at " + at[1].str()));
    ::kill(again.pid(), SIGINT);
    EXPECT_EQ(again.wait(kPatience).status, 0);
}

// One second of 48 kHz mono silence as a WAV file.
void write_silent_wav(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    // Writes the bytes as they lie in memory. WAV numbers are little-endian, so this holds on
    // little-endian machines such as x86_64.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // 48000 samples of 2 bytes each make 96000 bytes.
    const uint32_t bytes = 48000 * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, with the samples 96036.
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    // The format chunk has 16 bytes: PCM, one channel, 48000 samples a second, 96000 bytes a
    // second, 2 bytes a sample frame, 16 bits a sample.
    u32(16);
    u16(1);
    u16(1);
    u32(48000);
    u32(48000 * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(bytes);
    const std::string silence(bytes, '\0');
    out.write(silence.data(), bytes);
}

// A session or service manager ends the program with SIGTERM or SIGHUP and kills it soon after:
// the unsaved work goes into the recovery journals and the program ends without a prompt, and
// the next start offers the work back.
TEST_F(Editors, TermAndHangUpKeepTheUnsavedWorkAndQuitWithoutAsking) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGHUP");
        // Without this the second pass would find the log lines of the first and send its signal
        // too early, and the old journals would pass for new ones.
        fs::remove_all(home_ / "data");
        write_silent_wav(home_ / "work" / "tone.wav");
        Child editor(ZVP_PROGRAM, {"tone.wav"});
        ASSERT_TRUE(wait_for_log("window open")) << log() << editor.errors();
        // The import makes the new project's first change.
        ASSERT_TRUE(wait_for_log(R"(open .*tone\.wav)")) << log();
        // The log line tells that the file was opened, and no line waited for here tells that the
        // change is in a journal, so the program is given some time.
        std::this_thread::sleep_for(1500ms);
        ::kill(editor.pid(), signal);
        const auto end = editor.wait(kPatience);
        EXPECT_EQ(end.status, 0) << "the program waited on a prompt: " << end.timed_out << " " << end.signal.value_or(0)
                                 << editor.errors() << log();
        ASSERT_TRUE(fs::is_directory(data() / "recovery"));
        // The reverse of the clean quit above, where nothing was unsaved and the folder had to be
        // empty.
        EXPECT_FALSE(fs::is_empty(data() / "recovery")) << "the unsaved work was not kept";

        Child again(ZVP_PROGRAM, {});
        EXPECT_TRUE(wait_for_log("recoverable ")) << log();
        // Twice, because this start writes to the same log as the editor that was ended.
        ASSERT_TRUE(wait_for_log("window open", 2)) << log();
        ::kill(again.pid(), SIGTERM);
        const auto second = again.wait(kPatience);
        EXPECT_EQ(second.status, 0) << second.timed_out << " " << second.signal.value_or(0) << again.errors();
    }
}

TEST_F(Editors, TheDemoSwitchOpensTheDemoAfterTheFilesNamed) {
    Child editor(ZVP_PROGRAM, {"--demo", "/named/a.ztav"});
    ASSERT_TRUE(wait_for_log("the demo project is asked for")) << log() << editor.errors();
    const std::string text = log();
    // A missing open line fails here too: find then gives npos, which is larger than any position.
    EXPECT_LT(text.find("open /named/a.ztav"), text.find("the demo project is asked for"));
    EXPECT_EQ(opened(), std::vector<std::string>{"/named/a.ztav"}) << "the switch is no file to open";
    const fs::path demo = data() / "Demo" / "Aurora Trip" / "Aurora Trip.ztav";
    // The demo goes to the front of the recent list once it opens.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    std::string recent;
    // The list is read again from the start each time; a file that is missing or half written just
    // leads to another round, for at most 60 s.
    while (std::chrono::steady_clock::now() < deadline && recent.find("Aurora Trip.ztav") == std::string::npos) {
        std::this_thread::sleep_for(100ms);
        std::ifstream in(data() / "recent.json");
        recent.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(recent.find("Aurora Trip.ztav"), std::string::npos) << recent << log();
    EXPECT_TRUE(fs::is_regular_file(demo));
    ::kill(editor.pid(), SIGTERM);
    EXPECT_EQ(editor.wait(kPatience).status, 0);
}

TEST_F(Editors, WhenTheFirstDoesNotAnswerTheSecondOpensThePathsItself) {
    Child first(ZVP_PROGRAM, {});
    ASSERT_TRUE(wait_for_log("window open"));
    ::kill(first.pid(), SIGSTOP);
    // The stopped first is still alive but cannot answer, so this start has to give up on it and
    // go on as an editor.
    Child second(ZVP_PROGRAM, {"/late/x.ztav"});
    ASSERT_TRUE(wait_for_log(R"(open /late/x\.ztav)")) << log();
    // Looked at while the first is still stopped, so it cannot be the first that emptied the
    // folder.
    EXPECT_TRUE(fs::is_empty(data() / "inbox"));
    ::kill(second.pid(), SIGTERM);
    EXPECT_EQ(second.wait(kPatience).status, 0);
    ::kill(first.pid(), SIGCONT);
    ::kill(first.pid(), SIGTERM);
    // The first can end only after SIGCONT: a stopped process does not act on SIGTERM until it
    // runs again.
    EXPECT_EQ(first.wait(kPatience).status, 0);
}

TEST_F(Editors, AFailingSettingsLoaderEndsTheStartWithStatusOne) {
    ::setenv("TAVEL_TEST_FAILING_LOADER", "1", 1);
    Child child(ZVP_PROGRAM, {});
    EXPECT_EQ(child.wait(kPatience).status, 1);
    // The log is already on when the loader fails, so the failure can be found there and not only
    // in the status.
    EXPECT_NE(log().find("[ERROR shell::run] startup failed"), std::string::npos) << log();
    ::unsetenv("TAVEL_TEST_FAILING_LOADER");
}

// What the user is told at start and at a change about settings that cannot be read or kept,
// with the real program and a script of steps.
class Told : public Editors {
protected:
    // Runs the program over the script; its status, its error stream on failure.
    void run_script(const std::string& steps) {
        const fs::path script = home_ / "steps.txt";
        std::ofstream(script) << steps;
        Child editor(ZVP_PROGRAM, {"--test-script", script.string()});
        const auto end = editor.wait(kPatience);
        // The messages are not compared here: the script's waits are carried out by the program,
        // and its status is what the test learns of them.
        EXPECT_EQ(end.status, 0) << editor.errors();
    }
};

TEST_F(Told, ASettingsFileThatIsNotJsonIsKeptAsideAndTheUserIsToldOnce) {
    // The data folder is a link to a folder of the user's own elsewhere: followed, not refused.
    fs::create_directories(home_ / "synced");
    // Only the parent is made, since the data folder itself has to be the link.
    fs::create_directories(data().parent_path());
    fs::create_directory_symlink(home_ / "synced", data());
    std::ofstream(data() / "preferences.json") << "appearance = dark";
    const fs::path kept = data() / "preferences.json.damaged";
    run_script("wait toast Your settings could not be read and were reset; the old file is kept as " + kept.string() +
               ".\nquit\n");
    std::ifstream in(kept);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "appearance = dark");
    EXPECT_TRUE(fs::is_symlink(data()));
    EXPECT_TRUE(fs::exists(home_ / "synced" / "logs" / "app.log")) << "the log is on through the link";
    EXPECT_TRUE(fs::is_directory(home_ / "synced" / "recovery")) << "recovery is on through the link";
    EXPECT_EQ(log().find("no single instance"), std::string::npos) << log();
}

TEST_F(Told, ACrashNoteIsToldAtTheNextStartAndAChangeThatCannotBeSavedSaysWhy) {
    fs::create_directories(data());
    std::ofstream(data() / "last-panic.txt") << "1.2.1 4242\n00\nboom\n";
    std::ofstream(data() / "preferences.json") << R"({"appearance": "dark", "welcomed": true})";
    // Replaces all permissions, so the file can be read at the start but not written when the
    // script changes the appearance.
    fs::permissions(data() / "preferences.json", fs::perms::owner_read);
    run_script("wait toast Zorvik Video Pro closed unexpectedly the last time it ran. A note about it is kept for "
               "support in " + (data() / "last-panic.txt").string() + ".\n"
               "action shell::SetAppearance\n"
               "wait toast Your settings could not be saved: the file is read-only. Saving is tried again at your next "
               "change.\n"
               "quit\n");
    EXPECT_TRUE(fs::exists(data() / "last-panic.txt")) << "the note stays for support";
    // The note itself stays, so that it was told shows in a second file beside it.
    EXPECT_TRUE(fs::exists(data() / "last-panic.told"));
}

TEST_F(Told, ASettingsLinkToAFileThatIsNotSettingsIsNeverWrittenThrough) {
    fs::create_directories(data());
    const fs::path notes = home_ / "notes.txt";
    std::ofstream(notes) << "my own notes";
    fs::create_symlink(notes, data() / "preferences.json");
    // The action after the message changes a setting, so the program has a reason to save; a save
    // through the link would overwrite the notes checked below.
    run_script("wait toast Your settings could not be read and were reset. " + (data() / "preferences.json").string() +
               " led to " + notes.string() + ", which is left as it was; a copy of it is kept as " +
               (data() / "preferences.json.damaged").string() + ", and your settings now get a file of their own.\n"
               "action tavel::ToggleSnap\n"
               "quit\n");
    std::ifstream in(notes);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "my own notes");
    EXPECT_FALSE(fs::is_symlink(data() / "preferences.json"));
    EXPECT_TRUE(fs::is_regular_file(data() / "preferences.json"));
}

TEST_F(Told, ADataFolderLinkedToAFolderAnyoneMayWriteToIsRefusedVisibly) {
    fs::create_directories(home_ / "open");
    // Writing is open to everyone here, unlike the linked folder in the earlier test, which is
    // accepted.
    fs::permissions(home_ / "open", fs::perms::all);
    fs::create_directories(data().parent_path());
    fs::create_directory_symlink(home_ / "open", data());
    run_script("wait toast The data folder cannot be used: the data folder could be changed by others. Until this is "
               "fixed, settings are not saved and unsaved work is not kept.\nquit\n");
    EXPECT_FALSE(fs::exists(home_ / "open" / "recovery"));
}

}  // namespace
}  // namespace shell::run
