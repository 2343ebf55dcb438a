/*
 * Tests how sound buffers are built and how sound errors are worded. The buffer tests cover both
 * factories, including which fault is reported when input has more than one, and what empty input
 * gives. The error test compares the display and debug texts of one value per row, then treats an
 * operating-system error apart because it also carries a code.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "common/audio_core/audio_buffer.h"

namespace common::audio_core {
namespace {

TEST(AudioBuffer, MakeChecksRateBeforeLengths) {
    // Both the rate and the lengths are wrong here; the rate must be the one reported.
    auto bad = AudioBuffer::make({{1, 2}, {1}}, 0);
    ASSERT_FALSE(bad);
    EXPECT_EQ(to_string(bad.error()), "invalid request: sample rate 0");

    auto uneven = AudioBuffer::make({std::vector<float>(10), std::vector<float>(10), std::vector<float>(9)}, 48000);
    ASSERT_FALSE(uneven);
    EXPECT_EQ(uneven.error(), AudioError::invalid("channels differ in length"));

    auto empty = AudioBuffer::make({}, 48000);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->frames(), 0u);
    EXPECT_EQ(empty->channel_count(), 0u);
}

TEST(AudioBuffer, FromInterleavedSplitsFrames) {
    const float samples[] = {1, 2, 3, 4, 5, 6};
    auto buffer = AudioBuffer::from_interleaved(44100, 2, samples);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->channels()[0], (std::vector<float>{1, 3, 5}));
    EXPECT_EQ(buffer->channels()[1], (std::vector<float>{2, 4, 6}));
    EXPECT_EQ(buffer->sample_rate(), 44100u);

    // Seven samples leave a remainder of 1 over two channels, so the split is refused before the
    // rate is looked at.
    const float seven[7] = {};
    EXPECT_EQ(AudioBuffer::from_interleaved(44100, 2, seven).error(),
              AudioError::invalid("interleaved length is not a multiple of the channel count"));

    // Zero samples are a multiple of 2, so the result keeps two channels of length 0, unlike make
    // with an empty list, which has no channels.
    auto none = AudioBuffer::from_interleaved(44100, 2, {});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->channel_count(), 2u);
    EXPECT_EQ(none->frames(), 0u);

    // Two samples fill one whole frame, so the split succeeds and the error comes from make.
    EXPECT_EQ(AudioBuffer::from_interleaved(0, 2, std::span(samples, 2)).error(),
              AudioError::invalid("sample rate 0"));
}

TEST(AudioError, DisplayAndDebugTexts) {
    struct Case {
        AudioError error;
        const char* display;
        const char* debug;
    };
    const Case cases[] = {
        {AudioError::invalid("sample rate 0"), "invalid request: sample rate 0", R"(Invalid("sample rate 0"))"},
        {AudioError::no_device(), "no audio device", "NoDevice"},
        {AudioError::cancelled(), "cancelled", "Cancelled"},
        {AudioError::permission_denied(), "access to the microphone was not allowed", "PermissionDenied"},
        {AudioError::unsupported("x"), "not a supported audio format: x", R"(Unsupported("x"))"},
        {AudioError::damaged("a\"b"), "damaged audio data: a\"b", R"(Damaged("a\"b"))"},
        {AudioError::codec_unavailable("opus"), "codec not available: opus", R"(CodecUnavailable("opus"))"},
        {AudioError::device("gone"), "audio device: gone", R"(Device("gone"))"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_string(c.error), c.display);
        EXPECT_EQ(debug_string(c.error), c.debug);
    }
    auto io = AudioError::io(common::IoError::from_errno(ENOENT));
    EXPECT_EQ(to_string(io), "file error: No such file or directory (os error 2)");
    ASSERT_NE(io.io_error(), nullptr);
    EXPECT_EQ(io.io_error()->code, ENOENT);
}

}  // namespace
}  // namespace common::audio_core
