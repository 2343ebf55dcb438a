#pragma once

#include <cstdint>

#include "tavel_app/document/sequence.h"
#include "tavel_app/document/track.h"

namespace tavel_app::editor::commands {

// Lookups by id inside one sequence: the video tracks first, then the audio tracks, each list in
// order and each track's clips in order; the first match counts.

const document::Track* find_track(const document::Sequence& sequence, uint64_t track_id);
const document::Clip* find_clip(const document::Sequence& sequence, uint64_t clip_id);
// The track that holds the clip, or none.
const document::Track* track_of_clip(const document::Sequence& sequence, uint64_t clip_id);

// The same lookups for an edit: the lists and records on the path to the match are made the
// sequence's own first (copied when shared), nothing else is touched; none when there is no match.
document::Track* track_for_edit(document::Sequence& sequence, uint64_t track_id);
document::Clip* clip_for_edit(document::Sequence& sequence, uint64_t clip_id);

}  // namespace tavel_app::editor::commands
