#pragma once

#include "tavel_app/media/boxes/mp4_track.h"
#include "tavel_app/media/info/movie_info.h"

namespace tavel_app::media::tracks {

struct TrackRate {
    info::DetectedRate rate;
    info::RateVariation variation;
};

// The frame rate of a track from its time-to-sample table: a constant rate is taken exactly
// (timescale / delta), a varying one is averaged and snapped to a standard rate.
TrackRate detect_frame_rate(const boxes::Mp4Track& track);

}  // namespace tavel_app::media::tracks
