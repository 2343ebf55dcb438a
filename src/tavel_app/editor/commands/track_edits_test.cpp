/*
 * Checks the editing steps that work on tracks: cutting a clip, clearing, closing and overwriting
 * ranges, shifting clips along a track and relinking pieces. Many tests copy a track, sequence or
 * document, edit the copy, then compare ids, times and, through shares_with, which records the two
 * values still hold in common, since an edit has to leave the earlier value as it was. New ids
 * come from an IdCounter whose last value is checked too, so a step that takes more or fewer ids
 * shows up. The closing group follows moved_run, which shift_from leaves on a track for
 * validate_document_change and unshared_bytes, and checks that using it gives the same answers as
 * looking at the clips themselves.
 */
#include "tavel_app/editor/commands/track_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "document/document.h"
#include "document/document_json.h"
#include "document/kept_bytes.h"
#include "document/validate.h"
#include "json/write.h"
#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/commands/trim.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::Clip;
using document::ClipSource;
using document::Document;
using document::Effect;
using document::Keyframe;
using document::make_shared_list;
using document::MediaItem;
using document::MediaKind;
using document::Param;
using document::ParamValue;
using document::Sequence;
using document::Shared;
using document::SharedList;
using document::Track;
using document::TrackKind;
using document::Transition;
using document::time::Rational;
using document::time::TimeRange;

// A microsecond is fine enough to place a cut right beside a clip's edge without landing on it.
Rational us(int64_t n) {
    return Rational::make(n, 1'000'000);
}

// Follows two handles, the track's list and then the clip's record, so the reference is to the
// record itself. Its address therefore tells whether a later edit changed the clip in place or put
// a copy there.
const Clip& clip_n(const Track& t, size_t i) {
    return *(*t.clips)[i];
}

// ---- cut_at --------------------------------------------------------------------------------------

TEST(CutAt, MakesPiecesOnlyStrictlyInsideTheClip) {
    // The clip covers 2 to 6. Cuts at either edge are refused as well as cuts outside, because a
    // piece at the edge would have no length.
    Clip c = media_clip(1, r(2), r(4));
    for (Rational t : {r(2), r(6), r(1), r(7)})
        EXPECT_FALSE(cut_at(c, t, 9)) << t.to_text();

    // The smallest useful step past the start already gives two pieces: the left one lasts 1
    // microsecond and the right one runs on to the unchanged end at 6.
    auto pieces = cut_at(c, r(2) + us(1), 9);
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->left.duration, us(1));
    EXPECT_EQ(pieces->right.start, r(2) + us(1));
    EXPECT_EQ(pieces->right.end(), r(6));
    // Without fades or keys to change, both pieces keep sharing the clip's settings.
    for (const Clip* piece : {&pieces->left, &pieces->right}) {
        EXPECT_TRUE(piece->transform.shares_with(c.transform));
        EXPECT_TRUE(piece->audio.shares_with(c.audio));
    }
}

TEST(CutAt, SplitsIdsFadesSourceAndKeys) {
    // The clip covers 10 to 14 and is cut at 11. Key times count from the clip's start, not from
    // the start of the timeline, so for the right piece the cut is an offset of 1 second.
    Clip c = media_clip(1, r(10), r(4));
    c.source_in = r(3);
    c.speed.ratio = 2.0;
    c.link = 55;
    c.audio.make_writable().fade_in = r(1);
    c.audio.make_writable().fade_out = r(1, 2);
    c.transform.make_writable().opacity.keys = {key(r(0), 0.0), key(r(3), 100.0)};

    auto pieces = cut_at(c, r(11), 9);
    ASSERT_TRUE(pieces);
    const Clip& left = pieces->left;
    const Clip& right = pieces->right;
    // The left piece keeps the clip's id and the right one takes the id passed in. Both keep link
    // 55: giving new pieces a link group of their own is a separate step, relink_new_pieces.
    EXPECT_EQ(left.id, 1u);
    EXPECT_EQ(right.id, 9u);
    EXPECT_EQ(left.link, 55u);
    EXPECT_EQ(right.link, 55u);
    EXPECT_EQ(left.duration, r(1));
    EXPECT_EQ(right.start, r(11));
    EXPECT_EQ(right.duration, r(3));
    // A fade belongs to an outer edge of the clip. The fade in stays with the left piece and the
    // fade out with the right one, while the two new edges at the cut get 0; otherwise the sound
    // would dip where the pieces meet.
    EXPECT_EQ(left.audio->fade_in, r(1));
    EXPECT_EQ(left.audio->fade_out, r(0));
    EXPECT_EQ(right.audio->fade_in, r(0));
    EXPECT_EQ(right.audio->fade_out, r(1, 2));
    // One second into a clip at double speed is two seconds of source.
    EXPECT_EQ(left.source_in, r(3));
    EXPECT_EQ(right.source_in, r(5));
    // The left piece keeps its keys as they were, even the key at 3, which now lies past its
    // length of 1 second. That key still shapes the values on the way to the cut.
    EXPECT_EQ(left.transform->opacity.keys, c.transform->opacity.keys);
    // Both keys move back by the 1 second offset: 0 becomes -1 and 3 becomes 2. The key before the
    // piece's start has to stay, since the piece begins part of the way between the two values.
    ASSERT_EQ(right.transform->opacity.keys.size(), 2u);
    EXPECT_EQ(right.transform->opacity.keys[0].time, r(-1));
    EXPECT_EQ(right.transform->opacity.keys[1].time, r(2));
}

TEST(CutAt, ReversedClipMovesTheLeftSourceIn) {
    // Played backwards, the clip runs through the source from 14 down to 10. After 1 second it has
    // reached 13, so the left piece covers 13 to 14 and starts its source range at 13, while the
    // right piece covers 10 to 13 and keeps 10.
    Clip c = media_clip(1, r(0), r(4));
    c.source_in = r(10);
    c.speed.reverse = true;

    auto pieces = cut_at(c, r(1), 9);
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->left.source_in, c.source_time(r(1)));
    EXPECT_EQ(pieces->left.source_in, r(13));
    EXPECT_EQ(pieces->right.source_in, r(10));
}

TEST(CutAt, TimeRemapKeepsSourceInAndMovesRemapKeys) {
    // With a time remap the keys choose the source time, so moving source_in as well would count
    // the cut twice. Both pieces keep 7, and the right piece's remap keys move back by 1 instead:
    // 0 to -1 and 4 to 3.
    Clip c = media_clip(1, r(0), r(4));
    c.source_in = r(7);
    Param remap = Param::constant(ParamValue::number(0.0));
    remap.keys = {key(r(0), 0.0), key(r(4), 8.0)};
    c.time_remap = remap;

    auto pieces = cut_at(c, r(1), 9);
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->left.source_in, r(7));
    EXPECT_EQ(pieces->right.source_in, r(7));
    EXPECT_EQ(pieces->left.time_remap->keys[1].time, r(4));
    EXPECT_EQ(pieces->right.time_remap->keys[0].time, r(-1));
    EXPECT_EQ(pieces->right.time_remap->keys[1].time, r(3));
}

TEST(ShiftAllKeys, CopiesOnlyTheEffectsThatHaveKeys) {
    // One effect has a constant parameter and the other a key at 2, so a shift has something to
    // change in the second effect only.
    Effect still{1, "blur.gaussian", true, {{"strength", Param::constant(ParamValue::number(1.0))}}};
    Effect keyed{2, "glow", true, {{"radius", Param{ParamValue::number(0.0), {key(r(2), 1.0)}}}}};
    Clip c = media_clip(1, r(0), r(4));
    c.effects = make_shared_list(std::vector<Effect>{still, keyed});
    const Clip original = c;

    // The amount is taken off the key times: shifting by 1 moves the key from 2 to 1. The effect
    // list has to be copied because one entry changes, but the still effect inside it remains the
    // same shared record.
    shift_all_keys(c, r(1));
    EXPECT_FALSE(c.effects.shares_with(original.effects));
    EXPECT_TRUE((*c.effects)[0].shares_with((*original.effects)[0]));
    EXPECT_FALSE((*c.effects)[1].shares_with((*original.effects)[1]));
    EXPECT_EQ((*c.effects)[1]->params.at("radius").keys[0].time, r(1));
    EXPECT_EQ((*original.effects)[1]->params.at("radius").keys[0].time, r(2));

    // With no keyed effect there is nothing to move, so not even the list is copied.
    Clip plain = media_clip(2, r(0), r(4));
    plain.effects = make_shared_list(std::vector<Effect>{still});
    const Clip plain_before = plain;
    shift_all_keys(plain, r(1));
    EXPECT_TRUE(plain.effects.shares_with(plain_before.effects));
}

// ---- lists and tracks ----------------------------------------------------------------------------

TEST(InsertClipAt, InsertsAtTheIndexOrAtTheEnd) {
    SharedList<Clip> list =
        make_shared_list(std::vector<Clip>{media_clip(1, r(0), r(1)), media_clip(2, r(1), r(1))});
    const SharedList<Clip> before = list;
    // The index counts places in the list and start times play no part. An index past the end,
    // here 99, appends instead of failing.
    insert_clip_at(list, 1, media_clip(3, r(5), r(1)));
    insert_clip_at(list, 99, media_clip(4, r(6), r(1)));
    ASSERT_EQ(list->size(), 4u);
    EXPECT_EQ((*list)[1]->id, 3u);
    EXPECT_EQ((*list)[3]->id, 4u);
    // The copy taken earlier still has two clips, so the insertion worked on a list of its own.
    EXPECT_EQ(before->size(), 2u);
}

TEST(SetClips, SortsStablyByStart) {
    Track t = track(1, {});
    // Clips 1 and 3 both start at 3. They must keep the order in which they were given, so that
    // the result does not depend on how the sort treats equal starts.
    set_clips(t, {media_clip(1, r(3), r(1)), media_clip(2, r(0), r(1)), media_clip(3, r(3), r(1))});
    ASSERT_EQ(t.clips->size(), 3u);
    EXPECT_EQ(clip_n(t, 0).id, 2u);
    EXPECT_EQ(clip_n(t, 1).id, 1u);
    EXPECT_EQ(clip_n(t, 2).id, 3u);
}

TEST(ClearRange, CutsASpanningClipIntoTwoPieces) {
    Track t = track(1, {media_clip(7, r(0), r(10))});
    IdCounter ids{20};
    // The range covers 2 to 5, inside a clip that covers 0 to 10. What remains is 0 to 2 under the
    // old id and 5 to 10 as a new piece.
    clear_range(t, TimeRange{r(2), r(3)}, ids);
    ASSERT_EQ(t.clips->size(), 2u);
    EXPECT_EQ(clip_n(t, 0).id, 7u);
    EXPECT_EQ(clip_n(t, 0).end(), r(2));
    // The counter goes from 20 to 22 although one new piece stays on the track. Id 21 is used up
    // along the way and does not appear in the result, so callers must not expect ids without
    // gaps.
    EXPECT_EQ(clip_n(t, 1).id, 22u);
    EXPECT_EQ(clip_n(t, 1).start, r(5));
    EXPECT_EQ(clip_n(t, 1).end(), r(10));
    EXPECT_EQ(clip_n(t, 1).source_in, r(5));
    EXPECT_EQ(ids.last, 22u);
}

TEST(ClearRange, DropsWhatIsInsideAndKeepsWhatOnlyTouches) {
    Track t = track(1, {media_clip(1, r(0), r(2)), media_clip(2, r(2), r(2)), media_clip(3, r(4), r(2)),
                        media_clip(4, r(6), r(3))});
    // The transitions are listed out of time order on purpose: the one at 4 comes before the one
    // at 2, so the result cannot depend on a sorted list.
    t.transitions =
        make_shared_list(std::vector<Transition>{transition_at(50, r(4)), transition_at(51, r(2))});
    const Track before = t;
    IdCounter ids{20};
    // The range covers 2 to 7. Clips 2 and 3 lie inside it and go, clip 4 covers 6 to 9 and leaves
    // a piece from 7 to 9, and clip 1 ends exactly at 2, so it stays the same shared record.
    clear_range(t, TimeRange{r(2), r(5)}, ids);

    ASSERT_EQ(t.clips->size(), 2u);
    EXPECT_TRUE((*t.clips)[0].shares_with((*before.clips)[0]));
    EXPECT_EQ(clip_n(t, 1).id, 21u);
    EXPECT_EQ(clip_n(t, 1).start, r(7));
    EXPECT_EQ(clip_n(t, 1).duration, r(2));
    // The cut at 2 is still the first clip's end; the one at 4 went with the clips.
    ASSERT_EQ(t.transitions->size(), 1u);
    EXPECT_EQ((*t.transitions)[0]->id, 51u);
    EXPECT_EQ(before.clips->size(), 4u);
    EXPECT_EQ(before.transitions->size(), 2u);
}

TEST(ClearRange, LeavesATrackWithNothingInTheRangeShared) {
    Track t = track(1, {media_clip(1, r(0), r(2))});
    const Track before = t;
    IdCounter ids{20};
    // The clip ends where the range begins. Touching is not overlapping, so neither the list is
    // copied nor an id used.
    clear_range(t, TimeRange{r(2), r(3)}, ids);
    EXPECT_TRUE(t.clips.shares_with(before.clips));
    EXPECT_EQ(ids.last, 20u);
}

TEST(DropStrayTransitions, KeepsOnlyTransitionsOnCuts) {
    // A track without clips has no cuts, so even a transition at time 0 goes.
    Track empty = track(1, {});
    empty.transitions =
        make_shared_list(std::vector<Transition>{transition_at(1, r(0)), transition_at(2, r(3))});
    drop_stray_transitions(empty);
    EXPECT_TRUE(empty.transitions->empty());

    Track t = track(2, {media_clip(1, r(0), r(2)), media_clip(2, r(2), r(2))});
    // The clips cover 0 to 2 and 2 to 4. The end of the last clip counts as a cut too, so both
    // transitions stay, and with nothing to drop the list is not copied.
    t.transitions = make_shared_list(std::vector<Transition>{transition_at(1, r(4)), transition_at(2, r(2))});
    const Track before = t;
    drop_stray_transitions(t);
    EXPECT_TRUE(t.transitions.shares_with(before.transitions));

    t.transitions = make_shared_list(
        std::vector<Transition>{transition_at(1, r(1)), transition_at(2, r(2)), transition_at(3, r(4))});
    // The transition at 1 lies in the middle of the first clip and is dropped. The other two keep
    // their order.
    drop_stray_transitions(t);
    ASSERT_EQ(t.transitions->size(), 2u);
    EXPECT_EQ((*t.transitions)[0]->id, 2u);
    EXPECT_EQ((*t.transitions)[1]->id, 3u);
}

TEST(ShiftFrom, MovesClipsAndTransitionsFromTheTime) {
    Track t = track(1, {media_clip(1, r(0), r(2)), media_clip(2, r(2), r(2)), media_clip(3, r(4), r(2))});
    t.transitions = make_shared_list(std::vector<Transition>{transition_at(8, r(2)), transition_at(9, r(4))});
    const Track before = t;

    // A move by zero must not copy anything, or an edit without effect would still use up memory
    // in the history.
    shift_from(t, r(0), r(0));
    EXPECT_TRUE(t.clips.shares_with(before.clips));
    EXPECT_TRUE(t.transitions.shares_with(before.transitions));

    // The last clip starts at 4, so a move from 10 on finds nothing to move and leaves both lists
    // shared.
    shift_from(t, r(10), r(5));
    EXPECT_TRUE(t.clips.shares_with(before.clips));
    EXPECT_TRUE(t.transitions.shares_with(before.transitions));

    // What starts at 4 or later moves: clip 3 and the transition at 4 both go to 7. Clip 2 ends at
    // 4 but starts at 2, so it stays, as does the transition at 2.
    shift_from(t, r(4), r(3));
    EXPECT_TRUE((*t.clips)[0].shares_with((*before.clips)[0]));
    EXPECT_EQ(clip_n(t, 2).start, r(7));
    EXPECT_EQ(clip_n(t, 1).start, r(2));
    EXPECT_EQ((*t.transitions)[0]->at, r(2));
    EXPECT_EQ((*t.transitions)[1]->at, r(7));
    EXPECT_EQ(clip_n(before, 2).start, r(4));

    // The list and the third clip are the track's own now and change in place; the second clip is
    // still the earlier track's record and must be copied first.
    const Clip* own = &clip_n(t, 2);
    shift_from(t, r(2), r(1));
    EXPECT_EQ(&clip_n(t, 2), own);
    EXPECT_EQ(clip_n(t, 1).start, r(3));
    EXPECT_EQ(clip_n(t, 2).start, r(8));
    EXPECT_EQ(clip_n(before, 1).start, r(2));
    // Looking a clip up by id must agree with the list after each shift, even when the records
    // changed in place.
    EXPECT_EQ(t.find_clip(3), 2u);

    // Nothing is checked: a move back past earlier clips keeps the list in start order.
    shift_from(t, r(8), r(-8));
    EXPECT_EQ(clip_n(t, 0).id, 1u);
    EXPECT_EQ(clip_n(t, 1).id, 3u);
    EXPECT_EQ(clip_n(t, 2).id, 2u);
    EXPECT_EQ(t.find_clip(3), 1u);
}

// A start that the move pushes past the largest time is approximated and lands before the clip it
// followed: the list is put back in start order, whether an earlier track still holds it or not.
TEST(ShiftFrom, AnApproximatedStartIsPutBackInOrder) {
    // Clip 2 moves from kMax - 20 to kMax - 10, which still fits. Clip 3 would go from kMax - 5 to
    // kMax + 5, which does not, so its start is approximated and falls below that of clip 2.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    for (const bool shared : {true, false}) {
        SCOPED_TRACE(shared ? "shared list" : "list held once");
        Track t = track(1, {media_clip(1, r(0), r(1)), media_clip(2, r(kMax - 20), r(1)),
                            media_clip(3, r(kMax - 5), r(1))});
        // Holding a copy makes the track's list shared, so the shift has to copy records. Without
        // it the shift may change them in place, and both ways must end in the same order.
        std::optional<Track> earlier;
        if (shared)
            earlier = t;
        shift_from(t, r(1), r(10));
        EXPECT_EQ(clip_n(t, 0).id, 1u);
        EXPECT_EQ(clip_n(t, 1).id, 3u);
        EXPECT_EQ(clip_n(t, 2).id, 2u);
        EXPECT_EQ(clip_n(t, 2).start, r(kMax - 10));
        // A clip that had to be put back in order did not simply move along with the rest, so the
        // run must not hold it; otherwise the check would accept it on the strength of another
        // clip.
        EXPECT_FALSE(t.moved_run.holds((*t.clips)[1]));
        if (earlier) {
            EXPECT_EQ(clip_n(*earlier, 2).start, r(kMax - 5));
        }
    }
}

// A move along the track copies each clip record that the earlier document (the undo history)
// holds, but not its settings: the moved clips share them with the earlier records, that document
// stays as it was, and the result equals and saves as the same clips made afresh at their new place.
TEST(ShiftFrom, MovedClipsShareTheirSettingsWithTheEarlierDocument) {
    // Keys, crop, fade and pan are set so that both the transform and the audio record carry
    // something of their own. The same function later builds the expected document, so the start
    // is the one thing that differs.
    auto styled = [](uint64_t id, Rational start) {
        Clip c = media_clip(id, start, r(2));
        c.transform.make_writable().opacity.keys = {key(r(0), 0.0), key(r(1), 100.0)};
        c.transform.make_writable().crop = {1, 2, 3, 4};
        c.audio.make_writable().fade_in = r(1, 2);
        c.audio.make_writable().pan = Param::constant(ParamValue::number(-0.5));
        return c;
    };
    MediaItem media;
    media.id = 100;
    media.duration = r(60);
    Document earlier;
    earlier.timeline.media = make_shared_list(std::vector<MediaItem>{media});
    Sequence sequence = Sequence::make(1, "S", {});
    sequence.video_tracks =
        make_shared_list(std::vector<Track>{track(1, {styled(1, r(0)), styled(2, r(4)), styled(3, r(8))})});
    earlier.timeline.sequences = make_shared_list(std::vector<Sequence>{sequence});
    earlier.active = 1;

    Document edited = earlier;
    Sequence& s = edited.timeline.sequences.make_writable()[0].make_writable();
    // Reaching the track through make_writable at each level gives the edited document its own
    // path of lists and records, while whatever lies beside that path stays shared with the
    // earlier document.
    shift_from(s.video_tracks.make_writable()[0].make_writable(), r(4), r(3, 2));

    const auto& old_clips = *(*(*earlier.timeline.sequences)[0]->video_tracks)[0]->clips;
    const auto& new_clips = *(*(*edited.timeline.sequences)[0]->video_tracks)[0]->clips;
    // The first clip starts before 4 and is not moved, so its whole record is shared and not just
    // its settings.
    EXPECT_TRUE(new_clips[0].shares_with(old_clips[0]));
    for (size_t i : {1u, 2u}) {
        EXPECT_FALSE(new_clips[i].shares_with(old_clips[i]));
        EXPECT_TRUE(new_clips[i]->transform.shares_with(old_clips[i]->transform));
        EXPECT_TRUE(new_clips[i]->audio.shares_with(old_clips[i]->audio));
        EXPECT_EQ(new_clips[i]->start, old_clips[i]->start + r(3, 2));
    }
    EXPECT_EQ(old_clips[1]->start, r(4));
    EXPECT_EQ(old_clips[2]->start, r(8));

    // A change to a moved clip's settings copies them first: the earlier record keeps its own.
    Document changed = edited;
    Sequence& cs = changed.timeline.sequences.make_writable()[0].make_writable();
    Track& ct = cs.video_tracks.make_writable()[0].make_writable();
    // The same chain goes one level deeper here, down to the transform, because a moved clip's
    // record is its own while its transform is still held by the earlier one.
    ct.clips.make_writable()[1].make_writable().transform.make_writable().crop[0] = 9;
    EXPECT_EQ(new_clips[1]->transform->crop[0], 1);
    EXPECT_EQ(old_clips[1]->transform->crop[0], 1);

    Document afresh = earlier;
    Sequence& fs = afresh.timeline.sequences.make_writable()[0].make_writable();
    // The expected starts are 4 + 3/2 = 11/2 and 8 + 3/2 = 19/2. Equality and saved text must
    // depend on the clips alone and not on the way they reached their places.
    fs.video_tracks.make_writable()[0].make_writable().clips =
        make_shared_list(std::vector<Clip>{styled(1, r(0)), styled(2, r(11, 2)), styled(3, r(19, 2))});
    EXPECT_EQ(edited, afresh);
    auto saved = document::write_document_json(edited);
    auto saved_afresh = document::write_document_json(afresh);
    ASSERT_TRUE(saved && saved_afresh);
    EXPECT_EQ(json::to_text(*saved), json::to_text(*saved_afresh));
}

TEST(CanShiftBack, AnswersByTheClipsOnBothSides) {
    // The clips cover 0 to 2 and 5 to 7. The time splits them by their start: those starting at or
    // after it would move, and the rest stand still.
    std::vector<Shared<Clip>> clips{Shared<Clip>(media_clip(1, r(0), r(2))),
                                    Shared<Clip>(media_clip(2, r(5), r(2)))};
    struct Case {
        Rational t;
        Rational delta;
        bool expected;
    };
    const Case cases[] = {
        {r(3), r(100), true},                       // moving later never crosses
        {r(3), r(0), true},   {r(9), r(-5), true},  // nothing starts at or after 9
        {r(3), r(-3), true},                        // lands on the end of the earlier clip
        {r(3), r(-4), false},                       // would overlap it
        {r(0), r(-1), false},                       // would start before 0
        {r(0), r(0), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(can_shift_back(clips, c.t, c.delta), c.expected)
            << c.t.to_text() << " " << c.delta.to_text();
    std::vector<Shared<Clip>> later_only{Shared<Clip>(media_clip(1, r(4), r(2)))};
    // With no clip before the split, time 0 is the only bound: a start of 4 may move back by 4 but
    // not by 5.
    EXPECT_TRUE(can_shift_back(later_only, r(1), r(-4)));
    EXPECT_FALSE(can_shift_back(later_only, r(1), r(-5)));

    // Among several clips on either side, the move is bounded by the nearest on each.
    std::vector<Shared<Clip>> five;
    // The clips start at 0, 4, 8, 12 and 16 and last 2 seconds, which leaves gaps of 2. A move
    // back by 2 closes a gap exactly, and one by 3 would overlap by a second.
    for (int64_t i = 0; i < 5; ++i)
        five.emplace_back(media_clip(static_cast<uint64_t>(i + 1), r(4 * i), r(2)));
    const Case among[] = {
        {r(9), r(-2), true},   // the clip at 12 lands on the end of the one at 8
        {r(9), r(-3), false},  // and would overlap it
        {r(12), r(-2), true}, {r(12), r(-3), false},
        {r(13), r(-2), true},  // the clip at 16 lands on the end of the one at 12
        {r(13), r(-3), false},
    };
    for (const Case& c : among)
        EXPECT_EQ(can_shift_back(five, c.t, c.delta), c.expected) << c.t.to_text() << " " << c.delta.to_text();
}

TEST(HeadRoom, FollowsTheSourceOfTheClip) {
    MediaItem video;
    video.id = 100;
    video.duration = r(20);
    MediaItem still;
    still.id = 101;
    still.kind = MediaKind::image;
    SharedList<MediaItem> media = make_shared_list(std::vector<MediaItem>{video, still});

    // Head room is how much earlier the clip could start, in timeline seconds. There are 3 seconds
    // of source before source_in, and at double speed they play in 3/2.
    Clip normal = media_clip(1, r(0), r(4));
    normal.source_in = r(3);
    normal.speed.ratio = 2.0;
    EXPECT_EQ(head_room(media, normal), r(3, 2));

    // A reversed clip begins at the far end of its source range, so its room lies after that
    // range. It uses 10 to 14 of 20 seconds, which leaves 6.
    Clip reversed = media_clip(1, r(0), r(4));
    reversed.source_in = r(10);
    reversed.speed.reverse = true;
    EXPECT_EQ(head_room(media, reversed), r(6));
    reversed.source_in = r(16);
    EXPECT_EQ(head_room(media, reversed), r(0));
    // Here the range would run from 18 to 22, past the end of the media. The answer is held at 0
    // and does not go negative.
    reversed.source_in = r(18);
    EXPECT_EQ(head_room(media, reversed), r(0));

    // No value means that the source sets no limit that can be told: a still image has no length,
    // media 999 is not in the list, and a time remap breaks the plain link between source and
    // timeline time.
    EXPECT_EQ(head_room(media, media_clip(1, r(0), r(4), 101)), std::nullopt);
    EXPECT_EQ(head_room(media, media_clip(1, r(0), r(4), 999)), std::nullopt);
    Clip remapped = normal;
    remapped.time_remap = Param::constant(ParamValue::number(0.0));
    EXPECT_EQ(head_room(media, remapped), std::nullopt);

    // A nested sequence played forwards needs nothing but source_in and the speed: 1 second at
    // four times the speed is 1/4.
    Clip nested = Clip::make(1, ClipSource::sequence(5), r(0), r(4));
    nested.source_in = r(1);
    nested.speed.ratio = 4.0;
    EXPECT_EQ(head_room(media, nested), r(1, 4));
    EXPECT_EQ(head_room(media, Clip::make(1, ClipSource::adjustment(), r(0), r(4))), std::nullopt);
    EXPECT_EQ(head_room(media, Clip::make(1, ClipSource::color({1, 0, 0, 1}), r(0), r(4))), std::nullopt);

    // At ratio 0 the clip uses no source however long it gets, so the room is the largest time
    // there is, and nothing is divided by zero.
    Clip stopped = normal;
    stopped.speed.ratio = 0.0;
    EXPECT_EQ(head_room(media, stopped), Rational::max());
}

// ---- sequences -----------------------------------------------------------------------------------

// Video track 1 (clips 10, 11), a locked video track 2 (clip 20), audio track 3 (clips 30, 31).
Sequence sample_sequence() {
    // Links 500 and 501 each join a video clip to the audio clip at the same time. Clip 20 covers
    // the same span on the locked track, so an edit that ignored the lock would show.
    Sequence s = Sequence::make(1, "S", {});
    Clip c10 = media_clip(10, r(0), r(4));
    c10.link = 500;
    Clip c11 = media_clip(11, r(4), r(4));
    c11.link = 501;
    Clip c30 = media_clip(30, r(0), r(4));
    c30.link = 500;
    Clip c31 = media_clip(31, r(4), r(4));
    c31.link = 501;
    Track locked = track(2, {media_clip(20, r(0), r(8))});
    locked.locked = true;
    s.video_tracks = make_shared_list(std::vector<Track>{track(1, {c10, c11}), locked});
    s.audio_tracks = make_shared_list(std::vector<Track>{track(3, {c30, c31}, TrackKind::audio)});
    return s;
}

TEST(CheckClipsUnlocked, FirstFailingIdDecides) {
    Sequence s = sample_sequence();
    struct Case {
        std::vector<uint64_t> ids;
        EditError expected;
    };
    // The ids are taken in the order given. The pairs with 99 and 20 in both orders show that the
    // first bad id picks the error, and an id given twice is no error by itself.
    const Case cases[] = {
        {{}, EditError::ok},
        {{10, 31}, EditError::ok},
        {{10, 99}, EditError::nothing_to_change},
        {{10, 20}, EditError::track_locked},
        {{99, 20}, EditError::nothing_to_change},
        {{20, 99}, EditError::track_locked},
        {{31, 31, 20}, EditError::track_locked},
    };
    for (const Case& c : cases)
        EXPECT_EQ(check_clips_unlocked(s.video_tracks, s.audio_tracks, c.ids), c.expected);
}

TEST(UnlockedTrackIds, VideoThenAudioWithoutLockedOnes) {
    Sequence s = sample_sequence();
    EXPECT_EQ(unlocked_track_ids(s.video_tracks, s.audio_tracks), (std::vector<uint64_t>{1, 3}));
}

TEST(RelinkNewPieces, GivesEachOldGroupOneNewGroup) {
    Sequence s = sample_sequence();
    const Sequence before = s;
    IdCounter ids{600};
    // Clips 11 and 31 shared link 501 and both get 601; clip 10 had 500 and gets 602. The missing
    // id 99 is passed over, and the second 11 must not open a third group, so the counter stops at
    // 602.
    relink_new_pieces(s, ids, std::vector<uint64_t>{11, 31, 10, 99, 11});
    EXPECT_EQ(find_clip(s, 11)->link, 601u);
    EXPECT_EQ(find_clip(s, 31)->link, 601u);
    EXPECT_EQ(find_clip(s, 10)->link, 602u);
    // Clip 30 was not named and keeps link 500, so it is no longer joined to clip 10.
    EXPECT_EQ(find_clip(s, 30)->link, 500u);
    EXPECT_EQ(ids.last, 602u);
    EXPECT_EQ(find_clip(before, 11)->link, 501u);
    EXPECT_TRUE((*s.video_tracks)[1].shares_with((*before.video_tracks)[1]));
}

TEST(OverwriteClips, RefusesMissingAndLockedTracks) {
    Sequence s = sample_sequence();
    IdCounter ids{600};
    // Track 42 does not exist, while track 2 exists but is locked. The two are told apart by the
    // error returned.
    std::vector<ClipOnTrack> missing{{media_clip(70, r(1), r(1)), 42}};
    EXPECT_EQ(overwrite_clips(s, ids, std::move(missing)), std::unexpected(EditError::nothing_to_change));
    std::vector<ClipOnTrack> locked{{media_clip(70, r(1), r(1)), 2}};
    EXPECT_EQ(overwrite_clips(s, ids, std::move(locked)), std::unexpected(EditError::track_locked));
}

TEST(OverwriteClips, ReplacesWhatLiesUnderTheClips) {
    Sequence s = sample_sequence();
    const Sequence before = s;
    IdCounter ids{600};
    std::vector<ClipOnTrack> clips{
        {media_clip(70, r(2), r(4)), 1},
        {media_clip(71, r(3), r(1)), 1},  // overwrites the middle of 70
        {media_clip(72, r(2), r(4)), 3},
    };
    // The clips are placed in order, so a later one can cut an earlier one. Clip 70 first takes 2
    // to 6, then 71 takes 3 to 4 out of it, leaving 70 with 2 to 3 and a new piece from 4 to 6.
    auto placed = overwrite_clips(s, ids, std::move(clips));
    ASSERT_TRUE(placed);
    EXPECT_EQ(*placed, (std::vector<uint64_t>{70, 71, 72}));

    const Track& video = *(*s.video_tracks)[0];
    std::vector<std::pair<uint64_t, Rational>> starts;
    for (const Shared<Clip>& c : *video.clips)
        starts.emplace_back(c->id, c->start);
    // Ids are used two for a cleared range: 602 is what is left of clip 11 from 6 on, and 604 is
    // the rest of clip 70 from 4 on. The audio track takes 605 and 606.
    EXPECT_EQ(starts, (std::vector<std::pair<uint64_t, Rational>>{
                          {10, r(0)}, {70, r(2)}, {71, r(3)}, {604, r(4)}, {602, r(6)}}));
    EXPECT_EQ(find_clip(s, 70)->duration, r(1));
    EXPECT_EQ(find_clip(s, 72)->duration, r(4));
    EXPECT_EQ(ids.last, 606u);

    // The earlier value of the sequence is untouched; the locked track is still shared.
    EXPECT_EQ(before.video_tracks->at(0)->clips->size(), 2u);
    EXPECT_TRUE((*s.video_tracks)[1].shares_with((*before.video_tracks)[1]));
}

TEST(CopyOnWrite, AnEditLeavesTheEarlierDocumentAsItWas) {
    Document snapshot;
    snapshot.timeline.sequences = make_shared_list(std::vector<Sequence>{sample_sequence()});
    snapshot.active = 1;
    snapshot.timeline.next_id = 600;

    Document copy = snapshot;
    Sequence& s = copy.timeline.sequences.make_writable()[0].make_writable();
    // The counter starts from the document's own next_id and its last value is written back after
    // the edit, so later edits do not hand out the same ids again.
    IdCounter ids{copy.timeline.next_id};
    Track& video = *track_for_edit(s, 1);
    clear_range(video, TimeRange{r(1), r(1)}, ids);
    copy.timeline.next_id = ids.last;

    const Sequence& old_s = *(*snapshot.timeline.sequences)[0];
    const Sequence& new_s = *(*copy.timeline.sequences)[0];
    EXPECT_FALSE(copy.timeline.sequences.shares_with(snapshot.timeline.sequences));
    EXPECT_TRUE(new_s.audio_tracks.shares_with(old_s.audio_tracks));
    EXPECT_TRUE((*new_s.video_tracks)[1].shares_with((*old_s.video_tracks)[1]));
    // Clearing 1 to 2 splits clip 10 in two, which moves clip 11 from index 1 to index 2. It is
    // still the very same record.
    EXPECT_TRUE((*(*new_s.video_tracks)[0]->clips)[2].shares_with((*(*old_s.video_tracks)[0]->clips)[1]));
    EXPECT_EQ(snapshot.timeline.next_id, 600u);
    EXPECT_EQ((*old_s.video_tracks)[0]->clips->size(), 2u);
    EXPECT_NE(copy, snapshot);
}

// ---- the moved run the check and the measure take whole -----------------------------------------

// Clips 1 to 4 on one video track at 0, 2, 4 and 6 s, a second long each.
Document four_clips() {
    // One-second gaps between the clips leave room for small moves in either direction without an
    // overlap.
    return document_with({track(1, {media_clip(1, r(0), r(1)), media_clip(2, r(2), r(1)), media_clip(3, r(4), r(1)),
                                    media_clip(4, r(6), r(1))})},
                         {});
}

Track& only_track(Document& d) {
    // Makes each level down to the track the document's own before returning it, so changes
    // through the reference do not reach documents that shared those levels.
    return d.timeline.sequences.make_writable()[0].make_writable().video_tracks.make_writable()[0].make_writable();
}

bool run_matches(const Document& edited, const Document& from) {
    // The run is compared with both lists: the one now on the track and the one it is said to come
    // from. A null answer means that the run cannot stand in for a look at the clips.
    return video_of(edited, 0).moved_run.matching(video_of(edited, 0).clips, video_of(from, 0).clips) != nullptr;
}

// The edits that move clips to the end of a track along it leave the run for the check, which then
// passes them on their first clip alone.
TEST(MovedRun, RippleTrimAndExtractLeaveTheRunTheCheckTakes) {
    const Document earlier = four_clips();
    // Clip 2 covers 2 to 3, so an edge moved to 5/2 takes half a second off it, and the ripple
    // closes that by moving clips 3 and 4 back.
    auto trimmed = trim_clip_edge(earlier, 2, true, r(5, 2), TrimMode::Ripple);
    ASSERT_TRUE(trimmed);
    EXPECT_TRUE(run_matches(trimmed->document, earlier));
    EXPECT_TRUE(document::validate_document_change(trimmed->document, earlier));

    auto extracted = edit_active_sequence(earlier, [](Sequence& s, IdCounter& ids) {
        return ripple_remove_range(s, ids, TimeRange{r(2), r(1)});
    });
    ASSERT_TRUE(extracted);
    EXPECT_TRUE(run_matches(*extracted, earlier));
    // Clip 2 is gone and the clips after it moved back by the range's 1 second: clip 3 from 4 to 3
    // and clip 4 from 6 to 5.
    EXPECT_EQ(spans(video_of(*extracted, 0)),
              (std::vector<Span>{{1, r(0), r(1)}, {3, r(3), r(4)}, {4, r(5), r(6)}}));
    EXPECT_TRUE(document::validate_document_change(*extracted, earlier));
}

// Clearing and closing a range in one pass gives what clearing it and then moving the rest back
// gives: the same clips, ids and run, the clips before the range still shared with the earlier step.
TEST(MovedRun, ClearAndCloseGivesWhatClearThenShiftGives) {
    const Document earlier = four_clips();
    const TimeRange ranges[] = {
        {r(2), r(1)},                                     // clip 2 whole: the rest moves as a run
        {Rational::make(1, 2), r(2)},                     // cuts clips 1 and 2: a new piece moves
        {Rational::make(5, 2), Rational::make(1, 4)},     // inside clip 2
        {r(3), r(1)},                                     // a gap only
        {r(5), r(10)},                                    // clip 4 and past the end
        {r(0), r(8)},                                     // everything
    };
    for (const TimeRange& range : ranges) {
        SCOPED_TRACE(range.start.to_text() + " + " + range.duration.to_text());
        // The two ways start from copies of the same document and from equal counters, so ids can
        // be compared directly and not just places.
        Document two_steps = earlier;
        IdCounter two_ids{earlier.timeline.next_id};
        ASSERT_TRUE(clear_range(only_track(two_steps), range, two_ids));
        // The rest moves from the end of the range back by its length. For the range 1/2 to 5/2,
        // the piece of clip 2 left from 5/2 to 3 lands at 1/2, right after what is left of clip 1.
        shift_from(only_track(two_steps), range.end(), range.duration.negated());

        Document one_pass = earlier;
        IdCounter ids{earlier.timeline.next_id};
        ASSERT_TRUE(clear_and_close(only_track(one_pass), range, ids));

        EXPECT_EQ(spans(video_of(one_pass, 0)), spans(video_of(two_steps, 0)));
        EXPECT_EQ(ids.last, two_ids.last);
        EXPECT_EQ(run_matches(one_pass, earlier), run_matches(two_steps, earlier));
        const auto& now = *video_of(one_pass, 0).clips;
        const auto& then = *video_of(earlier, 0).clips;
        // Clips that end by the start of the range keep their index and must be the same records.
        // The loop also stops at the shorter list, as clearing can leave fewer clips than before.
        for (size_t i = 0; i < now.size() && i < then.size() && then[i]->end() <= range.start; ++i)
            EXPECT_TRUE(now[i].shares_with(then[i]));
        // The other way round, a record that reached past the start of the range must not be found
        // in the new list, since such a clip was cut, removed or moved.
        for (const Shared<Clip>& clip : now)
            EXPECT_FALSE(std::ranges::any_of(then, [&](const Shared<Clip>& old) {
                return old.shares_with(clip) && !(old->end() <= range.start);
            }));
        one_pass.timeline.next_id = ids.last;
        EXPECT_TRUE(document::validate_document_change(one_pass, earlier));
    }
    // Compared with a freshly built document, because the loop worked on copies that shared
    // records with this one.
    EXPECT_EQ(earlier, four_clips());
}

// What the check must still refuse with a run noted: each case damages the edit after the move
// or moves the clips where they may not go.
TEST(MovedRun, TheCheckStillRefusesWhatTheMoveOrALaterChangeBroke) {
    struct Case {
        const char* what;
        Rational delta;
        void (*after)(Track&);
    };
    // Clips 3 and 4 start at 4 and 6 and are the ones moved. A delta of -3/2 puts clip 3 at 5/2,
    // while clip 2 ends at 3. In the last case clip 3 then covers 5 to 6 and clip 4 starts at 7,
    // so a clip at 6 is in order and only its zero length is wrong.
    const Case cases[] = {
        // The record is copied before it changes: the run no longer matches the list.
        {"a moved clip changed afterwards", r(1),
         [](Track& t) { t.clips.make_writable()[3].make_writable().duration = r(0); }},
        {"the first moved clip lands on its neighbour", r(-3, 2), [](Track&) {}},
        {"a start too fine to be saved", Rational::make(1, 3'000'000'001), [](Track&) {}},
        {"a bad clip put in among the moved ones", r(1),
         [](Track& t) { insert_clip_at(t.clips, 3, media_clip(9, r(6), r(0))); }},
    };
    const Document earlier = four_clips();
    for (const Case& c : cases) {
        Document edited = earlier;
        Track& t = only_track(edited);
        shift_from(t, r(4), c.delta);
        c.after(t);
        // The check against the earlier step has to refuse what the full check refuses; a noted
        // run may save work but not change the verdict.
        EXPECT_FALSE(document::validate_document_change(edited, earlier)) << c.what;
        EXPECT_FALSE(document::validate_document(edited)) << c.what;
    }
}

// The run is taken whole only beside the very list its records came from: a clip damaged before
// the move is still found when the edit is checked against another step.
TEST(MovedRun, IsTakenOnlyBesideTheListItCameFrom) {
    Document damaged = four_clips();
    // The damage is done before the move, so the run's records come from a list that already holds
    // the bad clip.
    only_track(damaged).clips.make_writable()[3].make_writable().source_in = Rational::make(1, 3'000'000'001);
    Document edited = damaged;
    shift_from(only_track(edited), r(4), r(1));
    // A step with the same media whose fourth clip is sound.
    Document other = damaged;
    // Changing one clip gives this document a list of its own. The run was made from the other
    // list, so it does not match here and the clips have to be looked at again.
    only_track(other).clips.make_writable()[3].make_writable().source_in = r(0);
    ASSERT_TRUE(document::validate_document(other));
    EXPECT_FALSE(run_matches(edited, other));
    EXPECT_FALSE(document::validate_document_change(edited, other));
}

// The measure of the step counts the run's records as the walk over them does, and the run's own
// list beside them.
TEST(MovedRun, TheStepMeasureCountsTheRunAsTheWalkDoes) {
    const Document earlier = four_clips();
    Document noted = earlier;
    shift_from(only_track(noted), r(4), r(1));
    Document walked = earlier;
    Track& t = only_track(walked);
    shift_from(t, r(4), r(1));
    // Both documents went through the same move, so forgetting the run is the one difference
    // between them.
    t.moved_run.forget();
    ASSERT_TRUE(run_matches(noted, earlier));
    // Clips 3 and 4 were moved, so the run holds two handles besides its own record. The measure
    // with the run is larger by exactly that much.
    const uint64_t run_list = sizeof(document::MovedRun::Run) + 2 * sizeof(Shared<Clip>);
    EXPECT_EQ(document::unshared_bytes(noted, &earlier), document::unshared_bytes(walked, &earlier) + run_list);
}

}  // namespace
}  // namespace tavel_app::editor::commands
