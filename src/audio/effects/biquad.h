#pragma once

#include <array>
#include <cstddef>
#include <variant>
#include <vector>

#include "audio/effects/effect_node.h"

namespace audio::effects {


// A second-order section's coefficients, already divided by a0.
struct BiquadCoefficients {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    bool operator==(const BiquadCoefficients&) const = default;
};

enum class SectionShape { HighPass, LowPass, BandPass, Notch, Peaking, LowShelf, HighShelf };

// The divisor of sin w0 for the fixed-Q sections (Q = 1 / 1.414).
inline constexpr double kFixedQDivisor = 1.414;

// One cookbook section at frequency f (limited to 1 Hz .. 0.49 fs), with alpha = sin w0 / divisor
// and, for peaking and shelving sections, a gain in dB.
BiquadCoefficients design_section(SectionShape shape, double f, double fs, double alpha_divisor,
                                  double gain_db = 0.0);

// One section with its memory for the first eight channels.
struct BiquadStage {
    std::array<std::array<double, 2>, kMaxNodeChannels> state{};
    BiquadCoefficients coefficients;

    // Transposed direct form II over samples [start, end) of one channel.
    void run(std::vector<float>& samples, size_t channel, size_t start, size_t end);
    // The same for two channels at once: the same results, with two independent chains in flight.
    void run_pair(std::vector<float>& first, std::vector<float>& second, size_t channel, size_t start, size_t end);
};

using FilterDesign = std::variant<doc::RemoveDc, doc::Equalizer, doc::GraphicEq, doc::Filter, doc::HumRemoval>;

// The five filtering effects: a fixed number of sections in series on every channel.
class BiquadChain final : public EffectNode {
  public:
    BiquadChain(FilterDesign design, float sample_rate);

    void process(std::span<std::vector<float>> channels, size_t start, size_t end) override;
    void reset() override;
    bool set_param(size_t index, float value) override;
    bool adopt_settings(const EffectNode& other) override;

    size_t active() const { return active_; }
    const std::vector<BiquadStage>& sections() const { return sections_; }
    const FilterDesign& design() const { return design_; }

  private:
    // Designs the sections; a change that keeps the number of sections glides to the new
    // settings instead of jumping (`glide` false sets them at once).
    void design_biquads(bool glide);
    // Sets the sections' coefficients from shown_.
    void apply_shown();
    void run_sections(std::span<std::vector<float>> channels, size_t start, size_t end);
    // Runs the sections on frames start .. end - 1, gliding where a setting glides.
    void run_gliding(std::span<std::vector<float>> channels, size_t start, size_t end);
    // Frames start .. end - 1 (at most kFadeRun) through both the leaving and the new sections,
    // the one fading out as the other fades in.
    void run_fading(std::span<std::vector<float>> channels, size_t start, size_t end);

    // A change no glide can follow (another kind of filter, sections switched in or out) would
    // jump: the sections as they were go on over a copy of the input while the output crossfades
    // from them to the new ones.
    static constexpr size_t kFadeRun = 256;
    std::vector<BiquadStage> sections_;
    std::vector<BiquadStage> leaving_;
    size_t leaving_active_ = 0;
    size_t fade_left_ = 0;
    size_t fade_length_ = 0;
    std::vector<std::vector<float>> scratch_;
    size_t glide_left_ = 0;
    // The settings last set, and those the sections have now (on their way while a change glides).
    FilterDesign design_;
    FilterDesign shown_;
    size_t active_ = 0;
    float sample_rate_;
};

}  // namespace audio::effects
