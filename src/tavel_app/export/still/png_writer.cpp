/*
 * Encodes a picture as PNG bytes in memory through libpng. write_png refuses unfit pictures, has
 * png_rows lay the samples out as PNG stores them, and gives libpng pointers into that buffer.
 * Output and error text come back through callbacks that share one Writing. Errors leave libpng by
 * a long jump, so setjmp runs before the calls that set up and write the picture, and the vectors
 * those calls use are built ahead of it.
 */
#include "tavel_app/export/still/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <string>

#include "tavel_app/media/still/exif.h"

namespace tavel_app::export_::still {
namespace {

using media::still::DecoderError;
using media::still::SampleBuffer;
using media::still::StillColor;

struct Writing {
    std::vector<uint8_t> bytes;
    std::string error;
};

void on_error(png_structp png, png_const_charp message) {
    auto* writing = static_cast<Writing*>(png_get_error_ptr(png));
    writing->error = std::string("PNG: ") + message;
    // libpng requires that an error handler never returns. The text is stored first, and its
    // temporary strings are gone by the end of that statement, so the jump skips no destructor.
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
    auto* writing = static_cast<Writing*>(png_get_io_ptr(png));
    writing->bytes.insert(writing->bytes.end(), data, data + length);
}

void on_flush(png_structp) {}

// The added half makes the truncating cast round to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t to_u8(float v) {
    return static_cast<uint8_t>(std::clamp(v * 255.0f + 0.5f, 0.0f, 255.0f));
}

uint16_t to_u16(float v) {
    float scaled = v * 65535.0f + 0.5f;
    // Written as a negated test because every comparison with NaN is false; `scaled <= 0.0f` would
    // let NaN through to the cast, which is undefined for it.
    if (!(scaled > 0.0f))
        return 0;  // NaN and negatives
    return scaled >= 65535.0f ? 65535 : static_cast<uint16_t>(scaled);
}

// The rows in PNG order: samples as floats, then 8 bits or 16 bits big-endian.
std::vector<uint8_t> png_rows(const StillPixels& pixels, bool sixteen) {
    const size_t channels = pixels.channels();
    const size_t count = size_t{pixels.width} * pixels.height;
    std::vector<uint8_t> out(count * channels * (sixteen ? 2 : 1));
    std::vector<float> values(channels);
    for (size_t i = 0; i < count; ++i) {
        pixels.samples.read_floats(i * channels, values, channels);
        for (size_t c = 0; c < channels; ++c) {
            if (sixteen) {
                uint16_t v = to_u16(values[c]);
                // High byte first, as PNG requires. With 4 channels, channel 2 of pixel 1 is
                // sample 6 and fills bytes 12 and 13.
                out[(i * channels + c) * 2] = static_cast<uint8_t>(v >> 8);
                out[(i * channels + c) * 2 + 1] = static_cast<uint8_t>(v);
            } else {
                out[i * channels + c] = to_u8(values[c]);
            }
        }
    }
    return out;
}

}  // namespace

std::expected<std::vector<uint8_t>, StillError> write_png(const StillPixels& pixels,
                                                          const std::optional<StillMetadata>& metadata) {
    if (pixels.color != StillColor::Gray && pixels.color != StillColor::Rgb)
        return std::unexpected(StillError::write("convert the image to RGB or grayscale first"));
    const bool sixteen = pixels.samples.kind() != SampleBuffer::Kind::U8;
    const size_t channels = pixels.channels();
    // png_rows reads width x height x channels samples on trust, so a short buffer has to be
    // caught before it runs.
    if (pixels.samples.size() < size_t{pixels.width} * pixels.height * channels)
        return std::unexpected(StillError::write("the picture holds fewer samples than its size"));
    int color_type = pixels.color == StillColor::Gray ? (pixels.alpha ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY)
                                                      : (pixels.alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB);
    std::vector<uint8_t> rows = png_rows(pixels, sixteen);
    const size_t stride = size_t{pixels.width} * channels * (sixteen ? 2 : 1);
    // The pointers refer into `rows`, which must be neither resized nor destroyed until
    // png_write_png has returned.
    std::vector<png_bytep> row_pointers(pixels.height);
    for (uint32_t y = 0; y < pixels.height; ++y)
        row_pointers[y] = rows.data() + y * stride;
    std::vector<uint8_t> exif;
    if (metadata && metadata->exif)
        exif = media::still::reset_exif_orientation(*metadata->exif);

    Writing writing;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writing, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Nothing can jump yet, so creation failures show as null. If just the info struct failed, the
    // write struct still has to be freed.
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return std::unexpected(media::still::still_error_from_decoder({DecoderError::Kind::Encoding, "PNG: out of memory"}));
    }
    // Gives 0 on the first pass and 1 when on_error jumps back here. `png` and `info` are not
    // changed after this point, so both still hold good values for the cleanup.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::unexpected(media::still::still_error_from_decoder({DecoderError::Kind::Encoding, writing.error}));
    }
    png_set_write_fn(png, &writing, on_write, on_flush);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    // libpng rejects a zero width or height here, which ends in the error branch above.
    png_set_IHDR(png, info, pixels.width, pixels.height, sixteen ? 16 : 8, color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (metadata && metadata->icc_profile && !metadata->icc_profile->empty())
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, metadata->icc_profile->data(),
                     static_cast<png_uint_32>(metadata->icc_profile->size()));
    if (!exif.empty())
        png_set_eXIf_1(png, info, static_cast<png_uint_32>(exif.size()), exif.data());
    png_set_rows(png, info, row_pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::move(writing.bytes);
}

}  // namespace tavel_app::export_::still
