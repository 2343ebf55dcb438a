/*
 * Pins the small conversions that turn container fields into text, durations, rates and colour
 * codes. The tests call the functions directly with literal values, with no files or shared state,
 * and centre on the edges of what is accepted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "tavel_app/media/info/media_text.h"
#include "tavel_app/media/info/movie_info.h"

namespace tavel_app::media::info {
namespace {

TEST(FourccText, KeepsPrintableBytesAndMarksTheOthers) {
    EXPECT_EQ(fourcc_text(fourcc("avc1")), "avc1");
    EXPECT_EQ(fourcc_text(fourcc("png ")), "png ");
    EXPECT_EQ(fourcc_text(FourCc{0x00, 0x00, 0x00, 0x01}), "????");
    // 0x7F and 0x1F sit just outside the kept range; the next line checks its ends, 0x20 and 0x7E.
    EXPECT_EQ(fourcc_text(FourCc{'a', 0x7F, 0x1F, 0xC3}), "a???");
    EXPECT_EQ(fourcc_text(FourCc{0x20, 0x7E, 'x', 'y'}), " ~xy");
}

TEST(ParseI64Text, AcceptsOnlyASignAndDigits) {
    struct Case {
        const char* text;
        std::optional<int64_t> value;
    };
    // The smallest and largest values are paired with the ones just beyond them, so both ends of
    // the range are held exactly.
    const Case cases[] = {
        {"+7", 7},
        {"-0", 0},
        {"42", 42},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"7 ", std::nullopt},
        {" 7", std::nullopt},
        {"+-7", std::nullopt},
        {"1_000", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse_i64_text(c.text), c.value) << c.text;
}

TEST(MediaUrl, NamesThePathAsAPlainFile) {
    EXPECT_EQ(media_url("/home/a/clip.mov"), "file:/home/a/clip.mov");
    // A name that reads like a protocol is still a file.
    EXPECT_EQ(media_url("concat:a.mp4|b.mp4"), "file:concat:a.mp4|b.mp4");
    // File names are bytes on Linux: they pass unchanged, not repaired.
    EXPECT_EQ(media_url(std::filesystem::path("/m/\xff.mp4")), "file:/m/\xff.mp4");
    // No path gives no name, rather than a bare "file:".
    EXPECT_EQ(media_url(std::filesystem::path()), "");
}

TEST(MediaDuration, ReducesAndCaps) {
    EXPECT_EQ(media_duration(900'000, 90'000), (Rational{10, 1}));
    // 1001 and 30000 share no factor, so the denominator must survive reduction.
    EXPECT_EQ(media_duration(1001, 30'000).denominator, 30'000);
    EXPECT_EQ(media_duration(5, 0), (Rational{0, 1}));
    // Ticks past the signed range are capped, not wrapped to a negative length.
    EXPECT_EQ(media_duration(UINT64_MAX, 1), (Rational{INT64_MAX, 1}));
    EXPECT_EQ(media_duration(30, 20), (Rational{3, 2}));
}

TEST(ColourCodePoints, MapToOurCodes) {
    EXPECT_EQ(primaries_from_code_point(1), ColourPrimaries::Bt709);
    EXPECT_EQ(primaries_from_code_point(7), ColourPrimaries::Smpte170m);
    EXPECT_EQ(primaries_from_code_point(12), ColourPrimaries::DisplayP3);
    EXPECT_EQ(primaries_from_code_point(2), ColourPrimaries::Unspecified);
    // 13 is a known transfer code but not a known primaries code here: each table reads the number
    // on its own.
    EXPECT_EQ(primaries_from_code_point(13), ColourPrimaries::Unspecified);
    EXPECT_EQ(transfer_from_code_point(14), TransferCurve::Bt709);
    EXPECT_EQ(transfer_from_code_point(18), TransferCurve::Hlg);
    EXPECT_EQ(transfer_from_code_point(17), TransferCurve::Unspecified);
    EXPECT_EQ(transfer_from_code_point(4), TransferCurve::Gamma22);
    EXPECT_EQ(matrix_from_code_point(0), ColourMatrix::Identity);
    EXPECT_EQ(matrix_from_code_point(10), ColourMatrix::Bt2020);
    EXPECT_EQ(matrix_from_code_point(11), ColourMatrix::Unspecified);
}

TEST(DetectedRate, ZeroPartsAndImplausibleRatesAreNoRate) {
    EXPECT_EQ((DetectedRate{true, 30000, 1001}.rate()), (FrameRate{30000, 1001}));
    // Plausible but with a zero part; the last case is the reverse, non-zero parts marked
    // implausible.
    EXPECT_EQ((DetectedRate{true, 30, 0}.rate()), std::nullopt);
    EXPECT_EQ((DetectedRate{true, 0, 1}.rate()), std::nullopt);
    EXPECT_EQ((DetectedRate{false, 25, 1}.rate()), std::nullopt);
}

}  // namespace
}  // namespace tavel_app::media::info
