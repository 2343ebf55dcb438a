/*
 * Checks the system reader against small generated movies: what it states of picture and sound
 * streams, and how its failures read. The files come from one shared media() fixture, are opened
 * through system_reader(), and their stream types pass through describe_mf_video_stream for the
 * picture checks. The failure test writes its own scratch file and also opens a device.
 */
#include "tavel_app/media/system/system_reader.h"

#include <gtest/gtest.h>

#include "platform/media/testing/test_media.h"
#include "tavel_app/media/info/stream_description.h"

namespace tavel_app::media::system {
namespace {

// A function-local static, so the fixture is built on first use and then shared by the tests of
// this process.
const platform::media::testing::TestMedia& media() {
    static platform::media::testing::TestMedia m(std::filesystem::path(ZVP_TEST_OUTPUT) / "media");
    return m;
}

TEST(SystemReader, StatesTheStreamsOfMoviesInEveryContainer) {
    struct Case {
        const char* file;
        info::SourceVideoCodec::Kind codec;
        uint32_t rate_num, rate_den;
    };
    using K = info::SourceVideoCodec::Kind;
    // The NTSC file must come back as 30000/1001, not as a rounded 30 or 29.97.
    for (const Case& c : {Case{"h264.mp4", K::H264, 30, 1}, Case{"h264_ntsc.mp4", K::H264, 30000, 1001},
                          Case{"prores.mov", K::ProRes, 25, 1}, Case{"hevc.mkv", K::Hevc, 30, 1},
                          Case{"vp9.webm", K::Vp9, 30, 1}, Case{"h264.ts", K::H264, 30, 1},
                          Case{"mjpeg.avi", K::Mjpeg, 30, 1}}) {
        auto source = system_reader().open(media().get(c.file));
        ASSERT_TRUE(source.has_value()) << c.file << ": " << to_string(source.error());
        auto type = (*source)->native_type(0);
        ASSERT_TRUE(type.has_value()) << c.file;
        ASSERT_EQ(type->major, info::SystemStreamType::Major::Video) << c.file;
        auto video = info::describe_mf_video_stream(0, *type, {});
        EXPECT_EQ(video.codec.kind, c.codec) << c.file;
        EXPECT_EQ(video.width, 128u) << c.file;
        EXPECT_EQ(video.height, 72u) << c.file;
        EXPECT_EQ(video.frame_rate, (info::DetectedRate{true, c.rate_num, c.rate_den})) << c.file;
        auto duration = (*source)->duration();
        ASSERT_TRUE(duration.has_value()) << c.file;
        // A lower bound is enough here, as containers may state slightly different lengths for the
        // same pictures.
        EXPECT_GT(duration->to_seconds(), 0.9) << c.file;
    }
}

TEST(SystemReader, SoundStreamsCarryTheirFormatTag) {
    auto source = system_reader().open(media().get("vp9.webm")).value();
    auto type = source->native_type(1).value();
    EXPECT_EQ(type.major, info::SystemStreamType::Major::Audio);
    EXPECT_EQ(type.subtype, platform::media::kTagOpus);
    EXPECT_EQ(type.channels, 1u);
    EXPECT_EQ(type.sample_rate, 48000u);
    // Streams count from 0: the picture is 0 and the sound 1, so 2 lies past the end and must give
    // an error.
    EXPECT_FALSE(source->native_type(2).has_value());
}

TEST(SystemReader, FailuresNameTheSystemAndItsCode) {
    auto garbage = media().scratch("garbage.bin");
    {
        std::FILE* f = std::fopen(garbage.c_str(), "wb");
        std::fputs("this is not a movie at all, only some words", f);
        std::fclose(f);
    }
    auto failed = system_reader().open(garbage);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind(), common::media_error::MediaError::Kind::Decode);
    // Compared whole, so a change in the library's wording or in the format of the code fails
    // here.
    EXPECT_EQ(failed.error().text(), "FFmpeg: Invalid data found when processing input (0xbebbb1b7)");
    // A device that can be read without end must be refused for its file type, before its content
    // is probed.
    auto device = system_reader().open("/dev/zero");
    ASSERT_FALSE(device.has_value());
    EXPECT_EQ(common::media_error::to_string(device.error()), "file error: not a regular file");
}

}  // namespace
}  // namespace tavel_app::media::system
