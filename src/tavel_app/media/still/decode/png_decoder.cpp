// PNG through libpng. libpng reports errors by longjmp, so every libpng call that may fail runs in
// a function that calls setjmp and holds no object with a destructor: the jump then skips only C
// frames. Buffers are made by the callers before and handed in.

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "tavel_app/media/still/decode/library_decoder.h"

namespace tavel_app::media::still::decode {

namespace {

constexpr const char* kFormat = "PNG";

// What libpng's callbacks and the decoder share. libpng keeps the address of this struct as both
// its error and its read pointer, so it must not move once png_create_read_struct has been given
// it.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Never exceeds size, so size - position in on_read cannot wrap.
    size_t position = 0;
    char message[256] = {};
    // What the header gives after the transformations are set.
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;
    int bit_depth = 0;
    bool interlaced = false;
};

// libpng requires that an error handler does not return. The text is copied first, since it may
// lie in a stack frame that the jump abandons; a long one is cut to fit the buffer.
void on_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
    png_longjmp(png, 1);
}

// Drops warnings; without a handler libpng would print them to stderr.
void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, size_t length) {
    auto* state = static_cast<PngState*>(png_get_io_ptr(png));
    // Compares with what is left rather than adding length to position, a sum that could overflow.
    // png_error does not return, so the copy below runs only when the bytes are there.
    if (length > state->size - state->position) {
        png_error(png, "the file ends early");
    }
    std::memcpy(out, state->data + state->position, length);
    state->position += length;
}

// Reads up to the picture data and sets the conversions that leave 8 or 16 bits per sample. A
// 4-bit palette picture with a tRNS chunk, for example, ends up with 4 channels of 8 bits. False
// means that on_error has left a message.
bool read_header(PngState* s, uint64_t chunk_limit) {
    if (setjmp(png_jmpbuf(s->png))) {
        return false;
    }
    png_set_read_fn(s->png, s, on_read);
    // Must come before png_read_info, which is where the chunks ahead of the picture data are
    // loaded.
    png_set_chunk_malloc_max(s->png, static_cast<png_alloc_size_t>(chunk_limit));
    png_read_info(s->png, s->info);
    int color = png_get_color_type(s->png, s->info);
    // The depth stored in the file, before any conversion below.
    int depth = png_get_bit_depth(s->png, s->info);
    if (color == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(s->png);
    }
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(s->png);
    }
    if (png_get_valid(s->png, s->info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(s->png);
    }
    // PNG stores the high byte first, but the rows are read as uint16_t: unswapped, 0x0102 would
    // be taken for 0x0201.
    if (depth == 16) {
        png_set_swap(s->png);  // to the host's little-endian order
    }
    s->interlaced = png_get_interlace_type(s->png, s->info) != PNG_INTERLACE_NONE;
    if (s->interlaced) {
        png_set_interlace_handling(s->png);
    }
    // Applies the conversions to the info struct. Only after this do the getters below describe
    // the rows that libpng will deliver, on which the buffer sizes depend.
    png_read_update_info(s->png, s->info);
    s->width = png_get_image_width(s->png, s->info);
    s->height = png_get_image_height(s->png, s->info);
    s->channels = png_get_channels(s->png, s->info);
    s->bit_depth = png_get_bit_depth(s->png, s->info);
    return true;
}

// Row by row into `sink`, which takes each row as it comes.
template <typename T>
bool read_rows(PngState* s, T* row, RowCollector<T>* sink) {
    // Each reading function sets the jump target anew, because the one set by read_header died
    // when that function returned.
    if (setjmp(png_jmpbuf(s->png))) {
        return false;
    }
    for (uint32_t y = 0; y < s->height; ++y) {
        png_read_row(s->png, reinterpret_cast<png_bytep>(row), nullptr);
        sink->push_row(row);
    }
    return true;
}

// An interlaced picture needs all its rows at once.
bool read_image(PngState* s, png_bytepp rows) {
    // As in read_rows, an error in libpng comes back here and the caller's buffers are still
    // destroyed normally.
    if (setjmp(png_jmpbuf(s->png))) {
        return false;
    }
    png_read_image(s->png, rows);
    return true;
}

class PngDecoder final : public LibraryDecoder {
  public:
    PngDecoder() = default;
    ~PngDecoder() override {
        // Also covers an open that failed halfway, when info may still be null.
        if (state_.png) {
            png_destroy_read_struct(&state_.png, state_.info ? &state_.info : nullptr, nullptr);
        }
    }

    // Meaningful only after one of the reading functions has returned false.
    DecoderError error() const { return decoding_error(kFormat, state_.message); }

    std::expected<void, DecoderError> open(std::span<const uint8_t> bytes, const StillLimits& limits) {
        // The bytes are not copied; on_read goes on taking rows from them during decode.
        state_.data = bytes.data();
        state_.size = bytes.size();
        state_.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state_, on_error, on_warning);
        if (!state_.png || !(state_.info = png_create_info_struct(state_.png))) {
            return std::unexpected(limits_error(kFormat, "out of memory"));
        }
        if (!read_header(&state_, limits.max_metadata)) {
            return std::unexpected(error());
        }
        // The type follows the converted rows, not the file: 2-bit gray becomes L8, and 16-bit RGB
        // with a tRNS chunk becomes Rgba16.
        bool wide = state_.bit_depth == 16;
        switch (state_.channels) {
            case 1:
                type_ = wide ? ColorType::L16 : ColorType::L8;
                break;
            case 2:
                type_ = wide ? ColorType::La16 : ColorType::La8;
                break;
            case 3:
                type_ = wide ? ColorType::Rgb16 : ColorType::Rgb8;
                break;
            case 4:
                type_ = wide ? ColorType::Rgba16 : ColorType::Rgba8;
                break;
            default:
                return std::unexpected(unsupported_error(kFormat, "an unknown colour type"));
        }
        if (state_.bit_depth != 8 && state_.bit_depth != 16) {
            return std::unexpected(unsupported_error(kFormat, "an unknown bit depth"));
        }
        return {};
    }

    uint32_t width() const override { return state_.width; }
    uint32_t height() const override { return state_.height; }
    ColorType color_type() const override { return type_; }
    // An interlaced picture is held at full size before it is reduced, so shrinking would not
    // spare that memory.
    bool can_shrink() const override { return !state_.interlaced; }

    // Copies what png_read_info has stored, so it sees the chunks that stand ahead of the picture
    // data. libpng owns the pointers it hands out here and frees them with the info struct, hence
    // the copies.
    StillMetadata metadata() override {
        StillMetadata m;
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 length = 0;
        if (png_get_iCCP(state_.png, state_.info, &name, &compression, &profile, &length) && profile) {
            m.icc_profile = std::vector<uint8_t>(profile, profile + length);
        }
        png_uint_32 exif_length = 0;
        png_bytep exif = nullptr;
        if (png_get_eXIf_1(state_.png, state_.info, &exif_length, &exif) && exif) {
            m.exif = std::vector<uint8_t>(exif, exif + exif_length);
        }
        png_textp texts = nullptr;
        int count = 0;
        png_get_text(state_.png, state_.info, &texts, &count);
        for (int i = 0; i < count; ++i) {
            if (texts[i].key && std::strcmp(texts[i].key, "XML:com.adobe.xmp") == 0 && texts[i].text) {
                // libpng keeps the length of an iTXt chunk in itxt_length and that of the older
                // text chunks in text_length; the compression value tells which kind this is.
                size_t n = texts[i].compression >= PNG_ITXT_COMPRESSION_NONE ? texts[i].itxt_length
                                                                             : texts[i].text_length;
                m.xmp = std::vector<uint8_t>(texts[i].text, texts[i].text + n);
                break;
            }
        }
        return m;
    }

    std::expected<DecodedSamples, DecoderError> decode(uint32_t factor, const StillLimits&) override {
        // The sample type must match the depth libpng writes, since the row buffers are passed to
        // it as raw bytes.
        if (state_.bit_depth == 16) {
            return decode_as<uint16_t>(factor);
        }
        return decode_as<uint8_t>(factor);
    }

  private:
    template <typename T>
    std::expected<DecodedSamples, DecoderError> decode_as(uint32_t factor) {
        // The cast makes the product a size_t; in 32 bits, 2^30 pixels of 4 channels would wrap to
        // 0.
        size_t row_samples = static_cast<size_t>(state_.width) * state_.channels;
        RowCollector<T> collector(state_.width, state_.height, state_.channels, factor);
        if (!state_.interlaced) {
            std::vector<T> row(row_samples);
            if (!read_rows(&state_, row.data(), &collector)) {
                return std::unexpected(error());
            }
            return collector.finish();
        }
        // Holds the full-size picture besides the collector's output: 1000 x 1000 in Rgba16 takes
        // 8,000,000 bytes here, whatever the factor.
        std::vector<T> image(row_samples * state_.height);
        std::vector<png_bytep> rows(state_.height);
        for (uint32_t y = 0; y < state_.height; ++y) {
            rows[y] = reinterpret_cast<png_bytep>(image.data() + row_samples * y);
        }
        if (!read_image(&state_, rows.data())) {
            return std::unexpected(error());
        }
        // The rows are final only after the last interlace pass, so the collector gets them now,
        // from top to bottom.
        for (uint32_t y = 0; y < state_.height; ++y) {
            collector.push_row(image.data() + row_samples * y);
        }
        return collector.finish();
    }

    PngState state_;
    ColorType type_ = ColorType::Rgba8;
};

}  // namespace

OpenedDecoder open_png(std::span<const uint8_t> bytes, const StillLimits& limits) {
    // Made on the heap before open, so that the state whose address libpng keeps stays in place
    // when the pointer is handed on. If open fails, the destructor frees what libpng had
    // allocated.
    auto decoder = std::make_unique<PngDecoder>();
    if (auto ok = decoder->open(bytes, limits); !ok) {
        return std::unexpected(ok.error());
    }
    return decoder;
}

}  // namespace tavel_app::media::still::decode
