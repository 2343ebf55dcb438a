/*
 * Exercises the streaming sound reader on small media files and on inputs it must refuse. Where
 * opening succeeds, a test calls next_block on the decoder and adds up the block sizes until
 * nothing more comes. Those sums take one sample for one frame, which holds for one-channel sound
 * only.
 */
#include "tavel_app/media/sound/sound_reader.h"

#include <gtest/gtest.h>

#include "platform/media/testing/test_media.h"

namespace tavel_app::media::sound {
namespace {

using document::time::Rational;
using document::time::TimeRange;

// Built on first use and then shared by the tests.
const platform::media::testing::TestMedia& media() {
    static platform::media::testing::TestMedia m(std::filesystem::path(ZVP_TEST_OUTPUT) / "media");
    return m;
}

TEST(SoundReader, BlocksFollowEachOtherToTheEnd) {
    auto decoder = open_audio_reader_mf(media().get("s16.wav")).value();
    uint64_t next = 0;
    for (;;) {
        auto block = decoder->next_block().value();
        if (!block) {
            break;
        }
        EXPECT_EQ(block->start_frame, next);
        EXPECT_EQ(block->channels, 1u);
        EXPECT_EQ(block->sample_rate, 44100u);
        ASSERT_FALSE(block->samples.empty());
        next += block->samples.size();
    }
    EXPECT_EQ(next, 22050u);
    // The end must last: further calls give nothing again, not an error.
    EXPECT_FALSE(decoder->next_block().value().has_value());
    EXPECT_FALSE(decoder->next_block().value().has_value());
}

TEST(SoundReader, ARangeStartsAtItsFrameAndEndsAtItsEnd) {
    AudioReaderOptions options;
    options.range = TimeRange{Rational::make(3, 2), Rational::make(1, 2)};
    auto decoder = open_audio_reader_mf(media().get("h264.mp4"), options).value();
    auto first = decoder->next_block().value();
    ASSERT_TRUE(first.has_value());
    // At 48,000 frames a second the start of 3/2 s is frame 72,000, and the length of 1/2 s is
    // 24,000 frames.
    EXPECT_EQ(first->start_frame, 72'000u);
    uint64_t frames = first->samples.size();
    while (auto block = decoder->next_block().value()) {
        frames += block->samples.size();
    }
    // Blocks that start before the end are delivered whole.
    EXPECT_GE(frames, 24'000u);
    // The last block may run past the end of the range, so up to four blocks of 1024 frames are
    // allowed for.
    EXPECT_LT(frames, 24'000u + 4 * 1024);
}

TEST(SoundReader, TheRateCanBeChosen) {
    // 999 is refused in the last test, so 1,000 tries the lower edge.
    for (uint32_t rate : {1'000u, 16'000u, 768'000u}) {
        AudioReaderOptions options;
        options.rate = rate;
        auto decoder = open_audio_reader_mf(media().get("s16.wav"), options).value();
        uint64_t frames = 0;
        while (auto block = decoder->next_block().value()) {
            EXPECT_EQ(block->sample_rate, rate);
            frames += block->samples.size();
        }
        // Half a second gives rate / 2 frames, within 10 ms: 8,000 ± 160 at 16,000.
        EXPECT_NEAR(static_cast<double>(frames), rate / 2.0, rate / 100.0) << rate;
    }
}

TEST(SoundReader, RefusesWhatItCannotRead) {
    AudioReaderOptions slow;
    slow.rate = 999;
    EXPECT_EQ(common::media_error::to_string(open_audio_reader_mf(media().get("s16.wav"), slow).error()),
              "damaged media data: the sound has an impossible sample rate");
    AudioReaderOptions picture_stream;
    // Stream 0 of this file is the picture, which has no sound channels.
    picture_stream.stream = 0;
    EXPECT_EQ(common::media_error::to_string(open_audio_reader_mf(media().get("h264.mp4"), picture_stream).error()),
              "over a limit: 0 audio channels");
    EXPECT_EQ(common::media_error::to_string(open_audio_reader_mf(media().get("h264_ntsc.mp4")).error()),
              "not a supported media format: the file has no sound the system can read");
    EXPECT_EQ(common::media_error::to_string(open_audio_reader_mf("/dev/zero").error()), "file error: not a regular file");
}

}  // namespace
}  // namespace tavel_app::media::sound
