/*
 * Checks the timeline's coordinates with plain numbers, so the expected values can be worked out
 * by hand from lane heights, zoom and scroll. The layout tests use a bare sequence and the view
 * tests a bare TimelineView. The LanesOnEditor fixture opens a sequence in a real editor, because
 * hit testing and pointer times read the active tab. Many steps in the view tests start from the
 * state the step before left behind, so their order matters.
 */
#include "tavel_app/editor/timeline/lanes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "tavel_app/editor/timeline/test_fixture.h"

namespace tavel_app::editor::timeline {
namespace {

using namespace testing;

TEST(LaneLayout, VideoTracksStandHighestFirstThenAudioInOrder) {
    const Sequence s = four_tracks();
    struct Case {
        bool captions_workspace;
        float offset;
    };
    for (Case c : {Case{false, 0.0f}, Case{true, 40.0f}}) {
        const std::vector<LaneRow> lanes = lane_layout(s, c.captions_workspace);
        // Drops the captions row, so the same four expectations serve both cases, shifted by its
        // 40 px.
        const std::vector<LaneRow> tracks(lanes.begin() + (c.captions_workspace ? 1 : 0), lanes.end());
        ASSERT_EQ(tracks.size(), 4u);
        EXPECT_EQ(tracks[0], (LaneRow{LaneKind::Track, false, 1, 12, 0 + c.offset, 60}));
        EXPECT_EQ(tracks[1], (LaneRow{LaneKind::Track, false, 0, 11, 60 + c.offset, 60}));
        EXPECT_EQ(tracks[2], (LaneRow{LaneKind::Track, true, 0, 21, 120 + c.offset, 52}));
        EXPECT_EQ(tracks[3], (LaneRow{LaneKind::Track, true, 1, 22, 172 + c.offset, 52}));
        // Two video lanes of 60 and two audio lanes of 52 make 224.
        EXPECT_EQ(content_height(lanes), 224 + c.offset);
        if (c.captions_workspace) {
            EXPECT_EQ(lanes[0], (LaneRow{LaneKind::Captions, false, 0, 0, 0, 40}));
        }
    }
}

TEST(LaneLayout, CaptionsRowOutsideItsWorkspaceOnlyWithCaptions) {
    Sequence s = four_tracks();
    EXPECT_FALSE(captions_row_shown(s, false));
    EXPECT_TRUE(captions_row_shown(s, true));
    s.captions = make_shared_list(std::vector<document::Caption>{{r(0), r(1), "Hi", std::nullopt}});
    EXPECT_TRUE(captions_row_shown(s, false));
}

class LanesOnEditor : public ::testing::Test {
  protected:
    void SetUp() override {
        Sequence s = four_tracks();
        // 2 s to 4 s, and a clip 12 pixels wide at zoom 50 (0.24 s) from 10 s.
        video_track(s, 0).clips =
            make_shared_list(std::vector<Clip>{clip(31, r(2), r(2)), clip(32, r(10), r(6, 25))});
        open(editor, std::move(s));
        // Set after opening, since the view belongs to the tab. At zoom 50 the first clip covers
        // 100 to 200 px and the second 500 to 512.
        view().zoom = 50;
    }
    tab::TimelineView& view() { return editor.active_tab()->view; }
    tab::Editor editor;
};

TEST_F(LanesOnEditor, LaneAtAddsTheVerticalScroll) {
    view().vertical_scroll = 50;
    // 20 + 50 = 70 falls in the second lane, 60 to 120, which is track 11.
    const std::optional<LaneRow> lane = lane_at(editor, false, 20);
    ASSERT_TRUE(lane);
    EXPECT_EQ(lane->track_id, 11u);
    view().vertical_scroll = 0;
    EXPECT_FALSE(lane_at(editor, false, -1));
    // The last lane covers 172 up to but not including 224, so 223 still hits it.
    EXPECT_FALSE(lane_at(editor, false, 224));
    EXPECT_EQ(lane_at(editor, false, 223)->track_id, 22u);
    EXPECT_EQ(lane_at(editor, true, 0)->kind, LaneKind::Captions);
}

TEST_F(LanesOnEditor, ClipHitsAndEdgeZones) {
    // V1 is the second lane: y 60..120.
    struct Case {
        float x;
        std::optional<HitPart> part;
        uint64_t clip = 31;
    };
    // The 100 px clip has edge zones of 7 px and a margin of 1 px outside: 99 to 107 is the start,
    // 193 to 201 the end, and 98 and 202 miss.
    const Case cases[] = {
        {98, std::nullopt},         {99, HitPart::StartEdge},  {107, HitPart::StartEdge}, {108, HitPart::Body},
        {193, HitPart::EndEdge},    {201, HitPart::EndEdge},   {202, std::nullopt},
        // 500..512: a zone of 4 pixels.
        {504, HitPart::StartEdge, 32}, {505, HitPart::Body, 32}, {508, HitPart::EndEdge, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const std::optional<ClipHit> hit = clip_at(editor, false, c.x, 70);
        if (!c.part) {
            EXPECT_FALSE(hit);
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(*hit, (ClipHit{c.clip, *c.part, 11}));
    }
    EXPECT_FALSE(clip_at(editor, false, 150, 10));  // V2 is empty
    // With the captions row shown, y 10 lies in its 40 px, where no clip can be hit.
    EXPECT_FALSE(clip_at(editor, true, 150, 10));   // the captions row
}

TEST_F(LanesOnEditor, PointerTimeNeverGoesBelowZeroAndLandsOnFrames) {
    view().start = 3.24;
    // x 216 is the left edge of the lanes, so the result is the scroll itself: 3.24 s is frame 81
    // at 25 frames per second.
    EXPECT_EQ(pointer_time(editor, 216), r(81, 25));
    view().start = 0;
    EXPECT_EQ(pointer_time(editor, 100), r(0));  // left of the lanes
    // 0.0137 s rounds to the nearest frame of 1/25 s: 0.
    EXPECT_EQ(pointer_time(editor, 216.685f), r(0));
    // 1.5 px at zoom 50 is 0.03 s, nearer to frame 1 at 0.04 s than to 0.
    EXPECT_EQ(pointer_time(editor, 217.5f), r(1, 25));
    EXPECT_FLOAT_EQ(time_to_x(view(), r(2)), 316);
}

TEST_F(LanesOnEditor, NoTabNoLanes) {
    tab::Editor empty;
    EXPECT_FALSE(lane_at(empty, false, 10));
    EXPECT_FALSE(clip_at(empty, false, 10, 10));
    // (256 - 216) / 40 = 1 s, from the default view.
    EXPECT_EQ(pointer_time(empty, 256), r(1));  // zoom 40, scroll 0
}

TEST(ViewState, FirstShowFitAndVerticalClamp) {
    tab::TimelineView view;
    view.width = viewport_width(700);
    first_show_fit(view, r(5));
    // The width is 700 - 216 = 484, and the 5 s length is raised to 30 s, which with 5% of room
    // makes 31.5.
    EXPECT_NEAR(view.zoom, 484.0 / 31.5, 1e-9);
    EXPECT_TRUE(view.fitted);
    view.width = viewport_width(400);
    view.start = 7;
    first_show_fit(view, r(3 * 3600));
    // Three hours in 184 px would need a zoom of about 0.016, so the lower limit holds.
    EXPECT_EQ(view.zoom, 0.5);
    EXPECT_EQ(view.start, 0.0);
    EXPECT_EQ(viewport_width(100), 50.0f);

    // 300 - (250 - 30) + 20 = 100 is the farthest scroll. In the last case the content is shorter
    // than the area, so the limit is 0.
    EXPECT_EQ(clamp_vertical_scroll(150, 300, 250), 100.0f);
    EXPECT_EQ(clamp_vertical_scroll(-5, 300, 250), 0.0f);
    EXPECT_EQ(clamp_vertical_scroll(60, 100, 250), 0.0f);
}

TEST(ViewState, ZoomKeepsThePlayheadsPlace) {
    tab::TimelineView view;
    view.zoom = 100;
    view.start = 10;
    view.width = 800;
    const Rational playhead = r(12);  // 200 px into the lanes
    // Zooming in moves the start to 12 - 200 / 150, about 10.67; zooming out brings it back to 10,
    // so the next step begins at zoom 100 again.
    for (auto step : {zoom_in, zoom_out}) {
        const double before = (playhead.to_seconds() - view.start) * view.zoom;
        step(view, playhead);
        EXPECT_NEAR((playhead.to_seconds() - view.start) * view.zoom, before, 1e-6);
    }
    zoom_in(view, r(12));
    EXPECT_NEAR(view.zoom, 150, 1e-9);
    // A playhead out of view anchors at the nearer edge; the scroll never goes below 0.
    view.start = 0;
    // The anchor is the right edge, 800 px. Going from zoom 150 to 100 would put the start at 5.33
    // - 8, below 0, so it stops there.
    zoom_out(view, r(1000));
    EXPECT_GE(view.start, 0.0);
    view.zoom = 1900;
    zoom_in(view, r(0));
    // 1900 * 1.5 = 2850 is cut to the upper limit.
    EXPECT_EQ(view.zoom, 2000.0);

    zoom_fit(view, r(5));
    // 5 s is raised to the 10 s minimum, plus 5%.
    EXPECT_NEAR(view.zoom, 800 / 10.5, 1e-9);
    EXPECT_EQ(view.start, 0.0);
    zoom_fit(view, std::nullopt);
    EXPECT_NEAR(view.zoom, 800 / 31.5, 1e-9);
}

TEST(ViewState, WheelZoomsScrollsTimeOrScrollsLanes) {
    tab::TimelineView view;
    view.zoom = 100;
    view.start = 5;
    // Zoom around the pointer 100 px into the lanes.
    wheel(view, {.dx = 0, .dy = 200 * std::log(2.0), .zoom_modifier = true, .area_x = 316});
    EXPECT_NEAR(view.zoom, 200, 1e-9);
    EXPECT_NEAR(view.start, 5.5, 1e-9);
    // The zoom is now 200, so 100 px are 0.5 s.
    wheel(view, {.dx = 0, .dy = 100, .shift = true});
    EXPECT_NEAR(view.start, 5.0, 1e-9);
    // No shift is needed when dx is the larger: -2000 px at zoom 200 move the start 10 s later.
    wheel(view, {.dx = -2000, .dy = 10});
    EXPECT_NEAR(view.start, 15.0, 1e-9);
    wheel(view, {.dx = 100000, .dy = 0});
    EXPECT_EQ(view.start, 0.0);
    // A negative dy moves down the lanes; the 90 that follows would give -60 and stops at 0.
    wheel(view, {.dx = 0, .dy = -30});
    EXPECT_EQ(view.vertical_scroll, 30.0f);
    wheel(view, {.dx = 0, .dy = 90});
    EXPECT_EQ(view.vertical_scroll, 0.0f);
}

}  // namespace
}  // namespace tavel_app::editor::timeline
