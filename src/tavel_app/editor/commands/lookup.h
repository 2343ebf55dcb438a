#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/clip.h"
#include "document/media_item.h"
#include "document/sequence.h"
#include "document/shared.h"
#include "document/track.h"

namespace tavel_app::editor::commands {

// Lookups by id inside one sequence: the video tracks first, then the audio tracks, each list in
// order and each track's clips in order; the first match counts.

// Where a clip lies: the clip, the track that holds it, whether that is an audio track, the
// track's position in its list and the clip's position in the track.
struct ClipPlace {
    const document::Clip* clip = nullptr;
    const document::Track* track = nullptr;
    bool audio = false;
    size_t track_index = 0;
    size_t clip_index = 0;
};

std::optional<ClipPlace> find_clip_place(const document::SharedList<document::Track>& video_tracks,
                                         const document::SharedList<document::Track>& audio_tracks,
                                         uint64_t clip_id);

// The clip with the id, or none.
const document::Clip* clip_by_id(const document::SharedList<document::Track>& video_tracks,
                                 const document::SharedList<document::Track>& audio_tracks, uint64_t clip_id);

struct ClipPosition {
    uint64_t track_id = 0;
    // The clip's index in its track's clips.
    size_t index = 0;
    bool operator==(const ClipPosition&) const = default;
};

// The id of the track that holds the clip and the clip's index in it, or none.
std::optional<ClipPosition> track_of_clip(const document::SharedList<document::Track>& video_tracks,
                                          const document::SharedList<document::Track>& audio_tracks,
                                          uint64_t clip_id);

const document::Track* find_track(const document::Sequence& sequence, uint64_t track_id);
// clip_by_id over the sequence's tracks.
const document::Clip* find_clip(const document::Sequence& sequence, uint64_t clip_id);
// The first of the ids, in their order, that names a clip of the sequence, or none.
const document::Clip* first_clip_of(const document::Sequence& sequence, const std::vector<uint64_t>& clip_ids);

// The media item with the id, or none.
const document::MediaItem* find_media(const document::SharedList<document::MediaItem>& media,
                                      uint64_t media_id);

// The same lookups for an edit: the lists and records on the path to the match are made the
// sequence's own first (copied when shared), nothing else is touched; none when there is no match.
document::Track* track_for_edit(document::Sequence& sequence, uint64_t track_id);
document::Clip* clip_for_edit(document::Sequence& sequence, uint64_t clip_id);

}  // namespace tavel_app::editor::commands
