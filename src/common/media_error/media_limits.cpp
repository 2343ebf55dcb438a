/*
 * Accepts or refuses a frame size by its sides and then its pixel count; a value equal to its
 * limit is accepted.
 */
#include "common/media_error/media_limits.h"

#include <fmt/format.h>

namespace common::media_error {

std::expected<void, MediaError> MediaLimits::check_frame_size(uint32_t width, uint32_t height) const {
    if (width == 0 || height == 0) return std::unexpected(MediaError::damaged("a frame has no size"));
    if (width > max_side || height > max_side) {
        return std::unexpected(MediaError::limit(fmt::format("{} x {} is larger than {} px", width, height, max_side)));
    }
    // Widening before multiplying keeps the product exact for any max_side; in 32 bits, 65536 x
    // 65536 would wrap to 0.
    if (uint64_t{width} * uint64_t{height} > max_pixels) {
        return std::unexpected(MediaError::limit(fmt::format("{} x {} has too many pixels", width, height)));
    }
    return {};
}

}  // namespace common::media_error
