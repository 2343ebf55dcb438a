#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <vector>

#include "tavel_app/media/still/still_records.h"

namespace tavel_app::export_::still {

using media::still::StillError;
using media::still::StillMetadata;
using media::still::StillPixels;

// The picture as a PNG file's bytes: 8-bit samples stay 8-bit, every other kind becomes 16-bit;
// grey or RGB, with alpha when the picture has it. The ICC profile and the EXIF blob (its
// orientation reset to upright) are embedded when given. Cmyk and Lab are refused.
std::expected<std::vector<uint8_t>, StillError> write_png(const StillPixels& pixels,
                                                          const std::optional<StillMetadata>& metadata = std::nullopt);

}  // namespace tavel_app::export_::still
