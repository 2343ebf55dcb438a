/*
 * Adapts the still decoders to the picture interface of vector scenes. Both entry points first
 * sniff the format from the bytes and turn any `StillError` into its display text. `decode` then
 * checks the layout of the decoded samples before widening each pixel to floats and rounding it to
 * four bytes.
 */
#include "tavel_app/media/still/vector_pictures/still_picture_decoder.h"

#include <cmath>

#include "tavel_app/media/still/decode/still_decoding.h"

namespace tavel_app::media::still::vector_pictures {

namespace {

uint8_t to_byte(float v) {
    // Written as a negation so that NaN, which fails every comparison, also becomes 0 instead of
    // reaching `lround`.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    // Rounds to nearest, so 0.5 gives 127.5 and then 128. The tests above keep the product within
    // a byte.
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

std::expected<StillFormat, std::string> sniffed(std::span<const uint8_t> bytes) {
    if (auto format = decode::sniff_still_format(bytes))
        return *format;
    return std::unexpected(to_string(StillError::unsupported()));
}

}  // namespace

std::expected<vector::PictureSize, std::string> StillPictureDecoder::read_size(std::span<const uint8_t> bytes) const {
    auto format = sniffed(bytes);
    if (!format)
        return std::unexpected(format.error());
    auto size = decode::read_still_size(bytes, *format, StillLimits{});
    if (!size)
        return std::unexpected(to_string(size.error()));
    return vector::PictureSize{size->width, size->height};
}

std::expected<vector::StraightRgba, std::string> StillPictureDecoder::decode(std::span<const uint8_t> bytes) const {
    auto format = sniffed(bytes);
    if (!format)
        return std::unexpected(format.error());
    auto still = decode::decode_still(bytes, *format, StillLimits{});
    if (!still)
        return std::unexpected(to_string(still.error()));
    const StillPixels& pixels = still->pixels;
    // CMYK and Lab are refused, not converted. This also bounds a pixel at 3 + 1 channels, which
    // is what the four floats of `px` can hold.
    if ((pixels.color != StillColor::Gray && pixels.color != StillColor::Rgb) || pixels.alpha > 1)
        return std::unexpected(to_string(StillError::unsupported()));
    size_t channels = pixels.channels();
    size_t count = size_t{pixels.width} * pixels.height;
    // A mismatch becomes an ordinary error here; otherwise `read_floats` could run past the buffer
    // and end in its fatal check.
    if (pixels.samples.size() != count * channels)
        return std::unexpected(to_string(StillError::damaged("the samples do not match the size")));
    vector::StraightRgba out{pixels.width, pixels.height, std::vector<uint8_t>(count * 4)};
    bool gray = pixels.color == StillColor::Gray;
    float px[4];
    for (size_t i = 0; i < count; ++i) {
        pixels.samples.read_floats(i * channels, px, channels);
        uint8_t* o = out.pixels.data() + i * 4;
        o[0] = to_byte(px[0]);
        o[1] = to_byte(gray ? px[0] : px[1]);
        o[2] = to_byte(gray ? px[0] : px[2]);
        // Alpha follows the colour channels, so it is at index 1 for gray and 3 for RGB. Pictures
        // without it become opaque.
        o[3] = pixels.alpha ? to_byte(px[gray ? 1 : 3]) : 255;
    }
    return out;
}

const StillPictureDecoder& still_picture_decoder() {
    static const StillPictureDecoder decoder;
    return decoder;
}

}  // namespace tavel_app::media::still::vector_pictures
