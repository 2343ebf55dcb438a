#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "document/clip.h"
#include "document/media_item.h"
#include "document/sequence.h"
#include "document/shared.h"
#include "document/time/rational.h"
#include "document/time/time_range.h"
#include "document/track.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/id_counter.h"
#include "tavel_app/editor/commands/lookup.h"

// The primitives the timeline edits are built from. Each works on a sequence, track or clip value
// inside the caller's working copy of the document and makes the records on its path its own
// before changing them, so every earlier document value (an undo snapshot) stays as it was. None
// records undo steps or shows anything; a refusal may leave the working copy partly changed, and
// the caller then drops it.
namespace tavel_app::editor::commands {

// 8 for an id that no clip of the tracks carries, 2 for a clip on a locked track, the first failing
// id deciding; `ok` otherwise and for an empty list.
EditError check_clips_unlocked(const document::SharedList<document::Track>& video_tracks,
                               const document::SharedList<document::Track>& audio_tracks,
                               std::span<const uint64_t> clip_ids);

// The unlocked video tracks in order, then the unlocked audio tracks.
std::vector<uint64_t> unlocked_track_ids(const document::SharedList<document::Track>& video_tracks,
                                         const document::SharedList<document::Track>& audio_tracks);

struct ClipPieces {
    document::Clip left;
    document::Clip right;
};

// Cuts a clip at t, strictly inside it (no pieces at or outside either end). The left piece keeps
// the id and the fade in, the right piece takes new_id and the fade out; the right piece's keys move
// so that its animation stays where it was on the timeline. Without a time remap the source time at
// t becomes the right piece's source in-point, or the left piece's for a reversed clip.
std::optional<ClipPieces> cut_at(const document::Clip& clip, document::time::Rational t, uint64_t new_id);

// Moves every keyframe of the clip (transform, sound, time remap and every effect setting) by
// -offset; only the effects that have keys are made the clip's own.
void shift_all_keys(document::Clip& clip, document::time::Rational offset);

// Inserts the clip at the index, or at the end when the index is past it.
void insert_clip_at(document::SharedList<document::Clip>& clips, size_t index, document::Clip clip);

// Puts the clips in place of the track's, stably sorted by start.
void set_clips(document::Track& track, std::vector<document::Clip> clips);

// Removes what lies inside the range: clips that overlap it are cut at its edges (fresh ids from
// the counter: the piece after the range carries the id of the cut at its end) and the inside is
// dropped; clips that only touch it stay whole. Transitions left without their cut go too. No
// room for a fresh id answers no_room, the track then half cleared (the edit is refused whole).
std::expected<void, EditError> clear_range(document::Track& track, document::time::TimeRange range,
                                           IdCounter& ids);

// clear_range, then the clips from the range's end on moved back by its length (shift_from), each
// moved record copied once, in one pass over the track where it has no transitions.
std::expected<void, EditError> clear_and_close(document::Track& track, document::time::TimeRange range,
                                               IdCounter& ids);

// Moves the clips that start at or after t, and the transitions at or after t, by delta. Nothing is
// checked (see can_shift_back) and nothing is copied when nothing moves.
void shift_from(document::Track& track, document::time::Rational t, document::time::Rational delta);

// Keeps only the transitions that sit on a clip's start or end; copies nothing when all do.
void drop_stray_transitions(document::Track& track);

// Whether the clips starting at or after t may move by delta without starting before 0 or crossing
// the clips that start before t; `clips` are a track's, sorted by start and never overlapping.
bool can_shift_back(std::span<const document::Shared<document::Clip>> clips, document::time::Rational t,
                    document::time::Rational delta);

// How far the clip's start may move earlier within its source, in timeline seconds rounded to
// microseconds; none when the source sets no limit (still pictures, time-remapped clips, generated
// clips, media not in the list).
std::optional<document::time::Rational> head_room(const document::SharedList<document::MediaItem>& media,
                                                  const document::Clip& clip);

// Gives the linked clips among the ids (the right pieces of a split) new link groups, one fresh id
// per old group, so they stay linked to one another and no longer to the left pieces. Ids not
// found, and clips without a link, are passed over. No room for a fresh id answers no_room.
std::expected<void, EditError> relink_new_pieces(document::Sequence& sequence, IdCounter& ids,
                                                 std::span<const uint64_t> clip_ids);
// relink_new_pieces for pieces whose places are known (track id and index, in the order the
// pieces were made), so that no track is searched.
std::expected<void, EditError> relink_pieces_at(document::Sequence& sequence, IdCounter& ids,
                                                std::span<const ClipPosition> places);

// A clip value and the id of the track it goes on.
using ClipOnTrack = std::pair<document::Clip, uint64_t>;

// Puts each clip on its track over whatever lies there (clear_range, then Track::insert_clip), in
// order: 8 for a missing track, 2 for a locked one, 3 when the clip still does not fit. A refusal
// stops at once. Answers the placed clips' ids in the order given.
std::expected<std::vector<uint64_t>, EditError> overwrite_clips(document::Sequence& sequence, IdCounter& ids,
                                                                std::vector<ClipOnTrack> clips);

}  // namespace tavel_app::editor::commands
