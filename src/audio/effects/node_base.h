#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <typeinfo>
#include <vector>

#include "audio/effects/effect_node.h"
#include "audio/effects/settings.h"

// What the nodes share: their settings record with the live-change rules, and small formulas.
namespace audio::effects {

template <class K>
class SettingsNode : public EffectNode {
  public:
    // Without a rate a change applies at once (the node smooths it itself, or has nothing to
    // smooth); with one, continuous settings glide to a new value over `glide_ms`.
    explicit SettingsNode(K settings) : s_(settings), target_(settings) {}
    SettingsNode(K settings, float fs, float glide_ms = 10.0f)
        : s_(settings),
          target_(settings),
          glide_frames_(std::max<size_t>(static_cast<size_t>(glide_ms / 1000.0f * fs), 1)) {}

    bool set_param(size_t index, float value) override {
        if (!apply_setting(target_, index, value)) return false;
        glide_to_target();
        return true;
    }
    const K& settings() const { return target_; }

    bool adopt_settings(const EffectNode& other) override {
        const auto* from = dynamic_cast<const SettingsNode<K>*>(&other);
        if (from == nullptr || typeid(*this) != typeid(other)) return false;
        if (from->target_ == target_) return true;
        target_ = from->target_;
        glide_to_target();
        return true;
    }

    void process(std::span<std::vector<float>> channels, size_t start, size_t end) final {
        // A jump in a setting is a click: while one glides the frames are rendered in short runs,
        // each with the settings a little nearer the new ones.
        render_gliding(
            glide_left_, kGlideStep, start, end,
            [&](float share) {
                glide_settings(s_, target_, share);
                settings_changed();
            },
            [&](size_t from, size_t to) { render(channels, from, to); });
    }
    // As a filter's reset ends its glide, so does any node's.
    void reset() final {
        if (glide_left_ > 0) {
            s_ = target_;
            glide_left_ = 0;
            settings_changed();
        }
        clear();
    }

  protected:
    static constexpr size_t kGlideStep = 8;

    // Replaces frames start .. end - 1 with the settings of s_.
    virtual void render(std::span<std::vector<float>> channels, size_t start, size_t end) = 0;
    // Clears the signal memory.
    virtual void clear() = 0;
    // Recomputes what derives from the settings; signal memory stays.
    virtual void settings_changed() {}

    // The settings being played, on their way to target_ while a change glides.
    K s_;
    // The settings last set.
    K target_;

  private:
    // The played settings set out for target_: at once, or gliding over the node's glide time.
    void glide_to_target() {
        if (glide_frames_ == 0) {
            s_ = target_;
        } else {
            glide_settings(s_, target_, 0.0f);
            glide_left_ = glide_frames_;
        }
        settings_changed();
    }

    size_t glide_frames_ = 0;
    size_t glide_left_ = 0;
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
std::unique_ptr<EffectNode> make_basic_node(const AudioEffect& effect, float fs, size_t channels,
                                            bool automated);

}  // namespace audio::effects
