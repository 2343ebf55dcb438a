// JPEG through libjpeg-turbo. libjpeg reports errors by longjmp, so every libjpeg call that may
// fail runs in a function that calls setjmp and holds no object with a destructor; buffers are
// made by the callers before and handed in. Shrinking uses libjpeg's own scaling (1/2, 1/4, 1/8)
// and, beyond that, box averages of the scaled rows.

#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "tavel_app/media/still/decode/library_decoder.h"

namespace tavel_app::media::still::decode {

namespace {

constexpr const char* kFormat = "JPEG";
// A progressive file with more scans than this is refused rather than decoded for minutes.
constexpr int kMaxScans = 1000;

// Everything the libjpeg callbacks need. They reach it through client_data, and the message and
// limit_hit left here tell JpegDecoder::error() what to report after a jump.
struct JpegState {
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    bool created = false;
    bool limit_hit = false;
    char message[JMSG_LENGTH_MAX] = {};
    JOCTET* icc = nullptr;
    unsigned int icc_length = 0;
};

JpegState* state_of(j_common_ptr info) {
    return reinterpret_cast<JpegState*>(info->client_data);
}

// Stores the formatted message, then returns to the setjmp of the helper now running. jump is
// valid only while that helper is on the stack, so a libjpeg call that can fail must not be made
// outside read_header, start or read_line.
[[noreturn]] void fail(j_common_ptr info) {
    JpegState* s = state_of(info);
    int code = info->err->msg_code;
    // Running out of memory, or needing a temporary file that this libjpeg cannot make, counts as
    // a limit and not as damage to the file.
    s->limit_hit = s->limit_hit || code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY;
    info->err->format_message(info, s->message);
    std::longjmp(s->jump, 1);
}

void on_error_exit(j_common_ptr info) {
    fail(info);
}

// Replaces libjpeg's own handler, so other warnings and trace messages are dropped without being
// printed or counted. Warnings have a negative level.
void on_message(j_common_ptr info, int level) {
    // Coded data that ends before the picture does (the file cut short, or a marker where data
    // should be) is damage: libjpeg would fill the rest with gray and call it a warning.
    int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
        fail(info);
    }
}

void on_progress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxScans) {
        JpegState* s = state_of(info);
        // There is no libjpeg error behind this stop, so the flag and the message are set by hand
        // before the jump.
        s->limit_hit = true;
        std::snprintf(s->message, sizeof s->message, "more than %d scans", kMaxScans);
        std::longjmp(s->jump, 1);
    }
}

// Creates the decompressor and reads up to the start of the image data. memory is the number of
// bytes libjpeg is asked to stay within. False means that state holds the reason.
bool read_header(JpegState* s, const uint8_t* data, size_t size, long memory) {
    if (setjmp(s->jump)) {
        return false;
    }
    s->created = true;  // destroying a struct that was never fully created is safe
    jpeg_create_decompress(&s->info);
    // The memory manager exists only after creation, and creation clears the struct apart from err
    // and client_data. Both this and progress must therefore be set after it.
    s->info.mem->max_memory_to_use = memory;
    s->info.progress = &s->progress;
    jpeg_mem_src(&s->info, data, static_cast<unsigned long>(size));
    // Markers are kept only if this is requested before the header is read. APP1 carries Exif and
    // XMP, APP2 the colour profile and APP13 the Photoshop resources; 0xFFFF keeps each one whole.
    jpeg_save_markers(&s->info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&s->info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_save_markers(&s->info, JPEG_APP0 + 13, 0xFFFF);
    jpeg_read_header(&s->info, TRUE);
    // Joins the profile from its APP2 pieces into a malloc'd buffer, which the destructor frees. A
    // missing or broken profile is not an error and leaves none.
    if (!jpeg_read_icc_profile(&s->info, &s->icc, &s->icc_length)) {
        s->icc = nullptr;
        s->icc_length = 0;
    }
    return true;
}

// Decodes at 1/denominator of the size. For a progressive file the scans are read in here, so much
// of the time and the scan limit fall in this call.
bool start(JpegState* s, unsigned denominator, J_COLOR_SPACE out) {
    if (setjmp(s->jump)) {
        return false;
    }
    s->info.scale_num = 1;
    s->info.scale_denom = denominator;
    s->info.out_color_space = out;
    s->info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&s->info);
    return true;
}

bool read_line(JpegState* s, JSAMPROW row) {
    if (setjmp(s->jump)) {
        return false;
    }
    JSAMPROW rows[1] = {row};
    if (jpeg_read_scanlines(&s->info, rows, 1) != 1) {
        std::snprintf(s->message, sizeof s->message, "a row could not be read");
        return false;
    }
    return true;
}

// The data of the first 8BIM resource 0x0404 (IPTC) in a Photoshop APP13 segment.
Blob iptc_from_app13(const uint8_t* data, size_t size) {
    static constexpr char kPrefix[] = "Photoshop 3.0";
    // sizeof counts the closing zero byte, which is part of the signature in the file.
    if (size < sizeof kPrefix || std::memcmp(data, kPrefix, sizeof kPrefix) != 0) {
        return std::nullopt;
    }
    size_t at = sizeof kPrefix;
    while (at + 8 <= size && std::memcmp(data + at, "8BIM", 4) == 0) {
        uint16_t id = static_cast<uint16_t>((data[at + 4] << 8) | data[at + 5]);
        // The name is a length byte plus its characters, padded to an even total: an empty name
        // takes 2 bytes, one of 4 characters takes 6.
        size_t name = 1 + data[at + 6];
        name += name % 2;
        size_t length_at = at + 6 + name;
        if (length_at + 4 > size) {
            break;
        }
        uint32_t length = (uint32_t{data[length_at]} << 24) | (uint32_t{data[length_at + 1]} << 16) |
                          (uint32_t{data[length_at + 2]} << 8) | data[length_at + 3];
        size_t body = length_at + 4;
        // Compared with what is left, not added to body, so a huge length cannot wrap round.
        if (length > size - body) {
            break;
        }
        if (id == 0x0404) {
            return std::vector<uint8_t>(data + body, data + body + length);
        }
        // Data of odd length is followed by a padding byte that the length does not include.
        at = body + length + length % 2;
    }
    return std::nullopt;
}

class JpegDecoder final : public LibraryDecoder {
  public:
    // libjpeg gets pointers into state_ here, so the decoder must not be moved or copied. The
    // handlers have to be in place before read_header creates the decompressor, since creation
    // itself can fail.
    JpegDecoder() {
        state_.info.err = jpeg_std_error(&state_.error);
        state_.error.error_exit = on_error_exit;
        state_.error.emit_message = on_message;
        state_.progress.progress_monitor = on_progress;
        state_.info.client_data = &state_;
    }
    ~JpegDecoder() override {
        std::free(state_.icc);
        if (state_.created) {
            jpeg_destroy_decompress(&state_.info);
        }
    }

    DecoderError error() const {
        return state_.limit_hit ? limits_error(kFormat, state_.message)
                                : decoding_error(kFormat, state_.message);
    }

    // On success the size, the markers and the output colour are known and no pixel is decoded
    // yet. The bytes are not copied and must last until decode() is done.
    std::expected<void, DecoderError> open(std::span<const uint8_t> bytes, const StillLimits& limits) {
        uint64_t memory = library_memory_limit(limits);
        if (!read_header(&state_, bytes.data(), bytes.size(),
                         static_cast<long>(std::min<uint64_t>(memory, std::numeric_limits<long>::max())))) {
            return std::unexpected(error());
        }
        // The choice is made here because color_type() may be asked before decode(). libjpeg can
        // turn YCCK into CMYK but not into RGB, so both four-ink forms come out as CMYK and
        // decode() does the rest.
        switch (state_.info.jpeg_color_space) {
            case JCS_GRAYSCALE:
                out_ = JCS_GRAYSCALE;
                break;
            case JCS_CMYK:
            case JCS_YCCK:
                out_ = JCS_CMYK;
                break;
            default:
                out_ = JCS_RGB;
                break;
        }
        return {};
    }

    uint32_t width() const override { return state_.info.image_width; }
    uint32_t height() const override { return state_.info.image_height; }
    ColorType color_type() const override { return out_ == JCS_GRAYSCALE ? ColorType::L8 : ColorType::Rgb8; }
    bool can_shrink() const override { return true; }

    // The first matching segment of each kind wins. The Exif block keeps its six-byte prefix,
    // while XMP is stored without its identifier.
    StillMetadata metadata() override {
        static constexpr char kXmp[] = "http://ns.adobe.com/xap/1.0/";
        StillMetadata m;
        if (state_.icc) {
            m.icc_profile = std::vector<uint8_t>(state_.icc, state_.icc + state_.icc_length);
        }
        for (jpeg_saved_marker_ptr marker = state_.info.marker_list; marker; marker = marker->next) {
            const uint8_t* d = marker->data;
            size_t n = marker->data_length;
            if (marker->marker == JPEG_APP0 + 1 && !m.exif && n >= 6 && std::memcmp(d, "Exif\0\0", 6) == 0) {
                m.exif = std::vector<uint8_t>(d, d + n);
            } else if (marker->marker == JPEG_APP0 + 1 && !m.xmp && n >= sizeof kXmp &&
                       std::memcmp(d, kXmp, sizeof kXmp) == 0) {
                m.xmp = std::vector<uint8_t>(d + sizeof kXmp, d + n);
            } else if (marker->marker == JPEG_APP0 + 13 && !m.iptc) {
                m.iptc = iptc_from_app13(d, n);
            }
        }
        return m;
    }

    std::expected<DecodedSamples, DecoderError> decode(uint32_t factor, const StillLimits& limits) override {
        unsigned denominator = 1;
        // Takes the smallest of 1, 2, 4 and 8 that reaches the factor: 3 gives 4, and 20 stops at
        // 8.
        while (denominator < factor && denominator < 8) {
            denominator *= 2;
        }
        if (!start(&state_, denominator, out_)) {
            return std::unexpected(error());
        }
        uint32_t w = state_.info.output_width, h = state_.info.output_height;
        unsigned components = static_cast<unsigned>(state_.info.output_components);
        unsigned channels = out_ == JCS_GRAYSCALE ? 1 : 3;
        std::vector<JSAMPLE> line(static_cast<size_t>(w) * components);
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * channels);
        // The factor is worked out again from the scaled size, so the collector averages only what
        // libjpeg's scaling left to do.
        RowCollector<uint8_t> collector(w, h, channels, decoding_factor(w, h, limits));
        // Adobe's CMYK files store their inks inverted.
        bool inverted = state_.info.saw_Adobe_marker;
        for (uint32_t y = 0; y < h; ++y) {
            if (!read_line(&state_, line.data())) {
                return std::unexpected(error());
            }
            // Gray and RGB rows already have the collector's layout, with as many components as
            // channels.
            if (out_ != JCS_CMYK) {
                collector.push_row(line.data());
                continue;
            }
            for (uint32_t x = 0; x < w; ++x) {
                const JSAMPLE* p = line.data() + static_cast<size_t>(x) * 4;
                // k and ink hold the light that is left, 255 meaning no ink. Inverted files store
                // just that; the others are turned round first.
                unsigned k = inverted ? p[3] : 255u - p[3];
                for (unsigned c = 0; c < 3; ++c) {
                    unsigned ink = inverted ? p[c] : 255u - p[c];
                    // Multiplies the light left by the ink and by black, rounded to nearest: 128
                    // and 200 give (25600 + 127) / 255 = 100.
                    rgb[static_cast<size_t>(x) * 3 + c] = static_cast<uint8_t>((ink * k + 127) / 255);
                }
            }
            collector.push_row(rgb.data());
        }
        return collector.finish();
    }

  private:
    JpegState state_;
    J_COLOR_SPACE out_ = JCS_RGB;
};

}  // namespace

// If open() fails, the decoder is destroyed here, and its destructor releases whatever libjpeg had
// set up by then.
OpenedDecoder open_jpeg(std::span<const uint8_t> bytes, const StillLimits& limits) {
    auto decoder = std::make_unique<JpegDecoder>();
    if (auto ok = decoder->open(bytes, limits); !ok) {
        return std::unexpected(ok.error());
    }
    return decoder;
}

}  // namespace tavel_app::media::still::decode
