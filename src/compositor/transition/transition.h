#pragma once

#include "compositor/model/composition.h"
#include "raster-core/frame/linear_frame.h"

namespace compositor::transition {

using raster_core::frame::LinearFrame;

// A new picture of from's size: the change from "from" to "to" at the progress (not a number as
// 0, clamped to 0..1). Pictures of different sizes give a copy of "from". Never fails.
LinearFrame render_transition(const model::CompositeTransition& transition, const LinearFrame& from,
                              const LinearFrame& to, float progress);

}  // namespace compositor::transition
