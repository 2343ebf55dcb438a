/*
 * Pins down the sample conversions, the metadata limit and the error texts with small literal
 * inputs whose results can be worked out by hand. Each test builds its own values, so they can run
 * in any order.
 */
#include "tavel_app/media/still/still_records.h"

#include <array>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace tavel_app::media::still {
namespace {

TEST(SampleBuffer, ReadFloatsScalesEachKind) {
    // The four leading 9s are a pixel to be skipped: reading from sample index 4 must not touch
    // them. Of the rest, 51 / 255 is 0.2 and 128 / 255 is about 0.50196.
    auto rgba8 = SampleBuffer::u8({9, 9, 9, 9, 0, 51, 255, 128});
    std::array<float, 4> out{};
    rgba8.read_floats(4, out, 4);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[1], 0.2f);
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    EXPECT_NEAR(out[3], 0.50196f, 1e-5);

    SampleBuffer::u16({65535, 0}).read_floats(0, out, 2);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);

    // Starting at index 1 skips -2.5, and 7.0 comes back above 1 because floats are not
    // normalised.
    SampleBuffer::f32({-2.5f, 7.0f}).read_floats(1, out, 1);
    EXPECT_FLOAT_EQ(out[0], 7.0f);
}

TEST(SampleBuffer, HalfFloatsWidenExactly) {
    // 1.0, -2.0, the smallest subnormal, the largest subnormal, +infinity, a NaN, the largest normal.
    auto half = SampleBuffer::f16({0x3C00, 0xC000, 0x0001, 0x03FF, 0x7C00, 0x7E00, 0x7BFF});
    std::array<float, 7> out{};
    half.read_floats(0, out, 7);
    // Exact equality is meant here, not a tolerance: every half value has an exact
    // single-precision counterpart.
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -2.0f);
    EXPECT_EQ(out[2], std::ldexp(1.0f, -24));
    // The largest subnormal, 0x03FF, has mantissa 1023 in units of 2^-24. It takes the smallest
    // shift, 1, while 0x0001 above takes the largest, 10, so both ends of the normalising step are
    // covered.
    EXPECT_EQ(out[3], std::ldexp(1023.0f, -24));
    EXPECT_EQ(out[4], std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(out[5]));
    EXPECT_EQ(out[6], 65504.0f);
}

TEST(SampleBuffer, KindsAndViews) {
    auto b = SampleBuffer::zeroed(SampleBuffer::Kind::F16, 6);
    EXPECT_EQ(b.kind(), SampleBuffer::Kind::F16);
    EXPECT_EQ(b.size(), 6u);
    EXPECT_EQ(b.bytes_per_sample(), 2u);
    EXPECT_EQ(b.as_f16().size(), 6u);
    EXPECT_TRUE(b.as_u16().empty());
    // Both buffers hold the same 16 bits, yet they differ because comparing variants compares the
    // active index before the contents.
    EXPECT_NE(SampleBuffer::u16({1}), SampleBuffer::f16({1}));
}

TEST(StillMetadata, BlobsLongerThanTheLimitAreDropped) {
    StillMetadata m;
    // With a limit of 16, this blob sits exactly on it and stays, while the 17-byte one below is
    // one over and goes.
    m.icc_profile = std::vector<uint8_t>(16);
    m.exif = std::vector<uint8_t>(17);
    // Present but empty; it must still count as present afterwards, unlike `iptc`, which was never
    // set.
    m.xmp = std::vector<uint8_t>(0);
    m.resolution = std::pair{72.0, 72.0};
    drop_oversized_metadata(m, 16);
    EXPECT_TRUE(m.icc_profile);
    EXPECT_FALSE(m.exif);
    EXPECT_TRUE(m.xmp);
    EXPECT_FALSE(m.iptc);
    EXPECT_TRUE(m.resolution);
}

TEST(StillError, DisplayTexts) {
    EXPECT_EQ(to_string(StillError::unsupported()), "this kind of image is not supported");
    EXPECT_EQ(to_string(StillError::damaged("short RLE row")), "the image is damaged: short RLE row");
    EXPECT_EQ(to_string(StillError::too_large("more pixels than allowed")),
              "the image is too large: more pixels than allowed");
    EXPECT_EQ(to_string(StillError::write("PNG: disk full")),
              "the image could not be written: PNG: disk full");
    EXPECT_EQ(to_string(StillError::no_codec("HEIF")), "this computer cannot read or write HEIF images");
}

TEST(StillError, FromDecoderByKind) {
    using K = DecoderError::Kind;
    EXPECT_EQ(still_error_from_decoder({K::Decoding, "PNG: CRC error"}),
              StillError::damaged("PNG: CRC error"));
    EXPECT_EQ(still_error_from_decoder({K::Parameter, "p"}), StillError::damaged("p"));
    EXPECT_EQ(still_error_from_decoder({K::Io, "i"}), StillError::damaged("i"));
    EXPECT_EQ(still_error_from_decoder({K::Encoding, "PNG: full"}), StillError::write("PNG: full"));
    // The "x" must not show up in the result, since limit errors carry the fixed text.
    EXPECT_EQ(still_error_from_decoder({K::Limits, "x"}), StillError::too_large("decoder limits"));
    EXPECT_EQ(still_error_from_decoder({K::Unsupported, "x"}), StillError::unsupported());
}

}  // namespace
}  // namespace tavel_app::media::still
