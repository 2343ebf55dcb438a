/*
 * Turns the bytes of a still file of known format into finished pixels, or only measures the
 * picture. PSD and HEIF have readers of their own; the other formats go through a LibraryDecoder
 * that is opened, checked against the limits, asked for its metadata and then decoded, shrunk by a
 * factor where needed. Sizes are checked before pixels are decoded and again on the result. The
 * helpers on colour types and errors at the top are shared with the format decoders, and failures
 * come back as StillError values.
 */
#include <algorithm>
#include <limits>
#include <new>

#include <fmt/format.h>

#include "tavel_app/media/still/decode/heif_decoder.h"
#include "tavel_app/media/still/decode/library_decoder.h"
#include "tavel_app/media/still/decode/still_decoding.h"
#include "tavel_app/media/still/finish_still.h"
#include "tavel_app/media/still/psd/psd_reader.h"

namespace tavel_app::media::still::decode {

unsigned channel_count(ColorType type) {
    switch (type) {
        case ColorType::L8:
        case ColorType::L16:
            return 1;
        case ColorType::La8:
        case ColorType::La16:
            return 2;
        case ColorType::Rgb8:
        case ColorType::Rgb16:
        case ColorType::Rgb32F:
            return 3;
        case ColorType::Rgba8:
        case ColorType::Rgba16:
        case ColorType::Rgba32F:
            return 4;
    }
    // Reached only by a value outside the enumeration.
    return 4;
}

SampleBuffer::Kind sample_kind(ColorType type) {
    switch (type) {
        case ColorType::L8:
        case ColorType::La8:
        case ColorType::Rgb8:
        case ColorType::Rgba8:
            return SampleBuffer::Kind::U8;
        case ColorType::L16:
        case ColorType::La16:
        case ColorType::Rgb16:
        case ColorType::Rgba16:
            return SampleBuffer::Kind::U16;
        case ColorType::Rgb32F:
        case ColorType::Rgba32F:
            return SampleBuffer::Kind::F32;
    }
    return SampleBuffer::Kind::U8;
}

// Size of one pixel as decoded: Rgb16 takes 2 * 3 = 6 bytes, Rgba32F takes 4 * 4 = 16.
unsigned bytes_per_pixel(ColorType type) {
    unsigned sample = sample_kind(type) == SampleBuffer::Kind::U8    ? 1
                      : sample_kind(type) == SampleBuffer::Kind::U16 ? 2
                                                                     : 4;
    return sample * channel_count(type);
}

// Two channels are gray with alpha and four are colour with alpha, so the count alone decides.
bool has_alpha(ColorType type) {
    return channel_count(type) == 2 || channel_count(type) == 4;
}
bool is_gray(ColorType type) {
    return channel_count(type) <= 2;
}

// The format's name goes in front, as in "BMP: the file ends early"; tests compare these texts.
DecoderError decoding_error(const char* format, std::string_view message) {
    return {DecoderError::Kind::Decoding, fmt::format("{}: {}", format, message)};
}
DecoderError limits_error(const char* format, std::string_view message) {
    return {DecoderError::Kind::Limits, fmt::format("{}: {}", format, message)};
}
DecoderError unsupported_error(const char* format, std::string_view message) {
    return {DecoderError::Kind::Unsupported, fmt::format("{}: {}", format, message)};
}

// Eight bytes for each decoded pixel, but never more than max_bytes: a bound of 1,000,000 pixels
// gives at most 8,000,000 bytes. A product that would overflow counts as the largest number, so
// that max_bytes decides.
uint64_t library_memory_limit(const StillLimits& limits) {
    // About what the library needs for a picture at the decoded bounds: JPEG coefficients take 6
    // bytes a pixel for three components at full size.
    uint64_t decoded = limits.max_decoded_pixels > std::numeric_limits<uint64_t>::max() / 8
                           ? std::numeric_limits<uint64_t>::max()
                           : limits.max_decoded_pixels * 8;
    return std::min(limits.max_bytes, decoded);
}

// Moves the collected samples out, so it is to be called once, after the last row. The size is the
// reduced one, not the size of the rows pushed.
template <typename T>
DecodedSamples RowCollector<T>::finish() {
    DecodedSamples out;
    out.width = reducer_.out_width();
    out.height = reducer_.out_height();
    if constexpr (std::is_same_v<T, uint8_t>) {
        out.samples = SampleBuffer::u8(std::move(samples_));
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        out.samples = SampleBuffer::u16(std::move(samples_));
    } else {
        out.samples = SampleBuffer::f32(std::move(samples_));
    }
    return out;
}

// The body of finish is in this file, so other files can link to it only for the three sample
// types named here.
template class RowCollector<uint8_t>;
template class RowCollector<uint16_t>;
template class RowCollector<float>;

namespace {

// An overflowing product becomes the largest number, so it fails a comparison with a limit instead
// of wrapping to a small value that passes.
uint64_t saturating_mul(uint64_t a, uint64_t b) {
    uint64_t out;
    return __builtin_mul_overflow(a, b, &out) ? std::numeric_limits<uint64_t>::max() : out;
}

// The size checks of the library path, with the memory check at `bytes_per_pixel`.
std::expected<void, StillError> check_size(uint32_t width, uint32_t height, uint64_t bytes_per_pixel,
                                           const StillLimits& limits) {
    // The order of the checks decides which message a picture gets when it breaks several limits.
    if (width == 0 || height == 0) {
        return std::unexpected(StillError::damaged("the image has no pixels"));
    }
    if (width > limits.max_width || height > limits.max_height) {
        return std::unexpected(StillError::too_large("one side is longer than allowed"));
    }
    // Widened first, since two 32-bit sides can overflow a 32-bit product.
    uint64_t pixels = uint64_t{width} * height;
    if (pixels > limits.max_pixels) {
        return std::unexpected(StillError::too_large("more pixels than allowed"));
    }
    if (saturating_mul(pixels, bytes_per_pixel) > limits.max_bytes) {
        return std::unexpected(StillError::too_large("decoded pixels exceed the memory limit"));
    }
    return {};
}

// The refusal of a picture beyond the decoded bounds that its decoder cannot shrink.
StillError beyond_decoded_bounds(uint32_t width, uint32_t height, const StillLimits& limits) {
    // The side is named first when both bounds are broken.
    if (width > limits.max_decoded_side || height > limits.max_decoded_side) {
        return StillError::too_large("one side is longer than allowed");
    }
    return StillError::too_large("more pixels than allowed");
}

OpenedDecoder open_library(std::span<const uint8_t> bytes, StillFormat format, const StillLimits& limits) {
    switch (format) {
        case StillFormat::Png:
            return open_png(bytes, limits);
        case StillFormat::Jpeg:
            return open_jpeg(bytes, limits);
        case StillFormat::Tiff:
            return open_tiff(bytes, limits);
        case StillFormat::WebP:
            return open_webp(bytes, limits);
        case StillFormat::Gif:
            return open_gif(bytes, limits);
        case StillFormat::Bmp:
            return open_bmp(bytes, limits);
        case StillFormat::OpenExr:
            return open_exr(bytes, limits);
        case StillFormat::Hdr:
            return open_hdr(bytes, limits);
        // These two never get a LibraryDecoder; decode_still and read_still_size send them to
        // their own readers.
        case StillFormat::Heif:
        case StillFormat::Psd:
            break;
    }
    return std::unexpected(DecoderError{DecoderError::Kind::Unsupported, format_name(format)});
}

std::expected<DecodedStill, StillError> decode_with_library(std::span<const uint8_t> bytes,
                                                            StillFormat format, const StillLimits& limits) {
    auto decoder = open_library(bytes, format, limits);
    if (!decoder) {
        return std::unexpected(still_error_from_decoder(decoder.error()));
    }
    LibraryDecoder& d = **decoder;
    uint32_t width = d.width(), height = d.height();
    ColorType type = d.color_type();
    // Tests the declared size at full scale, even for a picture that will be shrunk, and does so
    // before metadata or pixels are asked for.
    if (auto ok = check_size(width, height, bytes_per_pixel(type), limits); !ok) {
        return std::unexpected(ok.error());
    }
    StillMetadata metadata = d.metadata();
    drop_oversized_metadata(metadata, limits.max_metadata);
    // A factor of 1 keeps the full size. A decoder that cannot shrink must be refused here,
    // because it may ignore the factor and fill a full-size buffer.
    uint32_t factor = decoding_factor(width, height, limits);
    if (factor > 1 && !d.can_shrink()) {
        return std::unexpected(beyond_decoded_bounds(width, height, limits));
    }
    auto decoded = d.decode(factor, limits);
    if (!decoded) {
        return std::unexpected(still_error_from_decoder(decoded.error()));
    }
    unsigned channels = channel_count(type);
    // The samples must have the type and number that color_type and the returned size promise: a
    // 32 × 24 Rgb8 picture needs 2,304 of them.
    if (decoded->samples.kind() != sample_kind(type) ||
        decoded->samples.size() != uint64_t{decoded->width} * decoded->height * channels) {
        return std::unexpected(StillError::damaged(
            fmt::format("{}: the decoded picture does not match its size", format_name(format))));
    }
    // The factor was worked out from the declared size; this tests the size that really came out.
    if (!fits_decoded(decoded->width, decoded->height, limits)) {
        return std::unexpected(beyond_decoded_bounds(decoded->width, decoded->height, limits));
    }
    if (auto ok = check_size(decoded->width, decoded->height, 4, limits); !ok) {
        return std::unexpected(ok.error());
    }
    StillPixels pixels;
    pixels.samples = std::move(decoded->samples);
    pixels.width = decoded->width;
    pixels.height = decoded->height;
    // The number of alpha channels, not a flag for transparent pixels.
    pixels.alpha = has_alpha(type) ? 1 : 0;
    pixels.color = is_gray(type) ? StillColor::Gray : StillColor::Rgb;
    return finish_still(std::move(pixels), std::move(metadata), format);
}

}  // namespace

std::expected<void, StillError> check_still_size(uint32_t width, uint32_t height, const StillLimits& limits) {
    // Counts eight bytes a pixel, as for four 16-bit channels: a 10 × 10 picture needs 800 bytes.
    return check_size(width, height, 8, limits);
}

std::expected<DecodedStill, StillError> decode_still(std::span<const uint8_t> bytes, StillFormat format,
                                                     const StillLimits& limits) {
    // Every buffer is within the limits before it is made, but memory may still run out; that
    // is this picture's failure, not the caller's.
    try {
        switch (format) {
            case StillFormat::Psd:
                return psd::decode_psd(bytes, limits);
            case StillFormat::Heif: {
                auto pixels = decode_heif(bytes, limits);
                if (!pixels) {
                    return std::unexpected(pixels.error());
                }
                // HEIF pixels are finished with empty metadata.
                return finish_still(std::move(*pixels), {}, StillFormat::Heif);
            }
            default:
                return decode_with_library(bytes, format, limits);
        }
    } catch (const std::bad_alloc&) {
        // Gives the same error as the memory check in check_size, so callers need not tell the two
        // apart.
        return std::unexpected(StillError::too_large("decoded pixels exceed the memory limit"));
    }
}

// Opens the file but decodes no pixels. Only the sides are checked, not the pixel count or the
// memory, so a size given here does not promise that decode_still will succeed.
std::expected<StillSize, StillError> read_still_size(std::span<const uint8_t> bytes, StillFormat format,
                                                     const StillLimits& limits) {
    StillSize size;
    if (format == StillFormat::Psd) {
        auto header = psd::read_psd_header(bytes);
        if (!header) {
            return std::unexpected(header.error());
        }
        size = {header->width, header->height};
    } else if (format == StillFormat::Heif) {
        auto heif = read_heif_size(bytes, limits);
        if (!heif) {
            return std::unexpected(heif.error());
        }
        size = {heif->first, heif->second};
    } else {
        auto decoder = open_library(bytes, format, limits);
        if (!decoder) {
            return std::unexpected(still_error_from_decoder(decoder.error()));
        }
        size = {(*decoder)->width(), (*decoder)->height()};
        // Measured as drawn: the metadata decode_still would turn the picture by.
        StillMetadata metadata = (*decoder)->metadata();
        // Must drop the same blobs as decode_with_library, or a turn could be counted here that
        // the decoded picture does not get.
        drop_oversized_metadata(metadata, limits.max_metadata);
        // Orientations 5 to 8 include a quarter turn: a 64 × 48 file with orientation 6 is drawn
        // 48 × 64.
        if (auto orientation = finishing_orientation(metadata); orientation && *orientation >= 5) {
            std::swap(size.width, size.height);
        }
    }
    if (size.width > limits.max_width || size.height > limits.max_height) {
        return std::unexpected(StillError::too_large("one side is longer than allowed"));
    }
    return size;
}

}  // namespace tavel_app::media::still::decode
