/*
 * Turns a frame's stored value count into bytes for the cache's budget.
 */
#include "compositor/cache/render_cache.h"

namespace compositor::cache {

std::uint64_t frame_bytes(const frame::LinearFrame& frame) {
    return static_cast<std::uint64_t>(frame.pixels.size()) * 4;
}

}  // namespace compositor::cache
