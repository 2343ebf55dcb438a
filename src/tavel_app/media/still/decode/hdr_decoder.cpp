// Radiance HDR (RGBE), read by the program itself: the text header, the standard "-Y h +X w"
// orientation, and rows that are flat, in the old run-length form or in the per-channel
// run-length form.

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "tavel_app/media/still/decode/library_decoder.h"

namespace tavel_app::media::still::decode {

namespace {

constexpr const char* kFormat = "HDR";

// open() parses the text header and notes where the pixels begin; decode() then has read_row()
// fill one row of four-byte pixels at a time, turns it into floats and hands it to the collector.
// Since decode() starts from data_ with a local position, it does not change the decoder. The
// bytes are borrowed and must outlive it.
class HdrDecoder final : public LibraryDecoder {
  public:
    explicit HdrDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::expected<void, DecoderError> open() {
        std::string_view text(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
        size_t at = 0;
        // Gives the next line without its newline and moves past it. Text that lacks a final
        // newline counts as no line, so a header cut short is refused.
        auto next_line = [&]() -> std::optional<std::string_view> {
            size_t end = text.find('\n', at);
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            std::string_view line = text.substr(at, end - at);
            at = end + 1;
            return line;
        };
        auto first = next_line();
        if (!first || !(first->starts_with("#?RADIANCE") || first->starts_with("#?RGBE"))) {
            return std::unexpected(decoding_error(kFormat, "not a Radiance file"));
        }
        while (true) {
            auto line = next_line();
            if (!line) {
                return std::unexpected(decoding_error(kFormat, "the header ends early"));
            }
            // An empty line ends the header, and the size line comes right after it.
            if (line->empty()) {
                break;
            }
            // A header with no FORMAT line is accepted as RGBE. Other variables, exposure among
            // them, are passed over, so the samples are not corrected by them.
            if (line->starts_with("FORMAT=") && *line != "FORMAT=32-bit_rle_rgbe") {
                return std::unexpected(unsupported_error(kFormat, "a format other than RGBE"));
            }
        }
        auto size = next_line();
        if (!size) {
            return std::unexpected(decoding_error(kFormat, "the size line is missing"));
        }
        // "-Y height +X width"
        std::string_view s = *size;
        if (!s.starts_with("-Y ")) {
            return std::unexpected(unsupported_error(kFormat, "an orientation other than -Y +X"));
        }
        s.remove_prefix(3);
        uint64_t h = 0, w = 0;
        // For "-Y 512 +X 768" the text here is "512 +X 768": h becomes 512 and rest starts at " +X
        // ". from_chars takes no sign or leading space for an unsigned value, so a negative height
        // fails here.
        auto [after_h, eh] = std::from_chars(s.data(), s.data() + s.size(), h);
        std::string_view rest(after_h, static_cast<size_t>(s.data() + s.size() - after_h));
        if (eh != std::errc() || !rest.starts_with(" +X ")) {
            return std::unexpected(unsupported_error(kFormat, "an orientation other than -Y +X"));
        }
        rest.remove_prefix(4);
        auto [after_w, ew] = std::from_chars(rest.data(), rest.data() + rest.size(), w);
        // The width must reach the end of the line, so trailing characters, even a carriage
        // return, are refused. Zero sides are refused too, which lets decode() count on at least
        // one pixel.
        if (ew != std::errc() || after_w != rest.data() + rest.size() || w == 0 || h == 0 || w > UINT32_MAX ||
            h > UINT32_MAX) {
            return std::unexpected(decoding_error(kFormat, "an impossible size"));
        }
        width_ = static_cast<uint32_t>(w);
        height_ = static_cast<uint32_t>(h);
        // The position just after the size line's newline, at most the size of the bytes.
        // read_row() subtracts it from that size and depends on this.
        data_ = at;
        return {};
    }

    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    ColorType color_type() const override { return ColorType::Rgb32F; }
    bool can_shrink() const override { return true; }

    std::expected<DecodedSamples, DecoderError> decode(uint32_t factor, const StillLimits&) override {
        RowCollector<float> collector(width_, height_, 3, factor);
        std::vector<uint8_t> rgbe(static_cast<size_t>(width_) * 4);
        std::vector<float> row(static_cast<size_t>(width_) * 3);
        size_t at = data_;
        for (uint32_t y = 0; y < height_; ++y) {
            if (auto ok = read_row(at, rgbe); !ok) {
                return std::unexpected(ok.error());
            }
            for (uint32_t x = 0; x < width_; ++x) {
                const uint8_t* p = rgbe.data() + static_cast<size_t>(x) * 4;
                // The shared exponent has a bias of 128, and 8 more makes the mantissa byte a
                // fraction of 256. With exponent 129 the scale is 2^-7, so a mantissa of 128 gives
                // 1.0. Exponent 0 stands for black whatever the mantissas hold.
                float scale = p[3] == 0 ? 0.0f : std::ldexp(1.0f, static_cast<int>(p[3]) - 136);
                for (int c = 0; c < 3; ++c) {
                    row[static_cast<size_t>(x) * 3 + c] = static_cast<float>(p[c]) * scale;
                }
            }
            collector.push_row(row.data());
        }
        return collector.finish();
    }

  private:
    DecoderError ends_early() const { return decoding_error(kFormat, "the pixel data ends early"); }

    // Decodes one row into out and moves at past it. Success means that all width_ pixels were
    // written, so nothing of the previous row remains in the reused buffer.
    std::expected<void, DecoderError> read_row(size_t& at, std::vector<uint8_t>& out) {
        const uint8_t* d = bytes_.data();
        size_t size = bytes_.size();
        if (size - at < 4) {
            return std::unexpected(ends_early());
        }
        // A per-channel row opens with 2, 2 and its width in two bytes, high byte first: a width
        // of 1000 gives 2, 2, 3, 232. Anything else is read as flat pixels, including a row whose
        // width does not match. Widths outside 8 to 32767 cannot use this form.
        bool runs = width_ >= 8 && width_ < 0x8000 && d[at] == 2 && d[at + 1] == 2 &&
                    ((d[at + 2] << 8) | d[at + 3]) == static_cast<int>(width_);
        if (runs) {
            at += 4;
            // The red, green, blue and exponent bytes are stored as four separate strips, each
            // covering the whole row; they are interleaved again in out.
            for (size_t c = 0; c < 4; ++c) {
                size_t x = 0;
                while (x < width_) {
                    if (at >= size) {
                        return std::unexpected(ends_early());
                    }
                    unsigned count = d[at++];
                    // Above 128 the count means one byte repeated count - 128 times, so 130
                    // repeats it twice. From 1 to 128 it means that many literal bytes.
                    bool repeat = count > 128;
                    if (repeat) {
                        count -= 128;
                    }
                    // This check keeps every write below inside out. A count of 0 would not
                    // advance the row, so it is refused as well.
                    if (count == 0 || count > width_ - x) {
                        return std::unexpected(decoding_error(kFormat, "a run does not fit its row"));
                    }
                    if (repeat) {
                        if (at >= size) {
                            return std::unexpected(ends_early());
                        }
                        for (unsigned i = 0; i < count; ++i) {
                            out[(x + i) * 4 + c] = d[at];
                        }
                        ++at;
                    } else {
                        if (size - at < count) {
                            return std::unexpected(ends_early());
                        }
                        for (unsigned i = 0; i < count; ++i) {
                            out[(x + i) * 4 + c] = d[at + i];
                        }
                        at += count;
                    }
                    x += count;
                }
            }
            return {};
        }
        // Flat pixels; (1, 1, 1, n) repeats the pixel before it n times, shifted by 8 bits more
        // for each repeat code in a row.
        size_t x = 0;
        // Lives for one row and returns to 0 after an ordinary pixel. Only repeat codes that
        // directly follow each other are joined into a larger count.
        int shift = 0;
        while (x < width_) {
            if (size - at < 4) {
                return std::unexpected(ends_early());
            }
            const uint8_t* p = d + at;
            at += 4;
            if (p[0] == 1 && p[1] == 1 && p[2] == 1) {
                // The first pixel of a row has no predecessor in that row to copy. At most four
                // codes may be joined, with shifts of 0, 8, 16 and 24.
                if (x == 0 || shift > 24) {
                    return std::unexpected(decoding_error(kFormat, "a repeat has nothing to repeat"));
                }
                // In a row of 300 equal pixels, one pixel is followed by (1, 1, 1, 43) and (1, 1,
                // 1, 1): 1 + 43 + 256 = 300.
                uint64_t count = uint64_t{p[3]} << shift;
                if (count > width_ - x) {
                    return std::unexpected(decoding_error(kFormat, "a run does not fit its row"));
                }
                // x advances with i, so each copy takes the pixel written just before it and the
                // value is carried along the run.
                for (uint64_t i = 0; i < count; ++i, ++x) {
                    std::memcpy(&out[x * 4], &out[(x - 1) * 4], 4);
                }
                shift += 8;
                continue;
            }
            std::memcpy(&out[x * 4], p, 4);
            ++x;
            shift = 0;
        }
        return {};
    }

    std::span<const uint8_t> bytes_;
    size_t data_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

}  // namespace

OpenedDecoder open_hdr(std::span<const uint8_t> bytes, const StillLimits&) {
    auto decoder = std::make_unique<HdrDecoder>(bytes);
    if (auto ok = decoder->open(); !ok) {
        return std::unexpected(ok.error());
    }
    return decoder;
}

}  // namespace tavel_app::media::still::decode
