#pragma once

#include <expected>
#include <functional>
#include <memory>

#include "hash/blake3.h"
#include "raster-core/convert/frame_error.h"
#include "raster-core/frame/linear_frame.h"

namespace raster_core::convert {

// A frame moved into a shared, read-only handle together with its 32-byte content id. Copies
// share the pixels. Two frames of one size with the same samples bit for bit have the same id.
struct HashedFrame {
    std::shared_ptr<const frame::LinearFrame> pixels;
    hash::Digest content_hash{};
};

// Shares a four-channel frame with its content id: the BLAKE3 digest of width, height and 4 (each
// 8 bytes little-endian) followed by every sample's float bits, little-endian. Fails with
// NotFourChannels for another channel count, then with TooLarge for a side outside 1 to 16,384.
// The frame is consumed either way. The shared frame is held as a changeable object, so a sole
// holder may later take write access without a copy.
std::expected<HashedFrame, FrameError> content_hash(frame::LinearFrame frame);

// content_hash of the frame that fill_rows(frame, first, end) completes, called on several threads for
// row ranges that do not overlap and together cover every row: each range is hashed right after
// it is written, while it is still in the processor's caches. The same checks, in the same order,
// come before any row is filled.
std::expected<HashedFrame, FrameError> content_hash_while_filling(
    frame::LinearFrame frame, const std::function<void(frame::LinearFrame&, uint64_t first, uint64_t end)>& fill_rows);

// The largest side a hashed frame may have.
inline constexpr uint64_t kMaxFrameSide = 16'384;

}  // namespace raster_core::convert
