/*
 * Computes the self-test's demo material from formulas instead of reading it from files. Two
 * functions synthesise the sound sample by sample at 48 kHz and hand the channels to
 * AudioBuffer::make, whose error goes to the caller. The others lay out caption times and clip
 * gains to go with it. Nothing is kept between calls, so equal arguments give equal results.
 */
#include "shell/selftest/signals.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace shell::selftest {

using document::time::Rational;

std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError> selftest_speech_signal() {
    constexpr std::size_t kSamples = 960'000;
    std::vector<float> samples(kSamples);
    // Seed of the xorshift noise below. It must not be 0, because shifts and exclusive-ors would
    // then yield 0 for ever.
    std::uint32_t x = 17;
    float phase = 0;
    const float kPi = std::numbers::pi_v<float>;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const float t = static_cast<float>(i) / 48'000.0f;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // The top 24 bits scaled by 2^-23 cover 0 up to 2; less 1 and times 0.004 that is a noise
        // floor within ±0.004.
        const float noise = (static_cast<float>(x >> 8) * 0x1p-23f - 1.0f) * 0.004f;
        const float p = t / 2.6f;
        float envelope = 0;
        // Each 2.6 s stretch speaks for its first 80 %, 2.08 s, and then pauses.
        if (p - std::trunc(p) < 0.8f) {
            const float s = t / 0.2f;
            // A squared sine over 0.2 s makes one syllable that rises from 0 to 0.25 and falls
            // back, so syllables join without clicks.
            const float w = std::sin(kPi * (s - std::trunc(s)));
            envelope = 0.25f * w * w;
        }
        const float f0 = 125.0f * (1.0f + 0.04f * std::sin(3.1f * t + 17.0f));
        // The pitch drifts between 120 and 130 Hz, so the phase is summed step by step; computing
        // it from t directly would make it jump.
        phase += f0 / 48'000.0f;
        // Wrapping keeps float precision over 960,000 steps. It is inaudible because the multiples
        // 6, 10 and 20 are whole numbers.
        phase -= std::trunc(phase);
        const float v = std::sin(2 * kPi * 6 * phase) / std::sqrt(6.0f) +
                        0.5f * std::sin(2 * kPi * 10 * phase) / std::sqrt(10.0f) +
                        0.25f * std::sin(2 * kPi * 20 * phase) / std::sqrt(20.0f);
        samples[i] = noise + v * envelope;
    }
    std::vector<std::vector<float>> channels;
    channels.push_back(std::move(samples));
    return common::audio_core::AudioBuffer::make(std::move(channels), 48'000);
}

std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError> selftest_music_signal() {
    constexpr std::size_t kSamples = 1'152'000;
    static constexpr float kChords[4][3] = {
        {220.0f, 277.2f, 329.6f}, {196.0f, 246.9f, 293.7f}, {174.6f, 220.0f, 261.6f}, {196.0f, 246.9f, 329.6f}};
    std::vector<float> left(kSamples), right(kSamples);
    const float kPi = std::numbers::pi_v<float>;
    for (std::size_t i = 0; i < kSamples; ++i) {
        const float t = static_cast<float>(i) / 48'000.0f;
        // A new chord every 2 s, starting over after 8 s: at t = 9 the index is 4 % 4 = 0.
        const auto k = static_cast<std::size_t>(std::trunc(t * 0.5f)) % 4;
        const float* f = kChords[k];
        const float m = std::sin(2 * kPi * f[0] * t) + std::sin(2 * kPi * f[1] * t + 1.0f) +
                        std::sin(2 * kPi * f[2] * t + 2.0f);
        // Swells between 0.6 and 1.0 once a second, lowest on the whole seconds.
        const float a = std::abs(std::sin(kPi * t)) * 0.4f + 0.6f;
        left[i] = a * 0.08f * m;
        right[i] = a * 0.072f * m;
    }
    std::vector<std::vector<float>> channels;
    channels.push_back(std::move(left));
    channels.push_back(std::move(right));
    return common::audio_core::AudioBuffer::make(std::move(channels), 48'000);
}

Rational milliseconds_time(double seconds) {
    // Out-of-range values and NaN are sorted out before the cast, which would be undefined for
    // them.
    const double ms = std::round(seconds * 1000.0);
    std::int64_t n = 0;
    if (std::isnan(ms))
        n = 0;
    else if (ms >= 9.2233720368547758e18)
        n = std::numeric_limits<std::int64_t>::max();
    else if (ms <= -9.2233720368547758e18)
        n = std::numeric_limits<std::int64_t>::min();
    else
        n = static_cast<std::int64_t>(ms);
    return Rational::make(n, 1000);
}

std::vector<document::Caption> narration_captions(const std::vector<std::string>& lines, std::size_t first) {
    std::vector<document::Caption> cues;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // The time comes from the index, not from adding up, so rounding errors do not grow from
        // cue to cue.
        const double start = 2.0 + 5.2 * static_cast<double>(first + k);
        cues.push_back({milliseconds_time(start), milliseconds_time(start + 4.0), lines[k], std::nullopt});
    }
    return cues;
}

std::vector<std::pair<std::uint64_t, double>> music_gain_list(const std::vector<std::uint64_t>& clip_ids) {
    std::vector<std::pair<std::uint64_t, double>> gains;
    for (auto id : clip_ids)
        gains.emplace_back(id, -10.0);
    return gains;
}

}  // namespace shell::selftest
