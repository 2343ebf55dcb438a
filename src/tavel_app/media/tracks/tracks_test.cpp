/*
 * Tests the rate detection, the stream records and the merge on tracks built by hand, without
 * movie files. video_track() makes a plain upright video track that the tests then alter,
 * system_stream() stands for a record the system reader left mostly empty, and keyframes_of() runs
 * the merge just for its keyframe list. Expected rates and times are exact fractions, so a
 * rounding change shows up.
 */
#include <gtest/gtest.h>

#include "tavel_app/media/tracks/frame_rate_detection.h"
#include "tavel_app/media/tracks/merge_box_tracks.h"
#include "tavel_app/media/tracks/video_streams.h"

namespace tavel_app::media::tracks {
namespace {

using boxes::Mp4Track;
using info::DetectedRate;
using info::fourcc;
using info::RateVariation;
using info::Rational;

// Makes an upright track: the matrix has 1.0 on its diagonal in 16.16 fixed point, so
// rotation_of_matrix gives 0. The sample count stays at its default; tests that need one set it
// apart from the table.
Mp4Track video_track(uint32_t id, uint32_t timescale, std::vector<boxes::TimeToSample> stts) {
    Mp4Track t;
    t.handler = fourcc("vide");
    t.track_id = id;
    t.timescale = timescale;
    t.time_to_sample = std::move(stts);
    t.matrix = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    return t;
}

TEST(DetectFrameRate, TakesAConstantRateExactly) {
    // A closing single sample of another duration is not counted.
    const TrackRate r = detect_frame_rate(video_track(1, 30000, {{100, 1001}, {1, 500}}));
    // With the closing 500 counted, the spread would be about 1.0 and the rate would be taken as
    // variable.
    EXPECT_EQ(r.rate, (DetectedRate{true, 30000, 1001}));
    EXPECT_EQ(r.variation, RateVariation::constant());
    // Taken exactly, not snapped: 2997/100 stays as it is.
    EXPECT_EQ(detect_frame_rate(video_track(1, 2997, {{10, 100}})).rate, (DetectedRate{true, 2997, 100}));
    // Deltas within half a percent count as constant; the first one gives the rate.
    EXPECT_EQ(detect_frame_rate(video_track(1, 1000, {{5, 1000}, {5, 1004}})).rate,
              (DetectedRate{true, 1, 1}));
    // A constant rate outside 0.01..1000 is not plausible.
    EXPECT_FALSE(detect_frame_rate(video_track(1, 100000, {{5, 1}})).rate.plausible);
    // One frame in 1000 seconds is 0.001, below the lower bound of 0.01.
    EXPECT_FALSE(detect_frame_rate(video_track(1, 1, {{5, 1000}})).rate.plausible);
}

TEST(DetectFrameRate, AveragesAndSnapsAVariableRate) {
    // The durations add up to 50 × 1000 + 50 × 2000 = 150000 ticks, which is 3.125 seconds for 100
    // samples.
    const TrackRate r = detect_frame_rate(video_track(1, 48000, {{50, 1000}, {50, 2000}}));
    EXPECT_EQ(r.rate, (DetectedRate{true, 32, 1}));
    EXPECT_EQ(r.variation, RateVariation::variable(24.0, 48.0));
    // A mix near 29.97 snaps to it.
    const TrackRate snapped = detect_frame_rate(video_track(1, 30000, {{50, 990}, {50, 1012}, {1, 1001}}));
    // The closing single sample is dropped; the rest average (990 + 1012) / 2 = 1001 ticks, hence
    // 30000/1001.
    EXPECT_EQ(snapped.rate, (DetectedRate{true, 30000, 1001}));
    EXPECT_EQ(snapped.variation.kind, RateVariation::Kind::Variable);
    // Huge counts and deltas do not overflow the sums.
    const TrackRate big =
        detect_frame_rate(video_track(1, 90000, {{UINT32_MAX, UINT32_MAX}, {UINT32_MAX, 1}}));
    EXPECT_EQ(big.variation.kind, RateVariation::Kind::Variable);
    // The average is about 180000 / 2^32, or 0.00004 frames a second, too slow to be a plausible
    // rate.
    EXPECT_FALSE(big.rate.plausible);
}

TEST(DetectFrameRate, NothingToMeasureIsUndetermined) {
    // A timescale of 0 gives no unit to measure in, so the table is not even read.
    EXPECT_EQ(detect_frame_rate(video_track(1, 0, {{10, 1}})).variation, RateVariation::undetermined());
    EXPECT_EQ(detect_frame_rate(video_track(1, 30, {})).variation, RateVariation::undetermined());
    // One run has no samples and the other no duration, so both are dropped and nothing is left.
    const TrackRate zeros = detect_frame_rate(video_track(1, 30, {{0, 5}, {5, 0}}));
    EXPECT_FALSE(zeros.rate.plausible);
    EXPECT_EQ(zeros.variation, RateVariation::undetermined());
    // One entry of one sample is kept: it is all there is.
    EXPECT_EQ(detect_frame_rate(video_track(1, 25, {{1, 1}})).rate, (DetectedRate{true, 25, 1}));
}

TEST(VideoStreams, RotationComesOnlyFromExactQuarterTurns) {
    // 0xFFFF0000 is -1.0 in 16.16 fixed point.
    EXPECT_EQ(rotation_of_matrix({0, 0x00010000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000}), 90);
    // The two fives sit in the translation entries, which play no part in the rotation.
    EXPECT_EQ(rotation_of_matrix({0xFFFF0000, 0, 0, 0, 0xFFFF0000, 0, 5, 5, 0x40000000}), 180);
    EXPECT_EQ(rotation_of_matrix({0, 0xFFFF0000, 0, 0x00010000, 0, 0, 0, 0, 0x40000000}), 270);
    EXPECT_EQ(rotation_of_matrix({0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000}), 0);
    // A doubled scale is no exact quarter turn and falls through to 0, as does the all-zero matrix
    // below.
    EXPECT_EQ(rotation_of_matrix({0x00020000, 0, 0, 0, 0x00020000, 0, 0, 0, 0x40000000}), 0);
    EXPECT_EQ(rotation_of_matrix({}), 0);
}

TEST(VideoStreams, OneRecordPerVideoTrackInOrder) {
    std::vector<Mp4Track> tracks(4);
    // The sound track here and the timecode track below must leave no record, yet the video tracks
    // around them keep their order.
    tracks[0].handler = fourcc("soun");
    tracks[1] = video_track(2, 90000, {{10, 3000}});
    // 900000 ticks at 90000 a second make the 10 seconds expected below, and 90000 / 3000 the rate
    // of 30.
    tracks[1].duration = 900'000;
    tracks[1].sample_entry = fourcc("hvc1");
    tracks[1].width = 640;
    tracks[1].height = 360;
    tracks[1].sample_count = 10;
    // A depth of 32 is what marks alpha; the 24 of the other track does not.
    tracks[1].depth = 32;
    tracks[1].matrix = {0, 0x00010000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000};
    tracks[2].handler = fourcc("tmcd");
    tracks[3] = video_track(4, 0, {});
    // With a timescale of 0 even the largest duration must come out as 0 and not divide by zero.
    tracks[3].duration = UINT64_MAX;
    tracks[3].depth = 24;
    tracks[3].pixel_aspect = info::PixelAspect{4, 3};
    const auto streams = video_streams(tracks);
    ASSERT_EQ(streams.size(), 2u);
    const auto& first = streams[0];
    EXPECT_EQ(first.stream_id, 2u);
    EXPECT_EQ(first.codec, info::SourceVideoCodec::known(info::SourceVideoCodec::Kind::Hevc));
    EXPECT_EQ(first.frame_rate, (DetectedRate{true, 30, 1}));
    EXPECT_EQ(first.rate_variation, RateVariation::constant());
    EXPECT_EQ(first.duration, (Rational{10, 1}));
    EXPECT_EQ(first.rotation, 90);
    EXPECT_EQ(first.frame_count, uint64_t{10});
    EXPECT_EQ(first.width, 640u);
    // No pixel aspect was set on this track, so the default of square pixels shows.
    EXPECT_EQ(first.pixel_aspect, (info::PixelAspect{1, 1}));
    EXPECT_TRUE(first.has_alpha);
    EXPECT_EQ(first.colour,
              (info::ColourInfo{false, info::ColourMatrix::Unspecified, info::ColourPrimaries::Unspecified,
                                info::TransferCurve::Unspecified}));
    const auto& second = streams[1];
    EXPECT_EQ(second.stream_id, 4u);
    EXPECT_EQ(second.duration, (Rational{0, 1}));
    EXPECT_EQ(second.frame_count, uint64_t{0});
    // The sample entry was never set, and its unprintable code is shown as question marks.
    EXPECT_EQ(second.codec, info::SourceVideoCodec::other("????"));
    EXPECT_EQ(second.pixel_aspect, (info::PixelAspect{4, 3}));
    EXPECT_FALSE(second.has_alpha);

    // One tick a second leaves the duration undivided, so it exceeds int64 and must be held at the
    // largest value.
    tracks[1].timescale = 1;
    tracks[1].duration = UINT64_MAX;
    EXPECT_EQ(video_stream_of(tracks[1]).duration, (Rational{INT64_MAX, 1}));
}

// Sets the id and the size alone; what the merge may fill stays at its default.
info::VideoStreamInfo system_stream(uint32_t id) {
    info::VideoStreamInfo v;
    v.stream_id = id;
    v.width = 320;
    v.height = 240;
    return v;
}

TEST(MergeBoxTracks, FillsWhatTheSystemReaderLeftOpen) {
    boxes::BoxReport report;
    report.timecode = info::TimecodeInfo{90, {25, 1}, false};
    Mp4Track other = video_track(1, 25, {{10, 1}});
    other.sample_count = 10;
    // The deltas average 1001, so the missing rate of the second stream becomes 30000/1001 and its
    // variation variable.
    Mp4Track matched = video_track(2, 30000, {{50, 990}, {50, 1012}});
    matched.sample_count = 100;
    matched.matrix = {0, 0x00010000, 0, 0xFFFF0000, 0, 0, 0, 0, 0x40000000};
    matched.pixel_aspect = info::PixelAspect{8, 9};
    matched.colour = info::ColourInfo{true, info::ColourMatrix::Bt709, info::ColourPrimaries::Bt2020,
                                      info::TransferCurve::Hlg};
    report.tracks = {other, matched};

    info::MovieInfo movie;
    movie.video = {system_stream(1), system_stream(2)};
    // A known value that disagrees with the track's Bt2020: it must survive while the matrix,
    // transfer and range around it are filled.
    movie.video[1].colour.primaries = info::ColourPrimaries::Bt709;
    movie.video[1].rotation = 0;
    movie.video[0].rotation = 180;
    movie.video[0].frame_rate = DetectedRate{true, 24, 1};
    // Differs from the track's count of 10, so a wrong overwrite would be seen.
    movie.video[0].frame_count = 7;
    merge_box_tracks(report, movie);

    EXPECT_EQ(movie.timecode, report.timecode);
    const auto& first = movie.video[0];                        // matched to track 1
    EXPECT_EQ(first.frame_rate, (DetectedRate{true, 24, 1}));  // a plausible rate stays
    EXPECT_EQ(first.rate_variation, RateVariation::constant());
    EXPECT_EQ(first.frame_count, uint64_t{7});
    EXPECT_EQ(first.rotation, 180);
    const auto& second = movie.video[1];  // matched to track 2
    EXPECT_EQ(second.frame_rate, (DetectedRate{true, 30000, 1001}));
    EXPECT_EQ(second.rate_variation.kind, RateVariation::Kind::Variable);
    EXPECT_EQ(second.frame_count, uint64_t{100});
    EXPECT_EQ(second.rotation, 90);
    EXPECT_EQ(second.pixel_aspect, (info::PixelAspect{8, 9}));
    EXPECT_EQ(second.colour, (info::ColourInfo{true, info::ColourMatrix::Bt709, info::ColourPrimaries::Bt709,
                                               info::TransferCurve::Hlg}));
}

TEST(MergeBoxTracks, AStreamWithoutAMatchingIdTakesTheFirstVideoTrack) {
    boxes::BoxReport report;
    Mp4Track sound;
    sound.handler = fourcc("soun");
    // The sound track carries the very id of the stream below, so the match must look at the
    // handler first and then fall back to track 3.
    sound.track_id = 9;
    Mp4Track video = video_track(3, 25, {{5, 1}});
    video.sample_count = 5;
    report.tracks = {sound, video};
    info::MovieInfo movie;
    movie.video = {system_stream(9)};
    movie.timecode = info::TimecodeInfo{1, {30, 1}, false};
    report.timecode = info::TimecodeInfo{2, {25, 1}, false};
    merge_box_tracks(report, movie);
    EXPECT_EQ(movie.video[0].frame_count, uint64_t{5});
    EXPECT_EQ(movie.video[0].frame_rate, (DetectedRate{true, 25, 1}));
    EXPECT_EQ(movie.timecode->start_frame, 1u);  // a timecode already there stays

    info::MovieInfo no_video_tracks;
    no_video_tracks.video = {system_stream(0)};
    boxes::BoxReport sound_only;
    sound_only.tracks = {sound};
    merge_box_tracks(sound_only, no_video_tracks);
    // With no video track in the report, the record must come back unchanged.
    EXPECT_EQ(no_video_tracks.video[0], system_stream(0));
}

// The movie has no video streams, so nothing is matched by id; the keyframe list is still made,
// from the first video track.
std::vector<Rational> keyframes_of(const Mp4Track& track) {
    boxes::BoxReport report;
    report.tracks = {track};
    info::MovieInfo movie;
    merge_box_tracks(report, movie);
    return movie.keyframe_times;
}

TEST(MergeBoxTracks, ListsKeyframeTimes) {
    Mp4Track track = video_track(1, 30, {{90, 1}});
    // Numbers start at 1: sample 31 has index 30, which at 30 ticks a second is 1 second.
    track.sync_samples = std::vector<uint32_t>{1, 31, 61};
    EXPECT_EQ(keyframes_of(track), (std::vector<Rational>{{0, 1}, {1, 1}, {2, 1}}));

    // Out-of-range numbers are skipped, the list is sorted.
    track.sync_samples = std::vector<uint32_t>{61, 0, 1, 91, 31};
    // The track has 90 samples, so 91 is out of range, and so is 0.
    EXPECT_EQ(keyframes_of(track), (std::vector<Rational>{{0, 1}, {1, 1}, {2, 1}}));

    // Without a sync table every sample is a keyframe.
    Mp4Track all = video_track(1, 2, {{3, 1}});
    EXPECT_EQ(keyframes_of(all), (std::vector<Rational>{{0, 1}, {1, 2}, {1, 1}}));

    // The edit start shifts times earlier, below zero too; composition offsets add to them.
    Mp4Track shifted = video_track(1, 30000, {{3, 1001}});
    shifted.edit_media_time = 1001;
    // Decode times 0, 1001 and 2002 with offsets 2002, -1001 and -1001, less the edit start of
    // 1001, give 1001, -1001 and 0, which are then sorted.
    shifted.composition_offsets = {{1, 2002}, {2, static_cast<uint32_t>(-1001)}};
    shifted.sync_samples = std::vector<uint32_t>{1, 2, 3};
    EXPECT_EQ(keyframes_of(shifted),
              (std::vector<Rational>{Rational::make(-1001, 30000), Rational::make(0, 1),
                                     Rational::make(1001, 30000)}));

    // No timescale or too many samples: no list.
    EXPECT_TRUE(keyframes_of(video_track(1, 0, {{3, 1}})).empty());
    // Together 20,000,001 samples, one above kMaxKeyframeSamples.
    EXPECT_TRUE(keyframes_of(video_track(1, 30, {{10'000'000, 1}, {10'000'001, 1}})).empty());
}

TEST(MergeBoxTracks, KeyframeTimesSaturate) {
    Mp4Track track = video_track(1, 1, {{3, UINT32_MAX}});
    // Subtracting the smallest int64 from time 0 would give 2^63, one more than int64 holds, so
    // the time stops at the largest value.
    track.edit_media_time = INT64_MIN;
    track.sync_samples = std::vector<uint32_t>{1};
    EXPECT_EQ(keyframes_of(track), (std::vector<Rational>{{INT64_MAX, 1}}));
}

TEST(MergeBoxTracks, KeepsKeyframeTimesThatAreThere) {
    boxes::BoxReport report;
    // Has no sync table and would list three times by itself; the single time set below must win.
    report.tracks = {video_track(1, 30, {{3, 1}})};
    info::MovieInfo movie;
    movie.keyframe_times = {Rational{5, 1}};
    merge_box_tracks(report, movie);
    EXPECT_EQ(movie.keyframe_times, (std::vector<Rational>{{5, 1}}));
}

}  // namespace
}  // namespace tavel_app::media::tracks
