/*
 * Checks the two splits and the freeze frame on small documents whose tracks are read back as
 * lists of clip id, start and end. The split tests count ids from 1000, so the first new piece is
 * 1001 and the expected ids also pin the order in which ids are taken. Several tests keep the
 * starting document or build it again, to show that an edit changes neither its input nor the
 * tracks it had no reason to touch.
 */
#include "tavel_app/editor/commands/split.h"

#include <gtest/gtest.h>

#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::Keyframe;
using document::ParamValue;

// V1 (10): clip 1 [0, 10) linked 500; V2 (11, locked): clip 2 [0, 10); A1 (20): clip 3 [0, 10) linked 500,
// clip 4 [10, 12).
Document sample() {
    Clip picture = media_clip(1, r(0), r(10));
    picture.link = 500;
    Clip sound = media_clip(3, r(0), r(10));
    sound.link = 500;
    return document_with(
        {track(10, {picture}), track(11, {media_clip(2, r(0), r(10))}, TrackKind::video, true)},
        {audio_track(20, {sound, media_clip(4, r(10), r(2))})});
}

// A clip without a link and a missing clip both give nothing, but the missing one also fails the
// test.
std::optional<uint64_t> link_of(const Document& d, uint64_t clip_id) {
    for (const auto* list : {&active_of(d).video_tracks, &active_of(d).audio_tracks}) {
        for (const Shared<Track>& t : **list) {
            for (const Shared<Clip>& c : *t->clips) {
                if (c->id == clip_id)
                    return c->link;
            }
        }
    }
    ADD_FAILURE() << "no clip " << clip_id;
    return std::nullopt;
}

TEST(SplitOneClip, WithTheLinkedClipsGivesTheRightPiecesANewGroup) {
    const Document before = sample();
    Document d = before;
    IdCounter ids{1000};
    auto right = split_one_clip(*active_sequence_for_edit(d), ids, 1, r(4), true);
    ASSERT_TRUE(right);
    EXPECT_EQ(*right, (std::vector<uint64_t>{1001, 1002}));
    EXPECT_EQ(spans(video_of(d, 0)), (std::vector<Span>{{1, r(0), r(4)}, {1001, r(4), r(10)}}));
    EXPECT_EQ(spans(audio_of(d, 0)),
              (std::vector<Span>{{3, r(0), r(4)}, {1002, r(4), r(10)}, {4, r(10), r(12)}}));
    EXPECT_EQ(link_of(d, 1), 500u);
    EXPECT_EQ(link_of(d, 3), 500u);
    // 1001 and 1002 went to the pieces, so the new group is the next id, 1003.
    EXPECT_EQ(link_of(d, 1001), 1003u);
    EXPECT_EQ(link_of(d, 1002), 1003u);
    // The counter ran apart from the document, so its last id is stored back before the document
    // is checked as a whole.
    d.timeline.next_id = ids.last;
    expect_sound(d);
    // The 1 is V2's index in the video list, the one track no cut touched; the only audio track
    // was cut, so none is listed.
    expect_shared_tracks(before, d, {1}, {});
    // Compared with a newly built sample, since `before` and `d` may share lists and a write
    // through one would show in both.
    EXPECT_EQ(before, sample());
}

TEST(SplitOneClip, AloneLeavesTheLinkedClipWhole) {
    Document d = sample();
    IdCounter ids{1000};
    auto right = split_one_clip(*active_sequence_for_edit(d), ids, 3, r(4), false);
    ASSERT_TRUE(right);
    EXPECT_EQ(*right, std::vector<uint64_t>{1001});
    EXPECT_EQ(spans(video_of(d, 0)), (std::vector<Span>{{1, r(0), r(10)}}));
    // Even a lone right piece gets a new group, not the 500 of the clip it came from.
    EXPECT_EQ(link_of(d, 1001), 1002u);
    EXPECT_EQ(link_of(d, 1), 500u);
}

TEST(SplitOneClip, Refusals) {
    struct Case {
        const char* name;
        uint64_t clip;
        Rational t;
        bool linked;
        EditError want;
    };
    // The first case asks for the linked clips too, and clips 1 and 3 both start at 0, so neither
    // can be cut. In the second, 12 is the end of [10, 12), which is already outside it.
    const std::vector<Case> cases = {
        {"at the clip's start", 1, r(0), true, EditError::playhead_not_in_clip},
        {"at the clip's end", 4, r(12), false, EditError::playhead_not_in_clip},
        {"on a locked track", 2, r(4), false, EditError::track_locked},
        {"on no track", 99, r(4), true, EditError::nothing_to_change},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document before = sample();
        Document d = before;
        IdCounter ids{1000};
        auto answer = split_one_clip(*active_sequence_for_edit(d), ids, c.clip, c.t, c.linked);
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error(), c.want);
        EXPECT_EQ(d, sample());
    }
}

TEST(SplitAllAt, CutsTheClipUnderTheTimeOnEachUnlockedTrack) {
    const Document before = sample();
    Document d = before;
    IdCounter ids{1000};
    // An empty list stands for the unlocked tracks: at 4 that cuts clips 1 and 3, but not clip 2
    // on the locked V2.
    auto right = split_all_at(*active_sequence_for_edit(d), ids, r(4), {});
    ASSERT_TRUE(right);
    EXPECT_EQ(*right, (std::vector<uint64_t>{1001, 1002}));
    EXPECT_EQ(link_of(d, 1001), 1003u);
    EXPECT_EQ(link_of(d, 1002), 1003u);
    EXPECT_EQ(spans(video_of(d, 1)), (std::vector<Span>{{2, r(0), r(10)}}));
    d.timeline.next_id = ids.last;
    expect_sound(d);
    expect_shared_tracks(before, d, {1}, {});
}

TEST(SplitAllAt, PassesOverLockedMissingAndEmptyPlaces) {
    struct Case {
        const char* name;
        std::vector<uint64_t> tracks;
        Rational t;
        std::expected<std::vector<uint64_t>, EditError> want;
    };
    // In the first case just track 20 is left to cut, so a single id is taken. At 10 clips 1 and 3
    // have ended and clip 4 only begins, so no clip holds the time strictly inside.
    const std::vector<Case> cases = {
        {"named locked and missing tracks", {11, 99, 20}, r(4), std::vector<uint64_t>{1001}},
        {"only a locked track", {11}, r(4), std::unexpected(EditError::no_clip_at_playhead)},
        {"on an edit", {}, r(10), std::unexpected(EditError::no_clip_at_playhead)},
        {"beyond the last clip", {}, r(30), std::unexpected(EditError::no_clip_at_playhead)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Document d = sample();
        IdCounter ids{1000};
        EXPECT_EQ(split_all_at(*active_sequence_for_edit(d), ids, c.t, c.tracks), c.want);
    }
    // With every track locked the empty list expands to no tracks at all, which is answered like a
    // time without a clip.
    Document only_locked =
        document_with({track(10, {media_clip(1, r(0), r(5))}, TrackKind::video, true)}, {});
    IdCounter ids{1000};
    EXPECT_EQ(split_all_at(*active_sequence_for_edit(only_locked), ids, r(2), {}).error(),
              EditError::no_clip_at_playhead);
}

// sample() with clip 1 playing from 20 s at double speed and fading in over its 10 s.
Document animated_sample() {
    Document d = sample();
    Clip& c = *clip_for_edit(*active_sequence_for_edit(d), 1);
    c.source_in = r(20);
    c.speed.ratio = 2.0;
    // Opacity climbs by 10 each second, so the frame at 4 s has 40, the value the still must show
    // from its first moment.
    c.transform.make_writable().opacity.keys = {key(r(0), 0.0), key(r(10), 100.0)};
    return d;
}

TEST(FreezeFrame, InsertsAMutedStillOfTheFrameAtTheTime) {
    const Document d = animated_sample();
    auto still = freeze_frame(d, r(4), std::nullopt);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->value, 1001u);
    const Document& after = still->document;
    // The cut on V1 takes 1002 and its new link group 1003; the insert's cut on A1 takes 1004.
    EXPECT_EQ(spans(video_of(after, 0)),
              (std::vector<Span>{{1, r(0), r(4)}, {1001, r(4), r(6)}, {1002, r(6), r(12)}}));
    // The insert makes two seconds of room: the rest of clip 3 goes from [4, 10) to [6, 12) and
    // clip 4 from 10 to 12.
    EXPECT_EQ(spans(audio_of(after, 0)),
              (std::vector<Span>{{3, r(0), r(4)}, {1004, r(6), r(12)}, {4, r(12), r(14)}}));
    // Locked, so it is not moved to make room.
    EXPECT_EQ(spans(video_of(after, 1)), (std::vector<Span>{{2, r(0), r(10)}}));
    EXPECT_EQ(after.timeline.next_id, 1004u);

    const Clip& frozen = *(*video_of(after, 0).clips)[1];
    EXPECT_FALSE(frozen.link);
    EXPECT_TRUE(frozen.audio->mute);
    EXPECT_EQ(frozen.speed, document::Speed{});
    EXPECT_EQ(frozen.source_in, r(0));
    ASSERT_TRUE(frozen.time_remap);
    EXPECT_TRUE(frozen.time_remap->keys.empty());
    // Four seconds in at double speed from 20 s.
    EXPECT_EQ(frozen.time_remap->value, ParamValue::number(28.0));
    // 5 lies one second into the still, which spans [4, 6), and maps to the same source time as
    // its start.
    EXPECT_EQ(frozen.source_time(r(5)), r(28));
    // The still looks as the clip looked at the frozen time, not at its start.
    EXPECT_DOUBLE_EQ(frozen.transform->opacity.number_at(r(0)), 40.0);
    EXPECT_EQ(link_of(after, 1002), 1003u);
    expect_sound(after);
    EXPECT_EQ(d, animated_sample());
    expect_shared_tracks(d, after, {1}, {});
}

TEST(FreezeFrame, AtAClipsStartInsertsBeforeIt) {
    Document d = sample();
    auto still = freeze_frame(d, r(10), std::nullopt);
    // V1 has no clip at 10 s and V2 is locked.
    ASSERT_FALSE(still);
    EXPECT_EQ(still.error(), EditError::no_clip_at_playhead);

    Document two = document_with({track(10, {media_clip(1, r(0), r(4)), media_clip(2, r(4), r(4))})},
                                 {audio_track(20, {media_clip(3, r(2), r(4))})});
    // Clip 2 starts at 4, so V1 needs no cut and the next id, 1002, goes to the right piece of
    // clip 3 on A1, which was [2, 6).
    auto at_start = freeze_frame(two, r(4), 10);
    ASSERT_TRUE(at_start);
    EXPECT_EQ(spans(video_of(at_start->document, 0)),
              (std::vector<Span>{{1, r(0), r(4)}, {1001, r(4), r(6)}, {2, r(6), r(10)}}));
    EXPECT_EQ(spans(audio_of(at_start->document, 0)),
              (std::vector<Span>{{3, r(2), r(4)}, {1002, r(6), r(8)}}));
    EXPECT_EQ((*video_of(at_start->document, 0).clips)[1]->time_remap->value, ParamValue::number(0.0));
    expect_sound(at_start->document);
}

TEST(FreezeFrame, Refusals) {
    Clip title = Clip::make(1, ClipSource::title({}), r(0), r(5));
    Document titled = document_with({track(10, {title})}, {});
    EXPECT_EQ(freeze_frame(titled, r(1), std::nullopt).error(), EditError::no_video_clip_selected);

    Document d = sample();
    // The locked V2 is passed over; named, it has no clip to freeze.
    EXPECT_EQ(freeze_frame(d, r(1), 11).error(), EditError::no_clip_at_playhead);
    Document locked_first = document_with({track(10, {media_clip(1, r(0), r(5))}, TrackKind::video, true),
                                           track(11, {media_clip(2, r(0), r(5))})},
                                          {});
    auto next = freeze_frame(locked_first, r(1), std::nullopt);
    ASSERT_TRUE(next);
    EXPECT_EQ(spans(video_of(next->document, 0)), (std::vector<Span>{{1, r(0), r(5)}}));
    // Left piece, still and right piece of clip 2, on the track after the locked one.
    EXPECT_EQ(video_of(next->document, 1).clips->size(), 3u);

    EXPECT_EQ(
        freeze_frame(document_with({}, {audio_track(20, {media_clip(1, r(0), r(5))})}), r(1), std::nullopt)
            .error(),
        EditError::no_clip_at_playhead);
    Document none = d;
    // Names a sequence the document does not hold, so there is no active one to edit.
    none.active = 3;
    EXPECT_EQ(freeze_frame(none, r(1), std::nullopt).error(), EditError::nothing_to_change);
}

}  // namespace
}  // namespace tavel_app::editor::commands
