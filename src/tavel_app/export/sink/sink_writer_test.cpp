/*
 * Checks the sink's number helpers on exact values, then encodes short movies to real files and
 * reads them back. The shared path runs from movie_settings through encode, which opens a file,
 * hands numbered pattern frames to the sink, finishes it and closes the file, to ffprobe and
 * ffmpeg, whose output the tests inspect. Because a pattern frame carries its index and flat bars
 * of known colour, lost or swapped frames and shifted colours show up after decoding. Files go
 * under ZVP_TEST_OUTPUT, and the tests that read movies back need both tools installed.
 */
#include "tavel_app/export/sink/sink_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <thread>

#include "platform/test_tools/tool_run.h"
#include "tavel_app/export/pipeline/testing/pattern_source.h"

namespace tavel_app::export_::sink {
namespace {

namespace fs = std::filesystem;
using platform::test_tools::run_tool;

TEST(SinkNumbers, AacByteRates) {
    // 112 gives 14,000 bytes, midway between 12,000 and 16,000, and goes to the lower; 113 gives
    // 14,125 and goes up. 176 is the tie at 22,000. 4,000,000,000 x 125 does not fit in 32 bits,
    // so that row needs the widened product.
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 12'000},   {96, 12'000},  {112, 12'000}, {113, 16'000},
                                                   {176, 20'000}, {192, 24'000}, {200, 24'000}, {320, 24'000},
                                                   {4'000'000'000u, 24'000}};
    for (auto [kbps, bytes] : cases)
        EXPECT_EQ(aac_byte_rate(kbps), bytes) << kbps;
}

TEST(SinkNumbers, SampleTimesTileTheTimeline) {
    EXPECT_EQ(frame_sample_time({30000, 1001}, 0).time, 0);
    EXPECT_EQ(frame_sample_time({30000, 1001}, 0).duration, 333'666);
    EXPECT_EQ(frame_sample_time({30000, 1001}, 1).time, 333'666);
    EXPECT_EQ(frame_sample_time({30000, 1001}, 1).duration, 333'667);
    // A large denominator overflows 64 bits in den × k × 10^7; the times still come out exact.
    auto far = frame_sample_time({4'000'000'000u, 4'000'000'000u}, 1'000'000);
    EXPECT_EQ(far.time, 1'000'000 * kUnitsPerSecond);
    EXPECT_EQ(far.duration, kUnitsPerSecond);
}

TEST(SinkNumbers, SoundLengthAndSamples) {
    auto buffer = common::audio_core::AudioBuffer::make({{0.0f}}, 48'000);
    ASSERT_TRUE(buffer);
    // The buffer holds a single sample: the count comes from the export's length, and the sound
    // matters only by being there.
    sound::ExportSound sound(*buffer);
    EXPECT_EQ(sound_frame_count(&sound, 48'000, Rational::make(3, 2)), 72'000u);
    EXPECT_EQ(sound_frame_count(&sound, 3, Rational::make(1, 2)), 2u);  // 1.5 rounds up
    EXPECT_EQ(sound_frame_count(nullptr, 48'000, Rational::integer(1)), 0u);
    // 0.5 x 32,767 is 16,383.5 and rounds away from zero on both sides. The scale is the same for
    // both signs, so -1 and minus infinity give -32,767 and not -32,768.
    const std::pair<float, int16_t> samples[] = {{1.5f, 32767}, {-1.0f, -32767}, {0.5f, 16384}, {-0.5f, -16384},
                                                 {0.0f, 0},     {NAN, 0},        {-INFINITY, -32767}};
    for (auto [in, out] : samples)
        EXPECT_EQ(to_pcm16(in), out) << in;
}

// Frames of the test movies carry their index and four flat bars.
constexpr uint32_t kW = 128, kH = 72;
using pipeline::testing::kBars;

std::vector<uint8_t> pattern_frame(uint64_t index) {
    return pipeline::testing::pattern_frame(kW, kH, index);
}

// Settings for 48 frames: 48/25 s at 25 frames a second. With sound that is 92,160 sound frames at
// 48 kHz, whatever the length of the sound passed in.
ExportSettings movie_settings(presets::VideoCodec codec, bool with_sound) {
    ExportSettings s;
    s.video_mode = settings::VideoMode::ConstantBitrate;
    s.bitrate_kbps = 12'000;
    s.width = kW;
    s.height = kH;
    s.rate = {25, 1};
    s.video_codec = codec;
    s.sound = with_sound ? presets::SoundCodec::aac(192) : presets::SoundCodec::none();
    s.duration = Rational::make(48, 25);
    return s;
}

// A 440 Hz sine at half scale on both channels.
common::audio_core::AudioBuffer sine(uint64_t frames) {
    std::vector<float> wave(frames);
    for (uint64_t i = 0; i < frames; ++i)
        wave[i] = 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / 48'000.0));
    return *common::audio_core::AudioBuffer::make({wave, wave}, 48'000);
}

struct Encoded {
    fs::path path;
};

// A new, empty file of that name among the test outputs, opened for writing (-1 if it cannot be).
int new_output(const fs::path& path) {
    fs::create_directories(path.parent_path());
    // O_EXCL refuses a file that exists, so one from an earlier run has to go first.
    fs::remove(path);
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
}

// `padding` bytes of noise after each row of the frames handed over.
fs::path encode(const std::string& name, const ExportSettings& s, const common::audio_core::AudioBuffer* sound,
                uint64_t frames, size_t padding = 0) {
    fs::path path = fs::path(ZVP_TEST_OUTPUT) / name;
    int fd = new_output(path);
    EXPECT_GE(fd, 0);
    // The sink keeps only a pointer to the sound, so held is declared first and outlives it. Each
    // call gets its own ExportSound because the sink reads it forward from the start.
    std::optional<sound::ExportSound> held;
    if (sound)
        held.emplace(*sound);
    auto sink = SinkWriter::open(fd, s, held ? &*held : nullptr);
    EXPECT_TRUE(sink) << (sink ? "" : to_string(sink.error()));
    if (!sink) {
        ::close(fd);
        return path;
    }
    for (uint64_t k = 0; k < frames; ++k) {
        auto picture = media::picture::Picture::from_bgra8(kW, kH, pattern_frame(k));
        if (padding > 0) {
            // With 20 bytes of padding a row of 512 takes 532. Filling the buffer first with 0xa5
            // leaves that value in the padding, so it would show in the picture if it were
            // encoded.
            const size_t row = size_t{kW} * 4, stride = row + padding;
            auto padded = std::make_shared<std::vector<uint8_t>>(stride * kH, uint8_t{0xa5});
            for (size_t y = 0; y < kH; ++y)
                std::memcpy(padded->data() + y * stride, picture->planes[0].data->data() + y * row, row);
            picture->planes[0].data = padded;
            picture->planes[0].stride = stride;
        }
        EXPECT_TRUE(sink->write_frame(k, *picture));
    }
    auto done = sink->finish();
    EXPECT_TRUE(done) << (done ? "" : to_string(done.error()));
    if (sound) {
        // finish must have drained the sound, even the part past the end of a short source, which
        // is written as silence.
        EXPECT_EQ(sink->sound_written(), sink->sound_total());
    }
    ::close(fd);
    return path;
}

std::string probe(const fs::path& path, const std::string& stream, const std::string& entries) {
    // -count_frames decodes the stream, so nb_read_frames counts frames that can really be read.
    // The output is plain key=value lines, which the tests search as text.
    auto run = run_tool({"ffprobe", "-v", "error", "-select_streams", stream, "-count_frames", "-show_entries",
                         "stream=" + entries, "-of", "default=nw=1", path.string()});
    EXPECT_TRUE(run.ok()) << run;
    return run.output;
}

std::vector<uint8_t> decode_bgra(const fs::path& path) {
    // Naming the BT.709 matrix and the limited range keeps the conversion back to BGRA from
    // resting on ffmpeg's own choice. The frames come out one after another without headers, width
    // x height x 4 bytes each.
    auto run = run_tool({"ffmpeg", "-v", "error", "-i", path.string(), "-f", "rawvideo", "-pix_fmt", "bgra",
                         "-vf", "scale=in_color_matrix=bt709:in_range=tv", "-"});
    EXPECT_TRUE(run.ok()) << run;
    return {run.output.begin(), run.output.end()};
}

TEST(SinkWriter, H264MovieWithSoundReadsBack) {
    if (!platform::test_tools::have_tool("ffprobe"))
        GTEST_FAIL() << "ffprobe is needed to check the written movies";
    constexpr uint64_t kFrames = 48;
    // Two seconds of sound for a movie of 1.92 s: the export's length, not the source's, decides
    // where the sound ends.
    auto sound = sine(96'000);
    fs::path path = encode("h264.mp4", movie_settings(presets::VideoCodec::H264, true), &sound, kFrames);

    std::string video = probe(path, "v:0", "codec_name,profile,has_b_frames,nb_read_frames,color_space,duration");
    EXPECT_NE(video.find("codec_name=h264"), std::string::npos) << video;
    EXPECT_NE(video.find("profile=High"), std::string::npos) << video;
    EXPECT_NE(video.find("has_b_frames=0"), std::string::npos) << video;
    EXPECT_NE(video.find("nb_read_frames=48"), std::string::npos) << video;
    EXPECT_NE(video.find("color_space=bt709"), std::string::npos) << video;
    EXPECT_NE(video.find("duration=1.920000"), std::string::npos) << video;
    std::string audio = probe(path, "a:0", "codec_name,profile,sample_rate,channels,duration");
    EXPECT_NE(audio.find("codec_name=aac"), std::string::npos) << audio;
    EXPECT_NE(audio.find("profile=LC"), std::string::npos) << audio;
    EXPECT_NE(audio.find("sample_rate=48000"), std::string::npos) << audio;
    EXPECT_NE(audio.find("channels=2"), std::string::npos) << audio;

    // Every frame comes back in order, and the flat bars within 2 levels (a wrong matrix or range
    // moves them far more).
    std::vector<uint8_t> frames = decode_bgra(path);
    ASSERT_EQ(frames.size(), kFrames * kW * kH * 4);
    for (uint64_t k = 0; k < kFrames; ++k) {
        const uint8_t* f = frames.data() + k * kW * kH * 4;
        EXPECT_EQ(pipeline::testing::pattern_index(f, kW), static_cast<int>(k));
        for (int bar = 0; bar < 4; ++bar) {
            // Row 52, in the middle of each 32 pixel wide bar: columns 16, 48, 80 and 112. Staying
            // away from the edges keeps neighbouring colours out of the sample.
            const uint8_t* p = f + (52 * kW + bar * 32 + 16) * 4;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p[c], kBars[bar][c], 2) << "frame " << k << " bar " << bar << " channel " << c;
        }
    }

    // The sound keeps its level and its pitch: the sine's RMS and its zero crossings.
    auto run = run_tool({"ffmpeg", "-v", "error", "-i", path.string(), "-map", "0:a", "-af", "pan=mono|c0=c0", "-f", "f32le", "-"});
    ASSERT_TRUE(run.ok()) << run;
    std::vector<float> decoded(run.output.size() / 4);
    std::memcpy(decoded.data(), run.output.data(), decoded.size() * 4);
    // About 92,160 samples are due; the bounds leave room for what AAC adds or drops in its
    // 1,024-sample frames.
    ASSERT_GT(decoded.size(), 90'000u);
    ASSERT_LT(decoded.size(), 96'000u + 1024u);
    double sum = 0;
    int crossings = 0;
    // Measures one second, 48,000 samples from 0.1 s on, clear of the start of the stream. A sine
    // of 440 Hz crosses zero twice a cycle, so 880 times, and its RMS is 0.5 / sqrt 2, about
    // 0.354. Reading i - 1 is valid because the loop starts at 4,800.
    for (size_t i = 4800; i < 52'800; ++i) {
        sum += double(decoded[i]) * decoded[i];
        crossings += (decoded[i - 1] < 0) != (decoded[i] < 0);
    }
    EXPECT_NEAR(std::sqrt(sum / 48'000), 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(crossings, 880, 4);
}

TEST(SinkWriter, HevcIsTaggedHvc1AndSoundOnlyIsM4a) {
    fs::path hevc = encode("hevc.mp4", movie_settings(presets::VideoCodec::Hevc, false), nullptr, 10);
    std::string video = probe(hevc, "v:0", "codec_name,codec_tag_string,nb_read_frames");
    EXPECT_NE(video.find("codec_name=hevc"), std::string::npos) << video;
    EXPECT_NE(video.find("codec_tag_string=hvc1"), std::string::npos) << video;
    EXPECT_NE(video.find("nb_read_frames=10"), std::string::npos) << video;

    ExportSettings s = movie_settings(presets::VideoCodec::None, true);
    s.video_mode = settings::VideoMode::NoPicture;
    s.duration = Rational::make(3, 2);
    auto sound = sine(72'000);
    // No frames are written, so all the sound goes out in finish: 3/2 s at 48 kHz is 72,000
    // frames.
    fs::path m4a = encode("sound.m4a", s, &sound, 0);
    auto run = run_tool({"ffprobe", "-v", "error", "-show_entries", "stream=codec_type:format=format_name", "-of",
                         "default=nw=1", m4a.string()});
    ASSERT_TRUE(run.ok()) << run;
    EXPECT_EQ(run.output.find("codec_type=video"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("codec_type=audio"), std::string::npos) << run.output;
    std::ifstream in(m4a, std::ios::binary);
    char head[12] = {};
    in.read(head, 12);
    // An MP4 file opens with a four-byte box size, then ftyp and the major brand, which marks a
    // sound-only file as M4A.
    EXPECT_EQ(std::string(head + 4, 8), "ftypM4A ");
}

TEST(SinkWriter, HevcEncodesSeveralFramesAtOnce) {
    // x265 takes no more frames at once than half the rows of 64 pixels, and two from 4 processors.
    if (std::thread::hardware_concurrency() < 4)
        GTEST_SKIP() << "fewer than 4 processors: one frame at a time is the encoder's own choice";
    ExportSettings s = movie_settings(presets::VideoCodec::Hevc, false);
    // A height of 384 makes 6 rows of 64, half of which is 3, so more than one frame at once is
    // allowed; the usual height of 72 makes 2 and would allow one.
    s.width = 640;
    s.height = 384;
    fs::path path = fs::path(ZVP_TEST_OUTPUT) / "hevc_threads.mp4";
    int fd = new_output(path);
    ASSERT_GE(fd, 0);
    {
        auto sink = SinkWriter::open(fd, s, nullptr);
        ASSERT_TRUE(sink) << to_string(sink.error());
        for (uint64_t k = 0; k < 3; ++k) {
            auto picture = media::picture::Picture::from_bgra8(640, 384, std::vector<uint8_t>(640 * 384 * 4, 0x80));
            ASSERT_TRUE(sink->write_frame(k, *picture));
        }
        ASSERT_TRUE(sink->finish());
    }
    ::close(fd);
    // The encoder writes the options it ran with into the stream.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = bytes.find("frame-threads=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(std::atoi(bytes.c_str() + at + 14), 1) << bytes.substr(at, 16);
}

TEST(SinkWriter, Refusals) {
    auto sound = sine(10);
    struct Case {
        ExportSettings settings;
        std::string text;
    };
    ExportSettings prores = movie_settings(presets::VideoCodec::ProRes4444, false);
    ExportSettings pcm = movie_settings(presets::VideoCodec::H264, true);
    pcm.sound = presets::SoundCodec::pcm(24);
    // The rate is a supported one, so only the six channels can be the reason; in odd_rate below
    // it is the other way round.
    ExportSettings six = movie_settings(presets::VideoCodec::H264, true);
    six.channels = 6;
    six.sample_rate = 44'100;
    ExportSettings odd_rate = movie_settings(presets::VideoCodec::H264, true);
    odd_rate.sample_rate = 32'000;
    const Case cases[] = {
        {prores, "the operating system has no codec for this: ProRes4444 cannot be encoded on Linux"},
        {pcm, "the operating system has no codec for this: uncompressed sound in MOV needs macOS"},
        {six, "invalid request: AAC export on Linux takes one or two channels at 44.1 or 48 kHz"},
        {odd_rate, "invalid request: AAC export on Linux takes one or two channels at 44.1 or 48 kHz"},
    };
    for (const auto& c : cases) {
        sound::ExportSound held(sound);
        // -1 is enough for a descriptor, because these refusals come before the writer is created.
        auto sink = SinkWriter::open(-1, c.settings, &held);
        ASSERT_FALSE(sink);
        EXPECT_EQ(to_string(sink.error()), c.text);
    }
    // One channel is accepted from a two-channel source, and a source of 10 frames is filled up
    // with silence to the export's 92,160.
    ExportSettings mono = movie_settings(presets::VideoCodec::H264, true);
    mono.channels = 1;
    fs::path path = encode("mono.mp4", mono, &sound, 2);
    EXPECT_TRUE(fs::file_size(path) > 0);
}

TEST(SinkWriter, PaddedRowsEncodeAsPackedOnes) {
    auto settings = movie_settings(presets::VideoCodec::H264, false);
    settings.duration = Rational::make(3, 25);
    EXPECT_EQ(decode_bgra(encode("padded.mp4", settings, nullptr, 3, 20)),
              decode_bgra(encode("packed.mp4", settings, nullptr, 3)));
}

// A frame is converted while the one before it is encoded: the caller's bytes must be free again
// when write_frame returns, and finish must still send the last frame.
TEST(SinkWriter, FrameBytesAreFreeOnReturnAndTheLastFrameIsKept) {
    auto settings = movie_settings(presets::VideoCodec::H264, false);
    settings.duration = Rational::make(3, 25);
    fs::path reused = fs::path(ZVP_TEST_OUTPUT) / "reused.mp4";
    int fd = new_output(reused);
    ASSERT_GE(fd, 0);
    auto sink = SinkWriter::open(fd, settings, nullptr);
    ASSERT_TRUE(sink);
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    auto picture = media::picture::Picture::from_bgra8(kW, kH, pattern_frame(0));
    // The picture shares this buffer, so each loop turn changes what it shows without building a
    // new picture.
    picture->planes[0].data = bytes;
    for (uint64_t k = 0; k < 3; ++k) {
        *bytes = pattern_frame(k);
        EXPECT_TRUE(sink->write_frame(k, *picture));
        // Overwrites the frame as soon as write_frame returns; bytes read any later would be white
        // and make the movie differ from the fresh one.
        std::fill(bytes->begin(), bytes->end(), uint8_t{0xff});
    }
    ASSERT_TRUE(sink->finish());
    ::close(fd);
    EXPECT_EQ(decode_bgra(reused), decode_bgra(encode("fresh.mp4", settings, nullptr, 3)));

    // With a single frame no later one pushes it out, so only finish can send it.
    settings.duration = Rational::make(1, 25);
    EXPECT_NE(probe(encode("one.mp4", settings, nullptr, 1), "v:0", "nb_read_frames").find("nb_read_frames=1"),
              std::string::npos);
}

TEST(SinkWriter, FrameChecks) {
    int fd = new_output(fs::path(ZVP_TEST_OUTPUT) / "checks.mp4");
    ASSERT_GE(fd, 0);
    auto sink = SinkWriter::open(fd, movie_settings(presets::VideoCodec::H264, false), nullptr);
    ASSERT_TRUE(sink);
    auto wrong_size = media::picture::Picture::from_bgra8(kW + 2, kH, std::vector<uint8_t>((kW + 2) * kH * 4));
    EXPECT_EQ(to_string(sink->write_frame(0, *wrong_size).error()),
              "invalid request: a frame does not match the export size");
    auto narrow = media::picture::Picture::from_bgra8(kW, kH, pattern_frame(0));
    // 508 bytes for a row of 512: the buffer itself is full length, so it is the stride that is
    // refused.
    narrow->planes[0].stride = kW * 4 - 4;
    EXPECT_EQ(to_string(sink->write_frame(0, *narrow).error()),
              "invalid request: the frame is shorter than its size");
    ::close(fd);
}

}  // namespace
}  // namespace tavel_app::export_::sink
