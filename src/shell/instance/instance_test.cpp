/*
 * Tests the hand-off at three levels: the JSON and URL conversions alone, the watcher on an inbox
 * filled by hand, and two real processes competing for the lock. For the last, second_start runs
 * this same program again with a filter and environment variables, and RunsWhenAsked turns the
 * outcome into an exit status. A watcher thread ends only after its channel is closed, so each
 * test closes the channel before joining.
 */
#include "shell/instance/instance.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

namespace shell::instance {
namespace {

using namespace std::chrono_literals;

// Empties what an earlier run left, so each test starts from a folder it alone has filled.
std::filesystem::path fresh_folder(const std::string& name) {
    auto dir = std::filesystem::path(ZVP_TEST_OUTPUT) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    return dir;
}

void put(const std::filesystem::path& path, std::string_view text) { std::ofstream(path, std::ios::binary) << text; }

// The next batch within a few seconds, so that a fault fails the test instead of hanging it.
std::optional<Paths> next_batch(InboxChannel& channel) {
    // 500 tries 10 ms apart give up after about 5 seconds.
    for (int i = 0; i < 500; ++i) {
        if (auto batch = channel.try_receive())
            return batch;
        std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
}

TEST(HandOffFile, EncodesCompactlyAndDecodesAnyArrayOfStrings) {
    EXPECT_EQ(encode_paths({}), "[]");
    EXPECT_EQ(encode_paths({"/a \"b\"\\c", std::string("\x01\b\t\n\f\r", 6), "ü"}),
              R"(["/a \"b\"\\c","\u0001\b\t\n\f\r","ü"])");
    EXPECT_EQ(decode_paths(" [\"/a\", \"/b\"]\n"), (Paths{"/a", "/b"}));
    for (const char* bad : {"{}", "[1]", "not json", "[\"a\"] x", ""})
        EXPECT_FALSE(decode_paths(bad)) << bad;
}

TEST(FileUrls, OnlyLocalFilesWithPercentEscapes) {
    // The scheme is compared with its case, so FILE: is dropped, as is the URL naming a server.
    // The byte from %FF is not UTF-8 and turns into U+FFFD, the three bytes EF BF BD.
    EXPECT_EQ(paths_from_file_urls({"file:///C:/My%20Films/a.mp4", "file://localhost/home/a%2fb%zz%4", "https://x/y",
                                    "FILE:///x", "file://server/share/x", "file:///bad%FF"}),
              (Paths{"/C:/My Films/a.mp4", "/home/a/b%zz%4", "/bad\xEF\xBF\xBD"}));
    EXPECT_EQ(paths_from_file_urls({}), Paths{});
}

TEST(InboxWatcher, DeliversOldestFirstAndSkipsWhatIsNotAHandOff) {
    const auto inbox = fresh_folder("inbox");
    // Sets the file's age explicitly, so the expected order does not depend on how fast the files
    // are written.
    auto write_at = [&](const std::string& name, std::string_view text, int seconds_ago) {
        put(inbox / name, text);
        std::filesystem::last_write_time(inbox / name, std::filesystem::file_time_type::clock::now() -
                                                           std::chrono::seconds(seconds_ago));
    };
    write_at("b.json", R"(["/second"])", 50);
    write_at("a.json", R"(["/first", "relative/dropped"])", 100);
    write_at("c.json", R"(["/tie-c"])", 10);
    // The file is written first and then given the time of c.json, so only the name can decide
    // between the two.
    std::filesystem::last_write_time(inbox / "d.json", (put(inbox / "d.json", R"(["/tie-d"])"),
                                                        std::filesystem::last_write_time(inbox / "c.json")));
    write_at("a.JSON", R"(["/no"])", 200);
    write_at(".json", R"(["/no"])", 200);
    write_at("x.part", R"(["/no"])", 200);
    write_at("object.json", R"({"paths": ["/no"]})", 300);
    // 2 MiB of text against a limit of 1 MiB.
    write_at("big.json", "[\"/" + std::string(2 << 20, 'a') + "\"]", 300);
    // Its name lacks the .json ending, so the content could only arrive through the link.
    put(inbox / "target", R"(["/no"])");
    std::filesystem::create_symlink(inbox / "target", inbox / "link.json");
    ASSERT_EQ(::mkfifo((inbox / "fifo.json").c_str(), 0600), 0);
    std::filesystem::create_directory(inbox / "folder.json");
    write_at("theirs.json", R"(["/no"])", 300);
    // Changing the owner to another user takes root rights, which this test needs to run through.
    ASSERT_EQ(::chown((inbox / "theirs.json").c_str(), 65534, 65534), 0);

    auto channel = std::make_shared<InboxChannel>();
    auto lock = platform::file_lock::try_lock_file(inbox.parent_path() / "watch.lock");
    ASSERT_TRUE(lock);
    std::thread watcher([&] { watch_inbox(inbox, std::move(*lock), channel, {.pause = 10ms}); });
    std::vector<Paths> got;
    for (int i = 0; i < 4; ++i)
        if (auto batch = next_batch(*channel))
            got.push_back(*batch);
    channel->close();
    watcher.join();
    EXPECT_EQ(got, (std::vector<Paths>{{"/first"}, {"/second"}, {"/tie-c"}, {"/tie-d"}}));
    // The folder ends in .json but outlasts the unlink. symlink_status looks at the name itself,
    // where exists on the path alone would follow a link.
    for (const char* kept : {"a.JSON", ".json", "x.part", "folder.json"})
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(inbox / kept))) << kept;
    // These are gone before the first batch arrives, because a round deletes all its files before
    // it sends anything.
    for (const char* gone : {"object.json", "big.json", "link.json", "theirs.json", "fifo.json"})
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(inbox / gone))) << gone;
    EXPECT_TRUE(platform::file_lock::try_lock_file(inbox.parent_path() / "watch.lock")) << "the watcher released it";
}

// The second start is this test program started again with only this test selected: a plain
// fork would copy a process whose other threads may hold the allocator's locks.
TEST(SecondStart, RunsWhenAsked) {
    const char* data = std::getenv("INSTANCE_TEST_DATA");
    if (!data)
        GTEST_SKIP() << "only as the second start of another test";
    Paths paths;
    for (int i = 0;; ++i) {
        const char* p = std::getenv(("INSTANCE_TEST_PATH" + std::to_string(i)).c_str());
        if (!p)
            break;
        paths.emplace_back(p);
    }
    // Set by second_start along with the data folder; atoi needs it to be there.
    const auto wait = std::chrono::milliseconds(std::atoi(std::getenv("INSTANCE_TEST_WAIT_MS")));
    ::chdir(data);
    // The working folder is now the data folder, so the relative paths come out below it.
    auto outcome = check_single_instance(std::filesystem::path(data), paths, {.wait = wait, .step = 20ms});
    // Leaves at once, so no test report or exit handler can change the status: 0 handed over, 1
    // without the lock, 2 holding it.
    std::_Exit(std::holds_alternative<HandedOver>(outcome) ? 0 : std::holds_alternative<WithoutLock>(outcome) ? 1 : 2);
}

// Returns the exit status of the second start, or 127 if the program could not be run. The child
// gets only the variables built here.
int second_start(const std::filesystem::path& data, const Paths& paths, std::chrono::milliseconds wait) {
    std::vector<std::string> env = {"INSTANCE_TEST_DATA=" + data.string(),
                                    "INSTANCE_TEST_WAIT_MS=" + std::to_string(wait.count())};
    for (std::size_t i = 0; i < paths.size(); ++i)
        env.push_back("INSTANCE_TEST_PATH" + std::to_string(i) + "=" + paths[i]);
    // These point into the strings of env, which must not grow or change from here on. All of it
    // is built before the fork, so the child only has to call execve.
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=SecondStart.RunsWhenAsked";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = ::fork();
    if (child == 0) {
        ::execve(self.c_str(), argv, envp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WEXITSTATUS(status);
}

TEST(SingleInstance, ASecondStartHandsItsPathsToTheFirst) {
    const auto data = fresh_folder("data");
    auto first = check_single_instance(data, {});
    ASSERT_TRUE(std::holds_alternative<HoldsLock>(first));
    auto& held = std::get<HoldsLock>(first);
    EXPECT_EQ(held.inbox, data / "inbox");

    auto channel = std::make_shared<InboxChannel>();
    std::thread watcher([&] { watch_inbox(held.inbox, std::move(held.lock), channel, {.pause = 20ms}); });
    EXPECT_EQ(second_start(data, {"one.mp4", "sub/two.mov"}, 3000ms), 0);
    EXPECT_EQ(next_batch(*channel), (Paths{(data / "one.mp4").string(), (data / "sub/two.mov").string()}));
    // A start without paths still delivers a batch, an empty one, which differs from no batch at
    // all.
    EXPECT_EQ(second_start(data, {}, 3000ms), 0);
    EXPECT_EQ(next_batch(*channel), Paths{});
    channel->close();
    watcher.join();
}

TEST(SingleInstance, NobodyTakingTheFileMeansOpeningThePathsHere) {
    const auto data = fresh_folder("stuck");
    // No watcher runs here, but the lock stays held while this variable lives. The second start
    // waits its 200 ms, deletes its own file and ends with 1.
    auto first = check_single_instance(data, {});
    ASSERT_TRUE(std::holds_alternative<HoldsLock>(first));
    EXPECT_EQ(second_start(data, {"/a"}, 200ms), 1);
    EXPECT_TRUE(std::filesystem::is_empty(data / "inbox")) << "the second start took its file back";

    // A linked inbox is not ours: no lock at all.
    const auto other = fresh_folder("linked");
    std::filesystem::create_directory_symlink(data / "inbox", other / "inbox");
    EXPECT_TRUE(std::holds_alternative<WithoutLock>(check_single_instance(other, {})));
    EXPECT_TRUE(std::holds_alternative<WithoutLock>(check_single_instance(std::nullopt, {})));
}

}  // namespace
}  // namespace shell::instance
