/*
 * Applies the EXIF orientation to decoded pixels and brings the stored tag into line, so that both
 * leave together in one DecodedStill.
 */
#include "tavel_app/media/still/finish_still.h"

#include "tavel_app/media/still/exif.h"

namespace tavel_app::media::still {

std::optional<uint16_t> finishing_orientation(const StillMetadata& metadata) {
    if (!metadata.exif) {
        return std::nullopt;
    }
    auto orientation = read_exif_orientation(*metadata.exif);
    // read_exif_orientation passes on whatever number is stored, such as 0 or 9, so the range is
    // checked here.
    if (orientation && *orientation >= 1 && *orientation <= 8) {
        return orientation;
    }
    return std::nullopt;
}

DecodedStill finish_still(StillPixels pixels, StillMetadata metadata, StillFormat format) {
    if (auto orientation = finishing_orientation(metadata)) {
        pixels = apply_orientation(std::move(pixels), *orientation);
        if (*orientation != 1) {
            metadata.exif = reset_exif_orientation(*metadata.exif);
        }
    }
    return DecodedStill{std::move(metadata), std::move(pixels), format};
}

}  // namespace tavel_app::media::still
