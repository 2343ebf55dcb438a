// OpenEXR. The header is read with the C core library first, so the data window and the tiles are
// checked before the C++ library, which sizes its tables and buffers from them, ever sees the
// file; the pixels are then read with the C++ library in bands of rows as 32-bit floats. Its
// exceptions are caught here, at the calls.

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfIO.h>
#include <ImfInputFile.h>
#include <openexr.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "tavel_app/media/still/decode/library_decoder.h"

namespace tavel_app::media::still::decode {

namespace {

constexpr const char* kFormat = "OpenEXR";
// Ceiling in bytes on what one tile, or one row of tiles, may take. It is compared with sizes
// counted at 4 bytes per channel sample.
constexpr uint64_t kBandLimit = 268'435'456;
// The size a band of rows aims for, not a hard cap: a single row wider than this is still read
// whole.
constexpr uint64_t kBandTarget = 16'777'216;

// Passed to the C library as user data. It must outlive the context, because the callbacks below
// reach the file bytes and the message buffer through it.
struct CoreSource {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    char message[256] = {};
};

// Positional read for the C library. A request past the end gives 0 and one that straddles it
// gives a short count: with a 100-byte file, 64 bytes at offset 80 returns 20.
int64_t core_read(exr_const_context_t, void* user, void* buffer, uint64_t size, uint64_t offset,
                  exr_stream_error_func_ptr_t) {
    auto* s = static_cast<CoreSource*>(user);
    if (offset >= s->size) {
        return 0;
    }
    uint64_t n = std::min(size, s->size - offset);
    std::memcpy(buffer, s->data + offset, n);
    return static_cast<int64_t>(n);
}

int64_t core_size(exr_const_context_t, void* user) {
    return static_cast<int64_t>(static_cast<CoreSource*>(user)->size);
}

void core_error(exr_const_context_t context, exr_result_t code, const char* message) {
    void* user = nullptr;
    if (exr_get_user_data(context, &user) == EXR_ERR_SUCCESS && user) {
        auto* s = static_cast<CoreSource*>(user);
        // Keep the first message only, so later errors that follow from it do not hide the cause.
        if (s->message[0] == 0) {
            std::snprintf(s->message, sizeof s->message, "%s",
                          message ? message : exr_get_default_error_message(code));
        }
    }
}

// Feeds the C++ library from memory. It views the bytes without copying them, so they must outlive
// the stream.
class MemoryStream final : public Imf::IStream {
  public:
    explicit MemoryStream(std::span<const uint8_t> bytes) : Imf::IStream("picture"), bytes_(bytes) {}

    bool read(char c[], int n) override {
        // The position is tested against the size first, so the unsigned subtraction cannot wrap
        // after a seek past the end; seekg itself checks nothing.
        if (n < 0 || position_ > bytes_.size() || static_cast<uint64_t>(n) > bytes_.size() - position_) {
            throw std::runtime_error("the file ends early");
        }
        std::memcpy(c, bytes_.data() + position_, static_cast<size_t>(n));
        position_ += static_cast<uint64_t>(n);
        // False means the read succeeded and the stream now stands at the end; a short read throws
        // instead.
        return position_ < bytes_.size();
    }
    uint64_t tellg() override { return position_; }
    void seekg(uint64_t position) override { position_ = position; }

  private:
    std::span<const uint8_t> bytes_;
    uint64_t position_ = 0;
};

// open() must succeed before anything else is used: it sets the size and the channel flags that
// color_type() and read_pixels() rely on.
class ExrDecoder final : public LibraryDecoder {
  public:
    explicit ExrDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::expected<void, DecoderError> open() {
        CoreSource source{bytes_.data(), bytes_.size(), {}};
        exr_context_initializer_t init = EXR_DEFAULT_CONTEXT_INITIALIZER;
        init.user_data = &source;
        init.read_fn = core_read;
        init.size_fn = core_size;
        init.error_handler_fn = core_error;
        exr_context_t context = nullptr;
        exr_result_t result = exr_start_read(&context, "picture", &init);
        // Prefers the message caught by core_error over the fallback, and releases the context if
        // one was made.
        auto fail = [&](const char* fallback) {
            DecoderError e = decoding_error(kFormat, source.message[0] ? source.message : fallback);
            if (context) {
                exr_finish(&context);
            }
            return std::unexpected(e);
        };
        if (result != EXR_ERR_SUCCESS) {
            return fail(exr_get_default_error_message(result));
        }
        exr_storage_t storage = EXR_STORAGE_SCANLINE;
        exr_attr_box2i_t window{};
        const exr_attr_chlist_t* channels = nullptr;
        if (exr_get_storage(context, 0, &storage) != EXR_ERR_SUCCESS ||
            exr_get_data_window(context, 0, &window) != EXR_ERR_SUCCESS ||
            exr_get_channels(context, 0, &channels) != EXR_ERR_SUCCESS || !channels) {
            return fail("the header is incomplete");
        }
        if (storage == EXR_STORAGE_DEEP_SCANLINE || storage == EXR_STORAGE_DEEP_TILED) {
            exr_finish(&context);
            return std::unexpected(unsupported_error(kFormat, "deep pictures"));
        }
        // Both corners are inclusive, hence the + 1: 0 to 1919 is 1920 pixels. The 64-bit
        // arithmetic matters because a full 32-bit range gives 4294967296, one more than width_
        // can hold.
        int64_t w = int64_t{window.max.x} - window.min.x + 1;
        int64_t h = int64_t{window.max.y} - window.min.y + 1;
        if (w <= 0 || h <= 0 || w > UINT32_MAX || h > UINT32_MAX) {
            return fail("the data window is empty");
        }
        width_ = static_cast<uint32_t>(w);
        height_ = static_cast<uint32_t>(h);
        uint64_t channel_count = static_cast<uint64_t>(std::max(channels->num_channels, 1));
        if (storage == EXR_STORAGE_TILED) {
            uint32_t tile_w = 0, tile_h = 0;
            exr_tile_level_mode_t level;
            exr_tile_round_mode_t round;
            if (exr_get_tile_descriptor(context, 0, &tile_w, &tile_h, &level, &round) != EXR_ERR_SUCCESS) {
                return fail("the tiles are not described");
            }
            // The C++ library keeps a tile and a whole row of tiles of every channel.
            uint64_t tile_bytes = uint64_t{tile_w} * tile_h * channel_count * 4;
            // A row of tiles is at least one tile wide, even in a narrower picture. With four
            // channels, a 4096 x 4096 tile comes to exactly 268435456 bytes and passes, but a
            // picture 8192 wide doubles the row and is refused.
            uint64_t row_bytes = uint64_t{std::max(width_, tile_w)} * tile_h * channel_count * 4;
            if (tile_w == 0 || tile_h == 0 || tile_bytes > kBandLimit || row_bytes > kBandLimit) {
                exr_finish(&context);
                return std::unexpected(limits_error(kFormat, "the tiles are too large"));
            }
        }
        // Only the channels that can be read later count here; the sampling of others, such as
        // depth, does not matter. The list belongs to the context, so this loop must run before
        // exr_finish.
        for (int i = 0; i < channels->num_channels; ++i) {
            std::string_view name(channels->entries[i].name.str,
                                  static_cast<size_t>(channels->entries[i].name.length));
            bool sampled = channels->entries[i].x_sampling != 1 || channels->entries[i].y_sampling != 1;
            if (name == "R" || name == "G" || name == "B") {
                rgb_ = true;
                subsampled_ = subsampled_ || sampled;
            } else if (name == "Y") {
                gray_ = true;
                subsampled_ = subsampled_ || sampled;
            } else if (name == "A") {
                alpha_ = true;
                subsampled_ = subsampled_ || sampled;
            }
        }
        exr_finish(&context);
        if (!rgb_ && !gray_) {
            return std::unexpected(unsupported_error(kFormat, "no red, green, blue or luminance channel"));
        }
        if (subsampled_) {
            return std::unexpected(unsupported_error(kFormat, "subsampled channels"));
        }
        return {};
    }

    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    // Luminance is widened to three equal channels, so there is no separate gray type.
    ColorType color_type() const override { return alpha_ ? ColorType::Rgba32F : ColorType::Rgb32F; }
    bool can_shrink() const override { return true; }

    std::expected<DecodedSamples, DecoderError> decode(uint32_t factor, const StillLimits&) override {
        try {
            return read_pixels(factor);
        } catch (const std::exception& e) {
            return std::unexpected(decoding_error(kFormat, e.what()));
        } catch (...) {
            return std::unexpected(decoding_error(kFormat, "the library failed"));
        }
    }

  private:
    std::expected<DecodedSamples, DecoderError> read_pixels(uint32_t factor) {
        MemoryStream stream(bytes_);
        // Zero threads makes the library decode on the calling thread. The stream is declared
        // first so that it outlives the file.
        Imf::InputFile file(stream, 0);
        const Imath::Box2i window = file.header().dataWindow();
        // The buffers below are sized from what open() measured, so both libraries must agree on
        // the window.
        if (int64_t{window.max.x} - window.min.x + 1 != width_ ||
            int64_t{window.max.y} - window.min.y + 1 != height_) {
            return std::unexpected(decoding_error(kFormat, "the header changed"));
        }
        unsigned channels = alpha_ ? 4 : 3;
        size_t pixel_bytes = channels * sizeof(float);
        // For example, 8000 pixels of RGBA take 128000 bytes a row, which gives 131 rows. Narrow
        // pictures stop at 256 rows or their own height, and very wide ones still get one row.
        uint32_t band = static_cast<uint32_t>(std::clamp<uint64_t>(
            kBandTarget / (uint64_t{width_} * pixel_bytes), 1, std::min<uint32_t>(height_, 256)));
        std::vector<float> samples(static_cast<size_t>(width_) * band * channels);
        RowCollector<float> collector(width_, height_, channels, factor);
        for (uint32_t y0 = 0; y0 < height_; y0 += band) {
            uint32_t rows = std::min(band, height_ - y0);
            // The library addresses pixels in data window coordinates, which need not start at
            // zero: with min.y at -10, the band at y0 = 131 starts at row 121.
            Imath::V2i origin(window.min.x, window.min.y + static_cast<int>(y0));
            Imf::FrameBuffer buffer;
            auto slice = [&](unsigned c) {
                // Channels are interleaved, so each slice starts c floats in and steps a whole
                // pixel. The last argument fills a channel the file lacks: a file with only R gets
                // zeros in G and B.
                return Imf::Slice::Make(Imf::FLOAT, samples.data() + c, origin, width_, rows, pixel_bytes,
                                        pixel_bytes * width_, 1, 1, c == 3 ? 1.0 : 0.0);
            };
            // Color wins when the file also has Y.
            if (rgb_) {
                buffer.insert("R", slice(0));
                buffer.insert("G", slice(1));
                buffer.insert("B", slice(2));
            } else {
                buffer.insert("Y", slice(0));
            }
            if (alpha_) {
                buffer.insert("A", slice(3));
            }
            // The slices are tied to this band's origin while the sample memory is reused, so the
            // frame buffer is set again for each band.
            file.setFrameBuffer(buffer);
            // The last row is inclusive, hence the - 1.
            file.readPixels(origin.y, origin.y + static_cast<int>(rows) - 1);
            for (uint32_t r = 0; r < rows; ++r) {
                float* row = samples.data() + static_cast<size_t>(r) * width_ * channels;
                // Only Y was read, into the first float of each pixel; copy it to the other two
                // and leave alpha alone.
                if (!rgb_) {
                    for (uint32_t x = 0; x < width_; ++x) {
                        row[x * channels + 1] = row[x * channels + 2] = row[x * channels];
                    }
                }
                // Rows go in at full width from top to bottom; the shrink factor is applied
                // nowhere in this loop, only handed to the collector.
                collector.push_row(row);
            }
        }
        return collector.finish();
    }

    std::span<const uint8_t> bytes_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool rgb_ = false;
    bool gray_ = false;
    bool alpha_ = false;
    bool subsampled_ = false;
};

}  // namespace

// The decoder keeps a view of the bytes and reads them again in decode(), so the caller must keep
// them alive as long as the decoder.
OpenedDecoder open_exr(std::span<const uint8_t> bytes, const StillLimits&) {
    auto decoder = std::make_unique<ExrDecoder>(bytes);
    if (auto ok = decoder->open(); !ok) {
        return std::unexpected(ok.error());
    }
    return decoder;
}

}  // namespace tavel_app::media::still::decode
