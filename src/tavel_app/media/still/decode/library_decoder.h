#pragma once

// The decoders behind decode_still's library path, one per format. Internal to this module.

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "tavel_app/media/still/downscale.h"
#include "tavel_app/media/still/still_records.h"

namespace tavel_app::media::still::decode {

// What a decoder hands back: 8-bit gray, gray-alpha, RGB or RGBA, the same four at 16 bits, or
// RGB or RGBA as 32-bit floats.
enum class ColorType : uint8_t { L8, La8, Rgb8, Rgba8, L16, La16, Rgb16, Rgba16, Rgb32F, Rgba32F };

unsigned channel_count(ColorType type);
// 1, 2, 3, 4; 2, 4, 6, 8; 12, 16.
unsigned bytes_per_pixel(ColorType type);
bool has_alpha(ColorType type);
bool is_gray(ColorType type);
SampleBuffer::Kind sample_kind(ColorType type);

// A whole decoded picture, possibly shrunk while it was decoded.
struct DecodedSamples {
    uint32_t width = 0;
    uint32_t height = 0;
    SampleBuffer samples;
};

class LibraryDecoder {
  public:
    virtual ~LibraryDecoder() = default;
    // The picture's size and colour type as the file declares them, read without decoding pixels.
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    virtual ColorType color_type() const = 0;
    // Whether decode can shrink the picture while decoding it.
    virtual bool can_shrink() const = 0;
    // The ICC, EXIF, XMP and IPTC blobs the format carries; one that cannot be read is absent.
    virtual StillMetadata metadata() { return {}; }
    // Decodes the picture shrunk by at least `factor` (1: full size) in samples of color_type(),
    // so that it lies within the decoded bounds of the limits.
    virtual std::expected<DecodedSamples, DecoderError> decode(uint32_t factor,
                                                               const StillLimits& limits) = 0;
};

using OpenedDecoder = std::expected<std::unique_ptr<LibraryDecoder>, DecoderError>;

// Each reads the header from bytes held in memory (which outlive the decoder).
OpenedDecoder open_png(std::span<const uint8_t> bytes, const StillLimits& limits);
OpenedDecoder open_jpeg(std::span<const uint8_t> bytes, const StillLimits& limits);
OpenedDecoder open_tiff(std::span<const uint8_t> bytes, const StillLimits& limits);
OpenedDecoder open_webp(std::span<const uint8_t> bytes, const StillLimits& limits);
OpenedDecoder open_gif(std::span<const uint8_t> bytes, const StillLimits& limits);
OpenedDecoder open_bmp(std::span<const uint8_t> bytes, const StillLimits& limits);
OpenedDecoder open_exr(std::span<const uint8_t> bytes, const StillLimits& limits);
OpenedDecoder open_hdr(std::span<const uint8_t> bytes, const StillLimits& limits);

// Helpers for the decoders.
DecoderError decoding_error(const char* format, std::string_view message);
DecoderError limits_error(const char* format, std::string_view message);
DecoderError unsupported_error(const char* format, std::string_view message);

// The most memory a library may take for its own buffers (coefficients, strips, tiles) while it
// decodes a picture within the decoded bounds.
uint64_t library_memory_limit(const StillLimits& limits);

// Collects decoded rows of T into a shrunk picture: the output grows as rows arrive, so a file
// that declares a large picture but holds little data stays small.
template <typename T>
class RowCollector {
  public:
    RowCollector(uint32_t width, uint32_t height, uint32_t channels, uint32_t factor)
        : reducer_(width, height, channels, factor, samples_, channels, 0) {
        samples_.reserve(static_cast<size_t>(reducer_.out_width()) * reducer_.out_height() * channels);
    }
    RowCollector(const RowCollector&) = delete;
    RowCollector& operator=(const RowCollector&) = delete;

    void push_row(const T* row) { reducer_.push_row(row); }
    bool complete() const { return reducer_.complete(); }
    uint32_t out_width() const { return reducer_.out_width(); }
    uint32_t out_height() const { return reducer_.out_height(); }
    // The picture once every row has arrived.
    DecodedSamples finish();

  private:
    std::vector<T> samples_;
    RowReducer<T> reducer_;
};

extern template class RowCollector<uint8_t>;
extern template class RowCollector<uint16_t>;
extern template class RowCollector<float>;

}  // namespace tavel_app::media::still::decode
