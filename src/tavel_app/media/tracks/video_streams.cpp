/*
 * Turns the video tracks of a box report into stream records without help from the system reader.
 * video_streams picks tracks by handler and video_stream_of builds a record for each, taking the
 * rate from detect_frame_rate and the rotation from the track's matrix.
 */
#include "tavel_app/media/tracks/video_streams.h"

#include "tavel_app/media/boxes/track_codecs.h"
#include "tavel_app/media/tracks/frame_rate_detection.h"

namespace tavel_app::media::tracks {

// The matrix is stored row by row in threes, so c and d are at 3 and 4. Translation and the last
// column are ignored. Values are compared as raw bits, where 0xFFFF0000 is -1.0.
uint16_t rotation_of_matrix(const std::array<uint32_t, 9>& matrix) {
    constexpr uint32_t kOne = 0x00010000;
    constexpr uint32_t kMinusOne = 0xFFFF0000;
    const uint32_t a = matrix[0];
    const uint32_t b = matrix[1];
    const uint32_t c = matrix[3];
    const uint32_t d = matrix[4];
    if (a == 0 && b == kOne && c == kMinusOne && d == 0)
        return 90;
    if (a == kMinusOne && b == 0 && c == 0 && d == kMinusOne)
        return 180;
    if (a == 0 && b == kMinusOne && c == kOne && d == 0)
        return 270;
    // Upright, scaled, mirrored and skewed matrices all end here.
    return 0;
}

info::VideoStreamInfo video_stream_of(const boxes::Mp4Track& track) {
    info::VideoStreamInfo video;
    const TrackRate rate = detect_frame_rate(track);
    video.frame_rate = rate.rate;
    video.rate_variation = rate.variation;
    video.codec = boxes::video_codec_of(track.sample_entry);
    video.rotation = rotation_of_matrix(track.matrix);
    video.pixel_aspect = track.pixel_aspect.value_or(info::PixelAspect{});
    // A timescale of 0 gives a duration of 0, and a value too large for int64 is held at its
    // maximum.
    video.duration = info::media_duration(track.duration, track.timescale);
    video.colour = track.colour.value_or(info::ColourInfo{});
    // Set even when it is 0, so a record made here has a frame count that merge_stream will not
    // replace.
    video.frame_count = track.sample_count;
    video.stream_id = track.track_id;
    video.width = track.width;
    video.height = track.height;
    video.has_alpha = track.depth == uint16_t{32};
    return video;
}

std::vector<info::VideoStreamInfo> video_streams(const std::vector<boxes::Mp4Track>& tracks) {
    std::vector<info::VideoStreamInfo> streams;
    for (const auto& track : tracks) {
        if (track.handler == info::fourcc("vide"))
            streams.push_back(video_stream_of(track));
    }
    return streams;
}

}  // namespace tavel_app::media::tracks
