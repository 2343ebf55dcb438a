/*
 * Processes audio in place for five simple effects: gain, polarity inversion, distortion, channel
 * mixing and pitch shifting. make_basic_node picks the node from the type the effect variant
 * holds. A node renders the frames from start up to end of every channel it handles and carries
 * what it needs into the next block, such as the gain reached or a fade's progress. A changed
 * setting is therefore met at the next render and smoothed from the old sound, while clear() drops
 * the history and jumps to the current settings.
 */
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "audio/effects/node_base.h"
#include "audio/stretch/stretch.h"

namespace audio::effects {
namespace {

class GainNode final : public SettingsNode<doc::Gain> {
  public:
    // Starts at the set gain, so the first block has no ramp.
    explicit GainNode(doc::Gain s) : SettingsNode(s), current_(db_to_gain(s.db)) {}

    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        const float target = db_to_gain(s_.db);
        const float from = current_;
        current_ = target;
        if (end <= start) return;
        const float n = static_cast<float>(end - start);
        // Both values come from db_to_gain, so an unchanged setting compares exactly equal and
        // skips the ramp.
        if (from == target) {
            for (auto& channel : ch)
                for (size_t i = start; i < end; ++i) channel[i] *= target;
            return;
        }
        for (auto& channel : ch) {
            // A linear ramp over the whole block that reaches the target on its last frame: from 1
            // to 0.5 in 4 frames the factors are 0.875, 0.75, 0.625 and 0.5.
            for (size_t i = start; i < end; ++i)
                channel[i] *= from + static_cast<float>(i - start + 1) * (target - from) / n;
        }
    }
    void clear() override { current_ = db_to_gain(s_.db); }

  private:
    float current_;
};

// Frames over which a switch or a choice changed while playing crossfades from the old sound to
// the new one: a jump between them is a click.
inline size_t switch_fade_frames(float fs) {
    // 10 ms, about 480 frames at 48 kHz. At least 1, because callers divide by it.
    return std::max<size_t>(static_cast<size_t>(0.01f * fs), 1);
}

class InvertNode final : public SettingsNode<doc::Invert> {
  public:
    // The sign travels a distance of 2, from -1 to 1, so 2 / frames completes the change within
    // the fade: 1/240 per frame at 48 kHz.
    InvertNode(doc::Invert s, float fs) : SettingsNode(s), step_(2.0f / static_cast<float>(switch_fade_frames(fs))) {
        sign_ = s.on ? -1.0f : 1.0f;
    }
    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        const float target = s_.on ? -1.0f : 1.0f;
        if (sign_ == target) {
            if (!s_.on) return;
            for (auto& channel : ch)
                for (size_t i = start; i < end; ++i) channel[i] = -channel[i];
            return;
        }
        // The sign moves through 0 to the other side: the old and the new signal crossfaded.
        float sign = sign_;
        for (size_t i = start; i < end; ++i) {
            // The clamp lands exactly on the target, which the equality test above relies on to
            // end the fade. A switch flipped back midway turns around from the sign reached,
            // without a jump.
            sign = target > sign ? std::min(sign + step_, target) : std::max(sign - step_, target);
            for (auto& channel : ch) channel[i] *= sign;
        }
        sign_ = sign;
    }
    void clear() override { sign_ = s_.on ? -1.0f : 1.0f; }

  private:
    float step_;
    float sign_ = 1.0f;
};

class DistortionNode final : public SettingsNode<doc::Distortion> {
  public:
    DistortionNode(doc::Distortion s, float fs) : SettingsNode(s, fs), fs_(fs) {}

    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        // Drive from 0 to 40 dB becomes a factor from 1 to 100.
        const float k = std::pow(10.0f, limit(s_.drive_db, 0.0f, 40.0f) / 20.0f);
        // Undoes the level that tanh loses or gains with drive: an input of 1 comes out of the
        // shaper at 0.7 for any drive.
        const float q = 1.0f / std::max(std::tanh(k), 0.1f);
        // The upper bound is applied last and wins where a low rate puts 0.45 * fs under 200 Hz.
        const float tone = std::min(std::max(s_.tone_hz, 200.0f), 0.45f * fs_);
        const float o = std::exp(-2.0f * std::numbers::pi_v<float> * tone / fs_);
        const float m = limit(s_.mix, 0.0f, 1.0f);
        // tone_ has one slot per handled channel; further channels pass through unchanged.
        const size_t handled = std::min(ch.size(), kMaxNodeChannels);
        for (size_t c = 0; c < handled; ++c) {
            float s = tone_[c];
            for (size_t i = start; i < end; ++i) {
                const float x = ch[c][i];
                const float y = std::tanh(x * k) * q * 0.7f;
                // A one-pole low-pass at the tone frequency. Its memory s goes back to tone_ after
                // the loop, so blocks join without a step.
                s = s * o + y * (1.0f - o);
                ch[c][i] = m * s + (1.0f - m) * x;
            }
            tone_[c] = s;
        }
    }
    void clear() override { tone_ = {}; }

  private:
    std::array<float, kMaxNodeChannels> tone_{};
    float fs_;
};

class ChannelMixerNode final : public SettingsNode<doc::ChannelMixer> {
  public:
    ChannelMixerNode(doc::ChannelMixer s, float fs)
        : SettingsNode(s, fs), fade_frames_(switch_fade_frames(fs)), mode_(s.mode), from_(s.mode) {}
    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        // Every mode needs a left and a right channel, so mono passes unchanged. Channels after
        // the second are not touched.
        if (ch.size() < 2) return;
        // mode_ is the mode being heard and s_.mode the one asked for; a difference starts the
        // crossfade.
        if (s_.mode != mode_) {
            from_ = mode_;
            mode_ = s_.mode;
            fade_left_ = fade_frames_;
        }
        const float width = limit(s_.width, 0.0f, 2.0f);
        const float frames = static_cast<float>(fade_frames_);
        for (size_t i = start; i < end; ++i) {
            // Both inputs are read before either is written, since each output may depend on both
            // and the old mode needs them as well.
            const float l = ch[0][i];
            const float r = ch[1][i];
            auto [nl, nr] = mixed(mode_, l, r, width);
            if (fade_left_ > 0) {
                // A new mode crossfades from the old one.
                --fade_left_;
                // The count has already gone down, so over 480 frames w runs from 1/480 to exactly
                // 1 and the last faded frame is purely the new mode.
                const float w = 1.0f - static_cast<float>(fade_left_) / frames;
                const auto [ol, orr] = mixed(from_, l, r, width);
                nl = ol + w * (nl - ol);
                nr = orr + w * (nr - orr);
            }
            ch[0][i] = nl;
            ch[1][i] = nr;
        }
    }
    void clear() override {
        mode_ = from_ = s_.mode;
        fade_left_ = 0;
    }

  private:
    static std::pair<float, float> mixed(doc::ChannelMixMode mode, float l, float r, float width) {
        const float mid = (l + r) / 2.0f;
        switch (mode) {
            case doc::ChannelMixMode::MixToMono: return {mid, mid};
            case doc::ChannelMixMode::Swap: return {r, l};
            case doc::ChannelMixMode::LeftOnly: return {l, l};
            case doc::ChannelMixMode::RightOnly: return {r, r};
            case doc::ChannelMixMode::Width: {
                // Width 0 gives mono, 1 returns the input and 2 doubles the difference: l = 1, r =
                // 0 at width 2 gives 1.5 and -0.5, so the output can exceed the input's range.
                const float side = (l - r) / 2.0f * width;
                return {mid + side, mid - side};
            }
        }
        // Reached only by a value outside the listed modes, which leaves the signal as it is.
        return {l, r};
    }

    size_t fade_frames_;
    size_t fade_left_ = 0;
    doc::ChannelMixMode mode_;
    doc::ChannelMixMode from_;
};

class PitchShiftNode final : public SettingsNode<doc::PitchShift> {
  public:
    // transposition() may be called here because it reads s_ in the base class, which is
    // constructed before the members.
    PitchShiftNode(doc::PitchShift s, float fs, size_t channels, bool automated)
        : SettingsNode(s), shifter_(channels, static_cast<uint32_t>(fs), transposition(), automated) {}

    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        shifter_.process(ch, start, end);
    }
    void clear() override { shifter_.reset(); }
    size_t latency() const override { return shifter_.latency(); }

  private:
    double transposition() const {
        // 12 semitones and 50 cents make 12.5. Each part is limited on its own, so the sum stays
        // within -25 to 25.
        return limit(s_.semitones, -24.0f, 24.0f) + limit(s_.cents, -100.0f, 100.0f) / 100.0;
    }
    // The shifter holds its own transposition, so a change has to be handed to it; render does not
    // look at s_.
    void settings_changed() override { shifter_.set_semitones(transposition()); }

    stretch::PitchShifter shifter_;
};

}  // namespace

// Returns null for an effect of any other type, so the caller must check the result.
std::unique_ptr<EffectNode> make_basic_node(const AudioEffect& effect, float fs, size_t channels,
                                            bool automated) {
    if (auto* s = std::get_if<doc::Gain>(&effect)) return std::make_unique<GainNode>(*s);
    if (auto* s = std::get_if<doc::Invert>(&effect)) return std::make_unique<InvertNode>(*s, fs);
    if (auto* s = std::get_if<doc::Distortion>(&effect)) return std::make_unique<DistortionNode>(*s, fs);
    if (auto* s = std::get_if<doc::ChannelMixer>(&effect)) return std::make_unique<ChannelMixerNode>(*s, fs);
    if (auto* s = std::get_if<doc::PitchShift>(&effect))
        return std::make_unique<PitchShiftNode>(*s, fs, channels, automated);
    return nullptr;
}

}  // namespace audio::effects
