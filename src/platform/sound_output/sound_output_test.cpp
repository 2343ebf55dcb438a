/*
 * Checks how an output configuration is chosen, how the environment switch is read, and that
 * samples from a sink arrive unchanged at the default ALSA device. The last test writes its own
 * ALSA configuration, probes, starts a stream with a known pattern, and reads back the file the
 * device wrote. It changes HOME and, for a moment, descriptor 2 for the whole process, and HOME
 * must be set before the first probe, because PortAudio is initialised on first use.
 */
#include "platform/sound_output/sound_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sstream>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace platform::sound_output {
namespace {

using F = SampleFormat;

TEST(SoundOutput, FormatFirstThenMostChannelsUpToTwo) {
    struct Case {
        std::vector<OutputConfig> playable;
        std::optional<OutputConfig> want;
    };
    // Counts above two rank as two, so 2 and 8 tie and the later one wins: the first list ends in
    // 2 and gives 2, the second ends in 8 and gives 8. Format outranks channels, so mono Float32
    // beats stereo Int16.
    const Case cases[] = {
        {{{F::Float32, 1}, {F::Float32, 8}, {F::Float32, 2}}, OutputConfig{F::Float32, 2}},
        {{{F::Float32, 1}, {F::Float32, 2}, {F::Float32, 8}}, OutputConfig{F::Float32, 8}},
        {{{F::Int16, 2}, {F::Float32, 1}}, OutputConfig{F::Float32, 1}},
        {{{F::Int16, 2}, {F::Int32, 1}}, OutputConfig{F::Int32, 1}},
        {{{F::Int16, 6}}, OutputConfig{F::Int16, 6}},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = choose_config(c.playable);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_EQ(got->format, c.want->format);
        EXPECT_EQ(got->channels, c.want->channels);
    }
}

TEST(SoundOutput, TheEnvironmentSwitchCountsEvenWhenEmpty) {
    ::unsetenv("TAVEL_NO_AUDIO");
    EXPECT_FALSE(sound_disabled_by_environment());
    ::setenv("TAVEL_NO_AUDIO", "", 1);
    EXPECT_TRUE(sound_disabled_by_environment());
    ::unsetenv("TAVEL_NO_AUDIO");
}

class Pattern final : public OutputSink {
  public:
    explicit Pattern(uint32_t channels) : channels_(channels) {}
    void fill(void* interleaved, size_t frames) override {
        auto* out = static_cast<float*>(interleaved);
        // Each call starts on a frame boundary, so the pattern runs on unbroken from one callback
        // to the next. Neither value is zero, which tells it from silence, and both are exact in
        // binary, so the samples can be compared with ==.
        for (size_t i = 0; i < frames * channels_; ++i) out[i] = (i % channels_ == 0) ? 0.25f : -0.5f;
    }

  private:
    uint32_t channels_;
};

// The device path without hardware: ALSA's default device, defined under a test home, writes
// what it is given to a file over the null device.
TEST(SoundOutput, TheMixReachesTheDefaultDeviceInTheChosenFormat) {
    const std::filesystem::path home = std::filesystem::path(ZVP_TEST_OUTPUT) / "alsa-home";
    std::filesystem::create_directories(home);
    const std::filesystem::path raw = home / "out.raw";
    // An earlier run's samples would otherwise be read as this run's.
    std::filesystem::remove(raw);
    // The temporary stream closes at the end of the statement, so the configuration is on disk
    // before ALSA looks for it.
    std::ofstream(home / ".asoundrc") << "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"" << raw.string()
                                      << "\"\n  format \"raw\"\n}\n";
    ::setenv("HOME", home.c_str(), 1);

    // Without a JACK server, the sound library's JACK host says nothing on standard error.
    const std::filesystem::path said = home / "stderr.txt";
    // The library writes to descriptor 2 itself, so the descriptor is swapped, not a C++ stream.
    // It is put back before the checks, so that their failures reach the real standard error.
    const int saved = ::dup(2);
    const int file = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, 2);
    auto choice = system_output().probe();
    ::dup2(saved, 2);
    ::close(file);
    ::close(saved);
    std::stringstream text;
    text << std::ifstream(said).rdbuf();
    EXPECT_EQ(text.str().find("jack"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("JACK"), std::string::npos) << text.str();
    ASSERT_TRUE(choice) << "the test ALSA device could not be probed: " << common::audio_core::to_string(choice.error());
    EXPECT_EQ(choice->config.format, F::Float32);
    EXPECT_GE(choice->rate, 8000u);
    const uint32_t channels = choice->config.channels;
    {
        // The inner scope destroys the stream, which stops and closes it before the file is read.
        auto stream = system_output().start(*choice, std::make_unique<Pattern>(channels));
        ASSERT_TRUE(stream) << common::audio_core::to_string(stream.error());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> samples;
    float x = 0;
    while (in.read(reinterpret_cast<char*>(&x), sizeof x)) samples.push_back(x);
    // PortAudio primes the device with silence before the first callback and may pad the last
    // period; everything in between is the sink's pattern, sample for sample.
    const size_t frames = samples.size() / channels;
    // Channel 0 of the pattern is 0.25, so a zero there marks a silent frame; [first, last) is
    // what remains after trimming both ends.
    size_t first = 0, last = frames;
    while (first < frames && samples[first * channels] == 0.0f) ++first;
    while (last > first && samples[(last - 1) * channels] == 0.0f) --last;
    ASSERT_GE(last - first, 64u) << "nothing arrived at the device";
    for (size_t f = first; f < last; ++f)
        for (size_t c = 0; c < channels; ++c)
            ASSERT_EQ(samples[f * channels + c], c == 0 ? 0.25f : -0.5f) << f << " " << c;
}

}  // namespace
}  // namespace platform::sound_output
