#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/clip.h"
#include "document/media_item.h"
#include "document/sequence.h"
#include "document/shared.h"
#include "document/time/rational.h"
#include "document/track.h"

// Walks over the tracks of a sequence that the editing commands share. Video tracks come first,
// then audio tracks, each in list order.
namespace tavel_app::editor::commands {

// Every track's id, locked ones included.
std::vector<uint64_t> all_track_ids(const document::SharedList<document::Track>& video_tracks,
                                    const document::SharedList<document::Track>& audio_tracks);

struct SpanningClip {
    document::time::Rational start;
    uint64_t id = 0;
    document::time::Rational end;
    bool operator==(const SpanningClip&) const = default;
};

// The first unlocked track of the list, from the position on, that holds nothing over the span.
std::optional<uint64_t> first_free_track(const document::SharedList<document::Track>& tracks,
                                         const document::time::TimeRange& span, size_t from = 0);

// On each unlocked track (only those listed, when the list is not empty), the clip that covers t
// and starts strictly before it.
std::vector<SpanningClip> clips_under_time(const document::SharedList<document::Track>& video_tracks,
                                           const document::SharedList<document::Track>& audio_tracks,
                                           document::time::Rational t, std::span<const uint64_t> track_ids);

// The ids of the clips that end after t, on every track or only on the given one; locked tracks
// included.
std::vector<uint64_t> clips_ending_after(const document::SharedList<document::Track>& video_tracks,
                                         const document::SharedList<document::Track>& audio_tracks,
                                         std::optional<uint64_t> track_id, document::time::Rational t);

// For each selected clip in order, the id of the track holding it when that track is of the asked
// kind (audio or video); a track appears once per selected clip on it.
std::vector<uint64_t> tracks_of_selected_clips(std::span<const uint64_t> selected_clip_ids,
                                               const document::Sequence& sequence, bool audio);

// The longest the clip may run from its start within its source, rounded to microseconds; none
// when nothing limits it (still pictures, time-remapped and generated clips, missing sources).
std::optional<document::time::Rational> max_duration(
    const document::Clip& clip, const document::SharedList<document::MediaItem>& media,
    const document::SharedList<document::Sequence>& sequences);

}  // namespace tavel_app::editor::commands
