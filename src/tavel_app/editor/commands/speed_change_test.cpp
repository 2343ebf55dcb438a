#include "tavel_app/editor/commands/speed_change.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "document/param.h"
#include "tavel_app/editor/commands/timeline_fixture.h"

namespace tavel_app::editor::commands {
namespace {

using namespace timeline_fixture;
using document::Param;
using document::ParamValue;

// V1: the clip 1 alone at [0, 4).
Document single_clip(Rational duration = r(4)) {
    return timeline_document({video(10, {media_clip(1, r(0), duration)})}, {});
}

Document changed(const Document& d, uint64_t clip, double factor, bool reverse = false,
                 bool keep_pitch = true, bool ripple = false) {
    auto result = change_speed(d, clip, factor, reverse, keep_pitch, ripple);
    if (!result) {
        ADD_FAILURE() << "refused with " << static_cast<int>(result.error());
        return d;
    }
    EXPECT_TRUE(is_valid(*result));
    return std::move(*result);
}

TEST(ChangeSpeed, LengthFollowsTheFactorOnTheFrameGrid) {
    struct Case {
        Rational duration;
        double ratio;
        double factor;
        double applied;
        Rational expected;
    };
    const Case cases[] = {
        {r(4), 1.0, 0.01, 0.05, r(80)},           // slower than the slowest
        {r(4), 1.0, 50.0, 20.0, r(5, 25)},        // faster than the fastest
        {r(4), 1.0, 2.0, 2.0, r(2)},              // halves
        {r(1), 1.0, 2.0, 2.0, r(13, 25)},         // 12.5 frames: the half goes up
        {r(102, 100), 1.0, 2.0, 2.0, r(13, 25)},  // 12.75 frames
        {r(401, 100), 1.0, 1.0, 1.0, r(4)},       // same speed: back on the grid
        {r(1, 10), 1.0, 20.0, 20.0, r(1, 25)},    // below a frame: one frame
        {r(4), 2.0, 1.0, 1.0, r(8)},              // from double speed back to normal
        {r(4), 1.0, std::nan(""), 0.05, r(80)},   // no number: the slowest
    };
    for (const Case& c : cases) {
        Document d = single_clip(c.duration);
        {
            Clip& clip = *clip_for_edit(*active_sequence_for_edit(d), 1);
            clip.speed.ratio = c.ratio;
        }
        Document after = changed(d, 1, c.factor);
        EXPECT_EQ(clip_of(after, 1).duration, c.expected) << c.duration.to_text() << " at " << c.factor;
        EXPECT_EQ(clip_of(after, 1).speed.ratio, c.applied);
    }
}

TEST(ChangeSpeed, SetsTheFlagsAndDropsTheTimeRemap) {
    Document d = single_clip();
    {
        Clip& clip = *clip_for_edit(*active_sequence_for_edit(d), 1);
        clip.time_remap = Param::constant(ParamValue::number(1.0));
        clip.source_in = r(3);
        clip.name = "kept";
    }
    Document after = changed(d, 1, 1.0, true, false);
    const Clip& c = clip_of(after, 1);
    EXPECT_FALSE(c.time_remap);
    EXPECT_TRUE(c.speed.reverse);
    EXPECT_FALSE(c.speed.keep_pitch);
    EXPECT_EQ(c.duration, r(4));
    EXPECT_EQ(c.source_in, r(3));
    EXPECT_EQ(c.name, "kept");
    // The document it was given stays as it was.
    EXPECT_TRUE(clip_of(d, 1).time_remap);
}

TEST(ChangeSpeed, ReverseToggleKeepsTheRatioAndAnOnGridLength) {
    Document d =
        timeline_document({video(10, {media_clip(1, r(0), r(3)), media_clip(2, r(5), r(201, 100))})}, {});
    for (uint64_t id : {1, 2}) {
        Clip& clip = *clip_for_edit(*active_sequence_for_edit(d), id);
        clip.speed.ratio = 1.5;
    }
    Document after = changed(changed(d, 1, 1.5, true), 2, 1.5, true);
    EXPECT_EQ(clip_of(after, 1).duration, r(3));
    EXPECT_EQ(clip_of(after, 2).duration, r(2));  // 50.25 frames
    EXPECT_EQ(clip_of(after, 1).speed.ratio, 1.5);
    EXPECT_TRUE(clip_of(after, 1).speed.reverse);
}

// V1: 1 [0, 4) linked with A1's 5 [0, 4); 2 [4, 6) follows on V1, 6 [9, 10) on A1. V2: 3 [7, 9).
// A2: 7 [1, 2) is linked too but starts elsewhere.
Document linked_pair() {
    return timeline_document(
        {video(10, {linked(media_clip(1, r(0), r(4)), 500), media_clip(2, r(4), r(2))}),
         video(11, {media_clip(3, r(7), r(2))})},
        {audio(20, {linked(media_clip(5, r(0), r(4), kSound), 500), media_clip(6, r(9), r(1), kSound)}),
         audio(21, {linked(media_clip(7, r(1), r(1), kSound), 500)})});
}

TEST(ChangeSpeed, WithoutRippleTheLengthStopsAtTheNearestNextClip) {
    // Slowing down to 8 s: V1's next clip touches, so the group keeps 4 s and takes the ratio.
    Document after = changed(linked_pair(), 1, 0.5);
    for (uint64_t id : {1, 5}) {
        EXPECT_EQ(clip_of(after, id).duration, r(4));
        EXPECT_EQ(clip_of(after, id).speed.ratio, 0.5);
    }
    EXPECT_EQ(clip_of(after, 7).speed.ratio, 1.0);
    EXPECT_EQ(clip_of(after, 7).duration, r(1));
    EXPECT_EQ(clip_of(after, 2).start, r(4));

    // With V1 free after the clip, A1's next clip at 9 s decides.
    Document spaced = linked_pair();
    {
        Sequence& s = *active_sequence_for_edit(spaced);
        edit_track_by_id(s, 10, [](Track& t) { t.clips.make_writable().pop_back(); });
    }
    after = changed(spaced, 1, 0.25);
    EXPECT_EQ(clip_of(after, 1).duration, r(9));
    EXPECT_EQ(clip_of(after, 5).duration, r(9));

    // The room wins even below one frame (1/25 s).
    Document tight =
        timeline_document({video(10, {media_clip(1, r(0), r(1, 100)), media_clip(2, r(2, 100), r(1))})}, {});
    after = changed(tight, 1, 0.05);
    EXPECT_EQ(clip_of(after, 1).duration, r(2, 100));
}

TEST(ChangeSpeed, RippleSlowingPushesEveryUnlockedTrack) {
    Document d = timeline_document({video(10, {media_clip(1, r(0), r(4)), media_clip(2, r(4), r(2))}, false,
                                          {transition_at(90, r(4)), transition_at(91, r(6))}),
                                    video(11, {media_clip(3, r(3), r(2)), media_clip(4, r(5), r(1))}),
                                    video(12, {media_clip(8, r(5), r(1))}, true)},
                                   {audio(20, {media_clip(6, r(4), r(1), kSound)})});
    Document after = changed(d, 1, 0.5, false, true, true);
    EXPECT_EQ(clip_of(after, 1).duration, r(8));
    EXPECT_EQ(clip_of(after, 2).start, r(8));
    EXPECT_EQ(clip_of(after, 3).start, r(3));  // starts before the old end
    EXPECT_EQ(clip_of(after, 4).start, r(9));
    EXPECT_EQ(clip_of(after, 6).start, r(8));
    EXPECT_EQ(clip_of(after, 8).start, r(5));  // locked
    const Track& v1 = *find_track(active_of(after), 10);
    ASSERT_EQ(v1.transitions->size(), 2u);
    EXPECT_EQ((*v1.transitions)[0]->at, r(8));
    EXPECT_EQ((*v1.transitions)[1]->at, r(10));
}

TEST(ChangeSpeed, RippleSpeedingUpPullsLaterClipsBack) {
    Document d = timeline_document({video(10, {media_clip(1, r(0), r(4)), media_clip(2, r(4), r(2))}),
                                    video(12, {media_clip(8, r(6), r(1))}, true)},
                                   {audio(20, {media_clip(6, r(5), r(1), kSound)})});
    Document after = changed(d, 1, 2.0, false, true, true);
    EXPECT_EQ(clip_of(after, 1).duration, r(2));
    EXPECT_EQ(clip_of(after, 2).start, r(2));
    EXPECT_EQ(clip_of(after, 6).start, r(3));
    EXPECT_EQ(clip_of(after, 8).start, r(6));
}

TEST(ChangeSpeed, RippleSpeedingUpIsRefusedWhenAnotherTrackWouldOverlap) {
    // A1 holds a clip across the old end: pulling 6 back by 2 s would land it on 5.
    Document d = timeline_document(
        {video(10, {media_clip(1, r(0), r(4))})},
        {audio(20, {media_clip(5, r(3), r(2), kSound), media_clip(6, r(5), r(1), kSound)})});
    auto result = change_speed(d, 1, 2.0, false, true, true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), EditError::no_room);
    // Locked, the same track blocks nothing.
    Document locked = timeline_document(
        {video(10, {media_clip(1, r(0), r(4))})},
        {audio(20, {media_clip(5, r(3), r(2), kSound), media_clip(6, r(5), r(1), kSound)}, true)});
    EXPECT_TRUE(change_speed(locked, 1, 2.0, false, true, true));
}

TEST(ChangeSpeed, RippleDoesNotGrowALinkedClipIntoAClipItLeavesInPlace) {
    // A1's linked clip is shorter and followed at 3 s, before the video clip's end: that clip does
    // not move, so slowing down with ripple cannot give the linked clip 8 s.
    Document d = timeline_document(
        {video(10, {linked(media_clip(1, r(0), r(4)), 500)})},
        {audio(20, {linked(media_clip(5, r(0), r(2), kSound), 500), media_clip(6, r(3), r(1), kSound)})});
    auto result = change_speed(d, 1, 0.5, false, true, true);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), EditError::no_room);

    // Followed at or after the old end, the next clip moves along and the edit goes through.
    Document later = timeline_document(
        {video(10, {linked(media_clip(1, r(0), r(4)), 500)})},
        {audio(20, {linked(media_clip(5, r(0), r(2), kSound), 500), media_clip(6, r(4), r(1), kSound)})});
    Document after = changed(later, 1, 0.5, false, true, true);
    EXPECT_EQ(clip_of(after, 5).duration, r(8));
    EXPECT_EQ(clip_of(after, 6).start, r(8));
}

TEST(ChangeSpeed, TheGroupTakesTheChosenClipsLength) {
    // The linked sound is longer; both take the length from the picture's 4 s at double speed.
    Document d = timeline_document({video(10, {linked(media_clip(1, r(0), r(4)), 500)})},
                                   {audio(20, {linked(media_clip(5, r(0), r(6), kSound), 500)}),
                                    audio(21, {linked(media_clip(7, r(1), r(3), kSound), 500)})});
    Document after = changed(d, 5, 2.0);
    EXPECT_EQ(clip_of(after, 1).duration, r(3));
    EXPECT_EQ(clip_of(after, 5).duration, r(3));
    EXPECT_EQ(clip_of(after, 1).speed.ratio, 2.0);
    EXPECT_EQ(clip_of(after, 7).duration, r(3));
    EXPECT_EQ(clip_of(after, 7).speed.ratio, 1.0);
}

TEST(ChangeSpeed, DropsTransitionsLeftOffAClipEdge) {
    // Shortening 1 to 2 s: the transition at its old end (4) sits on nothing any more, the one at
    // 5 s still sits on the start of clip 2.
    Document d = timeline_document({video(10, {media_clip(1, r(0), r(4)), media_clip(2, r(5), r(2))}, false,
                                          {transition_at(90, r(4)), transition_at(91, r(5))})},
                                   {});
    Document after = changed(d, 1, 2.0);
    const Track& v1 = *find_track(active_of(after), 10);
    ASSERT_EQ(v1.transitions->size(), 1u);
    EXPECT_EQ((*v1.transitions)[0]->id, 91u);
}

TEST(ChangeSpeed, Refusals) {
    Document no_sequence = linked_pair();
    no_sequence.active = 77;
    struct Case {
        const char* what;
        Document document;
        uint64_t clip;
        EditError expected;
    };
    Document locked_member = linked_pair();
    edit_track_by_id(*active_sequence_for_edit(locked_member), 20, [](Track& t) { t.locked = true; });
    Document locked_other = linked_pair();
    edit_track_by_id(*active_sequence_for_edit(locked_other), 21, [](Track& t) { t.locked = true; });
    const Case cases[] = {
        {"no active sequence", no_sequence, 1, EditError::nothing_to_change},
        {"no such clip", linked_pair(), 99, EditError::nothing_to_change},
        {"a linked clip on a locked track", locked_member, 1, EditError::track_locked},
    };
    for (const Case& c : cases) {
        auto result = change_speed(c.document, c.clip, 2.0, false, true, false);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error(), c.expected) << c.what;
    }
    // A locked track that holds a linked clip starting elsewhere does not block.
    EXPECT_TRUE(change_speed(locked_other, 1, 2.0, false, true, false));
}

TEST(ChangeSpeed, CopiesOnlyThePathOfTheEdit) {
    Document d = linked_pair();
    Document after = changed(d, 3, 2.0);
    const Sequence& before_s = active_of(d);
    const Sequence& after_s = active_of(after);
    EXPECT_TRUE(before_s.audio_tracks.shares_with(after_s.audio_tracks));
    EXPECT_TRUE((*before_s.video_tracks)[0].shares_with((*after_s.video_tracks)[0]));
    EXPECT_FALSE((*before_s.video_tracks)[1].shares_with((*after_s.video_tracks)[1]));
    EXPECT_TRUE(d.timeline.media.shares_with(after.timeline.media));
    EXPECT_EQ(clip_of(d, 3).duration, r(2));
    EXPECT_EQ(clip_of(after, 3).duration, r(1));
}

TEST(ChangeSpeed, WithoutAFrameRateTheLengthIsBoundOnlyByTheRoom) {
    Document d = timeline_document({video(10, {media_clip(1, r(0), r(4)), media_clip(2, r(6), r(1))})}, {},
                                   FrameRate{0, 1});
    auto result = change_speed(d, 1, 2.0, false, true, false);
    ASSERT_TRUE(result);
    EXPECT_EQ(clip_of(*result, 1).duration, r(6));
}

}  // namespace
}  // namespace tavel_app::editor::commands
