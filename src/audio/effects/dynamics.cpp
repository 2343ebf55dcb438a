/*
 * Works out a gain for each frame from the level of the sound and applies it in place, sharing it
 * between the handled channels so their balance holds. Each render works out its smoothing factors
 * once per call, then goes frame by frame: measure, smooth, derive the gain, scale. The smoothing
 * has one form throughout, (state - target) * k + target, where k = 0 jumps to the target and k
 * near 1 barely moves. The smoothed values live in members, so sound cut into several render calls
 * continues as one run until clear resets them.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/effects/biquad.h"
#include "audio/effects/node_base.h"

namespace audio::effects {
namespace {

// The floor keeps log10 away from zero and meets the curve without a step, since 20 * log10(1e-8)
// is -160. A peak of 0.5 gives about -6 dB.
float level_db(float peak) {
    return peak <= 1e-8f ? -160.0f : 20.0f * std::log10(peak);
}

// Follows the level in dB rather than in amplitude, so attack and release act on decibels, and the
// threshold, knee and ratio apply to the smoothed level.
class CompressorNode final : public SettingsNode<doc::Compressor> {
  public:
    CompressorNode(doc::Compressor s, float fs) : SettingsNode(s, fs), fs_(fs) {}

    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        const size_t handled = std::min(ch.size(), kMaxNodeChannels);
        const float knee = std::max(s_.knee_db, 0.0f);
        // Gain change per dB over the threshold: a ratio of 4 gives -0.75, so 8 dB over is turned
        // down by 6 dB. Ratios below 1 count as 1, which gives a slope of 0 and no change.
        const float slope = 1.0f / std::max(s_.ratio, 1.0f) - 1.0f;
        const float attack = smoothing(std::max(s_.attack_ms, 0.01f), fs_);
        const float release = smoothing(std::max(s_.release_ms, 0.01f), fs_);
        for (size_t i = start; i < end; ++i) {
            const float level = handled == 0 ? -160.0f : level_db(frame_peak(ch, handled, i));
            const float k = envelope_ < level ? attack : release;
            envelope_ = (envelope_ - level) * k + level;
            const float over = envelope_ - s_.threshold_db;
            float gain_db = 0.0f;
            // Below the knee nothing is reduced, inside it the reduction grows as a square, and
            // above it the slope applies in full. With a 6 dB knee the pieces meet: at over = -3,
            // x is 0 and so is the gain; at over = 3, x is 6 and 36 * slope / 12 equals 3 * slope.
            // The knee > 0 test also keeps the division away from zero.
            if (2.0f * over < -knee) {
                gain_db = 0.0f;
            } else if (knee > 0.0f && knee >= 2.0f * std::fabs(over)) {
                const float x = over + knee / 2.0f;
                gain_db = x * x * slope / (2.0f * knee);
            } else {
                gain_db = over * slope;
            }
            const float g = db_to_gain_per_frame(gain_db + s_.makeup_db);
            for (size_t c = 0; c < handled; ++c) ch[c][i] *= g;
        }
    }
    void clear() override { envelope_ = -120.0f; }

  private:
    float fs_;
    float envelope_ = -120.0f;
};

// The limiter's ceiling holds as a true peak: each frame's peak is taken over the signal
// oversampled four times (a 48-tap windowed-sinc interpolation at the quarter points on either side
// of the sample), so what a converter draws between samples stays under the ceiling too. The
// interpolation looks kReach frames ahead; that much of the look-ahead goes to it, so the node's
// delay stays its look-ahead length.
constexpr size_t kReach = 24;
constexpr size_t kTaps = 2 * kReach;
// The sums in LimiterNode::render take four taps per step with no loop for a remainder, so any
// other count would read past the end of the taps.
static_assert(kTaps % 4 == 0);

using Phases = std::array<std::array<float, kTaps>, 3>;

// The table is built on the first call and shared by all limiters; initialisation of a function's
// static is thread-safe. Entry q interpolates the point (q + 1) / 4 of the way from one frame to
// the next.
const Phases& quarter_phases() {
    static const Phases phases = [] {
        Phases out{};
        for (size_t q = 0; q < 3; ++q) {
            const double p = 0.25 * static_cast<double>(q + 1);
            double sum = 0.0;
            for (size_t k = 0; k < kTaps; ++k) {
                // Tap k is the frame at offset k - (kReach - 1) from the one before the point.
                const double t = p - (static_cast<double>(k) - static_cast<double>(kReach - 1));
                // t is never zero, because p is 0.25, 0.5 or 0.75 and the rest is a whole number,
                // so the division needs no special case.
                const double sinc = std::sin(std::numbers::pi * t) / (std::numbers::pi * t);
                // The window reaches zero at |t| = 24.5, while the outermost taps lie at 23.75 at
                // most, so all the taps stay inside it.
                const double w = std::cos(std::numbers::pi * t / (2.0 * (kReach + 0.5)));
                out[q][k] = static_cast<float>(sinc * w * w);
                sum += out[q][k];
            }
            // Scaling the taps to a sum of 1 makes a constant signal come out at its own level.
            for (float& v : out[q]) v = static_cast<float>(v / sum);
        }
        return out;
    }();
    return phases;
}

// A frame passes through two delays: reach_ frames in the interpolation window, then look_ahead_
// frames in memory_, while the gain it needs waits beside it in history_. At 44.1 kHz that is 24 +
// 196 = 220 frames. look_ahead_ is at least 1, so the ring's modulo is valid at any rate.
class LimiterNode final : public SettingsNode<doc::Limiter> {
  public:
    LimiterNode(doc::Limiter s, float fs)
        : SettingsNode(s, fs),
          total_(std::max<size_t>(static_cast<size_t>(std::floor(0.005f * fs)), 1)),
          // Too short a look-ahead (rates below 9.8 kHz) leaves nothing to interpolate with.
          reach_(total_ > 2 * kReach ? kReach : 0),
          look_ahead_(total_ - reach_),
          memory_(look_ahead_),
          history_(look_ahead_, 1.0f),
          fs_(fs) {}

    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        const size_t handled = std::min(ch.size(), kMaxNodeChannels);
        const float ceiling = db_to_gain(std::min(s_.ceiling_db, 0.0f));
        const float input = std::pow(10.0f, s_.input_db / 20.0f);
        // The gain settles within the look-ahead (a sixth of it per time constant), so the frame
        // that leaves rarely needs more than the envelope gives: a jagged gain would draw peaks
        // between the samples.
        const float attack = smoothing(1000.0f * static_cast<float>(look_ahead_) / (6.0f * fs_), fs_);
        const float release = smoothing(std::max(s_.release_ms, 0.01f), fs_);
        const Phases& phases = quarter_phases();
        for (size_t i = start; i < end; ++i) {
            // The newest frame joins the interpolation window; the frame kReach older is limited.
            std::array<float, kMaxNodeChannels> gained{};
            for (size_t c = 0; c < handled; ++c) gained[c] = ch[c][i] * input;
            // Each channel keeps its recent samples twice, kTaps apart, so the window is one run.
            for (size_t c = 0; c < handled; ++c) recent_[c][newest_] = recent_[c][newest_ + kTaps] = gained[c];
            // After this step newest_ points at the oldest sample, so the kTaps samples from there
            // run from oldest to newest without wrapping.
            newest_ = (newest_ + 1) % kTaps;
            std::array<float, kMaxNodeChannels> current{};
            float peak = 0.0f;
            float between = 0.0f;
            for (size_t c = 0; c < handled; ++c) {
                const float* window = recent_[c].data() + newest_;
                // With reach_ at 24 this is window[23], the frame on which the interpolation is
                // centred. With reach_ at 0 it is window[47], the frame just written, and
                // detection rests on sample peaks alone.
                current[c] = window[kTaps - 1 - reach_];
                peak = std::max(peak, std::fabs(current[c]));
                if (reach_ == 0) continue;
                // Points between the limited frame and the next: taps from kReach - 1 frames
                // before it to kReach after.
                for (const auto& taps : phases) {
                    // Four running sums, so the additions are not one long chain.
                    std::array<float, 4> v{};
                    for (size_t k = 0; k < kTaps; k += 4)
                        for (size_t j = 0; j < 4; ++j) v[j] += taps[k + j] * window[k + j];
                    between = std::max(between, std::fabs((v[0] + v[1]) + (v[2] + v[3])));
                }
            }
            // A frame answers for the points on both sides of it.
            const float detected = std::max({peak, between, before_});
            before_ = between;
            // For example, a ceiling of 0.5 and a detected peak of 0.8 require a gain of 0.625.
            const float required = detected > ceiling ? ceiling / detected : 1.0f;
            // The minimum is taken before the slot at position_ is overwritten, so it covers the
            // frame now leaving, those still waiting and the one arriving. The envelope can
            // therefore start falling a whole look-ahead before a peak comes out.
            const float m = std::min(required, history_minimum());
            const float delayed_gain = history_[position_];
            history_[position_] = required;
            envelope_ = (envelope_ - m) * (envelope_ > m ? attack : release) + m;
            // This slot holds the frame stored look_ahead_ frames ago, with its gain at the same
            // position in history_. Both must be read before the new frame takes their place.
            const std::array<float, kMaxNodeChannels> delayed = memory_[position_];
            memory_[position_] = current;
            // If the envelope has not come down far enough, the frame's own required gain wins.
            // The clamp below then holds each sample to the ceiling whatever rounding leaves.
            const float g = std::min(envelope_, delayed_gain);
            for (size_t c = 0; c < handled; ++c) ch[c][i] = limit(delayed[c] * g, -ceiling, ceiling);
            position_ = (position_ + 1) % look_ahead_;
        }
    }
    void clear() override {
        for (auto& frame : memory_) frame = {};
        for (auto& lane : recent_) lane = {};
        // An empty history means no reduction, hence 1; zeros would pull the envelope down to
        // silence. The two ring positions can stay where they are, since the buffers hold the same
        // value throughout.
        for (float& h : history_) h = 1.0f;
        envelope_ = 1.0f;
        before_ = 0.0f;
    }
    size_t latency() const override { return total_; }

  private:
    // The smallest gain of the history, over eight running minima so the scan is not one long
    // chain of dependent comparisons (the entries are never NaN, so the order does not matter).
    float history_minimum() const {
        std::array<float, 8> lanes;
        lanes.fill(1.0f);
        const size_t n = history_.size();
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            for (size_t k = 0; k < 8; ++k) lanes[k] = std::min(lanes[k], history_[i + k]);
        float m = 1.0f;
        // Takes the entries left over from the groups of eight: with 196 entries, 24 groups leave
        // 4. Starting the minima at 1 is sound because no required gain exceeds 1.
        for (; i < n; ++i) m = std::min(m, history_[i]);
        for (float lane : lanes) m = std::min(m, lane);
        return m;
    }

    // Members are initialised in the order declared here: reach_ is computed from total_,
    // look_ahead_ from both, and the buffers are sized by look_ahead_. Keep that order.
    size_t total_;
    size_t reach_;
    size_t look_ahead_;
    std::vector<std::array<float, kMaxNodeChannels>> memory_;
    std::vector<float> history_;
    std::array<std::array<float, 2 * kTaps>, kMaxNodeChannels> recent_{};
    size_t newest_ = 0;
    float before_ = 0.0f;
    size_t position_ = 0;
    float fs_;
    float envelope_ = 1.0f;
};

class GateNode final : public SettingsNode<doc::Gate> {
  public:
    GateNode(doc::Gate s, float fs) : SettingsNode(s, fs), fs_(fs) {}

    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        const size_t handled = std::min(ch.size(), kMaxNodeChannels);
        const float threshold = std::pow(10.0f, s_.threshold_db / 20.0f);
        // A reduction above 0 dB counts as 0, so a closed gate never amplifies.
        const float floor_gain = db_to_gain(std::min(s_.reduction_db, 0.0f));
        const float opening = smoothing(std::max(s_.attack_ms, 0.01f), fs_);
        const float closing = smoothing(std::max(s_.release_ms, 0.01f), fs_);
        const float decay = smoothing(5.0f, fs_);
        for (size_t i = start; i < end; ++i) {
            const float peak = handled == 0 ? 0.0f : frame_peak(ch, handled, i);
            // The detector jumps up to a new peak but falls with a 5 ms time constant, so the dips
            // between a wave's crests do not close the gate.
            detector_ = peak > detector_ ? peak : (detector_ - peak) * decay + peak;
            const float target = detector_ >= threshold ? 1.0f : floor_gain;
            gain_ = (gain_ - target) * (gain_ < target ? opening : closing) + target;
            for (size_t c = 0; c < handled; ++c) ch[c][i] *= gain_;
        }
    }
    // The gate starts open, so a sound that begins at once is not faded in; silence closes it at
    // the release rate.
    void clear() override {
        detector_ = 0.0f;
        gain_ = 1.0f;
    }

  private:
    float fs_;
    float detector_ = 0.0f;
    float gain_ = 1.0f;
};

// Splits off the band above freq_hz with a high-pass section, measures its peak over the channels
// and subtracts part of that band from the signal. While the band stays under the threshold the
// output equals the input.
class DeEsserNode final : public SettingsNode<doc::DeEsser> {
  public:
    // The first design is made in this body, once fs_ is set; a virtual call from the base
    // constructor would not reach this class's override.
    DeEsserNode(doc::DeEsser s, float fs) : SettingsNode(s, fs), fs_(fs) { settings_changed(); }

    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        const size_t handled = std::min(ch.size(), kMaxNodeChannels);
        // The names bind by position, so they must follow the member order of BiquadCoefficients.
        const auto [b0, b1, b2, a1, a2] = section_.coefficients;
        const float rise = smoothing(1.0f, fs_);
        const float fall = smoothing(60.0f, fs_);
        std::array<double, kMaxNodeChannels> high{};
        for (size_t i = start; i < end; ++i) {
            float peak = 0.0f;
            for (size_t c = 0; c < handled; ++c) {
                auto& st = section_.state[c];
                const double x = ch[c][i];
                const double y = b0 * x + st[0];
                // This uses the old st[1], so it must come before the next line replaces it.
                st[0] = b1 * x - a1 * y + st[1];
                st[1] = b2 * x - a2 * y;
                // The band is kept per channel because the shared reduction is known only after
                // all channels have been measured.
                high[c] = y;
                peak = std::max(peak, static_cast<float>(std::fabs(y)));
            }
            const float level = level_db(peak);
            envelope_ = (envelope_ - level) * (level > envelope_ ? rise : fall) + level;
            const float r = std::min(std::max(s_.max_reduction_db, 0.0f), std::max(envelope_ - s_.threshold_db, 0.0f));
            // The factor is the gain minus 1, as the band is added back onto the full signal: 6 dB
            // of reduction gives about -0.5, which takes away half the band. From 144 dB on the
            // band is removed whole.
            const float q = r >= 144.0f ? -1.0f : std::pow(10.0f, -r / 20.0f) - 1.0f;
            for (size_t c = 0; c < handled; ++c)
                ch[c][i] = static_cast<float>(ch[c][i] + high[c] * q);
        }
    }
    void clear() override {
        section_.state = {};
        envelope_ = -120.0f;
    }

  private:
    void settings_changed() override {
        // Only the coefficients change. The filter's memory stays, so sound in progress runs on
        // through the new design.
        section_.coefficients = design_section(SectionShape::HighPass, s_.freq_hz, fs_, kFixedQDivisor);
    }

    BiquadStage section_;
    float fs_;
    float envelope_ = -120.0f;
};

// Steers the mean power of the channels towards target_db in two stages: the power is smoothed
// over a quarter of the response time, then the gain over the whole of it.
class LevelerNode final : public SettingsNode<doc::Leveler> {
  public:
    LevelerNode(doc::Leveler s, float fs) : SettingsNode(s, fs), fs_(fs) {}

    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        const size_t handled = std::min(ch.size(), kMaxNodeChannels);
        const float response = limit(s_.response_ms, 50.0f, 5000.0f);
        const float power_k = smoothing(std::max(response / 4.0f, 0.01f), fs_);
        const float gain_k = smoothing(std::max(response, 0.01f), fs_);
        const float n = static_cast<float>(std::max<size_t>(handled, 1));
        for (size_t i = start; i < end; ++i) {
            float sum = 0.0f;
            for (size_t c = 0; c < handled; ++c) sum += ch[c][i] * ch[c][i];
            const float mean = handled == 0 ? 0.0f : sum / n;
            power_ = (power_ - mean) * power_k + mean;
            // Power takes 10 * log10 where amplitude takes 20. The floor of 1e-12 stands for -120
            // dB and keeps silence away from log10(0).
            const float level = 10.0f * std::log10(std::max(power_, 1e-12f));
            // Below -55 dB the wanted gain returns to 0 dB, so pauses and background noise are not
            // lifted. Otherwise a target of -20 and a level of -30 ask for 10 dB, cut to
            // max_gain_db if that is 6, and turning down stops at 24 dB.
            const float wanted =
                level < -55.0f ? 0.0f : std::min(std::max(s_.max_gain_db, 0.0f), std::max(-24.0f, s_.target_db - level));
            gain_db_ = (gain_db_ - wanted) * gain_k + wanted;
            const float g = db_to_gain_per_frame(gain_db_);
            for (size_t c = 0; c < handled; ++c) ch[c][i] *= g;
        }
    }
    void clear() override {
        power_ = 0.0f;
        gain_db_ = 0.0f;
    }

  private:
    float fs_;
    float power_ = 0.0f;
    float gain_db_ = 0.0f;
};

}  // namespace

// Returns null for a kind that is not handled here, which make_effect_node takes as the sign to
// try the next factory.
std::unique_ptr<EffectNode> make_dynamics_node(const AudioEffect& effect, float fs) {
    if (auto* s = std::get_if<doc::Compressor>(&effect)) return std::make_unique<CompressorNode>(*s, fs);
    if (auto* s = std::get_if<doc::Limiter>(&effect)) return std::make_unique<LimiterNode>(*s, fs);
    if (auto* s = std::get_if<doc::Gate>(&effect)) return std::make_unique<GateNode>(*s, fs);
    if (auto* s = std::get_if<doc::DeEsser>(&effect)) return std::make_unique<DeEsserNode>(*s, fs);
    if (auto* s = std::get_if<doc::Leveler>(&effect)) return std::make_unique<LevelerNode>(*s, fs);
    return nullptr;
}

}  // namespace audio::effects
