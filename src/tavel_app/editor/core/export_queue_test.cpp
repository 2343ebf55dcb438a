/*
 * Checks the queue's order, states, toasts and replies, mostly with fake export bodies, and once
 * with the real export. A fake job blocks in Gate on its own thread until the test calls let_end
 * or cancels it, and its outcome is then posted to the executor. Nothing reaches the queue until
 * the test runs that posted call, so states change at points the test picks. The usual sequence is
 * queue_export, wait_started, let_end, then running the executor until the entry is no longer
 * Running.
 */
#include "tavel_app/editor/core/export_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "l10n/language.h"
#include "platform/media/testing/test_media.h"
#include "platform/test_tools/tool_run.h"
#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/commands/placing.h"
#include "tavel_app/export/sources/sequence_sources.h"
#include "tavel_app/media/import/import.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
namespace movie = export_::movie;
using testing::PostedExecutor;
using namespace std::chrono_literals;

// A body that waits until the test lets its job end, with the outcome the test chose.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> started;
    std::vector<std::shared_ptr<const document::Document>> documents;
    std::vector<uint64_t> held;  // what each job heard the editor's caches hold
    std::map<std::string, movie::ExportJobOutcome> release;

    ExportBody body() {
        return [this](movie::ExportJob job, jobs::JobHandle& handle) {
            const std::string target = job.request.target;
            {
                std::lock_guard lock(mutex);
                started.push_back(fs::path(target).filename().string());
                documents.push_back(job.document);
                held.push_back(job.sources.held_elsewhere);
                changed.notify_all();
            }
            std::unique_lock lock(mutex);
            // The cancel flag comes without a signal: look at it now and then.
            while (!release.contains(target) && !handle.is_cancelled()) changed.wait_for(lock, 5ms);
            // A release wins over a cancel: when both are there, the job ends with the outcome the
            // test chose.
            if (handle.is_cancelled() && !release.contains(target))
                return jobs::BodyResult<movie::ExportJobOutcome>{
                    jobs::BodyEnd::Cancelled, {}, std::unexpected(movie::ExportFailure{true, {}})};
            movie::ExportJobOutcome outcome = release.at(target);
            const jobs::BodyEnd end = outcome ? jobs::BodyEnd::Finished : jobs::BodyEnd::Failed;
            return jobs::BodyResult<movie::ExportJobOutcome>{end, outcome ? "" : outcome.error().reason, outcome};
        };
    }
    // May be called before the job starts, since the body looks in the map before it waits. The
    // key is the whole target path, and a second call for the same target changes nothing, as
    // emplace keeps the first.
    void let_end(const fs::path& target, movie::ExportJobOutcome outcome) {
        std::lock_guard lock(mutex);
        release.emplace(target.string(), std::move(outcome));
        changed.notify_all();
    }
    // Counts the jobs started since the beginning, not those running now, and gives up after five
    // seconds.
    bool wait_started(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return started.size() >= count; });
    }
};

class Queue : public ::testing::Test {
  protected:
    // The expected toasts are English texts, so the language is set before each test.
    Queue() { l10n::set_language(l10n::Language::English); }
    // Copies held_frames and exporting, so a test that uses them sets them before this call. The
    // queue is a member and outlives a board local to the test, and its destructor cancels on that
    // board what is still running; a test therefore has to bring its started jobs to an end.
    ExportQueue& queue(jobs::JobBoard& board) {
        ExportQueueServices s;
        s.board = &board;
        s.executor = &executor;
        s.body = gate.body();
        s.toast = [this](std::string m, bool sticky) { toasts.push_back(sticky ? "sticky: " + m : m); };
        s.held_frames = held_frames;
        s.exporting = exporting;
        queue_ = std::make_unique<ExportQueue>(std::move(s));
        return *queue_;
    }
    const export_::presets::ExportChoice& choice(std::string_view id) { return *export_::presets::export_choice_by_id(id); }
    // A number not in the list reads as Waiting, which ends the loops that run while a job is
    // Running.
    ops::ExportState state(uint64_t number) const {
        for (const auto& e : queue_->entries())
            if (e.number == number) return e.state;
        return ops::ExportState::Waiting;
    }

    // A waiter that writes down what it was answered.
    ExportWaiter waiter(std::string who) {
        return [this, who](std::expected<std::string, std::string> reply) {
            replies.push_back(who + ": " + (reply ? *reply : "error " + reply.error()));
        };
    }

    PostedExecutor executor;
    Gate gate;
    std::vector<std::string> toasts;
    std::vector<std::string> replies;
    std::function<uint64_t()> held_frames;
    std::function<void(bool)> exporting;
    tab::DocumentTab tab = tab::DocumentTab::opened(tab::testing::sample_document(), "Demo");
    // Declared last and so destroyed first, while the executor, gate and lists its callbacks use
    // still exist.
    std::unique_ptr<ExportQueue> queue_;
};

TEST_F(Queue, OneAtATimeInOrderEachWithTheDocumentOfItsMoment) {
    jobs::JobBoard board;
    ExportQueue& q = queue(board);
    const auto& youtube = choice("youtube_1080p");
    const uint64_t first = q.queue_export(tab, youtube, "/out/a.mp4", false, false, false, waiter("a"));
    const uint64_t second = q.queue_export(tab, youtube, "/out/b.mp4", false, false, true, waiter("b"));
    const document::Document queued = tab.current_project();
    tab.history.push("Move", tab::testing::moved_clip(tab.current_project()), {}, {});
    const uint64_t third = q.queue_export(tab, youtube, "/out/c.mp4", false, false, false, waiter("c"));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(toasts, std::vector<std::string>{"Added to the export queue."});
    ASSERT_TRUE(gate.wait_started(1));
    EXPECT_EQ(state(first), ops::ExportState::Running);
    EXPECT_EQ(state(second), ops::ExportState::Waiting);

    // The second is cancelled while it waits: it never gets a thread and says nothing.
    q.cancel(second);
    EXPECT_EQ(state(second), ops::ExportState::Cancelled);
    gate.let_end("/out/a.mp4", movie::ExportOutcome{"/out/a.mp4", 10});
    // One posted call is enough: it ends a and starts c within the same call, because b is no
    // longer waiting.
    ASSERT_TRUE(executor.run_one_or_wait());
    EXPECT_EQ(state(first), ops::ExportState::Finished);
    EXPECT_EQ(toasts.back(), "Export finished: a.mp4");
    ASSERT_TRUE(gate.wait_started(2));
    EXPECT_EQ(gate.started, (std::vector<std::string>{"a.mp4", "c.mp4"}));
    EXPECT_EQ(*gate.documents[0], queued);
    EXPECT_EQ(*gate.documents[1], tab.current_project());
    // Makes sure the edit changed the document; otherwise the two checks above could pass with one
    // shared snapshot.
    EXPECT_NE(*gate.documents[1], queued);
    EXPECT_EQ(state(third), ops::ExportState::Running);

    // A running job asked to stop ends cancelled.
    q.cancel(third);
    while (state(third) == ops::ExportState::Running) ASSERT_TRUE(executor.run_one_or_wait());
    EXPECT_EQ(state(third), ops::ExportState::Cancelled);
    EXPECT_EQ(toasts.back(), "Export cancelled.");
    // Each waiter hears once, also the one whose job never started.
    EXPECT_EQ(replies, (std::vector<std::string>{"b: error The export was cancelled.", "a: Exported a.mp4.",
                                                 "c: error The export was cancelled."}));
}

// A movie that stayed without fast start is finished, and the toast says what that means.
TEST_F(Queue, AFinishedMovieWithoutFastStartSaysSo) {
    jobs::JobBoard board;
    ExportQueue& q = queue(board);
    const uint64_t first = q.queue_export(tab, choice("youtube_1080p"), "/out/a.mp4", false, false, false, waiter("a"));
    ASSERT_TRUE(gate.wait_started(1));
    // The third value is the warning; its presence alone makes the toast sticky and picks the
    // longer text. The warning's own words do not appear in it.
    gate.let_end("/out/a.mp4", movie::ExportOutcome{"/out/a.mp4", 10, "the export stays without fast start: moov"});
    while (state(first) == ops::ExportState::Running) ASSERT_TRUE(executor.run_one_or_wait());
    EXPECT_EQ(state(first), ops::ExportState::Finished);
    EXPECT_EQ(toasts.back(),
              "sticky: Export finished: a.mp4, but without fast start: it plays only once it has fully loaded.");
    EXPECT_EQ(replies, std::vector<std::string>{"a: Exported a.mp4."});
}

TEST_F(Queue, AFailureIsStickyAndTheNextStarts) {
    jobs::JobBoard board;
    ExportQueue& q = queue(board);
    const uint64_t first = q.queue_export(tab, choice("youtube_1080p"), "/out/a.mp4", false, false, false, waiter("a"));
    const uint64_t second = q.queue_export(tab, choice("youtube_1080p"), "/out/b.mp4", false, false, false);
    ASSERT_TRUE(gate.wait_started(1));
    // false marks a failure that is not a cancel, so the reason reaches the toast and the reply.
    gate.let_end("/out/a.mp4", std::unexpected(movie::ExportFailure{false, "the disk is full"}));
    while (state(first) == ops::ExportState::Running) ASSERT_TRUE(executor.run_one_or_wait());
    EXPECT_EQ(state(first), ops::ExportState::Failed);
    EXPECT_EQ(toasts.back(), "sticky: The export failed: the disk is full");
    EXPECT_EQ(replies, std::vector<std::string>{"a: error The export failed: the disk is full"});
    ASSERT_TRUE(gate.wait_started(2));
    EXPECT_EQ(state(second), ops::ExportState::Running);
    // Ends the second job too, so the fixture's queue has nothing left to cancel on a board that
    // is already gone.
    gate.let_end("/out/b.mp4", movie::ExportOutcome{"/out/b.mp4", 1});
    while (state(second) == ops::ExportState::Running) ASSERT_TRUE(executor.run_one_or_wait());
}

// An export shares one budget of frames with the editor's caches: they make room as each export
// starts, each hears what they hold then (not as it was queued), and they take their budget back
// once the last has ended.
TEST_F(Queue, EachExportHearsWhatTheEditorsCachesHoldAsItStarts) {
    uint64_t held = 400;
    std::vector<bool> told;
    held_frames = [&] { return held; };
    exporting = [&](bool now) {
        told.push_back(now);
        // Stands for caches that give up 100 whenever an export starts. The first job hears 400 -
        // 100 = 300, the second 800 - 100 = 700. Were held_frames asked first, they would hear 400
        // and 800.
        if (now) held -= 100;
    };
    jobs::JobBoard board;
    ExportQueue& q = queue(board);
    const uint64_t first = q.queue_export(tab, choice("youtube_1080p"), "/out/a.mp4", false, false, false);
    const uint64_t second = q.queue_export(tab, choice("youtube_1080p"), "/out/b.mp4", false, false, false);
    ASSERT_TRUE(gate.wait_started(1));
    // The second job was queued before this, but it starts only when the executor runs the first
    // one's end on this thread, so it hears the new amount.
    held = 800;
    gate.let_end("/out/a.mp4", movie::ExportOutcome{"/out/a.mp4", 10});
    while (state(first) == ops::ExportState::Running) ASSERT_TRUE(executor.run_one_or_wait());
    ASSERT_TRUE(gate.wait_started(2));
    EXPECT_EQ(gate.held, (std::vector<uint64_t>{300, 700}));
    // No false between the two: the second export already runs when the queue checks whether to
    // say so.
    EXPECT_EQ(told, (std::vector<bool>{true, true}));
    gate.let_end("/out/b.mp4", movie::ExportOutcome{"/out/b.mp4", 10});
    while (state(second) == ops::ExportState::Running) ASSERT_TRUE(executor.run_one_or_wait());
    EXPECT_EQ(told, (std::vector<bool>{true, true, false}));
}

TEST(ExportPreset, TheRememberedValueIsTheChoicesPlace) {
    // The position in this list is the number a saved preference holds, so an entry that moves
    // would make old preferences mean another choice. vertical, for example, has to stay 3.
    const char* ids[] = {"youtube_1080p", "youtube_4k", "instagram_feed", "vertical", "tiktok",      "same",
                         "small",         "web_small",  "master_4k",      "prores",   "transparent", "audio"};
    for (uint8_t value = 0; value < 12; ++value) {
        const auto* choice = export_::presets::export_choice_by_id(ids[value]);
        ASSERT_NE(choice, nullptr) << ids[value];
        EXPECT_EQ(export_preset_value(*choice), value) << ids[value];
        EXPECT_EQ(export_::presets::export_choice_at(value).id, ids[value]) << "read back";
    }
}

TEST_F(Queue, AThreadThatCannotStartFailsItsJobAndTheQueueGoesOn) {
    int starts = 0;
    // Replaces how the board starts threads: here 0 reports a started thread and EAGAIN a refusal.
    // EAGAIN is the error pthread_create gives when the system lacks the resources for another
    // thread.
    jobs::JobBoard board([&](std::string_view, std::function<void()> work) {
        if (++starts == 1) return EAGAIN;
        std::thread(std::move(work)).detach();
        return 0;
    });
    ExportQueue& q = queue(board);
    const uint64_t first = q.queue_export(tab, choice("youtube_1080p"), "/out/a.mp4", false, false, false);
    // The first entry is still Running at this point, until the executor delivers its missing
    // outcome, so the second export waits its turn.
    const uint64_t second = q.queue_export(tab, choice("youtube_1080p"), "/out/b.mp4", false, false, false);
    while (state(first) == ops::ExportState::Running) ASSERT_TRUE(executor.run_one_or_wait());
    EXPECT_EQ(state(first), ops::ExportState::Failed);
    EXPECT_EQ(toasts.back(), "sticky: The export failed: the job ended without a result");
    ASSERT_TRUE(gate.wait_started(1));
    EXPECT_EQ(state(second), ops::ExportState::Running);
    gate.let_end("/out/b.mp4", movie::ExportOutcome{"/out/b.mp4", 1});
    while (state(second) == ops::ExportState::Running) ASSERT_TRUE(executor.run_one_or_wait());
}

TEST_F(Queue, OnlyTheRunningExportTakesTheBoardsProgress) {
    jobs::JobBoard board;
    ExportQueueServices s;
    s.board = &board;
    s.executor = &executor;
    // Reports a fixed progress and then runs until cancelled, so the value can be read without a
    // race against the end.
    s.body = [](movie::ExportJob, jobs::JobHandle& handle) {
        handle.set_progress(0.42f);
        while (!handle.is_cancelled()) std::this_thread::sleep_for(2ms);
        return jobs::BodyResult<movie::ExportJobOutcome>{jobs::BodyEnd::Cancelled, {},
                                                         std::unexpected(movie::ExportFailure{true, {}})};
    };
    ExportQueue q(std::move(s));
    const uint64_t first = q.queue_export(tab, choice("youtube_1080p"), "/out/a.mp4", false, false, false);
    q.queue_export(tab, choice("youtube_1080p"), "/out/b.mp4", false, false, false);
    // The progress is set on the job's thread, so poll the board for up to about two seconds (1000
    // times 2 ms). The limit is below 0.42 to leave room for float rounding.
    for (int i = 0; i < 1000 && board.snapshot().at(0).progress < 0.4f; ++i) std::this_thread::sleep_for(2ms);
    q.follow_board();
    EXPECT_FLOAT_EQ(q.entries()[0].progress, 0.42f);
    EXPECT_EQ(q.entries()[1].progress, 0.0f);
    q.cancel(first);
    // Numbers begin at 1, so 2 is the second export. It is cancelled before the executor runs the
    // first one's end; otherwise it would start and run with nobody to stop it.
    q.cancel(2);
    while (q.entries()[0].state == ops::ExportState::Running) ASSERT_TRUE(executor.run_one_or_wait());
}

// The whole way: an imported clip's sequence exported by the real job, then a second export
// cancelled half way while a third waits behind it.
TEST_F(Queue, ARealExportWritesTheMovieAndACancelledOneLeavesNothing) {
    static platform::media::testing::TestMedia media(fs::path(ZVP_TEST_OUTPUT) / "queue-media");
    const fs::path clip = media.make(
        "numbered_1080p.mp4",
        {"-f", "lavfi", "-i",
         "testsrc2=size=1920x1080:rate=25:duration=5,drawtext=fontfile=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:"
         "text=%{frame_num}:x=40:y=40:fontsize=96:fontcolor=white",
         "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=5", "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-t", "5"});
    document::Document doc = commands::new_project_document("Sequence 1", {1920, 1080, {25, 1}, false, {1, 1}});
    // The clip takes the id after the document's counter, and the counter then moves up to it, so
    // the clip's id is counted as used before append_media runs.
    auto item = media::import::import_media_file(clip, doc.timeline.next_id + 1);
    ASSERT_TRUE(item) << item.error();
    doc.timeline.next_id = item->id;
    doc.timeline.media = document::make_shared_list(std::vector<document::MediaItem>{*item});
    auto placed = commands::append_media(doc, item->id);
    ASSERT_TRUE(placed);
    tab::DocumentTab real = tab::DocumentTab::opened(placed->document, "Clip");
    real.media_cache = media::cache::MediaCache::create(tab::kMediaCacheBudget);
    real.media_cache->set_paths({{item->id, clip}});

    const fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "queue-real";
    // Files from an earlier run would upset the check of the folder at the end.
    fs::remove_all(folder);
    fs::create_directories(folder);
    jobs::JobBoard board;
    ExportQueueServices s;
    s.board = &board;
    s.executor = &executor;
    s.sources = export_::sources::sequence_sources;
    s.toast = [this](std::string m, bool) { toasts.push_back(m); };
    queue_ = std::make_unique<ExportQueue>(std::move(s));
    ExportQueue& q = *queue_;
    // Numbers begin at 1 and entries are never removed, so number - 1 is the index.
    auto progress_of = [&](uint64_t number) { return q.entries().at(number - 1).progress; };

    // The UI thread's turn: the board's progress, then whatever the jobs posted.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    // Gives false only when nothing is posted and the ten minutes, counted for the whole test, are
    // over, so a stuck export fails the test instead of hanging it.
    auto ui_turn = [&] {
        std::this_thread::sleep_for(10ms);
        q.follow_board();
        std::function<void()> next;
        {
            std::lock_guard lock(executor.mutex);
            if (executor.ui.empty()) return std::chrono::steady_clock::now() < deadline;
            next = std::move(executor.ui.front());
            executor.ui.erase(executor.ui.begin());
        }
        // Runs after the lock is released, because the call may start the next job, whose posts
        // need the same mutex.
        next();
        return true;
    };
    const uint64_t first = q.queue_export(real, choice("youtube_1080p"), folder / "out.mp4", false, false, false);
    float last = 0;
    while (state(first) == ops::ExportState::Running) {
        ASSERT_TRUE(ui_turn());
        EXPECT_GE(progress_of(first), last) << "progress never falls";
        last = progress_of(first);
    }
    ASSERT_EQ(state(first), ops::ExportState::Finished) << q.entries()[0].detail;
    EXPECT_EQ(toasts.back(), "Export finished: out.mp4");
    auto probe = platform::test_tools::run_tool({"ffprobe", "-v", "error", "-show_entries",
                                       "stream=codec_name,width,height:format=duration", "-of", "default=nw=1",
                                       (folder / "out.mp4").string()});
    ASSERT_TRUE(probe.ok()) << probe;
    // nw=1 drops ffprobe's section marks, so the three values of a stream stand on lines next to
    // each other.
    EXPECT_NE(probe.output.find("codec_name=h264\nwidth=1920\nheight=1080"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("codec_name=aac"), std::string::npos) << probe.output;
    const auto at = probe.output.find("duration=");
    ASSERT_NE(at, std::string::npos);
    // "duration=" has 9 characters, so the number begins at + 9. The tolerance of 0.04 s is one
    // frame at 25 a second.
    EXPECT_NEAR(std::stod(probe.output.substr(at + 9)), 5.0, 0.04) << probe.output;

    const uint64_t second = q.queue_export(real, choice("youtube_1080p"), folder / "cut.mp4", false, false, false);
    const uint64_t third = q.queue_export(real, choice("audio"), folder / "after.m4a", false, false, false);
    while (progress_of(second) < 0.5f) {
        ASSERT_EQ(state(second), ops::ExportState::Running);
        ASSERT_TRUE(ui_turn());
    }
    q.cancel(second);
    // Ends on Failed as well, so a failure is shown with its detail below rather than by the
    // deadline.
    while (state(third) != ops::ExportState::Finished && state(third) != ops::ExportState::Failed)
        ASSERT_TRUE(ui_turn());
    EXPECT_EQ(state(second), ops::ExportState::Cancelled);
    EXPECT_EQ(state(third), ops::ExportState::Finished) << q.entries()[2].detail;
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"after.m4a", "out.mp4"})) << "no cut.mp4 and no hidden part-file";
}

TEST(ExportExtension, FollowsTheContainer) {
    const auto& mov = *export_::presets::export_choice_by_id("prores");
    const auto& m4a = *export_::presets::export_choice_by_id("audio");
    const auto& mp4 = *export_::presets::export_choice_by_id("youtube_1080p");
    // The four cases: an extension that matches apart from case is kept, a different one is
    // replaced, a missing one is added, and an audio choice gets m4a.
    const struct {
        const export_::presets::ExportChoice* choice;
        const char* given;
        const char* written;
    } cases[] = {{&mov, "/v/Clip.MOV", "/v/Clip.MOV"}, {&mp4, "/v/clip.MOV", "/v/clip.mp4"}, {&mov, "/v/Clip", "/v/Clip.mov"}, {&m4a, "/v/Clip.mp4", "/v/Clip.m4a"}};
    for (const auto& c : cases) EXPECT_EQ(with_container_extension(c.given, *c.choice), fs::path(c.written)) << c.given;
}

}  // namespace
}  // namespace tavel_app::editor::core
