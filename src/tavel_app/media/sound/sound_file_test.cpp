/*
 * Checks whole-file sound decoding and the SoundCollector beneath it against a known 440 Hz tone
 * of amplitude 0.125, against hand-built headers and against deliberately broken files. Ready-made
 * files come from one shared TestMedia, while changed or invented bytes go through write() to a
 * scratch path and are then decoded from disk. Good sounds are judged by format, length and
 * waveform or, for lossy codecs, by pitch and loudness. Refusals are mostly compared as full text
 * through failure(), so a reworded error message breaks these tests.
 */
#include "tavel_app/media/sound/sound_file.h"

#include <sys/stat.h>
#include <cmath>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/media/interrupt.h"
#include "platform/media/testing/test_media.h"
#include "tavel_app/media/sound/sound_collector.h"

namespace tavel_app::media::sound {
namespace {

namespace testing = platform::media::testing;
using common::audio_core::kSoundLimits;

// Built at the first call and kept for the rest of the process, so the tests share one media
// folder and must not overwrite the files that get() returns.
const testing::TestMedia& media() {
    static testing::TestMedia m(std::filesystem::path(ZVP_TEST_OUTPUT) / "media");
    return m;
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the bytes can
// be decoded at once. Opening it truncates the file, which lets a test reuse one scratch name for
// several cases.
void write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Counts sign changes between neighbouring samples. Zero counts as positive, so -0.1, 0, 0.1 is
// one crossing and not two. Fewer than two samples give 0.
int crossings(const std::vector<float>& s) {
    int n = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        n += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
    }
    return n;
}

// Covers the half-open range from `from` up to but not including `to`. The range must not be
// empty, or the division is 0 by 0 and gives NaN.
double rms(const std::vector<float>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) {
        sum += double(s[i]) * s[i];
    }
    return std::sqrt(sum / double(to - from));
}

// An unexpected success becomes the text "a sound", so comparing with an expected message fails
// readably instead of asking a good result for its error.
std::string failure(const std::expected<AudioBuffer, AudioError>& r) {
    return r ? std::string("a sound") : common::audio_core::to_string(r.error());
}

TEST(SoundFile, LosslessFilesGiveTheToneSampleForSample) {
    struct Case {
        const char* file;
        uint32_t rate;
        size_t channels;
        size_t frames;
        float tolerance;
    };
    // Tolerances are in steps of the sample format: one and a half steps of 8 bits for u8.wav, two
    // steps of 16 bits for the others. The lengths are half a second (22,050 frames at 44,100 Hz),
    // except for the six-channel file, which holds a quarter.
    for (const Case& c :
         {Case{"u8.wav", 8000, 1, 4000, 1.5f / 128}, Case{"s16.wav", 44100, 1, 22050, 2.0f / 32768},
          Case{"s24.wav", 48000, 1, 24000, 2.0f / 32768}, Case{"f32.wav", 48000, 1, 24000, 2.0f / 32768},
          Case{"s16_6ch.wav", 48000, 6, 12000, 2.0f / 32768}, Case{"s16.aiff", 44100, 1, 22050, 2.0f / 32768},
          Case{"tone.flac", 44100, 1, 22050, 2.0f / 32768},
          Case{"alac.m4a", 44100, 1, 22050, 2.0f / 32768}}) {
        auto sound = decode_audio_file(media().get(c.file), kSoundLimits);
        ASSERT_TRUE(sound.has_value()) << c.file << ": " << failure(sound);
        EXPECT_EQ(sound->sample_rate(), c.rate) << c.file;
        // A mismatch has to stop the test here, because the loop below indexes the channels by the
        // expected count.
        ASSERT_EQ(sound->channel_count(), c.channels) << c.file;
        ASSERT_EQ(sound->frames(), c.frames) << c.file;
        for (size_t ch = 0; ch < c.channels; ++ch) {
            const auto& s = sound->channels()[ch];
            // Every seventh frame is enough to catch a shift or a wrong scale and keeps the number
            // of assertions down: 3,150 a channel for 22,050 frames.
            for (size_t i = 0; i < s.size(); i += 7) {
                // Every channel must carry the same tone, starting at phase zero on frame 0, so
                // even a one-frame offset counts against the tolerance. At 8,000 Hz, frame 7
                // should be about 0.083.
                float expected = 0.125f * static_cast<float>(std::sin(2 * M_PI * 440.0 * double(i) / c.rate));
                ASSERT_NEAR(s[i], expected, c.tolerance) << c.file << " channel " << ch << " frame " << i;
            }
        }
    }
}

TEST(SoundFile, LossyFilesGiveTheToneAtItsLength) {
    struct Case {
        const char* file;
        uint32_t rate;
        size_t channels;
        size_t frames;
        double amplitude;
    };
    const double mono = 0.125;
    const double spread = 0.125 / std::sqrt(2.0);  // one channel spread over two
    // The lengths are exact, so they also pin down how padding is trimmed. For opus.mp4, 48,648
    // plus the 312 trimmed frames is 48,960, or 51 stretches of 20 ms. The lengths of aac_51.m4a
    // and h264.mp4 are whole multiples of 1,024 (24 and 188 times). The opus_44k.mkv case expects
    // 48,000 Hz in spite of its name, since Opus is decoded at that rate.
    for (const Case& c :
         {Case{"tone.mp3", 44100, 1, 44100, mono}, Case{"vorbis.ogg", 44100, 1, 43972, mono},
          // Opus: the 312 frames of leading delay go once, whether the container trims them
          // (Ogg, MP4) or only states them (Matroska); MP4 states no trim at the end.
          Case{"opus.opus", 48000, 1, 48000, mono}, Case{"opus_stereo.ogg", 48000, 2, 48000, spread},
          Case{"opus.mp4", 48000, 1, 48648, mono}, Case{"opus_44k.mkv", 48000, 1, 48000, mono},
          Case{"aac_51.m4a", 48000, 6, 24576, mono}, Case{"h264.mp4", 48000, 1, 192512, mono},
          Case{"prores.mov", 48000, 1, 48000, mono}, Case{"hevc.mkv", 44100, 1, 44100, mono},
          Case{"vp9.webm", 48000, 1, 48000, mono}, Case{"mjpeg.avi", 48000, 1, 48000, mono}}) {
        auto sound = decode_audio_file(media().get(c.file), kSoundLimits);
        ASSERT_TRUE(sound.has_value()) << c.file << ": " << failure(sound);
        EXPECT_EQ(sound->sample_rate(), c.rate) << c.file;
        ASSERT_EQ(sound->channel_count(), c.channels) << c.file;
        EXPECT_EQ(sound->frames(), c.frames) << c.file;
        for (size_t ch = 0; ch < c.channels; ++ch) {
            if (c.channels == 6 && ch == 3) {
                continue;  // the low-frequency channel filters the tone away
            }
            // The middle half: 440 Hz gives two zero crossings a period.
            const auto& s = sound->channels()[ch];
            // Leaves out a quarter at each end, where a lossy codec's start and stop can distort
            // the tone. Of 44,100 frames, 11,025 to 33,074 remain: 22,050 samples, for which 440
            // crossings are expected.
            std::vector<float> middle(s.begin() + s.size() / 4, s.begin() + s.size() * 3 / 4);
            // Four crossings in 440 is under one percent, so a sound labelled 48,000 Hz but really
            // at 44,100 Hz, about nine percent off, would fail.
            EXPECT_NEAR(crossings(middle), 880.0 * double(middle.size()) / c.rate, 4)
                << c.file << " channel " << ch;
            // A sine's RMS is its amplitude over the square root of two: about 0.088 for mono and
            // 0.0625 for the spread tone. The tolerance of 0.01 is small enough to tell the two
            // apart.
            EXPECT_NEAR(rms(middle, 0, middle.size()), c.amplitude / std::sqrt(2.0), 0.01) << c.file;
        }
    }
    // A transport stream keeps its sound codec's priming: a little more than the second.
    auto ts = decode_audio_file(media().get("h264.ts"), kSoundLimits).value();
    // The bounds allow fewer than 2,000 extra frames, about 42 ms at 48,000 Hz.
    EXPECT_GE(ts.frames(), 48000u);
    EXPECT_LT(ts.frames(), 50000u);
}

TEST(SoundFile, TheFirstTrackOfSeveralIsDecoded) {
    auto sound = decode_audio_file(media().get("two_tracks.mkv"), kSoundLimits).value();
    EXPECT_EQ(sound.frames(), 24000u);
    // 440 crossings in 24,000 frames is the 440 Hz tone at 48,000 Hz, so a track of another pitch
    // or length would be noticed.
    EXPECT_NEAR(crossings(sound.channels()[0]), 440, 4);
}

// Builds a 44-byte WAV header with no samples. The RIFF and data sizes stay 0 even when a test
// appends samples, so such a test also relies on the decoder reading past a data size of 0.
std::vector<uint8_t> wav_header(uint16_t channels, uint16_t bits, uint32_t rate = 8000) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'A',
                              'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,   0};
    // WAV numbers are little-endian, so the low byte goes first: 0x1234 is stored as 34 12.
    auto u16 = [&](uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    auto u32 = [&](uint32_t v) {
        b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    // Format tag 3 is IEEE float and 1 is integer PCM, so asking for 32 bits always means float
    // samples here.
    u16(bits == 32 ? 3 : 1);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    b.insert(b.end(), {'d', 'a', 't', 'a', 0, 0, 0, 0});
    return b;
}

TEST(SoundFile, TheHeaderIsCheckedBeforeTheLibrarySeesTheFile) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    std::vector<uint8_t> thirty_bytes = wav_header(1, 16);
    // Cuts the header inside the format chunk: 12 bytes of RIFF preamble and 8 of chunk header
    // leave 10 of the 16 bytes the chunk promises.
    thirty_bytes.resize(30);
    // AIFF: a COMM chunk at 12 whose first 8 body bytes lie within 30 bytes: its 0 channels count.
    std::vector<uint8_t> aiff = {'F', 'O', 'R', 'M', 0,  0, 0, 22, 'A', 'I', 'F', 'F', 'C', 'O',  'M',
                                 'M', 0,   0,   0,   18, 0, 0, 0,  0,   0,   0,   0,   16,  0x40, 0x0E};
    // The format chunk behind an odd-sized chunk is found after its pad byte.
    std::vector<uint8_t> padded = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                   'j', 'u', 'n', 'k', 3, 0, 0, 0, 1,   2,   3,   0};
    // The 3-byte junk body ends at offset 23 and its pad byte moves the next chunk to 24. Copying
    // the tail from byte 12 drops its own RIFF preamble, so its format chunk lands exactly there.
    // A search that ignored the pad would start one byte early and miss the 40 channels.
    std::vector<uint8_t> tail = wav_header(40, 16);
    padded.insert(padded.end(), tail.begin() + 12, tail.end());
    for (const Case& c :
         {Case{wav_header(0, 16), "over a limit: 0 channels"},
          Case{wav_header(33, 16), "over a limit: 33 channels"},
          Case{wav_header(1, 0), "damaged audio data: 0 bits per sample"},
          Case{thirty_bytes, "damaged audio data: short format chunk"},
          Case{aiff, "over a limit: 0 channels"}, Case{padded, "over a limit: 40 channels"}}) {
        // The AIFF case is written under a .wav name as well, so its expected error shows that the
        // header check goes by the bytes and not by the extension.
        auto path = media().scratch("header.wav");
        write(path, c.bytes);
        EXPECT_EQ(failure(decode_audio_file(path, kSoundLimits)), c.error);
    }
}

TEST(SoundFile, SamplesThatAreNotFiniteBecomeZeroAndAbsurdOnesAreHeld) {
    std::vector<uint8_t> bytes = wav_header(1, 32, 8000);
    // Covers three outcomes: NaN and both infinities become 0, finite values beyond 64 in size are
    // held at plus or minus 64 (1e37 and -70), and 63.5 passes unchanged.
    const float samples[] = {0.5f, NAN, INFINITY, -0.25f, -INFINITY, 0.125f, 1e37f, -70.0f, 63.5f};
    // Grows the 44-byte header by the 36 bytes of the nine floats, then copies them into the new
    // tail.
    bytes.resize(bytes.size() + sizeof samples);
    std::memcpy(bytes.data() + bytes.size() - sizeof samples, samples, sizeof samples);
    auto path = media().scratch("nan.wav");
    write(path, bytes);
    auto sound = decode_audio_file(path, kSoundLimits).value();
    EXPECT_EQ(sound.channels()[0], (std::vector<float>{0.5f, 0.0f, 0.0f, -0.25f, 0.0f, 0.125f, 64.0f, -64.0f, 63.5f}));
}

TEST(SoundFile, TheMpeg4FamilyGetsASecondChance) {
    std::vector<uint8_t> words(2000, 'x');
    struct Case {
        const char* name;
        const char* error;
    };
    // The file name decides who gets the last word. The .mp4 and .M4A names reach the system
    // reader, whatever their case, and report its refusal, while .wav keeps the library's own. A
    // bare ".m4a" is a hidden file without an extension to std::filesystem, so it gets no second
    // chance.
    for (const Case& c :
         {Case{"garbage.wav", "not a supported audio format: core (probe): no suitable format reader found"},
          Case{"garbage.mp4",
               "not a supported audio format: system codec could not open the file (0xbebbb1b7)"},
          Case{"GARBAGE.M4A",
               "not a supported audio format: system codec could not open the file (0xbebbb1b7)"},
          Case{".m4a", "not a supported audio format: core (probe): no suitable format reader found"}}) {
        auto path = media().scratch(c.name);
        write(path, words);
        EXPECT_EQ(failure(decode_audio_file(path, kSoundLimits)), c.error) << c.name;
    }
    // A coding neither side can decode: both refusals are named.
    auto bytes = read(media().get("alac.m4a"));
    std::string text(bytes.begin(), bytes.end());
    // Searching from "stsd" finds the codec code in the sample description and not an earlier
    // "alac" elsewhere in the file. If either text is missing, the result is npos and the
    // assertion stops before the copy.
    size_t entry = text.find("alac", text.find("stsd"));
    ASSERT_NE(entry, std::string::npos);
    // The replacement has the same four bytes of length, so all sizes and offsets in the container
    // still hold and just the codec is unknown.
    std::memcpy(bytes.data() + entry, "zzzz", 4);
    auto unknown = media().scratch("unknown.m4a");
    write(unknown, bytes);
    EXPECT_EQ(failure(decode_audio_file(unknown, kSoundLimits)),
              "not a supported audio format: audio track without codec parameters; FFmpeg has no decoder for "
              "this sound");
}

TEST(SoundFile, TheSystemReaderFallbackGivesTheSameSound) {
    for (const char* file : {"s16.wav", "aac_51.m4a", "alac.m4a"}) {
        auto direct = decode_audio_file(media().get(file), kSoundLimits).value();
        auto system = decode_with_media_foundation(media().get(file), kSoundLimits).value();
        EXPECT_EQ(system.sample_rate(), direct.sample_rate()) << file;
        ASSERT_EQ(system.channel_count(), direct.channel_count()) << file;
        // The samples are compared for exact equality, without a tolerance, so both paths must
        // produce identical floats even for the lossy file.
        EXPECT_EQ(system.channels(), direct.channels()) << file;
    }
    auto path = media().scratch("words.mp4");
    write(path, std::vector<uint8_t>(100, 'w'));
    EXPECT_EQ(failure(decode_with_media_foundation(path, kSoundLimits)),
              "not a supported audio format: system codec could not open the file (0xbebbb1b7)");
    // This file opens but yields no sound, which must read differently from the garbage above that
    // cannot be opened at all.
    EXPECT_EQ(failure(decode_with_media_foundation(media().get("h264_ntsc.mp4"), kSoundLimits)),
              "not a supported audio format: the file has no sound FFmpeg can read");
    common::audio_core::SoundLimits tight = kSoundLimits;
    // This is the limit that max_total_samples() returns; s16.wav holds 22,050 samples, far over
    // 1,000.
    tight.limit_2 = 1000;
    EXPECT_EQ(failure(decode_with_media_foundation(media().get("s16.wav"), tight)),
              "over a limit: too much audio to hold in memory");
}

TEST(SoundFile, LimitsAreEnforced) {
    common::audio_core::SoundLimits tight = kSoundLimits;
    // The limits are reset before each case, so just one is tight at a time and the message can be
    // traced to it. Here the 22,050 samples of s16.wav exceed 20,000.
    tight.limit_2 = 20'000;  // samples held
    EXPECT_EQ(failure(decode_audio_file(media().get("s16.wav"), tight)),
              "over a limit: too much audio to hold in memory");
    tight = kSoundLimits;
    tight.limit_3 = 2;  // packets read
    EXPECT_EQ(failure(decode_audio_file(media().get("tone.flac"), tight)), "over a limit: too many packets");
    tight = kSoundLimits;
    tight.max_channels = 4;
    EXPECT_EQ(failure(decode_audio_file(media().get("aac_51.m4a"), tight)), "over a limit: 6 channels");
    tight = kSoundLimits;
    tight.max_sample_rate = 44'000;
    EXPECT_EQ(failure(decode_audio_file(media().get("tone.mp3"), tight)),
              "over a limit: sample rate 44100 Hz");
}

TEST(SoundFile, DamagedAndHostileFilesFailCleanly) {
    auto fifo = media().scratch("pipe.wav");
    // A pipe left by an earlier run would make mkfifo fail because the name exists.
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe without a writer can block and /dev/zero has no end, so the file type must be
    // checked before anything is read, or this test would hang.
    for (const std::filesystem::path& path : {fifo, std::filesystem::path("/dev/zero"), media().folder()}) {
        EXPECT_EQ(failure(decode_audio_file(path, kSoundLimits)), "file error: not a regular file") << path;
    }
    EXPECT_EQ(decode_audio_file(media().scratch("missing.wav"), kSoundLimits).error().kind(),
              AudioError::Kind::Io);
    auto empty = media().scratch("empty.flac");
    write(empty, {});
    EXPECT_EQ(decode_audio_file(empty, kSoundLimits).error().kind(), AudioError::Kind::Unsupported);

    // Cut files give what they hold, or a clear error.
    for (const char* file :
         {"s16.wav", "tone.flac", "tone.mp3", "vorbis.ogg", "opus.opus", "alac.m4a", "aac_51.m4a"}) {
        auto bytes = read(media().get(file));
        for (double share : {0.5, 0.02}) {
            auto cut = media().scratch(std::string("cut_") + file);
            write(cut, std::vector<uint8_t>(bytes.begin(),
                                            bytes.begin() + static_cast<long>(bytes.size() * share)));
            auto sound = decode_audio_file(cut, kSoundLimits);
            if (sound) {
                // The uncut files hold at most 48,000 frames, so a cut one must come out shorter
                // than the longest of them.
                EXPECT_LT(sound->frames(), 48000u) << file;
            } else {
                // The cut file itself can be read without trouble, so the fault must be put down
                // to its content and not to input or output.
                EXPECT_NE(sound.error().kind(), AudioError::Kind::Io) << file << ": " << failure(sound);
            }
        }
        // Scribbled-over middles decode around the damage or fail as damaged data.
        auto scribbled = bytes;
        // Overwrites every third byte between one third and one half of the file. The values
        // follow from the index, so each run damages the file identically; byte 300 becomes 132.
        for (size_t i = scribbled.size() / 3; i < scribbled.size() / 2; i += 3) {
            scribbled[i] = static_cast<uint8_t>(i * 131);
        }
        auto path = media().scratch(std::string("scribbled_") + file);
        write(path, scribbled);
        auto sound = decode_audio_file(path, kSoundLimits);
        if (!sound) {
            EXPECT_TRUE(sound.error().kind() == AudioError::Kind::Damaged ||
                        sound.error().kind() == AudioError::Kind::Unsupported)
                << file << ": " << failure(sound);
        }
    }
}

TEST(SoundFile, AnInterruptedDecodingIsCancelled) {
    auto interrupt = platform::media::Interrupt::cancellable();
    // Cancelling before decoding starts makes the outcome independent of timing. The scope must
    // stay alive during the call, since decoding obeys the scope of its own thread.
    interrupt.cancel();
    platform::media::InterruptScope scope(interrupt);
    EXPECT_EQ(failure(decode_audio_file(media().get("tone.flac"), kSoundLimits)), "cancelled");
}

TEST(SoundCollector, CountsDamagedPacketsInARowAndInAll) {
    SoundCollector collector(kSoundLimits);
    // Sixty-four damaged packets in a row are tolerated and the 65th is refused.
    for (int i = 0; i < 64; ++i) {
        ASSERT_TRUE(collector.damaged().has_value()) << i;
    }
    EXPECT_EQ(common::audio_core::to_string(collector.damaged().error()),
              "damaged audio data: too many damaged packets");

    SoundCollector runs(kSoundLimits);
    int total = 0;
    for (int run = 0; run < 64; ++run) {
        for (int i = 0; i < 64; ++i, ++total) {
            ASSERT_TRUE(runs.damaged().has_value());
        }
        // A decoded packet ends the run but leaves the overall count standing. After 64 runs of 64
        // the total is 4,096, and the next damaged packet is refused although it is the first of
        // its run.
        runs.decoded();
    }
    EXPECT_EQ(total, 4096);
    EXPECT_FALSE(runs.damaged().has_value());
}

TEST(SoundCollector, TheFirstBlockFixesTheFormat) {
    SoundCollector collector(kSoundLimits);
    EXPECT_EQ(common::audio_core::to_string(collector.store(48000, 0, 10).error()),
              "damaged audio data: no channels");
    EXPECT_EQ(common::audio_core::to_string(collector.store(999, 2, 10).error()),
              "over a limit: sample rate 999 Hz");
    // The two refused calls above must not fix the format, so this first accepted block is what
    // sets 48,000 Hz and two channels. Later blocks that differ in either value are damage.
    ASSERT_TRUE(collector.store(48000, 2, 10).has_value());
    EXPECT_EQ(common::audio_core::to_string(collector.store(48000, 1, 10).error()),
              "damaged audio data: channel count or sample rate changes inside the file");
    EXPECT_EQ(common::audio_core::to_string(collector.store(44100, 2, 10).error()),
              "damaged audio data: channel count or sample rate changes inside the file");
    EXPECT_EQ(common::audio_core::to_string(SoundCollector(kSoundLimits).finish().error()),
              "damaged audio data: no audio could be decoded");
}

}  // namespace
}  // namespace tavel_app::media::sound
