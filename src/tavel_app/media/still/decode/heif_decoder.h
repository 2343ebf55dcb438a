#pragma once

// HEIF through libheif. Internal to this module.

#include <cstdint>
#include <expected>
#include <span>
#include <utility>

#include "tavel_app/media/still/still_records.h"

namespace tavel_app::media::still::decode {

// The primary picture as 16-bit RGBA (alpha 1), turned by the file's own rotation and mirroring.
// Its size is checked with check_still_size and against the decoded bounds (a larger picture is
// refused) before it is decoded, and a grid or overlay picture whose own data gives a side beyond
// the decoded bounds is TooLarge "one side is longer than allowed"; every other failure is NoCodec
// "HEIF".
std::expected<StillPixels, StillError> decode_heif(std::span<const uint8_t> bytes, const StillLimits& limits);

// The primary picture's width and height after the file's own rotation, without decoding it.
std::expected<std::pair<uint32_t, uint32_t>, StillError> read_heif_size(std::span<const uint8_t> bytes,
                                                                        const StillLimits& limits);

}  // namespace tavel_app::media::still::decode
