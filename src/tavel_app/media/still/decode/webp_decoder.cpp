// WebP through libwebp: stills decode straight into our buffer, scaled by libwebp itself when the
// picture is beyond the decoded bounds; animations give their first frame on the full canvas.
// Metadata chunks come from the demuxer.

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "tavel_app/media/still/decode/library_decoder.h"

namespace tavel_app::media::still::decode {

namespace {

constexpr const char* kFormat = "WebP";

// A status outside the listed values leaves the switch and gives "unknown error".
const char* status_text(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OK:
            return "no error";
        case VP8_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        case VP8_STATUS_INVALID_PARAM:
            return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR:
            return "bitstream error";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "unsupported feature";
        case VP8_STATUS_SUSPENDED:
            return "suspended";
        case VP8_STATUS_USER_ABORT:
            return "aborted";
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "not enough data";
    }
    return "unknown error";
}

// Lack of memory and unsupported features keep their own error kinds; the other statuses, cut-off
// data among them, count as decoding errors.
DecoderError status_error(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return limits_error(kFormat, status_text(status));
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return unsupported_error(kFormat, status_text(status));
        default:
            return decoding_error(kFormat, status_text(status));
    }
}

// Keeps a view of the file, not a copy, so the bytes must outlive the decoder; metadata and decode
// each parse them afresh. open comes first, because the size and both flags that steer decode are
// set there.
class WebpDecoder final : public LibraryDecoder {
  public:
    explicit WebpDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::expected<void, DecoderError> open() {
        WebPBitstreamFeatures features;
        // Reads the header without decoding pixels; for an animation the size is that of the
        // canvas.
        VP8StatusCode status = WebPGetFeatures(bytes_.data(), bytes_.size(), &features);
        if (status != VP8_STATUS_OK) {
            return std::unexpected(status_error(status));
        }
        animated_ = features.has_animation != 0;
        // The animation decoder returns an RGBA canvas, so alpha_ is set for animations even when
        // the header reports none. color_type then agrees with the four channels of first_frame.
        alpha_ = features.has_alpha != 0 || animated_;
        width_ = static_cast<uint32_t>(features.width);
        height_ = static_cast<uint32_t>(features.height);
        return {};
    }

    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    ColorType color_type() const override { return alpha_ ? ColorType::Rgba8 : ColorType::Rgb8; }
    // first_frame takes no factor and returns the full canvas, so shrinking is offered for stills
    // alone.
    bool can_shrink() const override { return !animated_; }

    StillMetadata metadata() override {
        StillMetadata m;
        WebPData data{bytes_.data(), bytes_.size()};
        WebPDemuxer* demux = WebPDemux(&data);
        // Metadata is optional: a container the demuxer cannot parse gives empty metadata, not a
        // failed picture.
        if (!demux) {
            return m;
        }
        // The iterator points at bytes it does not own for the caller, so they are copied before
        // it is released. The 1 asks for the first chunk with that id, and a missing chunk leaves
        // out at its default.
        auto chunk = [&](const char* id) -> Blob {
            WebPChunkIterator it;
            Blob out;
            if (WebPDemuxGetChunk(demux, id, 1, &it)) {
                out = std::vector<uint8_t>(it.chunk.bytes, it.chunk.bytes + it.chunk.size);
                WebPDemuxReleaseChunkIterator(&it);
            }
            return out;
        };
        m.icc_profile = chunk("ICCP");
        m.exif = chunk("EXIF");
        // Chunk ids have four characters, hence the space after XMP.
        m.xmp = chunk("XMP ");
        WebPDemuxDelete(demux);
        return m;
    }

    std::expected<DecodedSamples, DecoderError> decode(uint32_t factor, const StillLimits&) override {
        if (animated_) {
            return first_frame();
        }
        // Sides round up: 1001 by 500 at factor 4 gives 251 by 125, which takes 94125 bytes at
        // three channels.
        uint32_t w = reduced_side(width_, factor), h = reduced_side(height_, factor);
        unsigned channels = alpha_ ? 4 : 3;
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * channels);
        WebPDecoderConfig config;
        // Fails when the header used for building and the linked library have incompatible
        // interfaces.
        if (!WebPInitDecoderConfig(&config)) {
            return std::unexpected(decoding_error(kFormat, "the library does not match its header"));
        }
        // Both scaled sides are given, so that the output has exactly the w by h shape of the
        // buffer.
        if (factor > 1) {
            config.options.use_scaling = 1;
            config.options.scaled_width = static_cast<int>(w);
            config.options.scaled_height = static_cast<int>(h);
        }
        config.output.colorspace = alpha_ ? MODE_RGBA : MODE_RGB;
        // Makes libwebp write into pixels instead of allocating. The stride and size tell it how
        // much room there is, so they must follow w, h and channels.
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = pixels.data();
        config.output.u.RGBA.stride = static_cast<int>(w * channels);
        config.output.u.RGBA.size = pixels.size();
        VP8StatusCode status = WebPDecode(bytes_.data(), bytes_.size(), &config);
        // Called before the status check so that it runs on failure too. It does not free external
        // memory, so pixels stays valid.
        WebPFreeDecBuffer(&config.output);
        if (status != VP8_STATUS_OK) {
            return std::unexpected(status_error(status));
        }
        return DecodedSamples{w, h, SampleBuffer::u8(std::move(pixels))};
    }

  private:
    // Decodes one frame and stops; the canvas already has that frame placed on it at full size.
    std::expected<DecodedSamples, DecoderError> first_frame() {
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options)) {
            return std::unexpected(decoding_error(kFormat, "the library does not match its header"));
        }
        options.color_mode = MODE_RGBA;
        options.use_threads = 0;
        WebPData data{bytes_.data(), bytes_.size()};
        WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
        if (!decoder) {
            return std::unexpected(decoding_error(kFormat, "the animation cannot be read"));
        }
        WebPAnimInfo info;
        uint8_t* canvas = nullptr;
        int timestamp = 0;
        // Starts out as the failure and is replaced only when every check below passes, so both
        // outcomes share the one exit that deletes the decoder.
        std::expected<DecodedSamples, DecoderError> out =
            std::unexpected(decoding_error(kFormat, "the animation has no frame"));
        // The checks run from left to right: the canvas must have the size read by open before a
        // frame is decoded, because the copy below takes its length from width_ and height_.
        if (WebPAnimDecoderGetInfo(decoder, &info) && info.canvas_width == width_ &&
            info.canvas_height == height_ && WebPAnimDecoderGetNext(decoder, &canvas, &timestamp) && canvas) {
            size_t n = static_cast<size_t>(width_) * height_ * 4;
            // The canvas belongs to the animation decoder, so it is copied before the decoder is
            // deleted.
            out = DecodedSamples{width_, height_, SampleBuffer::u8(std::vector<uint8_t>(canvas, canvas + n))};
        }
        WebPAnimDecoderDelete(decoder);
        return out;
    }

    std::span<const uint8_t> bytes_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool alpha_ = false;
    bool animated_ = false;
};

}  // namespace

// The decoder is returned only after open has succeeded; on failure it is destroyed here and the
// error passed on.
OpenedDecoder open_webp(std::span<const uint8_t> bytes, const StillLimits&) {
    auto decoder = std::make_unique<WebpDecoder>(bytes);
    if (auto ok = decoder->open(); !ok) {
        return std::unexpected(ok.error());
    }
    return decoder;
}

}  // namespace tavel_app::media::still::decode
