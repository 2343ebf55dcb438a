/*
 * Tests roll_cuts, slip_clips and slide_clips on a picture track and a sound track whose clips are
 * edited together. Tables of cases cover a free move and one that a single clip holds short, where
 * the expected values are the last whole frame within the limit. The checks read the clips back by
 * id and compare the neighbours as well as the edited clips.
 */
#include "tavel_app/editor/commands/tool_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;

const Rational kFrame = r(1, 25);

// The default source in of 6 s leaves material before the clip, so it can be rolled or slipped to
// an earlier point unless a case asks for less.
Clip linked(Clip c, uint64_t link, Rational source_in = r(6)) {
    c.link = link;
    c.source_in = source_in;
    return c;
}

// V1: 10 [0, 4) and 11 [4, 8); A1 their sounds 20 [0, 4) and 21 [4, 8), all from source second 6
// unless given; A1 locked when asked.
Document pair(Rational sound_in = r(6), Rational sound_after_in = r(6), bool locked = false) {
    return document_with({track(1, {linked(media_clip(10, r(0), r(4)), 1), linked(media_clip(11, r(4), r(4)), 2)})},
                         {audio_track(2,
                                      {linked(media_clip(20, r(0), r(4)), 1, sound_in),
                                       linked(media_clip(21, r(4), r(4)), 2, sound_after_in)},
                                      locked)});
}

const Clip& clip_in(const Document& d, uint64_t id) { return *find_clip(active_of(d), id); }

// The held case asks for a cut at 3 s. The sound's limit is 4 - 0.51 = 3.49 s, and the next frame
// at 25 frames a second is 3.52 s, which is 4 s less 12 frames.
TEST(ToolEdits, RollMovesEveryCutAsFarAsEachCan) {
    struct Case {
        const char* name;
        Document document;
        std::vector<uint64_t> ids;
        Rational time;
        Rational cut;
        bool held;
    };
    const Case cases[] = {
        {"both cuts", pair(), {10, 20}, r(5), r(5), false},
        {"the picture alone", pair(), {10}, r(5), r(5), false},
        // The sound after the cut can start at most 0.51 s earlier, which is not on a frame.
        {"held by the sound's head, on a frame", pair(r(6), r(51, 100)), {10, 20}, r(3), r(4) - r(12, 25), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto rolled = roll_cuts(c.document, c.ids, c.time);
        ASSERT_TRUE(rolled);
        EXPECT_EQ(rolled->value.reached, c.cut);
        EXPECT_EQ(rolled->value.held, c.held);
        for (uint64_t left : {10, 20}) {
            // A clip left out of the list must keep its cut at 4 s, even though it is linked to
            // the listed one: roll_cuts does not follow links by itself.
            const bool moved = std::ranges::find(c.ids, left) != c.ids.end();
            EXPECT_EQ(clip_in(rolled->document, left).end(), moved ? c.cut : r(4));
            EXPECT_EQ(clip_in(rolled->document, left + 1).start, moved ? c.cut : r(4));
        }
    }
    // One locked track refuses the whole roll, although clip 10 lies on an unlocked one.
    EXPECT_EQ(roll_cuts(pair(r(6), r(6), true), std::vector<uint64_t>{10, 20}, r(5)).error(), EditError::track_locked);
    // Clip 11 is the last on its track, so no cut follows it.
    EXPECT_EQ(roll_cuts(pair(), std::vector<uint64_t>{11}, r(9)).error(), EditError::no_cut_near_playhead);
}

TEST(ToolEdits, SlipMovesEverySourceByWholeFrames) {
    struct Case {
        const char* name;
        Rational sound_in;
        Rational amount;
        Rational picture_in;
        Rational sound_in_after;
        bool held;
    };
    // In the held case the sound has 0.5 s before its source in, or 12.5 frames. Both sources go
    // back by 12 frames, 0.48 s, leaving the sound at 0.02 s and the picture at 5.52 s.
    const Case cases[] = {
        {"together", r(6), r(-1), r(5), r(5), false},
        // A pointer's amount between frames goes to the nearest frame.
        {"between frames", r(6), r(-9944, 10000), r(5), r(5), false},
        {"held by the sound's start, on a frame", r(1, 2), r(-1), r(6) - r(12, 25), r(1, 2) - r(12, 25), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto slipped = slip_clips(pair(c.sound_in), std::vector<uint64_t>{10, 20}, c.amount);
        ASSERT_TRUE(slipped);
        EXPECT_EQ(clip_in(slipped->document, 10).source_in, c.picture_in);
        EXPECT_EQ(clip_in(slipped->document, 20).source_in, c.sound_in_after);
        EXPECT_EQ(slipped->value.held, c.held);
        // A slip changes what the clip shows, not where it lies.
        EXPECT_EQ(clip_in(slipped->document, 10).start, r(0));
    }
}

TEST(ToolEdits, SlideMovesEveryClipBetweenItsNeighbours) {
    // 11 and 21 slide between the clips before them and a short clip after each; A1's after clip
    // is shorter, so both stop where it keeps its frame.
    auto with_after = [](Rational sound_after) {
        // The clips touch at 4 s and 6 s on both tracks, so a slide changes both neighbours. Only
        // the length of the last sound varies.
        Document d = document_with(
            {track(1, {media_clip(10, r(0), r(4)), linked(media_clip(11, r(4), r(2)), 2), media_clip(12, r(6), r(2))})},
            {audio_track(2, {media_clip(20, r(0), r(4)), linked(media_clip(21, r(4), r(2)), 2),
                             media_clip(22, r(6), sound_after)})});
        return d;
    };
    struct Case {
        const char* name;
        Rational sound_after;
        Rational amount;
        Rational start;
        bool held;
    };
    // In the held case the sound after runs from 6 to 6.51 s. Keeping one frame of 0.04 s leaves
    // 0.47 s to give, which is 11 whole frames or 0.44 s, so the picture stops there as well.
    const Case cases[] = {
        {"together", r(2), r(1), r(5), false},
        {"held by the sound after, on a frame", r(1, 2) + r(1, 100), r(1), r(4) + r(11, 25), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto slid = slide_clips(with_after(c.sound_after), std::vector<uint64_t>{11, 21}, c.amount);
        ASSERT_TRUE(slid);
        EXPECT_EQ(slid->value.held, c.held);
        // The ids next to each slid clip are its neighbours. The one before must end at the new
        // start and the one after must begin 2 s later, the slid clip's length, so no gap opens on
        // either side.
        for (uint64_t id : {11, 21}) {
            EXPECT_EQ(clip_in(slid->document, id).start, c.start);
            EXPECT_EQ(clip_in(slid->document, id - 1).end(), c.start);
            EXPECT_EQ(clip_in(slid->document, id + 1).start, c.start + r(2));
        }
    }
}

}  // namespace
}  // namespace tavel_app::editor::commands
