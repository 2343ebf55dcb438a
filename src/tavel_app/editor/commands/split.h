#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "document/document.h"
#include "document/sequence.h"
#include "document/time/rational.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/id_counter.h"

// Cutting clips in two at a time, and the freeze frame. The right-hand pieces of one split take
// fresh ids and new link groups: those of linked clips stay linked to one another, not to the left
// pieces, which keep the clips' ids and places.
namespace tavel_app::editor::commands {

// Cuts one clip, with the clips linked to it when `with_linked`: 8 for a clip on no track, 2 for a
// clip to cut on a locked track, 4 when the time is strictly inside none of them. Answers the ids
// of the right-hand pieces.
std::expected<std::vector<uint64_t>, EditError> split_one_clip(document::Sequence& sequence, IdCounter& ids,
                                                               uint64_t clip_id, document::time::Rational t,
                                                               bool with_linked);

// Cuts the clip under the time on each of the tracks (every unlocked track for an empty list; missing
// and locked tracks are passed over): 0 when no clip had the time strictly inside it. Answers the
// ids of the right-hand pieces, track by track.
std::expected<std::vector<uint64_t>, EditError> split_all_at(document::Sequence& sequence, IdCounter& ids,
                                                             document::time::Rational t,
                                                             std::span<const uint64_t> track_ids);

// Inserts at the time a two-second, muted still of the frame shown there by the clip under it (on
// the first unlocked video track holding one, or on the given track), which everything on the
// unlocked tracks makes room for: 8 without an active sequence, 0 without such a clip, 5 when it
// shows neither media nor a sequence. Answers the still's id.
std::expected<Edited<uint64_t>, EditError> freeze_frame(const document::Document& document,
                                                        document::time::Rational t,
                                                        std::optional<uint64_t> video_track_id);

}  // namespace tavel_app::editor::commands
