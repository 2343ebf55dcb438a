#include <gtest/gtest.h>

#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/core/command_fixture.h"

namespace tavel_app::editor::core::testing {
namespace {

using ops::ClipAction;

class MarkingActions : public CommandTest {
  protected:
    const Clip& clip(uint64_t id) { return *commands::find_clip(active_of(doc()), id); }
    std::string toast() { return dialogs.toasts.empty() ? "" : dialogs.toasts.back(); }
    void act(ClipAction action) { core().clip_action(action); }
};

// V1 (10) holds 1 at 0-2 s; V2 (11) holds 2 at 4-6 s and 3 at 6-8 s; A1 (20) holds 4 at 0-8 s.
Document marking_document() {
    return document_with({track(10, {media_clip(1, r(0), r(2))}), track(11, {media_clip(2, r(4), r(2)), media_clip(3, r(6), r(2))})},
                         {audio_track(20, {media_clip(4, r(0), r(8), 102)})});
}

TEST_F(MarkingActions, MarksAndMarkers) {
    open(marking_document());
    // alt-x in source mode clears the source's marks only.
    active().source = tab::SourceMonitor{100, r(1), r(2), {}};
    active().source_mode = true;
    act(ClipAction::ClearInOut);
    EXPECT_FALSE(active().source->in);
    EXPECT_FALSE(active().source->out);
    EXPECT_EQ(steps(), 1u);
    active().source_mode = false;

    // x: the target track has nothing at 5 s, the next video track has.
    active().video_target = 10;
    active().audio_target.reset();
    active().playhead = r(5);
    act(ClipAction::MarkClip);
    EXPECT_EQ(label(), "Mark In");
    EXPECT_EQ(active_of(doc()).in_out, (document::time::TimeRange{r(4), r(2)}));
    active().playhead = r(20);
    const size_t before = steps();
    act(ClipAction::MarkClip);
    EXPECT_EQ(toast(), "There is no clip at the playhead.");
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(refusals().empty());  // a toast only
    act(ClipAction::ClearInOut);
    EXPECT_EQ(label(), "Clear In and Out");
    EXPECT_FALSE(active_of(doc()).in_out);
    const size_t cleared = steps();
    act(ClipAction::ClearInOut);
    EXPECT_EQ(steps(), cleared);  // nothing set: nothing recorded

    // m after three markers: "Marker 4", selected alone.
    for (int i = 0; i < 3; ++i) act(ClipAction::AddMarker);
    active().selection.clips = {1};
    active().playhead = r(3);
    act(ClipAction::AddMarker);
    const auto& markers = *active_of(doc()).markers;
    ASSERT_EQ(markers.size(), 4u);
    // In time order: the new one at 3 s comes first.
    EXPECT_EQ(markers.front()->name, "Marker 4");
    EXPECT_EQ(label(), "Marker");
    EXPECT_EQ(active().selection.marker, markers.front()->id);
    EXPECT_TRUE(active().selection.clips.empty());
    EXPECT_EQ(tour.back(), "marker");
}

TEST_F(MarkingActions, LinkingAndSwitching) {
    open(marking_document());
    active().selection.clips = {1, 4};
    act(ClipAction::ToggleLink);
    EXPECT_EQ(label(), "Link picture and sound");
    ASSERT_TRUE(clip(1).link);
    EXPECT_EQ(clip(1).link, clip(4).link);
    act(ClipAction::ToggleLink);
    EXPECT_EQ(label(), "Unlink picture and sound");
    EXPECT_FALSE(clip(1).link);
    EXPECT_FALSE(clip(4).link);
    // Half linked: the linked one is unlinked.
    act(ClipAction::ToggleLink);
    active().selection.clips = {1, 2};
    act(ClipAction::ToggleLink);
    EXPECT_FALSE(clip(1).link);
    EXPECT_FALSE(clip(2).link);
    EXPECT_TRUE(clip(4).link);

    act(ClipAction::ToggleEnabled);
    EXPECT_EQ(label(), "Switch clip on or off");
    EXPECT_FALSE(clip(1).enabled);
    EXPECT_FALSE(clip(2).enabled);
    Document locked = marking_document();
    locked.timeline.sequences.make_writable()[0].make_writable().audio_tracks.make_writable()[0].make_writable().locked = true;
    open(std::move(locked));
    active().selection.clips = {1, 4};
    const size_t before = steps();
    act(ClipAction::ToggleEnabled);
    EXPECT_EQ(toast(), "That track is locked. Unlock it first.");
    EXPECT_EQ(steps(), before);
    EXPECT_TRUE(clip(1).enabled);
}

TEST_F(MarkingActions, TrimmingAndFreezing) {
    open(marking_document());
    active().video_target.reset();
    active().audio_target.reset();
    // At 5 s the start of 2 (4 s), its end and the start of 3 (6 s) are as near: the first met,
    // a start before an end, stays.
    active().playhead = r(5);
    act(ClipAction::ExtendEdit);
    EXPECT_EQ(label(), "Trim");
    EXPECT_EQ(clip(2).start, r(5));
    EXPECT_EQ(clip(2).end(), r(6));

    // q and w close the gap they leave.
    active().playhead = r(7);
    act(ClipAction::RippleEnd);
    EXPECT_EQ(label(), "Trim and close gap");
    EXPECT_EQ(clip(3).end(), r(7));
    active().playhead = r(30);
    act(ClipAction::RippleStart);
    EXPECT_EQ(toast(), "There is no clip at the playhead.");

    // shift-f: the target video track is empty at 5 s; any track with a clip there is used.
    active().video_target = 10;
    active().playhead = r(11, 2);
    act(ClipAction::FreezeFrame);
    EXPECT_EQ(label(), "Freeze frame");
    ASSERT_EQ(active().selection.clips.size(), 1u);
    EXPECT_EQ(clip(active().selection.clips[0]).duration, r(2));

    // Every track locked: no cut to move.
    Document locked = marking_document();
    auto& s = locked.timeline.sequences.make_writable()[0].make_writable();
    for (auto* list : {&s.video_tracks, &s.audio_tracks})
        for (auto& t : list->make_writable()) t.make_writable().locked = true;
    open(std::move(locked));
    act(ClipAction::ExtendEdit);
    EXPECT_EQ(toast(), "There is no cut near the playhead.");
}

}  // namespace
}  // namespace tavel_app::editor::core::testing
