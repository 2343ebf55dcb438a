/*
 * Checks the removal commands on small documents built from fixture tracks. A test copies or
 * builds a document, runs one command on its active sequence and compares the clips left on each
 * track as id, start and end. Copies made beforehand serve as the expected state, which also shows
 * that an edit does not write through to a document sharing its data. Locked tracks and blocked
 * gaps are placed so that a command touching too much would move or cut a clip the test looks at.
 */
#include "tavel_app/editor/commands/remove.h"

#include <gtest/gtest.h>

#include "tavel_app/editor/commands/edit_test_fixture.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;

// V1 (10): 1 [10, 15), 2 [20, 22); V2 (11): 3 [12, 20), 4 [25, 26); V3 (12): 5 [14, 16), 6 [30, 31);
// A1 (20): 7 [20, 21); A2 (21, locked): 8 [22, 23).
Document sample() {
    return document_with(
        {track(10, {media_clip(1, r(10), r(5)), media_clip(2, r(20), r(2))}),
         track(11, {media_clip(3, r(12), r(8)), media_clip(4, r(25), r(1))}),
         track(12, {media_clip(5, r(14), r(2)), media_clip(6, r(30), r(1))})},
        {audio_track(20, {media_clip(7, r(20), r(1))}), audio_track(21, {media_clip(8, r(22), r(1))}, true)});
}

// Takes the command as a function pointer so that the plain and the ripple removal run through the
// same cases. The document must have an active sequence, as the result is dereferenced unchecked.
EditError on_active(Document& d, EditError (*edit)(Sequence&, std::span<const uint64_t>),
                    std::vector<uint64_t> ids) {
    return edit(*active_sequence_for_edit(d), ids);
}

TEST(RemoveClips, RefusesTheWholeListBeforeRemovingAnything) {
    struct Case {
        const char* name;
        std::vector<uint64_t> ids;
        EditError want;
    };
    // The bad id stands after the good id 1, so a command that removed clips while still checking
    // would lose clip 1 and fail the comparison with a fresh sample.
    const std::vector<Case> cases = {
        {"an empty list", {}, EditError::nothing_to_change},
        {"an id on no track", {1, 99}, EditError::nothing_to_change},
        {"a clip on a locked track", {1, 8}, EditError::track_locked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both commands must give the same answer, because the ripple form passes on what
        // remove_clips refuses.
        for (auto edit : {&remove_clips, &ripple_remove_clips}) {
            Document d = sample();
            EXPECT_EQ(on_active(d, edit, c.ids), c.want);
            EXPECT_EQ(d, sample());
        }
    }
}

TEST(RemoveClips, RemovesExactlyTheListedClipsAndTheirStrayTransitions) {
    // The transition at 2 s sits between clips 1 and 2, which both go; the one at 6 s sits on the
    // start of clip 3, which stays.
    Track v = track(10, {media_clip(1, r(0), r(2)), media_clip(2, r(2), r(2)), media_clip(3, r(6), r(1))});
    v.transitions =
        document::make_shared_list(std::vector<Transition>{transition_at(40, r(2)), transition_at(41, r(6))});
    // Clip 4 covers the same time as clip 2 and carries a link, yet must survive because its own
    // id is not in the list.
    Clip linked = media_clip(4, r(2), r(2));
    linked.link = 1;
    const Document before = document_with({v, track(11, {})}, {audio_track(20, {linked})});
    Document d = before;
    // The ids are given against time order, which must not matter.
    ASSERT_EQ(on_active(d, &remove_clips, {2, 1}), EditError::ok);
    EXPECT_EQ(spans(video_of(d, 0)), (std::vector<Span>{{3, r(6), r(7)}}));
    EXPECT_EQ(transition_times(video_of(d, 0)), std::vector<Rational>{r(6)});
    EXPECT_EQ(audio_of(d, 0).clips->size(), 1u);
    // Neither the second video track nor the audio track holds a listed clip, so remove_clips does
    // not rebuild their clip lists.
    expect_shared_tracks(before, d, {1}, {0});
    expect_sound(d);
}

// A gap closes on every unlocked track at once or on none, so the tracks never slide against one
// another (music under a deleted piece of picture stays under the picture it belonged to).
TEST(RippleRemoveClips, ClosesEachJoinedGapOnAllUnlockedTracksOrLeavesIt) {
    const Document before = sample();
    Document d = before;
    // Starts with an unrelated entry to show that the command replaces the list instead of adding
    // to it.
    std::vector<TimeRange> left{{r(1), r(1)}};
    ASSERT_EQ(ripple_remove_clips_counted(*active_sequence_for_edit(d), std::vector<uint64_t>{1, 3}, left),
              EditError::ok);
    // One gap 10-20; V3 holds 14-16 there, so it stays open everywhere.
    EXPECT_EQ(left, (std::vector<TimeRange>{{r(10), r(10)}}));
    // Clips 2, 4, 6 and 7 could all have moved back by 10 s on their own tracks, but clip 5 holds
    // them where they are.
    EXPECT_EQ(spans(video_of(d, 0)), (std::vector<Span>{{2, r(20), r(22)}}));
    EXPECT_EQ(spans(video_of(d, 1)), (std::vector<Span>{{4, r(25), r(26)}}));
    EXPECT_EQ(spans(video_of(d, 2)), (std::vector<Span>{{5, r(14), r(16)}, {6, r(30), r(31)}}));
    EXPECT_EQ(spans(audio_of(d, 0)), (std::vector<Span>{{7, r(20), r(21)}}));

    // With V3's clip gone as well every unlocked track is free over 10-20 and all close it; A2 is
    // locked and stays.
    d = before;
    // The range of clip 5, [14, 16), lies inside the joined gap, so there is still one gap of 10
    // s. The list still carries the gap from the first half and must come back empty.
    ASSERT_EQ(ripple_remove_clips_counted(*active_sequence_for_edit(d), std::vector<uint64_t>{1, 3, 5}, left),
              EditError::ok);
    EXPECT_TRUE(left.empty());
    // Everything from 20 s on moves back by 10 s: clip 2 from 20 to 10, clip 4 from 25 to 15, clip
    // 6 from 30 to 20 and clip 7 from 20 to 10.
    EXPECT_EQ(spans(video_of(d, 0)), (std::vector<Span>{{2, r(10), r(12)}}));
    EXPECT_EQ(spans(video_of(d, 1)), (std::vector<Span>{{4, r(15), r(16)}}));
    EXPECT_EQ(spans(video_of(d, 2)), (std::vector<Span>{{6, r(20), r(21)}}));
    EXPECT_EQ(spans(audio_of(d, 0)), (std::vector<Span>{{7, r(10), r(11)}}));
    EXPECT_EQ(spans(audio_of(d, 1)), (std::vector<Span>{{8, r(22), r(23)}}));
    expect_shared_tracks(before, d, {}, {1});
    // Both edits worked on copies of this document, so it must still equal a fresh sample.
    EXPECT_EQ(before, sample());
    expect_sound(d);
}

// Clips 1 and 2 leave [5, 10) and [10, 12), joined to one gap of 7 s, which takes clip 3 from 20
// to 13. The ids come in reverse, so the ranges need sorting first.
TEST(RippleRemoveClips, TouchingRangesJoin) {
    Document d = document_with(
        {track(10, {media_clip(1, r(5), r(5)), media_clip(2, r(10), r(2)), media_clip(3, r(20), r(1))})}, {});
    ASSERT_EQ(on_active(d, &ripple_remove_clips, {2, 1}), EditError::ok);
    EXPECT_EQ(spans(video_of(d, 0)), (std::vector<Span>{{3, r(13), r(14)}}));
}

// Ranges are half open: a clip at [0, 10) does not occupy any of the gap [10, 12), so it must not
// keep that gap from closing.
TEST(RippleRemoveClips, ClosesTheGapUpToTheClipBeforeIt) {
    // A1's clip 3 ends where the gap begins: clip 4 moves back onto its end.
    Document d = document_with({track(10, {media_clip(1, r(10), r(2)), media_clip(2, r(12), r(1))})},
                               {audio_track(20, {media_clip(3, r(0), r(10)), media_clip(4, r(12), r(1))})});
    ASSERT_EQ(on_active(d, &ripple_remove_clips, {1}), EditError::ok);
    EXPECT_EQ(spans(video_of(d, 0)), (std::vector<Span>{{2, r(10), r(11)}}));
    EXPECT_EQ(spans(audio_of(d, 0)), (std::vector<Span>{{3, r(0), r(10)}, {4, r(10), r(11)}}));
}

// Does by hand what a range edit needs around it: the counter starts from the document's next_id,
// and the last id used is written back only when the edit went through.
EditError range_edit(Document& d, bool ripple, TimeRange range) {
    IdCounter ids{d.timeline.next_id};
    Sequence& s = *active_sequence_for_edit(d);
    EditError e = ripple ? ripple_remove_range(s, ids, range) : remove_range(s, ids, range);
    if (!is_refusal(e))
        d.timeline.next_id = ids.last;
    return e;
}

TEST(RemoveRange, LiftLeavesTheGapAndExtractClosesIt) {
    Document long_clip = document_with({track(10, {media_clip(1, r(0), r(10)), media_clip(2, r(12), r(1))})},
                                       {audio_track(20, {media_clip(3, r(0), r(10))}, true)});
    // The same range is cut out below, so the In/Out checks tell the two commands apart: the lift
    // keeps it, the extract clears it.
    active_sequence_for_edit(long_clip)->in_out = TimeRange{r(3), r(2)};

    Document lifted = long_clip;
    // The cut falls inside clip 1: [0, 3) keeps the id, while [5, 10) becomes a piece with a fresh
    // one.
    ASSERT_EQ(range_edit(lifted, false, {r(3), r(2)}), EditError::ok);
    EXPECT_EQ(spans(video_of(lifted, 0)),
              (std::vector<Span>{{1, r(0), r(3)}, {1002, r(5), r(10)}, {2, r(12), r(13)}}));
    EXPECT_EQ(active_of(lifted).in_out, (TimeRange{r(3), r(2)}));
    // The lift moves nothing, so clip 2 still ends the sequence at 13 s.
    EXPECT_EQ(active_of(lifted).duration(), active_of(long_clip).duration());
    expect_shared_tracks(long_clip, lifted, {}, {0});
    expect_sound(lifted);

    Document extracted = long_clip;
    ASSERT_EQ(range_edit(extracted, true, {r(3), r(2)}), EditError::ok);
    // The same pieces as after the lift, with those behind the range moved back by its 2 s: 5 to 3
    // and 12 to 10.
    EXPECT_EQ(spans(video_of(extracted, 0)),
              (std::vector<Span>{{1, r(0), r(3)}, {1002, r(3), r(8)}, {2, r(10), r(11)}}));
    EXPECT_FALSE(active_of(extracted).in_out);
    // The locked track runs straight through the removed range and is neither cut nor moved.
    EXPECT_EQ(spans(audio_of(extracted, 0)), (std::vector<Span>{{3, r(0), r(10)}}));
    expect_sound(extracted);

    // A zero and a negative length are refused before any track is visited, and the extract then
    // leaves the In/Out range alone too.
    for (bool ripple : {false, true}) {
        Document d = long_clip;
        EXPECT_EQ(range_edit(d, ripple, {r(3), r(0)}), EditError::in_out_not_set);
        EXPECT_EQ(range_edit(d, ripple, {r(3), r(-1)}), EditError::in_out_not_set);
        EXPECT_EQ(active_of(d).in_out, (TimeRange{r(3), r(2)}));
    }
}

// V1 (10): 1 [4, 10); A1 (20): 2 [5, 12); A2 (21, locked): 3 [0, 20).
Document playhead_sample() {
    return document_with(
        {track(10, {media_clip(1, r(4), r(6))})},
        {audio_track(20, {media_clip(2, r(5), r(7))}), audio_track(21, {media_clip(3, r(0), r(20))}, true)});
}

TEST(RippleTrimToPlayhead, RemovesTheSpanOfTheFirstClipFromEveryUnlockedTrack) {
    const Document d = playhead_sample();
    // Clip 1 on the video track decides the range, [4, 6); clip 2 starts at 5 and would have given
    // [5, 6).
    auto start = ripple_trim_to_playhead(d, r(6), false);
    ASSERT_TRUE(start);
    // 4-6 s goes: the pieces from 6 s on take fresh ids and move back 2 s.
    EXPECT_EQ(spans(video_of(*start, 0)), (std::vector<Span>{{1001, r(4), r(8)}}));
    // Clip 2 loses [5, 6); its rest, [6, 12), moves back by the full 2 s of the range, not by the
    // 1 s it lost.
    EXPECT_EQ(spans(audio_of(*start, 0)), (std::vector<Span>{{1002, r(4), r(10)}}));
    EXPECT_EQ(spans(audio_of(*start, 1)), (std::vector<Span>{{3, r(0), r(20)}}));
    // The field ends up equal to the highest id in use, so the edit's ids were carried back into
    // the returned document.
    EXPECT_EQ(start->timeline.next_id, 1002u);
    expect_sound(*start);

    auto end = ripple_trim_to_playhead(d, r(6), true);
    ASSERT_TRUE(end);
    // 6-10 s goes.
    EXPECT_EQ(spans(video_of(*end, 0)), (std::vector<Span>{{1, r(4), r(6)}}));
    // Clip 2 reaches past both ends of [6, 10): [5, 6) keeps the id, and [10, 12) moves back by 4
    // s under a fresh one.
    EXPECT_EQ(spans(audio_of(*end, 0)), (std::vector<Span>{{2, r(5), r(6)}, {1003, r(6), r(8)}}));
    expect_sound(*end);
    EXPECT_EQ(d, playhead_sample());
}

TEST(RippleTrimToPlayhead, Refusals) {
    Document d = document_with({track(10, {media_clip(1, r(4), r(6))})},
                               {audio_track(20, {media_clip(2, r(4), r(1))})});
    // Both clips start exactly at the playhead, so neither has a part before it to trim.
    EXPECT_EQ(ripple_trim_to_playhead(d, r(4), false).error(), EditError::no_clip_at_playhead);
    EXPECT_EQ(ripple_trim_to_playhead(d, r(30), true).error(), EditError::no_clip_at_playhead);
    Document none = d;
    // No sequence answers to this id. The playhead at 5 s lies inside clip 1, so the refusal comes
    // from the missing sequence and not from a missing clip.
    none.active = 2;
    EXPECT_EQ(ripple_trim_to_playhead(none, r(5), false).error(), EditError::nothing_to_change);
}

TEST(SelfTestRanges, LiftKeepsTheLengthAndExtractClosesTheGap) {
    // The clip spans [8, 14) and so reaches past the fixed range of 10 s to 11 s on both sides.
    const Document d = document_with({track(10, {media_clip(1, r(8), r(6))})}, {});
    auto lifted = lift_range(d);
    ASSERT_TRUE(lifted);
    EXPECT_EQ(active_of(*lifted).duration(), r(14));
    EXPECT_EQ(spans(video_of(*lifted, 0)), (std::vector<Span>{{1, r(8), r(10)}, {1002, r(11), r(14)}}));
    auto extracted = extract_range(d);
    ASSERT_TRUE(extracted);
    // One second shorter than the 14 s of the lifted document, because the piece from 11 s on
    // moved back to 10 s.
    EXPECT_EQ(active_of(*extracted).duration(), r(13));
    Document none = d;
    none.active = 2;
    EXPECT_EQ(lift_range(none).error(), EditError::nothing_to_change);
    EXPECT_EQ(extract_range(none).error(), EditError::nothing_to_change);
}

}  // namespace
}  // namespace tavel_app::editor::commands
