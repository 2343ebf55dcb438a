#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace vector {

struct PictureSize {
    uint64_t width = 0;
    uint64_t height = 0;
};

// A decoded still: straight (not premultiplied) RGBA8, rows from the top.
struct StraightRgba {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The still-picture decoders the canvas decodes embedded pictures with. The media layer implements
// it over its still decoders; messages are the decoders' own texts.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // The size the picture's header declares, without decoding; an error for bytes no decoder
    // recognises.
    virtual std::expected<PictureSize, std::string> read_size(std::span<const uint8_t> bytes) const = 0;
    virtual std::expected<StraightRgba, std::string> decode(std::span<const uint8_t> bytes) const = 0;
};

// A picture ready to paint: premultiplied RGBA8, rows from the top, both sides 1..65,535.
struct DecodedPicture {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> pixels;
};

struct PictureError {
    std::string message;
    std::string context = "image";
};

std::string to_string(const PictureError& error);

inline constexpr uint64_t kMaxPicturePixels = 268'435'456;
inline constexpr uint64_t kMaxPictureSide = 65'535;

// Decodes an embedded picture. Both sides and the pixel count are checked against the limits from
// the header before anything is decoded, and again after decoding; a side of 0 is "empty image".
std::expected<DecodedPicture, PictureError> decode_picture(std::span<const uint8_t> bytes,
                                                           const PictureDecoder& decoder);

}  // namespace vector
