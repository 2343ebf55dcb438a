/*
 * Exercises the clip trimming commands on small hand-built timelines and checks the spans, source
 * in-points, speeds and error codes that come back. Most tests build a document with the fixture's
 * helpers, call a command and read the result through clip_of or the fixture's spans. The trim
 * functions take the document as const and answer with an edited one, so several tests trim the
 * same input repeatedly. set_clip_speeds changes the sequence it is given instead, so its test
 * edits a copy. Times are exact rationals, which lets spans be compared for equality.
 */
#include "tavel_app/editor/commands/trim.h"

#include <gtest/gtest.h>

#include "tavel_app/editor/commands/edit_test_fixture.h"
#include "tavel_app/editor/commands/lookup.h"

namespace tavel_app::editor::commands {
namespace {

using namespace fixture;
using document::Keyframe;
using document::Param;
using document::ParamValue;

// V1 (10): 1 [0, 4) from 4 s into a 10 s file, 2 [5, 7); V2 (11): 3 [2, 6), 4 [6, 9); A1 (20, locked): 5 [4,
// 9).
Document sample() {
    // Clip 1 plays seconds 4 to 8 of a 10 s file, so its source allows an end at 6 s, while clip 2
    // on the same track starts at 5 s. Because the two limits differ, an end at 5 or at 6 tells
    // which one stopped the edge.
    Clip first = media_clip(1, r(0), r(4));
    first.source_in = r(4);
    return document_with({track(10, {first, media_clip(2, r(5), r(2))}),
                          track(11, {media_clip(3, r(2), r(4)), media_clip(4, r(6), r(3))})},
                         {audio_track(20, {media_clip(5, r(4), r(5))}, true)}, 1000, sample_media(r(10)));
}

// The reference points into the document's shared clips, so that document must stay alive while it
// is used. An unknown id records a failure but does not stop the test.
const Clip& clip_of(const Document& d, uint64_t id) {
    for (const auto* list : {&active_of(d).video_tracks, &active_of(d).audio_tracks}) {
        for (const Shared<Track>& t : **list) {
            for (const Shared<Clip>& c : *t->clips) {
                if (c->id == id)
                    return *c;
            }
        }
    }
    ADD_FAILURE() << "no clip " << id;
    // Static because a reference is returned: a local clip would be destroyed before the caller
    // could read it.
    static const Clip none;
    return none;
}

TEST(TrimClipEdge, EndEdgeStopsAtTheNeighbourOrTheSource) {
    const Document d = sample();
    // The request of 10 s passes both limits; the neighbour at 5 s is met before the end of the
    // source at 6 s.
    auto trimmed = trim_clip_edge(d, 1, true, r(10), TrimMode::Trim);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->value, r(5));
    EXPECT_EQ(spans(video_of(trimmed->document, 0)), (std::vector<Span>{{1, r(0), r(5)}, {2, r(5), r(7)}}));
    expect_shared_tracks(d, trimmed->document, {1}, {0});
    expect_sound(trimmed->document);

    // A ripple is not held by clip 2, so the source decides: 6 s of file remain from the in-point
    // at 4 s, giving an end at 6 s. The end moves by 2 s, and clip 3 stays because it starts at 2
    // s, before the old end.
    auto rippled = trim_clip_edge(d, 1, true, r(10), TrimMode::Ripple);
    ASSERT_TRUE(rippled);
    EXPECT_EQ(rippled->value, r(6));
    const Document& after = rippled->document;
    EXPECT_EQ(spans(video_of(after, 0)), (std::vector<Span>{{1, r(0), r(6)}, {2, r(7), r(9)}}));
    // Clips starting at or after the old end (4 s) move 2 s later; the locked track stays.
    EXPECT_EQ(spans(video_of(after, 1)), (std::vector<Span>{{3, r(2), r(6)}, {4, r(8), r(11)}}));
    EXPECT_EQ(spans(audio_of(after, 0)), (std::vector<Span>{{5, r(4), r(9)}}));
    expect_sound(after);
    // A fresh sample still equals the input, so neither trim wrote through to data that the
    // results share with it.
    EXPECT_EQ(d, sample());
}

TEST(TrimClipEdge, StartEdgeKeepsAtLeastOneFrame) {
    // The request lies beyond the clip's end at 7 s, so the start stops one frame (1/25 s) before
    // it. The end edge below is the mirror case: asked for -3 s, it stops one frame after the
    // start at 5 s.
    auto trimmed = trim_clip_edge(sample(), 2, false, r(30), TrimMode::Trim);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->value, r(7) - r(1, 25));
    EXPECT_EQ(clip_of(trimmed->document, 2).duration, r(1, 25));
    EXPECT_EQ(clip_of(trimmed->document, 2).end(), r(7));
    auto end = trim_clip_edge(sample(), 2, true, r(-3), TrimMode::Trim);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->value, r(5) + r(1, 25));
}

TEST(TrimClipEdge, StartTrimMovesTheSourceAndTheKeys) {
    Document d = sample();
    {
        // At double speed one second of timeline uses two seconds of source, so clip 3 plays
        // source seconds 1 to 9. Key times count from the clip's start, which puts these keys at 2
        // s and 4 s on the timeline.
        Clip& c = *clip_for_edit(*active_sequence_for_edit(d), 3);
        c.speed.ratio = 2.0;
        c.source_in = r(1);
        c.transform.make_writable().opacity.keys = {key(r(0), 0.0), key(r(2), 100.0)};
    }
    // Cutting 1 s off the front moves the in-point by 2 s, from 1 to 3. The keys shift by -1 s so
    // that they keep their timeline places: 3 - 1 = 2 and 3 + 1 = 4. The first key now lies before
    // the clip and is kept, not dropped.
    auto trimmed = trim_clip_edge(d, 3, false, r(3), TrimMode::Trim);
    ASSERT_TRUE(trimmed);
    const Clip& c = clip_of(trimmed->document, 3);
    EXPECT_EQ(c.start, r(3));
    EXPECT_EQ(c.duration, r(3));
    EXPECT_EQ(c.source_in, r(3));
    EXPECT_EQ(c.transform->opacity.keys[0].time, r(-1));
    EXPECT_EQ(c.transform->opacity.keys[1].time, r(1));

    // Earlier than its source allows (1 s of source at double speed is 0.5 s): stops there.
    auto earlier = trim_clip_edge(d, 3, false, r(0), TrimMode::Trim);
    ASSERT_TRUE(earlier);
    EXPECT_EQ(earlier->value, r(3, 2));
    EXPECT_EQ(clip_of(earlier->document, 3).source_in, r(0));
}

TEST(TrimClipEdge, RippleStartTrimKeepsTheStartAndPullsLaterClipsBack) {
    const Document d = sample();
    // One second is cut from the front, but the start stays at 2 s: the in-point goes from 0 to 1,
    // the end from 6 to 5, and clip 4 follows from 6 to 5. The answer is therefore the unchanged
    // start, not the requested 3 s.
    auto rippled = trim_clip_edge(d, 3, false, r(3), TrimMode::Ripple);
    ASSERT_TRUE(rippled);
    EXPECT_EQ(rippled->value, r(2));
    const Document& after = rippled->document;
    EXPECT_EQ(spans(video_of(after, 1)), (std::vector<Span>{{3, r(2), r(5)}, {4, r(5), r(8)}}));
    EXPECT_EQ(clip_of(after, 3).source_in, r(1));
    // V1 has nothing starting at or after 6 s; its clips stay, and the track stays shared.
    expect_shared_tracks(d, after, {0}, {0});
    expect_sound(after);
}

TEST(TrimClipEdge, RippleRefusesWhenAnotherTrackCannotMoveBack) {
    // V1: 1 [0, 10); V2: 2 [5, 11) and, in the first document only, 3 [11, 15).
    auto make = [](bool with_later) {
        std::vector<Clip> other{media_clip(2, r(5), r(6))};
        if (with_later)
            other.push_back(media_clip(3, r(11), r(4)));
        return document_with({track(10, {media_clip(1, r(0), r(10))}), track(11, other)}, {});
    };
    const Document blocked = make(true);
    // Shortening clip 1 from 10 to 8 s would pull clip 3 back from 11 to 9 s. Clip 2 starts at 5
    // s, before the old end, so it stays and still reaches 11 s; the two would overlap and the
    // whole trim is refused.
    auto refused = trim_clip_edge(blocked, 1, true, r(8), TrimMode::Ripple);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), EditError::no_room);
    EXPECT_EQ(blocked, make(true));

    // Without clip 3 nothing on V2 starts at or after 10 s, so the overlap of clip 2 with the
    // moved edge does not matter.
    auto fine = trim_clip_edge(make(false), 1, true, r(8), TrimMode::Ripple);
    ASSERT_TRUE(fine);
    EXPECT_EQ(spans(video_of(fine->document, 1)), (std::vector<Span>{{2, r(5), r(11)}}));
    EXPECT_EQ(spans(video_of(fine->document, 0)), (std::vector<Span>{{1, r(0), r(8)}}));
}

TEST(TrimClipEdge, StretchChangesTheSpeedAndFitsTheLengthToAClampedSpeed) {
    struct Case {
        const char* name;
        bool end_edge;
        Rational requested;
        double ratio;
        Rational start;
        Rational duration;
    };
    // A 10 s clip at [10, 20) at normal speed, alone on its track.
    const std::vector<Case> cases = {
        {"end to half the length", true, r(15), 2.0, r(10), r(5)},
        {"end to twice the length", true, r(30), 0.5, r(10), r(20)},
        {"start to half the length", false, r(15), 2.0, r(15), r(5)},
        // Below the fastest speed the clip plays all of its source in a hundredth of its length.
        {"end shorter than 100 times faster", true, r(10) + r(1, 20), 100.0, r(10), r(1, 10)},
        {"start shorter than 100 times faster", false, r(20) - r(1, 20), 100.0, r(20) - r(1, 10), r(1, 10)},
        // Beyond the slowest speed it would need more source than it has.
        {"end longer than 100 times slower", true, r(2000), 0.01, r(10), r(1000)},
        {"start before 0 for a slow clip", false, r(0), 0.5, r(0), r(20)},
    };
    // The new speed is the 10 s of source divided by the new length: 10 / 5 = 2 and 10 / 20 = 0.5.
    // A length of 1/20 s would need speed 200, so the speed stops at 100 and the length becomes 10
    // / 100 = 1/10 s. For a start edge that length is measured back from the fixed end at 20 s.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Document d = document_with({track(10, {media_clip(1, r(10), r(10))})}, {});
        auto stretched = trim_clip_edge(d, 1, c.end_edge, c.requested, TrimMode::Stretch);
        ASSERT_TRUE(stretched);
        const Clip& clip = clip_of(stretched->document, 1);
        EXPECT_DOUBLE_EQ(clip.speed.ratio, c.ratio);
        EXPECT_EQ(clip.start, c.start);
        EXPECT_EQ(clip.duration, c.duration);
        EXPECT_EQ(stretched->value, c.end_edge ? clip.end() : clip.start);
        // Speed and length must agree after clamping. If the speed stopped at 0.01 but the length
        // stayed at the requested 1990 s, the clip would need 19.9 s of source.
        EXPECT_LE(clip.source_length(), r(10));
        EXPECT_EQ(clip.source_in, r(0));
        expect_sound(stretched->document);
    }
}

TEST(TrimClipEdge, AClipShorterThanAFrameCannotGrowIntoTheClipItTouches) {
    // V1 (10): 1 [0, 2), then 2, half a frame at 25 fps (as an overwrite can leave one), then 3 up to 4 s.
    // V2 (11): 4, half a frame from 0.
    const Rational sliver_end = r(2) + r(1, 50);
    const Document d = document_with({track(10, {media_clip(1, r(0), r(2)), media_clip(2, r(2), r(1, 50)),
                                                 media_clip(3, sliver_end, r(2) - r(1, 50))}),
                                      track(11, {media_clip(4, r(0), r(1, 50))})},
                                     {});
    struct Case {
        const char* name;
        uint64_t clip;
        bool end_edge;
        Rational requested;
        TrimMode mode;
        std::optional<Span> want;  // none: refused with 3
    };
    // A whole frame is 1/25 s. Growing clip 2 to the right would end at 2.04 s, past clip 3's
    // start at 2.02 s; growing it to the left would start at 1.98 s, inside clip 1. Clip 4 has no
    // clip before it, but its start would fall to -0.02 s.
    const std::vector<Case> cases = {
        {"start later", 2, false, r(2) + r(1, 100), TrimMode::Trim, std::nullopt},
        {"end earlier", 2, true, r(2), TrimMode::Trim, std::nullopt},
        {"stretched end", 2, true, r(3), TrimMode::Stretch, std::nullopt},
        {"stretched start", 2, false, r(1), TrimMode::Stretch, std::nullopt},
        {"start of a sliver at 0", 4, false, r(0), TrimMode::Trim, std::nullopt},
        // Ripple moves the clip after it along, so the frame fits.
        {"rippled end", 2, true, r(2), TrimMode::Ripple, Span{2, r(2), r(2) + r(1, 25)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto trimmed = trim_clip_edge(d, c.clip, c.end_edge, c.requested, c.mode);
        if (!c.want) {
            EXPECT_FALSE(trimmed);
            if (!trimmed) {
                EXPECT_EQ(trimmed.error(), EditError::no_room);
            }
            continue;
        }
        ASSERT_TRUE(trimmed);
        // Index 1 is clip 2's place on V1, so this check fits an accepted case only when it trims
        // clip 2.
        EXPECT_EQ(spans(video_of(trimmed->document, 0))[1], *c.want);
        expect_sound(trimmed->document);
    }
}

TEST(TrimClipEdge, StretchStaysBetweenTheNeighbours) {
    const Document d = document_with(
        {track(10, {media_clip(1, r(0), r(2)), media_clip(2, r(4), r(2)), media_clip(3, r(8), r(1))})}, {});
    // Clip 2 holds 2 s of source in [4, 6). Its end stops at clip 3's start, making it 4 s long at
    // speed 2 / 4 = 0.5. The start edge below stops at clip 1's end, 2 s, with the same length and
    // speed.
    auto end = trim_clip_edge(d, 2, true, r(12), TrimMode::Stretch);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->value, r(8));
    EXPECT_DOUBLE_EQ(clip_of(end->document, 2).speed.ratio, 0.5);
    auto start = trim_clip_edge(d, 2, false, r(0), TrimMode::Stretch);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->value, r(2));
    EXPECT_DOUBLE_EQ(clip_of(start->document, 2).speed.ratio, 0.5);
}

TEST(TrimClipEdge, GeneratedAndStillClipsHaveNoSourceLimit) {
    // With no source limit a Trim runs up to the neighbour at 10 s, and a Ripple reaches the
    // requested 30 s. That moves the end by 26 s, which takes clip 2 from 10 to 36 s. A start trim
    // still stops at 0.
    for (ClipSource source :
         {ClipSource::color({0, 0, 0, 1}), ClipSource::title({}), ClipSource::media(103)}) {
        const Document d =
            document_with({track(10, {Clip::make(1, source, r(2), r(2)), media_clip(2, r(10), r(1))})}, {});
        auto trimmed = trim_clip_edge(d, 1, true, r(30), TrimMode::Trim);
        ASSERT_TRUE(trimmed);
        EXPECT_EQ(trimmed->value, r(10));
        auto rippled = trim_clip_edge(d, 1, true, r(30), TrimMode::Ripple);
        ASSERT_TRUE(rippled);
        EXPECT_EQ(rippled->value, r(30));
        EXPECT_EQ(spans(video_of(rippled->document, 0)).back(), (Span{2, r(36), r(37)}));
        auto earlier = trim_clip_edge(d, 1, false, r(-5), TrimMode::Trim);
        ASSERT_TRUE(earlier);
        EXPECT_EQ(earlier->value, r(0));
    }
}

TEST(TrimClipEdge, ReversedClipEndTrimMovesItsSourceIn) {
    // Played backwards, the clip covers source seconds 3 to 7 and ends on its in-point. Moving the
    // end therefore changes the in-point: 2 s longer gives 3 - 2 = 1.
    Clip reversed = media_clip(1, r(0), r(4));
    reversed.speed.reverse = true;
    reversed.source_in = r(3);
    const Document d = document_with({track(10, {reversed})}, {}, 1000, sample_media(r(10)));
    auto longer = trim_clip_edge(d, 1, true, r(6), TrimMode::Trim);
    ASSERT_TRUE(longer);
    EXPECT_EQ(clip_of(longer->document, 1).source_in, r(1));
    // The source before the in-point (3 s) is all there is to lengthen into.
    auto longest = trim_clip_edge(d, 1, true, r(20), TrimMode::Trim);
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->value, r(7));
    EXPECT_EQ(clip_of(longest->document, 1).source_in, r(0));
    // Its start keeps the in-point.
    auto later = trim_clip_edge(d, 1, false, r(1), TrimMode::Trim);
    // Trimming the start by 1 s gives up source at the far end, from 7 down to 6 s, so the
    // in-point does not move.
    ASSERT_TRUE(later);
    EXPECT_EQ(clip_of(later->document, 1).source_in, r(3));
}

TEST(TrimClipEdge, DropsATransitionLeftOffAnEdge) {
    // The transition sits at 2 s, where clip 2 starts; clip 1 already ends at 1 s. Once that start
    // moves to 3 s, no clip edge is left at 2 s to carry it.
    Track v = track(10, {media_clip(1, r(0), r(1)), media_clip(2, r(2), r(2))});
    v.transitions = document::make_shared_list(std::vector<Transition>{transition_at(9, r(2))});
    const Document d = document_with({v}, {});
    auto trimmed = trim_clip_edge(d, 2, false, r(3), TrimMode::Trim);
    ASSERT_TRUE(trimmed);
    EXPECT_TRUE(video_of(trimmed->document, 0).transitions->empty());
    EXPECT_EQ(transition_times(video_of(d, 0)), std::vector<Rational>{r(2)});
}

TEST(TrimClipEdge, Refusals) {
    const Document d = sample();
    EXPECT_EQ(trim_clip_edge(d, 5, true, r(1), TrimMode::Trim).error(), EditError::track_locked);
    EXPECT_EQ(trim_clip_edge(d, 99, true, r(1), TrimMode::Trim).error(), EditError::nothing_to_change);
    Document none = d;
    // No sequence of the sample answers to this id, so the document has no active sequence,
    // although clip 1 itself exists.
    none.active = 4;
    EXPECT_EQ(trim_clip_edge(none, 1, true, r(1), TrimMode::Trim).error(), EditError::nothing_to_change);
}

// Picture and sound of one placement trimmed together: V1 1 [0, 18) and A1 3 [0, 18) are linked;
// V1 2 [18, 20), A1 4 [19, 22) follow.
TEST(TrimClipEdges, LinkedEdgesMoveTogetherAndOnlyAsFarAsEveryOneCan) {
    Clip picture = media_clip(1, r(0), r(18));
    Clip sound = media_clip(3, r(0), r(18));
    picture.link = sound.link = 7;
    const Document d = document_with({track(10, {picture, media_clip(2, r(18), r(2))})},
                                     {audio_track(20, {sound, media_clip(4, r(19), r(3))})}, 1000,
                                     sample_media(r(30)));
    const std::vector<uint64_t> both{1, 3};

    // Both clips lose 1.5 s, from 18 to 16.5 s. As a plain Trim this leaves gaps: clips 2 and 4
    // keep their places.
    auto trimmed = trim_clip_edges(d, both, true, r(33, 2), TrimMode::Trim);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->value, r(33, 2));
    EXPECT_EQ(spans(video_of(trimmed->document, 0)), (std::vector<Span>{{1, r(0), r(33, 2)}, {2, r(18), r(20)}}));
    EXPECT_EQ(spans(audio_of(trimmed->document, 0)), (std::vector<Span>{{3, r(0), r(33, 2)}, {4, r(19), r(22)}}));

    // A ripple moves what follows once, by the same amount on both tracks.
    auto rippled = trim_clip_edges(d, both, true, r(33, 2), TrimMode::Ripple);
    // The later clips move back by 1.5 s: clip 2 from 18 to 16.5 and clip 4 from 19 to 17.5.
    // Shifting once for each trimmed clip would move them by 3 s and push clip 2 into the picture.
    ASSERT_TRUE(rippled);
    EXPECT_EQ(spans(video_of(rippled->document, 0)),
              (std::vector<Span>{{1, r(0), r(33, 2)}, {2, r(33, 2), r(37, 2)}}));
    EXPECT_EQ(spans(audio_of(rippled->document, 0)),
              (std::vector<Span>{{3, r(0), r(33, 2)}, {4, r(35, 2), r(41, 2)}}));
    expect_sound(rippled->document);

    // Lengthening: the picture meets clip 2 at 18, so the sound stops there too, short of clip 4.
    auto longer = trim_clip_edges(d, both, true, r(19), TrimMode::Trim);
    ASSERT_TRUE(longer);
    EXPECT_EQ(clip_of(longer->document, 1).end(), r(18));
    EXPECT_EQ(clip_of(longer->document, 3).end(), r(18));
    // Led by the sound, the same.
    auto led = trim_clip_edges(d, std::vector<uint64_t>{3, 1}, true, r(19), TrimMode::Trim);
    ASSERT_TRUE(led);
    EXPECT_EQ(clip_of(led->document, 3).end(), r(18));

    // A locked partner refuses the whole trim.
    Document locked = d;
    // Each make_writable step detaches the level it changes, so the lock is set in this copy and d
    // stays unlocked.
    active_sequence_for_edit(locked)->audio_tracks.make_writable()[0].make_writable().locked = true;
    EXPECT_EQ(trim_clip_edges(locked, both, true, r(16), TrimMode::Trim).error(), EditError::track_locked);
}

TEST(SetClipSpeeds, GivesEveryListedClipTheSpeedAndLength) {
    Document d = sample();
    {
        // A remap is set beforehand so that the check for its removal below has something to
        // detect.
        Clip& c = *clip_for_edit(*active_sequence_for_edit(d), 1);
        c.time_remap = Param::constant(ParamValue::number(1.0));
    }
    const Document before = d;
    Document working = d;
    // The two ids lie on different video tracks, so the command has to search beyond the first
    // one.
    const uint64_t ids[] = {1, 3};
    ASSERT_EQ(set_clip_speeds(*active_sequence_for_edit(working), ids, 2.0, true, false, r(1)),
              EditError::ok);
    for (uint64_t id : ids) {
        const Clip& c = clip_of(working, id);
        EXPECT_EQ(c.speed, (document::Speed{2.0, true, false}));
        EXPECT_EQ(c.duration, r(1));
        EXPECT_FALSE(c.time_remap);
    }
    EXPECT_EQ(clip_of(working, 1).start, r(0));
    // The copy taken earlier still has its remap, which shows that editing the working copy did
    // not reach clips shared between the two.
    EXPECT_TRUE(clip_of(before, 1).time_remap);
    const uint64_t unknown[] = {99};
    EXPECT_EQ(set_clip_speeds(*active_sequence_for_edit(working), unknown, 2.0, false, true, r(1)),
              EditError::nothing_to_change);
}

TEST(RoomBeforeNextClip, IsTheTimeToTheNextStart) {
    const Document d = document_with({track(10, {media_clip(1, r(2), r(2)), media_clip(2, r(7), r(1))})}, {});
    const Sequence& s = active_of(d);
    // The room is counted from the given time, not from the clip's end: 7 - 2 = 5, although clip 1
    // ends at 4 s.
    EXPECT_EQ(room_before_next_clip(s.video_tracks, s.audio_tracks, r(2), 1), r(5));
    EXPECT_EQ(room_before_next_clip(s.video_tracks, s.audio_tracks, r(2), 2), std::nullopt);
    EXPECT_EQ(room_before_next_clip(s.video_tracks, s.audio_tracks, r(2), 9), std::nullopt);
}

}  // namespace
}  // namespace tavel_app::editor::commands
