#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "document/document.h"
#include "document/sequence.h"
#include "document/shared.h"
#include "document/time/rational.h"
#include "document/track.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/trim_mode.h"

namespace tavel_app::editor::commands {

// Moves the start or the end (`end_edge`) of one clip of the active sequence towards the time:
// Trim stays within the clip's source and its neighbours, Ripple moves the later material of the
// unlocked tracks along, Stretch changes the clip's speed so that it plays the same source (its
// speed kept within 0.01 to 100, its length fitted to that speed). No clip becomes shorter than a
// frame. 8 without an active sequence or for a clip on no track, 2 for a clip on a locked track, 3
// when a ripple would push another track's clips across earlier ones, or when a clip shorter than
// a frame cannot take a whole frame without overlapping a neighbour (or starting before 0).
// Answers where the moved edge now lies; for a Ripple start trim, which keeps the start, the
// unchanged start.
std::expected<Edited<document::time::Rational>, EditError> trim_clip_edge(const document::Document& document,
                                                                          uint64_t clip_id, bool end_edge,
                                                                          document::time::Rational requested,
                                                                          TrimMode mode);
// The same edge of several clips (the first one leading) moved together: each is trimmed as above,
// all only as far as the one that can move least, and a Ripple moves the later material once.
std::expected<Edited<document::time::Rational>, EditError> trim_clip_edges(const document::Document& document,
                                                                           std::span<const uint64_t> clip_ids,
                                                                           bool end_edge,
                                                                           document::time::Rational requested,
                                                                           TrimMode mode);

// Gives each listed clip the speed and the length (its start stays) and drops its time remap: 8 at
// the first id on no track (the clips before it are already changed).
EditError set_clip_speeds(document::Sequence& sequence, std::span<const uint64_t> clip_ids, double ratio,
                          bool reverse, bool keep_pitch, document::time::Rational duration);

// The time from t to the start of the clip after this one on its track; none when the clip is on no
// track or the last of its track.
std::optional<document::time::Rational> room_before_next_clip(
    const document::SharedList<document::Track>& video_tracks,
    const document::SharedList<document::Track>& audio_tracks, document::time::Rational t, uint64_t clip_id);

}  // namespace tavel_app::editor::commands
