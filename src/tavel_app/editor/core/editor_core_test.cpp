/*
 * Drives the editor core with scripted dialogs and checks what a user would notice: tabs,
 * questions, toasts, the recent list and files on disk. Most tests share one fixture whose
 * executor queues background work until run_all, so a test can act between asking for a save and
 * its end. Its dialogs record questions in asked until an answer call replies to them. Tabs,
 * recovery records and the test folder carry over from step to step, so the order within a test
 * matters. The last test builds its own core around real job threads, because it checks how
 * results cross threads and what becomes of them once the core is destroyed.
 */
#include "tavel_app/editor/core/editor_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "document/package/open.h"
#include "l10n/language.h"
#include "tavel_app/editor/core/session_fixture.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/test_fixture.h"

namespace tavel_app::editor::core {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::FolderRecovery;
using testing::ManualExecutor;
using testing::ScriptedDialogs;

// The end of the run is only counted here, so a test can tell a completed quit (ended is 1) from
// an abandoned one (ended is 0) and go on checking afterwards.
class Core : public testing::SessionTest {
  protected:
    Core() : SessionTest("core") { services.end_run = [this] { ++ended; }; }

    // Makes a tab unsaved without running a command. Both the history step and the revision are
    // needed: whether the tab counts as saved follows the history, while the journal state
    // compares revision with autosaved_revision.
    void edit(tab::DocumentTab& tab) {
        tab.history.push("Move", tab::testing::moved_clip(tab.current_project()), {}, {});
        tab.revision += 1;
        tab.first_edit = now;
        tab.last_edit = now;
    }
    // A project file written by the editor itself.
    fs::path saved_project(const std::string& name) {
        add_sample();
        const fs::path path = folder / name;
        core().save_tab_to(editor.active_tab()->session_id, path, {});
        // save_tab_to only queues the write, so it has to run here for the file to be on disk when
        // the path is returned.
        executor.run_all();
        core().close_active_tab();
        return path;
    }

    int ended = 0;
};

TEST_F(Core, TheClipboardBelongsToTheEditorAndPastesAtThePlayheadOfAnyTab) {
    add_sample("A");
    core().paste();
    EXPECT_EQ(dialogs.toasts.back(), "Nothing has been copied yet.");
    core().copy_selection();
    EXPECT_FALSE(editor.clipboard) << "nothing selected: nothing copied";

    editor.active_tab()->selection.clips = {4};
    core().copy_selection();
    EXPECT_EQ(dialogs.toasts.back(), "Copied.");
    ASSERT_TRUE(editor.clipboard);
    ASSERT_EQ(editor.clipboard->entries.size(), 1u);

    // Into another tab: the clip lands at its playhead as one step, showing that project's own item
    // of the same file.
    add_sample("B");
    // With tab A closed, the paste can draw only on what the clipboard itself holds, not on the
    // project it was copied from.
    core().close_tab_asking(0);
    ASSERT_EQ(editor.tabs().size(), 1u);
    ASSERT_TRUE(editor.clipboard) << "closing the source tab keeps the clipboard";
    tab::DocumentTab& b = *editor.active_tab();
    b.playhead = tab::testing::r(6);
    const size_t media_before = b.current_project().timeline.media->size();
    core().paste();
    tab::DocumentTab& pasted = *editor.active_tab();
    EXPECT_EQ(pasted.history.current_step().label, "Paste");
    ASSERT_EQ(pasted.selection.clips.size(), 1u);
    const document::Document& doc = pasted.current_project();
    EXPECT_EQ(doc.timeline.media->size(), media_before);
    const document::Sequence& seq = *commands::find_active_sequence(doc);
    const auto& clips = *(*seq.video_tracks)[0]->clips;
    // The pasted clip is the last of the three, so back() is the new clip and front() an older
    // one. Equal sources, together with an unchanged media count, show that the paste did not
    // bring in a second item for the same file.
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips.back()->id, pasted.selection.clips[0]);
    EXPECT_EQ(clips.back()->start, tab::testing::r(6));
    EXPECT_EQ(clips.back()->source, clips.front()->source) << "the pasted clip shows the item already there";
}

// The result 255 stands for every path that is no timeline file. A leading dot alone does not
// start an extension, so ".otio" counts as a bare name, and "dir/" has no file name at all. Case
// is folded before comparing, so b.FCPXML gets the same kind as trip.fcpxmld.
TEST(TimelineFileKind, ByLowerCasedExtension) {
    const std::pair<const char*, uint8_t> cases[] = {
        {"trip.fcpxmld", 0}, {"a/b.FCPXML", 0}, {"cut.xml", 1}, {"list.EDL", 2}, {"x.otio", 3},
        {"notes", 255},      {".otio", 255},    {"..", 255},     {"dir/", 255},  {"movie.mp4", 255},
    };
    for (const auto& [path, kind] : cases) EXPECT_EQ(timeline_file_kind(path), kind) << path;
    EXPECT_EQ(lower_extension_of("Trip.ZTAV"), "ztav");
}

TEST_F(Core, OpensProjectsOnceByTheirFileAndKeepsTheRecentList) {
    const fs::path path = saved_project("Trip.ZTAV");
    ASSERT_TRUE(fs::exists(path));
    ASSERT_TRUE(editor.tabs().empty());
    // Emptied so that the list compared at the end must have been stored by opening the file, not
    // by the save that created it.
    stored_recent.clear();

    core().open_path(path);
    ASSERT_EQ(editor.tabs().size(), 1u);
    EXPECT_EQ(editor.tabs()[0].name, "Trip.ZTAV");
    EXPECT_TRUE(editor.tabs()[0].is_saved());
    // The same file again, once through "..": the tab is made active, no second tab.
    fs::create_directories(folder / "sub");
    // The folder sub must exist, or a system that walks the path part by part could not resolve
    // "sub/..".
    core().open_path(folder / "sub" / ".." / "Trip.ZTAV");
    core().open_path(path);
    EXPECT_EQ(editor.tabs().size(), 1u);
    // Three opens through two spellings leave one entry, kept in canonical form. The stored list
    // must match the one in memory.
    ASSERT_EQ(core().recent().size(), 1u);
    EXPECT_EQ(core().recent()[0], fs::canonical(path));
    EXPECT_EQ(stored_recent, core().recent());
}

// Comparing the document bytes of both packages also catches anything that loading drops or
// reorders, which the comparison of timelines alone could miss.
TEST_F(Core, AReopenedProjectSavesTheSameDocument) {
    tab::DocumentTab& tab = add_sample();
    edit(tab);
    const fs::path first = folder / "first.ztav";
    core().save_tab_to(tab.session_id, first, {});
    executor.run_all();
    // A copy, not a reference, because the tab that owns the project is closed on the next line.
    const document::Document saved = editor.active_tab()->current_project();
    core().close_active_tab();
    core().open_path(first);
    ASSERT_EQ(editor.tabs().size(), 1u);
    EXPECT_EQ(editor.tabs()[0].current_project().timeline, saved.timeline);
    const fs::path second = folder / "second.ztav";
    core().save_tab_to(editor.tabs()[0].session_id, second, {});
    executor.run_all();
    auto a = document::package::read_package_file(first);
    auto b = document::package::read_package_file(second);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->document && b->document);
    EXPECT_EQ(*a->document, *b->document) << "the same document.json bytes";
}

// The two files fail at different points: "notes" has no extension and is turned away by its kind,
// while broken.ztav has the right extension and fails when it is read. Each gives one toast, and
// neither leaves a tab or a recent entry.
TEST_F(Core, RefusesWhatItCannotOpen) {
    std::ofstream(folder / "notes") << "hello";
    std::ofstream(folder / "broken.ztav") << "not a package";
    core().open_path(folder / "notes");
    core().open_path(folder / "broken.ztav");
    EXPECT_TRUE(editor.tabs().empty());
    ASSERT_EQ(dialogs.toasts.size(), 2u);
    EXPECT_EQ(dialogs.toasts[0], "This kind of file cannot be opened here.");
    EXPECT_EQ(dialogs.toasts[1], "“broken.ztav” cannot be opened: the file is damaged.");
    EXPECT_TRUE(core().recent().empty());
}

TEST_F(Core, RecentListLimits) {
    // A limit of 0 keeps nothing, and 50 lies above the cap of 20, so 25 files leave 20 entries.
    // The 50 has to come last, since the check after the loop looks at the list it leaves: p24,
    // remembered last, is in front.
    for (uint64_t limit : {0u, 50u}) {
        settings.recent_limit = limit;
        for (int i = 0; i < 25; ++i) core().remember_recent(folder / ("p" + std::to_string(i) + ".ztav"));
        EXPECT_EQ(core().recent().size(), limit == 0 ? 0u : 20u) << limit;
    }
    EXPECT_EQ(core().recent().front(), folder / "p24.ztav");
}

TEST_F(Core, SaveAsReplacesTheExtensionAndAsksBeforeReplacingAnotherFile) {
    tab::DocumentTab& tab = add_sample("trip.mp4");
    const uint32_t session = tab.session_id;
    // The tab has no project file yet, so a plain save must ask for a name too, and it offers the
    // tab's name with the project extension.
    core().save(false);
    ASSERT_EQ(dialogs.asked.back(), "save as: trip.ztav");
    EXPECT_EQ(dialogs.save_folder, folder);

    // trip.ztav is there already and was not picked: asked, and declining writes nothing.
    std::ofstream(folder / "trip.ztav") << "precious";
    dialogs.answer_save(folder / "trip.mp4");
    ASSERT_EQ(dialogs.asked.back(), "Replace “trip.ztav”?");
    dialogs.answer_replace(false);
    executor.run_all();
    EXPECT_FALSE(fs::exists(folder / "trip.mp4"));
    // The text "precious" is 8 bytes long, so an unchanged size shows that the declined save left
    // the file alone.
    EXPECT_EQ(fs::file_size(folder / "trip.ztav"), 8u);

    core().save(true);
    dialogs.answer_save(folder / "trip.mp4");
    dialogs.answer_replace(true);
    executor.run_all();
    const tab::DocumentTab* saved = editor.tab_with_session(session);
    EXPECT_EQ(saved->path, folder / "trip.ztav");
    EXPECT_EQ(saved->name, "trip.ztav");
    EXPECT_TRUE(saved->is_saved());
    EXPECT_EQ(dialogs.toasts.back(), "Saved as trip.ztav");
    // Opening succeeds only if the plain text was really replaced by a project package.
    EXPECT_TRUE(document::package::open_project_file(folder / "trip.ztav"));
    EXPECT_FALSE(fs::exists(folder / "trip.mp4"));
}

// Both saves are asked for before any work runs, with an edit between them. The reopened file can
// match the tab only if the second save took the edited project and was written after the first.
// Neither continuation may be lost, hence the count of two.
TEST_F(Core, OneSaveAtATimeAndTheNewerOneLast) {
    tab::DocumentTab& tab = add_sample();
    const uint32_t session = tab.session_id;
    const fs::path path = folder / "quick.ztav";
    int continued = 0;
    core().save_tab_to(session, path, [&] { ++continued; });
    edit(*editor.tab_with_session(session));
    core().save_tab_to(session, path, [&] { ++continued; });
    EXPECT_EQ(executor.background.size(), 1u) << "the second save waits for the first";
    executor.run_all();
    EXPECT_EQ(continued, 2);
    const tab::DocumentTab* done = editor.tab_with_session(session);
    EXPECT_TRUE(done->is_saved());
    auto reopened = document::package::open_project_file(path);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->document.timeline, done->current_project().timeline);
}

// The save writes the project as it was when asked for, and the edit comes before the write runs.
// The tab therefore takes the new name but still counts as edited, and its recovery files must
// survive because they cover work the saved file does not have.
TEST_F(Core, ASaveThatEndsAfterAnEditLeavesTheTabUnsaved) {
    tab::DocumentTab& tab = add_sample();
    const uint32_t session = tab.session_id;
    core().save_tab_to(session, folder / "late.ztav", {});
    edit(*editor.tab_with_session(session));
    executor.run_all();
    const tab::DocumentTab* done = editor.tab_with_session(session);
    EXPECT_EQ(done->name, "late.ztav");
    EXPECT_TRUE(done->has_unsaved_changes());
    EXPECT_EQ(save_state_text(*done), "Edited");
    EXPECT_EQ(dialogs.toasts.back(), "Saved as late.ztav");
    EXPECT_EQ(std::ranges::count(recovery.removed, session), 0) << "the recovery files stay";
}

// Closing goes through three steps here: the question about changes, the file dialog because the
// tab has no file, and the queued write. The folder does not exist, so the write fails, and the
// tab may only go after a write that succeeded.
TEST_F(Core, AFailedSaveSaysWhyAndAbandonsTheClose) {
    tab::DocumentTab& tab = add_sample();
    edit(tab);
    core().close_active_tab();
    dialogs.answer_changes(SaveAnswer::Save);
    dialogs.answer_save(folder / "missing-folder" / "x.ztav");
    executor.run_all();
    EXPECT_EQ(editor.tabs().size(), 1u);
    ASSERT_FALSE(dialogs.toasts.empty());
    // Only the beginning is compared, because the reason after it depends on how the write failed.
    EXPECT_TRUE(dialogs.toasts.back().starts_with("The project could not be saved: ")) << dialogs.toasts.back();

    // At quit too: the program stays open.
    core().quit();
    dialogs.answer_changes(SaveAnswer::Save);
    // The failed save gave the tab no path, so the file dialog comes up again.
    dialogs.answer_save(folder / "missing-folder" / "x.ztav");
    executor.run_all();
    EXPECT_EQ(ended, 0);
    // The quit must be given up completely, not left waiting, so that the user can go on working
    // and quit again later.
    EXPECT_FALSE(core().quitting());
}

TEST_F(Core, QuitAsksEachUnsavedTabOnceInOrderAndCancelStopsIt) {
    for (const char* name : {"one", "two", "three"}) edit(add_sample(name));
    core().quit();
    ASSERT_EQ(dialogs.asked.back(), "Save the changes to “one”?");
    // The tab added last was the active one, so quit has to switch to the tab it is asking about.
    EXPECT_EQ(editor.active_index(), 0u);
    dialogs.answer_changes(SaveAnswer::DontSave);
    ASSERT_EQ(dialogs.asked.back(), "Save the changes to “two”?");
    EXPECT_EQ(editor.active_index(), 1u);
    // Cancel stops the quit but keeps the answers already given: "one" stays discarded, so the
    // next quit starts with "two".
    dialogs.answer_changes(SaveAnswer::Cancel);
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(editor.tabs()[0].is_discarded());
    EXPECT_TRUE(editor.tabs()[1].has_unsaved_changes());

    // Quitting again asks only the two still unsaved; the last one's work is kept for recovery.
    dialogs.asked.clear();
    core().quit();
    dialogs.answer_changes(SaveAnswer::Save);
    dialogs.answer_save(folder / "two.ztav");
    executor.run_all();
    // The three entries are the question about "two", its file dialog and the question about
    // "three".
    ASSERT_EQ(dialogs.asked.size(), 3u);
    EXPECT_EQ(dialogs.asked[2], "Save the changes to “three”?");
    dialogs.answer_changes(SaveAnswer::Cancel);
    EXPECT_EQ(ended, 0);
    // After the Cancel "three" is still unsaved, and finish_quit ends the run without asking
    // again. Its record and journal must therefore outlive the run, and no session may be deleted.
    core().finish_quit();
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(recovery.deleted_sessions, 0);
    EXPECT_EQ(recovery.records.count(editor.tabs()[2].session_id), 1u);
    EXPECT_TRUE(fs::exists(folder / "session" / (std::to_string(editor.tabs()[2].session_id) + ".journal")));
}

TEST_F(Core, CloseActiveTabAsksOnlyAboutUnsavedWork) {
    add_sample("kept");
    tab::DocumentTab& changed = add_sample("changed");
    edit(changed);
    core().close_active_tab();
    ASSERT_EQ(dialogs.asked.back(), "Save the changes to “changed”?");
    dialogs.answer_changes(SaveAnswer::Cancel);
    EXPECT_EQ(editor.tabs().size(), 2u);
    core().close_active_tab();
    dialogs.answer_changes(SaveAnswer::DontSave);
    ASSERT_EQ(editor.tabs().size(), 1u);
    // "kept" was never edited, so it closes without a question although it has no file. The count
    // is taken first to prove that nothing more was asked.
    const size_t asked = dialogs.asked.size();
    core().close_active_tab();
    EXPECT_TRUE(editor.tabs().empty());
    EXPECT_EQ(dialogs.asked.size(), asked);
    EXPECT_FALSE(editor.active_index());
}

TEST_F(Core, WindowCloseWaitsForTheSettling) {
    int closed = 0;
    services.close_window = [&] { ++closed; };
    add_sample();
    // With no unsaved work the window may close at once and close_window is not called. Otherwise
    // the answer is false, and the core itself calls close_window once the questions are settled;
    // the final count of 1 covers both cases.
    EXPECT_TRUE(core().window_should_close());
    edit(*editor.active_tab());
    EXPECT_FALSE(core().window_should_close());
    dialogs.answer_changes(SaveAnswer::DontSave);
    EXPECT_EQ(closed, 1);
}

// One tab passes through the states in turn. Without edits the path decides between "Not saved
// yet" and "Saved", a step away from the saved one gives "Edited", a matching autosaved revision
// adds "kept safe", and a pending import outranks all of these.
TEST_F(Core, SaveStateTexts) {
    tab::DocumentTab& tab = add_sample();
    EXPECT_EQ(save_state_text(tab), "Not saved yet");
    tab.path = folder / "x.ztav";
    EXPECT_EQ(save_state_text(tab), "Saved");
    edit(tab);
    EXPECT_EQ(save_state_text(tab), "Edited");
    tab.autosave.autosaved_revision = tab.revision;
    EXPECT_EQ(save_state_text(tab), "Edited, kept safe");
    tab.imports_pending = 1;
    EXPECT_EQ(save_state_text(tab), "Importing…");
    tab.imports_pending = 0;
    // Undo returns to the saved step, so the tab reads as saved again although its revision is not
    // put back.
    tab.history.undo();
    EXPECT_EQ(save_state_text(tab), "Saved");
}

TEST_F(Core, AnUnsavedTabIsJournaledWhenAdded) {
    auto opened = tab::DocumentTab::opened(tab::testing::sample_document(), "restored");
    // Without a saved step the tab counts as unsaved though nobody edited it, and that is what
    // makes add_tab journal it. No queued work is run before the checks, so the journal must be
    // written by the time add_tab returns.
    opened.history.clear_saved_step();
    const tab::DocumentTab& tab = core().add_tab(std::move(opened), tab::kNoGuideTemplate);
    EXPECT_EQ(recovery.records.at(tab.session_id).name, "restored");
    EXPECT_EQ(tab.autosave.autosaved_revision, tab.revision);
    EXPECT_EQ(save_state_text(tab), "Edited, kept safe");
}

TEST_F(Core, KeptWorkOpensAsRecoveredTabsAndTheOldJournalGoesOnlyOnceTakenOver) {
    // A run that ended left one journal; another kept file is not a journal and is not offered.
    FolderRecovery dead{folder / "dead"};
    fs::create_directories(folder / "dead");
    JournalWriter dead_writer{dead, executor, {}};
    auto left = tab::DocumentTab::opened(tab::testing::sample_document(), "trip.ztav");
    // Journals are named after the session id, so 7 makes this one 7.journal, the file offered
    // below.
    left.session_id = 7;
    edit(left);
    ASSERT_EQ(dead_writer.write_now(left, now), JournalOutcome::Written);
    // Discarding the journal adds 1 and discarding the other file adds 100, so a single number
    // shows which of the two was touched.
    int discarded = 0;
    auto kept = [&] {
        return std::vector<KeptDocument>{
            {folder / "dead" / "7.journal", "trip.ztav", folder / "trip.ztav", [&] { ++discarded; }},
            {folder / "dead" / "8.ztav", "other", std::nullopt, [&] { discarded += 100; }}};
    };
    core().offer_kept_work(kept(), "Zorvik Video Pro");
    ASSERT_EQ(dialogs.asked.back(),
              "Unsaved work was found: Zorvik Video Pro closed before trip.ztav was saved. Open what was kept?");
    // Deciding later must change nothing: no tab opens and the journal stays, so the same work can
    // be offered again.
    dialogs.kept_answer(KeptWorkAnswer::DecideLater);
    EXPECT_TRUE(editor.tabs().empty());
    EXPECT_EQ(discarded, 0);

    core().offer_kept_work(kept(), "Zorvik Video Pro");
    dialogs.kept_answer(KeptWorkAnswer::Open);
    ASSERT_EQ(editor.tabs().size(), 1u);
    const tab::DocumentTab& restored = editor.tabs()[0];
    EXPECT_EQ(restored.name, "trip.ztav (recovered)");
    EXPECT_EQ(restored.path, folder / "trip.ztav");
    EXPECT_TRUE(restored.has_unsaved_changes());
    EXPECT_EQ(restored.current_project().timeline, left.current_project().timeline);
    EXPECT_TRUE(recovery.records.contains(restored.session_id)) << "journaled in this run";
    EXPECT_EQ(discarded, 1);

    core().offer_kept_work(kept(), "Zorvik Video Pro");
    dialogs.kept_answer(KeptWorkAnswer::ThrowAway);
    // Opening added 1 and throwing away adds 1 more; the other kept file would have shown up as at
    // least 100.
    EXPECT_EQ(discarded, 2);
}

TEST_F(Core, MediaFilesNeedATabAndRepeatsAreLeftOut) {
    // A file that is not media at all: the import reports it and nothing is added.
    std::ofstream(folder / "fake.mp4") << "not a movie";
    core().open_path(folder / "fake.mp4");
    ASSERT_EQ(editor.tabs().size(), 1u);
    // No tab was open, so open_path made an untitled one to take the import.
    EXPECT_EQ(editor.tabs()[0].name, "Untitled");
    EXPECT_EQ(editor.tabs()[0].imports_pending, 1u);
    EXPECT_EQ(save_state_text(editor.tabs()[0]), "Importing…");
    executor.run_all();
    EXPECT_EQ(editor.tabs()[0].imports_pending, 0u);
    EXPECT_EQ(editor.tabs()[0].current_project().timeline.media->size(), 0u);
    EXPECT_FALSE(dialogs.toasts.empty());

    // A path already in the project starts no import.
    add_sample();
    // The sample tab just added is the active one, and this path belongs to its own first media
    // item.
    core().import_files({tab::testing::sample_document().timeline.media->front()->path}, false);
    EXPECT_TRUE(executor.background.empty());
}

}  // namespace
}  // namespace tavel_app::editor::core

namespace tavel_app::editor::core {
namespace {

// Jobs run on real threads here, so run_one_or_wait is needed to block until a result has been
// posted. The handler notes each result with the session it was started for, which shows that the
// two stay together.
TEST(TranscriptionWait, TheResultReachesTheHandlerWithItsSessionUntilTheEditorGoes) {
    testing::PostedExecutor executor;
    tab::Editor editor;
    monitor::Monitor monitor{editor, {}};
    CoreServices services;
    services.executor = &executor;
    // Held by pointer so that the core can be destroyed while a job is still running.
    auto core = std::make_unique<EditorCore>(editor, monitor, services, std::vector<fs::path>{});
    std::vector<std::string> seen;
    auto finish = [&](std::optional<int> result, uint32_t session) {
        seen.push_back((result ? std::to_string(*result) : std::string("none")) + " for " + std::to_string(session));
    };
    auto body = [](int value, jobs::JobHandle&) { return jobs::BodyResult<int>{jobs::BodyEnd::Finished, {}, value}; };

    jobs::JobBoard board;
    auto done = board.start_job<int>("Transcribe", 42, body);
    core->await_transcription_job<int>(done.job, std::move(done.result), 7, finish);
    ASSERT_TRUE(executor.run_one_or_wait());
    // A thread that cannot start closes the channel without a result.
    jobs::JobBoard refusing([](std::string_view, std::function<void()>) { return EAGAIN; });
    // The thread starter returns EAGAIN, the usual error when no more threads can be created, and
    // never runs the body. The handler must still be called, with no value, or whoever waits for
    // session 8 would wait for good.
    auto refused = refusing.start_job<int>("Transcribe", 1, body);
    core->await_transcription_job<int>(refused.job, std::move(refused.result), 8, finish);
    ASSERT_TRUE(executor.run_one_or_wait());
    EXPECT_EQ(seen, (std::vector<std::string>{"42 for 7", "none for 8"}));

    // The editor goes while the job runs: its result is dropped without a word.
    std::promise<void> go;
    // The body blocks until go is set. The future is shared because a plain one cannot be copied
    // along with the lambda.
    auto gated = board.start_job<int>("Transcribe", 5, [wait = go.get_future().share()](int value, jobs::JobHandle&) {
        wait.wait();
        return jobs::BodyResult<int>{jobs::BodyEnd::Finished, {}, value};
    });
    core->await_transcription_job<int>(gated.job, std::move(gated.result), 9, finish);
    // The core goes before the gate opens, so the job cannot have delivered anything while the
    // core was alive.
    core.reset();
    go.set_value();
    while (board.snapshot().back().status.kind == jobs::JobStatus::Kind::Running) std::this_thread::sleep_for(1ms);
    // A job that has ended on the board may not have passed its result on yet, so a late post gets
    // time to arrive.
    std::this_thread::sleep_for(50ms);
    std::lock_guard lock(executor.mutex);
    // Whatever was posted is run now, after the core is gone. It must find that out and leave the
    // handler uncalled, so seen keeps its two entries.
    for (auto& posted : executor.ui) posted();
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace tavel_app::editor::core
