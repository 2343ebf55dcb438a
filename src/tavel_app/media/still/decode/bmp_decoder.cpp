// BMP, read by the program itself: the Windows headers from the 12-byte core header to the
// 124-byte fifth version, 1 to 32 bits a pixel with palettes, bit fields and alpha masks, and
// 4- and 8-bit run-length coding. Embedded JPEG and PNG data and OS/2 Huffman coding are not read.

#include <bit>
#include <cstring>

#include "tavel_app/media/still/decode/library_decoder.h"

namespace tavel_app::media::still::decode {

namespace {

constexpr const char* kFormat = "BMP";
// Values of the header's compression field. Both bit-field kinds bring channel masks, and
// kAlphaBitfields calls for a fourth one whatever the header's length.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6;

// Reads a little-endian number of up to four bytes, from the last byte down: 30 75 (hex) gives
// 0x7530, or 30,000. It checks no bounds, so the caller must have made sure that the bytes exist.
uint32_t le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// One channel of a bit-field pixel scaled to 8 bits.
struct Field {
    // Zero means that the picture lacks this channel; get then gives 0.
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Field(uint32_t m = 0) : mask(m) {
        if (mask) {
            // A mask of 0x7C00 gives a shift of 10 and a max of 31. An empty mask must not come
            // here: its shift would be 32, the full width of the type.
            shift = std::countr_zero(mask);
            max = mask >> shift;
        }
    }
    uint8_t get(uint32_t pixel) const {
        if (!mask) {
            return 0;
        }
        // The sum is done in 64 bits because v * 255 overflows 32 bits for wide masks. Adding max
        // / 2 rounds to the nearest: 16 of 31 becomes (4080 + 15) / 31 = 132.
        uint64_t v = (pixel & mask) >> shift;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

// Works in two steps: open reads the header, masks and palette into the fields, and decode then
// turns the stored rows into samples. The getters and decode rely on an open that succeeded.
class BmpDecoder final : public LibraryDecoder {
  public:
    explicit BmpDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    std::expected<void, DecoderError> open() {
        const uint8_t* d = bytes_.data();
        size_t size = bytes_.size();
        // 14 bytes of file header and the 4 that give the length of the next header.
        if (size < 18) {
            return std::unexpected(decoding_error(kFormat, "the file ends early"));
        }
        pixel_offset_ = le(d + 10, 4);
        uint32_t header = le(d + 14, 4);
        // From here on every field inside the stated header length can be read without a further
        // check. The subtraction cannot wrap, as size is at least 18.
        if (header < 12 || header > size - 14) {
            return std::unexpected(decoding_error(kFormat, "the header ends early"));
        }
        const uint8_t* h = d + 14;
        int64_t w = 0, ht = 0;
        uint32_t compression = kRgb, colours_used = 0;
        size_t palette_entry = 4;
        // The core header has 16-bit sides and palette entries of three bytes instead of four.
        if (header == 12) {
            w = le(h + 4, 2);
            ht = static_cast<int16_t>(le(h + 6, 2));
            bpp_ = le(h + 10, 2);
            palette_entry = 3;
        } else if (header >= 16) {
            // Longer headers have 32-bit signed sides. Fields beyond the stated length are not
            // read and keep their defaults: no compression and a full palette.
            w = static_cast<int32_t>(le(h + 4, 4));
            ht = static_cast<int32_t>(le(h + 8, 4));
            bpp_ = le(h + 14, 2);
            if (header >= 20) {
                compression = le(h + 16, 4);
            }
            if (header >= 36) {
                colours_used = le(h + 32, 4);
            }
        } else {
            return std::unexpected(unsupported_error(kFormat, "an unknown header"));
        }
        if (w <= 0 || ht == 0 || ht == INT32_MIN) {
            return std::unexpected(decoding_error(kFormat, "the picture has no pixels"));
        }
        width_ = static_cast<uint32_t>(w);
        // A negative height says that the top row is stored first: -48 means 48 rows from the top
        // down. Otherwise the bottom row comes first.
        top_down_ = ht < 0;
        height_ = static_cast<uint32_t>(ht < 0 ? -ht : ht);

        // End of the header and of any masks that follow it, which is where the palette starts.
        size_t masks_end = 14 + header;
        if (compression == kBitfields || compression == kAlphaBitfields) {
            if (bpp_ != 16 && bpp_ != 32) {
                return std::unexpected(decoding_error(kFormat, "bit fields need 16 or 32 bits a pixel"));
            }
            // The masks lie in the header from its 52-byte form on, else right after it.
            size_t at = header >= 52 ? 14 + 40 : 14 + header;
            // With a 40-byte header and three masks, the masks lie at bytes 54 to 65 and masks_end
            // becomes 66.
            size_t count = compression == kAlphaBitfields || header >= 56 ? 4 : 3;
            if (at + 4 * count > size) {
                return std::unexpected(decoding_error(kFormat, "the bit fields end early"));
            }
            red_ = Field(le(d + at, 4));
            green_ = Field(le(d + at + 4, 4));
            blue_ = Field(le(d + at + 8, 4));
            if (count == 4) {
                alpha_ = Field(le(d + at + 12, 4));
            }
            if (header < 52) {
                masks_end = at + 4 * count;
            }
            bitfields_ = true;
        } else if (compression == kRgb && bpp_ == 16) {
            // Without masks, 16-bit pixels hold five bits a channel, and the top bit is ignored.
            red_ = Field(0x7C00), green_ = Field(0x03E0), blue_ = Field(0x001F);
            bitfields_ = true;
        } else if (compression == kRle8 && bpp_ == 8) {
            rle_ = true;
        } else if (compression == kRle4 && bpp_ == 4) {
            rle_ = true;
        } else if (compression == kJpeg || compression == kPng) {
            return std::unexpected(unsupported_error(kFormat, "embedded JPEG or PNG data"));
        } else if (compression != kRgb) {
            // Run-length coding with a pixel size other than its own also ends here.
            return std::unexpected(unsupported_error(kFormat, "an unknown compression"));
        }
        if (bpp_ != 1 && bpp_ != 2 && bpp_ != 4 && bpp_ != 8 && bpp_ != 16 && bpp_ != 24 && bpp_ != 32) {
            return std::unexpected(unsupported_error(kFormat, "an unknown pixel size"));
        }
        if (bpp_ <= 8) {
            // Zero or too large a count stands for the full palette, such as 256 entries at 8
            // bits.
            size_t entries = colours_used == 0 || colours_used > (1u << bpp_) ? (1u << bpp_) : colours_used;
            // The palette ends where the pixels begin, or at the end of the file.
            size_t palette_end = pixel_offset_ > masks_end && pixel_offset_ <= size ? pixel_offset_ : size;
            // With a 40-byte header and pixels at byte 1078, (1078 - 54) / 4 leaves room for 256
            // entries. A shorter palette is accepted, and put_index draws the indexes beyond it
            // black.
            size_t available = masks_end < palette_end ? (palette_end - masks_end) / palette_entry : 0;
            entries = std::min(entries, available);
            if (entries == 0) {
                return std::unexpected(decoding_error(kFormat, "the palette is missing"));
            }
            for (size_t i = 0; i < entries; ++i) {
                const uint8_t* p = d + masks_end + i * palette_entry;
                // Entries are stored blue, green, red.
                palette_.push_back({p[2], p[1], p[0]});
            }
        }
        if (header >= 124 && le(h + 56, 4) == 0x4D424544) {  // "MBED": an embedded ICC profile
            // The profile's offset counts from the start of the header at byte 14. The sum is made
            // in 64 bits so that it cannot wrap, and a profile that does not fit in the file is
            // left out without failing the picture.
            uint64_t at = 14 + uint64_t{le(h + 112, 4)};
            uint64_t length = le(h + 116, 4);
            if (at <= size && length <= size - at && length > 0) {
                icc_ = std::vector<uint8_t>(d + at, d + at + length);
            }
        }
        // Also keeps the subtraction of the offset from the file size in decode from wrapping.
        if (pixel_offset_ >= size) {
            return std::unexpected(decoding_error(kFormat, "the pixel data is missing"));
        }
        return {};
    }

    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    // Run-length pictures need alpha for the pixels their codes skip. This must agree with the
    // channels decode writes, because decode_with_library compares the two.
    ColorType color_type() const override { return rle_ || alpha_.mask ? ColorType::Rgba8 : ColorType::Rgb8; }
    // Run-length codes can jump ahead, so decode_rle draws on a canvas of full size and takes no
    // factor.
    bool can_shrink() const override { return !rle_; }

    StillMetadata metadata() override {
        StillMetadata m;
        m.icc_profile = icc_;
        return m;
    }

    std::expected<DecodedSamples, DecoderError> decode(uint32_t factor, const StillLimits&) override {
        if (rle_) {
            return decode_rle();
        }
        // Rows are padded to a multiple of four bytes: 30 pixels at 24 bits take 90 bytes and a
        // stride of 92.
        uint64_t stride = (uint64_t{width_} * bpp_ + 31) / 32 * 4;
        uint64_t row_bytes = (uint64_t{width_} * bpp_ + 7) / 8;
        // The last row need not carry its padding.
        if ((height_ - 1) * stride + row_bytes > bytes_.size() - pixel_offset_) {
            return std::unexpected(decoding_error(kFormat, "the pixel data ends early"));
        }
        unsigned channels = alpha_.mask ? 4 : 3;
        RowCollector<uint8_t> collector(width_, height_, channels, factor);
        std::vector<uint8_t> row(static_cast<size_t>(width_) * channels);
        for (uint32_t y = 0; y < height_; ++y) {
            // The collector is given rows from the top down, whichever way they are stored.
            uint32_t stored = top_down_ ? y : height_ - 1 - y;
            const uint8_t* src = bytes_.data() + pixel_offset_ + stored * stride;
            for (uint32_t x = 0; x < width_; ++x) {
                uint8_t* q = row.data() + static_cast<size_t>(x) * channels;
                if (bpp_ <= 8) {
                    unsigned bit = x * bpp_;
                    // The leftmost pixel lies in the highest bits. At 4 bits, x = 3 starts at bit
                    // 12, so it is the low half of byte 1.
                    unsigned index = (src[bit / 8] >> (8 - bpp_ - bit % 8)) & ((1u << bpp_) - 1);
                    put_index(q, index, channels);
                } else if (bitfields_) {
                    uint32_t pixel = le(src + static_cast<size_t>(x) * (bpp_ / 8), bpp_ / 8);
                    q[0] = red_.get(pixel);
                    q[1] = green_.get(pixel);
                    q[2] = blue_.get(pixel);
                    if (channels == 4) {
                        q[3] = alpha_.get(pixel);
                    }
                } else {
                    // Stored blue, green, red. At 32 bits without masks the fourth byte is
                    // ignored.
                    const uint8_t* p = src + static_cast<size_t>(x) * (bpp_ / 8);
                    q[0] = p[2];
                    q[1] = p[1];
                    q[2] = p[0];
                }
            }
            collector.push_row(row.data());
        }
        return collector.finish();
    }

  private:
    struct Colour {
        uint8_t r, g, b;
    };

    void put_index(uint8_t* q, unsigned index, unsigned channels) const {
        Colour c = index < palette_.size() ? palette_[index] : Colour{0, 0, 0};
        q[0] = c.r;
        q[1] = c.g;
        q[2] = c.b;
        if (channels == 4) {
            q[3] = 255;
        }
    }

    // Pixels that the codes skip stay transparent.
    std::expected<DecodedSamples, DecoderError> decode_rle() {
        // Zeroed samples are transparent black. At four bytes a pixel the size has passed
        // check_size before decode is called.
        std::vector<uint8_t> canvas(static_cast<size_t>(width_) * height_ * 4);
        const uint8_t* p = bytes_.data() + pixel_offset_;
        const uint8_t* end = bytes_.data() + bytes_.size();
        uint64_t x = 0, y = 0;  // y counts stored rows, bottom first unless top-down
        auto put = [&](unsigned index) {
            if (x < width_ && y < height_) {
                uint64_t row = top_down_ ? y : height_ - 1 - y;
                put_index(canvas.data() + (row * width_ + x) * 4, index, 4);
            }
            // x moves on even outside the picture, so a run that is too long is cut at the right
            // edge and does not wrap into the next row.
            ++x;
        };
        bool four = bpp_ == 4;
        while (true) {
            if (end - p < 2) {
                return std::unexpected(decoding_error(kFormat, "the pixel data ends early"));
            }
            uint8_t count = p[0], value = p[1];
            p += 2;
            if (count > 0) {
                for (unsigned i = 0; i < count; ++i) {
                    // A 4-bit run alternates the two halves of its byte: count 5 with value 0x12
                    // draws 1, 2, 1, 2, 1.
                    put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
                }
                continue;
            }
            // After a zero count the second byte is a command: 0 ends the row, 1 ends the picture,
            // 2 skips right and ahead by the next two bytes, and a higher value is a number of
            // literal pixels.
            if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (end - p < 2) {
                    return std::unexpected(decoding_error(kFormat, "the pixel data ends early"));
                }
                x += p[0];
                y += p[1];
                p += 2;
            } else {
                size_t bytes = four ? (value + 1u) / 2 : value;
                // Literal pixels are padded to an even number of bytes: five 4-bit pixels take 3
                // bytes and are stored in 4.
                size_t padded = bytes + bytes % 2;
                if (static_cast<size_t>(end - p) < padded) {
                    return std::unexpected(decoding_error(kFormat, "the pixel data ends early"));
                }
                for (unsigned i = 0; i < value; ++i) {
                    put(four ? (i % 2 ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i]);
                }
                p += padded;
            }
            // Once past the last row the picture is complete, even without an end command.
            if (y >= height_) {
                break;
            }
        }
        return DecodedSamples{width_, height_, SampleBuffer::u8(std::move(canvas))};
    }

    // A view, not a copy: the file's bytes must outlive the decoder.
    std::span<const uint8_t> bytes_;
    uint32_t pixel_offset_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    uint32_t bpp_ = 0;
    bool top_down_ = false;
    bool rle_ = false;
    bool bitfields_ = false;
    Field red_, green_, blue_, alpha_;
    std::vector<Colour> palette_;
    Blob icc_;
};

}  // namespace

// Hands out a decoder only after its header was read. The limits are not used here;
// decode_with_library applies them to the size the decoder reports.
OpenedDecoder open_bmp(std::span<const uint8_t> bytes, const StillLimits&) {
    auto decoder = std::make_unique<BmpDecoder>(bytes);
    if (auto ok = decoder->open(); !ok) {
        return std::unexpected(ok.error());
    }
    return decoder;
}

}  // namespace tavel_app::media::still::decode
