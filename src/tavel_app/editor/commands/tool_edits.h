#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include "document/document.h"
#include "document/time/rational.h"
#include "tavel_app/editor/commands/edit_error.h"
#include "tavel_app/editor/commands/edited.h"

// The roll, slip and slide of the timeline's tools. Each edits the first clip listed together with
// the others (its linked clips whose same edit point sits at the same time), all by the same amount,
// only as far as every one of them can go, and in whole frames of the sequence.
namespace tavel_app::editor::commands {

// What a tool did: the time or amount it reached, and whether the limits held it short of the
// one asked for.
struct ToolReach {
    document::time::Rational reached;
    bool held = false;
};

// Moves the cut after each listed clip (each ends where the next clip of its track starts) to the
// time. 8 for a missing clip, 2 for a locked track, 1 when a clip has no next clip at its end, 3
// when the clips leave no common range.
std::expected<Edited<ToolReach>, EditError> roll_cuts(const document::Document& document,
                                                      std::span<const uint64_t> clip_ids,
                                                      document::time::Rational time);

// Shows another part of the sources: each source in moves by the timeline amount at its clip's
// speed, within the media. Pictures keep theirs. 8 for a missing clip, 5 when the first clip shows
// no media, 9 for missing media, 2 for a locked track.
std::expected<Edited<ToolReach>, EditError> slip_clips(const document::Document& document,
                                                       std::span<const uint64_t> clip_ids,
                                                       document::time::Rational amount);

// Moves the clips by the amount between their neighbours, which give and take the time: an adjacent
// clip before ends later or earlier, one after starts with them and shows its source from there.
// Each neighbour keeps a frame. 8 for a missing clip, 2 for a locked track.
std::expected<Edited<ToolReach>, EditError> slide_clips(const document::Document& document,
                                                        std::span<const uint64_t> clip_ids,
                                                        document::time::Rational amount);

}  // namespace tavel_app::editor::commands
