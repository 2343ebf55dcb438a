#pragma once

#include <cmath>
#include <span>
#include <vector>

#include "audio/effects/effect_node.h"
#include "audio/effects/settings.h"

// What the nodes share: their settings record with the live-change rules, and small formulas.
namespace audio::effects {

template <class K>
class SettingsNode : public EffectNode {
  public:
    explicit SettingsNode(K settings) : s_(settings) {}

    bool set_param(size_t index, float value) override {
        if (!apply_setting(s_, index, value)) return false;
        settings_changed();
        return true;
    }
    const K& settings() const { return s_; }

  protected:
    // Recomputes what derives from the settings; signal memory stays.
    virtual void settings_changed() {}

    K s_;
};

// One-pole smoothing coefficient of a time constant of `ms` milliseconds.
inline float smoothing(float ms, float fs) {
    return std::exp(-1.0f / (ms / 1000.0f * fs));
}

// 10^(dB/20), and 0 at or below -144 dB.
inline float db_to_gain(float db) {
    return db <= -144.0f ? 0.0f : std::pow(10.0f, db / 20.0f);
}

// The same as an exponential, within a few units in the last place: for gains computed on every
// frame, where a general power costs several times as much.
inline float db_to_gain_per_frame(float db) {
    return db <= -144.0f ? 0.0f : std::exp(db * 0.115129255f);
}

// The largest |sample| of frame i over the first `count` channels; NaN is ignored.
inline float frame_peak(std::span<std::vector<float>> channels, size_t count, size_t i) {
    float peak = 0.0f;
    for (size_t c = 0; c < count; ++c) {
        const float a = std::fabs(channels[c][i]);
        if (a > peak) peak = a;
    }
    return peak;
}

// Factories of each family, from settings the builder has normalised.
std::unique_ptr<EffectNode> make_dynamics_node(const AudioEffect& effect, float fs);
std::unique_ptr<EffectNode> make_time_node(const AudioEffect& effect, float fs, size_t channels);
std::unique_ptr<EffectNode> make_basic_node(const AudioEffect& effect, float fs, size_t channels);

}  // namespace audio::effects
