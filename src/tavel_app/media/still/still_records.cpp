/*
 * Implements the records that still decoding passes around: sample buffers, metadata blobs and
 * errors. A buffer wraps a variant whose active index is its kind, so the factories pick an index,
 * the typed views test it, and `read_floats` switches on it to bring each precision to float.
 * Library failures enter through `still_error_from_decoder`, which sorts them into `StillError`
 * kinds, and `to_string` turns those into the text a user sees. The functions share no global
 * state.
 */
#include "tavel_app/media/still/still_records.h"

#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "common/fatal.h"

namespace tavel_app::media::still {

const char* format_name(StillFormat format) {
    switch (format) {
        case StillFormat::Png:
            return "PNG";
        case StillFormat::Jpeg:
            return "JPEG";
        case StillFormat::Tiff:
            return "TIFF";
        case StillFormat::WebP:
            return "WebP";
        case StillFormat::Gif:
            return "GIF";
        case StillFormat::Bmp:
            return "BMP";
        case StillFormat::OpenExr:
            return "OpenEXR";
        case StillFormat::Hdr:
            return "HDR";
        case StillFormat::Heif:
            return "HEIF";
        case StillFormat::Psd:
            return "PSD";
    }
    // Each enumerator returns above, so only a value cast from outside the enumeration gets here.
    // With no `default` in the switch, a compiler's switch warning can point out an enumerator
    // added later.
    return "?";
}

unsigned color_channels(StillColor color) {
    switch (color) {
        case StillColor::Gray:
            return 1;
        case StillColor::Rgb:
            return 3;
        case StillColor::Cmyk:
            return 4;
        case StillColor::Lab:
            return 3;
    }
    return 3;
}

SampleBuffer SampleBuffer::u8(std::vector<uint8_t> samples) {
    // The index is spelled out because two alternatives of the variant are both
    // `std::vector<uint16_t>`; from the element type alone, 16-bit integers and half-float bits
    // could not be told apart. The indices 0 to 3 must follow the order of `Kind`, since `kind()`
    // is a plain cast of the index.
    return SampleBuffer(Storage(std::in_place_index<0>, std::move(samples)));
}
SampleBuffer SampleBuffer::u16(std::vector<uint16_t> samples) {
    return SampleBuffer(Storage(std::in_place_index<1>, std::move(samples)));
}
SampleBuffer SampleBuffer::f16(std::vector<uint16_t> bits) {
    return SampleBuffer(Storage(std::in_place_index<2>, std::move(bits)));
}
SampleBuffer SampleBuffer::f32(std::vector<float> samples) {
    return SampleBuffer(Storage(std::in_place_index<3>, std::move(samples)));
}

// The vectors are value-initialised, so every sample starts at 0; for F16 that is the bit pattern
// of +0.0.
SampleBuffer SampleBuffer::zeroed(Kind kind, size_t count) {
    switch (kind) {
        case Kind::U8:
            return u8(std::vector<uint8_t>(count));
        case Kind::U16:
            return u16(std::vector<uint16_t>(count));
        case Kind::F16:
            return f16(std::vector<uint16_t>(count));
        case Kind::F32:
            return f32(std::vector<float>(count));
    }
    // A default buffer holds the variant's first alternative, so this is an empty U8 buffer.
    return {};
}

size_t SampleBuffer::size() const {
    // Counts samples, not bytes or pixels; multiply by `bytes_per_sample()` for the byte length.
    return std::visit([](const auto& v) { return v.size(); }, storage_);
}

size_t SampleBuffer::bytes_per_sample() const {
    switch (kind()) {
        case Kind::U8:
            return 1;
        case Kind::U16:
        case Kind::F16:
            return 2;
        case Kind::F32:
            return 4;
    }
    return 1;
}

std::span<const uint8_t> SampleBuffer::as_u8() const {
    // The index is tested first because `std::get` throws on the wrong alternative. The span
    // points into this buffer's vector, so it must not outlive the buffer or a reassignment of it.
    return storage_.index() == 0 ? std::span<const uint8_t>(std::get<0>(storage_))
                                 : std::span<const uint8_t>();
}
std::span<uint8_t> SampleBuffer::as_u8() {
    return storage_.index() == 0 ? std::span<uint8_t>(std::get<0>(storage_)) : std::span<uint8_t>();
}
std::span<const uint16_t> SampleBuffer::as_u16() const {
    return storage_.index() == 1 ? std::span<const uint16_t>(std::get<1>(storage_))
                                 : std::span<const uint16_t>();
}
std::span<uint16_t> SampleBuffer::as_u16() {
    return storage_.index() == 1 ? std::span<uint16_t>(std::get<1>(storage_)) : std::span<uint16_t>();
}
std::span<const uint16_t> SampleBuffer::as_f16() const {
    // Hands out raw half-float bits, not numbers: 1.0 appears as 0x3C00. A U16 buffer yields an
    // empty span here although its element type is the same.
    return storage_.index() == 2 ? std::span<const uint16_t>(std::get<2>(storage_))
                                 : std::span<const uint16_t>();
}
std::span<uint16_t> SampleBuffer::as_f16() {
    return storage_.index() == 2 ? std::span<uint16_t>(std::get<2>(storage_)) : std::span<uint16_t>();
}
std::span<const float> SampleBuffer::as_f32() const {
    return storage_.index() == 3 ? std::span<const float>(std::get<3>(storage_)) : std::span<const float>();
}
std::span<float> SampleBuffer::as_f32() {
    return storage_.index() == 3 ? std::span<float>(std::get<3>(storage_)) : std::span<float>();
}

namespace {

// IEEE half to single precision, exactly: subnormals, infinities and NaN payloads are kept.
float half_to_float(uint16_t h) {
    uint32_t sign = static_cast<uint32_t>(h & 0x8000u) << 16;
    uint32_t exponent = (h >> 10) & 0x1Fu;
    uint32_t mantissa = h & 0x3FFu;
    uint32_t bits;
    if (exponent == 0x1F) {
        // An all-ones exponent means infinity or NaN and stays all ones in the wider format. The
        // shift by 13 lines up the 10-bit mantissa with the top of the 23-bit one, so 0x7E00
        // becomes 0x7FC00000.
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else if (exponent != 0) {
        // The exponent bias grows from 15 to 127, hence 112. For 0x3C00 the exponent is 15, 15 +
        // 112 = 127, and the result is 1.0.
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        // Only the sign is left, so negative zero stays negative.
        bits = sign;
    } else {
        // A subnormal half is a normal float: shift the mantissa up to its leading one.
        int shift = std::countl_zero(static_cast<uint16_t>(mantissa << 6)) + 1;
        // The mask drops the leading one, which a normal float implies. For 0x0001 the shift is
        // 10, the mantissa becomes 0 and the exponent 113 - 10 = 103, giving 2^-24.
        mantissa = (mantissa << shift) & 0x3FFu;
        bits = sign | (static_cast<uint32_t>(113 - shift) << 23) | (mantissa << 13);
    }
    return std::bit_cast<float>(bits);
}

}  // namespace

void SampleBuffer::read_floats(size_t start, std::span<float> out, size_t count) const {
    // The loops below index unchecked, so the range is settled here. Testing `start` first keeps
    // `size() - start` from wrapping, and subtracting avoids a `start + count` that could
    // overflow: with 8 samples, start 4 and count 5 fail because 5 > 4.
    if (start > size() || count > size() - start || count > out.size()) {
        common::fatal("sample reads stay inside the buffer");
    }
    switch (kind()) {
        case Kind::U8: {
            auto s = as_u8();
            for (size_t i = 0; i < count; ++i) {
                out[i] = static_cast<float>(s[start + i]) / 255.0f;
            }
            break;
        }
        case Kind::U16: {
            auto s = as_u16();
            for (size_t i = 0; i < count; ++i) {
                out[i] = static_cast<float>(s[start + i]) / 65535.0f;
            }
            break;
        }
        case Kind::F16: {
            auto s = as_f16();
            for (size_t i = 0; i < count; ++i) {
                out[i] = half_to_float(s[start + i]);
            }
            break;
        }
        case Kind::F32: {
            auto s = as_f32();
            for (size_t i = 0; i < count; ++i) {
                // Floats are neither scaled nor clamped, so values below 0 or above 1 reach the
                // caller.
                out[i] = s[start + i];
            }
            break;
        }
    }
}

void drop_oversized_metadata(StillMetadata& metadata, uint64_t max_metadata) {
    for (Blob* blob : {&metadata.icc_profile, &metadata.exif, &metadata.xmp, &metadata.iptc}) {
        // The comparison is strict, so a blob of exactly the limit stays. An oversized one becomes
        // absent rather than empty, which keeps it distinct from a blob that is present with no
        // bytes.
        if (blob->has_value() && (*blob)->size() > max_metadata) {
            blob->reset();
        }
    }
}

std::string to_string(const StillError& error) {
    switch (error.kind()) {
        case StillError::Kind::Unsupported:
            return "this kind of image is not supported";
        case StillError::Kind::Damaged:
            return fmt::format("the image is damaged: {}", error.text());
        case StillError::Kind::TooLarge:
            return fmt::format("the image is too large: {}", error.text());
        case StillError::Kind::Write:
            return fmt::format("the image could not be written: {}", error.text());
        case StillError::Kind::NoCodec:
            // For this kind the text is a format name, not a description of what went wrong.
            return fmt::format("this computer cannot read or write {} images", error.text());
    }
    return {};
}

StillError still_error_from_decoder(const DecoderError& error) {
    switch (error.kind) {
        case DecoderError::Kind::Decoding:
        case DecoderError::Kind::Parameter:
        case DecoderError::Kind::Io:
            return StillError::damaged(error.description);
        case DecoderError::Kind::Encoding:
            return StillError::write(error.description);
        case DecoderError::Kind::Limits:
            // The library's description is dropped for a fixed text, so all limit failures compare
            // equal.
            return StillError::too_large("decoder limits");
        case DecoderError::Kind::Unsupported:
            return StillError::unsupported();
    }
    return StillError::unsupported();
}

}  // namespace tavel_app::media::still
