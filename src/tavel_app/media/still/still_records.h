#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tavel_app::media::still {

// The kind of a still file; "unknown" is the absence of a value.
enum class StillFormat : uint8_t { Png, Jpeg, Tiff, WebP, Gif, Bmp, OpenExr, Hdr, Heif, Psd };

// "PNG", "JPEG", "TIFF", "WebP", "GIF", "BMP", "OpenEXR", "HDR", "HEIF", "PSD".
const char* format_name(StillFormat format);

// The bounds of still decoding. The defaults are the values every caller passes.
struct StillLimits {
    // What a file may declare: the picture, a PSD layer and a PSD layer mask.
    uint64_t max_pixels = 2'000'000'000;
    uint64_t max_bytes = 17'179'869'184;
    uint64_t max_layers = 10'000;
    uint64_t max_metadata = 67'108'864;
    uint32_t max_width = 300'000;
    uint32_t max_height = 300'000;
    // What decoding hands back. A picture the file declares larger is shrunk by a whole factor while
    // it is decoded, or refused where its format cannot be read that way, so that no declared size
    // makes the decoder allocate more than this (16,384 × 8,544 RGBA floats at most).
    uint32_t max_decoded_side = 16'384;
    uint64_t max_decoded_pixels = 140'000'000;
};

enum class StillColor : uint8_t { Gray, Rgb, Cmyk, Lab };

// 1 for Gray, 3 for Rgb and Lab, 4 for Cmyk.
unsigned color_channels(StillColor color);

// The samples of a picture in the file's own precision: 8-bit, 16-bit, half-float bits or 32-bit
// float, interleaved per pixel, rows top first, no padding.
class SampleBuffer {
  public:
    enum class Kind : uint8_t { U8, U16, F16, F32 };

    SampleBuffer() = default;
    static SampleBuffer u8(std::vector<uint8_t> samples);
    static SampleBuffer u16(std::vector<uint16_t> samples);
    static SampleBuffer f16(std::vector<uint16_t> bits);
    static SampleBuffer f32(std::vector<float> samples);
    // `count` zero samples of a kind.
    static SampleBuffer zeroed(Kind kind, size_t count);

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    size_t size() const;
    // 1, 2, 2 or 4.
    size_t bytes_per_sample() const;

    // The samples of one kind; empty when the buffer holds another.
    std::span<const uint8_t> as_u8() const;
    std::span<uint8_t> as_u8();
    std::span<const uint16_t> as_u16() const;
    std::span<uint16_t> as_u16();
    std::span<const uint16_t> as_f16() const;
    std::span<uint16_t> as_f16();
    std::span<const float> as_f32() const;
    std::span<float> as_f32();

    // Converts `count` samples (one pixel's channels) from sample index `start` into `out`: 8-bit
    // values over 255, 16-bit over 65,535, half floats widened exactly, floats copied. The caller
    // keeps the range inside the buffer and `out`.
    void read_floats(size_t start, std::span<float> out, size_t count) const;

    bool operator==(const SampleBuffer&) const = default;

  private:
    using Storage =
        std::variant<std::vector<uint8_t>, std::vector<uint16_t>, std::vector<uint16_t>, std::vector<float>>;
    explicit SampleBuffer(Storage storage) : storage_(std::move(storage)) {}
    Storage storage_;
};

// A decoded picture. The sample count is width × height × (colour channels + alpha); samples and
// alpha are as the file holds them (no premultiplication, no colour conversion).
struct StillPixels {
    SampleBuffer samples;
    uint32_t width = 0;
    uint32_t height = 0;
    // Extra (transparency) channels after the colour channels: 0 or 1.
    uint8_t alpha = 0;
    StillColor color = StillColor::Rgb;

    size_t channels() const { return color_channels(color) + alpha; }
    bool operator==(const StillPixels&) const = default;
};

using Blob = std::optional<std::vector<uint8_t>>;

// What a picture file carries besides its pixels.
struct StillMetadata {
    // Horizontal and vertical dots per inch (PSD only).
    std::optional<std::pair<double, double>> resolution;
    Blob icc_profile;
    Blob exif;
    Blob xmp;
    Blob iptc;

    bool operator==(const StillMetadata&) const = default;
};

struct DecodedStill {
    StillMetadata metadata;
    StillPixels pixels;
    StillFormat format = StillFormat::Png;
};

// Removes each of the ICC, EXIF, XMP and IPTC blobs longer than `max_metadata`.
void drop_oversized_metadata(StillMetadata& metadata, uint64_t max_metadata);

// The error of still reading and writing. Its display text is the whole message; it has no cause.
class StillError {
  public:
    enum class Kind : uint8_t { Unsupported, Damaged, TooLarge, Write, NoCodec };

    static StillError unsupported() { return {Kind::Unsupported, {}}; }
    static StillError damaged(std::string text) { return {Kind::Damaged, std::move(text)}; }
    // One of the fixed texts ("more pixels than allowed", ...).
    static StillError too_large(std::string_view text) { return {Kind::TooLarge, std::string(text)}; }
    static StillError write(std::string text) { return {Kind::Write, std::move(text)}; }
    // A format name ("HEIF").
    static StillError no_codec(std::string_view format) { return {Kind::NoCodec, std::string(format)}; }

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    bool operator==(const StillError&) const = default;

  private:
    StillError(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}
    Kind kind_;
    std::string text_;
};

// "this kind of image is not supported", "the image is damaged: {}", "the image is too large: {}",
// "the image could not be written: {}", "this computer cannot read or write {} images".
std::string to_string(const StillError& error);

// The failure of a picture library (the decoders and the PNG encoder), told apart by kind; the
// description is the library's own, starting with the format's name ("PNG: CRC error").
struct DecoderError {
    enum class Kind : uint8_t { Decoding, Encoding, Parameter, Limits, Unsupported, Io };
    Kind kind = Kind::Decoding;
    std::string description;
};

// Decoding, parameter and I/O errors are Damaged with the description, encoding errors Write,
// limits errors TooLarge "decoder limits", unsupported formats or features Unsupported.
StillError still_error_from_decoder(const DecoderError& error);

}  // namespace tavel_app::media::still
