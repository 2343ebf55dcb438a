/*
 * Wraps a float frame as an immutable shared picture identified by a BLAKE3 hash of its dimensions
 * and samples, and separately encodes float frames as BGRA bytes. The two public functions don't
 * call each other and keep no state between calls. Hashing reports unsupported shapes as an error
 * string, while the encoder accepts other channel counts.
 */
#include "tavel_app/media/picture/media_picture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

namespace tavel_app::media::picture {

namespace {

// Emits the low byte first by shifting, so the hashed bytes don't depend on the host's byte order.
void put_u64(hash::Blake3& hasher, uint64_t value) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    hasher.update(std::span<const uint8_t>(bytes, 8));
}

// Rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. NaN passes through the clamp, so it is mapped to
// 0 before the cast, which would be undefined for it.
uint8_t unit_byte(float value) {
    float v = std::clamp(value * 255.0f + 0.5f, 0.0f, 255.0f);
    return std::isnan(v) ? 0 : static_cast<uint8_t>(v);
}

}  // namespace

std::expected<MediaPicture, std::string> share_with_content_hash(raster_core::frame::LinearFrame frame) {
    if (frame.channels != 4) {
        return std::unexpected("frames have four channels");
    }
    if (frame.width < 1 || frame.width > 16'384 || frame.height < 1 || frame.height > 16'384) {
        return std::unexpected(
            fmt::format("the picture is too large ({} x {} pixels)", frame.width, frame.height));
    }
    hash::Blake3 hasher;
    // Dimensions go in first so that equal samples arranged as 2 x 8 and 4 x 4 get different ids.
    put_u64(hasher, frame.width);
    put_u64(hasher, frame.height);
    put_u64(hasher, frame.channels);
    constexpr size_t kPiece = 4096;
    uint8_t staging[kPiece * 4];
    for (size_t start = 0; start < frame.pixels.size(); start += kPiece) {
        size_t count = std::min(kPiece, frame.pixels.size() - start);
        for (size_t i = 0; i < count; ++i) {
            // Hashes exact bit patterns, so 0.0 and -0.0 count as different content.
            uint32_t bits = std::bit_cast<uint32_t>(frame.pixels[start + i]);
            for (int b = 0; b < 4; ++b) {
                staging[i * 4 + b] = static_cast<uint8_t>(bits >> (8 * b));
            }
        }
        hasher.update(std::span<const uint8_t>(staging, count * 4));
    }
    MediaPicture picture;
    picture.content_hash = hasher.finalize();
    // The move must follow the hashing loop, which reads the samples from frame.
    picture.pixels = std::make_shared<const raster_core::frame::LinearFrame>(std::move(frame));
    return picture;
}

std::vector<uint8_t> linear_frame_to_bgra8(const raster_core::frame::LinearFrame& frame) {
    std::vector<uint8_t> out;
    size_t channels = static_cast<size_t>(frame.channels);
    if (channels == 0) {
        return out;
    }
    // Rounds down, dropping an incomplete trailing pixel.
    size_t pixels = frame.pixels.size() / channels;
    out.resize(pixels * 4);
    for (size_t p = 0; p < pixels; ++p) {
        const float* s = &frame.pixels[p * channels];
        uint8_t* d = &out[p * 4];
        // With one to three channels, the last one becomes an opaque grey, scaled linearly without
        // the sRGB curve.
        if (channels < 4) {
            uint8_t v = unit_byte(std::clamp(s[channels - 1], 0.0f, 1.0f));
            d[0] = d[1] = d[2] = v;
            d[3] = 255;
            continue;
        }
        float a = std::clamp(s[channels - 1], 0.0f, 1.0f);
        // Written as a negation so NaN alpha also lands here, avoiding the division.
        if (!(a > 0.0f)) {
            d[0] = d[1] = d[2] = 0;
        } else {
            for (int c = 0; c < 3; ++c) {
                // Undoes premultiplication before the sRGB curve: colour 0.25 at alpha 0.5 becomes
                // 0.5, then byte 188.
                float v = std::clamp(s[c] / a, 0.0f, 1.0f);
                float e = v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 0.41666666f) - 0.055f;
                d[2 - c] = unit_byte(e);
            }
        }
        d[3] = unit_byte(a);
    }
    return out;
}

}  // namespace tavel_app::media::picture
