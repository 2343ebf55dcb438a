/*
 * Tests the WAVE writer at three levels: single chunks, headers compared byte for byte, and whole
 * files on disk. Expected headers are put together by small helpers separate from the code under
 * test, so a mistake there is not repeated here. File tests run in a folder of their own, count
 * its entries to notice leftover temporary files, and one has ffprobe, sox and ffmpeg read the
 * results back. The last tests cover refused targets and a target that is a symbolic link.
 */
#include "tavel_app/export/wav/wav_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace tavel_app::export_::wav {
namespace {

namespace fs = std::filesystem;
using common::audio_core::AudioBuffer;
using Bytes = std::vector<uint8_t>;

struct Command {
    // Stays -1 when the command could not be started or did not exit normally, so comparing with 0
    // covers those cases too.
    int status = -1;
    std::string output;
};

Command run(const std::string& command) {
    Command r;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return r;
    char buf[4096];
    size_t n;
    // Reads to the end before pclose, so the command is not left blocked on a full pipe.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        r.output.append(buf, n);
    int status = ::pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// Commands go through a shell, where a space in the output path would otherwise split it into two
// arguments.
std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

Bytes read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void put16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    // Low half first, and put16 puts the low byte first, which together give little-endian order.
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}
// Copies exactly four characters, so `s` must hold at least that many.
void text(Bytes& b, const char* s) {
    b.insert(b.end(), s, s + 4);
}

AudioBuffer sound(std::vector<std::vector<float>> channels, uint32_t rate) {
    auto made = AudioBuffer::make(std::move(channels), rate);
    // A function that returns a value cannot use ASSERT_TRUE, hence the softer check.
    EXPECT_TRUE(made);
    return std::move(*made);
}

// Channel c holds a sine of (c + 1) x 220 Hz at half scale.
AudioBuffer sines(size_t channels, size_t frames, uint32_t rate) {
    std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
    for (size_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < frames; ++i)
            out[c][i] = 0.5f * static_cast<float>(
                                   std::sin(2 * std::numbers::pi * 220.0 * double(c + 1) * double(i) / rate));
    return sound(std::move(out), rate);
}

// What ffprobe shows of a 16-bit PCM stream, in its own field order.
std::string fmt_probe(size_t channels, size_t frames, uint32_t rate) {
    return "codec_name=pcm_s16le\nsample_rate=" + std::to_string(rate) +
           "\nchannels=" + std::to_string(channels) + "\nduration_ts=" + std::to_string(frames) + "\n";
}

class WavFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // Named after the running test, so tests do not see each other's files, and emptied so
        // that an earlier run cannot affect entries().
        dir_ = fs::path(ZVP_TEST_OUTPUT) / "wav" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    size_t entries() const { return std::distance(fs::directory_iterator(dir_), fs::directory_iterator()); }
    fs::path dir_;
};

TEST(RiffChunk, PadsAnOddLength) {
    // Starts with a byte already in place to show that the chunk is appended and the vector not
    // cleared.
    Bytes out = {0xEE};
    const uint8_t odd[] = {1, 2, 3};
    write_riff_chunk(out, "LIST", odd);
    // The length reads 3 although four bytes follow: the zero is padding.
    EXPECT_EQ(out, (Bytes{0xEE, 'L', 'I', 'S', 'T', 3, 0, 0, 0, 1, 2, 3, 0}));
    Bytes even;
    const uint8_t two[] = {9, 8};
    write_riff_chunk(even, "abcd", two);
    EXPECT_EQ(even, (Bytes{'a', 'b', 'c', 'd', 2, 0, 0, 0, 9, 8}));
}

TEST(WavHeader, PlainAndExtensibleLayouts) {
    Bytes mono;
    text(mono, "RIFF");
    // 96,000 bytes of samples + 16 of format body + 20.
    put32(mono, 96'036);
    text(mono, "WAVE");
    text(mono, "fmt ");
    put32(mono, 16);
    put16(mono, 1);
    put16(mono, 1);
    put32(mono, 48'000);
    put32(mono, 96'000);
    put16(mono, 2);
    put16(mono, 16);
    text(mono, "data");
    put32(mono, 96'000);
    EXPECT_EQ(wav_header(1, 48'000, 48'000), mono);

    Bytes three;
    text(three, "RIFF");
    // The body is 40 bytes here, and three channels of 2 bytes make each of the 100 frames 6
    // bytes, so the sum is 660.
    put32(three, 40 + 6 * 100 + 20);
    text(three, "WAVE");
    text(three, "fmt ");
    put32(three, 40);
    put16(three, 0xFFFE);
    put16(three, 3);
    put32(three, 44'100);
    put32(three, 44'100 * 6);
    put16(three, 6);
    put16(three, 16);
    // First of the fields that the plain layout lacks: 2 bytes for this count and the 22 it
    // announces, 24 more in all.
    put16(three, 22);
    put16(three, 16);
    put32(three, 0);
    for (uint8_t b :
         {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        three.push_back(b);
    text(three, "data");
    put32(three, 600);
    EXPECT_EQ(wav_header(3, 100, 44'100), three);
    EXPECT_EQ(three.size(), 44u + 24u);

    auto widest = wav_header(32, 1, 768'000);
    ASSERT_TRUE(widest);
    // Offset 32 is 12 bytes of RIFF header, 8 of chunk header and 12 of fields before the block
    // align. 64 is the largest value it takes, at 32 channels.
    EXPECT_EQ((*widest)[32], 64);  // block align
    EXPECT_EQ((*widest)[33], 0);
}

TEST(WavHeader, Refusals) {
    using common::audio_core::AudioError;
    const AudioError too_large =
        AudioError::limit("WAV files cannot pass 4 GB; choose FLAC or a shorter range");
    struct Case {
        uint64_t channels;
        uint64_t frames;
        uint32_t rate;
        // Empty when the header must be given.
        std::optional<AudioError> error;
    };
    // The limits come in pairs, the last value that passes and the first that does not. Mono with
    // 2,147,483,629 frames gives 4,294,967,258 + 36 = 4,294,967,294; one frame more adds 2 and no
    // longer fits. The frame count near 2^63 is there for overflow: unchecked 64-bit arithmetic
    // would wrap to a RIFF size of 32 and accept it.
    const Case cases[] = {
        {0, 10, 48'000, AudioError::invalid("no channels to write")},
        {32, 10, 48'000, std::nullopt},
        // A block align of 33 x 2 and up would pass once the count reaches 32,768; 33 is refused.
        {33, 10, 48'000, AudioError::invalid("too many channels")},
        {32'768, 10, 48'000, AudioError::invalid("too many channels")},
        {65'536, 10, 48'000, AudioError::invalid("too many channels")},
        // RIFF size = body + data + 20 must fit 32 bits: 4,294,967,294 does, 4,294,967,296 not.
        {1, 2'147'483'629, 48'000, std::nullopt},
        {1, 2'147'483'630, 48'000, too_large},
        {3, 715'827'872, 48'000, std::nullopt},
        {3, 715'827'873, 48'000, too_large},
        {2, std::numeric_limits<uint64_t>::max() / 2, 48'000, too_large},
        // The byte rate field is 32 bits too.
        {32, 10, 67'108'863, std::nullopt},
        {32, 10, 67'108'864, AudioError::limit("sample rate 67108864 Hz")},
    };
    for (const auto& c : cases) {
        auto header = wav_header(c.channels, c.frames, c.rate);
        if (c.error) {
            ASSERT_FALSE(header) << c.channels << " " << c.frames;
            EXPECT_EQ(header.error(), *c.error) << c.channels << " " << c.frames;
        } else {
            EXPECT_TRUE(header) << c.channels << " " << c.frames;
        }
    }
}

TEST_F(WavFile, OneSecondOfMonoIs96044Bytes) {
    fs::path target = dir_ / "mono.wav";
    ASSERT_TRUE(write_wav_file(target, sines(1, 48'000, 48'000)));
    Bytes bytes = read(target);
    // 48,000 frames x 2 bytes + 44 of header.
    ASSERT_EQ(bytes.size(), 96'044u);
    Bytes header(bytes.begin(), bytes.begin() + 44);
    EXPECT_EQ(header, wav_header(1, 48'000, 48'000));
    // The target alone: the temporary file is gone after a success as well.
    EXPECT_EQ(entries(), 1u);
}

TEST_F(WavFile, SamplesAreDitheredAndClampedTheSameEveryTime) {
    const float inf = std::numeric_limits<float>::infinity();
    AudioBuffer edge =
        sound({{0.0f, 0.5f, -0.5f, 1.0f, -1.0f, std::nanf(""), inf, -inf, 1e-5f, 0.25f, 0.7f, -0.3f}}, 8'000);
    // The dither generator starts afresh for every file.
    const std::vector<int16_t> expected = {-1, 16384, -16384, 32767, -32768, -1, 0, 0, 0, 8191, 22937, -9830};
    fs::path first = dir_ / "first.wav";
    fs::path second = dir_ / "second.wav";
    ASSERT_TRUE(write_wav_file(first, edge));
    // A file of another length and channel count is written in between, so generator state carried
    // from one file to the next would make the second copy differ.
    ASSERT_TRUE(write_wav_file(dir_ / "other.wav", sines(2, 3'000, 8'000)));
    ASSERT_TRUE(write_wav_file(second, edge));

    Bytes bytes = read(first);
    ASSERT_EQ(bytes.size(), 44 + 2 * expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        auto value = static_cast<int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8);
        EXPECT_EQ(value, expected[i]) << i;
    }
    EXPECT_EQ(read(second), bytes);
}

TEST_F(WavFile, DebianToolsReadWhatWeWrite) {
    // A missing tool fails the test instead of skipping it, so the check cannot drop out
    // unnoticed.
    if (run("ffprobe -version").status != 0 || run("sox --version").status != 0)
        FAIL() << "ffprobe or sox is missing (scripts/install-deps installs both)";
    struct Case {
        size_t channels;
        size_t frames;
        uint32_t rate;
    };
    // 3 x 2 x 20,000 bytes of samples cross the 61,440-byte block several times.
    for (const Case c : {Case{1, 1'000, 22'050}, Case{2, 12'345, 48'000}, Case{3, 20'000, 44'100}}) {
        SCOPED_TRACE(c.channels);
        AudioBuffer source = sines(c.channels, c.frames, c.rate);
        fs::path target = dir_ / ("s" + std::to_string(c.channels) + ".wav");
        ASSERT_TRUE(write_wav_file(target, source));
        Bytes file = read(target);
        // The extensible format body is 24 bytes longer than the plain one.
        const size_t header = c.channels > 2 ? 68 : 44;
        ASSERT_EQ(file.size(), header + c.channels * c.frames * 2);
        Bytes data(file.begin() + static_cast<ptrdiff_t>(header), file.end());

        Command probe =
            run("ffprobe -v error -show_entries stream=codec_name,channels,sample_rate,duration_ts "
                "-of default=noprint_wrappers=1 " +
                quoted(target));
        ASSERT_EQ(probe.status, 0);
        EXPECT_EQ(probe.output, fmt_probe(c.channels, c.frames, c.rate));

        // Three queries joined by &&, so the status is 0 only if each succeeds, and their answers
        // arrive one per line in this order.
        Command info = run("sox --i -c " + quoted(target) + " && sox --i -r " + quoted(target) +
                           " && sox --i -s " + quoted(target));
        ASSERT_EQ(info.status, 0);
        EXPECT_EQ(info.output, std::to_string(c.channels) + "\n" + std::to_string(c.rate) + "\n" +
                                   std::to_string(c.frames) + "\n");

        // Both decoders write here in each round, so ffmpeg needs -y to overwrite the file from
        // the round before.
        fs::path raw = dir_ / "decoded.raw";
        ASSERT_EQ(
            run("ffmpeg -v error -y -i " + quoted(target) + " -f s16le -c:a pcm_s16le " + quoted(raw)).status,
            0);
        // Decoding to the same 16-bit format must give back the data bytes unchanged, which shows
        // that the data chunk begins and ends where the header says.
        EXPECT_EQ(read(raw), data);
        ASSERT_EQ(run("sox " + quoted(target) + " -t raw -e signed -b 16 -L " + quoted(raw)).status, 0);
        EXPECT_EQ(read(raw), data);

        // Frame after frame, channels in order, each within the dither of the plain rounding.
        size_t off = 0;
        for (size_t f = 0; f < c.frames; ++f) {
            for (size_t ch = 0; ch < c.channels; ++ch, off += 2) {
                auto got = static_cast<int16_t>(data[off] | data[off + 1] << 8);
                double want = std::round(double(source.channels()[ch][f]) * 32768.0);
                // The dither is less than one step either way, so the rounded result can differ
                // from the plain one by at most 1. At half scale the clamp plays no part.
                ASSERT_LE(std::abs(got - want), 1.0) << "frame " << f << " channel " << ch;
            }
        }
    }
}

TEST_F(WavFile, RefusalsLeaveEverythingAsItWas) {
    fs::path missing_folder = dir_ / "missing" / "none.wav";
    // The folder is missing as well, so getting the channel message shows that the channel count
    // is checked before any file work.
    auto no_channels = write_wav_file(missing_folder, sound({}, 48'000));
    ASSERT_FALSE(no_channels);
    EXPECT_EQ(no_channels.error(), "invalid request: no channels to write");

    fs::path target = dir_ / "keep.wav";
    ASSERT_TRUE(write_wav_file(target, sines(2, 100, 48'000)));
    const Bytes before = read(target);
    // 33 channels are refused by wav_header while the replacement is already under way, so this
    // also covers giving up half way: the old bytes stay and no temporary file remains.
    auto wide = write_wav_file(target, sines(33, 10, 48'000));
    ASSERT_FALSE(wide);
    EXPECT_EQ(wide.error(), "invalid request: too many channels");
    EXPECT_EQ(read(target), before);
    EXPECT_EQ(entries(), 1u);

    auto folder = write_wav_file(dir_, sines(1, 10, 48'000));
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error(), "file error: the target is a folder");

    // Takes away write permission from the file alone; its folder stays writable, so a plain
    // rename over it would still succeed.
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    auto read_only = write_wav_file(target, sines(1, 10, 48'000));
    ASSERT_FALSE(read_only);
    EXPECT_EQ(read_only.error(), "file error: the file is read-only");
    EXPECT_EQ(read(target), before);

    // The same target as at the start, now with a valid sound, so this time the file system's own
    // error comes through.
    auto no_folder = write_wav_file(missing_folder, sines(1, 10, 48'000));
    ASSERT_FALSE(no_folder);
    EXPECT_EQ(no_folder.error(), "file error: No such file or directory (os error 2)");
    // Neither the refusals nor the failed write created the missing folder or left anything else
    // behind.
    EXPECT_EQ(entries(), 1u);
}

TEST_F(WavFile, ALinkedTargetKeepsItsLink) {
    fs::path real = dir_ / "real.wav";
    ASSERT_TRUE(write_wav_file(real, sines(1, 10, 48'000)));
    fs::path link = dir_ / "link.wav";
    // A relative link, which is resolved from the link's own folder and not from the current one.
    fs::create_symlink("real.wav", link);
    ASSERT_TRUE(write_wav_file(link, sines(2, 10, 48'000)));
    EXPECT_TRUE(fs::is_symlink(link));
    // The real file holds the second sound, 10 frames x 2 channels x 2 bytes = 40 bytes of
    // samples, where the first had 20. The write went through the link without replacing it.
    EXPECT_EQ(read(real).size(), 44u + 40u);
}

}  // namespace
}  // namespace tavel_app::export_::wav
