#include "tavel_app/editor/timeline/snap.h"

#include <gtest/gtest.h>

#include <vector>

#include "tavel_app/editor/timeline/test_fixture.h"

namespace tavel_app::editor::timeline {
namespace {

using namespace testing;

// V1: clip 31 [10, 12) linked with A1's clip 41 [10, 12); clip 32 [20, 24). A marker at 5 s lasting
// 3 s. The playhead at 30 s.
class SnapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Sequence s = four_tracks();
        Clip a = clip(31, r(10), r(2));
        Clip b = clip(41, r(10), r(2));
        a.link = b.link = 7;
        video_track(s, 0).clips = make_shared_list(std::vector<Clip>{a, clip(32, r(20), r(4))});
        audio_track(s, 0).clips = make_shared_list(std::vector<Clip>{b});
        document::Marker marker;
        marker.id = 51;
        marker.time = r(5);
        marker.duration = r(3);
        s.markers = make_shared_list(std::vector<document::Marker>{marker});
        tab::DocumentTab& t = open(editor, std::move(s));
        t.playhead = r(30);
        t.view.zoom = 100;
    }
    tab::DocumentTab& tab() { return *editor.active_tab(); }
    Rational snap(Rational t, std::vector<uint64_t> excluded = {}) {
        return snap_time(editor, t, excluded, true);
    }
    tab::Editor editor;
};

TEST_F(SnapTest, EightPixelsAtTheZoom) {
    // 80 ms at 100 px/s.
    EXPECT_EQ(snap(r(24070, 1000)), r(24));
    EXPECT_EQ(editor.snap_indicator, r(24));
    EXPECT_EQ(snap(r(24080, 1000)), r(24));
    EXPECT_EQ(snap(r(24090, 1000)), r(24090, 1000));
    EXPECT_FALSE(editor.snap_indicator);
    // Markers by their time only, the playhead, and 0.
    EXPECT_EQ(snap(r(505, 100)), r(5));
    EXPECT_EQ(snap(r(798, 100)), r(798, 100));
    EXPECT_EQ(snap(r(2995, 100)), r(30));
    EXPECT_EQ(snap(r(3, 100)), r(0));
    // 16 s at 0.5 px/s: 0 is nearer than anything else from 3 s.
    tab().view.zoom = 0.5;
    EXPECT_EQ(snap(r(2)), r(0));
    EXPECT_EQ(snap(r(3)), r(5));  // the marker is nearer
    EXPECT_EQ(snap(r(15)), r(12));
}

TEST_F(SnapTest, TiesGoToTheEarlierPoint) {
    // 12 and 12 + 0.08 s would tie; use the In/Out range for a pair of points 100 ms apart.
    Sequence s = four_tracks();
    s.in_out = document::time::TimeRange{r(40), r(1, 10)};
    tab::Editor other;
    tab::DocumentTab& t = open(other, std::move(s));
    t.view.zoom = 100;
    EXPECT_EQ(snap_time(other, r(4005, 100), {}, true), r(40));
    EXPECT_EQ(snap_time(other, r(40099, 1000), {}, true), r(401, 10));
}

TEST_F(SnapTest, ExcludedClipsDoNotAttractButTheirPartnersDo) {
    EXPECT_EQ(snap(r(1005, 100), {31}), r(10));  // 41 starts there too
    EXPECT_EQ(snap(r(1005, 100), {31, 41}), r(1005, 100));
    EXPECT_EQ(snap(r(1195, 100), {31, 41}), r(1195, 100));
}

TEST_F(SnapTest, SnappingOffClearsTheIndicator) {
    snap(r(24));
    ASSERT_TRUE(editor.snap_indicator);
    EXPECT_EQ(snap_time(editor, r(2401, 100), {}, false), r(2401, 100));
    EXPECT_FALSE(editor.snap_indicator);
    tab::Editor empty;
    EXPECT_EQ(snap_time(empty, r(3), {}, true), r(3));
}

TEST_F(SnapTest, WithLinkedWidensOnlyWhenOn) {
    const std::vector<uint64_t> ids{31};
    EXPECT_EQ(with_linked(editor, ids, true), (std::vector<uint64_t>{31, 41}));
    EXPECT_EQ(with_linked(editor, ids, false), ids);
    EXPECT_TRUE(with_linked(editor, {}, true).empty());
}

}  // namespace
}  // namespace tavel_app::editor::timeline
