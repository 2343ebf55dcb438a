#include "platform/media/source_reader.h"

#include <cstring>

#include <gtest/gtest.h>

#include "platform/media/testing/test_media.h"

namespace platform::media {
namespace {

const testing::TestMedia& media() {
    static testing::TestMedia m(std::filesystem::path(ZVP_TEST_OUTPUT) / "media");
    return m;
}

TEST(SourceReader, DescribesTheStreamsOfAMovie) {
    auto reader = SourceReader::open(media().get("h264.mp4"));
    ASSERT_TRUE(reader.has_value()) << to_string(reader.error());
    auto& r = **reader;
    EXPECT_EQ(r.duration(), std::optional<uint64_t>(40'000'000));
    ASSERT_EQ(r.stream_count(), 2u);
    auto video = r.native_type(kFirstVideoStream).value();
    EXPECT_EQ(video.major, MajorType::Video);
    EXPECT_EQ(video.subtype, fourcc('H', '2', '6', '4'));
    EXPECT_EQ(video.width, 128u);
    EXPECT_EQ(video.height, 72u);
    EXPECT_EQ(video.frame_rate, (Ratio{30, 1}));
    auto sound = r.native_type(kFirstAudioStream).value();
    EXPECT_EQ(sound.major, MajorType::Audio);
    EXPECT_EQ(sound.subtype, kTagAac);
    EXPECT_EQ(sound.channels, 1u);
    EXPECT_EQ(sound.sample_rate, 48000u);
    EXPECT_EQ(r.native_type(2).error().kind, ReaderError::Kind::NoStream);
}

TEST(SourceReader, DecodesPicturesInOrderAndSeeksToAKeyFrame) {
    auto reader = SourceReader::open(media().get("h264.mp4")).value();
    ASSERT_TRUE(reader->select_only(kFirstVideoStream).has_value());
    ASSERT_TRUE(reader->set_picture_output(kFirstVideoStream).has_value());
    for (int i = 0; i < 5; ++i) {
        auto sample = reader->read_sample(kFirstVideoStream).value();
        ASSERT_TRUE(sample.picture.has_value());
        EXPECT_EQ(sample.timestamp, std::optional<int64_t>((i * 10'000'000 + 15) / 30));
        auto& p = *sample.picture;
        EXPECT_EQ(testing::frame_code(p.luma.data(), p.luma_stride, p.width), i);
    }
    ASSERT_TRUE(reader->seek(25'000'000).has_value());
    auto sample = reader->read_sample(kFirstVideoStream).value();
    ASSERT_TRUE(sample.picture.has_value());
    // Key frames every second: decoding goes on from the one at 2 s.
    EXPECT_EQ(testing::frame_code(sample.picture->luma.data(), sample.picture->luma_stride, 128), 60);
    int frames = 1;
    while (true) {
        auto next = reader->read_sample(kFirstVideoStream).value();
        if (next.end_of_stream) {
            break;
        }
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    EXPECT_TRUE(reader->read_sample(kFirstVideoStream).value().end_of_stream);
}

TEST(SourceReader, PicturesPassThroughUnchanged) {
    // The decoder's own samples, as ffmpeg writes them out, are what the reader gives as NV12.
    auto raw = media().scratch("frames.yuv");
    ASSERT_TRUE(testing::run_ffmpeg({"-i", media().get("h264.mp4").string(), "-frames:v", "3", "-f",
                                     "rawvideo", "-pix_fmt", "yuv420p", raw.string()}));
    std::FILE* f = std::fopen(raw.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    const size_t w = testing::kWidth, h = testing::kHeight, frame_bytes = w * h * 3 / 2;
    std::vector<uint8_t> expected(frame_bytes * 3);
    ASSERT_EQ(std::fread(expected.data(), 1, expected.size(), f), expected.size());
    std::fclose(f);
    auto reader = SourceReader::open(media().get("h264.mp4")).value();
    ASSERT_TRUE(reader->set_picture_output(kFirstVideoStream).has_value());
    for (size_t k = 0; k < 3; ++k) {
        auto p = reader->read_sample(kFirstVideoStream).value().picture.value();
        const uint8_t* y = expected.data() + k * frame_bytes;
        const uint8_t* u = y + w * h;
        const uint8_t* v = u + w * h / 4;
        for (size_t row = 0; row < h; ++row) {
            ASSERT_EQ(std::memcmp(p.luma.data() + row * p.luma_stride, y + row * w, w), 0) << k << " " << row;
        }
        for (size_t row = 0; row < h / 2; ++row) {
            for (size_t col = 0; col < w / 2; ++col) {
                ASSERT_EQ(p.chroma[row * p.chroma_stride + 2 * col], u[row * w / 2 + col]);
                ASSERT_EQ(p.chroma[row * p.chroma_stride + 2 * col + 1], v[row * w / 2 + col]);
            }
        }
    }
}

TEST(SourceReader, OddSizesKeepTheirLastColumnAndRow) {
    auto reader = SourceReader::open(media().get("odd.webm")).value();
    ASSERT_TRUE(reader->set_picture_output(kFirstVideoStream).has_value());
    auto p = reader->read_sample(kFirstVideoStream).value().picture.value();
    EXPECT_EQ(p.width, 33u);
    EXPECT_EQ(p.height, 17u);
    EXPECT_GE(p.chroma_stride, 34u);
    EXPECT_GE(p.chroma.size(), 8 * p.chroma_stride + 34);
    // Red: Cr well above neutral, also in the last pair of the last chroma row.
    EXPECT_GT(p.chroma[8 * p.chroma_stride + 33], 200);
}

TEST(SourceReader, DecodesSoundAsInterleavedFloats) {
    auto reader = SourceReader::open(media().get("s16.wav")).value();
    ASSERT_TRUE(reader->set_sound_output(kFirstAudioStream, 2, 44100).has_value());
    size_t frames = 0;
    while (true) {
        auto sample = reader->read_sample(kFirstAudioStream).value();
        if (sample.end_of_stream) {
            break;
        }
        ASSERT_EQ(sample.sound.size() % 2, 0u);
        frames += sample.sound.size() / 2;
    }
    EXPECT_EQ(frames, 22050u);
}

TEST(SourceReader, RefusesDamagedAndHostileFiles) {
    auto garbage = media().scratch("garbage.mp4");
    {
        std::FILE* f = std::fopen(garbage.c_str(), "wb");
        for (int i = 0; i < 4096; ++i) {
            std::fputc((i * 7919) & 0xFF, f);
        }
        std::fclose(f);
    }
    EXPECT_EQ(SourceReader::open(garbage).error().kind, ReaderError::Kind::System);
    EXPECT_EQ(SourceReader::open("/dev/zero").error().kind, ReaderError::Kind::Io);
    EXPECT_EQ(SourceReader::open(media().folder()).error().kind, ReaderError::Kind::Io);
}

TEST(SourceReader, AFiredInterruptStopsTheOpening) {
    auto interrupt = Interrupt::cancellable();
    interrupt.cancel();
    auto reader = SourceReader::open(media().get("h264.mp4"), {interrupt});
    ASSERT_FALSE(reader.has_value());
    EXPECT_EQ(reader.error().kind, ReaderError::Kind::Interrupted);
}

TEST(SourceReader, ReadersOpenedInAScopeObeyItsInterrupt) {
    auto interrupt = Interrupt::cancellable();
    InterruptScope scope(interrupt);
    auto reader = SourceReader::open(media().get("h264.mp4")).value();
    ASSERT_TRUE(reader->set_picture_output(kFirstVideoStream).has_value());
    ASSERT_TRUE(reader->read_sample(kFirstVideoStream).has_value());
    interrupt.cancel();
    auto stopped = reader->read_sample(kFirstVideoStream);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().kind, ReaderError::Kind::Interrupted);
}

}  // namespace
}  // namespace platform::media
