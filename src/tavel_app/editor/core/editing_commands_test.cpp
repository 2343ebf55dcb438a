#include <gtest/gtest.h>

#include <fstream>

#include "tavel_app/editor/commands/markers.h"
#include "tavel_app/editor/commands/titles.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"
#include "tavel_app/editor/core/command_fixture.h"

namespace tavel_app::editor::core::testing {
namespace {

using Commands = CommandTest;

// V1 with clips 10 [0, 4) and 11 [4, 8), A1 with 20 [0, 4); next id 1000.
Document two_clips() {
    // The arguments after the id are the start and the length, not the end: clip 11 with r(4),
    // r(4) covers [4, 8). Clips 10 and 20 span the same time on purpose, so tests can delete
    // picture with or without the sound under it.
    return document_with({track(1, {media_clip(10, r(0), r(4)), media_clip(11, r(4), r(4))})},
                         {audio_track(2, {media_clip(20, r(0), r(4), 102)})});
}

// Works on its own copy and returns it, so the caller's document stays as it was. The last
// argument is a length: start 2 and duration 4 mark the range [2, 6).
Document with_in_out(Document d, Rational start, Rational duration) {
    tab::testing::main_sequence(d).in_out = TimeRange{start, duration};
    return d;
}

// With no marks on the sequence the clip starts at the playhead, 3, and runs from source position
// 5 to the end of the source; the expected length 55 puts that end at 60. With marks, their start
// 1 and length 2 win over the playhead.
TEST_F(Commands, InsertPlacesTheSourceAtThePlayheadOrFillsTheMarkedRange) {
    struct Case {
        const char* name;
        std::optional<TimeRange> in_out;
        Rational start;
        Rational length;
    };
    const Case cases[] = {
        {"no marks: from the playhead, the source to its end", std::nullopt, r(3), r(55)},
        {"In and Out on the sequence: the range", TimeRange{r(1), r(2)}, r(1), r(2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = document_with({track(1, {})}, {audio_track(2, {})});
        if (c.in_out) d = with_in_out(d, c.in_out->start, c.in_out->duration);
        open(d);
        active().playhead = r(3);
        // Neither In nor Out is set on the source, so its current position, 5, becomes the clip's
        // source_in in both cases.
        active().source = tab::SourceMonitor{100, std::nullopt, std::nullopt, r(5)};
        active().source_mode = true;
        // The guide steps pile up across the loop; without this the second case would find "place"
        // twice and fail.
        tour.clear();
        core().insert_or_overwrite(false);
        EXPECT_EQ(label(), "Insert");
        const auto& clips = *video_of(doc(), 0).clips;
        ASSERT_EQ(clips.size(), 1u);
        EXPECT_EQ(clips[0]->start, c.start);
        EXPECT_EQ(clips[0]->duration, c.length);
        EXPECT_EQ(clips[0]->source_in, r(5));
        // The first video track received one clip, yet two are selected: the source's sound is
        // placed and selected along with its picture.
        EXPECT_EQ(active().selection.clips.size(), 2u);
        EXPECT_FALSE(active().source_mode);
        EXPECT_EQ(tour, std::vector<std::string>{"place"});
        expect_sound(doc());
        // Leaves no tab behind, so the next case's tab is at index 0 again and the same close call
        // fits it.
        editor.close_tab(0);
    }
}

// Each command here lacks something it needs: no source is open, no range is marked, and the
// playhead at 20 is far past the last cut. They answer with a toast, without a refusal and without
// a step; the one step counted is the opened document itself.
TEST_F(Commands, ChecksBeforeTheEditShowATooltipOnly) {
    open(two_clips());
    active().playhead = r(20);
    core().insert_or_overwrite(true);
    core().lift_or_extract(false);
    core().lift_or_extract(true);
    core().add_transition(document::TransitionKind{});
    EXPECT_EQ(dialogs.toasts, (std::vector<std::string>{"First open a file from the media panel.",
                                                         "First set In and Out (I and O).",
                                                         "First set In and Out (I and O).",
                                                         "There is no cut near the playhead."}));
    EXPECT_TRUE(refusals().empty());
    EXPECT_EQ(steps(), 1u);
}

// The range [2, 6) trims clip 10 to [0, 2) and clip 11 to [6, 8). Lifting leaves clip 11's rest at
// 6, while extracting moves it back by the 4 removed, to 2.
TEST_F(Commands, LiftLeavesTheGapAndExtractClosesIt) {
    for (bool extract : {false, true}) {
        open(with_in_out(two_clips(), r(2), r(4)));
        core().lift_or_extract(extract);
        EXPECT_EQ(label(), extract ? "Remove range and close gap" : "Remove range");
        const auto& v = video_of(doc(), 0);
        ASSERT_EQ(v.clips->size(), 2u);
        EXPECT_EQ(std::get<2>(spans(v)[0]), r(2));
        // Element 1 of a span is the clip's start.
        EXPECT_EQ(std::get<1>(spans(v)[1]), extract ? r(2) : r(6));
        expect_sound(doc());
        editor.close_tab(0);
    }
}

// Generated clips go over the picture, so the first video track has to stay empty whatever the
// other tracks look like. The cases make the second track missing, free, occupied at the playhead
// or locked; where it cannot take the clip, a new track is expected on top.
TEST_F(Commands, ColourClipsAndTitlesNeverGoOnTheFirstVideoTrack) {
    struct Case {
        const char* name;
        std::vector<Track> video;
        size_t expected_track;  // index among the video tracks afterwards
        size_t tracks_after;
    };
    // The playhead is at 1, inside clip 30's [0, 20), which is what makes the second track busy. A
    // locked track counts as unusable even though it is empty.
    const Case cases[] = {
        {"one video track, free: a new V", {track(1, {})}, 1, 2},
        {"a free second track", {track(1, {}), track(3, {})}, 1, 2},
        {"the second busy: a new V on top", {track(1, {}), track(3, {media_clip(30, r(0), r(20))})}, 2, 3},
        {"the second locked: a new V", {track(1, {}), track(3, {}, TrackKind::video, true)}, 2, 3},
    };
    for (const auto& c : cases) {
        // Runs the same track rules through three commands: 0 adds a colour clip, 1 an effect clip
        // and 2 a title.
        for (int what = 0; what < 3; ++what) {
            SCOPED_TRACE(std::string(c.name) + " / " + std::to_string(what));
            open(document_with(c.video, {}));
            active().playhead = r(1);
            document::TitleSpec credits = commands::title_spec_with_text("The end");
            // Rolling makes the title last 10 instead of the 4 that the other generated clips get,
            // which the duration check below relies on.
            credits.roll = true;
            if (what == 0) core().add_generated_clip("matte");
            if (what == 1) core().add_generated_clip("adjustment");
            if (what == 2) core().add_title(credits);
            const auto& tracks = *active_of(doc()).video_tracks;
            ASSERT_EQ(tracks.size(), c.tracks_after);
            // The name is checked only if a track was added; otherwise the last track is one the
            // case brought along.
            if (c.tracks_after > c.video.size()) { EXPECT_EQ(tracks.back()->name, "V"); }
            const auto& placed = *tracks[c.expected_track]->clips;
            ASSERT_FALSE(placed.empty());
            const auto& clip = *placed.back();
            EXPECT_EQ(clip.start, r(1));
            EXPECT_EQ(clip.duration, what == 2 ? r(10) : r(4));
            EXPECT_EQ(clip.name, what == 0 ? "Colour clip" : what == 1 ? "Effect clip" : clip.name);
            EXPECT_EQ(label(), what == 2 ? "Title" : "Colour or effect clip");
            EXPECT_EQ(active().selection.clips, std::vector<uint64_t>{clip.id});
            EXPECT_TRUE(video_of(doc(), 0).clips->empty());
            expect_sound(doc());
            editor.close_tab(0);
        }
    }
    // A title that does not roll gets the same length of 4 as the colour and effect clips.
    document::TitleSpec headline = commands::title_spec_with_text("Hello");
    open(document_with({track(1, {})}, {}));
    // Starts from another workspace and inspector page, so the checks below show that adding the
    // title changed them.
    core().view.workspace = ops::Workspace::Colour;
    core().view.inspector_tab = 3;
    core().add_title(headline);
    EXPECT_EQ((*video_of(doc(), 1).clips)[0]->duration, r(4));
    // The new title is shown in the Edit workspace on the inspector's text page.
    EXPECT_EQ(core().view.workspace, ops::Workspace::Edit);
    EXPECT_EQ(core().view.inspector_tab, 1);
}

// The picture cut lies exactly at the playhead and the sound cut is 1 away. If the command
// searched the picture tracks too, it would take the nearer cut at 4; the crossfade must land at 5
// and leave the video track without a transition.
TEST_F(Commands, TheAudioCrossfadeLooksOnSoundTracksOnly) {
    // A picture cut at 4 right at the playhead, a sound cut at 5.
    open(document_with({track(1, {media_clip(10, r(0), r(4)), media_clip(11, r(4), r(4))})},
                       {audio_track(2, {media_clip(20, r(0), r(5), 102), media_clip(21, r(5), r(3), 102)})}));
    active().playhead = r(4);
    core().add_transition(document::TransitionKind::of(document::TransitionKind::Code::cross_fade));
    EXPECT_EQ(label(), "Transition");
    EXPECT_TRUE(transition_times(video_of(doc(), 0)).empty());
    EXPECT_EQ(transition_times(audio_of(doc(), 0)), std::vector<Rational>{r(5)});
    EXPECT_TRUE(active().selection.transition.has_value());
    EXPECT_EQ(tour, std::vector<std::string>{"transition"});
}

// The playhead at 2 lies inside clips 10, 20 and 30, so each of them could be cut. With clip 30
// selected just its track ends up with two clips; with nothing selected the other two tracks are
// cut as well.
TEST_F(Commands, SplitCutsTheSelectedClipsTracksOrEveryTrack) {
    for (bool selected : {true, false}) {
        open(document_with({track(1, {media_clip(10, r(0), r(8))}), track(3, {media_clip(30, r(0), r(8))})},
                           {audio_track(2, {media_clip(20, r(0), r(8), 102)})}));
        active().playhead = r(2);
        if (selected) active().selection.clips = {30};
        core().split(false);
        EXPECT_EQ(label(), "Split");
        EXPECT_EQ(video_of(doc(), 0).clips->size(), selected ? 1u : 2u);
        EXPECT_EQ(video_of(doc(), 1).clips->size(), 2u);
        EXPECT_EQ(audio_of(doc(), 0).clips->size(), selected ? 1u : 2u);
        expect_sound(doc());
        editor.close_tab(0);
    }
}

// With a transition and a clip selected together, the transition is what goes: both clips remain
// and the selection is emptied. The second half deletes clips 10 and 20, which cover the same
// time, so no other track can hold the gap open.
TEST_F(Commands, DeletePrefersTheTransitionAndClosesGapsOnlyInSimpleMode) {
    Document d = two_clips();
    // The track list and the track in it are both shared values, so each has to be made writable
    // before the transitions can be replaced.
    auto& v = tab::testing::main_sequence(d).video_tracks.make_writable()[0].make_writable();
    v.transitions = document::make_shared_list(std::vector<Transition>{transition_at(50, r(4))});
    open(d);
    // The fields are the transition, the marker and the clips, in that order.
    active().selection = Selection{50, std::nullopt, {10}};
    core().delete_selection(false);
    EXPECT_EQ(label(), "Remove transition");
    EXPECT_EQ(video_of(doc(), 0).clips->size(), 2u);
    EXPECT_TRUE(active().selection.clips.empty());
    EXPECT_TRUE(dialogs.toasts.empty());

    for (bool advanced : {false, true}) {
        settings.advanced = advanced;
        open(two_clips());
        active().selection.clips = {10, 20};
        core().delete_selection(false);
        EXPECT_EQ(label(), advanced ? "Delete" : "Delete and close gap");
        // Simple mode moves clip 11 back by the deleted 4, from 4 to 0; advanced mode leaves it
        // where it was.
        EXPECT_EQ((*video_of(doc(), 0).clips)[0]->start, advanced ? r(4) : r(0));
    }
}

// The sound under a deleted piece of picture keeps the gap open on every track, so nothing slides
// against the picture; the toast says why the gap stayed and offers to close it by cutting the same
// span out of the sound too, as one undo step with the deletion.
TEST_F(Commands, ARippleDeleteKeepsTheTracksInStep) {
    for (bool simple_delete : {true, false}) {
        SCOPED_TRACE(simple_delete ? "Delete in simple mode" : "Shift+Delete");
        settings.advanced = !simple_delete;
        open(two_clips());
        active().selection.clips = {10};
        // The argument true asks for the gap to be closed whatever the mode; false leaves it to
        // the mode, and simple mode closes gaps. Both rounds therefore take the same path, as the
        // shared label shows.
        core().delete_selection(!simple_delete);
        EXPECT_EQ(label(), "Delete and close gap");
        // Clip 20 still lies in [0, 4) on the audio track, so clip 11 may not slide to 0.
        EXPECT_EQ((*video_of(doc(), 0).clips)[0]->start, r(4));
        EXPECT_EQ((*audio_of(doc(), 0).clips)[0]->start, r(0));
        ASSERT_FALSE(dialogs.toasts.empty());
        EXPECT_EQ(dialogs.toasts.back(),
                  "Deleted. The gap stays: another track has something there. [Close the gap (cuts the music too)]");
        const size_t steps_after_delete = steps();
        // Taking up the offer cuts [0, 4) from the sound too and moves clip 11 to 0. The step
        // count must stay the same, because the wider deletion takes the place of the step just
        // recorded.
        dialogs.offered();
        EXPECT_EQ(steps(), steps_after_delete);
        EXPECT_EQ(label(), "Delete and close gap");
        EXPECT_EQ(spans(video_of(doc(), 0)), (std::vector<Span>{{11, r(0), r(4)}}));
        EXPECT_TRUE(audio_of(doc(), 0).clips->empty());
        // One undo brings back the picture clip and the sound clip together, which would take two
        // if the offer had added a step of its own.
        core().undo();
        EXPECT_EQ(video_of(doc(), 0).clips->size(), 2u);
        EXPECT_EQ(audio_of(doc(), 0).clips->size(), 1u);
        // Keeps the next round from passing on a toast left over from this one.
        dialogs.toasts.clear();
    }
    // Once anything else changed the tab, the offer does nothing.
    settings.advanced = false;
    open(two_clips());
    active().selection.clips = {10};
    core().delete_selection(false);
    // Marking In records a step after the deletion. The offer was made for the state before that,
    // so taking it up must change neither the step count nor the sound.
    core().mark_in_out(false);
    const size_t steps_now = steps();
    dialogs.offered();
    EXPECT_EQ(steps(), steps_now);
    EXPECT_EQ(audio_of(doc(), 0).clips->size(), 1u);
}

TEST_F(Commands, TheUndoOfferHoldsOnlyWhileTheTabIsUnchanged) {
    open(two_clips());
    active().selection.clips = {10, 20};
    // Picture and sound over the same span go together, so the gap can close and the toast offers
    // a plain undo instead of cutting the sound.
    core().delete_selection(true);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"Deleted. [Undo]"});
    EXPECT_EQ(tour, std::vector<std::string>{"delete"});
    ASSERT_TRUE(core().undo_offer);
    // The offer's button undoes the deletion.
    dialogs.offered();
    EXPECT_EQ(video_of(doc(), 0).clips->size(), 2u);
    EXPECT_FALSE(core().undo_offer);
    // The toast is withdrawn by its message alone, without the button's text.
    EXPECT_EQ(dialogs.withdrawn, std::vector<std::string>{"Deleted."});

    // Any other change withdraws it; so does another tab.
    active().selection.clips = {10};
    core().delete_selection(true);
    ASSERT_TRUE(core().undo_offer);
    core().mark_in_out(false);
    EXPECT_FALSE(core().undo_offer);
    active().selection.clips = {11};
    core().delete_selection(true);
    ASSERT_TRUE(core().undo_offer);
    open(two_clips(), "Other");
    // The offer belongs to the first tab. With "Other" active, the check that runs after edits
    // finds a different tab and drops it.
    core().expire_undo_offer();
    EXPECT_FALSE(core().undo_offer);
}

// Covers both marks with and without an earlier range, on a sequence 8 long. Moving In to 1 in
// front of [2, 6) keeps Out at 6, so the length grows from 4 to 5; an Out at 1, before In, leaves
// nothing between the marks.
TEST_F(Commands, MarkInAndOutMakeTheRangeFromThePlayhead) {
    struct Case {
        const char* name;
        bool out;
        Rational playhead;
        std::optional<TimeRange> before;
        std::optional<TimeRange> after;
    };
    // The sequence runs to 8.
    const Case cases[] = {
        {"Mark Out without a range: from 0", true, r(3), std::nullopt, TimeRange{r(0), r(3)}},
        {"Mark Out at 0: no range", true, r(0), std::nullopt, std::nullopt},
        {"Mark In at the end: no range", false, r(8), std::nullopt, std::nullopt},
        {"Mark In inside: to the end", false, r(3), std::nullopt, TimeRange{r(3), r(5)}},
        {"Mark In before Out keeps Out", false, r(1), TimeRange{r(2), r(4)}, TimeRange{r(1), r(5)}},
        {"Mark Out before In moves In", true, r(1), TimeRange{r(2), r(4)}, TimeRange{r(1), r(0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = two_clips();
        if (c.before) d = with_in_out(d, c.before->start, c.before->duration);
        open(d);
        active().playhead = c.playhead;
        core().mark_in_out(c.out);
        const auto& in_out = active_of(doc()).in_out;
        // A mark that changes nothing need not record a step, so the label is compared only where
        // the range differs from the one before.
        if (in_out != c.before) { EXPECT_EQ(label(), c.out ? "Mark Out" : "Mark In"); }
        // A zero length in the table stands for no range: the document must hold none rather than
        // an empty one.
        if (c.after && c.after->duration.is_zero()) {
            EXPECT_FALSE(in_out);
        } else {
            EXPECT_EQ(in_out, c.after);
        }
        editor.close_tab(0);
    }
    // In source mode the marks are the source clip's and no step is recorded.
    open(two_clips());
    // The source stands at 7 while the sequence has its own playhead, so an In of 7 shows which of
    // the two was read.
    active().source = tab::SourceMonitor{100, std::nullopt, std::nullopt, r(7)};
    active().source_mode = true;
    core().mark_in_out(false);
    EXPECT_EQ(active().source->in, r(7));
    EXPECT_EQ(steps(), 1u);
}

// Two steps are the opened document plus one for both clips, so a single undo would take the
// effect off both.
TEST_F(Commands, AnEffectGoesOnEveryListedClipInOneStep) {
    const auto& spec = render::catalogue::effect_catalogue()[0];
    open(two_clips());
    core().apply_effect(spec.id, {10, 11});
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(label(), spec.name());
    EXPECT_EQ(tour, std::vector<std::string>{"effect"});
    for (size_t i = 0; i < 2; ++i) {
        const auto& effects = *(*video_of(doc(), 0).clips)[i]->effects;
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0]->kind, spec.id);
    }
    // Between them, the empty list and the list with the unknown clip 99 cause one refusal and no
    // step. Clip 10 is a valid target in the second list, yet the step count shows that it is not
    // changed alone.
    core().apply_effect(spec.id, {});
    core().apply_effect(spec.id, {10, 99});
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(refusals().size(), 1u);
}

TEST_F(Commands, AnEffectFromTheBrowserGoesOnTheSelectedVideoClipsOnly) {
    const auto& spec = render::catalogue::effect_catalogue()[0];
    open(two_clips());
    // An audio clip and a gone clip in the selection are passed over; the video clips keep their order.
    active().selection.clips = {20, 11, 99, 10};
    core().apply_effect_to_selection(std::string(spec.id));
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(label(), spec.name());
    EXPECT_EQ(core().view.inspector_tab, 2);
    EXPECT_EQ(tour, std::vector<std::string>{"effect"});
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ((*video_of(doc(), 0).clips)[i]->effects->size(), 1u);
    EXPECT_TRUE((*audio_of(doc(), 0).clips)[0]->effects->empty());

    // An unknown effect adds no step, and neither does a selection holding just a sound clip. The
    // latter tells the user what to select.
    core().apply_effect_to_selection("no.such.effect");
    active().selection.clips = {20};
    core().apply_effect_to_selection(std::string(spec.id));
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"Select a video clip first."});
}

// Inserting a marker returns both the changed document and the new marker's id, which is how the
// test learns the id of "Two". Deleting it clears the selected marker but keeps clip 10 selected.
TEST_F(Commands, DeletingAMarkerIsOneStepThatForgetsItsSelection) {
    Document d = two_clips();
    d = commands::insert_marker(d, r(1), "One").value().document;
    auto second = commands::insert_marker(d, r(2), "Two").value();
    const uint64_t two = second.value;
    open(second.document);
    const uint64_t one = (*active_of(doc()).markers)[0]->id;
    active().selection = Selection{std::nullopt, two, {10}};
    core().delete_marker(two);
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(label(), "Delete marker");
    ASSERT_EQ(active_of(doc()).markers->size(), 1u);
    EXPECT_EQ((*active_of(doc()).markers)[0]->id, one);
    EXPECT_EQ(active().selection, (Selection{std::nullopt, std::nullopt, {10}}));

    // The marker is gone by now, so the second deletion is refused with a toast. It records
    // nothing, which is why the undo below reaches the first deletion and brings the marker back.
    core().delete_marker(two);
    EXPECT_EQ(steps(), 2u);
    EXPECT_EQ(refusals().size(), 1u);
    EXPECT_EQ(dialogs.toasts.size(), 1u);
    core().undo();
    EXPECT_EQ(active_of(doc()).markers->size(), 2u);
}

// The number comes from the count of tracks of the same kind, not from their ids: two video tracks
// lead to V3 and one audio track to A2.
TEST_F(Commands, NewTracksAreNumberedAfterTheirKind) {
    open(document_with({track(1, {}), track(3, {})}, {audio_track(2, {})}));
    core().add_new_track(false);
    core().add_new_track(true);
    EXPECT_EQ(label(), "Add track");
    EXPECT_EQ(video_of(doc(), 2).name, "V3");
    EXPECT_EQ(audio_of(doc(), 1).name, "A2");
}

// The folder in the path does not exist, so reading fails after a tab has been made to receive the
// timeline. That tab stays, named after the file, with just its opening step.
TEST_F(Commands, ATimelineImportWithNoProjectKeepsItsNewTabAfterAFailure) {
    core().import_timeline(std::filesystem::path(ZVP_TEST_OUTPUT) / "missing" / "cut.fcpxml");
    ASSERT_EQ(editor.tabs().size(), 1u);
    EXPECT_EQ(active().name, "cut.fcpxml");
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"That timeline file cannot be read."});
    EXPECT_EQ(refusals().size(), 1u);
    EXPECT_EQ(steps(), 1u);
}

TEST_F(Commands, GoingToCutsAndMarks) {
    // Clips touch at 4 on one track and end at 6 on the other.
    open(document_with({track(1, {media_clip(10, r(0), r(4)), media_clip(11, r(4), r(4))})},
                       {audio_track(2, {media_clip(20, r(1), r(5), 102)})}));
    // Stops are the starts and ends of clips on both kinds of track: 0, 4 and 8 from the picture,
    // 1 and 6 from the sound. Going forwards from 4 gives 6, backwards from 5 gives 4, and with no
    // stop ahead the playhead stays put.
    struct Step {
        bool forwards;
        Rational from;
        Rational to;
    };
    const Step cases[] = {
        {true, r(0), r(1)},  {true, r(1), r(4)},   {true, r(4), r(6)},    {true, r(8), r(8)},
        {true, r(20), r(20)}, {false, r(0), r(0)}, {false, r(5), r(4)}, {false, r(20), r(8)},
    };
    for (const auto& c : cases) {
        active().playhead = c.from;
        core().go_to_cut(c.forwards);
        EXPECT_EQ(active().playhead, c.to) << c.forwards << " from " << c.from.to_text();
    }
    // The sequence has no marks, so the playhead remains at 8, where the last case left it.
    core().go_to_mark(false);
    EXPECT_EQ(active().playhead, r(8));
    active().source = tab::SourceMonitor{100, r(2), std::nullopt, r(9)};
    active().source_mode = true;
    core().go_to_mark(false);
    EXPECT_EQ(active().source->position, r(2));
    // The source has an In but no Out, so asking for Out leaves the position at the In.
    core().go_to_mark(true);
    EXPECT_EQ(active().source->position, r(2));

    open(document_with({track(1, {})}, {}), "Empty");
    active().playhead = r(3);
    // An empty sequence ends at 0, so the playhead comes back from 3.
    core().go_to_end();
    EXPECT_EQ(active().playhead, r(0));
}

// Copying with nothing selected must not create a clipboard. Adjusting loudness with just picture
// clips selected shows a toast and must not queue background work.
TEST_F(Commands, CopyAndLoudnessNeedTheRightSelection) {
    open(two_clips());
    core().copy_selection();
    EXPECT_FALSE(editor.clipboard);
    active().selection.clips = {10, 11};
    core().adjust_loudness(true);
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"Select a sound clip first."});
    EXPECT_TRUE(executor.background.empty());
    core().copy_selection();
    ASSERT_TRUE(editor.clipboard);
    EXPECT_EQ(editor.clipboard->entries.size(), 2u);
    EXPECT_EQ(dialogs.toasts.back(), "Copied.");
}

// The document to export is fixed when the command is given, not when the dialog is answered. Clip
// 11 is deleted while the dialog is still open, and the written file must contain it all the same.
TEST_F(Commands, TheTimelineExportStartsFromTheSnapshotAtTheCommand) {
    services.documents_folder = std::filesystem::path("/home/me/Documents");
    const auto folder = std::filesystem::path(ZVP_TEST_OUTPUT) / "timeline-snapshot";
    std::filesystem::create_directories(folder);
    open(two_clips(), "Holiday");
    core().export_timeline("fcpxml");
    EXPECT_EQ(dialogs.asked.back(), "save as: Holiday.fcpxml");
    EXPECT_EQ(dialogs.save_folder, "/home/me/Documents");
    active().selection.clips = {11};
    core().delete_selection(true);
    dialogs.answer_save(folder / "Holiday.fcpxml");
    // The file is written by queued work, so it cannot be read before the executor has run.
    executor.run_all();
    std::ifstream in(folder / "Holiday.fcpxml");
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(written.find("clip 11"), std::string::npos);

    // A tab without a name still needs a file name to suggest, so "timeline" takes its place.
    open(two_clips(), "");
    core().export_timeline("xml");
    EXPECT_EQ(dialogs.asked.back(), "save as: timeline.xml");
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
