#pragma once

#include "tavel_app/media/boxes/mp4_track.h"
#include "tavel_app/media/info/movie_info.h"

namespace tavel_app::media::tracks {

// Most samples whose keyframe times are listed; the merge is given no limits of its own.
inline constexpr uint64_t kMaxKeyframeSamples = 20'000'000;

// Completes a movie description with what the box reader found: timecode, frame counts, rate
// details, rotation, pixel aspect, colour and keyframe times. Fields already known are kept.
void merge_box_tracks(const boxes::BoxReport& report, info::MovieInfo& info);

}  // namespace tavel_app::media::tracks
