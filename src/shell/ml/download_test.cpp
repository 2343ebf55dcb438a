/*
 * The tests run download_model_file and the download job against a loopback HTTPS server and judge
 * them by the returned error, the files on disk, the progress values and the server's request log.
 * A test publishes bytes under the server's root, then fetches through a base URL whose first path
 * part, such as "ok" or "stall", selects how the server answers. The server and its log are shared
 * between tests, so the fixture clears the log before a test and the tests use different model
 * names. The test authority is set before a test and taken back after it.
 */
#include "shell/ml/download.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <latch>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/http/http_client.h"
#include "platform/test_tools/https_server.h"
#include "platform/test_tools/tool_run.h"
#include "shell/ml/model_files.h"
#include "shell/ml/test_support.h"

namespace shell::ml {
namespace {

using namespace testing;
using Kind = ModelError::Kind;
namespace fs = std::filesystem;
using platform::test_tools::run_tool;

// Binary mode keeps the bytes exact for comparison. A file that can't be opened gives an empty
// string, so a missing file shows up as a failed comparison and not as an exception.
std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Progress as a job would see it, with a stop asked for after a number of reports.
class Progress final : public jobs::ProgressSink {
  public:
    // A negative stop_after never stops. The check comes after the value is stored, so 3 stops on
    // the third report, and 0 acts like 1: neither stops anything until a first report arrives.
    explicit Progress(int stop_after = -1) : stop_after_(stop_after) {}
    void set_progress(float fraction) override {
        values.push_back(fraction);
        if (stop_after_ >= 0 && static_cast<int>(values.size()) >= stop_after_) {
            cancelled = true;
        }
    }
    bool is_cancelled() const override { return cancelled; }

    // Not guarded by a lock: a sink belongs to one download, and the tests read the values after
    // that download has returned.
    std::vector<float> values;
    // Atomic because a test may set it from a second thread while the download polls is_cancelled.
    std::atomic<bool> cancelled{false};

  private:
    int stop_after_;
};

// The test's own authority and a loopback HTTPS server that trusts nothing else.
using Server = platform::test_tools::HttpsServer;

class Download : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a server that could not
        // start is reported with its reason and not as a row of network errors.
        ASSERT_TRUE(server().problem().empty()) << server().problem();
        platform::http::set_test_ca_file(server().ca());
        // The folder has to be set before fetch or partial_files is called, as both work on dir.
        dir = fresh_folder("models");
        server().clear_requests();
    }
    void TearDown() override { platform::http::set_test_ca_file(std::nullopt); }

    static Server& server() { return Server::get(fs::path(ZVP_TEST_OUTPUT) / "https-server"); }

    // Publishes the model's files on the server under name/version/file.
    void publish(const Model& model, std::initializer_list<std::string_view> contents) {
        // Contents pair with model.file by position, and the index is not checked, so pass no more
        // contents than the model has files. The model's listed size and checksum stay as they
        // are, which lets a test publish bytes that do not match them.
        size_t i = 0;
        for (std::string_view content : contents) {
            write_bytes(server().root() / model.name / model.version / model.file[i++].name, content);
        }
    }

    // The mode becomes the start of the URL path. With no list given, the model stands alone in
    // it, so a model that needs another must be passed together with a list that holds both.
    std::expected<void, ModelError> fetch(const Model& model, std::string_view mode, Progress& progress,
                                          const std::vector<Model>& models = {}) {
        auto agent = update::make_web_agent("Zorvik/1.2.1 models", false);
        std::vector<Model> list = models.empty() ? std::vector{model} : models;
        return download_model_file(dir, server().base(mode), model, list, agent, progress);
    }

    // The directory iterator throws when .partial does not exist, so call this only after a
    // download that has created it.
    std::vector<fs::path> partial_files() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir / ".partial")) {
            files.push_back(entry.path());
        }
        return files;
    }

    fs::path dir;
};

TEST_F(Download, FetchesChecksAndInstalls) {
    std::string content(200'000, 'z');
    // One odd byte makes the content sensitive to order: in a run of equal letters, swapped blocks
    // would go unnoticed.
    content[123] = 'q';
    Model model = model_of("dl-ok", {content});
    publish(model, {content});
    Progress progress;
    auto done = fetch(model, "ok", progress);
    ASSERT_TRUE(done.has_value()) << to_string(done.error());
    fs::path place = installed_place(dir, model, model.file[0]);
    EXPECT_EQ(read_text(place), content);
    EXPECT_TRUE(partial_files().empty());
    EXPECT_EQ(progress.values.back(), 1.0f);
    // Equal neighbours count as sorted, so progress may repeat a value but must not fall.
    EXPECT_TRUE(std::is_sorted(progress.values.begin(), progress.values.end()));
    // The mask leaves just the nine permission bits, which must be 0700: no one but the owner may
    // list or enter the models folder.
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all);
    // Installed now: nothing is fetched, the progress still ends at 1.
    server().clear_requests();
    Progress again;
    EXPECT_TRUE(fetch(model, "ok", again).has_value());
    EXPECT_TRUE(server().requests().empty());
    EXPECT_EQ(again.values, std::vector{1.0f});
}

// Each case breaks one thing and expects three results: the error, no file left in .partial and no
// file in the installed place.
TEST_F(Download, FailuresGiveTheirErrorsAndLeaveNoUnfinishedFile) {
    const std::string content(100'000, 'c');
    using Cause = ModelError::Cause;
    struct Case {
        std::string name;
        std::string mode;
        // Added to the real size to get the listed one: with -1, a file of 100,000 bytes is listed
        // as 99,999, so the server sends one byte too many.
        int64_t size_change;  // listed size against the published one
        bool wrong_byte;
        // Compared as a prefix, because the words after "network: " come from the network layer
        // and are not fixed here.
        std::string error;
        Cause cause;
    };
    const std::vector<Case> cases = {
        {"one byte longer than listed", "ok", -1, false, "the model file f0 does not match its checksum", Cause::Mismatch},
        {"one byte shorter than listed", "ok", +1, false, "the model file f0 does not match its checksum", Cause::Mismatch},
        {"one wrong byte", "ok", 0, true, "the model file f0 does not match its checksum", Cause::Mismatch},
        {"not found", "status/404", 0, false, "download: the server answered 404", Cause::Refused},
        {"server error", "status/500", 0, false, "download: the server answered 500", Cause::Refused},
        {"partial content", "status/206", 0, false, "download: the server answered 206", Cause::Refused},
        {"not modified", "status/304", 0, false, "download: the server answered 304", Cause::Refused},
        {"body cut off", "cut", 0, false, "download: network: ", Cause::Cut},
        {"redirect to plain HTTP", "redirect", 0, false, "download: network: ", Cause::Refused},
    };
    for (const Case& c : cases) {
        // The case's index in the vector makes the name, dl-0, dl-1 and so on, so no case can find
        // a file that another one published or installed.
        Model model = model_of("dl-" + std::to_string(&c - cases.data()), {content});
        std::string published = content;
        if (c.wrong_byte) {
            // The length stays the same, so only the checksum can catch this case.
            published[50'000] = 'X';
        }
        publish(model, {published});
        // Changed after model_of has built the entry, so the listed checksum still belongs to the
        // full content. The sum is done in signed numbers so that -1 subtracts.
        model.file[0].size = static_cast<uint64_t>(static_cast<int64_t>(content.size()) + c.size_change);
        Progress progress;
        auto done = fetch(model, c.mode, progress);
        ASSERT_FALSE(done.has_value()) << c.name;
        EXPECT_TRUE(to_string(done.error()).starts_with(c.error)) << c.name << ": " << to_string(done.error());
        // Checked on its own, since comparing two ModelErrors leaves the cause out.
        EXPECT_EQ(done.error().cause, c.cause) << c.name;
        EXPECT_TRUE(partial_files().empty()) << c.name;
        EXPECT_FALSE(fs::exists(installed_place(dir, model, model.file[0]))) << c.name;
    }
}

TEST_F(Download, OnlyHttpsIsFetched) {
    Model model = model_of("dl-plain", {"abc"});
    publish(model, {"abc"});
    auto agent = update::make_web_agent("Zorvik/1.2.1 models", false);
    // The second base points at the running server and differs from a working one by its
    // upper-case scheme, so the scheme is matched exactly as lower-case "https". The empty request
    // log then shows that the refusal comes before any contact.
    for (std::string base : {std::string("http://127.0.0.1:1"), fmt::format("HTTPS://127.0.0.1:{}/ok", server().port())}) {
        Progress progress;
        auto done = download_model_file(dir, base, model, {model}, agent, progress);
        EXPECT_EQ(done.error(), ModelError::of(Kind::Download, "an update file is not offered over HTTPS")) << base;
    }
    EXPECT_TRUE(server().requests().empty());
    // A redirect to plain HTTP is not followed.
    Progress progress;
    auto redirected = fetch(model, "redirect", progress);
    ASSERT_FALSE(redirected.has_value());
    EXPECT_TRUE(to_string(redirected.error()).starts_with("download: network: ")) << to_string(redirected.error());
    // The one request is the one answered with the redirect.
    EXPECT_EQ(server().requests().size(), 1u);
    EXPECT_FALSE(fs::exists(installed_place(dir, model, model.file[0])));
}

TEST_F(Download, APlaceholderFileIsNeverFetched) {
    Model model = model_of("dl-stand-in", {"stand-in"});
    model.file[0].placeholder = true;
    // The file is published in full, so a missing file can't be the cause of the error: the
    // placeholder flag alone stops the fetch.
    publish(model, {"stand-in"});
    Progress progress;
    EXPECT_EQ(fetch(model, "ok", progress).error(),
              ModelError::of(Kind::Unavailable, "the model is not available in this build"));
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(Download, AStopEndsAStalledTransferAtOnceAndLeavesNothing) {
    std::string content(300'000, 's');
    Model model = model_of("dl-stalled", {content});
    publish(model, {content});
    Progress progress;
    // The stop comes from outside the download, 300 ms in, because a stalled transfer makes no
    // progress reports that could trigger it.
    std::thread stop([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        progress.cancelled = true;
    });
    const auto began = std::chrono::steady_clock::now();
    auto done = fetch(model, "stall", progress);
    // Taken before the join, so the time covers the download alone.
    const auto took = std::chrono::steady_clock::now() - began;
    // Must come before the test ends, as destroying a thread that is still joinable terminates the
    // program.
    stop.join();
    EXPECT_EQ(done.error(), ModelError::cancelled());
    // The server sends nothing for a minute: the stop is seen while waiting, not at the next block.
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_TRUE(partial_files().empty());
    EXPECT_FALSE(fs::exists(installed_place(dir, model, model.file[0])));
}

TEST_F(Download, NoServerToReachIsNoConnection) {
    Model model = model_of("dl-nobody", {"abc"});
    auto agent = update::make_web_agent("Zorvik/1.2.1 models", false);
    Progress progress;
    // The test relies on nothing listening on port 1 of the loopback address, so the connection
    // itself fails and no certificate is ever looked at.
    auto done = download_model_file(dir, "https://127.0.0.1:1", model, {model}, agent, progress);
    ASSERT_FALSE(done.has_value());
    EXPECT_EQ(done.error().kind, Kind::Download);
    EXPECT_EQ(done.error().cause, ModelError::Cause::NoConnection) << to_string(done.error());
}

TEST_F(Download, AServerTheSystemDoesNotTrustIsANetworkError) {
    // Undoes what SetUp did: the server still answers, but its certificate now has no known
    // issuer. That is why the cause is Insecure and not NoConnection.
    platform::http::set_test_ca_file(std::nullopt);
    Model model = model_of("dl-untrusted", {"abc"});
    publish(model, {"abc"});
    Progress progress;
    auto done = fetch(model, "ok", progress);
    ASSERT_FALSE(done.has_value());
    EXPECT_TRUE(to_string(done.error()).starts_with("download: network: ")) << to_string(done.error());
    EXPECT_EQ(done.error().cause, ModelError::Cause::Insecure);
}

TEST_F(Download, TheSecondOfThreeFailingKeepsTheFirst) {
    Model model = model_of("dl-three", {"first file", "second file", "third file"});
    // "SECOND FILE" is as long as "second file", so the size fits and the checksum has to find the
    // damage.
    publish(model, {"first file", "SECOND FILE", "third file"});
    Progress progress;
    EXPECT_EQ(fetch(model, "ok", progress).error(), ModelError::of(Kind::Damaged, "f1"));
    EXPECT_TRUE(fs::exists(installed_place(dir, model, model.file[0])));
    EXPECT_FALSE(fs::exists(installed_place(dir, model, model.file[1])));
    // The sizes are 10, 11 and 10 bytes. The last 10 of the 31 are never fetched, so the progress
    // can't have reached 1.
    EXPECT_LT(progress.values.back(), 1.0f);
    EXPECT_TRUE(partial_files().empty());
    // The first file is trusted as checked; the next download fetches only the others.
    publish(model, {"first file", "second file", "third file"});
    server().clear_requests();
    Progress again;
    ASSERT_TRUE(fetch(model, "ok", again).has_value());
    // The log holds mode, model name, version and file name. There is no line for f0, and f1 comes
    // before f2, in the model's own order.
    EXPECT_EQ(server().requests(), (std::vector<std::string>{"/ok/dl-three-files/1/f1", "/ok/dl-three-files/1/f2"}));
    EXPECT_TRUE(verify_model(dir, model).has_value());
}

TEST_F(Download, NeededModelFirstOverTheSumOfBoth) {
    Model runtime = model_of("dl-runtime", {std::string(30'000, 'r')});
    Model people = model_of("dl-people", {std::string(10'000, 'p')});
    // The link is by id: model_of("dl-runtime") gives the id "dl-runtime" and the folder name
    // "dl-runtime-files", as the request paths below show.
    people.needs = "dl-runtime";
    publish(runtime, {std::string(30'000, 'r')});
    publish(people, {std::string(10'000, 'p')});
    Progress progress;
    ASSERT_TRUE(fetch(people, "ok", progress, {runtime, people}).has_value());
    EXPECT_EQ(server().requests(),
              (std::vector<std::string>{"/ok/dl-runtime-files/1/f0", "/ok/dl-people-files/1/f0"}));
    // The needed model's file ends at three quarters of the whole.
    EXPECT_NE(std::find(progress.values.begin(), progress.values.end(), 0.75f), progress.values.end());
    EXPECT_EQ(progress.values.back(), 1.0f);
}

TEST_F(Download, AStopMidFileLeavesEarlierFilesInstalled) {
    std::string big(2'000'000, 'b');
    Model model = model_of("dl-stop", {"small", big});
    publish(model, {"small", big});
    Progress progress(3);  // stops on the third block report
    EXPECT_EQ(fetch(model, "slow", progress).error(), ModelError::cancelled());
    // The small file was complete before the stop, and a stop does not take back what is already
    // installed.
    EXPECT_TRUE(fs::exists(installed_place(dir, model, model.file[0])));
    EXPECT_FALSE(fs::exists(installed_place(dir, model, model.file[1])));
    EXPECT_TRUE(partial_files().empty());
    Progress stopped(0);
    // Set by hand because stop_after acts only inside set_progress, and this download has to find
    // the stop before its first report.
    stopped.cancelled = true;
    EXPECT_EQ(fetch(model, "slow", stopped).error(), ModelError::cancelled());
}

TEST_F(Download, AStaleUnfinishedFileOfThisProcessIsReplaced) {
    Model model = model_of("dl-stale", {"fresh"});
    publish(model, {"fresh"});
    // An unfinished file's name joins model name, version and file name with the process id. The
    // download clears away the one with its own id.
    fs::path own = dir / ".partial" / fmt::format("dl-stale-files-1-f0.{}.part", ::getpid());
    fs::path other = dir / ".partial" / "dl-stale-files-1-f0.1.part";
    write_bytes(own, "stale leftovers");
    write_bytes(other, "another process");
    Progress progress;
    ASSERT_TRUE(fetch(model, "ok", progress).has_value());
    EXPECT_FALSE(fs::exists(own));
    // A name with another process id may belong to a download still running there, so it must
    // survive.
    EXPECT_TRUE(fs::exists(other));
}

TEST_F(Download, TwoDownloadsNeedingOneModelShareItsTransfer) {
    std::string shared(1'500'000, 's');
    Model runtime = model_of("dl-shared", {shared});
    Model first = model_of("dl-user-a", {"a"});
    Model second = model_of("dl-user-b", {"b"});
    first.needs = second.needs = "dl-shared";
    publish(runtime, {shared});
    publish(first, {"a"});
    publish(second, {"b"});
    std::vector<Model> models = {runtime, first, second};
    // Both threads wait here until the other has arrived, so the two downloads start together and
    // compete for the shared model.
    std::latch start(2);
    // Each thread writes its own element and the test reads them after the joins, so no lock is
    // needed.
    std::expected<void, ModelError> results[2];
    auto run = [&](int i, const Model& model) {
        // One sink for each thread, since its values are not guarded.
        Progress progress;
        start.arrive_and_wait();
        results[i] = fetch(model, "slow", progress, models);
    };
    std::thread a(run, 0, std::cref(first));
    std::thread b(run, 1, std::cref(second));
    a.join();
    b.join();
    EXPECT_TRUE(results[0].has_value());
    EXPECT_TRUE(results[1].has_value());
    auto requests = server().requests();
    // One request although both downloads need the file: the later one has to use what the earlier
    // one installed.
    EXPECT_EQ(std::count(requests.begin(), requests.end(), "/slow/dl-shared-files/1/f0"), 1);
    EXPECT_EQ(read_text(installed_place(dir, runtime, runtime.file[0])), shared);
}

TEST_F(Download, TheJobEndsWithTheDownloadsOutcome) {
    Model model = model_of("dl-job", {"job file"});
    publish(model, {"JOB FILE"});
    // The job threads are joined before the test ends: one still ending when the process does
    // would leave its OpenSSL thread state to the leak check.
    std::vector<std::thread> threads;
    // The board starts its work through this function, which keeps the thread so that it can be
    // joined instead of running on detached.
    jobs::JobBoard board([&threads](std::string_view, std::function<void()> work) {
        threads.emplace_back(std::move(work));
        return 0;
    });
    // Joining in a destructor also covers an early return from a failed ASSERT. It is declared
    // after the threads and the board, so it is destroyed first, while the jobs can still use
    // both.
    struct JoinAll {
        std::vector<std::thread>& threads;
        ~JoinAll() {
            for (std::thread& t : threads) {
                t.join();
            }
        }
    } join_all{threads};
    auto request = [&](std::string base) {
        return DownloadRequest{"Zorvik/1.2.1 models", dir, std::move(base), {model}, model};
    };
    // The job's own client has no test authority switch other than the test build's; the
    // checksum failure shows the job's failed status and text.
    auto started = start_download_job(board, request(server().base("ok")));
    auto outcome = jobs::wait_for_result(started.result);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->kind, DownloadOutcome::Kind::Failed);
    EXPECT_EQ(outcome->text, "the model file f0 does not match its checksum");
    // This local hides the namespace only for plain use of the name. Before "::" just namespaces
    // and types are looked up, so jobs::JobStatus below still works.
    auto jobs = board.snapshot();
    EXPECT_EQ(jobs[0].name, "download dl-job");
    EXPECT_EQ(jobs[0].status, jobs::JobStatus::failed(outcome->text));

    // The failed job installed nothing, so with the right bytes in place the second job fetches
    // the file again.
    publish(model, {"job file"});
    auto finished = start_download_job(board, request(server().base("ok")));
    EXPECT_EQ(jobs::wait_for_result(finished.result)->kind, DownloadOutcome::Kind::Finished);
    // The ended first job stays on the board, so the second one is at index 1.
    EXPECT_EQ(board.snapshot()[1].status, jobs::JobStatus::finished());
    EXPECT_EQ(board.snapshot()[1].progress, 1.0f);
}

}  // namespace
}  // namespace shell::ml
