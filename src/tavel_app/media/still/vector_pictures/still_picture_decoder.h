#pragma once

#include "vector/picture.h"

namespace tavel_app::media::still::vector_pictures {

// The pictures embedded in vector scenes, read by the program's still decoders (the one place
// that reads still files): the format by its first bytes, the size from the header, and gray or
// RGB pictures with or without alpha as straight 8-bit RGBA. Messages are the decoders' texts.
class StillPictureDecoder final : public vector::PictureDecoder {
public:
    std::expected<vector::PictureSize, std::string> read_size(std::span<const uint8_t> bytes) const override;
    std::expected<vector::StraightRgba, std::string> decode(std::span<const uint8_t> bytes) const override;
};

// The process's one decoder; it keeps no state.
const StillPictureDecoder& still_picture_decoder();

}  // namespace tavel_app::media::still::vector_pictures
