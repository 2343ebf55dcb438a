#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <utility>

#include "document/document.h"
#include "tavel_app/editor/commands/edit_error.h"

namespace tavel_app::editor::commands {

// The range of a clip's volume in dB.
inline constexpr double kMinClipVolumeDb = -60.0;
inline constexpr double kMaxClipVolumeDb = 24.0;

// A clip of the active sequence and the gain in dB to add to its volume.
using ClipGain = std::pair<uint64_t, double>;

// Adds each gain to its clip's volume, in order, clamped to -60..+24 dB: every keyframe that holds
// a number when the volume is animated (the fixed value then stays), else the fixed value (a
// switch counting as 1 or 0, any other kind as 0). An empty list changes nothing. Refusals: 8
// without an active sequence, for a clip not in it or for a gain that is not a number, 2 for a clip
// on a locked track.
std::expected<document::Document, EditError> adjust_clip_volumes(const document::Document& document,
                                                                 std::span<const ClipGain> gains);

}  // namespace tavel_app::editor::commands
