// TIFF and BigTIFF through libtiff, read from memory. Gray and RGB pictures of 8 or 16 bits or
// 32-bit floats are read as they are stored, strip rows or tile rows at a time; every other kind
// that libtiff can turn into RGBA (palette, bilevel, CMYK, YCbCr, separate planes, ...) is read
// through its RGBA interface in bands. libtiff reports errors through a handler of this handle.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "tavel_app/media/still/decode/library_decoder.h"

namespace tavel_app::media::still::decode {

namespace {

// Passed to the error helpers with each failure, so that it is tied to this format.
constexpr const char* kFormat = "TIFF";
// The most a band of rows (one row of tiles, or RGBA rows) may take.
constexpr uint64_t kBandLimit = 268'435'456;

// The file in memory as libtiff's callbacks see it, plus the first error reported. libtiff holds
// its address, so it must neither move nor go away before TIFFClose, and the bytes behind data
// must live as long.
struct TiffSource {
    const uint8_t* data = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
    char message[512] = {};
};

// Hands out at most what is left: with size 100 and position 90, a request for 32 bytes copies 10
// and moves position to 100. At or past the end it returns 0.
tmsize_t on_read(thandle_t handle, void* out, tmsize_t length) {
    auto* s = static_cast<TiffSource*>(handle);
    if (length <= 0 || s->position >= s->size) {
        return 0;
    }
    uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(length), s->size - s->position);
    std::memcpy(out, s->data + s->position, n);
    s->position += n;
    return static_cast<tmsize_t>(n);
}

// The file is opened for reading, so a write is answered with 0 bytes.
tmsize_t on_write(thandle_t, void*, tmsize_t) {
    return 0;
}

// A position past the end is accepted; on_read then returns 0 there. The end and the current
// position are the two special bases, and every other whence counts from the start.
toff_t on_seek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<TiffSource*>(handle);
    uint64_t base = whence == SEEK_CUR ? s->position : whence == SEEK_END ? s->size : 0;
    if (offset > UINT64_MAX - base) {
        return static_cast<toff_t>(-1);
    }
    s->position = base + offset;
    return s->position;
}

// The bytes belong to the caller, so closing has nothing to release.
int on_close(thandle_t) {
    return 0;
}
toff_t on_size(thandle_t handle) {
    return static_cast<TiffSource*>(handle)->size;
}

// Returning 1 tells libtiff that the whole file is mapped, so it can take data straight from base
// instead of copying it through on_read.
int on_map(thandle_t handle, void** base, toff_t* size) {
    auto* s = static_cast<TiffSource*>(handle);
    *base = const_cast<uint8_t*>(s->data);
    *size = s->size;
    return 1;
}

// Nothing was really mapped, so there is nothing to undo.
void on_unmap(thandle_t, void*, toff_t) {}

// Keeps the first error and ignores later ones, which are often mere consequences of it. The
// nonzero return tells libtiff that the message is dealt with, so the process-wide handler is not
// called. Formatted text beyond 399 characters is cut.
int on_error(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* s = static_cast<TiffSource*>(user);
    if (s->message[0] == 0) {
        char text[400];
        std::vsnprintf(text, sizeof text, format, args);
        std::snprintf(s->message, sizeof s->message, "%s%s%s", module ? module : "", module ? ": " : "",
                      text);
    }
    return 1;
}

// Warnings are dropped, and the nonzero return keeps them from the process-wide handler as well.
int on_warning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Native reads the stored samples as they are; Rgba lets libtiff convert to 8-bit RGBA first.
enum class Path : uint8_t { Native, Rgba };

// open must succeed before metadata or decode, which use tiff_ without checking it. Its last step,
// choose_path, fixes path_, type_ and the sample layout together; decode relies on them agreeing,
// because buffer types and channel counts follow from type_.
class TiffDecoder final : public LibraryDecoder {
  public:
    // tiff_ is still null when open failed early. The close runs while source_ exists, as libtiff
    // passes it to on_close.
    ~TiffDecoder() override {
        if (tiff_) {
            TIFFClose(tiff_);
        }
    }

    // Prefers the message libtiff recorded first; the fallback is for failures found here or
    // reported without a message.
    DecoderError error(const char* fallback) const {
        return decoding_error(kFormat, source_.message[0] ? source_.message : fallback);
    }

    std::expected<void, DecoderError> open(std::span<const uint8_t> bytes, const StillLimits& limits) {
        source_.data = bytes.data();
        source_.size = bytes.size();
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (!options) {
            return std::unexpected(limits_error(kFormat, "out of memory"));
        }
        // Caps each single allocation inside libtiff at the library limit or 256 MiB, whichever is
        // smaller, so a small file that declares huge sizes fails instead of claiming the memory.
        TIFFOpenOptionsSetMaxSingleMemAlloc(
            options, static_cast<tmsize_t>(std::min(library_memory_limit(limits), kBandLimit)));
        TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &source_);
        TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, &source_);
        tiff_ = TIFFClientOpenExt("picture", "r", &source_, on_read, on_write, on_seek, on_close, on_size,
                                  on_map, on_unmap, options);
        // libtiff takes what it needs from the options during the open call, so they are freed
        // here on success and failure alike.
        TIFFOpenOptionsFree(options);
        if (!tiff_) {
            return std::unexpected(error("not a readable TIFF file"));
        }
        uint32_t w = 0, h = 0;
        if (!TIFFGetField(tiff_, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tiff_, TIFFTAG_IMAGELENGTH, &h)) {
            return std::unexpected(error("the picture has no size"));
        }
        width_ = w;
        height_ = h;
        return choose_path();
    }

    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    ColorType color_type() const override { return type_; }
    bool can_shrink() const override { return true; }

    StillMetadata metadata() override {
        StillMetadata m;
        uint32_t count = 0;
        void* data = nullptr;
        // The pointer refers to memory owned by the TIFF handle, so the bytes are copied out. A
        // missing tag leaves the field as it was.
        if (TIFFGetField(tiff_, TIFFTAG_ICCPROFILE, &count, &data) && data) {
            auto* p = static_cast<const uint8_t*>(data);
            m.icc_profile = std::vector<uint8_t>(p, p + count);
        }
        if (TIFFGetField(tiff_, TIFFTAG_XMLPACKET, &count, &data) && data) {
            auto* p = static_cast<const uint8_t*>(data);
            m.xmp = std::vector<uint8_t>(p, p + count);
        }
        // A TIFF states its orientation in its own directory, not in an EXIF block: it is handed on
        // as the one entry of a small EXIF block, so that finishing turns it like any other.
        uint16_t orientation = 0;
        // An orientation of 1 needs no turning and values outside 1 to 8 mean nothing, so neither
        // yields a block. The block has 26 bytes: 8 of header, 2 of count, 12 of entry and 4 of
        // next offset, all little-endian as "II" announces.
        if (TIFFGetField(tiff_, TIFFTAG_ORIENTATION, &orientation) && orientation >= 2 && orientation <= 8) {
            m.exif = std::vector<uint8_t>{'I', 'I', 42, 0, 8, 0, 0, 0,              // header, IFD0 at 8
                                          1, 0,                                     // one entry
                                          0x12, 0x01, 3, 0, 1, 0, 0, 0,             // 274, SHORT, 1 value
                                          static_cast<uint8_t>(orientation), 0, 0, 0,  // the value
                                          0, 0, 0, 0};                              // no next IFD
        }
        return m;
    }

    std::expected<DecodedSamples, DecoderError> decode(uint32_t factor, const StillLimits&) override {
        if (path_ == Path::Rgba) {
            return decode_rgba(factor);
        }
        // Rows are read straight into buffers of the chosen type, so it must match the stored
        // sample width. The native path admits 8-bit and 16-bit integers and 32-bit floats, which
        // leaves floats for the default.
        switch (sample_kind(type_)) {
            case SampleBuffer::Kind::U8:
                return decode_native<uint8_t>(factor);
            case SampleBuffer::Kind::U16:
                return decode_native<uint16_t>(factor);
            default:
                return decode_native<float>(factor);
        }
    }

  private:
    std::expected<void, DecoderError> choose_path() {
        uint16_t bits = 1, samples = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
        uint16_t photometric = PHOTOMETRIC_MINISBLACK, compression = COMPRESSION_NONE;
        uint16_t extra_count = 0;
        uint16_t* extra = nullptr;
        // The defaulted getter supplies the standard's value when a tag is absent, for example 1
        // bit and 1 sample.
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLESPERPIXEL, &samples);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_SAMPLEFORMAT, &format);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_PLANARCONFIG, &planar);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted(tiff_, TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
        // Without the tag the sample count decides: three or more are taken as RGB, fewer as gray.
        if (!TIFFGetField(tiff_, TIFFTAG_PHOTOMETRIC, &photometric)) {
            photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
        }
        // The JPEG codec can turn YCbCr into RGB while decompressing, which lets these files use
        // the native path. It must be told before row or tile sizes are asked for, since the mode
        // changes the layout that libtiff reports.
        if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG &&
            planar == PLANARCONFIG_CONTIG && bits == 8) {
            TIFFSetField(tiff_, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
            photometric = PHOTOMETRIC_RGB;
        }
        // Zero marks a colour model the native path does not take, such as palette or CMYK. Gray
        // with white as its minimum also lands there, so libtiff's RGBA conversion does the
        // inverting.
        colour_ = photometric == PHOTOMETRIC_RGB ? 3 : photometric == PHOTOMETRIC_MINISBLACK ? 1 : 0;
        bool integer = format == SAMPLEFORMAT_UINT && (bits == 8 || bits == 16);
        bool floating = format == SAMPLEFORMAT_IEEEFP && bits == 32;
        // Separate planes keep each channel apart, which convert_row cannot read; with a single
        // sample both layouts are the same.
        if (colour_ != 0 && samples >= colour_ && (planar == PLANARCONFIG_CONTIG || samples == 1) &&
            (integer || floating)) {
            path_ = Path::Native;
            samples_ = samples;
            bytes_ = bits / 8;
            // Needs a declared extra sample; undeclared surplus samples are dropped. RGB with two
            // declared extras has samples_ 5 and becomes RGBA, the fifth sample being skipped.
            alpha_ = samples > colour_ && extra_count > 0;
            if (floating) {
                type_ = alpha_ ? ColorType::Rgba32F : ColorType::Rgb32F;
            } else if (colour_ == 1) {
                type_ = bits == 8 ? (alpha_ ? ColorType::La8 : ColorType::L8)
                                  : (alpha_ ? ColorType::La16 : ColorType::L16);
            } else {
                type_ = bits == 8 ? (alpha_ ? ColorType::Rgba8 : ColorType::Rgb8)
                                  : (alpha_ ? ColorType::Rgba16 : ColorType::Rgb16);
            }
            return {};
        }
        char message[1024] = {};
        // libtiff writes its reason for refusing into the buffer, which it expects to hold 1024
        // characters.
        if (!TIFFRGBAImageOK(tiff_, message)) {
            return std::unexpected(unsupported_error(kFormat, message));
        }
        path_ = Path::Rgba;
        alpha_ = extra_count > 0;
        // libtiff's RGBA interface gives 8 bits a channel whatever the stored depth.
        type_ = alpha_ ? ColorType::Rgba8 : ColorType::Rgb8;
        return {};
    }

    // Converts one stored row (samples_ samples a pixel) into the output row.
    template <typename T>
    void convert_row(const T* in, T* out) const {
        // Input steps by samples_ and output by out_channels, which can differ: RGB with two
        // extras reads 5 values a pixel and writes 4.
        unsigned out_channels = channel_count(type_);
        for (uint32_t x = 0; x < width_; ++x) {
            const T* p = in + static_cast<size_t>(x) * samples_;
            T* q = out + static_cast<size_t>(x) * out_channels;
            if (colour_ == 1 && std::is_same_v<T, float>) {
                q[0] = q[1] = q[2] = p[0];  // gray floats are handed back as RGB
            } else {
                for (unsigned c = 0; c < colour_; ++c) {
                    q[c] = p[c];
                }
            }
            if (alpha_) {
                // The first extra sample comes right after the colour samples. A gray float with
                // alpha thus takes p[1] into q[3], after p[0] has filled the three colours.
                q[out_channels - 1] = p[colour_];
            }
        }
    }

    template <typename T>
    std::expected<DecodedSamples, DecoderError> decode_native(uint32_t factor) {
        // For 16-bit RGB this is 3 * 2 = 6 bytes, so a row of 100 pixels needs at least 600.
        uint64_t pixel_bytes = uint64_t{samples_} * bytes_;
        unsigned out_channels = channel_count(type_);
        RowCollector<T> collector(width_, height_, out_channels, factor);
        std::vector<T> converted(static_cast<size_t>(width_) * out_channels);
        if (!TIFFIsTiled(tiff_)) {
            uint64_t line = static_cast<uint64_t>(TIFFScanlineSize64(tiff_));
            // convert_row reads width_ * samples_ values, so a shorter line would be read past its
            // end. A longer one is accepted and its tail ignored.
            if (line < width_ * pixel_bytes || line > kBandLimit) {
                return std::unexpected(error("the rows have an impossible size"));
            }
            // Rounded up to whole elements, so the buffer is never smaller than the line: 5 bytes
            // of uint16_t take 3 elements.
            std::vector<T> row((line + sizeof(T) - 1) / sizeof(T));
            // Rising order suits compressed strips, which libtiff decodes from their start onward.
            for (uint32_t y = 0; y < height_; ++y) {
                if (TIFFReadScanline(tiff_, row.data(), y, 0) < 0) {
                    return std::unexpected(error("a row could not be read"));
                }
                convert_row(row.data(), converted.data());
                collector.push_row(converted.data());
            }
            return collector.finish();
        }
        uint32_t tile_w = 0, tile_h = 0;
        TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &tile_w);
        TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &tile_h);
        uint64_t tile_bytes = static_cast<uint64_t>(TIFFTileSize64(tiff_));
        // The copy below relies on tile_w * tile_h full pixels in each tile, so a smaller stated
        // tile is refused. Refusing zero sides also keeps both loops advancing.
        if (tile_w == 0 || tile_h == 0 || tile_bytes < uint64_t{tile_w} * tile_h * pixel_bytes ||
            tile_bytes > kBandLimit) {
            return std::unexpected(error("the tiles have an impossible size"));
        }
        // A picture lower than one tile needs just its own rows: 50 rows under tiles of 128 give a
        // band of 50.
        uint32_t band_rows = std::min(tile_h, height_);
        uint64_t band_bytes = uint64_t{width_} * band_rows * pixel_bytes;
        if (band_bytes > kBandLimit) {
            return std::unexpected(limits_error(kFormat, "a row of tiles is too large"));
        }
        std::vector<T> tile((tile_bytes + sizeof(T) - 1) / sizeof(T));
        std::vector<T> band(static_cast<size_t>(band_bytes / sizeof(T)));
        size_t row_samples = static_cast<size_t>(width_) * samples_;
        // The collector takes whole rows from top to bottom, so a full row of tiles is gathered
        // before anything is pushed. A height of 300 with tiles of 128 gives bands of 128, 128 and
        // 44 rows.
        for (uint32_t y0 = 0; y0 < height_; y0 += tile_h) {
            uint32_t rows = std::min(tile_h, height_ - y0);
            for (uint32_t x0 = 0; x0 < width_; x0 += tile_w) {
                if (TIFFReadTile(tiff_, tile.data(), x0, y0, 0, 0) < 0) {
                    return std::unexpected(error("a tile could not be read"));
                }
                // Edge tiles are stored at full size, so their padding is left out: at width 600
                // with tiles of 256, the tile at x0 = 512 gives 88 columns. Rows still lie tile_w
                // pixels apart in the tile, but width_ apart in the band.
                uint32_t columns = std::min(tile_w, width_ - x0);
                for (uint32_t r = 0; r < rows; ++r) {
                    std::memcpy(band.data() + r * row_samples + static_cast<size_t>(x0) * samples_,
                                tile.data() + static_cast<size_t>(r) * tile_w * samples_,
                                static_cast<size_t>(columns) * samples_ * sizeof(T));
                }
            }
            for (uint32_t r = 0; r < rows; ++r) {
                convert_row(band.data() + r * row_samples, converted.data());
                collector.push_row(converted.data());
            }
        }
        return collector.finish();
    }

    std::expected<DecodedSamples, DecoderError> decode_rgba(uint32_t factor) {
        char message[1024] = {};
        TIFFRGBAImage image{};
        // Once this succeeds, each way out has to call TIFFRGBAImageEnd to release what the image
        // holds.
        if (!TIFFRGBAImageBegin(&image, tiff_, 0, message)) {
            return std::unexpected(decoding_error(kFormat, message));
        }
        // Rows in the order they are stored: the orientation is applied once, when finishing.
        image.req_orientation = image.orientation;
        // Bands of whole strips or tile rows, so that no strip is decoded twice.
        uint32_t band = 0;
        if (TIFFIsTiled(tiff_)) {
            TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &band);
        } else {
            TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &band);
        }
        // An absent rows-per-strip tag reads as the largest 32-bit value, meaning one strip, and
        // is cut to height_. A zero becomes 1, so the loop below advances.
        band = std::clamp<uint32_t>(band, 1, height_);
        // The raster takes 4 bytes a pixel: a band of 8192 by 8192 is exactly 268435456 bytes and
        // still passes.
        if (uint64_t{width_} * band * 4 > kBandLimit) {
            TIFFRGBAImageEnd(&image);
            return std::unexpected(limits_error(kFormat, "a strip is too large"));
        }
        unsigned channels = alpha_ ? 4 : 3;
        RowCollector<uint8_t> collector(width_, height_, channels, factor);
        std::vector<uint32_t> raster(static_cast<size_t>(width_) * band);
        std::vector<uint8_t> row(static_cast<size_t>(width_) * channels);
        for (uint32_t y0 = 0; y0 < height_; y0 += band) {
            uint32_t rows = std::min(band, height_ - y0);
            // Moves the window to the next stored rows; the raster is filled from its beginning
            // each time, and the last band may be shorter.
            image.row_offset = static_cast<int>(y0);
            image.col_offset = 0;
            if (!TIFFRGBAImageGet(&image, raster.data(), width_, rows)) {
                TIFFRGBAImageEnd(&image);
                return std::unexpected(error("a strip could not be read"));
            }
            for (uint32_t r = 0; r < rows; ++r) {
                const uint32_t* p = raster.data() + static_cast<size_t>(r) * width_;
                for (uint32_t x = 0; x < width_; ++x) {
                    uint8_t* q = row.data() + static_cast<size_t>(x) * channels;
                    // Each raster element packs four channels into one integer, and the macros
                    // take them out by value, independent of the machine's byte order.
                    q[0] = static_cast<uint8_t>(TIFFGetR(p[x]));
                    q[1] = static_cast<uint8_t>(TIFFGetG(p[x]));
                    q[2] = static_cast<uint8_t>(TIFFGetB(p[x]));
                    if (alpha_) {
                        q[3] = static_cast<uint8_t>(TIFFGetA(p[x]));
                    }
                }
                collector.push_row(row.data());
            }
        }
        TIFFRGBAImageEnd(&image);
        return collector.finish();
    }

    TiffSource source_;
    TIFF* tiff_ = nullptr;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    Path path_ = Path::Native;
    ColorType type_ = ColorType::Rgb8;
    // Colour samples a pixel on the native path, 1 or 3, without extras.
    unsigned colour_ = 3;
    // Stored samples a pixel including extras; set, like bytes_, for the native path alone.
    unsigned samples_ = 3;
    unsigned bytes_ = 1;
    bool alpha_ = false;
};

}  // namespace

// The decoder is on the heap before open runs, so the address of source_ given to libtiff stays
// valid when the pointer is returned. The bytes are not copied and must outlive the decoder.
OpenedDecoder open_tiff(std::span<const uint8_t> bytes, const StillLimits& limits) {
    auto decoder = std::make_unique<TiffDecoder>();
    if (auto ok = decoder->open(bytes, limits); !ok) {
        return std::unexpected(ok.error());
    }
    return decoder;
}

}  // namespace tavel_app::media::still::decode
