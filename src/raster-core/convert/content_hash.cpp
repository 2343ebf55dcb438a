#include "raster-core/convert/content_hash.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

namespace raster_core::convert {

namespace {

void put_u64(hash::Blake3& hasher, uint64_t value) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    hasher.update(std::span<const uint8_t>(bytes, 8));
}

}  // namespace

std::expected<HashedFrame, FrameError> content_hash(frame::LinearFrame frame) {
    if (frame.channels != 4) {
        return std::unexpected(FrameError::not_four_channels());
    }
    if (frame.width < 1 || frame.width > kMaxFrameSide || frame.height < 1 || frame.height > kMaxFrameSide) {
        return std::unexpected(FrameError::too_large(frame.width, frame.height));
    }
    hash::Blake3 hasher;
    put_u64(hasher, frame.width);
    put_u64(hasher, frame.height);
    put_u64(hasher, 4);
    // Staged in pieces so the frame is never copied whole.
    constexpr size_t kPiece = 4096;
    uint8_t staging[kPiece * 4];
    for (size_t start = 0; start < frame.pixels.size(); start += kPiece) {
        const size_t count = std::min(kPiece, frame.pixels.size() - start);
        for (size_t i = 0; i < count; ++i) {
            const uint32_t bits = std::bit_cast<uint32_t>(frame.pixels[start + i]);
            for (int b = 0; b < 4; ++b) {
                staging[i * 4 + b] = static_cast<uint8_t>(bits >> (8 * b));
            }
        }
        hasher.update(std::span<const uint8_t>(staging, count * 4));
    }
    HashedFrame out;
    out.content_hash = hasher.finalize();
    out.pixels = std::make_shared<frame::LinearFrame>(std::move(frame));
    return out;
}

}  // namespace raster_core::convert
