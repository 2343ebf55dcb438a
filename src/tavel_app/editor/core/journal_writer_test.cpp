#include "tavel_app/editor/core/journal_writer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "document/package/journal.h"
#include "document/package/save.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
using testing::FolderRecovery;

// Background work on a thread of its own; continuations wait for the test.
class ThreadExecutor final : public monitor::Executor {
  public:
    // Destroying a thread that was not joined would end the program.
    ~ThreadExecutor() override { join(); }
    void run_in_background(std::function<void()> work) override { threads.emplace_back(std::move(work)); }
    void post_to_ui(std::function<void()> continuation) override {
        // Background threads post here while the test thread may be queueing or running
        // continuations.
        std::lock_guard lock(mutex);
        ui.push_back(std::move(continuation));
    }
    void join() {
        for (auto& t : threads) t.join();
        threads.clear();
    }
    void run_ui() {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex);
            // Swapped out so that the continuations run without the lock; one that posts again
            // does not deadlock and waits for the next run_ui.
            now.swap(ui);
        }
        for (auto& f : now) f();
    }
    std::vector<std::thread> threads;
    std::mutex mutex;
    std::vector<std::function<void()>> ui;
};

class Journals : public ::testing::Test {
  protected:
    // Starts each test with an empty folder, so a journal left by an earlier run cannot satisfy a
    // check.
    Journals() {
        std::error_code error;
        fs::remove_all(folder, error);
        fs::create_directories(folder);
    }
    // Imitates an edit by hand: a new history state, a raised revision, and first_edit set so that
    // a successful write has something to clear.
    tab::DocumentTab& unsaved_tab(const char* name) {
        tab::DocumentTab& tab = editor.open_project_tab(tab::testing::sample_document(), name, tab::kNoGuideTemplate);
        tab.history.push("Move", tab::testing::moved_clip(tab.current_project()), {}, {});
        tab.revision += 1;
        tab.first_edit = now;
        return tab;
    }
    fs::path journal_of(uint32_t session) const { return folder / (std::to_string(session) + ".journal"); }

    const fs::path folder = fs::path(ZVP_TEST_OUTPUT) / "journals";
    history::Instant now = tab::testing::at_ms(5000);
    tab::Editor editor{[this] { return now; }};
    FolderRecovery recovery{folder};
    ThreadExecutor executor;
    // Keeps references to recovery and executor, which therefore have to be declared before it.
    JournalWriter writer{recovery, executor, [] { return int64_t{1700000000}; }};
};

TEST_F(Journals, WritesNowAndKeepsOnlyUnsavedWorkAtQuit) {
    tab::DocumentTab& saved = editor.open_project_tab(tab::testing::sample_document(), "saved", tab::kNoGuideTemplate);
    EXPECT_EQ(writer.write_now(saved, now), JournalOutcome::NothingToDo);
    EXPECT_EQ(writer.keep_unsaved_for_recovery(&editor, now), JournalOutcome::NothingToDo);
    EXPECT_EQ(recovery.deleted_sessions, 1);

    tab::DocumentTab& tab = unsaved_tab("work");
    tab.path = "/films/work.ztav";
    EXPECT_EQ(writer.keep_unsaved_for_recovery(&editor, now), JournalOutcome::Written);
    // Still 1: the saved tab has nothing to do, but the written one raises the overall outcome, so
    // the session folder is kept.
    EXPECT_EQ(recovery.deleted_sessions, 1);
    const RecoveryRecord& record = recovery.records.at(tab.session_id);
    EXPECT_EQ(record.name, "work");
    EXPECT_EQ(record.original, fs::path("/films/work.ztav"));
    EXPECT_EQ(record.saved_at, 1700000000);
    // Read back from disk, to compare what was really stored with the tab's present timeline.
    auto restored = document::package::read_journal_folder(journal_of(tab.session_id), "work");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->document.timeline, tab.current_project().timeline);
    EXPECT_FALSE(tab.first_edit);

    // Declined work is not kept.
    tab.discarded_revision = tab.revision;
    EXPECT_EQ(writer.keep_unsaved_for_recovery(&editor, now), JournalOutcome::NothingToDo);
}

TEST_F(Journals, RecoveryOffFailsAndSaysSo) {
    FolderRecovery off{std::nullopt};
    // The empty clock does not matter here, since the write fails on taking the journal, before
    // any time is asked for.
    JournalWriter no_session{off, executor, {}};
    tab::DocumentTab& tab = unsaved_tab("work");
    EXPECT_EQ(no_session.write_now(tab, now), JournalOutcome::Failed);
    EXPECT_EQ(no_session.keep_unsaved_for_recovery(&editor, now), JournalOutcome::Failed);
    // A failure must not be treated like having nothing to keep, which would delete the session.
    EXPECT_EQ(off.deleted_sessions, 0);
}

TEST_F(Journals, TheQuitWaitsForTheBackgroundWriteOfTheSameJournal) {
    tab::DocumentTab& tab = unsaved_tab("race");
    for (int round = 0; round < 20; ++round) {
        // Leaves the journal open in the tab's entry, so the autosave below takes that one instead
        // of opening the folder again.
        ASSERT_TRUE(writer.write_journal_chunks(tab.session_id));
        monitor::AutosaveJob job;
        job.session_id = tab.session_id;
        job.revision = tab.revision;
        job.content = *document::package::write_document_json(tab.current_project(), tab.package);
        job.name = tab.name;
        // Captured by reference, so the continuation has to run before the round ends, which
        // run_ui below sees to.
        bool done = false;
        writer.autosave(std::move(job), [&](std::expected<void, std::string> result) {
            EXPECT_TRUE(result);
            done = true;
        });
        tab.history.push("Move", tab::testing::moved_clip(tab.current_project(), round + 2), {}, {});
        tab.revision += 1;
        // Meets the autosave at a varying moment, hence the twenty rounds. If the background write
        // still runs, this blocks until it puts the journal back, then writes the newer state.
        EXPECT_EQ(writer.write_now(tab, now), JournalOutcome::Written);
        executor.join();
        executor.run_ui();
        EXPECT_TRUE(done);
        // Both writes are over by now; a folder they had written into at the same time might not
        // load.
        auto content = document::package::load_journal_folder(journal_of(tab.session_id));
        ASSERT_TRUE(content) << round;
    }
}

TEST_F(Journals, DiscardRemovesTheFilesOfASavedTab) {
    tab::DocumentTab& tab = unsaved_tab("gone");
    ASSERT_EQ(writer.write_now(tab, now), JournalOutcome::Written);
    // Makes sure the files were there, so the checks after discard cannot pass for lack of a
    // journal.
    ASSERT_TRUE(fs::exists(journal_of(tab.session_id)));
    writer.discard(tab.session_id);
    EXPECT_FALSE(fs::exists(journal_of(tab.session_id)));
    EXPECT_FALSE(recovery.records.contains(tab.session_id));
}

}  // namespace
}  // namespace tavel_app::editor::core
