#pragma once

#include <cstdint>

namespace tavel_app::editor::commands {

// How a dragged clip edge changes the timeline: trim within the neighbours, ripple the clips after
// it, or stretch the clip's speed.
enum class TrimMode : uint8_t { Trim = 0, Ripple = 1, Stretch = 2 };

}  // namespace tavel_app::editor::commands
