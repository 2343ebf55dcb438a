/*
 * Checks when edits merge, what a command stores, and what a refused or unchanged edit leaves
 * alone. The tests drive a tab opened on the sample document with instants chosen by hand, so no
 * test waits for a real clock. Step counts include the "Opened" step that a new tab starts with,
 * and both counters start at 1. The last test compares storage instead of values, to show that an
 * edit copies only what it changes.
 */
#include "tavel_app/editor/tab/recording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <string>

#include "l10n/language.h"
#include "document/package/save.h"
#include "document/validate.h"
#include "tavel_app/editor/tab/test_fixture.h"

namespace tavel_app::editor::tab {
namespace {

using namespace testing;
using document::Document;
using document::Shared;
using std::chrono::nanoseconds;

// Every test gets its own tab on the sample document. The setup fixes the language because one
// test compares the refusal message word for word, and it validates the sample first, so that a
// refusal comes from the edit under test.
class Recording : public ::testing::Test {
  protected:
    void SetUp() override {
        l10n::set_language(l10n::Language::English);
        ASSERT_TRUE(document::validate_document(sample_document()));
    }

    DocumentTab tab = DocumentTab::opened(sample_document(), "Sample");

    // A pushed edit that moves clip 4 to a new start each time.
    RecordResult push_at(history::Instant now, std::string_view label = "Move clips") {
        // The counter goes up before the move, since moved_clip sets a fixed start: repeating a
        // number could give an equal document, which is reported as unchanged and pushes nothing.
        return history_push_step(tab, label, moved_clip(tab.current_project(), ++moves_), now);
    }

    int64_t moves_ = 0;
};

TEST_F(Recording, PushedEditsMergeWithinTheWindow) {
    // With "Opened" counted, 2 steps mean that the second push merged into the first, and 3 mean
    // that it made its own.
    struct Case {
        nanoseconds gap;
        size_t steps;
    };
    // The pair one nanosecond apart pins the limit: a gap of exactly 600 ms no longer merges.
    const Case cases[] = {
        {std::chrono::milliseconds(300), 2},    {std::chrono::milliseconds(700), 3},
        {nanoseconds(599'999'999), 2},          {nanoseconds(600'000'000), 3},
        {-std::chrono::milliseconds(5'000), 2},  // a clock reading before the last edit counts as no time
    };
    for (const Case& c : cases) {
        tab = DocumentTab::opened(sample_document(), "Sample");
        // Starting at 10 s leaves room for the gap of minus 5 s, which puts the second push at 5
        // s.
        const history::Instant start = at_ms(10'000);
        ASSERT_TRUE(push_at(start));
        ASSERT_TRUE(push_at(start + c.gap));
        EXPECT_EQ(tab.history.steps().size(), c.steps) << c.gap.count();
    }
}

TEST_F(Recording, EditsEveryHalfSecondForTenSecondsMakeOneStep) {
    ASSERT_EQ(push_at(at_ms(0), "Trim"), Recorded::changed);
    // Twenty pushes follow the first. The last lands 10 s after the start, yet each is only 500 ms
    // after the one before, and that is the gap that counts.
    for (int64_t ms = 500; ms <= 10'000; ms += 500)
        ASSERT_EQ(push_at(at_ms(ms), "Move clips"), Recorded::changed);
    ASSERT_EQ(tab.history.steps().size(), 2u);
    // A merge replaces the document but takes no label, so the step keeps the name of the push
    // that made it.
    EXPECT_EQ(tab.history.current_step().label, "Trim");
    EXPECT_EQ(tab.history.last_edit(), at_ms(10'000));
    // 1 at opening, plus the first push, plus 20 merges: merged edits raise the revision as well.
    EXPECT_EQ(tab.revision, 22u);
    EXPECT_EQ(tab.first_edit, at_ms(0));
    EXPECT_EQ(tab.last_edit, at_ms(10'000));
}

TEST_F(Recording, TheFirstStepNeverTakesAMerge) {
    // Set by hand so that time alone would allow a merge 1 ms later; only the rule about index 0
    // can then prevent it.
    tab.history.set_last_edit(at_ms(0));
    ASSERT_TRUE(push_at(at_ms(1)));
    EXPECT_EQ(tab.history.steps().size(), 2u);
    EXPECT_EQ(tab.history.steps()[0].label, "Opened");
}

TEST_F(Recording, AfterAnUndoTheNextPushMakesANewStep) {
    ASSERT_TRUE(push_at(at_ms(0)));
    ASSERT_TRUE(push_at(at_ms(1'000)));
    ASSERT_EQ(tab.history.steps().size(), 3u);
    ASSERT_TRUE(tab.history.undo());
    // Only 100 ms after the last push, but a step can still be redone, so this edit is pushed. It
    // takes the place of the undone step: the count stays at 3 and nothing is left to redo.
    ASSERT_TRUE(push_at(at_ms(1'100)));
    EXPECT_EQ(tab.history.steps().size(), 3u);
    EXPECT_EQ(tab.history.current_index(), 2u);
    EXPECT_FALSE(tab.history.can_redo());
}

TEST_F(Recording, APushAfterACommandStartsANewStep) {
    ASSERT_TRUE(push_at(at_ms(0)));
    // The command falls between two pushes that are 200 ms apart. It clears the last-edit time, so
    // the second push finds nothing to merge with: opened, push, command and push make 4 steps.
    ASSERT_TRUE(history_record_step(tab, "Split", moved_clip(tab.current_project(), 40), {}, at_ms(100)));
    ASSERT_TRUE(push_at(at_ms(200)));
    EXPECT_EQ(tab.history.steps().size(), 4u);
    EXPECT_EQ(tab.history.steps()[2].label, "Split");
}

TEST_F(Recording, AnUnchangedPushChangesNothing) {
    auto result = history_push_step(tab, "Move clips", tab.current_project(), at_ms(5));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, Recorded::unchanged);
    EXPECT_EQ(tab.history.steps().size(), 1u);
    EXPECT_EQ(tab.change_count, 1u);
    EXPECT_EQ(tab.revision, 1u);
    // An unchanged push must not open a merge window either, or a later edit would be timed from
    // something that never became a step.
    EXPECT_FALSE(tab.history.last_edit());
    EXPECT_FALSE(tab.first_edit);
    EXPECT_FALSE(tab.last_edit);
}

TEST_F(Recording, AnUnchangedCommandStoresOnlyTheSelection) {
    // The sample has no clip 99, so relinking drops it and keeps the order of the others: {4, 99,
    // 3} is stored as {4, 3}.
    Selection wanted{std::nullopt, std::nullopt, {4, 99, 3}};
    auto result = history_record_step(tab, "Split", tab.current_project(), wanted, at_ms(5));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, Recorded::unchanged);
    EXPECT_EQ(tab.selection.clips, (std::vector<uint64_t>{4, 3}));
    // A new selection raises change_count but not the revision, which follows the document alone.
    EXPECT_EQ(tab.change_count, 2u);
    EXPECT_EQ(tab.revision, 1u);
    EXPECT_FALSE(tab.first_edit);
    EXPECT_EQ(tab.history.steps().size(), 1u);

    // The same request again relinks to {4, 3}, which the tab already holds. The comparison uses
    // the relinked selection, so the missing clip 99 does not count as a change.
    ASSERT_TRUE(history_record_step(tab, "Split", tab.current_project(), wanted, at_ms(6)));
    EXPECT_EQ(tab.change_count, 2u);
}

TEST_F(Recording, ACommandStepKeepsBothSelections) {
    tab.selection = Selection{std::nullopt, std::nullopt, {3}};
    Document edited = tab.current_project();
    // Clip 3 goes away; the selection asked for names it and clip 4.
    Track& video = main_sequence(edited).video_tracks.make_writable()[0].make_writable();
    video.clips.make_writable().erase(video.clips.make_writable().begin());
    auto result = history_record_step(tab, "Delete", std::move(edited),
                                      Selection{std::nullopt, std::nullopt, {3, 4}}, at_ms(7));
    ASSERT_EQ(result, Recorded::changed);
    const history::HistoryStep& step = tab.history.current_step();
    EXPECT_EQ(step.label, "Delete");
    // The selection before is kept as it was, with clip 3, because the document that undo returns
    // to still has that clip.
    EXPECT_EQ(step.selection_before.clips, (std::vector<uint64_t>{3}));
    EXPECT_EQ(step.selection_after.clips, (std::vector<uint64_t>{4}));
    EXPECT_EQ(tab.selection.clips, (std::vector<uint64_t>{4}));
    // Commands leave no last-edit time, although the tab's own first_edit is set.
    EXPECT_FALSE(tab.history.last_edit());
    EXPECT_EQ(tab.change_count, 2u);
    EXPECT_EQ(tab.revision, 2u);
    EXPECT_EQ(tab.first_edit, at_ms(7));
}

TEST_F(Recording, AToolStepTakesItsLabel) {
    ASSERT_TRUE(history_record_tool_step(tab, std::string("Split every clip at 3 s"),
                                         moved_clip(tab.current_project()), {}, at_ms(0)));
    EXPECT_EQ(tab.history.current_step().label, "Split every clip at 3 s");
}

// Also what would open but never save again: an imported file whose path is no text, a colour
// beyond the 32-bit range.
TEST_F(Recording, AnEditThatWouldNotOpenAgainIsRefused) {
    // The command below asks for an empty selection, so a refusal that still stored it would lose
    // clip 3 here.
    tab.selection = Selection{std::nullopt, std::nullopt, {3}};
    auto first_clip = [](Document& d) -> Clip& {
        Track& video = main_sequence(d).video_tracks.make_writable()[0].make_writable();
        return video.clips.make_writable()[0].make_writable();
    };
    const struct {
        const char* name;
        std::function<void(Document&)> breaks;
    } cases[] = {
        {"no length", [&](Document& d) { first_clip(d).duration = r(0); }},
        {"path not UTF-8",
         [](Document& d) {
             document::MediaItem imported = *(*d.timeline.media)[0];
             // An id of its own keeps the copy from repeating the sample's media id 10.
             imported.id = 99;
             imported.path = "/media/caf\xe9.mov";
             d.timeline.media.make_writable().emplace_back(std::move(imported));
         }},
        {"infinite colour",
         [&](Document& d) {
             first_clip(d).source =
                 document::ClipSource::color({std::numeric_limits<float>::infinity(), 0, 0, 1});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document broken = tab.current_project();
        c.breaks(broken);
        // Both entry points get the same broken document, passed as a copy. The tab is shared by
        // all the cases, which works because a refusal leaves nothing behind.
        for (bool command : {false, true}) {
            auto result = command ? history_record_step(tab, "Trim", broken, {}, at_ms(1))
                                  : history_push_step(tab, "Trim", broken, at_ms(1));
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error(), "That change would damage the project, so it was not made.");
            EXPECT_EQ(tab.history.steps().size(), 1u);
            EXPECT_EQ(tab.selection.clips, (std::vector<uint64_t>{3}));
            EXPECT_EQ(tab.change_count, 1u);
            EXPECT_EQ(tab.revision, 1u);
            EXPECT_FALSE(tab.history.last_edit());
        }
        EXPECT_TRUE(document::package::write_document_json(tab.current_project(), {}));
    }
}

TEST_F(Recording, AnEditLeavesTheUndoSnapshotAsItWas) {
    const Document& opened = tab.current_project();
    // Taken before the edit, to compare identity afterwards: equal values would not tell shared
    // storage from a copy.
    const auto opened_sequences = opened.timeline.sequences.ptr();
    const Sequence& opened_main = *(*opened.timeline.sequences)[0];
    const auto opened_audio = opened_main.audio_tracks.ptr();
    const auto opened_clip3 = (*(*opened_main.video_tracks)[0]->clips)[0].ptr();

    ASSERT_TRUE(push_at(at_ms(0)));

    const Document& before = *tab.history.steps()[0].document();
    EXPECT_EQ(before.timeline.sequences.ptr(), opened_sequences);
    EXPECT_EQ((*(*before.timeline.sequences)[0]->video_tracks)[0]->clips->at(1)->start, r(2));
    const Document& after = tab.current_project();
    const Sequence& after_main = *(*after.timeline.sequences)[0];
    // Moving clip 4 copies the path down to it: the sequence list, sequence 1, its video tracks
    // and their clips. What lies beside that path, such as the audio tracks, clip 3, the media and
    // sequence 6, is still shared with the older snapshot.
    EXPECT_NE(after.timeline.sequences.ptr(), opened_sequences);
    EXPECT_EQ(after_main.audio_tracks.ptr(), opened_audio);
    EXPECT_EQ((*(*after_main.video_tracks)[0]->clips)[0].ptr(), opened_clip3);
    EXPECT_TRUE(after.timeline.media.shares_with(before.timeline.media));
    EXPECT_TRUE((*after.timeline.sequences)[1].shares_with((*before.timeline.sequences)[1]));
}

}  // namespace
}  // namespace tavel_app::editor::tab
