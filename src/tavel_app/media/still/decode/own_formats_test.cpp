// The BMP and Radiance HDR readers on small files built byte by byte.

#include <cstring>

#include <gtest/gtest.h>

#include "tavel_app/media/still/decode/still_decoding.h"

namespace tavel_app::media::still::decode {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low `bytes` bytes of v, lowest first: le(b, 0xF800, 4) adds 00 F8 00 00.
void le(Bytes& b, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}
void append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// Describes a BMP file by its fields. The defaults give a 2 x 2 picture at 24 bits with a 40-byte
// header, so a test sets only what it is about; nothing checks that the fields agree, which lets a
// test build damaged files as well.
struct Bmp {
    uint32_t header = 40;
    int32_t width = 2;
    int32_t height = 2;
    uint16_t bpp = 24;
    uint32_t compression = 0;
    uint32_t colours_used = 0;
    Bytes header_rest;   // header bytes beyond the first 40 (masks, colour space, profile fields)
    Bytes after_header;  // masks of a 40-byte header, then the palette
    Bytes pixels;
    Bytes trailer;  // after the pixels (an embedded profile)

    // Puts the file together as a 14-byte file header, the info header, after_header, pixels and
    // trailer. The sizes and the pixel offset follow from the parts: 16 pixel bytes under the
    // defaults give an offset of 14 + 40 = 54 and a file of 70 bytes.
    Bytes bytes() const {
        Bytes info;
        le(info, header, 4);
        le(info, static_cast<uint32_t>(width), 4);
        // A negative height, which marks rows stored top-down, goes out in two's complement: -2
        // becomes FE FF FF FF.
        le(info, static_cast<uint32_t>(height), 4);
        le(info, 1, 2);
        le(info, bpp, 2);
        le(info, compression, 4);
        le(info, pixels.size(), 4);
        le(info, 2835, 4);
        le(info, 2835, 4);
        le(info, colours_used, 4);
        le(info, 0, 4);
        append(info, header_rest);
        // The fields written so far fill 40 bytes, so a longer header is padded with zeros up to
        // its declared size.
        info.resize(header, 0);
        Bytes b{'B', 'M'};
        uint32_t offset = static_cast<uint32_t>(14 + info.size() + after_header.size());
        le(b, offset + pixels.size() + trailer.size(), 4);
        le(b, 0, 4);
        le(b, offset, 4);
        append(b, info);
        append(b, after_header);
        append(b, pixels);
        append(b, trailer);
        return b;
    }
};

std::expected<DecodedStill, StillError> decode(const Bytes& b, StillFormat format) {
    return decode_still(b, format, {});
}

// Gives "decoded" on success, so one string comparison tells both whether a file was refused and
// for which reason.
std::string error_of(const Bytes& b, StillFormat format = StillFormat::Bmp) {
    auto out = decode(b, format);
    return out ? std::string("decoded") : to_string(out.error());
}

TEST(Bmp, TwentyFourBitRowsBottomUpAndTopDown) {
    Bmp b;
    // Stored bottom row first, blue-green-red, rows padded to 4 bytes.
    b.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // A row is 2 x 3 = 6 bytes plus 2 of padding. The second stored row, 7 to 12, is the top one
    // and so comes out first, with each blue-green-red triple turned round: 7, 8, 9 becomes 9, 8,
    // 7.
    auto out = decode(b.bytes(), StillFormat::Bmp);
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.color, StillColor::Rgb);
    EXPECT_EQ(out->pixels.alpha, 0);
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));
    // The same bytes now start with the top row, so the two output rows change places.
    b.height = -2;
    out = decode(b.bytes(), StillFormat::Bmp);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
    // The last row may lack its padding, but not its pixels.
    b.pixels.resize(14);
    EXPECT_EQ(error_of(b.bytes()), "decoded");
    // The last row starts at byte 8 and needs 6 bytes, so 14 is the least that works; at 13 the
    // final pixel lacks its red byte.
    b.pixels.resize(13);
    EXPECT_EQ(error_of(b.bytes()), "the image is damaged: BMP: the pixel data ends early");
}

TEST(Bmp, PalettesAndBitFields) {
    Bmp one;
    one.width = 3;
    one.height = 1;
    one.bpp = 1;
    one.after_header = {0, 0, 0, 0, 255, 255, 255, 0};  // black, white
    // The highest bit is the leftmost pixel, so 101 selects white, black, white. colours_used
    // stays 0, which at 1 bit means the full two entries.
    one.pixels = {0b10100000, 0, 0, 0};
    auto out = decode(one.bytes(), StillFormat::Bmp);
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({255, 255, 255, 0, 0, 0, 255, 255, 255}));

    Bmp four;
    four.width = 2;
    four.height = 1;
    four.bpp = 4;
    // Limits the palette to two entries instead of the 16 that 4 bits can address.
    four.colours_used = 2;
    four.after_header = {10, 20, 30, 0, 40, 50, 60, 0};
    // The high half of the byte comes first: index 1, then index 0. Entry 1 is stored as 40, 50,
    // 60 in blue-green-red order and comes out as 60, 50, 40.
    four.pixels = {0x10, 0, 0, 0};
    out = decode(four.bytes(), StillFormat::Bmp);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({60, 50, 40, 30, 20, 10}));
    four.pixels = {0x1F, 0, 0, 0};  // index 15 lies beyond the palette: black
    out = decode(four.bytes(), StillFormat::Bmp);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({60, 50, 40, 0, 0, 0}));

    Bmp core;  // the 12-byte core header with 3-byte palette entries
    core.header = 12;
    Bytes c;
    le(c, 12, 4);
    // This header holds width, height, planes and bit depth in 2 bytes each, unlike the fields
    // that Bmp::bytes writes, so the file is put together by hand.
    le(c, 1, 2);
    le(c, 1, 2);
    le(c, 1, 2);
    le(c, 8, 2);
    // The pixel offset is 14 + 12 + 6 = 32, which leaves room for two 3-byte palette entries
    // although 8 bits could address 256. The file size field is 0, and the file must decode all
    // the same.
    Bytes file{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 12 + 6, 0, 0, 0};
    append(file, c);
    append(file, {1, 2, 3, 4, 5, 6});
    append(file, {1, 0, 0, 0});
    out = decode(file, StillFormat::Bmp);
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({6, 5, 4}));

    Bmp rgb565;
    rgb565.width = 1;
    rgb565.height = 1;
    rgb565.bpp = 16;
    rgb565.compression = 3;
    // With a 40-byte header and compression 3 the red, green and blue masks stand between the
    // header and the pixels.
    le(rgb565.after_header, 0xF800, 4);
    le(rgb565.after_header, 0x07E0, 4);
    le(rgb565.after_header, 0x001F, 4);
    // The bytes read as 0x07E0, which sets all six green bits; 63 of 63 must scale to 255.
    rgb565.pixels = {0xE0, 0x07, 0, 0};  // pure green
    out = decode(rgb565.bytes(), StillFormat::Bmp);
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({0, 255, 0}));
    rgb565.pixels = {0x1F, 0x00, 0, 0};  // 5-bit blue 31 from the default 5-5-5 layout when no masks
    rgb565.compression = 0;
    rgb565.after_header.clear();
    out = decode(rgb565.bytes(), StillFormat::Bmp);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({0, 0, 255}));
}

TEST(Bmp, FifthVersionHeaderWithAlphaAndProfile) {
    Bmp v5;
    v5.header = 124;
    v5.width = 1;
    v5.height = 1;
    v5.bpp = 32;
    v5.compression = 3;
    // The masks for red, green, blue and alpha lie inside this longer header, from its byte 40 on.
    // Read little-endian, the pixel 10, 20, 30, 128 is 0x801E140A, which they split into red 30,
    // green 20, blue 10 and alpha 128.
    le(v5.header_rest, 0x00FF0000, 4);
    le(v5.header_rest, 0x0000FF00, 4);
    le(v5.header_rest, 0x000000FF, 4);
    le(v5.header_rest, 0xFF000000, 4);
    le(v5.header_rest, 0x4D424544, 4);  // "MBED"
    // Fills up to byte 112 of the header, where the profile's offset and then its size belong;
    // header_rest starts at byte 40, hence the subtraction.
    v5.header_rest.resize(112 - 40, 0);
    // The profile follows the 4 pixel bytes: offset from the header's start.
    le(v5.header_rest, 124 + 4, 4);
    le(v5.header_rest, 3, 4);
    v5.pixels = {10, 20, 30, 128};
    v5.trailer = {7, 8, 9};
    auto out = decode(v5.bytes(), StillFormat::Bmp);
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.alpha, 1);
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8({30, 20, 10, 128}));
    EXPECT_EQ(out->metadata.icc_profile, (Bytes{7, 8, 9}));
}

TEST(Bmp, RunLengthCoding) {
    Bmp rle;
    rle.width = 4;
    rle.height = 3;
    rle.bpp = 8;
    rle.compression = 1;
    rle.after_header = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};  // red, green, blue
    // Bottom row: two red, end of line; middle row: delta right 1 up 1 (to the top row at x 1);
    // top row: an absolute run of three (blue, green, blue) padded, end of bitmap.
    rle.pixels = {2, 0, 0, 0, 0, 2, 1, 1, 0, 3, 2, 1, 2, 0, 0, 1};
    auto out = decode(rle.bytes(), StillFormat::Bmp);
    ASSERT_TRUE(out) << to_string(out.error());
    // Run-length data may skip pixels. Those never written stay transparent black, so the picture
    // gains an alpha channel although the palette has none.
    EXPECT_EQ(out->pixels.alpha, 1);
    Bytes expected(4 * 3 * 4, 0);
    // Here y counts from the top, so the first coded row, which is the bottom one, is y = 2.
    auto set = [&](int x, int y, std::array<uint8_t, 3> c) {
        uint8_t* p = expected.data() + (y * 4 + x) * 4;
        p[0] = c[0], p[1] = c[1], p[2] = c[2], p[3] = 255;
    };
    set(1, 0, {0, 0, 255});
    set(2, 0, {0, 255, 0});
    set(3, 0, {0, 0, 255});
    set(0, 2, {255, 0, 0});
    set(1, 2, {255, 0, 0});
    EXPECT_EQ(out->pixels.samples, SampleBuffer::u8(expected));

    rle.pixels = {2, 0, 0, 0};  // no end of bitmap
    EXPECT_EQ(error_of(rle.bytes()), "the image is damaged: BMP: the pixel data ends early");
    // The count 5 asks for five index bytes, but only two follow.
    rle.pixels = {0, 5, 1, 2};  // an absolute run cut short
    EXPECT_EQ(error_of(rle.bytes()), "the image is damaged: BMP: the pixel data ends early");
    // Each run of 255 meets a row of 4 pixels, and the move of 255 by 255 leaves the picture
    // altogether; the end marker that follows must still be reached.
    rle.pixels = {255, 1, 255, 1, 0, 2, 255, 255, 0, 1};  // runs and moves past the picture are clipped
    EXPECT_EQ(error_of(rle.bytes()), "decoded");

    // Keeps the width of 4 and the three-colour palette of the 8-bit case.
    Bmp rle4 = rle;
    rle4.bpp = 4;
    rle4.compression = 2;
    rle4.height = 1;
    // A 4-bit run alternates between the two halves of its byte: three pixels of 0x12 are indices
    // 1, 2, 1. The fourth pixel is never written and stays transparent.
    rle4.pixels = {3, 0x12, 0, 1};  // green, blue, green
    out = decode(rle4.bytes(), StillFormat::Bmp);
    ASSERT_TRUE(out) << to_string(out.error());
    EXPECT_EQ(out->pixels.samples,
              SampleBuffer::u8({0, 255, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 0, 0, 0, 0}));
}

TEST(Bmp, RefusedFiles) {
    Bmp b;
    b.pixels = Bytes(16, 0);
    struct Case {
        Bmp file;
        const char* error;
    };
    // Each copy of the valid file has one thing spoiled, so the expected message can only come
    // from that.
    Bmp jpeg = b, bits = b, wide = b, empty = b, palette = b, header = b;
    jpeg.compression = 4;
    bits.bpp = 3;
    wide.width = 0;
    empty.height = 0;
    palette.bpp = 8;
    // With no palette and no pixels the file ends right after its header; the palette must be the
    // part reported missing.
    palette.pixels.clear();
    const Case cases[] = {
        {jpeg, "this kind of image is not supported"},
        {bits, "this kind of image is not supported"},
        {wide, "the image is damaged: BMP: the picture has no pixels"},
        {empty, "the image is damaged: BMP: the picture has no pixels"},
        {palette, "the image is damaged: BMP: the palette is missing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(c.file.bytes()), c.error) << c.error;
    }
    Bytes longer = header.bytes();
    // Bytes 14 to 17 hold the info header's size, just after the 14-byte file header; 0x01F4 is
    // 500.
    longer[14] = 0xF4, longer[15] = 0x01;  // a header of 500 bytes in a file of 70
    EXPECT_EQ(error_of(longer), "the image is damaged: BMP: the header ends early");
    Bmp tall = b;
    // This height has no positive counterpart in 32 bits, so it cannot be treated as a top-down
    // picture by plain negation.
    tall.height = INT32_MIN;
    EXPECT_EQ(error_of(tall.bytes()), "the image is damaged: BMP: the picture has no pixels");
    // A million rows stored top-down: the bound on a side applies to the height without its sign.
    tall.height = -1000000;
    EXPECT_EQ(error_of(tall.bytes()), "the image is too large: one side is longer than allowed");
}

// Joins the text header and the binary pixels; the pixels start right after the newline that ends
// the size line.
Bytes hdr(const std::string& header, const Bytes& data) {
    Bytes b(header.begin(), header.end());
    append(b, data);
    return b;
}

TEST(Hdr, FlatAndRunLengthRows) {
    auto out =
        decode(hdr("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 2\n", {128, 64, 32, 129, 0, 0, 0, 0}),
               StillFormat::Hdr);
    ASSERT_TRUE(out) << to_string(out.error());
    // A colour byte m with exponent byte e means m x 2^(e - 136), so 128 with 129 is 128 / 128 =
    // 1.0 and 64 is 0.5. An exponent byte of 0 makes the pixel black.
    EXPECT_EQ(out->pixels.samples, SampleBuffer::f32({1.0f, 0.5f, 0.25f, 0, 0, 0}));
    EXPECT_EQ(out->pixels.color, StillColor::Rgb);

    // Per-channel runs: red a run of 8, green 8 literals, blue a run, exponent a run.
    Bytes rows{2, 2, 0, 8, 0x88, 128, 8, 0, 16, 32, 64, 128, 255, 1, 2, 0x88, 0, 0x88, 129};
    // The row opens with 2, 2 and its width as 0, 8. A count above 128 is a run of count - 128, so
    // 0x88 repeats the next byte 8 times, while the plain 8 announces eight literal bytes.
    out = decode(hdr("#?RGBE\n\n-Y 1 +X 8\n", rows), StillFormat::Hdr);
    ASSERT_TRUE(out) << to_string(out.error());
    auto s = out->pixels.samples.as_f32();
    ASSERT_EQ(s.size(), 24u);
    EXPECT_FLOAT_EQ(s[0], 1.0f);
    EXPECT_FLOAT_EQ(s[1], 0.0f);
    // The last green literal is 2 and the shared exponent byte is 129, hence 2 / 128.
    EXPECT_FLOAT_EQ(s[3 * 7 + 1], 2.0f / 128);
    EXPECT_FLOAT_EQ(s[3 * 4 + 1], 1.0f);

    // The old form repeats the pixel before it.
    out = decode(hdr("#?RADIANCE\n\n-Y 1 +X 4\n", {128, 0, 0, 129, 1, 1, 1, 3}), StillFormat::Hdr);
    ASSERT_TRUE(out) << to_string(out.error());
    // The pixel 1, 1, 1, 3 repeats the one before it three times, filling pixels 1 to 3; sample 9
    // is the red of pixel 3.
    EXPECT_EQ(out->pixels.samples.as_f32()[9], 1.0f);
}

TEST(Hdr, RefusedFiles) {
    struct Case {
        Bytes file;
        const char* error;
    };
    // Among the run cases, 0x89 asks for 9 values in a row of 8, and a count of 0 would make no
    // progress. The last case opens its row with a repeat, when no pixel precedes it.
    const Case cases[] = {
        {hdr("#?RADIANCE\nFORMAT=32-bit_rle_xyze\n\n-Y 1 +X 1\n", {0, 0, 0, 0}),
         "this kind of image is not supported"},
        {hdr("#?RADIANCE\n\n+Y 1 +X 1\n", {0, 0, 0, 0}), "this kind of image is not supported"},
        {hdr("#?RADIANCE\n\n-Y 1 +X 1", {}), "the image is damaged: HDR: the size line is missing"},
        {hdr("#?RADIANCE\nGAMMA=1", {}), "the image is damaged: HDR: the header ends early"},
        {hdr("#?RADIANCE\n\n-Y 0 +X 1\n", {}), "the image is damaged: HDR: an impossible size"},
        {hdr("#?RADIANCE\n\n-Y 2 +X 1\n", {1, 2, 3, 4}),
         "the image is damaged: HDR: the pixel data ends early"},
        {hdr("#?RADIANCE\n\n-Y 1 +X 8\n", {2, 2, 0, 8, 0x89, 1}),
         "the image is damaged: HDR: a run does not fit its row"},
        {hdr("#?RADIANCE\n\n-Y 1 +X 8\n", {2, 2, 0, 8, 0x00}),
         "the image is damaged: HDR: a run does not fit its row"},
        {hdr("#?RADIANCE\n\n-Y 1 +X 2\n", {1, 1, 1, 2, 0, 0, 0, 0}),
         "the image is damaged: HDR: a repeat has nothing to repeat"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(error_of(c.file, StillFormat::Hdr), c.error) << c.error;
    }
    // A forged size beyond every bound: refused before any row is read.
    EXPECT_EQ(error_of(hdr("#?RADIANCE\n\n-Y 300000 +X 300000\n", {}), StillFormat::Hdr),
              "the image is too large: more pixels than allowed");
    // These 900 million pixels pass the size checks, so the refusal must come from the first row
    // finding no data.
    EXPECT_EQ(error_of(hdr("#?RADIANCE\n\n-Y 30000 +X 30000\n", {}), StillFormat::Hdr),
              "the image is damaged: HDR: the pixel data ends early");
}

}  // namespace
}  // namespace tavel_app::media::still::decode
