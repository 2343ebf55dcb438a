#pragma once

#include <expected>
#include <memory>

#include "compositor/animation/compositor_error.h"
#include "hash/blake3.h"
#include "raster-core/frame/linear_frame.h"

namespace raster_core::convert {

// A frame moved into a shared, read-only handle together with its 32-byte content id. Copies
// share the pixels. Two frames of one size with the same samples bit for bit have the same id.
struct HashedFrame {
    std::shared_ptr<const frame::LinearFrame> pixels;
    hash::Digest content_hash{};
};

// Shares a four-channel frame with its content id: the BLAKE3 digest of width, height and 4 (each
// 8 bytes little-endian) followed by every sample's float bits, little-endian. Fails with Invalid
// "frames have four channels" for another channel count, then with TooLarge for a side outside
// 1 to 16,384. The frame is consumed either way.
std::expected<HashedFrame, compositor::animation::CompositorError> content_hash(frame::LinearFrame frame);

// The largest side a hashed frame may have.
inline constexpr uint64_t kMaxFrameSide = 16'384;

}  // namespace raster_core::convert
