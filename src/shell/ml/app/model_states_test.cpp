/*
 * Drives a ModelStates record through offers, downloads, failures, removal and deletion, with its
 * surroundings replaced by the fixture. services() gives the record lambdas that write into the
 * fixture's vectors, and a start_job whose body waits on another thread until end_job() scripts an
 * outcome or the job is cancelled. Steps posted to the UI pile up in UiQueue and run on the test's
 * thread when settled() or pump_until() pumps. A test therefore starts something, ends the job,
 * pumps, and then looks at the record. The last test puts the real download job in place of the
 * scripted one.
 */
#include "shell/ml/app/model_states.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <thread>

#include "l10n/language.h"
#include "platform/http/http_client.h"
#include "platform/test_tools/https_server.h"
#include "shell/ml/model_files.h"
#include "shell/ml/models_folder.h"
#include "shell/ml/test_support.h"

namespace shell::ml::app {
namespace {

namespace fs = std::filesystem;
using namespace shell::ml::testing;
using State = ModelRow::State;

// The UI thread of the test: steps posted from any thread, run when the test pumps.
struct UiQueue {
    void post(std::function<void()> step) {
        {
            std::lock_guard guard(lock);
            steps.push_back(std::move(step));
        }
        // Notified after the lock is released, so that the woken pump does not run straight into a
        // held mutex.
        ready.notify_all();
    }
    // Runs posted steps until the condition holds; false after five seconds without it.
    bool pump_until(const std::function<bool()>& done) {
        // One deadline serves the whole pump, however many steps run. It counts when the queue is
        // empty; steps already queued still run after it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The condition is tested first and without the lock: if it holds already, no queued step
        // is run.
        while (!done()) {
            std::unique_lock guard(lock);
            if (!ready.wait_until(guard, until, [&] { return !steps.empty(); })) return false;
            auto step = std::move(steps.front());
            steps.pop_front();
            // The step runs unlocked because it may post another step, and locking this mutex
            // twice on one thread would deadlock.
            guard.unlock();
            step();
        }
        return true;
    }
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::function<void()>> steps;
};

// Records each question and keeps the callback, so that the test can play the user by calling it
// with true or false.
class Window final : public OfferWindow {
  public:
    void ask_download(std::string message, std::string detail, std::function<void(bool)> done) override {
        asked.push_back(message + " | " + detail);
        answer = std::move(done);
    }
    std::vector<std::string> asked;
    // Empty until a question is asked. Tests take it out with std::exchange before calling it, so
    // a prompt opened from inside the call could store a new callback without destroying the one
    // that is running.
    std::function<void(bool)> answer;
};

// Every thread the record starts is kept, to be started when the test says so and joined at its end.
struct Threads {
    // Destroying a std::thread that is still joinable ends the program, so they are joined first.
    ~Threads() { join(); }
    // Walks the vector without the lock, so no thread may be started through the starter
    // meanwhile: emplace_back could move the elements under the loop.
    void join() {
        for (auto& t : running) t.join();
        running.clear();
    }
    // The returned function holds a pointer to this object, which must outlive every copy of it.
    // It returns 0 for a thread that was started; the failure case in EachEndTellsItsOwnNotice
    // returns 11 instead.
    jobs::ThreadStarter starter() {
        return [this](std::string_view, std::function<void()> work) {
            std::lock_guard guard(lock);
            if (held) {
                waiting.push_back(std::move(work));
            } else {
                running.emplace_back(std::move(work));
            }
            return 0;
        };
    }
    void release() {
        std::lock_guard guard(lock);
        held = false;
        for (auto& work : waiting) running.emplace_back(std::move(work));
        waiting.clear();
    }
    std::mutex lock;
    bool held = false;
    std::vector<std::function<void()>> waiting;
    std::vector<std::thread> running;
};

// GoogleTest builds a new fixture for each test, so the vectors start empty and the folder is set
// up afresh.
struct Fixture : ::testing::Test {
    Fixture() {
        // Notices and prompts are compared word for word, so the language has to be fixed.
        l10n::set_language(l10n::Language::English);
        dir = fresh_folder("models");
        catalogue.format = 1;
        catalogue.base_url = "https://models.example";
        // Index 0 is the speech model and index 1 the people model; tests reach them by index. The
        // built-in ids speech-small and speech-best have no entry here, which gives tests rows for
        // models outside the catalogue.
        catalogue.model = {model_of("speech-base", {"weights"}), model_of("people", {"people weights"})};
    }
    // Threads are joined here and not left to the member's destructor: members die in reverse
    // order, so script_lock, script_ready and scripted would be gone before threads, while a job
    // body might still be using them. A test that starts the scripted job must end or stop it, or
    // this join keeps waiting.
    ~Fixture() override {
        threads.release();
        threads.join();
    }

    // The lambdas capture the fixture, so the record must not outlive it. A test can replace a
    // member of the result before it moves it into a ModelStates, as two of them do with
    // start_job.
    ModelServices services() {
        ModelServices s;
        // The prefix puts the flag into the text, so one comparison checks both.
        s.notice = [this](std::string text, bool sticky) { notices.push_back((sticky ? "sticky: " : "") + text); };
        s.withdraw_notice = [this](const std::string& text) { withdrawn.push_back(text); };
        s.redraw = [this] { ++redraws; };
        s.post_to_ui = [this](std::function<void()> step) { ui.post(std::move(step)); };
        // Kept apart from the UI queue and run by hand, so a test can look at the record before
        // the deferred step has happened.
        s.defer = [this](std::function<void()> step) { deferred.push_back(std::move(step)); };
        s.front_window = [this] { return WindowRef(front); };
        s.models_dir = [this] { return std::optional(dir); };
        s.catalogue = &catalogue;
        s.product = "zorvik-tavel";
        s.starter = threads.starter();
        s.start_job = [this](jobs::JobBoard& board, DownloadRequest request) {
            // Noted before the board gets the job, so a test can count requests without waiting
            // for a thread.
            requests.push_back(request);
            return board.start_job<DownloadOutcome>(
                "download " + request.model.id, 0,
                [this](int, jobs::JobHandle& handle) -> jobs::BodyResult<DownloadOutcome> {
                    // Set once, before the wait, so that DownloadTwiceStartsOneJob can see it
                    // arrive while the job is still open. 0.25 is exact in a float, so that test
                    // may compare with ==.
                    handle.set_progress(0.25f);
                    std::unique_lock guard(script_lock);
                    // The cancel flag is looked at when the wait wakes, so a test that stops a
                    // download also notifies script_ready.
                    script_ready.wait(guard, [&] { return scripted.has_value() || handle.is_cancelled(); });
                    // A scripted outcome wins over a cancel: the job ends as cancelled when there
                    // is no outcome to take.
                    if (!scripted) return {jobs::BodyEnd::Cancelled, {}, {DownloadOutcome::Kind::Cancelled, {}, ModelError::Cause::Other}};
                    // Emptying the slot uses each outcome once; the next job then waits for its
                    // own.
                    auto outcome = *std::exchange(scripted, std::nullopt);
                    // The board knows the end as Finished or Failed, while the outcome beside it
                    // carries the cause the record needs for its notice.
                    return {outcome.kind == DownloadOutcome::Kind::Finished ? jobs::BodyEnd::Finished
                                                                            : jobs::BodyEnd::Failed,
                            outcome.text, outcome};
                });
        };
        return s;
    }
    // The scripted job ends with the outcome.
    void end_job(DownloadOutcome outcome) {
        {
            std::lock_guard guard(script_lock);
            scripted = std::move(outcome);
        }
        script_ready.notify_all();
    }
    // Pumps until the download is over: a finished or cancelled one leaves no state, a failed one
    // stays as Failed. An id that was not started counts as settled at once, so start the download
    // first.
    bool settled(ModelStates& states, std::string_view id) {
        return ui.pump_until([&] {
            auto state = states.download_state(id);
            return !state || state->kind == ModelDownloadState::Kind::Failed;
        });
    }

    fs::path dir;
    ModelManifest catalogue;
    Threads threads;
    UiQueue ui;
    std::vector<std::string> notices;
    std::vector<std::string> withdrawn;
    std::vector<std::function<void()>> deferred;
    std::vector<DownloadRequest> requests;
    int redraws = 0;
    std::shared_ptr<Window> front = std::make_shared<Window>();
    std::mutex script_lock;
    std::condition_variable script_ready;
    std::optional<DownloadOutcome> scripted;
};

// "people" is a built-in id too, yet it keeps the place it had and is not added again; the second
// call adds nothing.
TEST_F(Fixture, BuiltInIdsAreAddedOnceAfterWhatIsThere) {
    ModelStates states(services());
    states.add_offered_id("people");
    states.add_offered_id("other");
    states.add_builtin_model_ids();
    states.add_builtin_model_ids();
    EXPECT_EQ(states.offered_ids(),
              (std::vector<std::string>{"people", "other", "speech-base", "speech-small", "speech-best"}));
}

TEST_F(Fixture, DownloadTwiceStartsOneJob) {
    ModelStates states(services());
    states.start_model_download("speech-base");
    states.start_model_download("speech-base");
    states.start_model_download("no-such-model");
    ASSERT_EQ(requests.size(), 1u);
    // The fixture supplies just the product name; the version and the last word come from the code
    // under test, so a new version there changes this line.
    EXPECT_EQ(requests[0].user_agent, "zorvik-tavel/1.2.1 models");
    EXPECT_EQ(requests[0].base_url, "https://models.example");
    EXPECT_EQ(states.download_state("speech-base")->kind, ModelDownloadState::Kind::Downloading);
    EXPECT_EQ(states.job_board()->snapshot().size(), 1u);
    EXPECT_EQ(states.job_board()->snapshot()[0].name, "download speech-base");

    // Progress reaches the record from the board.
    EXPECT_TRUE(ui.pump_until([&] { return states.download_state("speech-base")->progress == 0.25f; }));
    // Rows follow the offered ids, not the downloads: nothing was offered, so there is no row
    // although a job is running.
    EXPECT_EQ(states.rows().size(), 0u);
    end_job({DownloadOutcome::Kind::Finished, {}, ModelError::Cause::Other});
    ASSERT_TRUE(settled(states, "speech-base"));
}

// The first offer opens the prompt in its own window, and later ones join the list of waiters for
// the same model. The callbacks compare window addresses to show that each waiter gets back the
// window it came with, in the order of asking.
TEST_F(Fixture, TwoFeaturesShareOnePromptAndBothAreToldWhenReady) {
    ModelStates states(services());
    auto other = std::make_shared<Window>();
    std::vector<std::string> told;
    states.offer_model("speech-base", front, [&](bool ready, OfferWindow& w) {
        told.push_back(std::string(ready ? "ready" : "not") + (&w == front.get() ? " front" : " other"));
    });
    states.offer_model("speech-base", other, [&](bool ready, OfferWindow& w) {
        told.push_back(std::string(ready ? "ready" : "not") + (&w == front.get() ? " front" : " other"));
    });
    ASSERT_EQ(front->asked.size(), 1u);
    // The file holds the seven bytes "weights", so this also shows that a tiny size reads as 1 MB
    // and not 0.
    EXPECT_EQ(front->asked[0],
              "Download the quick speech model? | 1 MB, once. It then works offline on this computer, and nothing "
              "you open leaves it.");
    EXPECT_TRUE(other->asked.empty());
    EXPECT_TRUE(states.offer_open("speech-base"));
    std::exchange(front->answer, nullptr)(true);
    // Accepting closes the offer but keeps its waiters, which is why the count below is 3: the two
    // from the prompt and the one that came later.
    EXPECT_FALSE(states.offer_open("speech-base"));
    ASSERT_EQ(requests.size(), 1u);
    // A third feature asking while the download runs only waits.
    states.offer_model("speech-base", other, [&](bool ready, OfferWindow&) { told.push_back(ready ? "third" : "x"); });
    EXPECT_EQ(other->asked.size(), 0u);
    EXPECT_EQ(states.waiting("speech-base"), 3u);

    end_job({DownloadOutcome::Kind::Finished, {}, ModelError::Cause::Other});
    ASSERT_TRUE(settled(states, "speech-base"));
    EXPECT_EQ(told, (std::vector<std::string>{"ready front", "ready other", "third"}));
    EXPECT_EQ(notices, (std::vector<std::string>{"Quick speech model is ready."}));
    EXPECT_FALSE(states.download_state("speech-base"));
}

TEST_F(Fixture, DecliningTellsEveryWaiterButThoseOfClosedWindows) {
    ModelStates states(services());
    auto other = std::make_shared<Window>();
    auto closed = std::make_shared<Window>();
    std::vector<std::string> told;
    // The name is copied into the returned callback because the parameter is gone when note
    // returns; told outlives the record's use of it and is taken by reference.
    auto note = [&](std::string who) {
        return [&told, who](bool ready, OfferWindow&) { told.push_back(who + (ready ? " yes" : " no")); };
    };
    states.offer_model("people", front, note("front"));
    states.offer_model("people", other, note("other"));
    states.offer_model("people", closed, note("closed"));
    // Dropping the last shared_ptr stands for closing the window. If the record kept the window
    // alive, "closed no" would turn up in the list below.
    closed.reset();
    std::exchange(front->answer, nullptr)(false);
    EXPECT_EQ(told, (std::vector<std::string>{"front no", "other no"}));
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(states.waiting("people"), 0u);

    // Asked again later, the offer is shown again.
    states.offer_model_download("people", other);
    EXPECT_EQ(other->asked.size(), 1u);
    // The first 28 characters end at the space before the bar, so the detail text is left
    // unchecked.
    EXPECT_EQ(other->asked[0].substr(0, 28), "Download the people finder? ");
}

TEST_F(Fixture, AnInstalledModelIsReadyAtOnceWithoutAPrompt) {
    // The bytes must be those the catalogue entry was made from; other content of the same length
    // is not accepted as installed, as the removal test shows.
    write_bytes(installed_place(dir, catalogue.model[0], catalogue.model[0].file[0]), "weights");
    ModelStates states(services());
    bool ready = false;
    states.offer_model("speech-base", front, [&](bool r, OfferWindow&) { ready = r; });
    // Set without any pumping: the callback runs inside offer_model.
    EXPECT_TRUE(ready);
    EXPECT_TRUE(front->asked.empty());
    states.add_offered_id("speech-base");
    EXPECT_EQ(states.rows()[0].state, State::Installed);
}

// Runs one accepted offer for each way a job can end. The notice follows from the cause and is
// written for the user, while the record keeps the raw text as its reason.
TEST_F(Fixture, EachEndTellsItsOwnNotice) {
    struct Case {
        std::optional<DownloadOutcome> outcome;  // none: the job ends without a result
        std::vector<std::string> notices;
        // The reason the record should hold afterwards; none means that no state is left.
        std::optional<std::string> failed;
    };
    const Case cases[] = {
        {DownloadOutcome{DownloadOutcome::Kind::Cancelled, {}, ModelError::Cause::Other}, {}, std::nullopt},
        {DownloadOutcome{DownloadOutcome::Kind::Failed, "the model file f0 does not match its checksum",
                         ModelError::Cause::Mismatch},
         {"sticky: Quick speech model could not be downloaded: the file did not match and was thrown away. Try again."},
         "the model file f0 does not match its checksum"},
        {DownloadOutcome{DownloadOutcome::Kind::Failed, "download: the server answered 404", ModelError::Cause::Refused},
         {"sticky: Quick speech model could not be downloaded: the server refused the download. Try again later."},
         "download: the server answered 404"},
        {DownloadOutcome{DownloadOutcome::Kind::Failed, "download: network: Could not resolve host: example.com",
                         ModelError::Cause::NoConnection},
         {"sticky: Quick speech model could not be downloaded: there is no connection to the server. Check your "
          "internet connection and try again."},
         "download: network: Could not resolve host: example.com"},
        {DownloadOutcome{DownloadOutcome::Kind::Failed,
                         "download: network: transfer closed with 73975733 bytes remaining to read",
                         ModelError::Cause::Cut},
         {"sticky: Quick speech model could not be downloaded: the download was cut off. Try again."},
         "download: network: transfer closed with 73975733 bytes remaining to read"},
        {DownloadOutcome{DownloadOutcome::Kind::Failed, "download: network: SSL certificate problem: self-signed certificate",
                         ModelError::Cause::Insecure},
         {"sticky: Quick speech model could not be downloaded: no secure connection to the server could be made. Try "
          "again later; if this keeps happening, your network may be intercepting the connection."},
         "download: network: SSL certificate problem: self-signed certificate"},
        {std::nullopt,
         {"sticky: Quick speech model could not be downloaded: something went wrong. Try again."},
         "the job ended without a result"},
    };
    for (const Case& c : cases) {
        // A new record for each case keeps one case's offers and failures out of the next. The
        // notices belong to the fixture and are cleared by hand instead.
        ModelStates states(services());
        if (!c.outcome) {
            // A job thread that cannot start leaves the outcome channel closed.
            auto s = services();
            s.start_job = [](jobs::JobBoard&, DownloadRequest) {
                // This board's starter reports failure, so the body below does not run and the
                // board can be dropped as soon as the call returns.
                jobs::JobBoard broken([](std::string_view, std::function<void()>) { return 11; });
                return broken.start_job<DownloadOutcome>("download x", 0, [](int, jobs::JobHandle&) {
                    return jobs::BodyResult<DownloadOutcome>{};
                });
            };
            ModelStates without(std::move(s));
            // Starts as true, here and below, so that false proves the callback was called.
            bool told = true;
            without.offer_model("speech-base", front, [&](bool ready, OfferWindow&) { told = ready; });
            std::exchange(front->answer, nullptr)(true);
            ASSERT_TRUE(settled(without, "speech-base"));
            EXPECT_FALSE(told);
            EXPECT_EQ(notices, c.notices);
            EXPECT_EQ(without.download_state("speech-base")->reason, *c.failed);
            // Needed here as well, because the continue skips the clearing at the end of the loop.
            notices.clear();
            continue;
        }
        bool told = true;
        states.offer_model("speech-base", front, [&](bool ready, OfferWindow&) { told = ready; });
        std::exchange(front->answer, nullptr)(true);
        // Cancelled is not scripted: the stop sets the flag, the notify wakes the body, and the
        // body, finding no outcome, ends as cancelled by itself.
        if (c.outcome->kind == DownloadOutcome::Kind::Cancelled) {
            states.stop_model_download("speech-base");
            script_ready.notify_all();
        } else {
            end_job(*c.outcome);
        }
        ASSERT_TRUE(settled(states, "speech-base"));
        EXPECT_FALSE(told);
        EXPECT_EQ(notices, c.notices) << (c.failed ? *c.failed : "cancelled");
        auto state = states.download_state("speech-base");
        // Both sides are optional, so a missing state equals a case without a reason.
        EXPECT_EQ(state ? std::optional(state->reason) : std::nullopt, c.failed);
        if (c.failed) {
            // The next press starts again from the beginning, and takes the failure's notice away.
            withdrawn.clear();
            states.start_model_download("speech-base");
            // withdraw_notice gets the plain text, so the eight characters of the "sticky: "
            // prefix are cut from the expected notice.
            EXPECT_EQ(withdrawn, std::vector<std::string>{c.notices.back().substr(std::string("sticky: ").size())});
            EXPECT_EQ(states.download_state("speech-base")->kind, ModelDownloadState::Kind::Downloading);
            EXPECT_EQ(states.download_state("speech-base")->progress, 0.0f);
            // The second job waits for an outcome that will not come, so it is stopped to let its
            // thread end.
            states.stop_model_download("speech-base");
            script_ready.notify_all();
            ASSERT_TRUE(settled(states, "speech-base"));
        }
        notices.clear();
    }
}

TEST_F(Fixture, ARemovedModelIsReportedOnceAndOfferedAgain) {
    Model& people = catalogue.model[1];
    write_bytes(installed_place(dir, people, people.file[0]), "PEOPLE WEIGHTS");  // right size, wrong bytes
    // The length is right and the lookup still fails, so the content is compared and not just the
    // size.
    ASSERT_FALSE(locate_model(catalogue.model, dir, "people"));
    ModelStates states(services());
    // A model that was not there in the first place does not count as removed and brings no
    // notice.
    EXPECT_FALSE(states.report_removed_model("speech-base"));
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(states.report_removed_model("people"));
    EXPECT_EQ(notices, (std::vector<std::string>{
                           "sticky: A downloaded model was damaged on this computer and was removed. Download it "
                           "again to use it."}));
    EXPECT_TRUE(front->asked.empty());  // asked once the current update is over
    ASSERT_EQ(deferred.size(), 1u);
    // Running the step by hand plays the later turn of the event loop, and the prompt opens then.
    deferred[0]();
    EXPECT_EQ(front->asked.size(), 1u);
    // The first report used up the removal, so asking again neither reports nor adds a notice.
    EXPECT_FALSE(states.report_removed_model("people"));
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(Fixture, APlaceholderEntryIsNeverOfferedNorDownloaded) {
    catalogue.model[0].file[0].placeholder = true;
    // Same length as the expected content but other bytes. For an ordinary entry such a file is
    // treated as damaged; for a placeholder it must be left alone, as the last check confirms.
    write_bytes(installed_place(dir, catalogue.model[0], catalogue.model[0].file[0]), "WEIGHTS");
    ModelStates states(services());
    bool called = false;
    states.offer_model("speech-base", front, [&](bool, OfferWindow&) { called = true; });
    states.start_model_download("speech-base");
    // Unlike a declined offer, this one does not call back even with false.
    EXPECT_FALSE(called);
    EXPECT_TRUE(front->asked.empty());
    EXPECT_TRUE(requests.empty());
    states.add_builtin_model_ids();
    auto rows = states.rows();
    ASSERT_EQ(rows.size(), 4u);
    // A placeholder gives the same state as an id with no catalogue entry, but it still has its
    // readable name.
    EXPECT_EQ(rows[0].state, State::NotInBuild);
    EXPECT_EQ(rows[0].note, "Not available in this build");
    EXPECT_EQ(rows[0].name, "Quick speech model");
    EXPECT_EQ(rows[1].state, State::NotInBuild);  // not in this catalogue at all
    EXPECT_EQ(rows[3].state, State::NotInstalled);
    EXPECT_EQ(rows[3].size, "1 MB");
    // The file a user copied in is still there.
    EXPECT_TRUE(fs::exists(installed_place(dir, catalogue.model[0], catalogue.model[0].file[0])));
}

TEST_F(Fixture, DeletingAModelWithoutAFolderSucceedsAndRedraws) {
    ModelStates states(services());
    // Taken after the record is made, so a redraw during construction would not upset the count.
    int before = redraws;
    int observed = 0;
    // The subscription lasts as long as the handle: after the reset below, the third deletion
    // leaves observed at 2.
    auto handle = states.observe([&] { ++observed; });
    states.delete_model("people");
    states.delete_model("unknown");
    EXPECT_EQ(redraws, before + 2);
    EXPECT_EQ(observed, 2);
    handle.reset();
    write_bytes(installed_place(dir, catalogue.model[1], catalogue.model[1].file[0]), "people weights");
    states.delete_model("people");
    // The whole folder named after the model goes, not just its file.
    EXPECT_FALSE(fs::exists(dir / catalogue.model[1].name));
    EXPECT_EQ(observed, 2);
}

// One real download from the loopback HTTPS server, through the record's own job and waits.
TEST_F(Fixture, ARealDownloadEndsReadyAndInstalled) {
    auto& server = platform::test_tools::HttpsServer::get(fs::path(ZVP_TEST_OUTPUT) / "https-server");
    ASSERT_TRUE(server.problem().empty()) << server.problem();
    platform::http::set_test_ca_file(server.ca());
    std::string content(300'000, 'w');
    Model model = model_of("speech-base", {content});
    // The server's folder mirrors the path of the download: model name, version, then file name.
    write_bytes(server.root() / model.name / model.version / model.file[0].name, content);
    catalogue.model = {model};
    catalogue.base_url = server.base("ok");
    auto s = services();
    // Just the job is the real one; the thread starter, UI queue and notices are still the
    // fixture's, so its threads can be joined and its steps pumped as usual.
    s.start_job = start_download_job;
    ModelStates states(std::move(s));
    states.add_offered_id("speech-base");
    bool told = false;
    states.offer_model("speech-base", front, [&](bool ready, OfferWindow&) { told = ready; });
    std::exchange(front->answer, nullptr)(true);
    // Read before any pumping, so accepting the offer itself moves the row to Downloading.
    EXPECT_EQ(states.rows()[0].state, State::Downloading);
    ASSERT_TRUE(settled(states, "speech-base"));
    threads.join();  // curl's threads end with the job's
    // Reset after the join, when no transfer that relies on the test certificate is running.
    platform::http::set_test_ca_file(std::nullopt);
    EXPECT_TRUE(told);
    EXPECT_EQ(notices, (std::vector<std::string>{"Quick speech model is ready."}));
    EXPECT_EQ(states.rows()[0].state, State::Installed);
    EXPECT_TRUE(model_installed(catalogue.model, dir, "speech-base"));
}

}  // namespace
}  // namespace shell::ml::app
