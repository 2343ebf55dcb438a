/*
 * Checks how system stream attributes become a video stream record: frame rate snapping, a fully
 * described stream, a stream with unusable attributes, and codec naming. The tests fill a
 * SystemStreamType by hand and call the functions directly, so no media file or system reader is
 * needed. Where one SystemStreamType serves several calls, the fields set earlier stay in force
 * for the later ones.
 */
#include "tavel_app/media/info/stream_description.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tavel_app/media/info/media_text.h"

namespace tavel_app::media::info {
namespace {

// Packs the characters with the first in the lowest byte, the order in which
// describe_mf_video_stream unpacks them. The casts to uint8_t keep a negative char from spreading
// its sign into the higher bytes. The string must have at least four characters.
uint32_t subtype_of(const char* four) {
    return uint32_t{static_cast<uint8_t>(four[0])} | uint32_t{static_cast<uint8_t>(four[1])} << 8 |
           uint32_t{static_cast<uint8_t>(four[2])} << 16 | uint32_t{static_cast<uint8_t>(four[3])} << 24;
}

TEST(SnapFrameRate, SnapsNearStandardRatesAndKeepsOthersInThousandths) {
    struct Case {
        double fps;
        DetectedRate expected;
    };
    // The rows cover snapping (23.976 to 24000/1001), whole and fractional rates that are kept
    // (29/1, 25/2), and values that give no usable rate.
    const Case cases[] = {
        {2997.0 / 100.0, {true, 30000, 1001}},
        {23.976, {true, 24000, 1001}},
        {29.0, {true, 29, 1}},
        {12.5, {true, 25, 2}},
        {32.0, {true, 32, 1}},
        {59.94, {true, 60000, 1001}},
        {0.004, {false, 0, 0}},
        {0.0, {false, 0, 0}},
        {-5.0, {false, 0, 0}},
        {std::nan(""), {false, 0, 0}},
    };
    for (const auto& c : cases) {
        const DetectedRate got = snap_frame_rate(c.fps);
        EXPECT_EQ(got.plausible, c.expected.plausible) << c.fps;
        // The numbers are compared for plausible rates alone. For 0.004 the function returns 1/250
        // marked not plausible, which differs from the zeros in the row.
        if (c.expected.plausible) {
            EXPECT_EQ(got.num, c.expected.num) << c.fps;
            EXPECT_EQ(got.den, c.expected.den) << c.fps;
        }
    }
    // Past 1000 frames per second the thousandths are kept but not plausible.
    EXPECT_FALSE(snap_frame_rate(1500.0).plausible);
    // In thousandths this is 1e15, so it goes through the 32-bit cap before the range check
    // refuses it.
    EXPECT_FALSE(snap_frame_rate(1e12).plausible);
}

TEST(DescribeSystemVideoStream, ReadsEveryAttribute) {
    SystemStreamType type;
    type.major = SystemStreamType::Major::Video;
    type.subtype = subtype_of("HEVC");
    type.frame_size = {{1920, 1080}};
    // 2997/100 is already in lowest terms and is not a listed rate; the expected 30000/1001 shows
    // that snapping took place.
    type.frame_rate = {{2997, 100}};
    type.pixel_aspect = {{4, 3}};
    type.rotation = 270;
    // Code points 9, 16 and 9 stand for BT.2020 primaries, the PQ curve and the BT.2020 matrix, as
    // the colour check below expects.
    type.primaries = 9;
    type.transfer = 16;
    type.matrix = 9;
    type.full_range = true;
    const VideoStreamInfo v = describe_mf_video_stream(3, type, Rational{10, 1});
    EXPECT_EQ(v.stream_id, 3u);
    EXPECT_EQ(v.width, 1920u);
    EXPECT_EQ(v.height, 1080u);
    EXPECT_EQ(v.frame_rate, (DetectedRate{true, 30000, 1001}));
    EXPECT_EQ(v.pixel_aspect, (PixelAspect{4, 3}));
    EXPECT_EQ(v.rotation, 270);
    EXPECT_EQ(v.codec, SourceVideoCodec::known(SourceVideoCodec::Kind::Hevc));
    EXPECT_EQ(v.colour, (ColourInfo{true, ColourMatrix::Bt2020, ColourPrimaries::Bt2020, TransferCurve::Pq}));
    EXPECT_EQ(v.duration, (Rational{10, 1}));
    // SystemStreamType has no field for the frame count, the rate variation or alpha, so these
    // three must still hold their defaults.
    EXPECT_EQ(v.frame_count, std::nullopt);
    EXPECT_EQ(v.rate_variation, RateVariation::undetermined());
    EXPECT_FALSE(v.has_alpha);
}

TEST(DescribeSystemVideoStream, UnreadableOrOddAttributesKeepDefaults) {
    SystemStreamType type;
    type.major = SystemStreamType::Major::Video;
    // A zero denominator has to be caught before the division.
    type.frame_rate = {{30, 0}};
    // 1000 is one past the largest accepted part, so the aspect returns to 1:1 even though the
    // other part is valid.
    type.pixel_aspect = {{1000, 1}};
    type.rotation = 45;
    const VideoStreamInfo v = describe_mf_video_stream(0, type, Rational{});
    EXPECT_FALSE(v.frame_rate.plausible);
    EXPECT_EQ(v.frame_rate.rate(), std::nullopt);
    EXPECT_EQ(v.pixel_aspect, (PixelAspect{1, 1}));
    EXPECT_EQ(v.rotation, 0);
    // No subtype was set, which gives "none" and not the text of an empty code.
    EXPECT_EQ(v.codec, SourceVideoCodec::other("none"));
    EXPECT_EQ(v.colour, ColourInfo{});
    EXPECT_EQ(v.width, 0u);

    type.frame_rate = {{0, 1}};
    EXPECT_FALSE(describe_mf_video_stream(0, type, Rational{}).frame_rate.plausible);
    // Unlike the zero cases above, 2000/1 is a proper fraction and is refused by the upper bound
    // of 1000.
    type.frame_rate = {{2000, 1}};
    EXPECT_FALSE(describe_mf_video_stream(0, type, Rational{}).frame_rate.plausible);
}

TEST(DescribeSystemVideoStream, NamesCodecsBySubtype) {
    using Kind = SourceVideoCodec::Kind;
    struct Case {
        const char* chars;
        SourceVideoCodec codec;
    };
    // The last rows pin the case-sensitive lookup: "AV01" is known, but "av01" is kept as other
    // text.
    const Case cases[] = {
        {"H264", SourceVideoCodec::known(Kind::H264)},       {"avc1", SourceVideoCodec::known(Kind::H264)},
        {"hvc1", SourceVideoCodec::known(Kind::Hevc)},       {"apcs", SourceVideoCodec::known(Kind::ProRes)},
        {"AV01", SourceVideoCodec::known(Kind::Av1)},        {"VP80", SourceVideoCodec::known(Kind::Vp8)},
        {"VP90", SourceVideoCodec::known(Kind::Vp9)},        {"MJPG", SourceVideoCodec::known(Kind::Mjpeg)},
        {"mp4v", SourceVideoCodec::known(Kind::Mpeg4Part2)}, {"av01", SourceVideoCodec::other("av01")},
        {"hev1", SourceVideoCodec::other("hev1")},
    };
    SystemStreamType type;
    for (const auto& c : cases) {
        type.subtype = subtype_of(c.chars);
        EXPECT_EQ(describe_mf_video_stream(0, type, Rational{}).codec, c.codec) << c.chars;
    }
    type.subtype = kMpeg2VideoSubtype;
    EXPECT_EQ(describe_mf_video_stream(0, type, Rational{}).codec, SourceVideoCodec::known(Kind::Mpeg2));
    // The bytes are 1, 0, 0 and 0, none of them printable, and each shows up as a question mark in
    // the text.
    type.subtype = 0x00000001;
    EXPECT_EQ(describe_mf_video_stream(0, type, Rational{}).codec, SourceVideoCodec::other("????"));
}

}  // namespace
}  // namespace tavel_app::media::info
