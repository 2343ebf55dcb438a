/*
 * Drives the editor core through the command fixture as the panels' controls would, then checks
 * the recorded steps, their labels, the toasts and the refusals. Many cases act on a target that
 * has gone, to pin down which calls refuse aloud and which stay silent. Step counts are compared
 * with a count taken after the document is opened, so the opening itself does not matter. Undo is
 * used to show that a change was recorded as one step that restores the earlier state.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "document/caption_style.h"
#include "tavel_app/editor/commands/titles.h"
#include "tavel_app/editor/core/command_fixture.h"

namespace tavel_app::editor::core::testing {
namespace {

using PanelListeners = CommandTest;

// Captions stored out of order (2 s, 30 s, 10 s) on a sequence with a music track 3, locked.
Document captioned() {
    Document d = document_with({track(1, {})}, {audio_track(2, {}), audio_track(3, {}, true)});
    auto& sequence = d.timeline.sequences.make_writable()[0].make_writable();
    sequence.captions = document::make_shared_list(std::vector<document::Caption>{
        {r(2), r(3), "early", {}}, {r(30), r(31), "late", {}}, {r(10), r(11), "middle", {}}});
    return d;
}

// Lists the texts in stored order without sorting them, so a test can tell a reordered list from
// an untouched one.
std::vector<std::string> texts(const Document& d) {
    std::vector<std::string> found;
    for (const auto& c : *active_of(d).captions) found.push_back(c->text);
    return found;
}

// A row passes only an index, so the core has to check it against the list as it is at the click.
// Rows past the end must record nothing and say nothing.
TEST_F(PanelListeners, CaptionRowsAreFoundAgainWhenTheyFire) {
    struct Case {
        const char* name;
        bool edit;  // else delete
        size_t index;
        std::vector<std::string> after;  // empty: nothing recorded
    };
    // Indexes are stored positions: 1 is "late" at 30 s, although it comes last in time. With
    // three captions stored, 3 is the first index out of range.
    const Case cases[] = {
        {"delete the stored second", false, 1, {"early", "middle"}},
        {"delete the first, the rest sorted", false, 0, {"middle", "late"}},
        {"edit kept and sorted", true, 1, {"early", "middle", "LATE"}},
        {"delete of a caption gone since", false, 3, {}},
        {"edit of a caption gone since drops the text", true, 7, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(captioned());
        const size_t before = steps();
        const bool recorded = c.edit ? core().commit_caption_edit(c.index, "LATE") : core().delete_caption(c.index);
        // The return value has to agree with the history: true goes with exactly one new step,
        // false with none.
        EXPECT_EQ(recorded, !c.after.empty());
        EXPECT_TRUE(dialogs.toasts.empty());
        EXPECT_TRUE(refusals().empty());
        if (c.after.empty()) {
            EXPECT_EQ(steps(), before);
            EXPECT_EQ(texts(doc()), (std::vector<std::string>{"early", "late", "middle"}));
        } else {
            EXPECT_EQ(steps(), before + 1);
            EXPECT_EQ(label(), "Caption");
            EXPECT_EQ(texts(doc()), c.after);
            // Undo brings back the unsorted order, which shows that the sorting belongs to the
            // recorded step and did not touch the list before it.
            core().undo();
            EXPECT_EQ(texts(doc()), (std::vector<std::string>{"early", "late", "middle"}));
        }
        // Closing the tab lets the next case start from its own fresh document.
        editor.close_tab(0);
    }
}

TEST_F(PanelListeners, CaptionStepsWithoutASequenceInViewAreRefused) {
    Document d = captioned();
    // No sequence has this id, so the lookup of the active sequence fails before the caption index
    // is looked at. Index 0 would otherwise be valid, and the two calls give one toast and one
    // refusal apiece.
    d.active = 999;
    open(d);
    const size_t before = steps();
    EXPECT_FALSE(core().commit_caption_edit(0, "x"));
    EXPECT_FALSE(core().delete_caption(0));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(dialogs.toasts, (std::vector<std::string>{"There is nothing to change.", "There is nothing to change."}));
    EXPECT_EQ(refusals().size(), 2u);
}

TEST_F(PanelListeners, TheCaptionBoxIsOneStepAndTheMonitorDrawsAgain) {
    open(captioned());
    const size_t before = steps();
    // The key is filled first, so finding it empty afterwards proves that the call cleared it.
    monitor.picture_key = monitor::PictureKey{};
    // No style is stored in this document and the default look is boxed, so false is the first
    // value that makes a difference.
    core().set_caption_box(false);
    EXPECT_FALSE(monitor.picture_key);
    EXPECT_EQ(label(), "Caption look");
    EXPECT_FALSE(document::CaptionStyle::from_json(active_of(doc())).boxed);
    // Back to the default look: the setting goes from the sequence.
    core().set_caption_box(true);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(active_of(doc()).extra.find("caption_style"), nullptr);
    core().undo();
    EXPECT_FALSE(document::CaptionStyle::from_json(active_of(doc())).boxed);
    // The same value again records nothing, but the picture is still drawn again.
    monitor.picture_key = monitor::PictureKey{};
    // The undo above left the box off, so this repeats the present value: the step count stays at
    // two more than at the start, yet the key is cleared.
    core().set_caption_box(false);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_FALSE(monitor.picture_key);
}

// Turning the switch off removes the key instead of storing zero, so a track without ducking
// carries no amount at all.
TEST_F(PanelListeners, TheDuckSwitchSetsAndTakesAwayTheAmount) {
    open(captioned());
    const size_t before = steps();
    // Ducking asks for no unlocked track.
    core().on_duck_click(3, true);
    EXPECT_EQ(label(), "Music under speech");
    // Track 3 is the second audio track, hence position 1 here.
    ASSERT_NE(audio_of(doc(), 1).extra.find("duck_db"), nullptr);
    EXPECT_EQ(audio_of(doc(), 1).extra.find("duck_db")->to_f64(), 12.0);
    core().on_duck_click(3, false);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(audio_of(doc(), 1).extra.find("duck_db"), nullptr);
    core().undo();
    EXPECT_EQ(audio_of(doc(), 1).extra.find("duck_db")->to_f64(), 12.0);
    EXPECT_TRUE(dialogs.toasts.empty());

    // A switch built before its track was deleted.
    core().on_duck_click(99, true);
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"There is nothing to change."});
    EXPECT_EQ(refusals().size(), 1u);
    editor.close_tab(0);
    // With no tab there is neither an edit nor a toast, but the tour still hears of the click. The
    // four entries are on, off, the unknown track and this one.
    core().on_duck_click(3, true);
    EXPECT_EQ(tour, (std::vector<std::string>{"music", "music", "music", "music"}));
}


// A jump over several steps must look like one change to the rest of the editor: the revision
// rises by one, however many steps are undone or redone.
TEST_F(PanelListeners, AHistoryRowWalksToItsStepAsOneChange) {
    open(captioned());
    using history::Selection;
    // Three steps, each with selections of its own: before {10 i}, after {10 i + 1}.
    Document d = doc();
    // Index 0 is the opened document, so these pushes become steps 1 to 3. Selections that differ
    // on the two sides of a step reveal which side a walk restored.
    for (uint64_t i = 1; i <= 3; ++i) {
        d.timeline.sequences.make_writable()[0].make_writable().captions = document::make_shared_list(
            std::vector<document::Caption>{{r(2), r(3), "step " + std::to_string(i), {}}});
        active().history.push("Step " + std::to_string(i), d, Selection{{}, {}, {10 * i}}, Selection{{}, {}, {10 * i + 1}});
    }
    // Pushing straight into the history leaves the live selection alone, so it is set by hand to
    // what step 3 left behind.
    active().selection = Selection{{}, {}, {31}};
    const uint64_t revision = active().revision;

    // The current row: nothing at all.
    int before = notified;
    core().go_to_history_step(3);
    EXPECT_EQ(active().history.current_index(), 3u);
    EXPECT_EQ(active().revision, revision);
    EXPECT_EQ(notified, before);

    // The first row: back to "Opened" with the selection of that moment, counted as one change.
    later(500);
    const auto first_jump = now;
    core().go_to_history_step(0);
    EXPECT_EQ(label(), "Opened");
    EXPECT_EQ(texts(doc()), (std::vector<std::string>{"early", "late", "middle"}));
    // Walking from 3 to 0 ends by undoing step 1, whose selection before the step is 10.
    EXPECT_EQ(active().selection, (Selection{{}, {}, {10}}));
    EXPECT_EQ(active().revision, revision + 1);
    EXPECT_EQ(active().first_edit, first_jump);
    EXPECT_EQ(active().last_edit, first_jump);

    // Forwards: the selection after the last step redone.
    later(500);
    core().go_to_history_step(2);
    EXPECT_EQ(label(), "Step 2");
    // Redoing steps 1 and 2 ends on the selection after step 2, which is 21.
    EXPECT_EQ(active().selection, (Selection{{}, {}, {21}}));
    EXPECT_EQ(active().revision, revision + 2);
    // The first edit time was set by the earlier jump and stays; only the last edit time moves
    // with the clock.
    EXPECT_EQ(active().first_edit, first_jump);
    EXPECT_EQ(active().last_edit, now);

    // Refused while a drag runs and while a group is open at the current step; a row past the end.
    before = notified;
    editor.drag = tab::DragState{tab::DragState::Roll{10, {}}};
    core().go_to_history_step(0);
    editor.drag.reset();
    active().history.open_group("Group");
    core().go_to_history_step(0);
    active().history.close_group();
    core().go_to_history_step(9);
    // None of the three refused calls may move the index, raise the revision or notify.
    EXPECT_EQ(active().history.current_index(), 2u);
    EXPECT_EQ(active().revision, revision + 2);
    EXPECT_EQ(notified, before);
}

// The ids 99 and 555 belong to nothing in this document, as if the target had been deleted after
// its control was built.
TEST_F(PanelListeners, ControlsBuiltBeforeTheirTargetWentChangeNothing) {
    Document d = document_with({track(1, {media_clip(10, r(0), r(4))})}, {audio_track(2, {})});
    open(d);
    const size_t before = steps();
    const auto wipe = document::TransitionKind::of(document::TransitionKind::Code::wipe);
    const std::pair<const char*, std::function<void()>> logged[] = {
        {"flip-h", [&] { core().toggle_clip_flip(99, false); }},
        {"flip-v", [&] { core().toggle_clip_flip(99, true); }},
        {"clip-mute", [&] { core().set_clip_mute(99, true); }},
        {"reverse", [&] { core().set_clip_reverse(99, true); }},
        {"fx-on", [&] { core().set_effect_enabled(99, 1, false); }},
        {"tr-kind", [&] { core().set_transition_kind(555, wipe); }},
        {"marker-del", [&] { core().delete_marker(555); }},
    };
    for (const auto& [name, click] : logged) {
        SCOPED_TRACE(name);
        // Toasts are cleared for each row, so the exact match below speaks of this click alone.
        dialogs.toasts.clear();
        click();
        EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"There is nothing to change."});
        EXPECT_EQ(refusals().size(), 1u);
    }
    // The titles panel tells only of its text, and logs nothing.
    dialogs.toasts.clear();
    // Clip 10 exists but is a media clip, not a title, and clip 99 does not exist; the flag setter
    // keeps quiet about both.
    core().set_title_flag(10, ops::TitleFlag::Shadow, true);
    core().set_title_flag(99, ops::TitleFlag::Boxed, true);
    EXPECT_TRUE(dialogs.toasts.empty());
    core().set_title_text(99, "x");
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"There is nothing to change."});
    EXPECT_TRUE(refusals().empty());
    EXPECT_EQ(steps(), before);
}

// Keystrokes close together merge into one undo step, and a long pause starts another.
TEST_F(PanelListeners, TypingATitleIsOneStepPerBurst) {
    Clip title = Clip::make(40, ClipSource::title(commands::title_spec_with_text("A").to_json()), r(0), r(4));
    open(document_with({track(1, {title})}, {}));
    const size_t before = steps();
    auto text = [&] {
        const auto* source = commands::find_clip(active_of(doc()), 40)->source.as_title();
        return document::TitleSpec::from_json(source->fields).text;
    };
    // The presses come 300 apart on the fixture's clock and count as one burst. The wait of 5000
    // after the loop makes the last gap 5300, which is long enough to end it.
    for (const char* typed : {"H", "He", "Hel", "Hello"}) {
        core().set_title_text(40, typed);
        later(300);
    }
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(label(), "Title text");
    later(5000);
    core().set_title_text(40, "Hello!");
    EXPECT_EQ(steps(), before + 2);
    core().undo();
    // One undo takes back only the press after the pause; the next takes back the whole first
    // burst and lands on the original text.
    EXPECT_EQ(text(), "Hello");
    core().undo();
    EXPECT_EQ(text(), "A");
}

TEST_F(PanelListeners, ThePeopleCutOutNeedsAModelThatRunsHere) {
    bool runs = false;
    int offers = 0;
    // The hook reads the local flag by reference, so each case can switch it without setting the
    // services up again.
    services.speech.model_runs_here = [&](std::string_view id) { return runs && id == "people"; };
    services.speech.model_installed = [](std::string_view) { return false; };
    // The offer is only counted and its callback is never called, so the effect is not applied and
    // no step may appear.
    services.speech.offer_model = [&](std::string_view, std::function<void(bool)>) { ++offers; };
    open(document_with({track(1, {media_clip(10, r(0), r(4))})}, {audio_track(2, {media_clip(20, r(0), r(4), 102)})}));
    const size_t before = steps();
    struct Case {
        const char* name;
        bool runs;
        std::vector<uint64_t> selected;
        std::vector<std::string> toasts;
        int offers;
    };
    // Where the model cannot run, the call ends before the selection is looked at, so even an
    // empty selection brings no toast. Where it can run, clip 20 fails for being on an audio
    // track, and clip 10 gets as far as the offer.
    const Case cases[] = {
        {"cannot run, a video clip", false, {10}, {}, 0},
        {"cannot run, nothing selected", false, {}, {}, 0},
        {"runs, only a sound clip", true, {20}, {"Select a video clip first."}, 0},
        {"runs, model missing: offered first", true, {10}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        runs = c.runs;
        offers = 0;
        dialogs.toasts.clear();
        active().selection.clips = c.selected;
        core().apply_effect_to_selection("remove_bg");
        EXPECT_EQ(dialogs.toasts, c.toasts);
        EXPECT_EQ(offers, c.offers);
        EXPECT_EQ(steps(), before);
    }
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
