#pragma once

#include <cstdint>
#include <optional>

#include "raster-core/convert/content_hash.h"
#include "raster-core/frame/linear_frame.h"
#include "tavel_app/media/picture/picture.h"
#include "tavel_app/media/still/still_records.h"

namespace tavel_app::media::cache {

// A Bgra8 picture (straight alpha, sRGB) as linear, premultiplied red, green, blue, alpha; rows
// are converted in parallel. Nothing for another format or planes shorter than the picture.
std::optional<raster_core::frame::LinearFrame> bgra8_to_linear(const picture::Picture& picture);

// The same frame shared with its content id; also nothing for a side above the hash's limit. The
// id of a picture whose alphas are all 255 hashes its BGRA bytes (rows packed, each block hashed
// as soon as it is converted), which the floats follow from one to one; any other picture's is
// content_hash of its floats. Either way two pictures get the same id exactly when their frames
// are the same, though an opaque picture's id differs from content_hash of its frame.
std::optional<raster_core::convert::HashedFrame> bgra8_to_hashed(const picture::Picture& picture);

// The same frame and id as bgra8_to_hashed, but for an opaque picture the floats are made only
// when first needed (raster_core::convert::share_to_fill), from the picture's bytes, which the
// frame keeps: a frame an export draws unchanged needs none. A picture that is not opaque is
// converted at once.
std::optional<raster_core::convert::HashedFrame> bgra8_to_deferred(const picture::Picture& picture);

// A decoded gray or RGB still, with or without one alpha channel, as linear, premultiplied red,
// green, blue, alpha no wider than `max_width`. A wider picture is reduced while it is converted,
// by the whole blocks that downscale_picture averages and with its result, so that no full-size
// float frame is ever made. Nothing for other colour layouts, a side outside 1 to 16,384, or
// samples that do not match the size.
std::optional<raster_core::frame::LinearFrame> still_to_linear(const still::StillPixels& pixels,
                                                               uint32_t max_width);

// The width bucket of a still request: the smallest power of two at least `size` and at least 64;
// 64 above 2^31.
uint32_t still_bucket(uint32_t size);

}  // namespace tavel_app::media::cache
