// GIF through giflib: the first frame drawn on the logical screen, transparent where it does not
// reach or where its transparent colour stands. The records before the first frame are read when
// the file is opened, so its size is known before any pixel is decoded.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "tavel_app/media/still/decode/library_decoder.h"

namespace tavel_app::media::still::decode {

namespace {

constexpr const char* kFormat = "GIF";

// A cursor over bytes that belong to the caller. position stays between 0 and size, because
// on_read advances it by no more than what is left; the subtraction there relies on this.
struct GifSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

// Read callback for giflib. At the end of the bytes it copies what is left and returns that
// smaller count, possibly 0, which is how giflib learns that the data has run out.
int on_read(GifFileType* gif, GifByteType* out, int length) {
    auto* s = static_cast<GifSource*>(gif->UserData);
    // A negative length has to become 0 before the cast, since as a size_t it would turn into a
    // huge count.
    size_t n = std::min(static_cast<size_t>(std::max(length, 0)), s->size - s->position);
    if (n > 0) {
        std::memcpy(out, s->data + s->position, n);
        s->position += n;
    }
    return static_cast<int>(n);
}

// open() walks the records up to the first image descriptor and leaves giflib standing at that
// frame's compressed rows; decode() goes on from there. The stream moves forward only, so decode()
// works once, after a successful open(). giflib keeps the address of source_, so the object must
// stay where it was made.
class GifDecoder final : public LibraryDecoder {
  public:
    ~GifDecoder() override {
        if (gif_) {
            int ignored = 0;
            DGifCloseFile(gif_, &ignored);
        }
    }

    // GifErrorString gives null for a code it does not know, hence the fallback text.
    DecoderError gif_error(int code) const {
        const char* text = GifErrorString(code);
        return decoding_error(kFormat, text ? text : "unknown error");
    }

    std::expected<void, DecoderError> open(std::span<const uint8_t> bytes, const StillLimits& limits) {
        source_ = {bytes.data(), bytes.size(), 0};
        int code = 0;
        gif_ = DGifOpen(&source_, on_read, &code);
        if (!gif_) {
            return std::unexpected(gif_error(code));
        }
        // Up to the first frame's descriptor; extensions before it may name a transparent colour.
        while (true) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_, &record) == GIF_ERROR) {
                return std::unexpected(gif_error(gif_->Error));
            }
            if (record == TERMINATE_RECORD_TYPE) {
                return std::unexpected(decoding_error(kFormat, "the file has no frame"));
            }
            if (record == EXTENSION_RECORD_TYPE) {
                int ext_code = 0;
                GifByteType* ext = nullptr;
                if (DGifGetExtension(gif_, &ext_code, &ext) == GIF_ERROR) {
                    return std::unexpected(gif_error(gif_->Error));
                }
                // ext[0] is the length of the block and its payload starts at ext[1]: flags, two
                // delay bytes, then the colour index. A block 4, 1, 0, 0, 7 has the low flag bit
                // set, so colour 7 becomes transparent. A later block replaces an earlier one, and
                // one with the bit clear sets -1 again.
                if (ext_code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                    transparent_ = (ext[1] & 1) ? ext[4] : -1;
                }
                // The remaining sub-blocks must be read until giflib gives null; otherwise the
                // next record type would be taken from the middle of the extension.
                while (ext) {
                    if (DGifGetExtensionNext(gif_, &ext) == GIF_ERROR) {
                        return std::unexpected(gif_error(gif_->Error));
                    }
                }
                continue;
            }
            if (record == IMAGE_DESC_RECORD_TYPE) {
                // This also reads the frame's own colour map, if it has one, and prepares the
                // decompressor for DGifGetLine.
                if (DGifGetImageDesc(gif_) == GIF_ERROR) {
                    return std::unexpected(gif_error(gif_->Error));
                }
                break;
            }
        }
        const GifImageDesc& frame = gif_->Image;
        if (frame.Width <= 0 || frame.Height <= 0) {
            return std::unexpected(decoding_error(kFormat, "the first frame has no pixels"));
        }
        // A screen side of 0 is replaced by the far edge of the frame: Left 10 and Width 100 give
        // a width of 110.
        width_ = gif_->SWidth > 0 ? static_cast<uint32_t>(gif_->SWidth)
                                  : static_cast<uint32_t>(frame.Left + frame.Width);
        height_ = gif_->SHeight > 0 ? static_cast<uint32_t>(gif_->SHeight)
                                    : static_cast<uint32_t>(frame.Top + frame.Height);
        // The frame's rows are all decoded, also where they fall outside the screen.
        if (uint64_t{static_cast<uint32_t>(frame.Width)} * static_cast<uint32_t>(frame.Height) >
            std::max<uint64_t>(limits.max_decoded_pixels, 1)) {
            return std::unexpected(limits_error(kFormat, "the first frame is too large"));
        }
        return {};
    }

    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    ColorType color_type() const override { return ColorType::Rgba8; }
    bool can_shrink() const override { return false; }

    // The shrink factor is ignored, in keeping with can_shrink(); the result has the full size of
    // the screen.
    std::expected<DecodedSamples, DecoderError> decode(uint32_t, const StillLimits&) override {
        const GifImageDesc& frame = gif_->Image;
        // The frame's own map takes precedence over the one shared by the file.
        const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif_->SColorMap;
        if (!map || !map->Colors || map->ColorCount <= 0) {
            return std::unexpected(decoding_error(kFormat, "the first frame has no colours"));
        }
        // The vector starts as zeros, so a pixel that draw() does not touch keeps alpha 0.
        std::vector<uint8_t> canvas(static_cast<size_t>(width_) * height_ * 4);
        std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
        auto draw = [&](int row) {
            int y = frame.Top + row;
            if (y < 0 || static_cast<uint32_t>(y) >= height_) {
                return;
            }
            for (int i = 0; i < frame.Width; ++i) {
                int x = frame.Left + i;
                // A skipped pixel stays transparent. An index can exceed a short map, such as
                // index 200 with 16 colours, and must not reach Colors. When transparent_ is -1 it
                // equals no index, because indices are unsigned bytes.
                if (x < 0 || static_cast<uint32_t>(x) >= width_ || line[i] == transparent_ ||
                    line[i] >= map->ColorCount) {
                    continue;
                }
                const GifColorType& c = map->Colors[line[i]];
                uint8_t* p = canvas.data() + (static_cast<size_t>(y) * width_ + static_cast<uint32_t>(x)) * 4;
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
                p[3] = 255;
            }
        };
        // Each row is decompressed before draw() decides whether it is visible, since the
        // compressed stream is continuous and a row cannot be stepped over.
        auto read = [&](int row) -> bool {
            if (DGifGetLine(gif_, line.data(), frame.Width) == GIF_ERROR) {
                return false;
            }
            draw(row);
            return true;
        };
        // Interlaced rows arrive in four passes. For a height of 10 they are 0, 8, then 4, then 2,
        // 6, then 1, 3, 5, 7, 9, so every row is read once.
        if (frame.Interlace) {
            static constexpr int kStart[] = {0, 4, 2, 1};
            static constexpr int kStep[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) {
                    if (!read(row)) {
                        return std::unexpected(gif_error(gif_->Error));
                    }
                }
            }
        } else {
            for (int row = 0; row < frame.Height; ++row) {
                if (!read(row)) {
                    return std::unexpected(gif_error(gif_->Error));
                }
            }
        }
        return DecodedSamples{width_, height_, SampleBuffer::u8(std::move(canvas))};
    }

  private:
    GifSource source_;
    GifFileType* gif_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int transparent_ = -1;
};

}  // namespace

// The bytes are not copied, so they must outlive the returned decoder.
OpenedDecoder open_gif(std::span<const uint8_t> bytes, const StillLimits& limits) {
    auto decoder = std::make_unique<GifDecoder>();
    if (auto ok = decoder->open(bytes, limits); !ok) {
        return std::unexpected(ok.error());
    }
    return decoder;
}

}  // namespace tavel_app::media::still::decode
