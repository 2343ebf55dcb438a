#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "document/document.h"
#include "document/sequence.h"
#include "document/time/rational.h"
#include "document/time/time_range.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/id_counter.h"

// Removing clips and time ranges, leaving the gaps or closing them. Locked tracks never lose
// material and never move; markers and captions stay where they are. Every refusal comes before
// the first change.
namespace tavel_app::editor::commands {

// Removes exactly the listed clips (linked clips only when listed) and the transitions left off a
// clip edge: 8 for an empty list or an id on no track, 2 for a clip on a locked track.
EditError remove_clips(document::Sequence& sequence, std::span<const uint64_t> clip_ids);

// remove_clips, then each gap the clips leave (touching and overlapping gaps joined) is closed on
// every unlocked track at once, so that the tracks stay in step; a gap where an unlocked track
// still holds something, or whose later clips cannot move back on one of them, stays open on all
// of them.
EditError ripple_remove_clips(document::Sequence& sequence, std::span<const uint64_t> clip_ids);
// The same, telling the gaps left open into `gaps_left`, earliest first, where they lie afterwards.
EditError ripple_remove_clips_counted(document::Sequence& sequence, std::span<const uint64_t> clip_ids,
                                      std::vector<document::time::TimeRange>& gaps_left);

// Lift: clears the range on every unlocked track, cutting the clips that reach into it (the piece
// after the range takes a fresh id): 6 for a range without length. The In/Out range stays.
EditError remove_range(document::Sequence& sequence, IdCounter& ids, document::time::TimeRange range);

// Extract: remove_range, then the material after the range moves back by its length on every
// unlocked track, and the In/Out range is cleared.
EditError ripple_remove_range(document::Sequence& sequence, IdCounter& ids, document::time::TimeRange range);

// Trim Start (end_side false) or Trim End to Playhead: extracts, from every unlocked track, the part
// of the first clip under the playhead (starting strictly before it) before or after the playhead:
// 8 without an active sequence, 0 without such a clip.
std::expected<document::Document, EditError> ripple_trim_to_playhead(const document::Document& document,
                                                                     document::time::Rational playhead,
                                                                     bool end_side);

// Lift and Extract of 10 s to 11 s of the active sequence, which the self-test runs: 8 without one.
std::expected<document::Document, EditError> lift_range(const document::Document& document);
std::expected<document::Document, EditError> extract_range(const document::Document& document);

}  // namespace tavel_app::editor::commands
