/*
 * Converts small pictures and stills built in memory and checks the floats, content ids and
 * refusals. Expected values come from srgb_to_linear and its table, or from a second route to the
 * same result: converting and then hashing, the plain row converter, or shrinking a full-size
 * frame. Floats are compared exactly, with no tolerance, so even a changed order of arithmetic can
 * fail a test.
 */
#include "tavel_app/media/cache/picture_frames.h"

#include "raster-core/convert/content_hash.h"
#include "raster-core/convert/frame_recycling.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "raster-core/convert/content_hash.h"
#include "raster-core/convert/srgb.h"
#include "common/processor.h"
#include "tavel_app/media/cache/picture_frames_rows.h"

namespace tavel_app::media::cache {
namespace {

using raster_core::convert::srgb_to_linear;
using raster_core::convert::srgb_to_linear_table;
using raster_core::frame::LinearFrame;
using still::SampleBuffer;
using still::StillColor;
using still::StillPixels;

TEST(Bgra8ToLinear, PremultipliedLinearLightPerPixel) {
    // Two rows with a padded stride.
    std::vector<uint8_t> bytes = {
        10, 20,  30,  0,   40,  80,  120, 255, 9, 9,  // row 0: transparent, opaque; two padding bytes
        50, 100, 200, 128, 255, 255, 255, 64,  0, 0,
    };
    picture::Picture p;
    // The stride of 10 is two bytes more than the 8 that two pixels fill, so a converter that took
    // rows as packed would start the second row in the padding of the first.
    p.planes.push_back({std::make_shared<const std::vector<uint8_t>>(bytes), 10});
    p.width = 2;
    p.height = 2;
    auto f = bgra8_to_linear(p);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->pixels.size(), 16u);
    const auto& table = srgb_to_linear_table();
    // With alpha 0 there is no quotient to take, so the colour bytes 10, 20, 30 must give exact
    // zeros, not NaN or infinity.
    EXPECT_EQ(std::vector<float>(f->pixels.begin(), f->pixels.begin() + 4), (std::vector<float>{0, 0, 0, 0}));
    // The channel order is turned round: bytes 40, 80, 120 come out as the table entries for 120,
    // 80 and 40. At alpha 255 the floats are the table values themselves, with no rounding from a
    // division.
    EXPECT_EQ(std::vector<float>(f->pixels.begin() + 4, f->pixels.begin() + 8),
              (std::vector<float>{table[120], table[80], table[40], 1.0f}));
    const float a = 128.0f / 255.0f;
    // The byte is divided by alpha, clipped at 1, made linear and multiplied by alpha again. Red
    // is 200 / 128 = 1.5625, which clips to 1 and leaves alpha itself; blue is 50 / 128, about
    // 0.39, and goes through the curve.
    EXPECT_EQ(f->pixels[8], srgb_to_linear(std::min(200.0f / 255.0f / a, 1.0f)) * a);
    EXPECT_EQ(f->pixels[10], srgb_to_linear(50.0f / 255.0f / a) * a);
    EXPECT_EQ(f->pixels[11], a);
    // Straight colour brighter than alpha allows is clipped at 1 before it is premultiplied.
    const float q = 64.0f / 255.0f;
    EXPECT_EQ(f->pixels[12], q);
    EXPECT_EQ(f->pixels[15], q);

    picture::Picture cut = p;
    // The second row starts at byte 10 and its pixels take 8 more, so 18 bytes are needed; 17
    // leave out just the alpha of the last pixel.
    cut.planes[0].data = std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.begin() + 17);
    EXPECT_FALSE(bgra8_to_linear(cut));
    picture::Picture nv12 = p;
    nv12.format = picture::PixelFormat::Nv12;
    EXPECT_FALSE(bgra8_to_linear(nv12));
    EXPECT_FALSE(bgra8_to_hashed(cut));
    EXPECT_FALSE(bgra8_to_hashed(nv12));
    picture::Picture wide;
    // One pixel over the longest side the hash takes: converting alone still works, and only the
    // hashed form gives nothing.
    wide.planes.push_back({std::make_shared<const std::vector<uint8_t>>(size_t{16'385} * 4, 255), 16'385 * 4});
    wide.width = 16'385;
    wide.height = 1;
    EXPECT_TRUE(bgra8_to_linear(wide));
    EXPECT_FALSE(bgra8_to_hashed(wide));
    const auto small = bgra8_to_hashed(p);
    ASSERT_TRUE(small);
    EXPECT_TRUE(*small->pixels == *f);
    // This picture has alphas below 255, so its id is the hash of the floats and can be compared
    // with content_hash; an opaque picture's id could not.
    EXPECT_EQ(small->content_hash, raster_core::convert::content_hash(*f)->content_hash);
}

TEST(Bgra8ToLinear, APictureWithEveryAlpha255IsNotedPlainOpaque) {
    // Every byte value in each colour channel, 64 rows with padding whose bytes are 0.
    constexpr uint32_t kW = 256, kH = 64, kStride = kW * 4 + 8;
    std::vector<uint8_t> bytes(size_t{kStride} * kH, 0);
    for (uint32_t y = 0; y < kH; ++y) {
        for (uint32_t x = 0; x < kW; ++x) {
            uint8_t* p = bytes.data() + y * kStride + x * 4;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(255 - x);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = 255;
        }
    }
    auto picture_of = [&](const std::vector<uint8_t>& b) {
        picture::Picture p;
        p.planes.push_back({std::make_shared<const std::vector<uint8_t>>(b), kStride});
        p.width = kW;
        p.height = kH;
        return p;
    };
    const auto opaque = bgra8_to_hashed(picture_of(bytes));
    ASSERT_TRUE(opaque);
    EXPECT_TRUE(raster_core::convert::known_plain_opaque(opaque->pixels));
    const std::vector<float>& v = opaque->pixels->pixels;
    for (size_t i = 0; i < v.size(); i += 4) {
        for (size_t c = 0; c < 3; ++c) {
            // Neither NaN nor negative zero may appear: NaN differs from itself and the two zeros
            // compare equal with different bits, so without them equal floats and equal bits mean
            // the same thing.
            ASSERT_FALSE(std::isnan(v[i + c]) || std::bit_cast<uint32_t>(v[i + c]) == 0x80000000u) << i;
        }
        ASSERT_EQ(std::bit_cast<uint32_t>(v[i + 3]), 0x3F800000u) << i;
    }
    // One alpha of 254 in the last row is enough to leave a picture without the note.
    bytes[(kH - 1) * kStride + 17 * 4 + 3] = 254;
    const auto translucent = bgra8_to_hashed(picture_of(bytes));
    ASSERT_TRUE(translucent);
    EXPECT_FALSE(raster_core::convert::known_plain_opaque(translucent->pixels));
}

TEST(Bgra8ToLinear, KeptStorageOfAnEarlierFrameLeavesNoTrace) {
    // Large enough for its storage to be kept: a transparent, a half-covered and an opaque row
    // over the storage of a bright opaque frame must read as they do in fresh memory.
    constexpr uint32_t kW = 1024, kH = 64;
    auto picture_of = [](std::vector<uint8_t> bytes) {
        picture::Picture p;
        p.planes.push_back({std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), kW * 4});
        p.width = kW;
        p.height = kH;
        return p;
    };
    std::vector<uint8_t> mixed(size_t{kW} * kH * 4, 0);
    for (size_t i = 0; i < mixed.size(); ++i) {
        const size_t row = i / (kW * 4);
        // A row is 4,096 bytes. In the half-covered rows the colour bytes are 77 and alpha
        // alternates by pixel: byte 4,099 is the alpha of pixel 0 and gets 128, byte 4,103 that of
        // pixel 1 and gets 0.
        mixed[i] = row % 3 == 0 ? 0 : row % 3 == 1 ? (i % 4 == 3 ? (i / 4 % 2 ? 0 : 128) : 77) : 200;
        if (row % 3 == 2 && i % 4 == 3) mixed[i] = 255;
    }
    // The reference is converted before the recycling object below exists.
    const auto fresh = bgra8_to_linear(picture_of(mixed));
    ASSERT_TRUE(fresh);

    raster_core::convert::FrameRecycling recycling(false);
    auto bright = bgra8_to_linear(picture_of(std::vector<uint8_t>(size_t{kW} * kH * 4, 255)));
    ASSERT_TRUE(bright);
    auto hashed = raster_core::convert::content_hash(std::move(*bright));
    ASSERT_TRUE(hashed);
    // The address is noted while the frame is alive and later only compared, never read through.
    const float* storage = hashed->pixels->pixels.data();
    // Letting go of the frame is what frees its storage for the next conversion; while it was
    // held, `again` would have to use other memory.
    hashed->pixels.reset();
    const auto again = bgra8_to_linear(picture_of(mixed));
    ASSERT_TRUE(again);
    // Without this check the comparison below could pass on fresh memory and prove nothing about
    // leftovers.
    ASSERT_EQ(again->pixels.data(), storage) << "the storage was not kept";
    EXPECT_TRUE(*again == *fresh);

    // Hashed while converting: the same pixels and id as converting, then hashing.
    const auto expected = raster_core::convert::content_hash(*fresh);
    ASSERT_TRUE(expected);
    // `again` still holds the kept storage here, so this conversion works in other memory.
    const auto both = bgra8_to_hashed(picture_of(mixed));
    ASSERT_TRUE(both);
    EXPECT_EQ(both->content_hash, expected->content_hash);
    EXPECT_TRUE(*both->pixels == *fresh);
}

TEST(Bgra8ToHashed, TheIdIsEqualExactlyWhenThePicturesAre) {
    // Opaque pictures are known by their bytes, which stands for their floats only while the
    // table rises strictly.
    const auto& table = srgb_to_linear_table();
    for (size_t i = 1; i < table.size(); ++i) {
        ASSERT_LT(table[i - 1], table[i]) << i;
    }
    // 640 x 64 opaque pixels, more than one block of rows, with a varied pattern.
    constexpr uint32_t kW = 640, kH = 64;
    std::vector<uint8_t> bytes(size_t{kW} * kH * 4);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A row is 2,560 bytes and 2,560 * 7 is 70 * 256, so the first term alone would make all
        // rows alike. The second term grows by 1 every 4,096 bytes and makes neighbouring rows
        // differ, so that swapped or repeated rows show.
        bytes[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(i * 7 + i / 4096);
    }
    auto picture_of = [](const std::vector<uint8_t>& b, uint32_t w, uint32_t h, uint64_t stride) {
        // Bytes past the row's pixels stay 0xAB, so a padded copy matches the packed one only if
        // padding reaches neither the floats nor the hash.
        std::vector<uint8_t> rows(stride * h, 0xAB);
        for (uint32_t y = 0; y < h; ++y) {
            std::memcpy(rows.data() + y * stride, b.data() + size_t{y} * w * 4, size_t{w} * 4);
        }
        picture::Picture p;
        p.planes.push_back({std::make_shared<const std::vector<uint8_t>>(std::move(rows)), stride});
        p.width = w;
        p.height = h;
        return p;
    };
    const auto base = bgra8_to_hashed(picture_of(bytes, kW, kH, kW * 4));
    ASSERT_TRUE(base);
    EXPECT_TRUE(*base->pixels == *bgra8_to_linear(picture_of(bytes, kW, kH, kW * 4)));

    std::vector<uint8_t> last_pixel = bytes;
    // The byte two from the end is the last pixel's red; one step in it is the smallest change a
    // picture can have, and it falls at the very end of the hashed bytes.
    last_pixel[last_pixel.size() - 2] ^= 1;
    std::vector<uint8_t> first_pixel = bytes;
    first_pixel[0] ^= 0x80;
    std::vector<uint8_t> translucent = bytes;
    // Pixel 1,000 lies in the second row, at x = 360. Its alpha alone takes the whole picture off
    // the byte hash and onto the hash of its floats.
    translucent[4 * 1000 + 3] = 0;
    struct Case {
        const char* what;
        picture::Picture picture;
        bool same;
    };
    // The wider and narrower cases are 1280 x 32 and 320 x 128 and pack to the same bytes as the
    // base, so only the width and height in bgra8_id_head keep their ids apart.
    const Case cases[] = {
        {"a copy", picture_of(bytes, kW, kH, kW * 4), true},
        {"a copy with padded rows", picture_of(bytes, kW, kH, kW * 4 + 12), true},
        {"the last pixel changed", picture_of(last_pixel, kW, kH, kW * 4), false},
        {"the first pixel changed", picture_of(first_pixel, kW, kH, kW * 4), false},
        {"the same bytes twice as wide", picture_of(bytes, kW * 2, kH / 2, kW * 8), false},
        {"the same bytes half as wide", picture_of(bytes, kW / 2, kH * 2, kW * 2), false},
        {"one pixel clear", picture_of(translucent, kW, kH, kW * 4), false},
    };
    for (const Case& c : cases) {
        const auto hashed = bgra8_to_hashed(c.picture);
        ASSERT_TRUE(hashed) << c.what;
        // The id and the frame are both held to `same`, so an id that changes too easily fails as
        // surely as one that misses a change.
        EXPECT_EQ(hashed->content_hash == base->content_hash, c.same) << c.what;
        EXPECT_EQ(*hashed->pixels == *base->pixels, c.same) << c.what;
    }

    // Translucent bytes that differ only under a clear pixel make the same frame, and the same id.
    std::vector<uint8_t> hidden = translucent;
    // Flips the blue of the pixel whose alpha is 0. The premultiplied floats are 0 either way, and
    // the id follows the floats because the picture is not opaque; hashing bytes here would part
    // two equal frames.
    hidden[4 * 1000] ^= 0xFF;
    const auto clear = bgra8_to_hashed(picture_of(translucent, kW, kH, kW * 4));
    const auto clear_too = bgra8_to_hashed(picture_of(hidden, kW, kH, kW * 4 + 4));
    ASSERT_TRUE(clear && clear_too);
    EXPECT_EQ(clear->content_hash, clear_too->content_hash);
    EXPECT_FALSE(raster_core::convert::known_plain_opaque(clear->pixels));
}

TEST(Bgra8Rows, VectorFormMatchesThePlainOneBitForBit) {
    if (!common::has_avx2()) {
        GTEST_SKIP() << "this processor has no AVX2";
    }
    // Rows of 4,096 pixels walk every byte value through each channel against a varied
    // other two; each row kind is tried at widths whose last vector block is 0 to 7 pixels short.
    constexpr uint64_t kLong = 4096;
    auto pixel = [](uint64_t x, uint8_t alpha) {
        // Blue counts through 0 to 255 and green steps by 11, which is odd, so both take every
        // value in each run of 256 pixels. The terms in x / 256 shift green and red from run to
        // run, giving new combinations.
        return std::array<uint8_t, 4>{static_cast<uint8_t>(x), static_cast<uint8_t>(x / 256 * 37 + x * 11),
                                      static_cast<uint8_t>(255 - x + x / 256 * 91), alpha};
    };
    struct Kind {
        const char* name;
        uint8_t (*alpha)(uint64_t x, uint64_t w);
    };
    // The alphas that break opacity sit at the first pixel, the last, and at 13, inside the second
    // block of eight. Rows of 13 pixels or fewer never reach that one and are simply opaque. In
    // "every alpha" the step of 7 is odd, so 256 pixels in a row take all alphas.
    const Kind kinds[] = {
        {"opaque", [](uint64_t, uint64_t) -> uint8_t { return 255; }},
        {"transparent", [](uint64_t, uint64_t) -> uint8_t { return 0; }},
        {"every alpha", [](uint64_t x, uint64_t) { return static_cast<uint8_t>(x * 7 + 3); }},
        {"opaque but the last", [](uint64_t x, uint64_t w) -> uint8_t { return x + 1 == w ? 254 : 255; }},
        {"opaque but the first", [](uint64_t x, uint64_t) -> uint8_t { return x == 0 ? 0 : 255; }},
        {"opaque but one in a block", [](uint64_t x, uint64_t) -> uint8_t { return x == 13 ? 128 : 255; }},
    };
    std::vector<uint64_t> widths = {kLong};
    for (uint64_t tail = 0; tail < 8; ++tail) {
        // A width of 0 is replaced by 8. A tail of 3, for example, adds the widths 3, 19 and
        // 4,091: a part block alone, after two whole blocks, and at the end of a long row.
        widths.push_back(tail == 0 ? 8 : tail);
        widths.push_back(16 + tail);
        widths.push_back(kLong + tail - 8);
    }
    for (const Kind& kind : kinds) {
        for (const uint64_t w : widths) {
            std::vector<uint8_t> row;
            for (uint64_t x = 0; x < w; ++x) {
                const auto p = pixel(x, kind.alpha(x, w));
                row.insert(row.end(), p.begin(), p.end());
            }
            // Poisoned outputs: a lane either form leaves unwritten shows as a difference.
            std::vector<float> plain(w * 4, -1.0f), vector(w * 4, -2.0f);
            const bool plain_opaque = rows::bgra8_row(row.data(), plain.data(), w);
            const bool vector_opaque = rows::bgra8_row_avx2(row.data(), vector.data(), w);
            // Comparing memory rather than floats also tells 0 from negative zero and one NaN from
            // another.
            ASSERT_EQ(std::memcmp(plain.data(), vector.data(), plain.size() * sizeof(float)), 0)
                << kind.name << ", " << w << " pixels";
            ASSERT_EQ(plain_opaque, vector_opaque) << kind.name << ", " << w << " pixels";
        }
    }
    // The forms agree on what the plain one gives; one check that it is the lookup.
    const auto& table = srgb_to_linear_table();
    const uint8_t opaque[] = {1, 2, 3, 255, 40, 50, 60, 255};
    // Room for exactly two pixels: the vector form must write no more than `width` pixels even
    // when that is less than a block.
    float out[8];
    rows::bgra8_row_avx2(opaque, out, 2);
    EXPECT_EQ(std::vector<float>(out, out + 8),
              (std::vector<float>{table[3], table[2], table[1], 1.0f, table[60], table[50], table[40], 1.0f}));
}

// The samples are not checked against the size, which lets the refusal test build stills that do
// not match.
StillPixels still_of(SampleBuffer samples, uint32_t w, uint32_t h, StillColor color, uint8_t alpha) {
    StillPixels p;
    p.samples = std::move(samples);
    p.width = w;
    p.height = h;
    p.color = color;
    p.alpha = alpha;
    return p;
}

// Fills a still with exactly the samples its size and channels call for, in a pattern fixed by the
// index, so every run sees the same input.
StillPixels patterned(SampleBuffer::Kind kind, uint32_t w, uint32_t h, StillColor color, uint8_t alpha) {
    const size_t count = size_t{w} * h * (still::color_channels(color) + alpha);
    SampleBuffer samples = SampleBuffer::zeroed(kind, count);
    for (size_t i = 0; i < count; ++i) {
        switch (kind) {
            case SampleBuffer::Kind::U8:
                // Wraps at 256: sample 7 is 7 * 37 + 11 = 270, stored as 14.
                samples.as_u8()[i] = static_cast<uint8_t>(i * 37 + 11);
                break;
            case SampleBuffer::Kind::U16:
                samples.as_u16()[i] = static_cast<uint16_t>(i * 7919 + 3);
                break;
            case SampleBuffer::Kind::F16:
                // Half floats are written as their bits. 0x3000 is 0.125 and 0x3C00 would be 1, so
                // the values run from 0.125 to just under 1, with no NaN or infinity.
                samples.as_f16()[i] = static_cast<uint16_t>(0x3000 + i % 0x0C00);
                break;
            case SampleBuffer::Kind::F32:
                // Runs from -0.1 to 1.1 in steps of 0.1, so both routes also meet samples outside
                // 0 to 1.
                samples.as_f32()[i] = static_cast<float>(i % 13) / 10.0f - 0.1f;
                break;
        }
    }
    return still_of(std::move(samples), w, h, color, alpha);
}

TEST(StillToLinear, ReducedWhileConvertingLikeShrinkingTheFullFrame) {
    struct Case {
        SampleBuffer::Kind kind;
        uint32_t w, h;
        StillColor color;
        uint8_t alpha;
        uint32_t limit;
    };
    // The limits include one equal to the width (37 into 37), where nothing may be reduced, and
    // one just below it (64 into 63).
    for (const Case& c : {
             Case{SampleBuffer::Kind::U8, 37, 23, StillColor::Rgb, 1, 8},
             Case{SampleBuffer::Kind::U8, 37, 23, StillColor::Rgb, 0, 37},
             Case{SampleBuffer::Kind::U16, 10, 3, StillColor::Gray, 0, 4},
             Case{SampleBuffer::Kind::U16, 64, 64, StillColor::Gray, 1, 63},
             Case{SampleBuffer::Kind::F16, 30, 30, StillColor::Rgb, 1, 7},
             Case{SampleBuffer::Kind::F32, 40, 17, StillColor::Rgb, 0, 9},
             // Fewer rows than one block: the last row is repeated, as the shrinking clamps it.
             Case{SampleBuffer::Kind::U8, 9, 2, StillColor::Gray, 1, 2},
         }) {
        const StillPixels pixels = patterned(c.kind, c.w, c.h, c.color, c.alpha);
        // No width exceeds this limit, so the still is converted at full size.
        auto full = still_to_linear(pixels, std::numeric_limits<uint32_t>::max());
        ASSERT_TRUE(full);
        ASSERT_EQ(full->width, c.w);
        auto expected =
            picture::downscale_picture(raster_core::convert::content_hash(*full).value(), c.limit);
        auto reduced = still_to_linear(pixels, c.limit);
        ASSERT_TRUE(reduced);
        // The result may be narrower than the limit, since whole blocks are averaged: 64 pixels
        // into 63 need blocks of at least 2, which leaves 32 at most.
        EXPECT_LE(reduced->width, c.limit);
        // Exact equality ties the two routes together: a change to the averaging in
        // downscale_picture has to be matched in still_to_linear.
        EXPECT_EQ(*reduced, *expected.pixels) << c.w << "x" << c.h << " into " << c.limit;
    }
}

TEST(StillToLinear, SamplesBecomePremultipliedLinearLight) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto rgba = still_of(SampleBuffer::f32({0.5f, nan, 2.0f, 0.5f,    // NaN colour is 0, over-range stays
                                            0.2f, 0.2f, 0.2f, 1.5f,   // alpha clamps to 1
                                            0.2f, 0.2f, 0.2f, nan}),  // NaN alpha is 0
                         3, 1, StillColor::Rgb, 1);
    auto f = still_to_linear(rgba, 64);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pixels[0], srgb_to_linear(0.5f) * 0.5f);
    EXPECT_EQ(f->pixels[1], 0.0f);
    EXPECT_EQ(f->pixels[2], srgb_to_linear(2.0f) * 0.5f);
    // Catches a curve that stops at 1: the line above would still hold, as both sides use the same
    // curve, but the product could then not pass 0.5.
    EXPECT_GT(f->pixels[2], 1.0f);
    EXPECT_EQ(f->pixels[3], 0.5f);
    EXPECT_EQ(f->pixels[7], 1.0f);
    EXPECT_EQ(f->pixels[4], srgb_to_linear(0.2f));
    // An alpha of 0 clears the colours as well, though they were valid at 0.2.
    EXPECT_EQ(std::vector<float>(f->pixels.begin() + 8, f->pixels.end()), (std::vector<float>{0, 0, 0, 0}));

    auto gray = still_of(SampleBuffer::u8({0, 255, 128}), 3, 1, StillColor::Gray, 0);
    f = still_to_linear(gray, 64);
    ASSERT_TRUE(f);
    const auto& table = srgb_to_linear_table();
    // The gray value is repeated in red, green and blue, and a still without an alpha channel gets
    // alpha 1.
    EXPECT_EQ(*f, (LinearFrame{{0, 0, 0, 1, 1, 1, 1, 1, table[128], table[128], table[128], 1}, 3, 1, 4}));
}

TEST(StillToLinear, RefusesWhatItCannotShow) {
    // 2 x 2 pixels of 3 channels need 12 samples. This one is accepted, so each refusal below
    // comes from what its still does differently.
    auto ok = still_of(SampleBuffer::u8(std::vector<uint8_t>(12)), 2, 2, StillColor::Rgb, 0);
    EXPECT_TRUE(still_to_linear(ok, 64));
    // 16 samples are right for four channels, so only the colour layout can be the reason; the Lab
    // and two-alpha stills also have matching counts.
    auto cmyk = still_of(SampleBuffer::u8(std::vector<uint8_t>(16)), 2, 2, StillColor::Cmyk, 0);
    auto lab = still_of(SampleBuffer::u8(std::vector<uint8_t>(12)), 2, 2, StillColor::Lab, 0);
    auto two_alphas = still_of(SampleBuffer::u8(std::vector<uint8_t>(20)), 2, 2, StillColor::Rgb, 2);
    auto short_samples = still_of(SampleBuffer::u8(std::vector<uint8_t>(11)), 2, 2, StillColor::Rgb, 0);
    // One sample too many is refused like one too few: the count must match exactly.
    auto long_samples = still_of(SampleBuffer::u8(std::vector<uint8_t>(13)), 2, 2, StillColor::Rgb, 0);
    auto empty = still_of(SampleBuffer::u8({}), 0, 2, StillColor::Rgb, 0);
    // The count fits, so it is the side of 16,385, one over the limit, that is refused.
    auto wide = still_of(SampleBuffer::u8(std::vector<uint8_t>(16'385)), 16'385, 1, StillColor::Gray, 0);
    for (const StillPixels* p : {&cmyk, &lab, &two_alphas, &short_samples, &long_samples, &empty, &wide}) {
        EXPECT_FALSE(still_to_linear(*p, 64));
    }
}

TEST(StillBucket, PowersOfTwoFrom64) {
    struct Case {
        uint32_t size, bucket;
    };
    // A power of two is its own bucket, and 65 is the first size to move up to 128. 2,147,483,648
    // is 2^31, the largest power of two in 32 bits; one more has no bucket that fits and falls
    // back to 64.
    for (const Case& c :
         {Case{0, 64}, Case{1, 64}, Case{64, 64}, Case{65, 128}, Case{1000, 1024},
          Case{2'147'483'648u, 2'147'483'648u}, Case{2'147'483'649u, 64}, Case{UINT32_MAX, 64}}) {
        EXPECT_EQ(still_bucket(c.size), c.bucket) << c.size;
    }
}

}  // namespace
}  // namespace tavel_app::media::cache
