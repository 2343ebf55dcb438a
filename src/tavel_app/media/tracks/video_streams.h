#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tavel_app/media/boxes/mp4_track.h"
#include "tavel_app/media/info/movie_info.h"

namespace tavel_app::media::tracks {

// 90, 180 or 270 for the three exact quarter-turn matrices (a, b, c, d in 16.16 fixed point), else 0.
uint16_t rotation_of_matrix(const std::array<uint32_t, 9>& matrix);

// The video stream record of a track (its handler is not checked).
info::VideoStreamInfo video_stream_of(const boxes::Mp4Track& track);

// One record per "vide" track, in track order.
std::vector<info::VideoStreamInfo> video_streams(const std::vector<boxes::Mp4Track>& tracks);

}  // namespace tavel_app::media::tracks
