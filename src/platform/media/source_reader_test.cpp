/*
 * Opens generated media through SourceReader and checks what comes back: stream descriptions,
 * pictures, sound, seek positions and error kinds. The fixtures come from one shared TestMedia,
 * which has ffmpeg make a file the first time it is asked for. The picture tests choose an output
 * format, then read samples one by one; the frame index coded into the luma tells which frame
 * arrived, so order and seeking are checked by content and not only by timestamps. Times count
 * units of 100 ns, so one second is 10'000'000.
 */
#include "platform/media/source_reader.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/media/testing/test_media.h"

namespace platform::media {
namespace {

// Built on the first call, so the media folder is created only when a test needs it, and shared by
// the tests of this process from then on.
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
    // With two streams the valid indices are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(r.native_type(2).error().kind, ReaderError::Kind::NoStream);
}

TEST(SourceReader, DecodesPicturesInOrderAndSeeksToAKeyFrame) {
    auto reader = SourceReader::open(media().get("h264.mp4")).value();
    ASSERT_TRUE(reader->select_only(kFirstVideoStream).has_value());
    ASSERT_TRUE(reader->set_picture_output(kFirstVideoStream).has_value());
    for (int i = 0; i < 5; ++i) {
        auto sample = reader->read_sample(kFirstVideoStream).value();
        ASSERT_TRUE(sample.picture.has_value());
        // Adding 15, half the divisor, rounds to the nearest unit: frame 1 gives 10'000'015 / 30 =
        // 333'333, and frame 2 gives 20'000'015 / 30 = 666'667, where plain division would give
        // 666'666.
        EXPECT_EQ(sample.timestamp, std::optional<int64_t>((i * 10'000'000 + 15) / 30));
        auto& p = *sample.picture;
        EXPECT_EQ(testing::frame_code(p.luma.data(), p.luma_stride, p.width), i);
    }
    ASSERT_TRUE(reader->seek(25'000'000).has_value());
    auto sample = reader->read_sample(kFirstVideoStream).value();
    ASSERT_TRUE(sample.picture.has_value());
    // Key frames every second: decoding goes on from the one at 2 s.
    EXPECT_EQ(testing::frame_code(sample.picture->luma.data(), sample.picture->luma_stride, 128), 60);
    // Frame 60 has been read already, so the count starts at 1. The movie has 4 s * 30 = 120
    // frames, and 60 to 119 make 60.
    int frames = 1;
    while (true) {
        auto next = reader->read_sample(kFirstVideoStream).value();
        if (next.end_of_stream) {
            break;
        }
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    // The end is a lasting state: another read reports it again and is not an error.
    EXPECT_TRUE(reader->read_sample(kFirstVideoStream).value().end_of_stream);
}

// An MPEG-1 program stream whose packets carry no timestamps: the bare video stream cut into
// packs of one packet each, as some old recorders write them.
std::filesystem::path timestampless_program_stream() {
    const std::filesystem::path out = media().scratch("no_timestamps.mpg");
    std::FILE* in = std::fopen(media().get("gop30.m1v").c_str(), "rb");
    std::FILE* file = std::fopen(out.c_str(), "wb");
    if (!in || !file) {
        // ADD_FAILURE records the failure without returning, which the ASSERT macros cannot do in
        // a function that returns a value.
        ADD_FAILURE() << "cannot make " << out;
        return out;
    }
    // A pack header with a clock reference of 0 and a mux rate, then a video packet without PTS.
    const unsigned char pack[] = {0, 0, 1, 0xBA, 0x21, 0x00, 0x01, 0x00, 0x01, 0x80, 0x20, 0x01};
    unsigned char payload[2000];
    for (size_t n; (n = std::fread(payload, 1, sizeof payload, in)) > 0;) {
        // The length field counts the bytes after itself: the one header byte that follows it and
        // the payload. A full read of 2000 bytes gives 2001, or 0x07D1, stored high byte first as
        // 07 D1.
        const size_t length = n + 1;
        const unsigned char header[] = {0, 0, 1, 0xE0, static_cast<unsigned char>(length >> 8),
                                        static_cast<unsigned char>(length), 0x0F};
        std::fwrite(pack, 1, sizeof pack, file);
        std::fwrite(header, 1, sizeof header, file);
        std::fwrite(payload, 1, n, file);
    }
    const unsigned char end[] = {0, 0, 1, 0xB9};
    std::fwrite(end, 1, sizeof end, file);
    std::fclose(in);
    std::fclose(file);
    return out;
}

// The sample must hold a picture, since the optional is dereferenced unchecked; callers assert
// that first.
int shown(const Sample& sample) {
    return testing::frame_code(sample.picture->luma.data(), sample.picture->luma_stride, sample.picture->width);
}

// Time seeks land late in containers without an index, and fail where there are no timestamps:
// the start is asked for by bytes, and a seek by time that fails reads on from the start.
TEST(SourceReader, UnindexedContainersSeekToTheirFirstFrame) {
    // The list is complete before the first pass, so all four files are made before any of them is
    // opened.
    for (const std::filesystem::path& path : {media().get("gop30.ts"), media().get("gop30.m2ts"),
                                              media().get("gop30.mpg"), timestampless_program_stream()}) {
        SCOPED_TRACE(path.filename().string());
        auto opened = SourceReader::open(path);
        ASSERT_TRUE(opened.has_value()) << to_string(opened.error());
        auto& reader = **opened;
        ASSERT_TRUE(reader.select_only(kFirstVideoStream).has_value());
        ASSERT_TRUE(reader.set_picture_output(kFirstVideoStream).has_value());
        // Read on a little first, so that the seek back to the start has to move.
        for (int i = 0; i < 40; ++i) {
            // Forty reads go beyond the second key frame, which is frame 30, so the reader is in
            // another group of pictures when it is sent back.
            ASSERT_TRUE(reader.read_sample(kFirstVideoStream).has_value());
        }
        // The start, a time past the second key frame, and the start again.
        for (int64_t target : {int64_t{0}, int64_t{15'000'000}, int64_t{0}}) {
            auto sought = reader.seek(target);
            ASSERT_TRUE(sought.has_value()) << target << ": " << to_string(sought.error());
            auto sample = reader.read_sample(kFirstVideoStream);
            ASSERT_TRUE(sample.has_value()) << to_string(sample.error());
            ASSERT_TRUE(sample->picture.has_value()) << target;
            // 15'000'000 is 1.5 s, or frame 45 at 30 frames a second. The key frame before it is
            // frame 30; a reader that falls back to the start shows 0, which the upper bound
            // admits too.
            if (target == 0) {
                EXPECT_EQ(shown(*sample), 0);
            } else {
                // Decoding goes on from a key frame at or before the target.
                EXPECT_LE(shown(*sample), 45);
            }
        }
    }
}

TEST(SourceReader, PicturesPassThroughUnchanged) {
    // The decoder's own samples, as ffmpeg writes them out, are what the reader gives as NV12.
    auto raw = media().scratch("frames.yuv");
    auto run = testing::run_ffmpeg({"-i", media().get("h264.mp4").string(), "-frames:v", "3", "-f",
                                    "rawvideo", "-pix_fmt", "yuv420p", raw.string()});
    ASSERT_TRUE(run.ok()) << run;
    std::FILE* f = std::fopen(raw.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Planar 4:2:0 takes one and a half bytes a pixel: 128 * 72 = 9216 of luma, then 2304 each of
    // U and V, 13824 in all.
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
            // Rows are compared one at a time and only over the visible width, because the
            // reader's stride may exceed it while the raw file has no padding.
            ASSERT_EQ(std::memcmp(p.luma.data() + row * p.luma_stride, y + row * w, w), 0) << k << " " << row;
        }
        for (size_t row = 0; row < h / 2; ++row) {
            for (size_t col = 0; col < w / 2; ++col) {
                // NV12 interleaves the chroma that the raw file keeps in two planes: column 3 has
                // its U at byte 6 of the row and its V at byte 7.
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
    // Halves round up, so 33x17 pixels have 17x9 chroma pairs. A row needs 34 bytes, and the last
    // row is number 8, which need not be padded to the full stride.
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
        // Two floats make one stereo frame; an odd count would mean that a sample splits a frame
        // between two reads.
        ASSERT_EQ(sample.sound.size() % 2, 0u);
        frames += sample.sound.size() / 2;
    }
    // Half a second at 44100 Hz, counted in frames and not in floats.
    EXPECT_EQ(frames, 22050u);
}

TEST(SourceReader, RefusesDamagedAndHostileFiles) {
    auto garbage = media().scratch("garbage.mp4");
    {
        std::FILE* f = std::fopen(garbage.c_str(), "wb");
        for (int i = 0; i < 4096; ++i) {
            // The multiplier is odd, so the low byte runs through all 256 values before it
            // repeats: 0, 239, 222 and so on. The content is the same on every run.
            std::fputc((i * 7919) & 0xFF, f);
        }
        std::fclose(f);
    }
    EXPECT_EQ(SourceReader::open(garbage).error().kind, ReaderError::Kind::System);
    // Neither a device nor a folder is a regular file, and both give Io, while the regular file
    // with unreadable content above gives System.
    EXPECT_EQ(SourceReader::open("/dev/zero").error().kind, ReaderError::Kind::Io);
    EXPECT_EQ(SourceReader::open(media().folder()).error().kind, ReaderError::Kind::Io);
}

TEST(SourceReader, AFiredInterruptStopsTheOpening) {
    auto interrupt = Interrupt::cancellable();
    // Cancelled before the opening starts, so the result does not depend on how fast the file
    // opens.
    interrupt.cancel();
    auto reader = SourceReader::open(media().get("h264.mp4"), {.interrupt = interrupt, .plane_storage = {}});
    ASSERT_FALSE(reader.has_value());
    EXPECT_EQ(reader.error().kind, ReaderError::Kind::Interrupted);
}

TEST(SourceReader, ReadersOpenedInAScopeObeyItsInterrupt) {
    auto interrupt = Interrupt::cancellable();
    // The opening below is given no interrupt as an argument; the scope is the only link between
    // the two, so it has to exist first.
    InterruptScope scope(interrupt);
    auto reader = SourceReader::open(media().get("h264.mp4")).value();
    ASSERT_TRUE(reader->set_picture_output(kFirstVideoStream).has_value());
    ASSERT_TRUE(reader->read_sample(kFirstVideoStream).has_value());
    // The read before this one succeeded, so the error of the next read comes from the
    // cancellation and not from the file.
    interrupt.cancel();
    auto stopped = reader->read_sample(kFirstVideoStream);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().kind, ReaderError::Kind::Interrupted);
}

}  // namespace
}  // namespace platform::media
