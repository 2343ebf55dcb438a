/*
 * Exercises the lookups and edits of tracks, clips, transitions and sequences on small hand-made
 * timelines with exact rational times. The helpers build clips and tracks, and the expected values
 * are worked out by hand, except in the test of changed lists, which compares the id index with a
 * plain walk. Some tests keep a copy before an edit: copies share their records, so they show
 * whether the edit wrote into shared data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "document/clip.h"
#include "document/edit_points.h"
#include "document/sequence.h"
#include "document/track.h"

namespace document {
namespace {

using time::Rational;
using time::TimeRange;

Rational r(int64_t n, int64_t d = 1) {
    return Rational::make(n, d);
}

Clip clip(uint64_t id, Rational start, Rational duration) {
    return Clip::make(id, ClipSource::media(1), start, duration);
}

// The clips are taken in the order given, neither sorted nor checked, so list them by start.
Track track_of(std::initializer_list<Clip> clips) {
    Track t;
    t.clips = make_shared_list(std::vector<Clip>(clips));
    return t;
}

Keyframe key(Rational time, ParamValue value) {
    Keyframe k;
    k.time = time;
    k.value = std::move(value);
    return k;
}

// 0 stands for no clip, so clips in these tests need other ids.
uint64_t id_at(const Track& t, Rational time) {
    const Shared<Clip>* c = t.clip_at(time);
    return c == nullptr ? 0 : (*c)->id;
}

std::vector<uint64_t> ids(const Track& t) {
    std::vector<uint64_t> out;
    for (const auto& c : *t.clips)
        out.push_back(c->id);
    return out;
}

TEST(TrackQueries, ClipAtAndIsFree) {
    Track t = track_of({clip(1, r(0), r(2)), clip(2, r(2), r(3))});
    EXPECT_EQ(id_at(t, r(2)), 2u);
    EXPECT_EQ(id_at(t, r(5)), 0u);
    EXPECT_EQ(id_at(t, r(1999, 1000)), 1u);
    EXPECT_EQ(id_at(t, r(-1)), 0u);
    // An empty range on the cut only touches both clips.
    EXPECT_TRUE(t.is_free(TimeRange{r(2), r(0)}));
    EXPECT_FALSE(t.is_free(TimeRange{r(1), r(2)}));
    EXPECT_TRUE(t.is_free(TimeRange{r(5), r(1)}));
    // Nothing starts at or before -1, so the overlap is found in the first clip after it.
    EXPECT_FALSE(t.is_free(TimeRange{r(-1), r(10)}));

    Track gap = track_of({clip(1, r(0), r(1)), clip(2, r(3), r(1))});
    EXPECT_EQ(id_at(gap, r(2)), 0u);
    // The range fills the gap exactly and touches both neighbours.
    EXPECT_TRUE(gap.is_free(TimeRange{r(1), r(2)}));

    Track empty;
    EXPECT_EQ(empty.clip_at(r(0)), nullptr);
    EXPECT_TRUE(empty.is_free(TimeRange{r(0), r(100)}));
    EXPECT_EQ(empty.end(), r(0));
}

TEST(TrackQueries, InsertClipPlacesOrRefuses) {
    Track t = track_of({clip(1, r(0), r(2)), clip(3, r(4), r(2))});
    ASSERT_TRUE(t.insert_clip(clip(2, r(2), r(2))));
    EXPECT_EQ(ids(t), (std::vector<uint64_t>{1, 2, 3}));

    // 1 to 3 runs into clips 1 and 2; the ids below show that a refusal inserts nothing.
    auto refused = t.insert_clip(clip(9, r(1), r(2)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(),
              common::media_error::MediaError::invalid("the clip would overlap another clip on the track"));
    EXPECT_EQ(ids(t), (std::vector<uint64_t>{1, 2, 3}));

    // A zero-length clip at a cut goes after the clip that starts there.
    Track cut = track_of({clip(1, r(0), r(3)), clip(2, r(3), r(1))});
    ASSERT_TRUE(cut.insert_clip(clip(5, r(3), r(0))));
    EXPECT_EQ(ids(cut), (std::vector<uint64_t>{1, 2, 5}));
}

TEST(TrackQueries, InsertClipLeavesASharedListAlone) {
    Track t = track_of({clip(1, r(0), r(1))});
    // From here two owners hold one list, so the insertion has to write to a copy.
    SharedList<Clip> snapshot = t.clips;
    ASSERT_TRUE(t.insert_clip(clip(2, r(1), r(1))));
    EXPECT_EQ(snapshot->size(), 1u);
    EXPECT_EQ(t.clips->size(), 2u);
    // The clip itself is still shared between the two lists.
    EXPECT_TRUE((*snapshot)[0].shares_with((*t.clips)[0]));
}

// A track's index, carried from the list each change was made from, answers what a walk answers:
// over random runs of replaced, inserted, removed and repeated records, and lists changed so much
// that the index is built again.
TEST(TrackQueries, FindClipStaysRightThroughChangedLists) {
    // The fixed seed makes a failing step come up again on the next run.
    std::mt19937 random(7);
    Track t;
    std::vector<Clip> first;
    // A hundred clips are well above the 32 that ClipIdIndex::find scans without an index.
    for (int i = 0; i < 100; ++i)
        first.push_back(clip(static_cast<uint64_t>(i + 1), r(2 * i), r(1)));
    t.clips = make_shared_list(std::move(first));
    uint64_t next = 1000;
    for (int step = 0; step < 300; ++step) {
        t.find_clip(t.clips->front()->id);  // builds the index that the copy below carries
        Track edited = t;
        std::vector<Shared<Clip>> list = *edited.clips;
        const size_t at = random() % list.size();
        switch (random() % 5) {
            case 0:  // a record changed in place keeps its id
                // Same id and start, yet a new record, so the walk in carried_over has to take it
                // as added and drop the old one.
                list[at] = Shared<Clip>(clip(list[at]->id, list[at]->start, r(1, 2)));
                break;
            case 1:  // a new record
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(at),
                            Shared<Clip>(clip(++next, list[at]->start - r(1, 2), r(1, 4))));
                break;
            case 2:
                // Staying at 40 or more keeps the list on the indexed path.
                if (list.size() > 40)
                    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 3:  // a second record with an id already used: the first in the list counts
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(at),
                            Shared<Clip>(clip(list[random() % list.size()]->id, list[at]->start - r(1, 3), r(1, 4))));
                break;
            case 4:  // most records new: built afresh
                // Every second record is replaced, far over the one in eight that carried_over
                // accepts.
                for (size_t i = 0; i < list.size(); i += 2)
                    list[i] = Shared<Clip>(clip(++next, list[i]->start, r(1)));
                break;
        }
        edited.clips = SharedList<Clip>(std::move(list));
        const auto& clips = *edited.clips;
        for (size_t i = 0; i < clips.size(); ++i) {
            const uint64_t id = clips[i]->id;
            // The walk gives the first position of a repeated id, and ends because the id came
            // from this list.
            size_t want = 0;
            while (clips[want]->id != id)
                ++want;
            ASSERT_EQ(edited.find_clip(id), want) << "step " << step;
        }
        // Ids are handed out by ++next, so next + 1 is not in use yet.
        EXPECT_FALSE(edited.find_clip(next + 1).has_value());
        t = std::move(edited);
    }
}

TEST(TrackQueries, EndsAndDurations) {
    Track t = track_of({clip(1, r(0), r(10)), clip(2, r(10), r(1, 2))});
    EXPECT_EQ(t.end(), r(21, 2));
    // Every clip is looked at, not only the last.
    Track zero_last = track_of({clip(1, r(0), r(10)), clip(2, r(10), r(0))});
    EXPECT_EQ(zero_last.end(), r(10));
    Track negative = track_of({clip(1, r(-5), r(2))});
    // An end before zero is kept, not raised to 0.
    EXPECT_EQ(negative.end(), r(-3));

    Sequence s = Sequence::make(1, "S", VideoFormat{});
    EXPECT_EQ(s.duration(), r(0));
    // The empty video track ends at 0; the audio clip's 3 + 4 decides.
    s.video_tracks = make_shared_list(std::vector<Track>{Track{}});
    s.audio_tracks = make_shared_list(std::vector<Track>{track_of({clip(1, r(3), r(4))})});
    EXPECT_EQ(s.duration(), r(7));
}

TEST(ClipQueries, SourceTime) {
    Clip c = clip(1, r(10), r(4));
    c.source_in = r(1);
    // 9 is before the clip and is held to its start, so the answer is source_in; 20 is held to 14
    // and gives 1 + 4.
    EXPECT_EQ(c.source_time(r(9)), r(1));
    EXPECT_EQ(c.source_time(r(12)), r(3));
    EXPECT_EQ(c.source_time(r(20)), r(5));

    Clip fast = c;
    fast.speed.ratio = 2.0;
    EXPECT_EQ(fast.source_time(r(12)), r(5));

    Clip reversed = c;
    reversed.speed.reverse = true;
    // (1 + 4) - 2, counted back from the end of the source used.
    EXPECT_EQ(reversed.source_time(r(12)), r(3));
    EXPECT_EQ(reversed.source_time(r(10)), r(5));

    Clip frame = clip(1, r(0), r(1, 30));
    frame.speed.reverse = true;
    // A thirtieth of a second is 33333.3 microseconds, rounded to 33333.
    EXPECT_EQ(frame.source_length(), r(33333, 1000000));
    EXPECT_EQ(frame.source_time(r(0)), r(33333, 1000000));

    Clip infinite = c;
    infinite.speed.ratio = std::numeric_limits<double>::infinity();
    // The infinite product becomes the largest time. The expected value is written as the same
    // sum, so it follows whatever the addition does at the limit.
    EXPECT_EQ(infinite.source_time(r(12)), r(1) + Rational::max());
    EXPECT_EQ(infinite.source_length(), Rational::max());
}

TEST(ClipQueries, SourceTimeThroughARemap) {
    Clip c = clip(1, r(10), r(4));
    // Any use of source_in would show as an extra 100 in the results.
    c.source_in = r(100);
    Param remap = Param::constant(ParamValue::number(0));
    remap.set_key(key(r(0), ParamValue::number(0)));
    remap.set_key(key(r(4), ParamValue::number(8)));
    c.time_remap = remap;
    // Local time 1 of 4 on the way from 0 to 8.
    EXPECT_EQ(c.source_time(r(11)), r(2));
    EXPECT_EQ(c.source_time(r(0)), r(0));

    // Text is no number of seconds and counts as 0; true counts as 1.
    c.time_remap = Param::constant(ParamValue::text("fast"));
    EXPECT_EQ(c.source_time(r(12)), r(0));
    c.time_remap = Param::constant(ParamValue::boolean(true));
    EXPECT_EQ(c.source_time(r(12)), r(1));
    c.time_remap = Param::constant(ParamValue::number(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(c.source_time(r(12)), Rational::max());
    c.time_remap = Param::constant(ParamValue::number(-std::numeric_limits<double>::infinity()));
    EXPECT_EQ(c.source_time(r(12)), r(0));
    // 0.4 of a microsecond over 1 rounds away.
    c.time_remap = Param::constant(ParamValue::number(1.0000004));
    EXPECT_EQ(c.source_time(r(12)), r(1));
}

TEST(TransitionQueries, StartByAlignment) {
    Transition t;
    t.at = r(10);
    t.duration = r(1);
    // No alignment has been set, so this also pins centre as the default.
    EXPECT_EQ(t.start(), (TimeRange{r(19, 2), r(1)}));
    t.alignment = TransitionAlignment::start_at_cut;
    EXPECT_EQ(t.start(), (TimeRange{r(10), r(1)}));
    t.alignment = TransitionAlignment::end_at_cut;
    EXPECT_EQ(t.start(), (TimeRange{r(9), r(1)}));

    // A half that needs a denominator beyond 64 bits is approximated, never overflowed.
    t.alignment = TransitionAlignment::center;
    // The odd numerator forces a doubled denominator of 2^64 - 2, which does not fit; the checks
    // only bound the start, between the full duration before the cut and the cut.
    t.duration = Rational{3, INT64_MAX};
    t.at = r(0);
    EXPECT_LE(t.start().start, r(0));
    EXPECT_GE(t.start().start, Rational::make(-3, INT64_MAX));
}

TEST(EditPointsTest, YieldsStartsAndEndsInListOrder) {
    Track t = track_of({clip(1, r(0), r(2)), clip(2, r(2), r(3))});
    EditPoints points(t);
    std::vector<Rational> got;
    while (auto p = points.next())
        got.push_back(*p);
    // The cut at 2 comes twice, as the end of one clip and the start of the next.
    EXPECT_EQ(got, (std::vector<Rational>{r(0), r(2), r(2), r(5)}));
    EXPECT_FALSE(points.next());

    Sequence s = Sequence::make(1, "S", VideoFormat{});
    s.video_tracks = make_shared_list(std::vector<Track>{Track{}, track_of({clip(1, r(4), r(1))})});
    s.audio_tracks = make_shared_list(std::vector<Track>{track_of({clip(2, r(1), r(1))})});
    EditPoints chained(s);
    got.clear();
    while (auto p = chained.next())
        got.push_back(*p);
    // Track order decides, video before audio, so the later times come first.
    EXPECT_EQ(got, (std::vector<Rational>{r(4), r(5), r(1), r(2)}));
}

// Pins the values a new clip or sequence has before anything else is set; scale and opacity start
// at 100, not 1.
TEST(Constructors, DefaultsMatchTheReader) {
    Clip c = Clip::make(7, ClipSource::adjustment(), r(1), r(2));
    EXPECT_EQ(c.id, 7u);
    EXPECT_EQ(c.name, "");
    EXPECT_EQ(c.source_in, r(0));
    EXPECT_EQ(c.speed, (Speed{1.0, false, true}));
    EXPECT_EQ(c.conform, ConformMode::time);
    EXPECT_TRUE(c.enabled);
    EXPECT_FALSE(c.link);
    EXPECT_EQ(c.transform->scale.value, ParamValue::number(100));
    EXPECT_EQ(c.transform->opacity.value, ParamValue::number(100));
    EXPECT_EQ(c.transform->position.value, ParamValue::point(0, 0));
    EXPECT_EQ(c.audio->volume_db.value, ParamValue::number(0));
    EXPECT_TRUE(c.effects->empty());
    EXPECT_FALSE(c.time_remap);
    EXPECT_TRUE(c.extra.empty());
    EXPECT_EQ(c.end(), r(3));

    Sequence s = Sequence::make(3, "Main", VideoFormat{1920, 1080, {30, 1}, false, {1, 1}});
    EXPECT_EQ(s.audio, (AudioFormat{48'000, 2}));
    EXPECT_EQ(s.start_frame, 0);
    EXPECT_FALSE(s.in_out);
    EXPECT_TRUE(s.video_tracks->empty());
    EXPECT_TRUE(s.captions->empty());
    // Two new sequences do not share their lists.
    Sequence other = Sequence::make(4, "Other", VideoFormat{});
    EXPECT_FALSE(s.video_tracks.shares_with(other.video_tracks));
}

TEST(ClipQueries, ShiftKeysMovesKeysAndCopiesSharedEffects) {
    Clip c = clip(1, r(0), r(10));
    c.transform.make_writable().opacity.set_key(key(r(1), ParamValue::number(0)));
    c.transform.make_writable().opacity.set_key(key(r(3), ParamValue::number(100)));
    c.time_remap = Param::constant(ParamValue::number(0));
    c.time_remap->set_key(key(r(5), ParamValue::number(5)));
    Effect glow;
    glow.kind = "glow";
    glow.params["amount"].set_key(key(r(4), ParamValue::number(1)));
    Effect plain;
    plain.kind = "plain";
    c.effects = make_shared_list(std::vector<Effect>{glow, plain});

    Clip unchanged = c;
    unchanged.shift_keys(r(0));
    EXPECT_EQ(unchanged.transform->opacity.keys[0].time, r(1));

    // The snapshot shares transform, audio and effects with c until shift_keys writes.
    Clip snapshot = c;
    c.shift_keys(r(2));
    // The key at 1 goes to -1 and is kept, not dropped or held to 0.
    EXPECT_EQ(c.transform->opacity.keys[0].time, r(-1));
    EXPECT_EQ(c.transform->opacity.keys[1].time, r(1));
    // Keys of the time remap stay at 5.
    EXPECT_EQ(c.time_remap->keys[0].time, r(5));
    EXPECT_EQ((*c.effects)[0]->params.at("amount").keys[0].time, r(2));
    EXPECT_EQ((*snapshot.effects)[0]->params.at("amount").keys[0].time, r(4));
    EXPECT_FALSE(c.effects.shares_with(snapshot.effects));
    // The effect without parameters is copied as well, since shift_keys makes each effect
    // writable.
    EXPECT_FALSE((*c.effects)[1].shares_with((*snapshot.effects)[1]));
}

}  // namespace
}  // namespace document
