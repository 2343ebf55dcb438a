/*
 * Drives an Editor through its public methods and checks the tabs, counters, targets, selections
 * and change times that result. Edits are made with the recording helpers, which act on a tab's
 * history directly, so a test calls refresh_after_edit() itself where it needs the targets
 * repaired. Time comes from a member that the tests set by hand, which lets the instants stored by
 * undo and redo be compared exactly.
 */
#include "tavel_app/editor/tab/editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "l10n/language.h"
#include "tavel_app/editor/tab/recording.h"
#include "tavel_app/editor/tab/test_fixture.h"

namespace tavel_app::editor::tab {
namespace {

using namespace testing;
using document::Document;

class EditorTest : public ::testing::Test {
  protected:
    // Step labels are compared as English text, such as "Opened", so the language is fixed before
    // each test.
    void SetUp() override { l10n::set_language(l10n::Language::English); }

    // The lambda reads clock_now at each call, so a test can move time on by assigning it. The
    // member is initialised after the editor, which works because the constructor only stores the
    // clock and does not call it.
    Editor editor{[this] { return clock_now; }};
    history::Instant clock_now = at_ms(1'000);

    // The reference points into the editor's tab vector: use it before opening or closing another
    // tab, and look the tab up again afterwards.
    DocumentTab& open(std::string name) {
        return editor.open_project_tab(sample_document(), std::move(name), kNoGuideTemplate);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const DocumentTab& t : editor.tabs())
            out.push_back(t.name);
        return out;
    }
};

TEST_F(EditorTest, ANewTabStartsWithItsOpenedStep) {
    DocumentTab& tab = open("Sample");
    EXPECT_EQ(editor.active_index(), 0u);
    EXPECT_EQ(tab.session_id, 1u);
    ASSERT_EQ(tab.history.steps().size(), 1u);
    EXPECT_EQ(tab.history.current_step().label, "Opened");
    EXPECT_EQ(tab.history.saved_step(), 0u);
    EXPECT_EQ(tab.history.current_step().size, 0u);
    EXPECT_TRUE(tab.is_saved());
    EXPECT_FALSE(tab.has_unsaved_changes());
    EXPECT_EQ(tab.change_count, 1u);
    EXPECT_EQ(tab.revision, 1u);
    EXPECT_EQ(tab.video_target, kVideoTrack);
    EXPECT_EQ(tab.audio_target, kAudioTrack);
    // Compares addresses: the editor hands out the history's own snapshot, not a copy.
    EXPECT_EQ(editor.current_project(), &tab.current_project());
}

TEST_F(EditorTest, ATabFromAFileOrAJournal) {
    document::package::OpenedDocument opened;
    opened.document = sample_document();
    opened.name = "Film";
    opened.path = "/home/a/Film.ztav";
    opened.carried.version = 2;
    DocumentTab& file = editor.add_tab(DocumentTab::from_opened(opened), 3);
    EXPECT_TRUE(file.is_saved());
    EXPECT_EQ(file.path, std::filesystem::path("/home/a/Film.ztav"));
    EXPECT_EQ(file.package.version, 2u);
    EXPECT_EQ(file.guide_template, 3u);
    // changed_at was left unset, so nothing waits to be written.
    EXPECT_FALSE(file.first_edit);

    document::package::OpenedDocument restored;
    restored.document = sample_document();
    restored.name = "Film (recovered)";
    restored.saved = false;
    restored.changed_at = at_ms(40);
    DocumentTab& journal = editor.add_tab(DocumentTab::from_opened(restored), kNoGuideTemplate);
    EXPECT_EQ(journal.history.saved_step(), std::nullopt);
    EXPECT_TRUE(journal.has_unsaved_changes());
    EXPECT_EQ(journal.first_edit, at_ms(40));
    EXPECT_EQ(journal.last_edit, at_ms(40));
    EXPECT_EQ(journal.history.current_step().label, "Opened");
    // Discarding names one revision, so it lapses as soon as the revision counter rises again.
    journal.discarded_revision = journal.revision;
    EXPECT_TRUE(journal.is_discarded());
    EXPECT_FALSE(journal.has_unsaved_changes());
}

TEST_F(EditorTest, SessionIdsAreNeverReused) {
    EXPECT_EQ(open("a").session_id, 1u);
    EXPECT_EQ(open("b").session_id, 2u);
    // Index 1 holds session 2. The next tab takes that position but gets id 3, so an answer that
    // arrives late for session 2 finds no tab instead of the wrong one.
    editor.close_tab(1);
    EXPECT_EQ(open("c").session_id, 3u);
    EXPECT_EQ(editor.tab_with_session(3)->name, "c");
    EXPECT_EQ(editor.tab_with_session(2), nullptr);
}

TEST_F(EditorTest, ClosingTabsKeepsTheActiveDocument) {
    open("a");
    open("b");
    open("c");
    editor.close_tab(2);  // the active, last tab: the new last tab becomes active
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(editor.active_tab()->name, "b");

    // Opening d makes it active at index 2, so b is activated again before the tab in front of it
    // closes and its index drops from 1 to 0.
    open("d");
    editor.switch_tab(1);
    editor.close_tab(0);  // before the active one
    EXPECT_EQ(editor.active_index(), 0u);
    EXPECT_EQ(editor.active_tab()->name, "b");

    editor.close_tab(0);  // the active one, not last: the tab that moved into its place
    EXPECT_EQ(editor.active_tab()->name, "d");
    editor.close_tab(5);
    EXPECT_EQ(editor.tabs().size(), 1u);

    // The drag is set to show that closing the last tab clears it along with the active index.
    editor.drag = DragState{DragState::Marquee{}};
    editor.close_tab(0);
    EXPECT_FALSE(editor.active_index());
    EXPECT_FALSE(editor.drag);
}

TEST_F(EditorTest, SwitchingToTheActiveTabOrPastTheEndDoesNothing) {
    open("a");
    open("b");
    // The drag serves as a marker: activate_tab() drops it, so its survival shows that neither of
    // the next two calls got that far. It is set after the tabs are opened because opening one
    // drops it too.
    editor.drag = DragState{DragState::Roll{3, {}}};
    editor.switch_tab(1);
    editor.switch_tab(2);
    EXPECT_TRUE(editor.drag);
    EXPECT_EQ(editor.active_index(), 1u);
    editor.switch_tab(0);
    EXPECT_FALSE(editor.drag);
    EXPECT_EQ(editor.active_index(), 0u);
}

TEST_F(EditorTest, TargetsFollowTheTracksAtEachRefresh) {
    Document no_audio = sample_document();
    main_sequence(no_audio).audio_tracks = document::make_shared_list(std::vector<Track>{});
    DocumentTab& tab = editor.open_project_tab(no_audio, "a", kNoGuideTemplate);
    EXPECT_EQ(tab.video_target, kVideoTrack);
    EXPECT_EQ(tab.audio_target, std::nullopt);

    Document with_audio = tab.current_project();
    Track audio;
    audio.id = 40;
    audio.kind = TrackKind::audio;
    Track video;
    video.id = 41;
    main_sequence(with_audio).audio_tracks = document::make_shared_list(std::vector<Track>{audio});
    // The targeted video track goes; another one takes its place.
    main_sequence(with_audio).video_tracks = document::make_shared_list(std::vector<Track>{video});
    ASSERT_TRUE(history_record_step(tab, "Add track", std::move(with_audio), {}, at_ms(0)));
    // The audio target was empty and the video target names a track that is gone. Neither names a
    // track of the sequence, so each takes the first of its kind, 40 and 41.
    editor.refresh_after_edit();
    EXPECT_EQ(tab.audio_target, 40u);
    EXPECT_EQ(tab.video_target, 41u);
}

TEST_F(EditorTest, SetPlayheadAlignsToFrames) {
    editor.set_playhead(r(3));  // no tab: nothing happens
    DocumentTab& tab = open("a");
    struct Case {
        Rational time;
        Rational expected;
    };
    // The expected values fit 25 frames a second. 102/100 s is frame 25.5, and the half goes up to
    // 26, which is 104/100 s; 1/50 s is frame 0.5 and goes to 1. 1/51 s lies just below that half
    // and falls to 0, while 1/49 s lies just above and rises to 1/25 s. The negative time is
    // raised to 0 first.
    const Case cases[] = {
        {r(-2), r(0)},    {r(102, 100), r(104, 100)}, {r(1, 50), r(1, 25)},  // halfway between frames 0 and 1
        {r(1, 51), r(0)}, {r(1, 49), r(1, 25)},       {r(1, 101), r(0)},
    };
    for (const Case& c : cases) {
        editor.set_playhead(c.time);
        EXPECT_EQ(tab.playhead, c.expected) << c.time.to_text();
    }
}

TEST_F(EditorTest, SnapToFrameWithoutATabOrSequence) {
    // Without a tab even a negative time comes back as it was, since the clamp comes after the
    // search for a sequence.
    EXPECT_EQ(editor.snap_to_frame(r(-1, 3)), r(-1, 3));
    Document zero_rate = sample_document();
    // A rate of 0 is not treated like a missing sequence: the time does not come back unchanged
    // but becomes the largest Rational.
    main_sequence(zero_rate).video.rate = {0, 1};
    editor.open_project_tab(zero_rate, "a", kNoGuideTemplate);
    EXPECT_EQ(editor.snap_to_frame(r(1)), Rational::max());
}

TEST_F(EditorTest, SetSelectionCountsOnlyRealChanges) {
    editor.set_selection(Selection{5, std::nullopt, {3}});  // no tab: dropped
    DocumentTab& tab = open("a");
    // No clip has the id 99, so relinking leaves only 4, and the count goes from 1 to 2. Asking
    // for 4 alone then matches what is stored and adds nothing.
    editor.set_selection(Selection{std::nullopt, std::nullopt, {4, 99}});
    EXPECT_EQ(tab.selection.clips, (std::vector<uint64_t>{4}));
    EXPECT_EQ(tab.change_count, 2u);
    editor.set_selection(Selection{std::nullopt, std::nullopt, {4}});
    EXPECT_EQ(tab.change_count, 2u);
    EXPECT_EQ(editor.selection_snapshot(), tab.selection);
}

TEST_F(EditorTest, ShowSequenceChangesTheViewWithoutAStep) {
    DocumentTab& tab = open("a");
    // Gives the history a second step and a last edit time, so the checks below can tell that
    // showing a sequence adds no step and clears that time.
    ASSERT_TRUE(history_push_step(tab, "Move clips", moved_clip(tab.current_project()), at_ms(0)));
    tab.selection = Selection{std::nullopt, std::nullopt, {3}};
    tab.playhead = r(2);
    const uint64_t count = tab.change_count;

    // Neither call may count: the first names the sequence already in view, the second an id that
    // no sequence has.
    editor.show_sequence(kMain);
    editor.show_sequence(99);
    EXPECT_EQ(tab.change_count, count);
    EXPECT_EQ(tab.current_project().active, kMain);

    editor.show_sequence(kOther);
    EXPECT_EQ(tab.current_project().active, kOther);
    EXPECT_EQ(tab.history.steps().size(), 2u);
    EXPECT_FALSE(tab.history.last_edit());
    EXPECT_EQ(tab.selection, Selection{});
    EXPECT_EQ(tab.playhead, r(0));
    EXPECT_EQ(tab.change_count, count + 1);
    // The sequence now in view has no tracks to target.
    EXPECT_EQ(tab.video_target, std::nullopt);
    EXPECT_EQ(tab.audio_target, std::nullopt);
}

TEST_F(EditorTest, UndoAndRedoRestoreDocumentsAndSelections) {
    DocumentTab& tab = open("a");
    // Set directly on the tab before the step is recorded: this is the selection that undo must
    // bring back, while redo must bring back the one passed with the step.
    tab.selection = Selection{std::nullopt, std::nullopt, {3}};
    const Document opened = tab.current_project();
    ASSERT_TRUE(history_record_step(tab, "Move clips", moved_clip(opened),
                                    Selection{std::nullopt, std::nullopt, {4}}, at_ms(0)));
    const Document edited = tab.current_project();
    EXPECT_TRUE(tab.has_unsaved_changes());
    // Emptied so that the undo has to fill it in, at 2,000 ms. The redo at 3,000 ms then moves
    // only last_edit.
    tab.first_edit.reset();

    clock_now = at_ms(2'000);
    editor.undo_redo(true);
    EXPECT_EQ(tab.current_project(), opened);
    EXPECT_EQ(tab.selection.clips, (std::vector<uint64_t>{3}));
    // Starts at 1, and the recorded step and the undo add one each. The refused undo below adds
    // nothing, the redo makes it 4, and the refused redo leaves it there.
    EXPECT_EQ(tab.revision, 3u);
    EXPECT_EQ(tab.change_count, 3u);
    EXPECT_EQ(tab.first_edit, at_ms(2'000));
    EXPECT_EQ(tab.last_edit, at_ms(2'000));
    // Being saved depends on the current step alone, so the tab counts as saved although
    // first_edit is set.
    EXPECT_TRUE(tab.is_saved());

    editor.undo_redo(true);  // at the first step
    EXPECT_EQ(tab.revision, 3u);

    clock_now = at_ms(3'000);
    editor.undo_redo(false);
    EXPECT_EQ(tab.current_project(), edited);
    EXPECT_EQ(tab.selection.clips, (std::vector<uint64_t>{4}));
    EXPECT_EQ(tab.last_edit, at_ms(3'000));
    EXPECT_EQ(tab.first_edit, at_ms(2'000));
    editor.undo_redo(false);  // at the last step
    EXPECT_EQ(tab.revision, 4u);
}

TEST_F(EditorTest, NoUndoWhileDragging) {
    DocumentTab& tab = open("a");
    ASSERT_TRUE(history_push_step(tab, "Move clips", moved_clip(tab.current_project()), at_ms(0)));
    editor.drag = DragState{DragState::Edge{4, commands::TrimMode::Ripple, 1, {}}};
    editor.undo_redo(true);
    EXPECT_EQ(tab.history.current_index(), 1u);
    // The last edit time is still there too, so the refused undo left the history as it was. The
    // same call succeeds once the drag is gone.
    EXPECT_EQ(tab.history.last_edit(), at_ms(0));
    editor.drag.reset();
    editor.undo_redo(true);
    EXPECT_EQ(tab.history.current_index(), 0u);
}

}  // namespace
}  // namespace tavel_app::editor::tab
