/*
 * Checks the track walks and the source limit against one small hand-built sequence, so that
 * expected ids and times can be read off its layout. The sample has a locked video track between
 * an unlocked video track and an audio track, which shows which walks skip locked tracks and which
 * keep them. The tests build their own sequence and share no state. The last one adds a media list
 * and a nested sequence, because a clip's limit depends on what it plays.
 */
#include "tavel_app/editor/commands/track_queries.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavel_app::editor::commands {
namespace {

using document::Clip;
using document::ClipSource;
using document::make_shared_list;
using document::MediaItem;
using document::MediaKind;
using document::Param;
using document::ParamValue;
using document::Sequence;
using document::SharedList;
using document::Track;
using document::TrackKind;
using document::time::Rational;

Rational r(int64_t n, int64_t d = 1) {
    return Rational::make(n, d);
}

Clip media_clip(uint64_t id, Rational start, Rational duration, uint64_t media = 100) {
    return Clip::make(id, ClipSource::media(media), start, duration);
}

Track track(uint64_t id, std::vector<Clip> clips, bool locked = false, TrackKind kind = TrackKind::video) {
    Track t;
    t.id = id;
    t.kind = kind;
    t.locked = locked;
    t.clips = make_shared_list(std::move(clips));
    return t;
}

// Video 1: clips 10 [0, 4), 11 [4, 8); video 2 (locked): 20 [0, 8); audio 3: 30 [2, 6).
Sequence sample() {
    Sequence s = Sequence::make(1, "S", {});
    s.video_tracks = make_shared_list(std::vector<Track>{
        track(1, {media_clip(10, r(0), r(4)), media_clip(11, r(4), r(4))}),
        track(2, {media_clip(20, r(0), r(8))}, true),
    });
    s.audio_tracks =
        make_shared_list(std::vector<Track>{track(3, {media_clip(30, r(2), r(4))}, false, TrackKind::audio)});
    return s;
}

TEST(TrackQueries, AllTrackIdsIncludeLockedTracks) {
    Sequence s = sample();
    EXPECT_EQ(all_track_ids(s.video_tracks, s.audio_tracks), (std::vector<uint64_t>{1, 2, 3}));
}

TEST(TrackQueries, ClipsUnderTimeSkipLockedTracksAndClipsStartingAtTheTime) {
    Sequence s = sample();
    // At 3 both clip 10 and clip 30 are running. Clip 20 covers 3 as well but sits on the locked
    // track. The results follow track order, video before audio.
    EXPECT_EQ(clips_under_time(s.video_tracks, s.audio_tracks, r(3), {}),
              (std::vector<SpanningClip>{{r(0), 10, r(4)}, {r(2), 30, r(6)}}));
    // At 4 the video clip under the time starts there.
    EXPECT_EQ(clips_under_time(s.video_tracks, s.audio_tracks, r(4), {}),
              (std::vector<SpanningClip>{{r(2), 30, r(6)}}));
    const std::vector<uint64_t> only_audio{3};
    EXPECT_EQ(clips_under_time(s.video_tracks, s.audio_tracks, r(3), only_audio),
              (std::vector<SpanningClip>{{r(2), 30, r(6)}}));
    // The last clips end at 8, so at 9 nothing is left to cover the time.
    EXPECT_TRUE(clips_under_time(s.video_tracks, s.audio_tracks, r(9), {}).empty());
}

TEST(TrackQueries, ClipsEndingAfter) {
    Sequence s = sample();
    // Clip 10 ends exactly at 4 and is left out, since the end must be strictly later. Clip 20
    // counts although its track is locked.
    EXPECT_EQ(clips_ending_after(s.video_tracks, s.audio_tracks, std::nullopt, r(4)),
              (std::vector<uint64_t>{11, 20, 30}));
    EXPECT_EQ(clips_ending_after(s.video_tracks, s.audio_tracks, 1, r(3)), (std::vector<uint64_t>{10, 11}));
    // A track id that the sequence lacks gives an empty list, not a walk over the other tracks.
    EXPECT_TRUE(clips_ending_after(s.video_tracks, s.audio_tracks, 77, r(0)).empty());
}

TEST(TrackQueries, TracksOfSelectedClipsByKind) {
    Sequence s = sample();
    const std::vector<uint64_t> selected{11, 30, 99, 10, 20};
    // Track 1 appears twice, once for 11 and once for 10, in the order of the selection. The
    // unknown clip 99 adds nothing, and the locked track 2 is still reported for clip 20.
    EXPECT_EQ(tracks_of_selected_clips(selected, s, false), (std::vector<uint64_t>{1, 1, 2}));
    EXPECT_EQ(tracks_of_selected_clips(selected, s, true), (std::vector<uint64_t>{3}));
}

TEST(TrackQueries, MaxDurationBySource) {
    MediaItem video;
    video.id = 100;
    video.duration = r(20);
    MediaItem still;
    still.id = 101;
    still.kind = MediaKind::image;
    SharedList<MediaItem> media = make_shared_list(std::vector<MediaItem>{video, still});
    Sequence nested = sample();
    nested.id = 5;
    SharedList<Sequence> sequences = make_shared_list(std::vector<Sequence>{nested});

    Clip c = media_clip(1, r(0), r(4));
    c.source_in = r(5);
    c.speed.ratio = 2.0;
    // From 5 to the end of the 20 s source leaves 15 s, which double speed plays in 7.5 s.
    EXPECT_EQ(max_duration(c, media, sequences), r(15, 2));
    c.speed.reverse = true;  // source in 5 plus the 8 s used, at double speed
    // In reverse the source available runs from 0 to the end of the part in use: 5 + 4 * 2 = 13 s,
    // played in 6.5 s.
    EXPECT_EQ(max_duration(c, media, sequences), r(13, 2));
    c.speed.reverse = false;
    c.source_in = r(30);
    // A source in past the end of the media gives zero, not a negative length.
    EXPECT_EQ(max_duration(c, media, sequences), r(0));

    EXPECT_EQ(max_duration(media_clip(1, r(0), r(4), 101), media, sequences), std::nullopt);
    EXPECT_EQ(max_duration(media_clip(1, r(0), r(4), 999), media, sequences), std::nullopt);
    Clip remapped = media_clip(1, r(0), r(4));
    // Even a constant remap lifts the limit.
    remapped.time_remap = Param::constant(ParamValue::number(0.0));
    EXPECT_EQ(max_duration(remapped, media, sequences), std::nullopt);

    Clip inner = Clip::make(1, ClipSource::sequence(5), r(0), r(2));
    inner.source_in = r(2);
    // The nested sequence ends at 8, so from a source in of 2 there are 6 s left.
    EXPECT_EQ(max_duration(inner, media, sequences), r(6));
    EXPECT_EQ(max_duration(Clip::make(1, ClipSource::sequence(6), r(0), r(2)), media, sequences),
              std::nullopt);
    EXPECT_EQ(max_duration(Clip::make(1, ClipSource::adjustment(), r(0), r(2)), media, sequences),
              std::nullopt);
}

}  // namespace
}  // namespace tavel_app::editor::commands
