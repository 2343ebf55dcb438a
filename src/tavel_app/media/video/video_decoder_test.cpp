/*
 * Decodes generated media files through the real decoder and checks frames, times, colour and
 * errors. The test pictures carry their own frame number, which code_of reads back, so a skipped,
 * repeated or misplaced frame shows up as a wrong number. Some tests call next_frame on the
 * decoder itself to see the raw sequence; others go through frame_at, which chooses between
 * decoding on and seeking. The last tests give the opener unsuitable, truncated and non-regular
 * files and check the error it returns.
 */
#include <sys/stat.h>
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/media/testing/test_media.h"
#include "tavel_app/media/video/video_decoder.h"

namespace tavel_app::media::video {
namespace {

namespace testing = platform::media::testing;

const testing::TestMedia& media() {
    // Built on the first call and shared by the tests after that, so they all take their files
    // from one folder.
    static testing::TestMedia m(std::filesystem::path(ZVP_TEST_OUTPUT) / "media");
    return m;
}

// Returns the frame number drawn into a picture. NV12 is read straight from its luma plane; BGRA
// is first reduced to one byte per pixel so that the same reader can be used. The picture must be
// at least 17 rows high.
int code_of(const Picture& p) {
    const auto& bytes = *p.planes[0].data;
    if (p.format == picture::PixelFormat::Nv12) {
        return testing::frame_code(bytes.data(), p.planes[0].stride, p.width);
    }
    // The green byte of each block centre stands in for luma.
    std::vector<uint8_t> green(p.width * 17);
    for (unsigned x = 0; x < p.width; ++x) {
        // Only row 16 is filled and the rows above stay 0, so frame_code must take its samples
        // from that row. The source steps by its stride and 4 bytes a pixel, with green at offset
        // 1; the copy is packed, which is why its stride is the width.
        green[16 * p.width + x] = bytes[16 * p.planes[0].stride + x * 4 + 1];
    }
    return testing::frame_code(green.data(), p.width, p.width);
}

TEST(VideoDecoder, EveryContainerDecodesEachFrameAtItsTime) {
    struct Case {
        const char* file;
        int frames;
        int64_t rate_num, rate_den;
        // Matroska counts in milliseconds, off the frame grid by < 1 ms. The WebM and MPEG-TS
        // pictures start a little after the presentation, where the sound's codec delay put them.
        bool off_grid;
    };
    // Times are expected as index * rate_den / rate_num, kept as fractions: frame 2 of the NTSC
    // file starts at exactly 2002/30000 s. Rounded decimals would not pass the equality checks
    // below.
    for (const Case& c : {Case{"h264.mp4", 120, 30, 1, false}, Case{"h264_ntsc.mp4", 30, 30000, 1001, false},
                          Case{"prores.mov", 25, 25, 1, false}, Case{"hevc.mkv", 30, 30, 1, true},
                          Case{"vp9.webm", 30, 30, 1, true}, Case{"h264.ts", 30, 30, 1, true},
                          Case{"mjpeg.avi", 30, 30, 1, false}}) {
        for (VideoOutput output : {VideoOutput::Nv12, VideoOutput::Bgra8}) {
            auto reader = open_video_decoder(media().get(c.file), {std::nullopt, output}, MediaLimits{});
            ASSERT_TRUE(reader.has_value()) << c.file << ": " << common::media_error::to_string(reader.error());
            // The reader hands out its decoder as const, while next_frame changes it. Reading from
            // the decoder directly keeps frame_at from holding or skipping frames; this reader
            // must not be asked for frame_at as well, since it would not know the position had
            // moved.
            auto& decoder = const_cast<VideoDecoder&>(reader->decoder());
            EXPECT_EQ(decoder.info().output, output);
            int index = 0;
            Rational first;
            // The index outlives the loop, so after the break it is the number of frames
            // delivered.
            for (;; ++index) {
                auto frame = decoder.next_frame();
                ASSERT_TRUE(frame.has_value()) << c.file << " " << common::media_error::to_string(frame.error());
                // Two layers: the expected holds an error, the optional inside it is empty at the
                // end of the stream.
                if (!*frame) {
                    break;
                }
                ASSERT_EQ(code_of((*frame)->image), index) << c.file << " frame " << index;
                Rational time = Rational::make(index * c.rate_den, c.rate_num);
                Rational length = Rational::make(c.rate_den, c.rate_num);
                if (index == 0) {
                    first = (*frame)->time;
                }
                if (c.off_grid) {
                    // Subtracting the first frame's time removes a constant start offset, leaving
                    // only the rounding of the stored times. Files on the grid are compared
                    // without it, so their first frame must start at 0.
                    ASSERT_LT(std::abs(((*frame)->time - first - time).to_seconds()), 0.001)
                        << c.file << " " << index;
                    ASSERT_LT(std::abs(((*frame)->duration - length).to_seconds()), 0.001)
                        << c.file << " " << index;
                } else {
                    ASSERT_EQ((*frame)->time, time) << c.file << " " << index;
                    ASSERT_EQ((*frame)->duration, length) << c.file << " " << index;
                }
                if (output == VideoOutput::Bgra8) {
                    ASSERT_EQ((*frame)->image.format, picture::PixelFormat::Bgra8);
                    ASSERT_EQ((*(*frame)->image.planes[0].data)[3], 255);
                }
            }
            EXPECT_EQ(index, c.frames) << c.file;
            EXPECT_TRUE(decoder.info().ended);
            // Reading again past the end gives nothing once more, not an error.
            EXPECT_FALSE(decoder.next_frame().value().has_value());
        }
    }
}

TEST(VideoDecoder, InfoResolvesTheColourAndStatesTheStream) {
    auto reader = open_video_decoder(media().get("h264.mp4"), {}, MediaLimits{}).value();
    const auto& info = reader.decoder().info();
    EXPECT_EQ(info.width, 128u);
    EXPECT_EQ(info.height, 72u);
    // 120 frames at 30 a second.
    EXPECT_EQ(info.duration, Rational::integer(4));
    EXPECT_EQ(info.stream, kFirstVideoStream);
    EXPECT_EQ(info.frame_rate, (info::DetectedRate{true, 30, 1}));
    // Below 720 lines an unspecified matrix reads as BT.601; BGRA output is full range.
    EXPECT_EQ(info.colour.matrix, info::ColourMatrix::Bt601);
    EXPECT_EQ(info.colour.primaries, info::ColourPrimaries::Smpte170m);
    EXPECT_EQ(info.colour.transfer, info::TransferCurve::Bt709);
    EXPECT_TRUE(info.colour.full_range);
    auto nv12 =
        open_video_decoder(media().get("h264.mp4"), {std::nullopt, VideoOutput::Nv12Gpu}, MediaLimits{});
    // The info names the form delivered, not the one asked for. NV12 also keeps the limited range
    // of the stream, where the BGRA output above reports full range.
    EXPECT_EQ(nv12->decoder().info().output, VideoOutput::Nv12);
    EXPECT_FALSE(nv12->decoder().info().colour.full_range);
}

TEST(VideoDecoder, UnspecifiedColourFollowsTheFrameHeight) {
    auto hd =
        open_video_decoder(media().get("hd.mp4"), {std::nullopt, VideoOutput::Nv12}, MediaLimits{}).value();
    EXPECT_EQ(hd.decoder().info().colour.matrix, info::ColourMatrix::Bt709);
    EXPECT_EQ(hd.decoder().info().colour.primaries, info::ColourPrimaries::Bt709);
    auto odd = open_video_decoder(media().get("odd.webm"), {}, MediaLimits{}).value();
    EXPECT_EQ(odd.decoder().info().colour.matrix, info::ColourMatrix::Bt601);
    // An odd-sized picture converts whole: its last column is as red as its first.
    auto frame = odd.frame_at(Rational{}).value().value();
    ASSERT_EQ(frame.image.width, 33u);
    const auto& bgra = *frame.image.planes[0].data;
    // Byte offset of row 16, column 32, the last of 33: (528 + 32) * 4 = 2240. It holds only for
    // rows packed without padding. Offsets 2 and 1 within the pixel are red and green.
    const size_t last = (16 * 33 + 32) * 4;
    EXPECT_GT(bgra[last + 2], 200);
    EXPECT_LT(bgra[last + 1], 60);
    EXPECT_EQ(bgra[last + 2], bgra[2]);
}

// BGRA frames are converted straight from the decoder's planes where it gives 8-bit 4:2:0 (H.264,
// VP9 at an odd size, full-range Motion JPEG) and from the converter's NV12 otherwise (10-bit 4:2:2
// ProRes); either way they are the bytes of the NV12 frame converted.
TEST(VideoDecoder, BgraFramesAreTheNv12FramesConverted) {
    for (const char* file : {"h264.mp4", "odd.webm", "mjpeg.avi", "prores.mov"}) {
        SCOPED_TRACE(file);
        auto nv12 = open_video_decoder(media().get(file), {std::nullopt, VideoOutput::Nv12}, MediaLimits{});
        auto bgra = open_video_decoder(media().get(file), {std::nullopt, VideoOutput::Bgra8}, MediaLimits{});
        ASSERT_TRUE(nv12.has_value() && bgra.has_value());
        auto& a = const_cast<VideoDecoder&>(nv12->decoder());
        auto& b = const_cast<VideoDecoder&>(bgra->decoder());
        for (int k = 0; k < 8; ++k) {
            auto x = a.next_frame().value();
            auto y = b.next_frame().value();
            // Both streams must end at the same frame, so checking x alone is enough to leave the
            // loop.
            ASSERT_EQ(x.has_value(), y.has_value());
            if (!x) {
                break;
            }
            ASSERT_EQ(y->image.format, picture::PixelFormat::Bgra8);
            // The colour comes from the NV12 decoder because it describes the samples being
            // converted. The other decoder's info describes its BGRA output, whose range can
            // differ.
            auto converted = picture::nv12_to_bgra(x->image, a.info().colour);
            ASSERT_TRUE(converted.has_value());
            EXPECT_EQ(*converted->planes[0].data, *y->image.planes[0].data) << "frame " << k;
        }
    }
}

TEST(VideoDecoder, FrameAtLandsOnTheRightFrame) {
    auto reader =
        open_video_decoder(media().get("h264.mp4"), {std::nullopt, VideoOutput::Nv12}, MediaLimits{}).value();
    struct Ask {
        Rational t;
        int frame;
    };
    // The order exercises both ways of moving. From frame 30 at 1 s, 3.99 s is just inside the
    // three-second window and is decoded forward, reaching the end of the stream; 3.99 * 30 =
    // 119.7 gives frame 119. From frame 0, exactly 3 s is outside the window and seeks.
    for (const Ask& a :
         {Ask{Rational::make(5, 2), 75}, Ask{Rational::make(1, 2), 15}, Ask{Rational::integer(1), 30},
          Ask{Rational::make(399, 100), 119}, Ask{Rational::make(1, 30), 1}, Ask{Rational{}, 0},
          Ask{Rational::make(3, 1), 90}, Ask{Rational::make(61, 30), 61}}) {
        auto frame = reader.frame_at(a.t);
        ASSERT_TRUE(frame.has_value()) << common::media_error::to_string(frame.error());
        ASSERT_TRUE(frame->has_value()) << a.t.to_text();
        EXPECT_EQ(code_of((*frame)->image), a.frame) << a.t.to_text();
        EXPECT_EQ((*frame)->time, Rational::make(a.frame, 30));
    }
    EXPECT_FALSE(reader.frame_at(Rational::integer(10)).value().has_value());
    // The request at 10 s ran into the end of the stream; the reader must seek back and answer as
    // before.
    EXPECT_EQ(code_of(reader.frame_at(Rational::integer(2)).value()->image), 60);
}

TEST(VideoDecoder, FrameAtWorksInEveryContainer) {
    for (const char* file : {"prores.mov", "hevc.mkv", "vp9.webm", "h264.ts", "mjpeg.avi", "h264_ntsc.mp4"}) {
        auto reader = open_video_decoder(media().get(file), {}, MediaLimits{}).value();
        const auto& rate = reader.decoder().info().frame_rate;
        Rational start = reader.frame_at(Rational{}).value()->time;
        // Middles of frames, forward and back, so that both decoding on and seeking are used.
        for (int k : {0, 12, 13, 24, 3, 20}) {
            // For k = 12 at 30 frames a second this is 25/60 s after the start, or 12.5 frames.
            // Half a frame from either edge, a stored time rounded to a millisecond cannot change
            // the answer.
            Rational t = start + Rational::make((2 * k + 1) * int64_t{rate.den}, 2 * int64_t{rate.num});
            auto frame = reader.frame_at(t);
            ASSERT_TRUE(frame.has_value() && frame->has_value()) << file << " " << k;
            EXPECT_EQ(code_of((*frame)->image), k) << file;
        }
    }
}

TEST(VideoDecoder, OpeningChecksTheStreamAndTheLimits) {
    auto sound = open_video_decoder(media().get("s16.wav"), {}, MediaLimits{});
    EXPECT_EQ(common::media_error::to_string(sound.error()),
              "not a supported media format: the file has no picture the system can read");
    MediaLimits small;
    // Only the width of 128 breaks this limit; the height of 72 is within it.
    small.max_side = 100;
    auto big = open_video_decoder(media().get("h264.mp4"), {}, small);
    EXPECT_EQ(common::media_error::to_string(big.error()), "over a limit: 128 x 72 is larger than 100 px");
    // Stream 1 of the movie is its sound: no frame size.
    auto audio_stream = open_video_decoder(media().get("h264.mp4"), {1u, VideoOutput::Bgra8}, MediaLimits{});
    EXPECT_EQ(common::media_error::to_string(audio_stream.error()), "damaged media data: a frame has no size");
}

TEST(VideoDecoder, DamagedAndHostileFilesFailCleanly) {
    // Copies the leading share of a file. The output stream is a temporary, so it is flushed and
    // closed before the copy is opened for decoding.
    auto cut = [](const std::filesystem::path& from, const std::filesystem::path& to, double share) {
        std::ifstream in(from, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(to, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size() * share));
    };
    // An MP4 whose index was at its end loses it; a transport stream just ends early.
    auto mp4 = media().scratch("cut.mp4");
    cut(media().get("h264.mp4"), mp4, 0.6);
    auto failed = open_video_decoder(mp4, {}, MediaLimits{});
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().kind(), MediaError::Kind::Decode);
    EXPECT_TRUE(failed.error().text().starts_with("FFmpeg: ")) << failed.error().text();

    auto ts = media().scratch("cut.ts");
    cut(media().get("h264.ts"), ts, 0.5);
    auto reader = open_video_decoder(ts, {std::nullopt, VideoOutput::Nv12}, MediaLimits{});
    ASSERT_TRUE(reader.has_value()) << common::media_error::to_string(reader.error());
    int frames = 0;
    while (true) {
        auto frame = const_cast<VideoDecoder&>(reader->decoder()).next_frame();
        // An error and a plain end both stop the count, as either may follow from the cut; the
        // test only asks that some frames, but not all 30, come out.
        if (!frame || !*frame) {
            break;
        }
        ++frames;
    }
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 30);

    auto garbage = media().scratch("garbage.mov");
    {
        // The inner scope closes the file before it is opened below. The bytes come from unsigned
        // arithmetic that wraps, so they are the same on each run.
        std::ofstream out(garbage, std::ios::binary);
        for (int i = 0; i < 10'000; ++i) {
            out.put(static_cast<char>((i * 2654435761u) >> 13));
        }
    }
    EXPECT_EQ(open_video_decoder(garbage, {}, MediaLimits{}).error().kind(), MediaError::Kind::Decode);

    auto fifo = media().scratch("pipe.mp4");
    // A pipe left by an earlier run would make mkfifo fail.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The type of the path has to be checked before reading: an ordinary open of a pipe with no
    // writer blocks, and /dev/zero never ends, so a late check could hang here instead of failing.
    for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/zero"), media().folder()}) {
        auto refused = open_video_decoder(path, {}, MediaLimits{});
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(common::media_error::to_string(refused.error()), "file error: not a regular file") << path;
    }
}

}  // namespace
}  // namespace tavel_app::media::video
