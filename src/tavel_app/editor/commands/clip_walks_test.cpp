/*
 * Collects each lazy walk into a vector and compares it with the expected items, order included.
 * One test drops the document before the walk is used, to show that the walk keeps its own
 * references. The last test covers edges of the eager track queries on the same sample document.
 */
#include "tavel_app/editor/commands/clip_walks.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "document/param.h"
#include "tavel_app/editor/commands/timeline_fixture.h"
#include "tavel_app/editor/commands/track_queries.h"

namespace tavel_app::editor::commands {
namespace {

using namespace timeline_fixture;
using document::Keyframe;
using document::Param;
using document::ParamValue;

// Takes the walk by value and runs it to its end. The item type comes from the optional that
// next() returns.
template <class Walk>
auto collect(Walk walk) {
    std::vector<typename decltype(walk.next())::value_type> items;
    while (auto item = walk.next())
        items.push_back(*item);
    return items;
}

// V1: 1 [0, 2), 2 [2, 5). V2 (locked): 3 [1, 3). A1: 4 [6, 7).
Document walk_sample() {
    return timeline_document({video(10, {media_clip(1, r(0), r(2)), media_clip(2, r(2), r(3))}),
                              video(11, {media_clip(3, r(1), r(2))}, true)},
                             {audio(20, {media_clip(4, r(6), r(1), kSound)})});
}

TEST(SnapPoints, StartThenEndOfEveryClipInWalkOrder) {
    const Document d = walk_sample();
    const Sequence& s = active_of(d);
    // The times follow the clips and are neither sorted nor merged: the cut at 2 s appears twice,
    // and 1 comes after 5.
    EXPECT_EQ(collect(snap_points_next(s.video_tracks, s.audio_tracks, {})),
              (std::vector<Rational>{r(0), r(2), r(2), r(5), r(1), r(3), r(6), r(7)}));
    // The excluded ids are given out of order and 99 belongs to no clip; clips 2 and 3 remain.
    EXPECT_EQ(collect(snap_points_next(s.video_tracks, s.audio_tracks, {4, 1, 99})),
              (std::vector<Rational>{r(2), r(5), r(1), r(3)}));
    // A track without clips ends the walk at the first call.
    const Document blank = timeline_document({video(10, {})}, {});
    const Sequence& empty = active_of(blank);
    EXPECT_FALSE(snap_points_next(empty.video_tracks, empty.audio_tracks, {}).next());
}

TEST(SnapPoints, OutlivesTheDocument) {
    std::optional<SnapPoints> walk;
    {
        // The document dies with this block, while the walk outside it goes on.
        Document d = walk_sample();
        walk.emplace(snap_points_next(active_of(d).video_tracks, active_of(d).audio_tracks, {}));
    }
    EXPECT_EQ(walk->next(), r(0));
}

TEST(LoudnessClips, ListedSoundClipsWithMediaOnly) {
    Clip fast = media_clip(5, r(0), r(4), kSound);
    // 4 s at double speed use 8 s of source, the length expected below.
    fast.speed.ratio = 2.0;
    fast.source_in = r(1, 2);
    fast.audio.make_writable().volume_db = Param::constant(ParamValue::number(3.5));
    Clip keyed = media_clip(6, r(5), r(1), kSound);
    Keyframe k1;
    k1.time = r(0);
    k1.value = ParamValue::number(-6.0);
    Keyframe k2 = k1;
    k2.time = r(1);
    k2.value = ParamValue::number(0.0);
    // Rises from -6 to 0 dB over the clip; the value at its start, -6, is expected.
    keyed.audio.make_writable().volume_db.keys = {k1, k2};
    Clip switched = media_clip(7, r(7), r(1), kSound);
    // A switch reads as a number here, true as 1.0.
    switched.audio.make_writable().volume_db = Param::constant(ParamValue::boolean(true));
    Clip title = Clip::make(8, ClipSource::title({}), r(9), r(1));
    Document d = timeline_document({video(10, {media_clip(1, r(0), r(4))})},
                                   {audio(20, {fast, keyed, switched, title})});
    const Sequence& s = active_of(d);
    // Clip 1 is on a video track, 8 is a title and 99 does not exist, so 7, 5 and 6 remain in the
    // order listed.
    EXPECT_EQ(collect(loudness_clips(s.video_tracks, s.audio_tracks, {7, 1, 8, 99, 5, 6})),
              (std::vector<LoudnessClip>{
                  {r(0), r(1), 7, kSound, 1.0},
                  {r(1, 2), r(8), 5, kSound, 3.5},
                  {r(0), r(1), 6, kSound, -6.0},
              }));
}

// The eager queries of track_queries.h, at the edges the timeline relies on.
TEST(TrackQueries, EdgesOfTheTimeline) {
    const Document d = walk_sample();
    const Sequence& s = active_of(d);
    EXPECT_EQ(clips_ending_after(s.video_tracks, s.audio_tracks, std::nullopt, r(0)),
              (std::vector<uint64_t>{1, 2, 3, 4}));
    // Clip 4 ends at exactly 7 s, which does not count as after it.
    EXPECT_TRUE(clips_ending_after(s.video_tracks, s.audio_tracks, std::nullopt, r(7)).empty());
    // At the cut at 2 s nothing on V1 begins before the time; the locked V2 is never asked.
    EXPECT_TRUE(clips_under_time(s.video_tracks, s.audio_tracks, r(2), {}).empty());
    EXPECT_TRUE(tracks_of_selected_clips({}, s, false).empty());
}

}  // namespace
}  // namespace tavel_app::editor::commands
