/*
 * Tests the texts of media errors, their causes and the frame size check. The error tests fix the
 * exact wording, the numbering of the kinds and what remains after conversion to an I/O error. The
 * size test uses the default limits and picks sizes on both sides of each bound, as well as sizes
 * that break several rules at once.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "common/media_error/media_limits.h"

namespace common::media_error {
namespace {

using common::audio_core::AudioError;

TEST(MediaError, DisplayTextsOfEveryKind) {
    struct Case {
        MediaError error;
        const char* text;
    };
    const Case cases[] = {
        {MediaError::io(common::IoError::from_errno(ENOENT)), "file error: No such file or directory (os error 2)"},
        {MediaError::unsupported("the file has no sound"), "not a supported media format: the file has no sound"},
        {MediaError::damaged("a box is cut short"), "damaged media data: a box is cut short"},
        {MediaError::limit("too many boxes"), "over a limit: too many boxes"},
        {MediaError::codec_unavailable("hevc"), "the operating system has no codec for this: hevc"},
        {MediaError::invalid("x"), "invalid request: x"},
        {MediaError::parse("x"), "could not parse: x"},
        {MediaError::encode("x"), "encoder: x"},
        {MediaError::decode("the probe stopped"), "decoder: the probe stopped"},
        {MediaError::timeout("reading the file"), "took too long: reading the file"},
        {MediaError::helper("x"), "codec helper: x"},
        {AudioError::invalid("sample rate 0"), "audio: invalid request: sample rate 0"},
        {MediaError::image("x"), "image: x"},
        {MediaError::cancelled(), "cancelled"},
    };
    // Rows must follow the order of the Kind enumerators, because each row's kind is compared with
    // a running count from 0. A kind added in the middle needs its row at the same place, or the
    // rows after it fail.
    int expected_kind = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(to_string(c.error), c.text);
        EXPECT_EQ(static_cast<int>(c.error.kind()), expected_kind++) << c.text;
    }
}

TEST(MediaError, DebugFormsAndCauses) {
    EXPECT_EQ(debug_string(MediaError::limit("too \"many\"")), R"(Limit("too \"many\""))");
    EXPECT_EQ(debug_string(MediaError::cancelled()), "Cancelled");
    // The audio error's own debug text is nested unquoted, so NoDevice appears without quotation
    // marks.
    EXPECT_EQ(debug_string(MediaError(AudioError::no_device())), "Audio(NoDevice)");
    EXPECT_EQ(debug_string_pretty(MediaError::damaged("x")), "Damaged(\n    \"x\",\n)");

    // The implicit conversion from AudioError is used here; the wrapped error must come back equal
    // and the I/O cause must be null.
    MediaError audio = AudioError::damaged("bad frame");
    ASSERT_NE(audio.audio_source(), nullptr);
    EXPECT_EQ(*audio.audio_source(), AudioError::damaged("bad frame"));
    EXPECT_EQ(audio.io_source(), nullptr);
    EXPECT_EQ(MediaError::limit("x").audio_source(), nullptr);

    // Code 0 shows the "other" kind, and the prefix for a timeout is already part of the carried
    // text.
    common::IoError wrapped = MediaError::timeout("reading the file").into_io_error();
    EXPECT_EQ(wrapped.code, 0);
    EXPECT_EQ(common::to_string(wrapped), "took too long: reading the file");
}

TEST(MediaError, TimeTextErrorQuotesTheTextAsGiven) {
    EXPECT_EQ(to_string(time_text_error("abc")), "could not parse: \"abc\" is not a time");
    // The leading space is kept and the tab, quote and line end are escaped, so the input is
    // neither trimmed nor shown raw.
    EXPECT_EQ(to_string(time_text_error(" 1\t\"\n")), "could not parse: \" 1\\t\\\"\\n\" is not a time");
}

TEST(MediaLimits, CheckFrameSize) {
    const MediaLimits limits;
    struct Case {
        uint32_t w, h;
        const char* error;  // nullptr: accepted
    };
    // Side 16384 is itself allowed. One more row at that width, 8545, makes 140,001,280 pixels and
    // passes the limit of 140,000,000. The size 0 x 20000 must report the missing size, not the
    // long side, and the largest 32-bit sides must report the side, not the pixel count.
    const Case cases[] = {
        {1920, 1080, nullptr},
        {16384, 8544, nullptr},  // 139,984,896 pixels: just under the pixel count
        {0, 10, "damaged media data: a frame has no size"},
        {10, 0, "damaged media data: a frame has no size"},
        {16385, 1, "over a limit: 16385 x 1 is larger than 16384 px"},
        {0, 20000, "damaged media data: a frame has no size"},
        {16384, 8545, "over a limit: 16384 x 8545 has too many pixels"},
        {16384, 16384, "over a limit: 16384 x 16384 has too many pixels"},
        {4294967295u, 4294967295u, "over a limit: 4294967295 x 4294967295 is larger than 16384 px"},
    };
    for (const auto& c : cases) {
        auto result = limits.check_frame_size(c.w, c.h);
        if (c.error == nullptr) {
            EXPECT_TRUE(result) << c.w << "x" << c.h;
        } else {
            // Stops the test at a wrongly accepted size, because error() may not be read from a
            // result that holds success.
            ASSERT_FALSE(result) << c.w << "x" << c.h;
            EXPECT_EQ(to_string(result.error()), c.error);
        }
    }
}

}  // namespace
}  // namespace common::media_error
