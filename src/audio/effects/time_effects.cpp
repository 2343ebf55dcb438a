/*
 * Renders the echo, chorus, flanger, phaser and reverb, and makes the node for whichever of them
 * an effect holds. The base class's process() calls render() with the played settings in s_, in
 * short runs while a change glides, and calls settings_changed() before each of those runs. Echo
 * and reverb take their delay times from target_ instead and crossfade between old and new read
 * positions. Signal memory lives in the nodes and carries over from one render() to the next, so
 * runs must follow each other in time order.
 */
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "audio/effects/node_base.h"

namespace audio::effects {
namespace {

// A circular line of samples; at(k) is the sample k places before the write position.
struct DelayLine {
    std::vector<float> samples;
    // The slot written next, which holds the oldest sample. After a write the newest sample is
    // therefore at(1), while at(0) is the oldest.
    size_t write = 0;

    explicit DelayLine(size_t length) : samples(std::max<size_t>(length, 2), 0.0f) {}
    size_t size() const { return samples.size(); }
    float at(size_t k) const {
        const size_t n = samples.size();
        // Adding n before subtracting keeps the unsigned index from wrapping below zero: with n =
        // 4 and write = 1, at(3) reads slot (1 + 4 - 3) % 4 = 2.
        return samples[(write + n - k % n) % n];
    }
    // The linearly interpolated sample d places back (between at(floor d) and the one before it).
    float read(double d) const {
        // d must not be negative, and callers keep it within 1..size() - 1. For d = 2.25 the
        // result is 0.75 * at(2) + 0.25 * at(3).
        const size_t k = static_cast<size_t>(std::floor(d));
        const float f = static_cast<float>(d - static_cast<double>(k));
        return (1.0f - f) * at(k) + f * at(k + 1);
    }
    void write_and_advance(float x) {
        samples[write] = x;
        write = (write + 1) % samples.size();
    }
    // The write position stays where it is, which makes no difference once every sample is zero.
    void silence() { std::fill(samples.begin(), samples.end(), 0.0f); }
};

// Where lines are read (a delay, or a set of taps), faded over from the old place to a new one
// over `frames` frames, the new one weighing more each frame: moving a tap at once is a click.
template <class T>
struct TapFade {
    T now;
    T before;
    size_t frames;
    // Frames of the fade still to go, never more than `frames`; at 0 only `now` is read.
    size_t left = 0;

    TapFade(T at, size_t frames) : now(at), before(at), frames(std::max<size_t>(frames, 1)) {}

    // A move during a fade starts again from where the older taps were.
    void move_to(const T& at) {
        // settings_changed() comes here on every step of a glide with the same target. Without
        // this return each step would start the fade again.
        if (at == now) return;
        if (left == 0) before = now;
        now = at;
        left = frames;
    }
    // What `read` gives at the new taps and the old, weighed for the frame k frames on.
    template <class Read>
    float read(size_t k, Read&& read_at) const {
        const float fresh = read_at(now);
        if (k >= left) return fresh;
        // With frames = 4 and left = 4, k = 0, 1, 2, 3 give weights 0, 0.25, 0.5, 0.75, and from k
        // = 4 on the new place is read alone.
        const float w = 1.0f - static_cast<float>(left - k) / static_cast<float>(frames);
        return w * fresh + (1.0f - w) * read_at(before);
    }
    // Taking at most `left` keeps the unsigned count from wrapping when a run is longer than the
    // rest of the fade.
    void advance(size_t n) { left -= std::min(left, n); }
    void settle() {
        before = now;
        left = 0;
    }
};

// One delay line per channel, fed back into itself or, in ping-pong, into the other channel's
// line. Feedback and mix glide through s_, while the delay time crossfades through delay_.
class EchoNode final : public SettingsNode<doc::Echo> {
  public:
    // The lines hold 2.1 seconds, a little more than the longest delay of 2000 ms, so the longest
    // read still fits.
    EchoNode(doc::Echo s, float fs, size_t channels)
        : SettingsNode(s, fs),
          lines_(channels, DelayLine(static_cast<size_t>(std::floor(2.1 * fs)))),
          fs_(fs),
          // A new delay time fades over from the old one in 5 ms.
          delay_(target_delay(), static_cast<size_t>(0.005 * fs)) {}

    // Each line is read before it is written in a frame, so a read d places back is the input of d
    // frames ago. Channels beyond the lines made at construction are left untouched.
    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        const float fb = limit(s_.feedback, 0.0f, 0.95f);
        const float m = limit(s_.mix, 0.0f, 1.0f);
        const size_t handled = std::min(ch.size(), lines_.size());
        const auto read = [&](const DelayLine& line, size_t i) {
            const double limit_frames = static_cast<double>(line.size() - 1);
            // The fade is advanced only after the whole run, so i - start tells read() how far
            // this frame is into it.
            return delay_.read(i - start, [&](double d) { return line.read(std::min(d, limit_frames)); });
        };
        // The mean of both inputs enters the left line only, and each line feeds the other. With
        // feedback 0.5 an impulse of 1 on one channel returns as 0.5 left, 0.25 right, then 0.125
        // left, one delay apart.
        if (s_.ping_pong && handled == 2) {
            DelayLine& left = lines_[0];
            DelayLine& right = lines_[1];
            for (size_t i = start; i < end; ++i) {
                const float xl = ch[0][i];
                const float xr = ch[1][i];
                // Both lines are read before either is written, because each write needs the other
                // line's output from the same frame.
                const float vl = read(left, i);
                const float vr = read(right, i);
                left.write_and_advance(fb * vr + (xl + xr) / 2.0f);
                right.write_and_advance(fb * vl);
                ch[0][i] = vl * m + xl * (1.0f - m);
                ch[1][i] = vr * m + xr * (1.0f - m);
            }
        } else {
            for (size_t c = 0; c < handled; ++c) {
                DelayLine& line = lines_[c];
                for (size_t i = start; i < end; ++i) {
                    const float x = ch[c][i];
                    const float v = read(line, i);
                    line.write_and_advance(fb * v + x);
                    ch[c][i] = v * m + x * (1.0f - m);
                }
            }
        }
        // Advanced once for all channels: inside the channel loop, later channels would find the
        // fade further on than the first.
        delay_.advance(end - start);
    }
    void clear() override {
        for (auto& line : lines_) line.silence();
        // The lines are now silent, so there is nothing left to fade from.
        delay_.settle();
    }

  private:
    void settings_changed() override { delay_.move_to(target_delay()); }

    // The delay set last: a new time fades over instead of gliding, which would bend the pitch.
    double target_delay() const {
        // 250 ms at 48000 Hz is 12000 frames. The floor of one frame matters because at(0) is the
        // oldest sample, not the newest.
        return std::max(static_cast<double>(limit(target_.delay_ms, 1.0f, 2000.0f)) * fs_ / 1000.0, 1.0);
    }

    std::vector<DelayLine> lines_;
    // Must be declared before delay_, whose initial value comes from target_delay() and so needs
    // the rate.
    float fs_;
    TapFade<double> delay_;
};

// Chorus and flanger: modulated delay lines, a quarter cycle apart per channel.
template <class K>
class ModDelayNode final : public SettingsNode<K> {
    using SettingsNode<K>::s_;
    // A deeper sweep moves where the lines are read; moved faster than the sweep itself moves
    // them, the sound would bend in pitch on the way.
    static constexpr float kDepthGlideMs = 50.0f;

  public:
    // The longest sweep reaches 20 + 8 = 28 ms, well inside the 60 ms line.
    ModDelayNode(K s, float fs, size_t channels)
        : SettingsNode<K>(s, fs, kDepthGlideMs), lines_(channels, DelayLine(static_cast<size_t>(std::floor(0.06 * fs)) + 4)), fs_(fs) {}

    // One oscillator drives all voices and channels, each at its own offset in the cycle. Settings
    // are read from s_ on each run, so nothing derived from them needs updating elsewhere.
    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        constexpr bool kFlanger = std::is_same_v<K, doc::Flanger>;
        const float u = fs_ / 1000.0f;
        uint32_t voices = 1;
        // These values, in ms, stand for the flanger, which sweeps from 1 ms up to 5 ms at full
        // depth. The chorus replaces them with 20 ms up to 28 ms and keeps the feedback at 0.
        float base = 1.0f, span = 0.0f, fb = 0.0f;
        if constexpr (kFlanger) {
            span = limit(s_.depth, 0.0f, 1.0f) * 4.0f;
            fb = limit(s_.feedback, -0.95f, 0.95f);
        } else {
            voices = limit<uint32_t>(s_.voices, 1, 6);
            base = 20.0f;
            span = limit(s_.depth, 0.0f, 1.0f) * 8.0f;
        }
        const double step = static_cast<double>(limit(s_.rate_hz, 0.01f, 10.0f)) / fs_;
        const float m = limit(s_.mix, 0.0f, 1.0f);
        // feedback_ has a fixed size, so the count is capped by kMaxNodeChannels as well as by the
        // lines.
        const size_t handled = std::min({ch.size(), lines_.size(), kMaxNodeChannels});
        for (size_t i = start; i < end; ++i) {
            phase_ += step;
            // Keeps the phase within one cycle, so it does not lose precision as the node runs on.
            phase_ -= std::floor(phase_);
            for (size_t c = 0; c < handled; ++c) {
                DelayLine& line = lines_[c];
                const float x = ch[c][i];
                // Written before it is read, unlike in the echo: a read at d = 1 gives the sample
                // just stored, and the feedback is the wet output of the frame before.
                line.write_and_advance(fb * feedback_[c] + x);
                const float top = static_cast<float>(line.size() - 1);
                float sum = 0.0f;
                for (uint32_t k = 0; k < voices; ++k) {
                    // Voices are spread evenly over the cycle. At phase 0, two voices on channel 1
                    // sit at 0.25 and 0.75, so t is 1 and 0: at full depth the chorus reads 28 ms
                    // and 20 ms back.
                    const float angle = static_cast<float>(
                        2.0 * std::numbers::pi * (phase_ + static_cast<double>(k) / voices + 0.25 * c));
                    const float t = 0.5f * std::sin(angle) + 0.5f;
                    const float d = limit(t * span * u + base * u, 1.0f, top);
                    sum += line.read(d);
                }
                // The mean, so that more voices do not raise the level.
                const float wet = sum / static_cast<float>(voices);
                feedback_[c] = wet;
                // The dry part falls only to half: a mix of 1 gives the full wet signal plus 0.5 *
                // x.
                ch[c][i] = wet * m + x * (1.0f - m / 2.0f);
            }
        }
    }
    // The phase is kept, so the sweep goes on from where it was.
    void clear() override {
        for (auto& line : lines_) line.silence();
        feedback_ = {};
    }

  private:
    std::vector<DelayLine> lines_;
    std::array<float, kMaxNodeChannels> feedback_{};
    float fs_;
    double phase_ = 0.0;
};

// A chain of first-order allpass filters per channel, swept by one oscillator and mixed with the
// input. Where the chain turns the phase over, the two cancel and leave a notch.
class PhaserNode final : public SettingsNode<doc::Phaser> {
  public:
    PhaserNode(doc::Phaser s, float fs)
        : SettingsNode(s, fs),
          fs_(fs),
          fade_frames_(std::max<size_t>(static_cast<size_t>(0.01f * fs), 1)),
          stages_(limit<uint32_t>(s.stages, 2, 12)),
          from_(stages_) {}

    // A new stage count is noticed here, not in settings_changed(): glide_settings() puts it into
    // s_ at once, and the fade starts with the next run.
    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        const uint32_t stages = limit<uint32_t>(s_.stages, 2, 12);
        if (stages != stages_) {
            from_ = stages_;
            stages_ = stages;
            fade_left_ = fade_frames_;
        }
        const float fb = std::min(std::max(s_.feedback, 0.0f), 0.95f);
        const float m = limit(s_.mix, 0.0f, 1.0f);
        const double step = static_cast<double>(limit(s_.rate_hz, 0.01f, 10.0f)) / fs_;
        const size_t handled = std::min(ch.size(), kMaxNodeChannels);
        const float frames = static_cast<float>(fade_frames_);
        for (size_t i = start; i < end; ++i) {
            phase_ += step;
            phase_ -= std::floor(phase_);
            // The tangent and powers are costly, so the coefficient is held for 16 frames.
            // Counting from start means the first frame of each run computes it afresh.
            if ((i - start) % 16 == 0) {
                // Sweeps from 200 to 2000 Hz, evenly in pitch: a sine of -1 gives 200, 0 gives
                // about 632 and 1 gives 2000.
                const double centre = 200.0 * std::pow(10.0, 0.5 * std::sin(2.0 * std::numbers::pi * phase_) + 0.5);
                // The cap at 0.45 of the rate keeps the tangent away from its pole at half the
                // rate, and so the coefficient between -1 and 1, where the allpass is stable.
                const float t = static_cast<float>(std::tan(std::numbers::pi * std::min(centre, 0.45 * fs_) / fs_));
                coefficient_ = (t - 1.0f) / (t + 1.0f);
            }
            const float a = coefficient_;
            // A new number of stages crossfades from the old: the chain runs to the larger count and
            // both counts' outputs are taken from it.
            const uint32_t run = fade_left_ > 0 ? std::max(stages_, from_) : stages_;
            float w = 1.0f;
            if (fade_left_ > 0) {
                // Counted down before the weight is taken, and once per frame outside the channel
                // loop: over 480 frames w runs from 1/480 to exactly 1, the same for all channels.
                --fade_left_;
                w = 1.0f - static_cast<float>(fade_left_) / frames;
            }
            for (size_t c = 0; c < handled; ++c) {
                const float x = ch[c][i];
                float v = feedback_[c] * fb + x;
                float at_new = v;
                float at_old = v;
                for (uint32_t z = 0; z < run; ++z) {
                    // One state per stage is enough: it carries v - a * y over to the next frame.
                    const float y = a * v + allpass_[c][z];
                    allpass_[c][z] = v - a * y;
                    v = y;
                    // Going from 4 to 6 stages the chain runs all 6, with at_old taken after the
                    // fourth and at_new after the sixth.
                    if (z + 1 == stages_) at_new = v;
                    if (z + 1 == from_) at_old = v;
                }
                v = w >= 1.0f ? at_new : at_old + w * (at_new - at_old);
                // The crossfaded output is fed back, so the loop does not jump either when the
                // count changes.
                feedback_[c] = v;
                // At a mix of 1 both parts weigh one half, which makes the notches deepest.
                ch[c][i] = v * m * 0.5f + x * (1.0f - m / 2.0f);
            }
        }
    }
    void clear() override {
        for (auto& states : allpass_) states = {};
        feedback_ = {};
        // With both counts equal to the current setting, the next render() sees no change and
        // starts no fade.
        from_ = stages_ = limit<uint32_t>(s_.stages, 2, 12);
        fade_left_ = 0;
    }

  private:
    // Twelve states per channel, matching the upper limit put on the stage count.
    std::array<std::array<float, 12>, kMaxNodeChannels> allpass_{};
    std::array<float, kMaxNodeChannels> feedback_{};
    float fs_;
    double phase_ = 0.0;
    float coefficient_ = 0.0f;
    size_t fade_frames_;
    size_t fade_left_ = 0;
    // Must be declared before from_, which is initialised from it.
    uint32_t stages_;
    uint32_t from_;
};

// A feedback network of eight delay lines. Each frame reads all lines, damps them, mixes them
// through a Hadamard matrix and writes them back together with the pre-delayed input.
class ReverbNode final : public SettingsNode<doc::Reverb> {
    // Room for each line, 1.7 times its kBaseMs entry (29.7 * 1.7 = 50.49). The largest room
    // scales the delays by 1.6, so a change to either table or to the scale must keep this margin.
    static constexpr std::array<double, 8> kLineMs{50.49, 63.07, 69.87, 74.29, 90.61, 101.83, 115.09, 124.27};
    static constexpr std::array<double, 8> kBaseMs{29.7, 37.1, 41.1, 43.7, 53.3, 59.9, 67.7, 73.1};

    // Where the lines are read and how much each keeps, from the room size and pre-delay.
    struct Taps {
        std::array<double, 8> delays{};
        std::array<float, 8> gains{};
        double predelay = 1.0;
        // TapFade::move_to() compares with this, so a change of damping, width or levels alone
        // starts no fade.
        bool operator==(const Taps&) const = default;
    };

  public:
    ReverbNode(doc::Reverb s, float fs)
        : SettingsNode(s, fs),
          lines_(make_lines(fs)),
          predelay_(static_cast<size_t>(std::floor(0.25 * fs)) + 4),
          fs_(fs),
          // While the room or the pre-delay changes, the old and new taps are read together for 10 ms.
          taps_(taps_for(target_), static_cast<size_t>(0.010 * fs)) {}

    // Works on the first one or two channels and leaves others as they are. The input is summed to
    // mono, and the stereo image comes from which lines feed which side.
    void render(std::span<std::vector<float>> ch, size_t start, size_t end) override {
        if (ch.empty()) return;
        // At most 0.7, so full damping still lets part of each line's new output through the
        // low-pass.
        const float c = 0.7f * std::min(std::max(s_.damping, 0.0f), 1.0f);
        const float width = std::min(std::max(s_.width, 0.0f), 1.0f);
        const float wet = limit(s_.wet, 0.0f, 1.0f);
        const float dry = limit(s_.dry, 0.0f, 1.0f);
        const bool stereo = ch.size() >= 2;
        for (size_t i = start; i < end; ++i) {
            const float x0 = ch[0][i];
            const float x1 = stereo ? ch[1][i] : 0.0f;
            const float x = stereo ? (x0 + x1) / 2.0f : x0;
            predelay_.write_and_advance(x);
            // The input is already written, so a tap of 1 reads this very frame: a pre-delay of 0
            // adds no delay.
            const float p = taps_.read(0, [&](const Taps& t) { return predelay_.read(t.predelay); });
            std::array<float, 8> o{};
            for (size_t l = 0; l < 8; ++l) {
                // Each delay is read with its own gain, so during a fade the old pair and the new
                // pair stay together. The offset is 0 because this node advances its fade every
                // frame.
                const float r = taps_.read(0, [&](const Taps& t) { return lines_[l].read(t.delays[l]) * t.gains[l]; });
                damp_[l] = damp_[l] * c + r * (1.0f - c);
                o[l] = damp_[l];
            }
            taps_.advance(1);
            // The 8-point Hadamard transform by butterflies, scaled by 1/sqrt(8).
            std::array<float, 8> y = o;
            // With the scaling the transform keeps the energy of the eight values, so only the
            // gains and the damping make the tail die away.
            for (size_t h = 1; h < 8; h *= 2) {
                for (size_t a = 0; a < 8; a += 2 * h) {
                    for (size_t b = a; b < a + h; ++b) {
                        const float u = y[b];
                        const float v = y[b + h];
                        y[b] = u + v;
                        y[b + h] = u - v;
                    }
                }
            }
            for (size_t l = 0; l < 8; ++l) lines_[l].write_and_advance(y[l] * 0.3535534f + 0.35f * p);
            // Even lines feed the left, odd lines the right. At width 1 mid + side gives back ls,
            // and at width 0 both sides get mid.
            const float ls = o[0] + o[2] + o[4] + o[6];
            const float rs = o[1] + o[3] + o[5] + o[7];
            const float mid = (ls + rs) / 2.0f;
            const float side = (ls - rs) / 2.0f * width;
            if (!stereo) {
                ch[0][i] = mid * wet + x0 * dry;
            } else {
                ch[0][i] = (mid + side) * wet + x0 * dry;
                ch[1][i] = (mid - side) * wet + x1 * dry;
            }
        }
    }
    void clear() override {
        for (auto& line : lines_) line.silence();
        predelay_.silence();
        damp_ = {};
        taps_.settle();
    }

  private:
    // Room and pre-delay are taken from target_ and crossfaded, while the other settings glide in
    // s_. Repeated calls during a glide give equal taps and do nothing.
    void settings_changed() override { taps_.move_to(taps_for(target_)); }

    static std::vector<DelayLine> make_lines(float fs) {
        std::vector<DelayLine> lines;
        lines.reserve(8);
        for (double ms : kLineMs) lines.emplace_back(static_cast<size_t>(std::floor(ms * fs / 1000.0)) + 4);
        return lines;
    }

    Taps taps_for(const doc::Reverb& s) const {
        Taps out;
        const double room = limit(s.room, 0.0f, 1.0f);
        // The room setting stretches the delays by 0.4 to 1.6 and sets a decay time of 0.3 to 4.3
        // seconds.
        const double scale = 0.4 + 1.2 * room;
        const double decay = 4.0 * room + 0.3;
        for (size_t l = 0; l < 8; ++l) {
            const double delay = kBaseMs[l] * scale * fs_ / 1000.0;
            out.delays[l] = limit(static_cast<double>(static_cast<float>(delay)), 1.0,
                                  static_cast<double>(lines_[l].size() - 1));
            out.gains[l] = static_cast<float>(std::pow(10.0, -3.0 * delay / (decay * fs_)));
        }
        const double pd = static_cast<double>(limit(s.predelay_ms, 0.0f, 200.0f)) * fs_ / 1000.0;
        out.predelay = std::min(std::max(pd, 1.0), static_cast<double>(predelay_.size() - 1));
        return out;
    }

    // This, predelay_ and fs_ must stay declared before taps_, since taps_for() reads all three
    // while taps_ is being initialised.
    std::vector<DelayLine> lines_;
    DelayLine predelay_;
    std::array<float, 8> damp_{};
    float fs_;
    TapFade<Taps> taps_;
};

}  // namespace

// Gives null for a kind that is not one of these five. Phaser and reverb take no channel count, as
// their state has a fixed size for channels.
std::unique_ptr<EffectNode> make_time_node(const AudioEffect& effect, float fs, size_t channels) {
    if (auto* s = std::get_if<doc::Echo>(&effect)) return std::make_unique<EchoNode>(*s, fs, channels);
    if (auto* s = std::get_if<doc::Chorus>(&effect)) return std::make_unique<ModDelayNode<doc::Chorus>>(*s, fs, channels);
    if (auto* s = std::get_if<doc::Flanger>(&effect))
        return std::make_unique<ModDelayNode<doc::Flanger>>(*s, fs, channels);
    if (auto* s = std::get_if<doc::Phaser>(&effect)) return std::make_unique<PhaserNode>(*s, fs);
    if (auto* s = std::get_if<doc::Reverb>(&effect)) return std::make_unique<ReverbNode>(*s, fs);
    return nullptr;
}

}  // namespace audio::effects
