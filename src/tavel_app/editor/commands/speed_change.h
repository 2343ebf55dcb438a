#pragma once

#include <cstdint>
#include <expected>

#include "document/document.h"
#include "tavel_app/editor/commands/edit_error.h"

namespace tavel_app::editor::commands {

// The speed factors change_speed accepts; others are taken to the nearer bound.
inline constexpr double kMinSpeedFactor = 0.05;
inline constexpr double kMaxSpeedFactor = 20.0;

// Plays a clip of the active sequence, and the clips linked to it that start with it, at `factor`
// times normal speed (reversed or not, pitch kept or not). They all take the length the clip's
// source needs at that speed, on the sequence's frame grid and at least one frame long; their time
// remap goes. Without ripple the length stops at the nearest next clip on any of their tracks;
// with ripple the material from the clip's old end on moves along on every unlocked track.
// 8 without an active sequence or when the clip is not in it, 2 when one of the clips is on a
// locked track, 3 when a ripple would move clips before 0 or onto earlier clips, or when it would
// lengthen a linked clip into a clip it does not move.
std::expected<document::Document, EditError> change_speed(const document::Document& document,
                                                          uint64_t clip_id, double factor, bool reverse,
                                                          bool keep_pitch, bool ripple);

}  // namespace tavel_app::editor::commands
