#pragma once

#include <cstdint>
#include <span>

#include "document/track.h"

namespace tavel_app::ai {

// True when at least one id names no clip on any of the tracks (false for no ids).
bool missing_clip_id(std::span<const std::uint64_t> ids, const document::SharedList<document::Track>& video,
                     const document::SharedList<document::Track>& audio);

}  // namespace tavel_app::ai
