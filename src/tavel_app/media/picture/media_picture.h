#pragma once

#include <expected>
#include <memory>
#include <string>

#include "hash/blake3.h"
#include "raster-core/frame/linear_frame.h"

namespace tavel_app::media::picture {

// The media layer's answer to a picture request: shared linear-light, premultiplied pixels with
// four channels, and their content id. Copies share the pixels.
struct MediaPicture {
    std::shared_ptr<const raster_core::frame::LinearFrame> pixels;
    hash::Digest content_hash{};
};

// Shares a frame together with its content id: the BLAKE3 digest of width, height and channel
// count (each 8 bytes little-endian) and then every sample's float bits, little-endian. Fails with
// "frames have four channels" for other channel counts, and with "the picture is too large ({} x
// {} pixels)" for a side outside 1 to 16,384.
std::expected<MediaPicture, std::string> share_with_content_hash(raster_core::frame::LinearFrame frame);

// A frame as 8-bit bytes in the order blue, green, red, alpha, one pixel for each whole pixel the
// samples hold: fewer than four channels show their last sample as grey with alpha 255; four or
// more are un-premultiplied and sRGB-encoded.
std::vector<uint8_t> linear_frame_to_bgra8(const raster_core::frame::LinearFrame& frame);

}  // namespace tavel_app::media::picture
