#pragma once

#include <cstdint>
#include <optional>

#include "tavel_app/media/still/still_records.h"

namespace tavel_app::media::still {

// The last step of decoding a library or HEIF picture: turns the pixels upright by the EXIF
// orientation of IFD0 (1 to 8) and, when they were turned, keeps the EXIF blob with its
// orientation reset to 1 so that no later reader turns them again. A missing, damaged or foreign
// EXIF blob leaves the picture as decoded. Never fails.
DecodedStill finish_still(StillPixels pixels, StillMetadata metadata, StillFormat format);

// The orientation finish_still turns a picture with these metadata by: IFD0's, when it is 1 to 8.
std::optional<uint16_t> finishing_orientation(const StillMetadata& metadata);

}  // namespace tavel_app::media::still
