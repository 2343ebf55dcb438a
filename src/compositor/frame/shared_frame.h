#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "raster-core/frame/linear_frame.h"

namespace compositor::frame {

using raster_core::frame::LinearFrame;

// A picture held by shared, read-only handle: the caches, the plans and the walk hold frames this
// way. Frames are made as changeable objects (here and by the content hash) so that make_mut may
// hand a sole holder write access without a copy.
using SharedFrame = std::shared_ptr<const LinearFrame>;

SharedFrame share(LinearFrame frame);

// A four-channel frame of width × height with every pixel the colour (premultiplied).
SharedFrame filled(std::uint64_t width, std::uint64_t height, const std::array<float, 4>& colour);

// A transparent four-channel frame of width × height.
SharedFrame transparent(std::uint64_t width, std::uint64_t height);

// A copy of the frame, made row-parallel into recycled storage when there is some.
LinearFrame copy_of(const LinearFrame& frame);

// Write access to the frame's pixels. When another handle shares the frame it is copied first and
// this handle points at the copy, so no other holder (a cache, a plan) ever sees the change.
LinearFrame& make_mut(SharedFrame& frame);

}  // namespace compositor::frame
