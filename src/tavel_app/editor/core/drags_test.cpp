/*
 * Drives timeline drags through the editor core and checks the clips, selection, playhead, view,
 * undo steps and messages that result. A drag test opens a small document, puts a drag state into
 * the editor directly or through begin_move_drag, sends pointer positions to timeline_drag_move
 * and, where the release matters, calls release(). Slip, slide and roll are also called directly
 * with an amount or a time, which tests their limits without any pixels. The pointer helper and
 * open_at must agree on zoom and view start, or a position no longer means the intended second.
 * steps() counts the opened state too, so a single edit gives 2.
 */
#include <gtest/gtest.h>

#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/titles.h"
#include "tavel_app/editor/core/command_fixture.h"
#include "tavel_app/editor/timeline/lanes.h"

namespace tavel_app::editor::core::testing {
namespace {

constexpr double kZoom = 100.0;  // pixels per second

class Drags : public CommandTest {
  protected:
    // Zoom and view start are set after opening because at() turns seconds into pixels on the
    // strength of them. A test that scrolls the view can't read at() as a timeline time until the
    // start is back at 0.
    tab::DocumentTab& open_at(Document d) {
        tab::DocumentTab& tab = open(std::move(d));
        tab.view.zoom = kZoom;
        tab.view.start = 0.0;
        editor.timeline_bounds = tab::AreaBounds{0, 0, 1200, 500};
        return tab;
    }
    // The window position over the time on the middle of a lane.
    ops::TimelinePointer at(double seconds, bool audio = false, uint64_t index = 0) {
        // Stays 0 when no lane has the wanted kind and index. For x, 3 s becomes 216 + 3 * 100 =
        // 516; y is the middle of the lane plus the 30 that lies above the lanes.
        float y = 0;
        for (const auto& lane : timeline::lane_layout(active_of(doc()), false))
            if (lane.kind == timeline::LaneKind::Track && lane.audio == audio && lane.index == index)
                y = 30.0f + lane.top + lane.height / 2;
        return ops::TimelinePointer{static_cast<float>(216.0 + seconds * kZoom), y};
    }
    // Stands in for the press without a pixel position: grab_offset says how many seconds into the
    // clip it was grabbed. audio and index describe the lane of the grabbed clip and have to match
    // the document, since nothing here looks them up.
    void press_move(std::vector<uint64_t> ids, double grab_offset, bool audio = false, uint64_t index = 0) {
        editor.drag = tab::DragState{tab::DragState::Move{std::move(ids), audio, index, grab_offset, false}};
    }
    // Looks the clip up in the current document, so call it again after each edit instead of
    // keeping the reference. The id must exist in the active sequence, because the result is
    // dereferenced.
    const document::Clip& clip(uint64_t id) { return *commands::find_clip(active_of(doc()), id); }
    void release() { core().timeline_drag_end({}); }
};

TEST_F(Drags, AMoveStopsAtZeroAndLandsItsEndOnANearbyStart) {
    open_at(document_with({track(1, {media_clip(11, r(4), r(4))})}, {audio_track(2, {media_clip(12, r(5), r(4), 102)})}));
    // Clip 12 is the one grabbed, so the pointer at 0.1 asks for a start of 0.1 - 0.5 = -0.4, a
    // shift of -5.4. Clip 11 starts at 4 and can only go back 4 s, and that limit holds for the
    // whole group: 11 lands on 0 and 12 on 1, still 1 s apart.
    press_move({12, 11}, 0.5, true);
    core().timeline_drag_move(at(0.1, true));
    EXPECT_EQ(clip(11).start, r(0));
    EXPECT_EQ(clip(12).start, r(1));
    EXPECT_EQ(label(), "Move clips");
    // "arrange" is reported while the drag is still held; "trim" is added only by the release.
    EXPECT_EQ(tour, std::vector<std::string>{"arrange"});
    release();
    EXPECT_EQ(tour.back(), "trim");

    // The start at 10.96 snaps to nothing; the end at 12.96 is pulled onto the start at 13.
    open_at(document_with({track(1, {media_clip(11, r(5), r(2)), media_clip(12, r(13), r(2))})}, {}));
    press_move({11}, 0.0);
    // 10.97 s lies in frame 274 at 25 frames a second, hence the start of 10.96. The end is then
    // 0.04 s, or 4 pixels at this zoom, short of the other clip, and the whole clip shifts by that
    // much so that its length stays 2 s.
    core().timeline_drag_move(at(10.97));
    EXPECT_EQ(clip(11).start, r(11));
    EXPECT_EQ(clip(12).start, r(13));
}

TEST_F(Drags, AVideoClipOverASoundLaneMovesInTimeOnly) {
    open_at(document_with({track(1, {media_clip(11, r(0), r(2))}), track(3, {})}, {audio_track(2, {})}));
    press_move({11}, 0.0);
    // A sound lane can't take a video clip, so only the horizontal part of the pointer counts and
    // the clip keeps its track. The next move, over the second video lane, does change the track,
    // so passing over the wrong kind of lane has not ended the drag.
    core().timeline_drag_move(at(3, true));
    EXPECT_EQ(video_of(doc(), 0).clips->size(), 1u);
    EXPECT_EQ(clip(11).start, r(3));
    core().timeline_drag_move(at(3, false, 1));
    EXPECT_TRUE(video_of(doc(), 0).clips->empty());
    EXPECT_EQ(video_of(doc(), 1).clips->size(), 1u);
}

TEST_F(Drags, APauseLongerThanTheMergeWindowStartsAStep) {
    open_at(document_with({track(1, {media_clip(11, r(0), r(2))})}, {}));
    press_move({11}, 0.0);
    core().timeline_drag_move(at(1));
    // A pause of 500 is inside the merge window, so both moves form one edit on top of the opened
    // state. The pause of 700 further down is outside it and gives a third step in the same drag.
    later(500);
    core().timeline_drag_move(at(2));
    EXPECT_EQ(steps(), 2u);
    later(700);
    core().timeline_drag_move(at(3));
    EXPECT_EQ(steps(), 3u);
    EXPECT_EQ(clip(11).start, r(3));
    // A press after the release starts a step of its own, even at once.
    release();
    press_move({11}, 0.0);
    core().timeline_drag_move(at(4));
    EXPECT_EQ(steps(), 4u);
}

TEST_F(Drags, WhatADraggedClipPassesOverStaysWholeAndDraggingBackRestoresThePress) {
    Document d = document_with({track(1, {media_clip(11, r(0), r(2)), media_clip(10, r(4), r(2)), media_clip(13, r(6), r(2))})},
                               {});
    auto& v = tab::testing::main_sequence(d).video_tracks.make_writable()[0].make_writable();
    v.transitions = document::make_shared_list(std::vector<Transition>{transition_at(50, r(6))});
    open_at(d);
    const std::string at_press = content_of(doc());
    press_move({11}, 0.0);
    // The stops put clip 11 across its neighbours: at 5 s it spans 5 to 7 and covers parts of both
    // 10 and 13. Each result starts from the project kept at the press, so what an earlier stop
    // covered comes back whole. The moves are only 100 apart and merge into one edit.
    for (double s : {3.0, 5.0, 6.5, 12.0}) {
        later(100);
        core().timeline_drag_move(at(s));
    }
    EXPECT_EQ(spans(video_of(doc(), 0)), (std::vector<Span>{{10, r(4), r(6)}, {13, r(6), r(8)}, {11, r(12), r(14)}}));
    // The transition belongs to the cut between 10 and 13, which clip 11 lay across at the 5 s
    // stop. It is there again because neither of its clips is touched in the final position.
    EXPECT_EQ(transition_times(video_of(doc(), 0)), std::vector<Rational>{r(6)});
    expect_sound(doc());
    EXPECT_EQ(steps(), 2u);
    later(100);
    core().timeline_drag_move(at(0));
    EXPECT_EQ(content_of(doc()), at_press);
}

TEST_F(Drags, AnEditByACommandDuringADragEndsTheDrag) {
    open_at(document_with({track(1, {media_clip(11, r(0), r(2)), media_clip(12, r(5), r(2))})}, {}));
    press_move({11}, 0.0);
    core().timeline_drag_move(at(1));
    active().selection.clips = {12};
    // The deletion is recorded by commit_command, which does not bring the drag's revision up to
    // date as commit_merging does. The next move therefore ends the drag, and clip 11 stays at 1
    // to 3 instead of going to 3.
    core().delete_selection(false);
    core().timeline_drag_move(at(3));
    EXPECT_FALSE(editor.drag);
    EXPECT_EQ(spans(video_of(doc(), 0)), (std::vector<Span>{{11, r(1), r(3)}}));
}

TEST_F(Drags, ReleasingReportsTheTourStepOnlyAfterAnEdit) {
    open_at(document_with({track(1, {media_clip(10, r(0), r(2)), media_clip(11, r(2), r(2))})}, {}));
    editor.drag = tab::DragState{tab::DragState::Scrub{}};
    core().timeline_drag_move(at(1.6));
    EXPECT_EQ(active().playhead, r(8, 5));
    release();
    // The hand pans the view from where it was at the press, never before 0.
    active().view.start = 2.0;
    // The 100 is the press position in pixels, counted from time 0 of the lanes. At 0.5 s the
    // pointer is at 50, so the view start becomes 2 + (100 - 50) / 100 = 2.5; at 4 s it would be 2
    // - 3 = -1 and is held at 0.
    editor.drag = tab::DragState{tab::DragState::Hand{2.0, 100.0f}};
    core().timeline_drag_move(at(0.5));
    EXPECT_DOUBLE_EQ(active().view.start, 2.5);
    core().timeline_drag_move(at(4));
    EXPECT_DOUBLE_EQ(active().view.start, 0.0);
    active().view.start = 0.0;
    release();
    // The corners are window pixels, so x 266 to 276 means 0.5 to 0.6 s. The move stretches the
    // box to 2.4 s, where it touches 10 (0 to 2) and 11 (2 to 4) without covering either; touching
    // is enough to select.
    editor.drag = tab::DragState{tab::DragState::Marquee{216 + 50, 40, 216 + 60, 45}};
    core().timeline_drag_move(at(2.4));
    EXPECT_EQ(active().selection.clips, (std::vector<uint64_t>{10, 11}));
    release();
    EXPECT_TRUE(tour.empty());

    editor.drag = tab::DragState{tab::DragState::Roll{10, {}}};
    core().timeline_drag_move(at(2.4));
    EXPECT_EQ(label(), "Move cut");
    EXPECT_EQ(clip(10).end(), r(12, 5));
    EXPECT_EQ(active().playhead, r(12, 5));
    release();
    EXPECT_EQ(tour, std::vector<std::string>{"trim"});
    // The release also forgets the last edit, so that a later one can't merge into this roll
    // however soon it comes.
    EXPECT_FALSE(active().history.last_edit());

    // A slide of less than half a frame does nothing.
    editor.drag = tab::DragState{tab::DragState::Slide{11, 2.4 * kZoom, {}}};
    const size_t before = steps();
    core().timeline_drag_move(at(2.41));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(clip(11).start, r(12, 5));
}

TEST_F(Drags, SlipKeepsTheSourceInsideTheMedia) {
    struct Case {
        const char* name;
        document::Clip clip;
        Rational amount;
        Rational source_in;
        const char* toast;
    };
    auto with = [](document::Clip c, Rational in, double speed = 1.0) {
        c.source_in = in;
        c.speed.ratio = speed;
        return c;
    };
    document::Clip title = document::Clip::make(10, document::ClipSource::title({}), r(0), r(4));
    // The media ends at 60 s: a 4 s clip with its in-point at 10, asked to slip by 100, stops at
    // 60 - 4 = 56. The amount is in timeline seconds, so at speed 2 an amount of 1 moves the
    // in-point by 2, from 10 to 12. A null toast means that no message is expected, even where
    // nothing moves, as with the still.
    const Case cases[] = {
        // Held by the media: it goes as far as it can and says why.
        {"past the start", with(media_clip(10, r(0), r(4)), r(10)), r(-20), r(0), "There is no room for that there."},
        {"past the end", with(media_clip(10, r(0), r(4)), r(10)), r(100), r(56), "There is no room for that there."},
        {"longer than the media", with(media_clip(10, r(0), r(70)), r(0)), r(5), r(0), "There is no room for that there."},
        {"speed 2 slips twice as far", with(media_clip(10, r(0), r(4)), r(10), 2.0), r(1), r(12), nullptr},
        {"a still does not slip", with(media_clip(10, r(0), r(4), 103), r(0)), r(1), r(0), nullptr},
        {"a title", title, r(1), r(0), "Select a video clip first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.toasts.clear();
        open_at(document_with({track(1, {c.clip})}, {}));
        core().apply_slip_drag(10, c.amount);
        EXPECT_EQ(clip(10).source_in, c.source_in);
        // A slip changes which part of the media is shown, not where the clip sits, so the start
        // is 0 in every case, refused or not.
        EXPECT_EQ(clip(10).start, r(0));
        EXPECT_EQ(dialogs.toasts, c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
        editor.close_tab(0);
    }
    open_at(document_with({track(1, {media_clip(10, r(0), r(4))}, TrackKind::video, true)}, {}));
    dialogs.toasts.clear();
    core().apply_slip_drag(10, r(1));
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"That track is locked. Unlock it first."});
}

TEST_F(Drags, SlideStaysBetweenItsNeighbours) {
    const Rational f = r(1, 25);
    auto reversed = [](document::Clip c) {
        c.speed.reverse = true;
        return c;
    };
    auto from = [](document::Clip c, Rational in) {
        c.source_in = in;
        return c;
    };
    struct Case {
        const char* name;
        std::vector<document::Clip> clips;  // the slid clip is 10
        Rational amount;
        std::vector<Span> after;
    };
    // Where clips touch, the neighbour is trimmed but must keep one frame of 0.04 s. The one-frame
    // clip has nothing to give, so clip 10 stays put; in the last case clip 11 shrinks to 3.96 to
    // 4 and clip 10 ends at 3.96, although 5 s were asked for.
    const Case cases[] = {
        {"a one-frame clip before", {media_clip(9, r(0), f), media_clip(10, f, r(2))}, r(-1),
         {{9, r(0), f}, {10, f, f + r(2)}}},
        {"a gap before closes", {media_clip(9, r(0), r(1)), media_clip(10, r(2), r(2))}, r(-5),
         {{9, r(0), r(1)}, {10, r(1), r(3)}}},
        {"nothing before: time 0", {media_clip(10, r(1), r(2))}, r(-5), {{10, r(0), r(2)}}},
        {"the clip after gives way, keeping a frame", {media_clip(10, r(0), r(2)), from(media_clip(11, r(2), r(2)), r(3))},
         r(5), {{10, r(2) - f, r(4) - f}, {11, r(4) - f, r(4)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open_at(document_with({track(1, c.clips)}, {}));
        core().apply_slide_drag(10, c.amount);
        EXPECT_EQ(spans(video_of(doc(), 0)), c.after);
        expect_sound(doc());
        editor.close_tab(0);
    }
    // The clip after moves its in-point with its head unless it plays backwards; transitions on the
    // slid clip's cuts go.
    for (bool backwards : {false, true}) {
        // Clip 11 loses its first second on the timeline both times. Played forwards, that is the
        // start of its source range, so the in-point goes from 3 to 4; played backwards, the head
        // shows the far end of the range and the in-point stays at 3.
        document::Clip after = from(media_clip(11, r(2), r(4)), r(3));
        Document d = document_with({track(1, {media_clip(10, r(0), r(2)), backwards ? reversed(after) : after})}, {});
        auto& v = tab::testing::main_sequence(d).video_tracks.make_writable()[0].make_writable();
        v.transitions = document::make_shared_list(std::vector<Transition>{transition_at(50, r(2))});
        open_at(d);
        core().apply_slide_drag(10, r(1));
        EXPECT_EQ(label(), "Slide clip");
        EXPECT_EQ(clip(11).source_in, backwards ? r(3) : r(4));
        EXPECT_TRUE(transition_times(video_of(doc(), 0)).empty());
        editor.close_tab(0);
    }
}

TEST_F(Drags, RollMovesTheCutWithinBothSources) {
    const Rational f = r(1, 25);
    auto from = [](document::Clip c, Rational in) {
        c.source_in = in;
        return c;
    };
    struct Case {
        const char* name;
        document::Clip left;
        document::Clip right;
        Rational requested;
        Rational cut;  // the left clip's end afterwards
        const char* toast;
        bool transition = false;
    };
    // The cut stops at whichever limit comes first. With an in-point of 1, the right clip can
    // reveal only 1 s more at its head, so a cut at 2 gets back to 1 and not to 0. The left clip
    // starting at 57 in 60 s of media has 1 s left after its 2 s, so its end stops at 3 instead of
    // 3.9.
    const Case cases[] = {
        {"into the right clip's head", media_clip(10, r(0), r(2)), from(media_clip(11, r(2), r(2)), r(1)), r(0), r(1), "There is no room for that there.", true},
        {"to the end of the left clip's media", from(media_clip(10, r(0), r(2)), r(57)), media_clip(11, r(2), r(2)), r(39, 10),
         r(3), "There is no room for that there.", true},
        {"the right clip keeps a frame", media_clip(10, r(0), r(2)), media_clip(11, r(2), r(2)), r(9), r(4) - f, "There is no room for that there.",
         true},
        {"one-frame clips cannot move", media_clip(10, r(0), f), media_clip(11, f, f), r(1), f, "There is no room for that there."},
        {"within both sources", media_clip(10, r(0), r(2)), from(media_clip(11, r(2), r(2)), r(1)), r(5, 2), r(5, 2), nullptr, true},
        {"no room", from(media_clip(10, r(0), r(1, 100)), r(5999, 100)), media_clip(11, r(1, 100), r(2)), r(1), r(1, 100),
         "There is no room for that there."},
        {"a gap is no cut", media_clip(10, r(0), r(2)), media_clip(11, r(3), r(2)), r(1), r(2),
         "There is no cut near the playhead."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.toasts.clear();
        Document d = document_with({track(1, {c.left, c.right})}, {});
        auto& v = tab::testing::main_sequence(d).video_tracks.make_writable()[0].make_writable();
        if (c.transition)
            v.transitions = document::make_shared_list(std::vector<Transition>{transition_at(50, c.left.end())});
        open_at(d);
        core().apply_roll_drag(10, c.requested);
        EXPECT_EQ(clip(10).end(), c.cut);
        EXPECT_EQ(dialogs.toasts, c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
        // Unlike a slide, a roll keeps the transition and carries it along with the cut. Cases
        // without one check only the left clip's end.
        if (c.transition) {
            EXPECT_EQ(clip(11).start, c.cut);
            EXPECT_EQ(transition_times(video_of(doc(), 0)), std::vector<Rational>{c.cut});
        }
        expect_sound(doc());
        editor.close_tab(0);
    }
    open_at(document_with({track(1, {media_clip(10, r(0), r(2)), from(media_clip(11, r(2), r(2)), r(1))})}, {}));
    core().apply_roll_drag(10, r(5, 2));
    EXPECT_EQ(clip(11).source_in, r(3, 2));
}

TEST_F(Drags, EdgeDragsTrimAndPutThePlayheadOnTheEdge) {
    open_at(document_with({track(1, {media_clip(10, r(0), r(2)), media_clip(11, r(4), r(1, 25))})}, {}));
    editor.drag = tab::DragState{tab::DragState::Edge{10, commands::TrimMode::Trim, 1, {}}};
    core().timeline_drag_move(at(3));
    EXPECT_EQ(label(), "Trim");
    EXPECT_EQ(clip(10).end(), r(3));
    // The playhead goes one frame inside the edge, to 2.96, since the clip no longer covers 3
    // itself. For the one-frame clip 11, its end less a frame is its own start at 4.
    EXPECT_EQ(active().playhead, r(3) - r(1, 25));
    core().playhead_to_edit(11, true);
    EXPECT_EQ(active().playhead, r(4));

    open_at(document_with({track(1, {media_clip(10, r(0), r(2))}, TrackKind::video, true)}, {}));
    editor.drag = tab::DragState{tab::DragState::Edge{10, commands::TrimMode::Trim, 1, {}}};
    core().timeline_drag_move(at(3));
    core().timeline_drag_move(at(3.5));
    // Each refused move shows its own message, hence two of them, and neither adds a step to the
    // opened state.
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>(2, "That track is locked. Unlock it first."));
    EXPECT_EQ(steps(), 1u);
}

TEST_F(Drags, ClicksOfTheRazorAndTextTools) {
    open_at(document_with({track(1, {media_clip(10, r(0), r(4))})}, {}));
    active().selection.clips = {10};
    // A cut exactly on the clip's start would leave nothing to its left, so it is refused, with a
    // toast and a logged refusal.
    EXPECT_FALSE(core().razor_click(10, r(0), true));
    EXPECT_EQ(dialogs.toasts, std::vector<std::string>{"The playhead is not inside the clip."});
    EXPECT_EQ(refusals().size(), 1u);
    EXPECT_TRUE(core().razor_click(10, r(1), true));
    EXPECT_EQ(label(), "Split");
    EXPECT_EQ(video_of(doc(), 0).clips->size(), 2u);
    EXPECT_EQ(active().selection.clips, std::vector<uint64_t>{10});

    // The title takes a new track, in the same step, and is selected; so when the upper track is busy.
    for (bool busy : {false, true}) {
        // The first video track is passed over even though it is empty. Either there is no upper
        // track, or clip 30 fills it from 0 to 10, so both rounds have to add a track, and the
        // track and title still make one edit.
        std::vector<Track> video{track(1, {})};
        if (busy) video.push_back(track(3, {media_clip(30, r(0), r(10))}));
        open_at(document_with(video, {}));
        core().view.tool = ops::EditTool::Text;
        core().text_tool_click(r(2), r(4));
        EXPECT_EQ(steps(), 2u);
        EXPECT_EQ(label(), "Title");
        const auto& tracks = *active_of(doc()).video_tracks;
        ASSERT_EQ(tracks.size(), video.size() + 1);
        EXPECT_EQ(tracks.back()->name, "V");
        ASSERT_EQ(tracks.back()->clips->size(), 1u);
        EXPECT_EQ(active().selection.clips, std::vector<uint64_t>{(*tracks.back()->clips)[0]->id});
        EXPECT_EQ(core().view.tool, ops::EditTool::Select);
    }
}

TEST_F(Drags, TransitionMarkersAreHitWithinElevenPixels) {
    Document d = document_with({track(1, {media_clip(10, r(0), r(2)), media_clip(11, r(2), r(2))})}, {});
    auto& v = tab::testing::main_sequence(d).video_tracks.make_writable()[0].make_writable();
    v.transitions = document::make_shared_list(std::vector<Transition>{transition_at(50, r(2))});
    open_at(d);
    // transition_at counts from the corner of the lanes, not from the window, so the 30 comes off
    // again and the cut at 2 s is at x = 200.
    const float y = at(0).y - 30.0f;
    for (float dx : {-11.0f, 0.0f, 11.0f}) EXPECT_EQ(core().transition_at(200 + dx, y), 50u) << dx;
    EXPECT_FALSE(core().transition_at(212, y));
    EXPECT_FALSE(core().transition_at(188, y));
    EXPECT_FALSE(core().transition_at(200, y + 12));
}

TEST_F(Drags, AMoveDragKeepsWhereTheClipWasGrabbed) {
    open_at(document_with({track(1, {media_clip(10, r(2), r(2))})}, {audio_track(2, {media_clip(20, r(2), r(2), 102)})}));
    // 250 pixels are 2.5 s and clip 20 starts at 2, so it is held 0.5 s in. With the pointer at
    // 5.5 its start becomes 5, and clip 10 on the other track moves by the same 3 s.
    core().begin_move_drag(20, {20, 10}, 250);
    ASSERT_TRUE(editor.drag);
    const auto& move = std::get<tab::DragState::Move>(editor.drag->kind);
    EXPECT_TRUE(move.grabbed_on_audio);
    EXPECT_DOUBLE_EQ(move.grab_offset, 0.5);
    core().timeline_drag_move(at(5.5, true));
    EXPECT_EQ(clip(20).start, r(5));
    EXPECT_EQ(clip(10).start, r(5));
    // An id that no clip has begins no drag and leaves the earlier one as it was.
    core().begin_move_drag(99, {99}, 0);
    EXPECT_EQ(std::get<tab::DragState::Move>(editor.drag->kind).clip_ids, (std::vector<uint64_t>{20, 10}));
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
