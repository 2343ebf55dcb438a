#include "audio/stretch/stretch.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/stretch/test_sound.h"

namespace audio::stretch {
namespace {

using testing::sine;

TEST(TimeStretch, EmptyInputs) {
    auto none = time_stretch(AudioBuffer::make({}, 48000).value(), 100, 0);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->channel_count(), 0u);

    auto silence = time_stretch(AudioBuffer::make({{}, {}}, 48000).value(), 1000, 3);
    ASSERT_TRUE(silence);
    ASSERT_EQ(silence->channel_count(), 2u);
    EXPECT_EQ(silence->channels()[1], std::vector<float>(1000, 0.0f));

    auto to_nothing = time_stretch(AudioBuffer::make({sine(440, 48000, 4800)}, 48000).value(), 0, 0);
    ASSERT_TRUE(to_nothing);
    EXPECT_EQ(to_nothing->frames(), 0u);
}

TEST(TimeStretch, ExactLengthsKeepThePitch) {
    const auto tone = AudioBuffer::make({sine(440, 48000, 48000), sine(440, 48000, 48000)}, 48000).value();
    for (double factor : {0.5, 0.8, 1.37, 2.0}) {
        const uint64_t target = static_cast<uint64_t>(std::round(48000 * factor));
        auto out = time_stretch(tone, target, 0);
        ASSERT_TRUE(out) << factor;
        EXPECT_EQ(out->frames(), target);
        EXPECT_EQ(out->sample_rate(), 48000u);
        EXPECT_NEAR(testing::measured_hz(out->channels()[0], 48000, target / 5, target * 4 / 5), 440, 440 * 0.005)
            << factor;
    }
    auto octave = time_stretch(tone, 48000, 12);
    ASSERT_TRUE(octave);
    EXPECT_NEAR(testing::measured_hz(octave->channels()[1], 48000, 9600, 38400), 880, 880 * 0.005);
}

TEST(Resample, PinnedLengthsAndLevel) {
    EXPECT_EQ(resample(AudioBuffer::make({{1, 2}}, 48000).value(), 0).error(),
              common::audio_core::AudioError::invalid("sample rate 0"));
    struct Case {
        size_t frames;
        uint32_t from, to;
        size_t expected;
    };
    for (const Case& c : {Case{1000, 44100, 48000, 1088}, Case{1001, 48000, 16000, 334}, Case{7, 8000, 44100, 39},
                          Case{0, 48000, 44100, 0}, Case{500, 48000, 48000, 500}}) {
        auto out = resample(AudioBuffer::make({std::vector<float>(c.frames, 0.1f)}, c.from).value(), c.to);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->frames(), c.expected) << c.frames << " " << c.from << " " << c.to;
        EXPECT_EQ(out->sample_rate(), c.to);
    }
    for (auto [from, to] : {std::pair{44100u, 48000u}, std::pair{48000u, 16000u}, std::pair{48000u, 96000u}}) {
        auto out = resample(AudioBuffer::make({sine(1000, from, from)}, from).value(), to);
        ASSERT_TRUE(out);
        const double level = 20 * std::log10(testing::rms(out->channels()[0], to / 10, to * 9 / 10) / (0.5 / std::sqrt(2.0)));
        EXPECT_NEAR(level, 0.0, 0.01) << from << " to " << to;
        EXPECT_NEAR(testing::measured_hz(out->channels()[0], to, to / 10, to * 9 / 10), 1000, 0.5);
    }
}

}  // namespace
}  // namespace audio::stretch
