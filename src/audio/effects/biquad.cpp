/*
 * Builds filters from effect settings and runs them as second-order sections in series, changing
 * settings without clicks. design_sets turns a design into coefficients. BiquadChain keeps two
 * designs: design_ is the one asked for and shown_ the one being heard. A changed number glides
 * shown_ towards design_, while a changed switch or section count swaps the sections at once and
 * crossfades from a copy of the old ones. process() finishes any such fade first and passes the
 * remaining frames to the glide, which also serves as the ordinary path.
 */
#include "audio/effects/biquad.h"

#include <algorithm>

#include <cmath>
#include <numbers>

#include "audio/effects/settings.h"

namespace audio::effects {

BiquadCoefficients design_section(SectionShape shape, double f, double fs, double alpha_divisor, double gain_db) {
    // Stays below half the sample rate, where the sine reaches 0 and alpha with it: at 48 kHz the
    // highest frequency is 23520 Hz.
    f = std::min(std::max(f, 1.0), 0.49 * fs);
    const double w0 = 2.0 * std::numbers::pi * f / fs;
    const double c = std::cos(w0);
    const double s = std::sin(w0);
    // The divisor is 2Q, so a larger Q gives a smaller alpha and a narrower section.
    const double alpha = s / alpha_divisor;
    // The square root of the linear gain, hence 40 instead of 20: 20 dB gives A = 3.162, and a
    // peaking section reaches A * A = 10 at its centre. At 0 dB A is 1 and the peaking numerator
    // equals its denominator, so the signal passes unchanged.
    const double A = std::pow(10.0, gain_db / 40.0);
    const double sa = 2.0 * std::sqrt(A) * alpha;
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (shape) {
        case SectionShape::HighPass:
            b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case SectionShape::LowPass:
            b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case SectionShape::BandPass:
            b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case SectionShape::Notch:
            b0 = 1, b1 = -2 * c, b2 = 1, a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
            break;
        case SectionShape::Peaking:
            b0 = 1 + alpha * A, b1 = -2 * c, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * c,
            a2 = 1 - alpha / A;
            break;
        case SectionShape::LowShelf:
            b0 = A * ((A + 1) - (A - 1) * c + sa);
            b1 = 2 * A * ((A - 1) - (A + 1) * c);
            b2 = A * ((A + 1) - (A - 1) * c - sa);
            a0 = (A + 1) + (A - 1) * c + sa;
            a1 = -2 * ((A - 1) + (A + 1) * c);
            a2 = (A + 1) + (A - 1) * c - sa;
            break;
        case SectionShape::HighShelf:
            b0 = A * ((A + 1) + (A - 1) * c + sa);
            b1 = -2 * A * ((A - 1) + (A + 1) * c);
            b2 = A * ((A + 1) + (A - 1) * c - sa);
            a0 = (A + 1) - (A - 1) * c + sa;
            a1 = 2 * ((A - 1) - (A + 1) * c);
            a2 = (A + 1) - (A - 1) * c - sa;
            break;
    }
    // Scaled so that a0 is 1, which leaves five coefficients. run() and run_pair() unpack them by
    // position, so this order must hold.
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

// Transposed direct form II: two values of memory per channel, kept in double precision and stored
// back at the end so that the next block continues seamlessly.
void BiquadStage::run(std::vector<float>& samples, size_t channel, size_t start, size_t end) {
    const auto [b0, b1, b2, a1, a2] = coefficients;
    double s1 = state[channel][0];
    double s2 = state[channel][1];
    float* x = samples.data();
    for (size_t i = start; i < end; ++i) {
        const double in = x[i];
        const double y = b0 * in + s1;
        // s1 takes the old s2, so it must be updated before s2.
        s1 = b1 * in - a1 * y + s2;
        s2 = b2 * in - a2 * y;
        x[i] = static_cast<float>(y);
    }
    state[channel] = {s1, s2};
}

// The arithmetic of run() for two neighbouring channels in one loop. They share coefficients but
// no memory: the second uses the state at channel + 1. A change to the recurrence has to be made
// in both methods.
void BiquadStage::run_pair(std::vector<float>& first, std::vector<float>& second, size_t channel, size_t start,
                          size_t end) {
    const auto [b0, b1, b2, a1, a2] = coefficients;
    double p1 = state[channel][0], p2 = state[channel][1];
    double q1 = state[channel + 1][0], q2 = state[channel + 1][1];
    float* x = first.data();
    float* z = second.data();
    for (size_t i = start; i < end; ++i) {
        const double u = x[i], v = z[i];
        const double y = b0 * u + p1;
        const double w = b0 * v + q1;
        p1 = b1 * u - a1 * y + p2;
        q1 = b1 * v - a1 * w + q2;
        p2 = b2 * u - a2 * y;
        q2 = b2 * v - a2 * w;
        x[i] = static_cast<float>(y);
        z[i] = static_cast<float>(w);
    }
    state[channel] = {p1, p2};
    state[channel + 1] = {q1, q2};
}

namespace {

size_t section_count(const FilterDesign& design) {
    // The most sections each kind of design can need, by its position in the variant; the order
    // must follow FilterDesign. The 7, for example, are the equalizer's two shelves, three bands
    // and two optional passes.
    static constexpr std::array<size_t, 5> kCounts{1, 7, 10, 2, 20};
    return kCounts[design.index()];
}

double q_divisor(float q) {
    // The floor of 0.01 keeps the divisor at 0.02 or more, so alpha never divides by zero.
    return 2.0 * std::max(static_cast<double>(q), 0.01);
}

// The sections of a design, at most kMostSections of them; no allocation, since a glide redesigns
// on the thread that renders.
constexpr size_t kMostSections = 20;
struct SectionSets {
    std::array<BiquadCoefficients, kMostSections> sets;
    size_t count = 0;
};

SectionSets design_sets(const FilterDesign& design, double fs) {
    SectionSets out;
    auto add = [&](SectionShape shape, double f, double divisor, double gain = 0.0) {
        // Sections past the fixed capacity are dropped instead of written beyond the array.
        if (out.count < kMostSections) out.sets[out.count++] = design_section(shape, f, fs, divisor, gain);
    };
    std::visit(
        [&](const auto& d) {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, doc::RemoveDc>) {
                add(SectionShape::HighPass, limit(d.cutoff_hz, 1.0f, 40.0f), kFixedQDivisor);
            } else if constexpr (std::is_same_v<D, doc::Equalizer>) {
                // An optional pass filter moves the sections after it by one place, so turning it
                // on or off cannot be a glide between matching sections.
                if (d.high_pass) add(SectionShape::HighPass, d.high_pass_hz, kFixedQDivisor);
                add(SectionShape::LowShelf, d.low_shelf_hz, kFixedQDivisor, d.low_shelf_db);
                add(SectionShape::Peaking, d.band1_hz, q_divisor(d.band1_q), d.band1_db);
                add(SectionShape::Peaking, d.band2_hz, q_divisor(d.band2_q), d.band2_db);
                add(SectionShape::Peaking, d.band3_hz, q_divisor(d.band3_q), d.band3_db);
                add(SectionShape::HighShelf, d.high_shelf_hz, kFixedQDivisor, d.high_shelf_db);
                if (d.low_pass) add(SectionShape::LowPass, d.low_pass_hz, kFixedQDivisor);
            } else if constexpr (std::is_same_v<D, doc::GraphicEq>) {
                const std::array<float, 10> gains{d.b31, d.b63, d.b125, d.b250, d.b500,
                                                  d.b1k, d.b2k, d.b4k,  d.b8k,  d.b16k};
                for (int k = 0; k < 10; ++k) {
                    // Octave steps: k = 0 gives 31.25 Hz, k = 5 gives 1000 and k = 9 gives 16000.
                    const double centre = 31.25 * std::ldexp(1.0, k);
                    // Bands too near half the sample rate are left out: at 32 kHz the limit is
                    // 14400 Hz, so the 16 kHz band goes and nine sections remain.
                    if (centre >= 0.45 * fs) continue;
                    add(SectionShape::Peaking, centre, 2.82, gains[k]);
                }
            } else if constexpr (std::is_same_v<D, doc::Filter>) {
                static constexpr std::array<SectionShape, 4> kShapes{SectionShape::LowPass, SectionShape::HighPass,
                                                                     SectionShape::BandPass, SectionShape::Notch};
                // Limits the index, so a kind beyond the table reads its last entry, the notch.
                const SectionShape shape = kShapes[std::min<size_t>(static_cast<size_t>(d.kind), 3)];
                add(shape, d.freq_hz, q_divisor(d.q));
                // The same section a second time in series, which doubles the slope of a low-pass
                // or high-pass.
                if (d.steep) add(shape, d.freq_hz, q_divisor(d.q));
            } else {
                // Any value snaps to one of the two mains frequencies: 52 becomes 50, 55 becomes
                // 60.
                const double fundamental = d.mains_hz < 55.0f ? 50.0 : 60.0;
                const uint32_t n = limit<uint32_t>(d.harmonics, 1, 20);
                const float q = limit(d.q, 1.0f, 200.0f);
                // One notch per multiple: 50 Hz with 4 harmonics gives 50, 100, 150 and 200 Hz.
                for (uint32_t k = 1; k <= n; ++k) {
                    const double f = k * fundamental;
                    if (f < 0.45 * fs) add(SectionShape::Notch, f, q_divisor(q));
                }
            }
        },
        design);
    return out;
}

}  // namespace

namespace {

// A setting change glides the design's settings over 5 ms, redesigning the sections every 16
// frames: a jump in a filter's coefficients is a click, and coefficients interpolated between two
// designs pass through filters of neither (a low-pass swept up that way rings).
constexpr double kGlideSeconds = 0.005;
// At 48 kHz a glide lasts 240 frames, which is 15 of these steps.
constexpr size_t kGlideStep = 16;

}  // namespace

BiquadChain::BiquadChain(FilterDesign design, float sample_rate)
    : sections_(section_count(design)), leaving_(sections_.size()),
      scratch_(kMaxNodeChannels, std::vector<float>(kFadeRun, 0.0f)), design_(design), shown_(std::move(design)),
      sample_rate_(sample_rate) {
    // A new chain has no earlier sound to leave, so its coefficients are set directly.
    design_biquads(false);
}

// Brings the running filter to design_, either by starting a glide or by swapping the sections,
// with a crossfade if glide is true. Called after design_ has changed.
void BiquadChain::design_biquads(bool glide) {
    const size_t active = std::min(design_sets(design_, sample_rate_).count, sections_.size());
    // The settings a glide would take at once: switches and choices.
    FilterDesign probe = shown_;
    // With a share of 0 the numbers stay where they are and only the switches and choices take
    // design_'s values. If the probe then differs from shown_, one of those has changed and a
    // glide will not do.
    std::visit([&](auto& s) { glide_settings(s, std::get<std::decay_t<decltype(s)>>(design_), 0.0f); }, probe);
    if (!glide || active != active_ || !(probe == shown_)) {
        if (glide) {
            // Copies into storage of the same size: nothing is allocated on the audio thread.
            std::copy(sections_.begin(), sections_.end(), leaving_.begin());
            // The copy includes each section's memory, so the old filter goes on sounding as it
            // did during the fade.
            leaving_active_ = active_;
            // fade_left_ counts down while fade_length_ stays as the divisor, hence the minimum of
            // 1.
            fade_length_ = fade_left_ = std::max<size_t>(static_cast<size_t>(kGlideSeconds * sample_rate_), 1);
        }
        // Sections that join start with empty memory and those already running keep theirs: going
        // from 6 to 7 clears only index 6.
        for (size_t i = active_; i < active; ++i) sections_[i].state = {};
        active_ = active;
        shown_ = design_;
        // shown_ has already arrived, so a glide still under way is dropped.
        glide_left_ = 0;
        apply_shown();
        return;
    }
    // Switches and choices take their new values now; the rest glides.
    std::visit([&](auto& s) { glide_settings(s, std::get<std::decay_t<decltype(s)>>(design_), 0.0f); }, shown_);
    // A change during a glide starts a full new one from the settings reached so far.
    glide_left_ = std::max<size_t>(static_cast<size_t>(kGlideSeconds * sample_rate_), 1);
}

void BiquadChain::apply_shown() {
    const SectionSets sets = design_sets(shown_, sample_rate_);
    // Only the coefficients are replaced. Clearing the memory here would click at every step of a
    // glide.
    for (size_t i = 0; i < active_ && i < sets.count; ++i) sections_[i].coefficients = sets.sets[i];
}

void BiquadChain::run_sections(std::span<std::vector<float>> channels, size_t start, size_t end) {
    const size_t handled = std::min(channels.size(), kMaxNodeChannels);
    size_t c = 0;
    // Channels go in pairs and an odd last one alone: five channels run as 0-1, 2-3 and 4. Each
    // section works on the output of the one before it.
    for (; c + 1 < handled; c += 2) {
        for (size_t s = 0; s < active_; ++s) sections_[s].run_pair(channels[c], channels[c + 1], c, start, end);
    }
    for (; c < handled; ++c) {
        for (size_t s = 0; s < active_; ++s) sections_[s].run(channels[c], c, start, end);
    }
}

void BiquadChain::process(std::span<std::vector<float>> channels, size_t start, size_t end) {
    while (fade_left_ > 0 && start < end) {
        // A piece may not be longer than scratch_, which holds kFadeRun frames per channel, nor
        // run past the end of the fade.
        const size_t n = std::min({kFadeRun, end - start, fade_left_});
        run_fading(channels, start, start + n);
        start += n;
    }
    if (start < end) run_gliding(channels, start, end);
}

void BiquadChain::run_fading(std::span<std::vector<float>> channels, size_t start, size_t end) {
    const size_t handled = std::min(channels.size(), kMaxNodeChannels);
    const size_t n = end - start;
    for (size_t c = 0; c < handled; ++c) {
        // The old sections need the unfiltered input, so it is copied before run_gliding
        // overwrites the channels with the new sound.
        std::copy_n(channels[c].begin() + static_cast<std::ptrdiff_t>(start), n, scratch_[c].begin());
        for (size_t s = 0; s < leaving_active_; ++s) leaving_[s].run(scratch_[c], c, 0, n);
    }
    run_gliding(channels, start, end);
    const size_t done = fade_length_ - fade_left_;
    for (size_t i = 0; i < n; ++i) {
        // Sine-squared: the two shares sum to one and start and end without a corner.
        const double t = (static_cast<double>(done + i) + 0.5) / static_cast<double>(fade_length_);
        const double rise = std::sin(t * std::numbers::pi / 2);
        const float in = static_cast<float>(rise * rise);
        for (size_t c = 0; c < handled; ++c) {
            float& x = channels[c][start + i];
            // scratch_ holds the old sound and x the new one; in is the new one's share.
            x = scratch_[c][i] + (x - scratch_[c][i]) * in;
        }
    }
    fade_left_ -= n;
}

void BiquadChain::run_gliding(std::span<std::vector<float>> channels, size_t start, size_t end) {
    // The first callback moves shown_ towards design_ by the given share and recomputes the
    // coefficients; the second filters a stretch of frames with them.
    render_gliding(
        glide_left_, kGlideStep, start, end,
        [&](float share) {
            std::visit([&](auto& s) { glide_settings(s, std::get<std::decay_t<decltype(s)>>(design_), share); },
                       shown_);
            apply_shown();
        },
        [&](size_t from, size_t to) { run_sections(channels, from, to); });
}

void BiquadChain::reset() {
    for (auto& section : sections_) section.state = {};
    // The leaving sections need no clearing, since the next fade copies over them before they run.
    fade_left_ = 0;
    // As the gain's reset ends its ramp, a reset ends a glide.
    if (glide_left_ > 0) {
        shown_ = design_;
        glide_left_ = 0;
        apply_shown();
    }
}

bool BiquadChain::set_param(size_t index, float value) {
    const bool accepted = std::visit([&](auto& d) { return apply_setting(d, index, value); }, design_);
    // Only an accepted value leads to a redesign, so a refused one does not restart a glide.
    if (accepted) design_biquads(true);
    return accepted;
}

bool BiquadChain::adopt_settings(const EffectNode& other) {
    const auto* from = dynamic_cast<const BiquadChain*>(&other);
    // The kinds must match because design_biquads reads design_ as the alternative that shown_
    // holds, and std::get would throw on another.
    if (from == nullptr || from->design_.index() != design_.index() || from->sections_.size() != sections_.size())
        return false;
    // Equal settings count as adopted but do not start the glide again.
    if (from->design_ == design_) return true;
    design_ = from->design_;
    design_biquads(true);
    return true;
}

}  // namespace audio::effects
