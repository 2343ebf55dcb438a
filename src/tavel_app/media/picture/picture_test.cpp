/*
 * Checks the conversion of NV12, planar 4:2:0 and linear float pictures to BGRA bytes, and their
 * shrinking, against values worked by hand and slow reference loops. Small builders make pictures
 * with chosen strides and noise; the tests pass them to the functions under test and compare
 * bytes, sizes or error texts with what the references give. The references build on one another:
 * reference_bgra redoes the fixed-point conversion, fitted_reference averages BGRA pixels, and
 * planes_fit_reference averages planes and then converts through one_pixel. Random input comes
 * from fixed seeds, so a failure repeats. Where storage recycling is tested, the FrameRecycling
 * object has to exist before the picture whose storage is to be reused is dropped.
 */
#include "tavel_app/media/picture/picture.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "raster-core/convert/frame_recycling.h"
#include "raster-core/convert/srgb.h"

namespace tavel_app::media::picture {
namespace {

using info::ColourInfo;
using info::ColourMatrix;
using raster_core::frame::LinearFrame;

// Sets just the matrix and range; the primaries and transfer curve keep the defaults of
// ColourInfo.
ColourInfo colour(ColourMatrix matrix, bool full) {
    ColourInfo c;
    c.matrix = matrix;
    c.full_range = full;
    return c;
}

// Puts the planes together without checking them, so that tests can also build pictures whose
// planes are too short. The strides are in bytes, and a chroma row holds two bytes for each pair.
Picture nv12(uint32_t w, uint32_t h, std::vector<uint8_t> luma, size_t luma_stride,
             std::vector<uint8_t> chroma, size_t chroma_stride) {
    Picture p;
    p.width = w;
    p.height = h;
    p.format = PixelFormat::Nv12;
    p.planes.push_back({std::make_shared<const std::vector<uint8_t>>(std::move(luma)), luma_stride});
    p.planes.push_back({std::make_shared<const std::vector<uint8_t>>(std::move(chroma)), chroma_stride});
    return p;
}

// Converts a 1 × 1 picture, whose chroma plane is a single Cb, Cr pair, and returns its bytes as
// blue, green, red, alpha. The planes are exactly as long as needed, so a conversion that asks for
// more than one pair here fails.
std::array<uint8_t, 4> one_pixel(uint8_t y, uint8_t cb, uint8_t cr, const ColourInfo& c) {
    auto out = nv12_to_bgra(nv12(1, 1, {y}, 1, {cb, cr}, 2), c);
    EXPECT_TRUE(out.has_value());
    const auto& d = *out->planes[0].data;
    return {d[0], d[1], d[2], d[3]};
}

TEST(Picture, FromBgra8ChecksTheLengthAndKeepsLongerData) {
    // 2 × 2 pixels need 16 bytes: 15 is one too few and 17 below is one more than needed.
    auto short_data = Picture::from_bgra8(2, 2, std::vector<uint8_t>(15));
    ASSERT_FALSE(short_data.has_value());
    EXPECT_EQ(common::media_error::to_string(short_data.error()),
              "invalid request: the picture data is shorter than its size");
    auto longer = Picture::from_bgra8(2, 2, std::vector<uint8_t>(17));
    ASSERT_TRUE(longer.has_value());
    EXPECT_EQ(longer->planes[0].data->size(), 17u);
    EXPECT_EQ(longer->planes[0].stride, 8u);
}

TEST(Picture, StorageGivenBackServesTheNextPictureAndLeavesNoTrace) {
    int given_back = 0;
    {
        // The callback holds given_back by reference, so the counter is declared outside the block
        // in which the last copy of the picture dies.
        auto picture = Picture::from_bgra8(1, 1, {1, 2, 3, 4}, [&](std::vector<uint8_t> bytes) {
            EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
            ++given_back;
        });
        ASSERT_TRUE(picture);
        const Picture copy = *picture;
        // Assigning an error destroys the picture held in the expected, which leaves `copy` as the
        // only holder of the plane. The bytes are handed back when the block ends, and exactly
        // once.
        picture = std::unexpected(MediaError::invalid("dropped"));
        EXPECT_EQ(given_back, 0) << "a copy still holds it";
    }
    EXPECT_EQ(given_back, 1);

    // 1024 x 512 BGRA is past the smallest storage kept; two frames of other content in turn.
    const uint32_t w = 1024, h = 512;
    // The seed shifts the whole pattern, so frames of seeds 1 and 9 differ in their samples and
    // bytes left over from one would show in the other. The chroma is h / 2 rows of w bytes.
    auto frame_of = [&](uint8_t seed) {
        std::vector<uint8_t> luma(size_t{w} * h), chroma(size_t{w} * h / 2);
        for (size_t i = 0; i < luma.size(); ++i)
            luma[i] = static_cast<uint8_t>(i * 7 + seed);
        for (size_t i = 0; i < chroma.size(); ++i)
            chroma[i] = static_cast<uint8_t>(i * 13 + seed * 3);
        return nv12(w, h, std::move(luma), w, std::move(chroma), w);
    };
    // Converted before the recycling object exists and held to the end of the test, so its storage
    // can't be the one reused and its bytes serve as the reference.
    const auto fresh = nv12_to_bgra(frame_of(9), kDefaultColour);
    ASSERT_TRUE(fresh);
    raster_core::convert::FrameRecycling recycling(false);
    const uint8_t* first_storage = nullptr;
    {
        auto first = nv12_to_bgra(frame_of(1), kDefaultColour);
        ASSERT_TRUE(first);
        // Kept only to compare addresses once `first` is gone; the pointer is never read through.
        first_storage = first->planes[0].data->data();
    }
    const auto second = nv12_to_bgra(frame_of(9), kDefaultColour);
    ASSERT_TRUE(second);
    // The equal address shows that the storage was reused. The byte comparison after it shows that
    // nothing of the seed 1 frame is left in it.
    EXPECT_EQ(second->planes[0].data->data(), first_storage);
    EXPECT_EQ(*second->planes[0].data, *fresh->planes[0].data);
}

TEST(Picture, Nv12ConvertsWithTheExactFixedPointArithmetic) {
    struct Case {
        uint8_t y, cb, cr;
        ColourInfo c;
        std::array<uint8_t, 4> bgra;
    };
    const ColourInfo bt709 = colour(ColourMatrix::Bt709, false);
    // Y 63, Cb 102, Cr 240 sits on the edges of the byte range. Luma gives 76,309 × 47 =
    // 3,586,523; red adds 117,489 × 112 and comes to 256 after rounding, which is clipped to 255,
    // while blue falls just below zero and rounds to 0. In the full-range case of all zeros, blue
    // and red clip at 0, and green is about 0.6554 × 128 = 83.9, so 84.
    for (const Case& k : {
             Case{16, 128, 128, bt709, {0, 0, 0, 255}},
             Case{235, 128, 128, bt709, {255, 255, 255, 255}},
             Case{63, 102, 240, bt709, {0, 1, 255, 255}},
             Case{0, 0, 0, colour(ColourMatrix::Bt709, true), {0, 84, 0, 255}},
             // Identity and unspecified convert as BT.709.
             Case{63, 102, 240, colour(ColourMatrix::Identity, false), {0, 1, 255, 255}},
             Case{63, 102, 240, colour(ColourMatrix::Unspecified, false), {0, 1, 255, 255}},
             // BT.601 and BT.2020 with the coefficients 104,597 / 25,675 / 53,279 / 132,201 and
             // 110,014 / 12,277 / 42,626 / 140,363 (worked by hand).
             Case{100, 90, 200, colour(ColourMatrix::Bt601, false), {21, 54, 213, 255}},
             Case{100, 90, 200, colour(ColourMatrix::Bt2020, false), {16, 58, 219, 255}},
         }) {
        EXPECT_EQ(one_pixel(k.y, k.cb, k.cr, k.c), k.bgra)
            << int(k.y) << " " << int(k.cb) << " " << int(k.cr);
    }
}

TEST(Picture, Nv12ChecksItsPlanes) {
    // The second plane is taken away while the format stays Nv12, so the number of planes has to
    // be checked before the chroma is touched.
    Picture one_plane = nv12(2, 2, {1, 2, 3, 4}, 2, {}, 2);
    one_plane.planes.pop_back();
    EXPECT_EQ(nv12_to_bgra(one_plane, kDefaultColour).error().text(), "an NV12 picture needs two planes");
    // 3 × 3: the chroma plane needs stride + 4 bytes; the last column reads bytes 2 and 3 of its row.
    std::vector<uint8_t> luma(9, 128);
    // The last chroma row needs only its two pairs and no padding, which makes 4 + 4 = 8 bytes; 7
    // is one short.
    EXPECT_EQ(
        nv12_to_bgra(nv12(3, 3, luma, 3, std::vector<uint8_t>(7, 128), 4), kDefaultColour).error().text(),
        "the NV12 planes are shorter than the picture");
    // In the first chroma row, pair 0 is neutral and pair 1 is far from it. With luma 128, column
    // 0 gives 130 in blue, green and red, while Cb 0 drives the blue of column 2 down to 0.
    std::vector<uint8_t> chroma = {128, 128, 0, 255, 128, 128, 128, 128};
    auto ok = nv12_to_bgra(nv12(3, 3, luma, 3, chroma, 4), kDefaultColour);
    ASSERT_TRUE(ok.has_value());
    const auto& d = *ok->planes[0].data;
    EXPECT_NE(d[2 * 4 + 0], d[0]);  // column 2 uses Cb 0, Cr 255; column 0 neutral grey
    EXPECT_EQ(d[0], d[2]);
    // The chroma is long enough here, so the error comes from the luma plane alone: 8 bytes where
    // 3 × 3 are needed.
    EXPECT_EQ(nv12_to_bgra(nv12(3, 3, std::vector<uint8_t>(8), 3, chroma, 4), kDefaultColour).error().text(),
              "the NV12 planes are shorter than the picture");
}

// The conversion one pixel at a time, as the program first wrote it: the fast row code must give
// these bytes exactly.
std::vector<uint8_t> reference_bgra(uint32_t w, uint32_t h, const std::vector<uint8_t>& luma, size_t luma_stride,
                                    const std::vector<uint8_t>& uv, size_t uv_stride, const ColourInfo& c) {
    // Start from the BT.709 weights, so a matrix that is neither BT.601 nor BT.2020 converts as
    // BT.709.
    double kr = 0.2126, kb = 0.0722;
    if (c.matrix == ColourMatrix::Bt601) {
        kr = 0.299, kb = 0.114;
    } else if (c.matrix == ColourMatrix::Bt2020) {
        kr = 0.2627, kb = 0.0593;
    }
    // The three weights add up to 1, so green follows from the other two. Solving the luma sum for
    // green is also what puts the division by kg into cgu and cgv.
    const double kg = 1.0 - kr - kb;
    const double f = c.full_range ? 1.0 : 1.1383928571428572;
    const auto fixed = [](double v) { return static_cast<int32_t>(std::round(v * 65536.0)); };
    const int32_t crv = fixed(2.0 * (1.0 - kr) * f), cbu = fixed(2.0 * (1.0 - kb) * f);
    const int32_t cgu = fixed(2.0 * kb * (1.0 - kb) / kg * f), cgv = fixed(2.0 * kr * (1.0 - kr) / kg * f);
    // In limited range 16 is taken off before scaling, so luma 16 gives 0 and 235 gives 76,309 ×
    // 219 / 65,536, which rounds to 255.
    const int32_t factor = c.full_range ? 65'536 : 76'309, offset = c.full_range ? 0 : 16;
    const auto byte = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * 4);
    for (size_t y = 0; y < h; ++y) {
        for (size_t x = 0; x < w; ++x) {
            const int32_t l = factor * (luma[y * luma_stride + x] - offset);
            // A pair starts at an even byte, so columns 2 and 3 both read Cb at byte 2 and Cr at
            // byte 3. Halving y makes two rows share one chroma row.
            const int32_t u = uv[y / 2 * uv_stride + (x & ~size_t{1})] - 128;
            const int32_t v = uv[y / 2 * uv_stride + (x | 1)] - 128;
            uint8_t* o = &out[(y * w + x) * 4];
            // 32,768 is half of 65,536, so the shift rounds to nearest. A negative sum stays
            // negative after the shift and is clamped to 0. The sums stay within about 40 million,
            // far inside 32 bits.
            o[0] = byte((l + cbu * u + 32'768) >> 16);
            o[1] = byte((l + 32'768 - (cgu * u + cgv * v)) >> 16);
            o[2] = byte((l + crv * v + 32'768) >> 16);
            o[3] = 255;
        }
    }
    return out;
}

TEST(Picture, FastConversionGivesTheReferenceBytesForNv12AndPlanarPlanes) {
    std::mt19937 rng(5);
    const auto noise = [&](size_t n) {
        std::vector<uint8_t> v(n);
        for (auto& b : v) {
            b = static_cast<uint8_t>(rng());
        }
        return v;
    };
    struct Size {
        uint32_t w, h;
        size_t padding;  // bytes after each row
    };
    // The sizes cover a single pixel, odd sides, whose last column or row has a chroma sample to
    // itself, and padded rows. The padding is noise as well, so code that takes the width for the
    // stride gives wrong bytes.
    for (const Size size : {Size{1, 1, 0}, Size{2, 2, 0}, Size{33, 17, 3}, Size{64, 9, 0}, Size{127, 2, 64}}) {
        // Chroma sides round up: 33 × 17 has 17 × 9 pairs, and with a padding of 3 its interleaved
        // rows are 37 bytes apart.
        const uint32_t cw = (size.w + 1) / 2, ch = (size.h + 1) / 2;
        const size_t luma_stride = size.w + size.padding, uv_stride = 2 * cw + size.padding;
        const std::vector<uint8_t> luma = noise(luma_stride * size.h);
        const std::vector<uint8_t> uv = noise(uv_stride * ch);
        // The same samples as separate Cb and Cr planes.
        const size_t plane_stride = cw + size.padding;
        std::vector<uint8_t> cb(plane_stride * ch), cr(plane_stride * ch);
        for (size_t y = 0; y < ch; ++y) {
            for (size_t x = 0; x < cw; ++x) {
                cb[y * plane_stride + x] = uv[y * uv_stride + 2 * x];
                cr[y * plane_stride + x] = uv[y * uv_stride + 2 * x + 1];
            }
        }
        for (const ColourMatrix matrix : {ColourMatrix::Bt709, ColourMatrix::Bt601, ColourMatrix::Bt2020}) {
            for (const bool full : {false, true}) {
                const ColourInfo c = colour(matrix, full);
                const auto expected = reference_bgra(size.w, size.h, luma, luma_stride, uv, uv_stride, c);
                auto from_nv12 = nv12_to_bgra(nv12(size.w, size.h, luma, luma_stride, uv, uv_stride), c);
                ASSERT_TRUE(from_nv12.has_value());
                EXPECT_EQ(*from_nv12->planes[0].data, expected) << size.w << "x" << size.h;
                // Step 1 with separate planes holds the same samples as the NV12 picture, so both
                // paths must give the same expected bytes.
                auto from_planes =
                    yuv420_to_bgra({size.w, size.h, luma, luma_stride, cb, cr, plane_stride, 1}, c);
                ASSERT_TRUE(from_planes.has_value());
                EXPECT_EQ(*from_planes->planes[0].data, expected) << size.w << "x" << size.h;
            }
        }
    }
}

TEST(Picture, PlanarConversionChecksItsPlanes) {
    const std::vector<uint8_t> luma(9, 100), chroma(4, 128);
    // The view only points at the vectors above, which outlive it. For 3 × 3 pixels a chroma plane
    // of step 1 and stride 2 needs 4 bytes.
    const auto view = [&](std::span<const uint8_t> cb, std::span<const uint8_t> cr, size_t step) {
        return Yuv420View{3, 3, luma, 3, cb, cr, 2, step};
    };
    EXPECT_TRUE(yuv420_to_bgra(view(chroma, chroma, 1), kDefaultColour).has_value());
    // In turn: Cr one byte short, a step that is neither 1 nor 2, a step of 2 whose rows of two
    // pairs don't fit in these planes, and luma one byte short. A wrong step gives the same
    // message as a short plane.
    for (const Yuv420View& bad : {view(chroma, std::span(chroma).first(3), 1), view(chroma, chroma, 3),
                                  view(chroma, chroma, 2), Yuv420View{3, 3, std::span(luma).first(8), 3, chroma,
                                                                      chroma, 2, 1}}) {
        auto out = yuv420_to_bgra(bad, kDefaultColour);
        ASSERT_FALSE(out.has_value());
        EXPECT_EQ(out.error().text(), "the picture's planes are shorter than the picture");
    }
}

// Luma runs over 16 to 215, inside the limited range, and chroma is neutral, so the three colours
// of a pixel are equal and one channel can stand for all. The width must be even, because a chroma
// row is laid out as w bytes.
Picture grey_nv12(uint32_t w, uint32_t h) {
    std::vector<uint8_t> luma(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < luma.size(); ++i) {
        luma[i] = static_cast<uint8_t>(16 + (i % 200));
    }
    return nv12(w, h, std::move(luma), w, std::vector<uint8_t>(static_cast<size_t>(w) * ((h + 1) / 2), 128),
                w);
}

TEST(Picture, FittingKeepsTheAspectAndNeverEnlarges) {
    Picture frame = grey_nv12(1920, 1080);
    // The width is the tighter limit: 1080 × 320 / 1920 = 180 rows, well under the 1000 allowed.
    auto small = nv12_to_bgra_fitted(frame, 320, 1000, kDefaultColour).value();
    EXPECT_EQ(small.width, 320u);
    EXPECT_EQ(small.height, 180u);
    auto same = nv12_to_bgra_fitted(frame, 4000, 4000, kDefaultColour).value();
    EXPECT_EQ(same.width, 1920u);
    EXPECT_EQ(same.height, 1080u);
    // A limit of 0 is raised to a side of 1, and the height follows to 1 as well. The single pixel
    // then covers the whole frame.
    auto dot = nv12_to_bgra_fitted(frame, 0, 100, kDefaultColour).value();
    ASSERT_EQ(dot.width, 1u);
    ASSERT_EQ(dot.height, 1u);
    // The average of the whole frame.
    auto full = nv12_to_bgra(frame, kDefaultColour).value();
    uint64_t sum = 0;
    for (size_t i = 0; i < 1920u * 1080u; ++i) {
        sum += (*full.planes[0].data)[i * 4];
    }
    // Adding half the pixel count before dividing rounds the mean to nearest.
    EXPECT_EQ((*dot.planes[0].data)[0], (sum + 1920 * 1080 / 2) / (1920 * 1080));
}

// The plain per-pixel shrink the fitted conversion is held to, byte for byte.
std::vector<uint8_t> fitted_reference(const Picture& source, uint32_t out_w, uint32_t out_h) {
    const uint64_t src_w = source.width;
    const uint64_t src_h = source.height;
    const uint8_t* src = source.planes[0].data->data();
    const size_t stride = source.planes[0].stride;
    std::vector<uint8_t> out(static_cast<size_t>(out_w) * out_h * 4);
    for (uint64_t y = 0; y < out_h; ++y) {
        uint64_t y0 = y * src_h / out_h;
        uint64_t y1 = std::max((y + 1) * src_h / out_h, y0 + 1);
        for (uint64_t x = 0; x < out_w; ++x) {
            // Each block ends where the next begins, so a shrink counts a source column once. From
            // 1920 to 1280 the blocks are columns 0, then 1 and 2, then 3, and so on. The max
            // keeps a block at least one column wide, so the divisor can't be 0.
            uint64_t x0 = x * src_w / out_w;
            uint64_t x1 = std::max((x + 1) * src_w / out_w, x0 + 1);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (uint64_t sy2 = y0; sy2 < y1; ++sy2) {
                const uint8_t* row = src + sy2 * stride;
                for (uint64_t sx2 = x0; sx2 < x1; ++sx2) {
                    for (int k = 0; k < 4; ++k) {
                        sum[k] += row[sx2 * 4 + k];
                    }
                }
            }
            uint64_t n = (x1 - x0) * (y1 - y0);
            uint8_t* o = out.data() + (y * out_w + x) * 4;
            for (int k = 0; k < 4; ++k) {
                o[k] = static_cast<uint8_t>((sum[k] + n / 2) / n);
            }
        }
    }
    return out;
}

// Noise over every byte value, with some rows and columns at 255 so that block sums reach their
// largest; rows padded past their pixels when `padding` is set.
Picture bgra_noise(uint32_t w, uint32_t h, size_t padding, uint32_t seed) {
    std::mt19937 random(seed);
    const size_t stride = size_t{w} * 4 + padding;
    std::vector<uint8_t> bytes(stride * h);
    for (size_t y = 0; y < h; ++y) {
        for (size_t i = 0; i < stride; ++i) {
            // Rows 3, 10, 17 and so on and columns 1, 6, 11 and so on are all 255, alpha and
            // padding included.
            const bool bright = y % 7 == 3 || (i / 4) % 5 == 1;
            bytes[y * stride + i] = bright ? 255 : static_cast<uint8_t>(random());
        }
    }
    // The format stays at its default, Bgra8, so a fit of this picture tests the shrink without
    // any conversion.
    Picture p;
    p.width = w;
    p.height = h;
    p.planes.push_back({std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), stride});
    return p;
}

TEST(Picture, FittedShrinkGivesThePlainLoopsBytes) {
    struct Case {
        uint32_t w, h;    // source
        uint32_t bw, bh;  // the box fitted into
        size_t padding;
        uint32_t out_w, out_h;
    };
    const Case cases[] = {
        {3840, 2160, 1920, 1080, 0, 1920, 1080},  // halves
        {1920, 1080, 1280, 720, 12, 1280, 720},   // blocks of one and two
        {1281, 721, 640, 640, 4, 640, 360},       // odd sides
        {1000, 7, 3, 1000, 0, 3, 1},              // wide blocks, one short row
        {5, 900, 1000, 2, 0, 1, 2},               // tall blocks
        {255, 255, 1, 1, 0, 1, 1},                // the largest block summed in 32 bits
        {300, 300, 1, 1, 8, 1, 1},                // larger blocks summed in 64 bits
        {2, 2, 1, 1, 0, 1, 1},
        {70, 40, 35, 35, 12, 35, 20},  // halves, padded, a last block of fewer than four
    };
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.bw << "x" << c.bh);
        // Storage recycled from an earlier picture holds old bytes; every one must be written.
        raster_core::convert::FrameRecycling recycling(false);
        // The stale storage is as large as the output and filled with 0xA5, so a byte the shrink
        // leaves unwritten would show up in the comparison if that storage is reused.
        raster_core::convert::recycle_bytes(std::vector<uint8_t>(size_t{c.out_w} * c.out_h * 4, 0xA5));
        const Picture source = bgra_noise(c.w, c.h, c.padding, seed++);
        auto fitted = nv12_to_bgra_fitted(source, c.bw, c.bh, kDefaultColour);
        ASSERT_TRUE(fitted.has_value());
        ASSERT_EQ(fitted->width, c.out_w);
        ASSERT_EQ(fitted->height, c.out_h);
        const auto& bytes = *fitted->planes[0].data;
        const std::vector<uint8_t> expected = fitted_reference(source, c.out_w, c.out_h);
        // The plane may be longer than the picture, so only the bytes the picture needs are
        // compared.
        ASSERT_GE(bytes.size(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));
    }
    // From NV12 planes, as decoded pictures come, converted a row at a time: the bytes of the
    // whole conversion shrunk; odd sides and padded rows of noise.
    std::mt19937 random(7);
    auto noise = [&](size_t n) {
        std::vector<uint8_t> bytes(n);
        for (auto& b : bytes) b = static_cast<uint8_t>(random());
        return bytes;
    };
    const struct {
        uint32_t w, h, box;
    } planes[] = {{1922, 1081, 960}, {1281, 721, 640}, {3842, 2160, 1920}, {3840, 2160, 1920}, {34, 18, 17}};
    for (const auto& c : planes) {
        const size_t luma_stride = c.w + 3, chroma_stride = 2 * ((c.w + 1) / 2) + 5;
        Picture frame = nv12(c.w, c.h, noise(luma_stride * c.h), luma_stride, noise(chroma_stride * ((c.h + 1) / 2)),
                             chroma_stride);
        for (const ColourInfo& colour : {kDefaultColour, info::ColourInfo{true, ColourMatrix::Bt601, {}, {}}}) {
            auto full = nv12_to_bgra(frame, colour).value();
            // Converted has to be asked for: 3840 to 1920 and 34 to 17 are exact halves, which
            // would otherwise be averaged on the planes and could differ from this reference by
            // rounding and clipping.
            auto fitted = nv12_to_bgra_fitted(frame, c.box, c.box, colour, Nv12Averaging::Converted).value();
            ASSERT_EQ(fitted.width, c.box);
            EXPECT_EQ(*fitted.planes[0].data, fitted_reference(full, fitted.width, fitted.height)) << c.w;
        }
    }
    // 64 rows need 32 chroma rows and 31 are given. 64 to 16 is a power of two, so this also holds
    // the plane-averaging path to the error of the plain conversion.
    Picture torn = nv12(64, 64, std::vector<uint8_t>(64 * 64), 64, std::vector<uint8_t>(64 * 31), 64);
    EXPECT_EQ(nv12_to_bgra_fitted(torn, 16, 16, kDefaultColour).error().text(),
              nv12_to_bgra(torn, kDefaultColour).error().text());
}

// The plane-averaging reference: the NV12 picture of the block means (luma over b × b, chroma
// over the (b/2)² pairs of a block), converted.
std::vector<uint8_t> planes_fit_reference(const Picture& source, uint32_t b, const ColourInfo& colour) {
    const uint32_t out_w = source.width / b, out_h = source.height / b;
    const auto& luma = *source.planes[0].data;
    const auto& chroma = *source.planes[1].data;
    const size_t ls = source.planes[0].stride, cs = source.planes[1].stride;
    std::vector<uint8_t> bgra;
    for (uint32_t oy = 0; oy < out_h; ++oy) {
        for (uint32_t ox = 0; ox < out_w; ++ox) {
            uint64_t l = 0, u = 0, v = 0;
            for (uint32_t j = 0; j < b; ++j)
                for (uint32_t i = 0; i < b; ++i) l += luma[(oy * b + j) * ls + ox * b + i];
            for (uint32_t j = 0; j < b / 2; ++j)
                for (uint32_t i = 0; i < b / 2; ++i) {
                    // The chroma block starts at half the luma position: for b = 4 and oy = 1 that
                    // is row 2. The product is even, so the division loses nothing.
                    u += chroma[(oy * b / 2 + j) * cs + (ox * b / 2 + i) * 2];
                    v += chroma[(oy * b / 2 + j) * cs + (ox * b / 2 + i) * 2 + 1];
                }
            const uint64_t n = uint64_t{b} * b, m = n / 4;
            // The means are rounded to bytes before the conversion, as samples of a real NV12
            // picture would be. For b = 4 that is 16 luma samples and 4 pairs. Converting
            // unrounded means would give other bytes.
            const auto pixel = one_pixel(static_cast<uint8_t>((l + n / 2) / n), static_cast<uint8_t>((u + m / 2) / m),
                                         static_cast<uint8_t>((v + m / 2) / m), colour);
            bgra.insert(bgra.end(), pixel.begin(), pixel.end());
        }
    }
    return bgra;
}

TEST(Picture, FittingNv12ByAPowerOfTwoAveragesThePlanes) {
    std::mt19937 random(11);
    auto noise = [&](size_t n, int lo, int span) {
        std::vector<uint8_t> bytes(n);
        for (auto& b : bytes) b = static_cast<uint8_t>(lo + static_cast<int>(random() % static_cast<unsigned>(span)));
        return bytes;
    };
    const struct {
        uint32_t w, h, box, b;
    } cases[] = {{3840, 2160, 1920, 2}, {512, 256, 128, 4}, {64, 64, 8, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " by " << c.b);
        const size_t luma_stride = c.w + 3, chroma_stride = c.w + 6;
        // Noise over the full byte range makes many pixels clip, which is where averaging planes
        // and averaging converted pixels differ most, so the comparison is with the plane
        // reference.
        Picture frame = nv12(c.w, c.h, noise(luma_stride * c.h, 0, 256), luma_stride,
                             noise(chroma_stride * (c.h / 2), 0, 256), chroma_stride);
        for (const ColourInfo& colour : {kDefaultColour, info::ColourInfo{true, ColourMatrix::Bt601, {}, {}}}) {
            raster_core::convert::FrameRecycling recycling(false);
            raster_core::convert::recycle_bytes(std::vector<uint8_t>(size_t{c.box} * (c.box * c.h / c.w) * 4, 0xA5));
            auto fitted = nv12_to_bgra_fitted(frame, c.box, c.box, colour).value();
            ASSERT_EQ(fitted.width, c.w / c.b);
            ASSERT_EQ(fitted.height, c.h / c.b);
            EXPECT_EQ(*fitted.planes[0].data, planes_fit_reference(frame, c.b, colour));
        }
    }
    // Where nothing clips, the mean of the converted pixels but for rounding: within 2 of it.
    Picture calm = nv12(256, 128, noise(256 * 128, 80, 96), 256, noise(256 * 64, 112, 32), 256);
    auto full = nv12_to_bgra(calm, kDefaultColour).value();
    auto fitted = nv12_to_bgra_fitted(calm, 128, 128, kDefaultColour).value();
    const auto converted_mean = fitted_reference(full, 128, 64);
    ASSERT_EQ(fitted.planes[0].data->size(), converted_mean.size());
    int most = 0;
    for (size_t i = 0; i < converted_mean.size(); ++i)
        most = std::max(most, std::abs(int{(*fitted.planes[0].data)[i]} - int{converted_mean[i]}));
    EXPECT_LE(most, 2);
}

TEST(Picture, FittingAnEmptyPictureGivesItBack) {
    // A picture of 0 × 0 has no ratio to fit by, so it comes back with its width of 0 and is not
    // raised to the smallest side of 1.
    Picture empty;
    empty.planes.push_back({std::make_shared<const std::vector<uint8_t>>(), 0});
    auto fitted = nv12_to_bgra_fitted(empty, 10, 10, kDefaultColour);
    ASSERT_TRUE(fitted.has_value());
    EXPECT_EQ(fitted->width, 0u);
}

MediaPicture float_picture(uint64_t w, uint64_t h) {
    LinearFrame f;
    f.width = w;
    f.height = h;
    f.channels = 4;
    f.pixels.resize(w * h * 4);
    // Values step through 0 to 1 in sixteenths, which floats hold exactly. The cycle of 17 doesn't
    // line up with the four channels, so neighbouring pixels differ.
    for (size_t i = 0; i < f.pixels.size(); ++i) {
        f.pixels[i] = static_cast<float>(i % 17) / 16.0f;
    }
    return raster_core::convert::content_hash(std::move(f)).value();
}

TEST(Picture, DownscaleUsesWholeBlocks) {
    struct Case {
        uint64_t w, h;
        uint32_t limit;
        uint64_t out_w, out_h;
    };
    // The block is the smallest that brings the width within the limit: 1000 into 300 takes 4,
    // giving 250 × 2, and the two rows left over make no third row. 10 into 4 takes 3, giving 3 ×
    // 1. A width equal to the limit is left alone.
    for (const Case& c : {Case{1000, 10, 300, 250, 2}, Case{10, 3, 4, 3, 1}, Case{4, 4, 4, 4, 4}}) {
        MediaPicture in = float_picture(c.w, c.h);
        MediaPicture out = downscale_picture(in, c.limit);
        EXPECT_EQ(out.pixels->width, c.out_w);
        EXPECT_EQ(out.pixels->height, c.out_h);
        if (c.w <= c.limit) {
            EXPECT_EQ(out.pixels, in.pixels);
        } else {
            EXPECT_NE(out.content_hash, in.content_hash);
            // Hashing the smaller pixels again must give the hash stored with them, so a hash
            // carried over from the source or taken too early fails.
            EXPECT_EQ(out.content_hash, raster_core::convert::content_hash(*out.pixels).value().content_hash);
        }
    }
    // 10 × 3 into blocks of 3: the first output pixel averages columns 0..2 of rows 0..2.
    MediaPicture in = float_picture(10, 3);
    MediaPicture out = downscale_picture(in, 4);
    float sum = 0;
    for (uint64_t y = 0; y < 3; ++y) {
        for (uint64_t x = 0; x < 3; ++x) {
            // A source row is 10 pixels of 4 floats, and only the first channel is summed.
            sum += in.pixels->pixels[(y * 10 + x) * 4];
        }
    }
    EXPECT_FLOAT_EQ(out.pixels->pixels[0], sum / 9.0f);
}

TEST(Picture, FloatFramesBecomeStraightSrgbBytes) {
    LinearFrame f;
    f.width = 5;
    f.height = 1;
    f.channels = 4;
    float nan = std::nanf("");
    // Samples are red, green, blue, alpha here, while the bytes come out blue first.
    f.pixels = {0.3f,  0.3f, 0.3f, 0.0f,  // no alpha: all zero
                1.0f,  1.0f, 1.0f, 1.0f,  // white
                0.25f, 0.1f, 0.0f, 0.5f,  // half alpha
                nan,   0.5f, 2.0f, 1.0f,  // NaN encodes as 0, over-range clips
                0.0f,  0.0f, 0.0f, nan};  // NaN alpha counts as 0
    auto bytes = picture_to_bgra8(f);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 8),
              (std::vector<uint8_t>{255, 255, 255, 255}));
    // Half alpha is 127.5, rounded up to 128. Red 0.25 is divided by alpha 0.5 to give 0.5, which
    // the sRGB curve encodes as 188.
    EXPECT_EQ(bytes[11], 128);
    EXPECT_EQ(bytes[8], 0);     // blue 0
    EXPECT_EQ(bytes[10], 188);  // red: 0.5 straight
    // The NaN was in red, which is the third byte of its pixel; the 2.0 was in blue, the first
    // byte.
    EXPECT_EQ(bytes[14], 0);
    EXPECT_EQ(bytes[12], 255);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 16, bytes.end()), (std::vector<uint8_t>{0, 0, 0, 0}));
    // Frames that are not four full channels take the general conversion: grey from the last sample.
    LinearFrame grey;
    grey.width = 2;
    grey.height = 1;
    grey.channels = 1;
    grey.pixels = {0.5f, 1.0f};
    // One channel skips the sRGB curve: 0.5 becomes 128, where the straight 0.5 above became 188.
    // Alpha is 255.
    EXPECT_EQ(picture_to_bgra8(grey), (std::vector<uint8_t>{128, 128, 128, 255, 255, 255, 255, 255}));
}

TEST(Picture, TheTableMatchesTheDirectEncodingClosely) {
    // Through the square-root table each level is within one step of the exact sRGB encoding.
    LinearFrame f;
    f.width = 256;
    f.height = 1;
    f.channels = 4;
    for (int i = 0; i < 256; ++i) {
        float v = static_cast<float>(i) / 255.0f;
        // With alpha 1 the division by alpha changes nothing, so any difference comes from the
        // encoding alone.
        f.pixels.insert(f.pixels.end(), {v, v, v, 1.0f});
    }
    auto table = picture_to_bgra8(f);
    auto direct = raster_core::convert::to_bgra8(f);
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_NEAR(table[i], direct[i], 1) << i;
    }
}

}  // namespace
}  // namespace tavel_app::media::picture
