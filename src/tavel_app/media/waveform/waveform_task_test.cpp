/*
 * Tests the peak computation on its own, then the choice between streaming and decoding the whole
 * file. Prepared blocks and replaced source functions force the fallback cases, while one test
 * sends a generated audio file down both routes and compares the results. A fingerprint in the
 * result shows which route was taken, since only the stream route sets it.
 */
#include "tavel_app/media/waveform/waveform_task.h"

#include "document/fingerprint_file.h"
#include "platform/test_tools/tool_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <fstream>

namespace tavel_app::media::waveform {
namespace {

using common::audio_core::AudioBuffer;
using common::audio_core::AudioError;

// A decoder that hands out prepared blocks.
class Blocks final : public sound::AudioDecoder {
  public:
    explicit Blocks(std::deque<sound::SoundBlock> blocks) : blocks_(std::move(blocks)) {}
    // Running out of blocks returns an empty value inside a successful result, which the task
    // reads as the end of the sound and not as an error.
    std::expected<std::optional<sound::SoundBlock>, common::media_error::MediaError> next_block() override {
        if (blocks_.empty()) return std::nullopt;
        auto block = std::move(blocks_.front());
        blocks_.pop_front();
        return block;
    }

  private:
    std::deque<sound::SoundBlock> blocks_;
};

std::filesystem::path output(const std::string& name) {
    std::filesystem::create_directories(ZVP_TEST_OUTPUT);
    return std::filesystem::path(ZVP_TEST_OUTPUT) / name;
}

TEST(WaveformPeaks, PairsOfTheWholeSound) {
    // 1,000 samples make three full stretches and a last one of 232, from 768 to 999. Samples 3
    // and 4 fall in the first, 900 and 999 in the last.
    std::vector<float> mono(1000, 0.0f);
    mono[3] = 0.5f, mono[4] = -0.25f, mono[900] = -1.0f;
    mono[999] = NAN;
    const std::vector<float> nans(256, NAN);
    const auto peaks = compute_waveform_peaks({mono, nans, {}});
    ASSERT_EQ(peaks.size(), 3u);
    ASSERT_EQ(peaks[0].size(), 4u);
    // -0.25 x 32,767 is -8,191.75, which rounds to -8,192.
    EXPECT_EQ(packed_low(peaks[0][0]), -8192);
    EXPECT_EQ(packed_high(peaks[0][0]), 16384);
    EXPECT_EQ(packed_low(peaks[0][3]), -32767);  // the NaN at the end is skipped
    EXPECT_EQ(packed_high(peaks[0][3]), 0);
    // With every sample skipped, the starting bounds remain and clamp to full scale, which leaves
    // the low above the high.
    EXPECT_EQ(peaks[1], std::vector<uint32_t>{pack(32767, -32767)});
    EXPECT_TRUE(peaks[2].empty());

    const Waveform w = Waveform::from_peaks(compute_waveform_peaks({mono}), 1000, 8000);
    // The four values merge into one: the low comes from the last stretch and the high from the
    // first.
    EXPECT_EQ(w.levels[1].channels[0], std::vector<uint32_t>{pack(-32767, 16384)});
    // A single value has nothing to merge with, so it passes to the top level unchanged.
    EXPECT_EQ(w.levels[2].channels[0], w.levels[1].channels[0]);
    EXPECT_FALSE(w.fingerprint);
    // Two silent-length channels must remain two empty channels on every level, not vanish.
    const Waveform empty = Waveform::from_peaks(compute_waveform_peaks({{}, {}}), 0, 8000);
    EXPECT_EQ(empty.frames, 0u);
    for (const auto& level : empty.levels) EXPECT_EQ(level.channels, (std::vector<std::vector<uint32_t>>{{}, {}}));
}

TEST(WaveformTask, StreamAndWholeFileAgree) {
    const auto wav = output("sweep.wav");
    // Three seconds at 44,100 Hz are 132,300 frames, or 516 full stretches and one of 204, so the
    // comparison below also covers a short last value. The option -D turns dithering off.
    const platform::test_tools::ToolRun sox = platform::test_tools::run_tool(
        {"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav.string(), "synth", "3", "sine", "100-8000", "sine",
         "300", "vol", "0.8", "fade", "0.5", "3", "1"});
    ASSERT_TRUE(sox.ok()) << "sox could not make the fixture: " << sox;
    auto streamed = waveform_task(wav);
    ASSERT_TRUE(streamed);
    ASSERT_TRUE((*streamed)->fingerprint);
    EXPECT_EQ((*streamed)->fingerprint, document::fingerprint_file(wav).value());
    EXPECT_EQ((*streamed)->frames, 3u * 44100);
    EXPECT_EQ((*streamed)->sample_rate, 44100u);

    // Keeps the system's whole-file decoder and refuses only the stream, so the same file takes
    // the other route.
    WaveformSources whole_only = WaveformSources::system();
    whole_only.open_stream = [](const std::filesystem::path&)
        -> std::expected<std::unique_ptr<sound::AudioDecoder>, common::media_error::MediaError> {
        return std::unexpected(common::media_error::MediaError::unsupported("no stream here"));
    };
    auto whole = waveform_task(wav, whole_only);
    ASSERT_TRUE(whole);
    EXPECT_FALSE((*whole)->fingerprint);
    EXPECT_EQ((*whole)->levels, (*streamed)->levels);
    EXPECT_EQ((*whole)->frames, (*streamed)->frames);

    EXPECT_FALSE(waveform_task(output("missing.wav")));
}

TEST(WaveformTask, FallsBackWhenTheStreamChangesFormat) {
    const auto file = output("any.bin");
    {
        // The file has to exist to get a fingerprint, without which the stream would not be tried.
        // Its content does not matter, as both sources are replaced.
        std::ofstream(file) << "bytes";
    }
    const std::vector<float> decoded{0.5f, -0.5f, 0.25f};
    WaveformSources sources;
    sources.open_stream = [](const std::filesystem::path&)
        -> std::expected<std::unique_ptr<sound::AudioDecoder>, common::media_error::MediaError> {
        std::deque<sound::SoundBlock> blocks;
        blocks.push_back({{0.1f, 0.2f, 0.3f, 0.4f, 9.0f}, 0, 2, 44100});  // two whole frames
        // The new rate makes feed refuse this block, and the two frames already taken are thrown
        // away with the builder.
        blocks.push_back({{0.1f, 0.2f}, 2, 2, 48000});
        return std::make_unique<Blocks>(std::move(blocks));
    };
    // Captures decoded by reference, so it must stay alive as long as this function is called.
    sources.decode_whole = [&](const std::filesystem::path&) { return AudioBuffer::make({decoded}, 22050); };
    auto waveform = waveform_task(file, sources);
    ASSERT_TRUE(waveform);
    EXPECT_FALSE((*waveform)->fingerprint);
    // Only the whole decode uses 22,050 Hz, so none of the stream's format has leaked into the
    // result.
    EXPECT_EQ((*waveform)->sample_rate, 22050u);
    EXPECT_EQ((*waveform)->levels[0].channels, compute_waveform_peaks({decoded}));

    // In one format the stream wins: a NaN counts as 0 there, and the fifth sample is dropped.
    sources.open_stream = [](const std::filesystem::path&)
        -> std::expected<std::unique_ptr<sound::AudioDecoder>, common::media_error::MediaError> {
        std::deque<sound::SoundBlock> blocks;
        blocks.push_back({{NAN, 0.5f, 0.25f, 0.5f, 9.0f}, 0, 2, 44100});
        return std::make_unique<Blocks>(std::move(blocks));
    };
    waveform = waveform_task(file, sources);
    ASSERT_TRUE(waveform);
    ASSERT_TRUE((*waveform)->fingerprint);
    EXPECT_EQ((*waveform)->frames, 2u);
    // The first channel holds NaN, counted as 0, and 0.25, which gives 8,191.75 and rounds to
    // 8,192. Had the leftover 9.0 been taken, the high would be 32,767.
    EXPECT_EQ((*waveform)->levels[0].channels[0], std::vector<uint32_t>{pack(0, 8192)});
    EXPECT_EQ((*waveform)->levels[0].channels[1], std::vector<uint32_t>{pack(16384, 16384)});

    // A stream without a block: the whole file decides; neither: nothing.
    sources.open_stream = [](const std::filesystem::path&)
        -> std::expected<std::unique_ptr<sound::AudioDecoder>, common::media_error::MediaError> {
        return std::make_unique<Blocks>(std::deque<sound::SoundBlock>{});
    };
    // decode_whole still returns the three samples from above, so a waveform exists but has no
    // fingerprint.
    EXPECT_FALSE((*waveform_task(file, sources))->fingerprint);
    sources.decode_whole = [](const std::filesystem::path&) -> std::expected<AudioBuffer, AudioError> {
        return std::unexpected(AudioError::damaged("x"));
    };
    EXPECT_FALSE(waveform_task(file, sources));
}

}  // namespace
}  // namespace tavel_app::media::waveform
