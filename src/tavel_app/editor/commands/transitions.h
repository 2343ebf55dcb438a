#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <utility>

#include "document/document.h"
#include "document/sequence.h"
#include "document/time/rational.h"
#include "document/track.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"

// Transitions on the edit points of the active sequence's tracks.
namespace tavel_app::editor::commands {

// How far from the time nearest_cut looks for a clip edge: 2 seconds.
inline constexpr document::time::Rational kCutSearchWindow = document::time::Rational::integer(2);

// The clip edge nearest the time, at most kCutSearchWindow away, on the unlocked tracks of the kind
// (only those listed, when the list is not empty), as (track id, edge time). Ties go to the
// earlier track, then the earlier clip, then a start before an end.
std::optional<std::pair<uint64_t, document::time::Rational>> nearest_cut(const document::Sequence& sequence,
                                                                         document::time::Rational at,
                                                                         document::TrackKind kind,
                                                                         std::span<const uint64_t> track_ids);

// Puts a new transition of the kind on the edit point `at` of the track, replacing one already
// there. Between two clips it is centred and at most as long as the shorter; at a clip's start
// alone it starts at the cut, at a clip's end alone it ends there, at most as long as that clip.
// Refusals: 8 without an active sequence or the track, 2 for a locked track, 1 when no clip
// starts or ends at `at`, 8 for a negative duration. Answers the transition's id.
std::expected<Edited<uint64_t>, EditError> add_transition_at(const document::Document& document,
                                                             uint64_t track_id, document::time::Rational at,
                                                             document::TransitionKind kind,
                                                             document::time::Rational duration);

// Removes the transition from the first track (video tracks first) that holds one with the id: 8
// without an active sequence or such a track.
std::expected<document::Document, EditError> remove_transition(const document::Document& document,
                                                               uint64_t transition_id);

}  // namespace tavel_app::editor::commands
