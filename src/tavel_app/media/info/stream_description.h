#pragma once

#include <cstdint>

#include "tavel_app/media/info/movie_info.h"
#include "tavel_app/media/info/system_reader.h"

namespace tavel_app::media::info {

// The standard rates a measured rate snaps to, tried in this order.
inline constexpr FrameRate kStandardFrameRates[15] = {
    {24000, 1001}, {24, 1},       {25, 1},  {30000, 1001},  {30, 1},  {50, 1}, {60000, 1001}, {60, 1},
    {48, 1},       {48000, 1001}, {120, 1}, {120000, 1001}, {240, 1}, {15, 1}, {12, 1},
};

// A standard rate within 0.05 % of x, else x in thousandths reduced (plausible within 0.01..1000).
DetectedRate snap_frame_rate(double fps);

// The video stream record of a system stream; attributes that are absent keep their defaults.
VideoStreamInfo describe_mf_video_stream(uint32_t index, const SystemStreamType& type, Rational duration);

}  // namespace tavel_app::media::info
