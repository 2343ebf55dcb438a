/*
 * Checks audio effects by building them, pushing short buffers through them in place and comparing
 * the result with closed-form values, an independent set of filter formulas, or what sox and
 * ffmpeg give for the same sound. A test usually gets its effect from node(), fills one vector per
 * channel and calls run(), or calls process() itself where the split into blocks matters. Effects
 * carry state from one call to the next, so the order of process, set_param and reset is part of
 * what is tested. Since buffers are overwritten, a test that needs its input afterwards copies or
 * regenerates it. The ffmpeg measurement writes scratch files and starts ffmpeg through the shell.
 */
#include <gtest/gtest.h>
#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>

#include "audio/effects/biquad.h"
#include "audio/effects/build.h"
#include "audio/effects/settings.h"
#include "audio/stretch/test_sound.h"

namespace audio::effects {
namespace {

using testing::sine;
using Channels = std::vector<std::vector<float>>;

// Builds a rack of one enabled entry without automation and moves the node out of the chain, so
// the caller owns it. The chain itself dies here, and at(0) throws if the builder returned
// nothing.
std::unique_ptr<EffectNode> node(const AudioEffect& effect, float rate = 48000, size_t channels = 2) {
    // The rate is cut to a whole number for the builder. The ratio {1, 1} leaves session times as
    // they are, unlike the {48000, 44100} used in the first test.
    auto chain = build_effect_node(std::vector<RackEntry>{{effect, {}, true}}, static_cast<uint32_t>(rate), channels,
                                   {1, 1});
    return std::move(chain.at(0).node);
}

// Processes the whole buffer as a single call. The length comes from channel 0, so there must be
// at least one channel and the others must be just as long.
void run(EffectNode& n, Channels& ch) {
    n.process(ch, 0, ch.at(0).size());
}

// Silence except for the first frame of each channel. That frame is written without a check, so
// frames must be at least 1.
Channels impulse(size_t channels, size_t frames, float value = 1.0f) {
    Channels ch(channels, std::vector<float>(frames, 0.0f));
    for (auto& c : ch) c[0] = value;
    return ch;
}

// ---- the builder and the setting rules -------------------------------------------------------------

TEST(EffectChain, BuildsSlotsWithNormalisedSettingsAndLanes) {
    // An empty rack is valid and gives an empty chain.
    EXPECT_TRUE(build_effect_node({}, 48000, 2, {1, 1}).empty());

    std::vector<RackEntry> rack{{doc::Limiter{}, {}, false}, {doc::Gain{}, {}, true}};
    // The points are deliberately out of order, with one NaN value and two at the same time, so
    // that dropping, sorting and time conversion are tested together.
    rack[1].automation[0] = {{44'100, 1.0f, 0}, {10, NAN, 0}, {10, 2.0f, 1}, {10, 3.0f, 2}};
    auto chain = build_effect_node(rack, 48000, 2, {48'000, 44'100});
    ASSERT_EQ(chain.size(), 2u);
    // A disabled entry still takes its slot, so positions in the chain match positions in the
    // rack.
    EXPECT_FALSE(chain[0].enabled);
    EXPECT_EQ(chain_latency(chain), 0u);  // the limiter is disabled
    ASSERT_EQ(chain[1].lanes.size(), 1u);
    const auto& points = chain[1].lanes[0].curve.points;
    ASSERT_EQ(points.size(), 3u);
    // NaN dropped, equal times keep their order, 44,100 session frames become 48,000.
    EXPECT_EQ(points[0].value, 2.0f);
    EXPECT_EQ(points[1].value, 3.0f);
    EXPECT_EQ(points[2].time, 48'000u);
    EXPECT_EQ(points[0].time, 10u);  // floor(10 x 48000 / 44100) = 10

    // A NaN threshold goes back to -20 dB, while a finite ratio below the range, 0.5, is raised to
    // the limit of 1.
    AudioEffect nan_threshold = doc::Compressor{.threshold_db = NAN, .ratio = 0.5f};
    normalise_effect(nan_threshold);
    EXPECT_EQ(std::get<doc::Compressor>(nan_threshold).threshold_db, -20.0f);
    EXPECT_EQ(std::get<doc::Compressor>(nan_threshold).ratio, 1.0f);
    // Normalising replaces infinity with -20 dB just as it does NaN, instead of clamping it.
    // apply_setting treats infinity differently, as the next test shows.
    AudioEffect inf_threshold = doc::Compressor{.threshold_db = INFINITY};
    normalise_effect(inf_threshold);
    EXPECT_EQ(std::get<doc::Compressor>(inf_threshold).threshold_db, -20.0f);
    AudioEffect harmonics = doc::HumRemoval{.harmonics = 40};
    normalise_effect(harmonics);
    EXPECT_EQ(std::get<doc::HumRemoval>(harmonics).harmonics, 20u);
}

// The return value says whether the index names a setting, not whether the value was stored: NaN
// returns true and yet leaves the gain at -6 dB.
TEST(EffectChain, SetParamRules) {
    doc::Gain gain;
    EXPECT_FALSE(apply_setting(gain, 1, 0.0f));
    EXPECT_TRUE(apply_setting(gain, 0, -6.0f));
    EXPECT_TRUE(apply_setting(gain, 0, NAN));
    EXPECT_EQ(gain.db, -6.0f);
    // Finite values outside the range are clamped, so 30 dB becomes 24 dB.
    EXPECT_TRUE(apply_setting(gain, 0, 30.0f));
    EXPECT_EQ(gain.db, 24.0f);
    doc::Compressor compressor;
    // Here infinity is clamped to the upper end, 0 dB, where normalise_effect would have put -20
    // dB.
    apply_setting(compressor, 0, INFINITY);
    EXPECT_EQ(compressor.threshold_db, 0.0f);

    struct Case {
        float value;
        bool ping_pong;
    };
    // A switch turns on from 0.5 upwards. NaN turns it off, whereas a NaN for the gain above keeps
    // the old value.
    for (auto [value, on] : {Case{0.5f, true}, Case{0.49f, false}, Case{NAN, false}, Case{7.0f, true}}) {
        // Starting from the opposite state proves that the call really wrote the switch.
        doc::Echo echo{.ping_pong = !on};
        apply_setting(echo, 3, value);
        EXPECT_EQ(echo.ping_pong, on) << value;
    }
    doc::Filter filter;
    apply_setting(filter, 0, 2.5f);
    EXPECT_EQ(filter.kind, doc::FilterKind::Notch);
    doc::Chorus chorus;
    // The voice count is held within 1 to 6: 0 becomes 1 and 7 becomes 6.
    apply_setting(chorus, 2, 0.0f);
    EXPECT_EQ(chorus.voices, 1u);
    apply_setting(chorus, 2, 7.0f);
    EXPECT_EQ(chorus.voices, 6u);

    // Through a node: the index check and a redesign after an accepted value.
    auto eq = node(doc::Filter{.kind = doc::FilterKind::LowPass});
    // Index 4 is refused, so the filter's settings end at 3. Setting 3 makes the filter steep,
    // which raises the active sections from one to two.
    EXPECT_FALSE(eq->set_param(4, 1.0f));
    EXPECT_TRUE(eq->set_param(3, 1.0f));
    EXPECT_EQ(static_cast<BiquadChain&>(*eq).active(), 2u);
}

TEST(EffectChain, ChannelCountsAreLimited) {
    // 0 builds for one channel: a mono echo leaves a second buffer alone.
    auto mono = node(doc::Echo{.delay_ms = 1.0f, .mix = 1.0f}, 1000, 0);
    Channels two = impulse(2, 4);
    run(*mono, two);
    // At 1,000 Hz a 1 ms delay is one frame. The impulse comes out at frame 1, and each further
    // trip round the loop multiplies it by the default feedback: 1, 0.4, 0.16.
    const float expected[] = {0, 1, 0.4f, 0.16f};
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(two[0][i], expected[i]);
    EXPECT_EQ(two[1], (std::vector<float>{1, 0, 0, 0}));
    // 12 builds for eight: channels after the eighth pass through every filter.
    auto filter = node(doc::Filter{}, 48000, 12);
    Channels ten(10, sine(3000, 48000, 64));
    run(*filter, ten);
    // Index 7 is the eighth channel and the last one filtered. Calling sine again with the same
    // arguments recreates the input, which run() has overwritten.
    EXPECT_NE(ten[7], sine(3000, 48000, 64));
    EXPECT_EQ(ten[8], sine(3000, 48000, 64));
    EXPECT_EQ(ten[9], sine(3000, 48000, 64));
}

// ---- filters --------------------------------------------------------------------------------------

// The cookbook as written in Bristow-Johnson's text, with Q given directly.
BiquadCoefficients cookbook(SectionShape shape, double f, double fs, double q, double gain_db) {
    // The angle w is the design frequency in radians per sample: 12,000 Hz at a rate of 48,000
    // gives pi / 2, so c is 0 and s is 1.
    const double w = 2 * std::numbers::pi * f / fs, c = std::cos(w), s = std::sin(w);
    // Dividing by 40 and not 20 makes A the square root of the amplitude gain, because the peak
    // and shelf formulas apply it twice. For 6 dB, A is about 1.41 and the section reaches A x A,
    // about 2.0.
    const double alpha = s / (2 * q), A = std::pow(10.0, gain_db / 40);
    double b[3], a[3];
    // The first five shapes fill in b here and get their a after the switch. The two shelves have
    // denominators of their own and return from inside it.
    switch (shape) {
        case SectionShape::LowPass: b[0] = (1 - c) / 2, b[1] = 1 - c, b[2] = (1 - c) / 2; break;
        case SectionShape::HighPass: b[0] = (1 + c) / 2, b[1] = -(1 + c), b[2] = (1 + c) / 2; break;
        case SectionShape::BandPass: b[0] = alpha, b[1] = 0, b[2] = -alpha; break;
        case SectionShape::Notch: b[0] = 1, b[1] = -2 * c, b[2] = 1; break;
        case SectionShape::Peaking: b[0] = 1 + alpha * A, b[1] = -2 * c, b[2] = 1 - alpha * A; break;
        // At 0 Hz the b terms sum to 4 x A x A x (1 - c) and the a terms to 4 x (1 - c), so the
        // lows get the full gain A x A. At half the sample rate the ratio is 1.
        case SectionShape::LowShelf:
            b[0] = A * ((A + 1) - (A - 1) * c + 2 * std::sqrt(A) * alpha);
            b[1] = 2 * A * ((A - 1) - (A + 1) * c);
            b[2] = A * ((A + 1) - (A - 1) * c - 2 * std::sqrt(A) * alpha);
            a[0] = (A + 1) + (A - 1) * c + 2 * std::sqrt(A) * alpha;
            a[1] = -2 * ((A - 1) + (A + 1) * c);
            a[2] = (A + 1) + (A - 1) * c - 2 * std::sqrt(A) * alpha;
            // Dividing through by a[0] makes the leading denominator term 1, which is why five
            // numbers are returned and not six.
            return {b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0]};
        // Mirror image of the low shelf: the sign in front of c is flipped throughout, so the full
        // gain lies at the top and 0 Hz passes at 1.
        case SectionShape::HighShelf:
            b[0] = A * ((A + 1) + (A - 1) * c + 2 * std::sqrt(A) * alpha);
            b[1] = -2 * A * ((A - 1) + (A + 1) * c);
            b[2] = A * ((A + 1) + (A - 1) * c - 2 * std::sqrt(A) * alpha);
            a[0] = (A + 1) - (A - 1) * c + 2 * std::sqrt(A) * alpha;
            a[1] = 2 * ((A - 1) - (A + 1) * c);
            a[2] = (A + 1) - (A - 1) * c - 2 * std::sqrt(A) * alpha;
            return {b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0]};
    }
    // A multiplies alpha in the numerator and divides it here. At 0 dB, A is 1, both halves are
    // equal and the section passes the sound unchanged.
    if (shape == SectionShape::Peaking) {
        a[0] = 1 + alpha / A, a[1] = -2 * c, a[2] = 1 - alpha / A;
    } else {
        a[0] = 1 + alpha, a[1] = -2 * c, a[2] = 1 - alpha;
    }
    return {b[0] / a[0], b[1] / a[0], b[2] / a[0], a[1] / a[0], a[2] / a[0]};
}

// The coefficients are doubles and the tolerance is 1e-12, so both sides must start from the same
// inputs. Even a setting rounded to float on one side and not on the other would fail.
void expect_near(const BiquadCoefficients& a, const BiquadCoefficients& b, const std::string& what) {
    EXPECT_NEAR(a.b0, b.b0, 1e-12) << what;
    EXPECT_NEAR(a.b1, b.b1, 1e-12) << what;
    EXPECT_NEAR(a.b2, b.b2, 1e-12) << what;
    EXPECT_NEAR(a.a1, b.a1, 1e-12) << what;
    EXPECT_NEAR(a.a2, b.a2, 1e-12) << what;
}

// The cast is unchecked: pass it only nodes of effects that are built as a BiquadChain. The
// reference is good for as long as the node lives.
const BiquadChain& chain_of(const std::unique_ptr<EffectNode>& n) {
    return static_cast<const BiquadChain&>(*n);
}

TEST(Biquad, DesignsAreTheCookbookSections) {
    const double fixed_q = 1.414 / 2;  // alpha = sin w0 / 1.414
    auto eq = node(doc::Equalizer{.high_pass = true, .low_shelf_db = 4, .band1_db = -3, .band1_q = 2,
                                  .band2_db = 6, .band3_db = 1.5f, .band3_q = 0.3f, .high_shelf_db = -5,
                                  .low_pass = true});
    // Sections stand in signal order: high-pass, low shelf, three bands, high shelf, low-pass.
    // With both switches on, all seven are there. Frequencies not set above, such as 80 Hz for the
    // high-pass, are the defaults.
    const auto& s = chain_of(eq).sections();
    ASSERT_EQ(chain_of(eq).active(), 7u);
    expect_near(s[0].coefficients, cookbook(SectionShape::HighPass, 80, 48000, fixed_q, 0), "high-pass");
    expect_near(s[1].coefficients, cookbook(SectionShape::LowShelf, 120, 48000, fixed_q, 4), "low shelf");
    expect_near(s[2].coefficients, cookbook(SectionShape::Peaking, 300, 48000, 2, -3), "band 1");
    expect_near(s[3].coefficients, cookbook(SectionShape::Peaking, 1500, 48000, 1, 6), "band 2");
    // Q is written as 0.3f because the setting is a float. The double 0.3 differs from it by about
    // 1e-8, far more than the tolerance allows.
    expect_near(s[4].coefficients, cookbook(SectionShape::Peaking, 5000, 48000, 0.3f, 1.5), "band 3");
    expect_near(s[5].coefficients, cookbook(SectionShape::HighShelf, 8000, 48000, fixed_q, -5), "high shelf");
    expect_near(s[6].coefficients, cookbook(SectionShape::LowPass, 16000, 48000, fixed_q, 0), "low-pass");

    struct Case {
        doc::FilterKind kind;
        SectionShape shape;
    };
    for (auto [kind, shape] : {Case{doc::FilterKind::LowPass, SectionShape::LowPass},
                               Case{doc::FilterKind::HighPass, SectionShape::HighPass},
                               Case{doc::FilterKind::BandPass, SectionShape::BandPass},
                               Case{doc::FilterKind::Notch, SectionShape::Notch}}) {
        auto f = node(doc::Filter{.kind = kind, .freq_hz = 2500, .q = 4.5f, .steep = true}, 44100);
        ASSERT_EQ(chain_of(f).active(), 2u);
        expect_near(chain_of(f).sections()[0].coefficients, cookbook(shape, 2500, 44100, 4.5f, 0), "filter");
        // A steep filter is the same section twice in series, not two different designs.
        EXPECT_EQ(chain_of(f).sections()[0].coefficients, chain_of(f).sections()[1].coefficients);
    }
    auto dc = node(doc::RemoveDc{.cutoff_hz = 12});
    expect_near(chain_of(dc).sections()[0].coefficients, cookbook(SectionShape::HighPass, 12, 48000, 0.707, 0), "dc");
    // A low-pass at 24 kHz is designed at 0.49 x 44,100 Hz.
    auto top = node(doc::Equalizer{.low_pass = true, .low_pass_hz = 24000}, 44100);
    // With the high-pass off, the later sections move up one place and the low-pass is at index 5
    // instead of 6. Its design frequency is 0.49 x 44,100 = 21,609 Hz.
    expect_near(chain_of(top).sections()[5].coefficients,
                cookbook(SectionShape::LowPass, 21609, 44100, 0.707, 0), "limited low-pass");
    auto graphic = node(doc::GraphicEq{.b1k = 5});
    expect_near(chain_of(graphic).sections()[5].coefficients, cookbook(SectionShape::Peaking, 1000, 48000, 1.41, 5),
                "graphic 1k");
}

TEST(Biquad, SectionCounts) {
    struct Case {
        const char* what;
        AudioEffect effect;
        float rate;
        size_t active;
    };
    // A section that the sample rate leaves no room for is dropped, not moved: at 32 kHz the 16
    // kHz band lies at half the rate, and at 1 kHz eight of the twenty requested hum notches
    // remain.
    const Case cases[] = {
        {"graphic at 48 kHz", doc::GraphicEq{}, 48000, 10},
        {"graphic at 32 kHz drops 16 kHz", doc::GraphicEq{}, 32000, 9},
        {"equalizer, switches off", doc::Equalizer{}, 48000, 5},
        {"equalizer, switches on", doc::Equalizer{.high_pass = true, .low_pass = true}, 48000, 7},
        {"hum at 1 kHz: 50 to 400 Hz", doc::HumRemoval{.harmonics = 20}, 1000, 8},
        {"filter", doc::Filter{}, 48000, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(chain_of(node(c.effect, c.rate)).active(), c.active) << c.what;

    // The mains setting snaps to 50 or 60 Hz, and the halfway value 55 goes to 60.
    for (auto [mains, fundamental] : {std::pair{54.9f, 50.0}, std::pair{55.0f, 60.0}}) {
        auto hum = node(doc::HumRemoval{.mains_hz = mains, .harmonics = 3, .q = 30});
        // Notch k sits at k + 1 times the fundamental, so 50 Hz gives 50, 100 and 150 Hz.
        for (int k = 0; k < 3; ++k)
            expect_near(chain_of(hum).sections()[k].coefficients,
                        cookbook(SectionShape::Notch, (k + 1) * fundamental, 48000, 30, 0), "hum");
    }
}

// Turning the high-pass on shifts the designs along by one place but leaves the filter memory
// where it was. The state that the low shelf built up in slot 0 is therefore taken over by the
// high-pass.
TEST(Biquad, SwitchingTheHighPassKeepsStatesByPosition) {
    auto eq = node(doc::Equalizer{.low_shelf_db = 3});
    Channels ch{sine(200, 48000, 256)};
    run(*eq, ch);
    // This must be a copy. A reference would show the sections after the change, and the
    // comparisons below would compare them with themselves.
    const auto before = chain_of(eq).sections();
    EXPECT_TRUE(eq->set_param(0, 1.0f));
    const auto& after = chain_of(eq).sections();
    EXPECT_EQ(chain_of(eq).active(), 6u);
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i].state, before[i].state);
    EXPECT_EQ(after[1].coefficients, before[0].coefficients);  // the shelf moved down one place
    eq->reset();
    // A reset clears the memory of the sections but keeps their design, so the high-pass stays on
    // and the shelf stays at index 1.
    for (const auto& s : chain_of(eq).sections()) EXPECT_EQ(s.state, (BiquadStage{}.state));
    EXPECT_EQ(chain_of(eq).sections()[1].coefficients, before[0].coefficients);
}

TEST(Biquad, BandPassPeaksAtUnityAndAgreesWithSox) {
    for (float q : {0.3f, 1.0f, 12.0f}) {
        auto bp = node(doc::Filter{.kind = doc::FilterKind::BandPass, .freq_hz = 1000, .q = q});
        Channels ch{sine(1000, 48000, 48000)};
        run(*bp, ch);
        // At the centre frequency the band-pass passes the half-scale sine at full level for each
        // Q, so the RMS is 0.5 / sqrt(2), about 0.354. The first half second is skipped to let the
        // filter settle.
        EXPECT_NEAR(testing::rms(ch[0], 24000, 48000), 0.5 / std::sqrt(2.0), 1e-3) << q;
    }
    // Every design runs sample by sample as sox's biquad does with the same coefficients.
    const std::vector<float> input = [] {
        // A low and a high tone together exercise both ends of the spectrum. Their amplitudes add
        // up to at most 0.5, which leaves headroom.
        auto x = sine(440, 48000, 4800, 0.3);
        auto y = sine(7000, 48000, 4800, 0.2);
        for (size_t i = 0; i < x.size(); ++i) x[i] += y[i];
        return x;
    }();
    const AudioEffect designs[] = {doc::Filter{.kind = doc::FilterKind::LowPass, .freq_hz = 2000, .q = 0.9f},
                                   doc::Equalizer{.band2_db = 9}, doc::RemoveDc{.cutoff_hz = 30},
                                   doc::Filter{.kind = doc::FilterKind::Notch, .freq_hz = 440, .q = 3}};
    for (const AudioEffect& design : designs) {
        auto n = node(design);
        const auto& first = chain_of(n).sections()[chain_of(n).active() > 3 ? 3 : 0].coefficients;
        // A bare stage with cleared memory is run here instead of the node, so the comparison
        // covers the sample recursion alone.
        BiquadStage stage{{}, first};
        std::vector<float> ours = input;
        stage.run(ours, 0, 0, ours.size());
        // Seventeen significant digits carry a double through text without loss. The fourth number
        // is a fixed 1 because the coefficients are already divided by a0.
        const auto sox = testing::sox_raw(input, 48000, 1,
                                          fmt::format("biquad {:.17g} {:.17g} {:.17g} 1 {:.17g} {:.17g}", first.b0,
                                                      first.b1, first.b2, first.a1, first.a2));
        // The lengths are asserted first, since the loop below indexes both buffers by the length
        // of one.
        ASSERT_EQ(sox.size(), ours.size());
        for (size_t i = 0; i < ours.size(); ++i) ASSERT_NEAR(ours[i], sox[i], 1e-6) << i;
    }
}

// ---- gain, invert, channel mixer, distortion ----------------------------------------------------

TEST(BasicEffects, GainRampsOverEachCall) {
    auto gain = node(doc::Gain{});
    // The node was built at 0 dB, so the next call must travel from a factor of 1 to about 0.501.
    // Over four frames that gives 0.875, 0.751, 0.626 and 0.501, with the target reached on the
    // last frame.
    gain->set_param(0, -6.0f);
    Channels ch(2, std::vector<float>(4, 1.0f));
    run(*gain, ch);
    const float b = std::pow(10.0f, -6.0f / 20.0f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(ch[1][i], 1.0f + (i + 1) * (b - 1.0f) / 4.0f);
    Channels again(1, std::vector<float>(3, 1.0f));
    run(*gain, again);
    // The ramp belongs to the first call after the change. The second call is flat at the new gain
    // from its first frame.
    EXPECT_EQ(again[0], std::vector<float>(3, b));
    // Built at -96 dB: no ramp. A reset after set_param skips the ramp.
    auto quiet = node(doc::Gain{.db = -96});
    Channels one(1, std::vector<float>(2, 1.0f));
    run(*quiet, one);
    EXPECT_FLOAT_EQ(one[0][0], std::pow(10.0f, -96.0f / 20.0f));
    quiet->set_param(0, 0.0f);
    quiet->reset();
    one.assign(1, std::vector<float>(2, 1.0f));
    run(*quiet, one);
    EXPECT_EQ(one[0][0], 1.0f);
}

TEST(BasicEffects, AgreeWithSox) {
    const auto left = sine(300, 48000, 2048, 0.4);
    const auto right = sine(1100, 48000, 2048, 0.3);
    const auto stereo = testing::interleave({left, right});
    struct Case {
        const char* what;
        AudioEffect effect;
        const char* sox;
    };
    // Each word after remix describes one output channel, so the mono case writes the same
    // half-and-half sum to both. A ChannelMixer with no mode given does the same.
    const Case cases[] = {
        {"gain", doc::Gain{.db = -7.5f}, "vol -7.5dB"},
        {"invert", doc::Invert{}, "vol -1"},
        {"mix to mono", doc::ChannelMixer{}, "remix 1v0.5,2v0.5 1v0.5,2v0.5"},
        {"swap", doc::ChannelMixer{.mode = doc::ChannelMixMode::Swap}, "remix 2 1"},
        {"left only", doc::ChannelMixer{.mode = doc::ChannelMixMode::LeftOnly}, "remix 1 1"},
    };
    for (const Case& c : cases) {
        auto n = node(c.effect);
        Channels ch{left, right};
        run(*n, ch);
        const auto sox = testing::sox_raw(stereo, 48000, 2, c.sox);
        const auto ours = testing::interleave(ch);
        ASSERT_EQ(sox.size(), ours.size()) << c.what;
        for (size_t i = 0; i < ours.size(); ++i) ASSERT_NEAR(ours[i], sox[i], 1e-6) << c.what << " " << i;
    }
}

TEST(BasicEffects, SwitchesCountsAndChoicesChangedWhilePlayingCrossfade) {
    // A tone on the left and its negative on the right, through the node in 256-frame calls; the
    // change comes between two calls. Over the first frames after it the sound's differences (of
    // the first order, or the second where the new sound swells on its own, as a phaser's
    // resonance does) stay within a fifth of the largest just before and in the 20 ms after.
    struct Case {
        const char* name;
        AudioEffect effect;
        size_t param;
        float value;
        double hz = 200.0;
        int order = 1;
    };
    // The second difference is used for the phaser because its new setting makes the sound grow by
    // itself, which would hide a jump in the first difference.
    const std::vector<Case> cases{
        {"invert off", doc::Invert{.on = true}, 0, 0.0f},
        {"channel mixer swap to left only", doc::ChannelMixer{.mode = doc::ChannelMixMode::Swap}, 0, 2.0f},
        {"phaser 2 to 12 stages", doc::Phaser{.rate_hz = 0.5f, .stages = 2, .feedback = 0.5f, .mix = 1.0f}, 1, 12.0f,
         1500.0, 2},
    };
    const size_t frames = 48000 / 2;
    // This has to be a multiple of the block size, 256. The loop compares its position with it
    // exactly, and for another value set_param would not be called.
    const size_t change = 256 * 40;
    for (const Case& c : cases) {
        auto n = node(c.effect);
        std::vector<float> left = sine(c.hz, 48000, frames);
        // Opposite sides make the mixer change audible: under swap the left output carries the
        // negated tone, under left only the tone itself. Without a crossfade the waveform would
        // leap between the two.
        std::vector<float> right = left;
        for (float& x : right) x = -x;
        Channels ch{left, right};
        for (size_t at = 0; at < frames; at += 256) {
            if (at == change) {
                ASSERT_TRUE(n->set_param(c.param, c.value)) << c.name;
            }
            n->process(ch, at, std::min(at + 256, frames));
        }
        // The largest difference ending at frames from .. to - 1.
        auto largest = [&](size_t from, size_t to) {
            // Looks back up to two frames, so from must be at least 2. Starting at from also
            // counts the step across the change itself.
            float d = 0.0f;
            for (const auto& x : ch)
                for (size_t i = from; i < to; ++i)
                    d = std::max(d, std::fabs(c.order == 1 ? x[i] - x[i - 1] : x[i] - 2 * x[i - 1] + x[i - 2]));
            return d;
        };
        // The reference takes 64 frames before the change and frames 64 to 960 after it, leaving
        // out the 64 frames under test so that a jump there cannot raise its own limit.
        const float around = std::max(largest(change - 64, change), largest(change + 64, change + 960));
        // Silence would pass the comparison below as 0 <= 0, so a sound must be present first.
        ASSERT_GT(around, 1e-4f) << c.name << ": the fixture makes no sound";
        EXPECT_LE(largest(change, change + 64), 1.2f * around) << c.name;
    }
}

TEST(BasicEffects, InvertDistortionAndChannelMixerEdges) {
    const auto x = sine(440, 48000, 512, 0.9);
    auto off = node(doc::Invert{.on = false});
    Channels ch{x};
    run(*off, ch);
    EXPECT_EQ(ch[0], x);

    auto dry = node(doc::Distortion{.mix = 0});
    ch = {x};
    run(*dry, ch);
    EXPECT_EQ(ch[0], x);
    // Drive 0: full scale becomes 0.7 before the tone filter, which a constant input passes.
    auto soft = node(doc::Distortion{.drive_db = 0, .tone_hz = 20000});
    // A constant input takes the tone filter out of the picture once it has settled, hence 2,000
    // frames of which just the last is checked.
    ch = {std::vector<float>(2000, 1.0f)};
    run(*soft, ch);
    EXPECT_NEAR(ch[0].back(), 0.7f, 1e-6);

    auto swap = node(doc::ChannelMixer{.mode = doc::ChannelMixMode::Swap});
    ch = {x, sine(100, 48000, 512)};
    // Copied before the run because the mixer works in place. Swapping twice must give back
    // exactly this.
    const Channels original = ch;
    run(*swap, ch);
    run(*swap, ch);
    EXPECT_EQ(ch, original);
    // Width 0 and the default mono mix must agree to the last bit, not merely closely.
    auto narrow = node(doc::ChannelMixer{.mode = doc::ChannelMixMode::Width, .width = 0});
    auto mono = node(doc::ChannelMixer{});
    Channels a = original, b = original;
    run(*narrow, a);
    run(*mono, b);
    EXPECT_EQ(a, b);
    // With a single channel there is nothing to mix, and the sound passes unchanged.
    Channels single{x};
    run(*mono, single);
    EXPECT_EQ(single[0], x);
}

TEST(EffectChain, SettingChangesGlideInsteadOfJumping) {
    // A 1 kHz sine at half scale moves by at most 0.065 from one sample to the next; a change of
    // setting mid-stream must not add a step of its own: no step in the 100 ms after the change is
    // larger than what the effect gives before or after it.
    struct Case {
        const char* name;
        AudioEffect effect;
        size_t index;
        float value;
    };
    // Each case names a setting by its index in the effect and takes it across a large part of its
    // range, which would give a clear step if it were applied at once.
    const Case cases[] = {
        {"low-pass cutoff", doc::Filter{.kind = doc::FilterKind::LowPass, .freq_hz = 200}, 1, 8000.0f},
        {"equalizer band", doc::Equalizer{.band2_hz = 1000, .band2_db = -24}, 8, 0.0f},
        {"echo time", doc::Echo{.delay_ms = 100, .feedback = 0, .mix = 0.5f}, 0, 313.0f},
        {"echo mix", doc::Echo{.delay_ms = 100, .feedback = 0.5f, .mix = 0}, 2, 1.0f},
        {"distortion drive", doc::Distortion{.drive_db = 0, .tone_hz = 20000, .mix = 1}, 0, 40.0f},
        {"distortion mix", doc::Distortion{.drive_db = 30, .tone_hz = 3000, .mix = 0}, 2, 1.0f},
        {"distortion tone", doc::Distortion{.drive_db = 20, .tone_hz = 200, .mix = 1}, 1, 20000.0f},
        {"chorus mix", doc::Chorus{.rate_hz = 1, .depth = 0.5f, .voices = 3, .mix = 0}, 3, 1.0f},
        {"chorus depth", doc::Chorus{.rate_hz = 1, .depth = 0, .voices = 3, .mix = 1}, 1, 1.0f},
        {"flanger feedback", doc::Flanger{.rate_hz = 0.5f, .depth = 0.5f, .feedback = 0, .mix = 1}, 2, 0.95f},
        {"flanger mix", doc::Flanger{.rate_hz = 0.5f, .depth = 0.5f, .feedback = 0.5f, .mix = 0}, 3, 1.0f},
        {"phaser mix", doc::Phaser{.rate_hz = 0.5f, .stages = 6, .feedback = 0.5f, .mix = 0}, 3, 1.0f},
        {"phaser feedback", doc::Phaser{.rate_hz = 0.5f, .stages = 6, .feedback = 0, .mix = 1}, 2, 0.95f},
        {"reverb wet", doc::Reverb{.room = 0.5f, .wet = 0, .dry = 1}, 4, 1.0f},
        {"reverb dry", doc::Reverb{.room = 0.5f, .wet = 0.3f, .dry = 1}, 5, 0.0f},
        {"reverb room", doc::Reverb{.room = 0, .wet = 1, .dry = 0}, 0, 1.0f},
        {"reverb pre-delay", doc::Reverb{.room = 0.5f, .predelay_ms = 0, .wet = 1, .dry = 0}, 2, 200.0f},
        {"compressor threshold", doc::Compressor{.threshold_db = 0, .ratio = 20}, 0, -40.0f},
        {"compressor make-up", doc::Compressor{.threshold_db = -20, .ratio = 4, .makeup_db = 0}, 5, 24.0f},
        {"limiter ceiling", doc::Limiter{.ceiling_db = 0, .input_db = 0}, 0, -24.0f},
        {"limiter input", doc::Limiter{.ceiling_db = 0, .input_db = -24}, 1, 0.0f},
        {"gate floor", doc::Gate{.threshold_db = 0, .attack_ms = 0.1f, .release_ms = 0.1f, .reduction_db = -96}, 3, 0.0f},
        {"de-esser frequency", doc::DeEsser{.freq_hz = 16000, .threshold_db = -60, .max_reduction_db = 24}, 0, 2000.0f},
        {"de-esser threshold", doc::DeEsser{.freq_hz = 2000, .threshold_db = 0, .max_reduction_db = 24}, 1, -60.0f},
        {"invert", doc::Invert{.on = false}, 0, 1.0f},
    };
    // Reads the frame before from, so from must be at least 1. Because it does, the step from the
    // last old frame to the first new one is included.
    const auto largest_step = [](const std::vector<float>& x, size_t from, size_t to) {
        float jump = 0.0f;
        for (size_t i = from; i < to; ++i) jump = std::max(jump, std::fabs(x[i] - x[i - 1]));
        return jump;
    };
    for (const Case& c : cases) {
        auto n = node(c.effect, 48000, 1);
        Channels ch{sine(1000, 48000, 192000, 0.5)};
        // The change comes at a crest of the sine, where a jump in level shows most.
        constexpr size_t kChange = 96012;
        // 96,012 frames are 2,000.25 periods of 48 frames, which puts the change on a crest. The
        // two seconds before it let delays and envelopes fill up.
        n->process(ch, 0, kChange);
        ASSERT_TRUE(n->set_param(c.index, c.value)) << c.name;
        // The rest goes through in blocks of 512, so a glide has to continue across calls and
        // cannot count on one long buffer.
        for (size_t at = kChange; at < 192000; at += 512) n->process(ch, at, std::min<size_t>(at + 512, 192000));
        // Both reference windows keep away from transitions: one second after the start and, for
        // the second, about one second after the change.
        const float before = largest_step(ch[0], 48000, 96000);
        const float after = largest_step(ch[0], 144000, 192000);
        // For an untouched sine the limit is about 0.065 x 1.25 + 0.005 = 0.087, while an instant
        // inversion at the crest would step by 1.0.
        const float around = largest_step(ch[0], kChange, kChange + 4800);
        // A filter swept that fast rings a little on its way (a fifth at most); a jump is many times more.
        EXPECT_LE(around, std::max(before, after) * 1.25f + 0.005f)
            << c.name << ": before " << before << ", after " << after;
    }
}

TEST(EffectChain, ChannelMixerModesCrossfade) {
    // Left and right in opposite phase: from left only to right only the right side turns over,
    // a full-scale jump unless the two modes are crossfaded.
    auto n = node(doc::ChannelMixer{.mode = doc::ChannelMixMode::LeftOnly}, 48000, 2);
    Channels ch{sine(1000, 48000, 96000, 0.5), sine(1000, 48000, 96000, -0.5)};
    // 48,012 frames are 1,000.25 periods of 48, so the change again meets the sine at its crest.
    constexpr size_t kChange = 48012;
    n->process(ch, 0, kChange);
    ASSERT_TRUE(n->set_param(0, static_cast<float>(doc::ChannelMixMode::RightOnly)));
    for (size_t at = kChange; at < 96000; at += 512) n->process(ch, at, std::min<size_t>(at + 512, 96000));
    float before = 0.0f, around = 0.0f;
    // Starts at frame 1,000 to keep the beginning of the sound out of the reference.
    for (size_t i = 1000; i < kChange; ++i) before = std::max(before, std::fabs(ch[1][i] - ch[1][i - 1]));
    for (size_t i = kChange; i < kChange + 4800; ++i) around = std::max(around, std::fabs(ch[1][i] - ch[1][i - 1]));
    EXPECT_LE(around, before * 1.25f);
    // Long after the change both outputs carry the same channel, so they must be exactly equal.
    EXPECT_EQ(ch[1][90000], ch[0][90000]) << "then right only";
}

// ---- dynamics -----------------------------------------------------------------------------------

TEST(Dynamics, LimiterHoldsItsCeilingWithLookAhead) {
    // The look-ahead is 5 ms, cut to whole frames: 240 at 48 kHz, and 220 from 220.5 at 44.1 kHz.
    EXPECT_EQ(node(doc::Limiter{})->latency(), 240u);
    EXPECT_EQ(node(doc::Limiter{}, 44100)->latency(), 220u);
    auto limiter = node(doc::Limiter{});
    Channels ch = impulse(2, 600);
    run(*limiter, ch);
    const float ceiling = std::pow(10.0f, -1.0f / 20.0f);
    // The impulse comes out 240 frames late and already reduced to the ceiling, about 0.891.
    // Nothing else may appear around it.
    EXPECT_NEAR(std::fabs(ch[0][240]), ceiling, 1e-6);
    for (size_t i = 0; i < 600; ++i)
        if (i != 240) { EXPECT_EQ(ch[0][i], 0.0f) << i; }
    // Loud, fast-changing material with a boost: never above the ceiling.
    auto boosted = node(doc::Limiter{.ceiling_db = -6, .input_db = 18, .release_ms = 1});
    Channels loud{sine(3000, 48000, 9600, 1.0), sine(50, 48000, 9600, 1.0)};
    // Spikes on the left alone: after the 18 dB boost they reach about 32, against a ceiling of
    // about 0.5.
    for (size_t i = 0; i < 9600; i += 700) loud[0][i] = 4.0f;
    // Splitting at 5,000 makes the look-ahead carry sound and gain over from one call to the next.
    boosted->process(loud, 0, 5000);
    boosted->process(loud, 5000, 9600);
    const float c6 = std::pow(10.0f, -6.0f / 20.0f);
    for (const auto& channel : loud)
        for (float v : channel) ASSERT_LE(std::fabs(v), c6);
}

// The true peak of interleaved stereo as ffmpeg's loudness meter reads it, in dBFS.
double ffmpeg_true_peak(const std::vector<float>& interleaved, int rate, const std::string& name) {
    // The scratch files are named after the measurement, so different measurements need different
    // names to keep their files apart.
    const auto raw = testing::scratch(name + ".f32");
    const auto log = testing::scratch(name + ".log");
    testing::write_raw(raw, interleaved);
    const int status = std::system(fmt::format("ffmpeg -nostats -hide_banner -f f32le -ar {} -ac 2 -i {} -af "
                                               "ebur128=peak=true -f null - 2> {}",
                                               rate, testing::q(raw), testing::q(log))
                                       .c_str());
    // Fatal assertions need a function returning void, so failures are only recorded here and the
    // function carries on.
    EXPECT_EQ(status, 0) << "ffmpeg could not measure " << name;
    std::ifstream in(log);
    std::string line, last;
    // Later matches replace earlier ones, leaving the last peak line in the log.
    while (std::getline(in, line))
        if (line.find("Peak:") != std::string::npos) last = line;
    EXPECT_FALSE(last.empty()) << "ffmpeg printed no true peak for " << name;
    // The 5 skips the text "Peak:", and stod then ignores blanks and stops at the unit. Without a
    // reading the result is 0.0, which is above the caller's limit of -0.8 and fails there too.
    return last.empty() ? 0.0 : std::stod(last.substr(last.find("Peak:") + 5));
}

TEST(Dynamics, LimiterCeilingHoldsAsATruePeak) {
    // A quarter-rate sine sampled between its crests (samples at 0.707 of a full-scale true peak)
    // and loud noise: at -1 dB, what a converter draws stays within 0.2 dB of the ceiling.
    constexpr int kRate = 44100;
    Channels crests{sine(11025, kRate, 3 * kRate, 1.0, std::numbers::pi / 4),
                    sine(11025, kRate, 3 * kRate, 1.0, std::numbers::pi / 4)};
    Channels noise(2, std::vector<float>(3 * kRate));
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (auto& c : noise)
        for (float& v : c) {
            // The multiplication wraps at 32 bits, which is well defined for unsigned numbers. The
            // upper 24 bits fit a float exactly and map to -1 up to just below 1.
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float>(seed >> 8) / static_cast<float>(1 << 24) * 2.0f - 1.0f;
        }
    struct Case {
        const char* name;
        Channels ch;
        float input_db;
    };
    // The case is taken by value because the limiter overwrites its channels.
    for (Case c : {Case{"crests", crests, 3.0f}, Case{"noise", noise, 12.0f}}) {
        // For the crests, 3 dB of input lifts the samples from 0.707 to about 1.0 while the curve
        // between them reaches 1.41. A limiter that looked at samples alone would let that
        // through.
        auto limiter = node(doc::Limiter{.ceiling_db = -1, .input_db = c.input_db, .release_ms = 100}, kRate);
        run(*limiter, c.ch);
        EXPECT_LE(ffmpeg_true_peak(testing::interleave(c.ch), kRate, std::string("limited-") + c.name), -1.0 + 0.2)
            << c.name;
    }
}

TEST(Dynamics, CompressorFollowsItsStaticCurve) {
    for (float knee : {0.0f, 6.0f}) {
        const float threshold = -20, ratio = 4;
        // Gain change in dB for each dB above the threshold: a ratio of 4 gives -0.75, so 10 dB
        // over is turned down by 7.5 dB.
        const float slope = 1 / ratio - 1;
        auto compressor = node(doc::Compressor{threshold, ratio, 0.1f, 1.0f, knee, 0});
        for (float level_db : {-40.0f, -26.0f, -22.0f, -20.0f, -18.0f, -10.0f, -3.0f}) {
            // A square wave holds its peak on every frame, so the envelope settles on the level.
            const float a = std::pow(10.0f, level_db / 20.0f);
            // The same compressor serves all the levels and starts from the state the last one
            // left. It has 100 ms to settle, and just the final frame is read.
            Channels ch(1, std::vector<float>(4800));
            for (size_t i = 0; i < ch[0].size(); ++i) ch[0][i] = (i / 24) % 2 ? a : -a;
            run(*compressor, ch);
            const float out_db = 20 * std::log10(std::fabs(ch[0].back()));
            // The level relative to the threshold selects the branch. With a 6 dB knee and -18 dB
            // in, v is 2 and the bend gives 5 x 5 x -0.75 / 12 = -1.56 dB. With no knee the middle
            // branch is skipped, which also avoids dividing by zero.
            const float v = level_db - threshold;
            float expected = 0;
            if (2 * v < -knee) expected = 0;
            else if (knee > 0 && knee >= 2 * std::fabs(v)) expected = (v + knee / 2) * (v + knee / 2) * slope / (2 * knee);
            else expected = v * slope;
            EXPECT_NEAR(out_db - level_db, expected, 0.01) << "knee " << knee << " at " << level_db;
        }
    }
    // Silence settles at the make-up gain.
    auto makeup = node(doc::Compressor{.makeup_db = 6});
    Channels silence(1, std::vector<float>(96000, 0.0f));
    run(*makeup, silence);
    // Silence cannot show a gain, so one tiny sample is sent through and divided by its own size.
    // It is far below the threshold and leaves the make-up of about 2.0 alone.
    Channels probe(1, std::vector<float>(1, 1e-9f));
    run(*makeup, probe);
    EXPECT_NEAR(probe[0][0] / 1e-9f, std::pow(10.0f, 6.0f / 20.0f), 1e-3);
}

TEST(Dynamics, GateDeEsserAndLeveler) {
    auto gate = node(doc::Gate{.release_ms = 1, .reduction_db = -96});
    // 1e-4 is -80 dB, low enough to keep the gate shut. The last frame must show the full 96 dB of
    // reduction.
    Channels quiet(1, std::vector<float>(48000, 1e-4f));
    run(*gate, quiet);
    EXPECT_NEAR(quiet[0].back() / 1e-4f, std::pow(10.0f, -96.0f / 20.0f), 1e-6);

    auto de_esser = node(doc::DeEsser{});
    const auto low = sine(200, 48000, 9600, 0.9);
    Channels ch{low};
    run(*de_esser, ch);
    // A 200 Hz tone holds nothing for the de-esser to act on, so even at high level it must pass
    // almost unchanged.
    for (size_t i = 0; i < low.size(); ++i) ASSERT_NEAR(ch[0][i], low[i], 1e-3);

    auto leveler = node(doc::Leveler{});
    // A tone at -60 dB is left as faint as it came: the leveler does not pull it up towards its
    // target.
    Channels faint{sine(440, 48000, 96000, 0.001)};
    const auto before = faint[0];
    run(*leveler, faint);
    EXPECT_NEAR(testing::rms(faint[0], 48000, 96000), testing::rms(before, 48000, 96000), 1e-6);
    auto cut = node(doc::Leveler{.target_db = -40, .response_ms = 50});
    Channels loud{sine(440, 48000, 96000, 1.0)};
    run(*cut, loud);
    // The result is divided by the RMS of the input sine, so it is the gain applied. Reaching -40
    // dB would take about 37 dB of cut, but the reduction stops at 24.
    EXPECT_NEAR(20 * std::log10(testing::rms(loud[0], 48000, 96000) / std::sqrt(0.5)), -24.0, 0.5);
}

// ---- delay, modulation, reverb --------------------------------------------------------------------

TEST(TimeEffects, EchoImpulsesLandOnTheirDelay) {
    auto echo = node(doc::Echo{});
    // The default delay of 350 ms is 16,800 frames, so this length has room for the dry impulse
    // and three repeats: 0.65, then 0.35, 0.14 and 0.056.
    Channels ch = impulse(1, 16800 * 4);
    run(*echo, ch);
    EXPECT_FLOAT_EQ(ch[0][0], 1 - 0.35f);
    EXPECT_FLOAT_EQ(ch[0][16800], 0.35f);
    EXPECT_FLOAT_EQ(ch[0][33600], 0.35f * 0.4f);
    EXPECT_FLOAT_EQ(ch[0][50400], 0.35f * 0.4f * 0.4f);
    // The frames on either side are exactly zero, so the repeat is not smeared across neighbouring
    // frames.
    EXPECT_EQ(ch[0][16799], 0.0f);
    EXPECT_EQ(ch[0][16801], 0.0f);

    auto ping = node(doc::Echo{.delay_ms = 10, .feedback = 0.5f, .mix = 1, .ping_pong = true});
    Channels lr = impulse(2, 2000);
    // Only the left channel is fed, so that the alternation shows: left at 480, right at 960, left
    // at 1,440, halving each time with the feedback of 0.5.
    lr[1][0] = 0.0f;
    run(*ping, lr);
    EXPECT_FLOAT_EQ(lr[0][480], 0.5f);
    EXPECT_FLOAT_EQ(lr[1][960], 0.25f);
    EXPECT_FLOAT_EQ(lr[0][1440], 0.125f);
    EXPECT_EQ(lr[1][480], 0.0f);
    // With three channels ping-pong is the normal echo.
    auto three = node(doc::Echo{.delay_ms = 10, .feedback = 0.5f, .mix = 1, .ping_pong = true}, 48000, 3);
    Channels t = impulse(3, 1000);
    run(*three, t);
    EXPECT_FLOAT_EQ(t[1][480], 1.0f);
    EXPECT_FLOAT_EQ(t[2][960], 0.5f);
}

TEST(TimeEffects, ModulatedDelaysAtZeroDepth) {
    // Depth 0: chorus 20 ms and flanger 1 ms, each less the sample just written.
    struct Case {
        AudioEffect effect;
        size_t delay;
        float dry;
    };
    for (const Case& c : {Case{doc::Chorus{.depth = 0, .voices = 2, .mix = 1}, 959, 0.5f},
                          Case{doc::Flanger{.depth = 0, .feedback = 0, .mix = 1}, 47, 0.5f}}) {
        auto n = node(c.effect);
        Channels ch = impulse(1, 2000);
        run(*n, ch);
        EXPECT_FLOAT_EQ(ch[0][0], c.dry);
        // At depth 0 the two chorus voices fall on the same frame and add up to 1. The frame
        // before must be empty, which pins the delay exactly.
        EXPECT_NEAR(ch[0][c.delay], 1.0f, 1e-5);
        EXPECT_NEAR(ch[0][c.delay - 1], 0.0f, 1e-5);
    }
    auto inverted = node(doc::Flanger{.depth = 0, .feedback = -0.5f, .mix = 1});
    Channels ch = impulse(1, 200);
    run(*inverted, ch);
    // Frame 95 is 47 + 48: the first repeat comes at 47, and going round again takes the full 48
    // frames.
    EXPECT_NEAR(ch[0][95], -0.5f, 1e-5);  // the echo of the echo, fed back inverted
}

// The phaser's output depends on where the calls are cut, so the same sound in other block sizes
// is not bit-identical. The two versions agree over the first 8 frames, up to the cut, and differ
// after it.
TEST(TimeEffects, PhaserRestartsItsGridEachCall) {
    auto whole = node(doc::Phaser{.stages = 1});
    auto split = node(doc::Phaser{.stages = 1});
    const auto x = sine(500, 48000, 64);
    Channels a{x}, b{x};
    whole->process(a, 0, 64);
    split->process(b, 0, 8);
    split->process(b, 8, 64);
    EXPECT_NE(a[0], b[0]);
    EXPECT_EQ(std::vector<float>(a[0].begin(), a[0].begin() + 8), std::vector<float>(b[0].begin(), b[0].begin() + 8));
}

TEST(TimeEffects, ReverbDecaysSixtyDecibelsInItsTime) {
    for (float room : {0.0f, 0.5f}) {
        const float rate = 48000;
        auto reverb = node(doc::Reverb{.room = room, .damping = 0, .predelay_ms = 0, .wet = 1, .dry = 0}, rate, 1);
        // The expected decay time is 0.3 s for room 0 and 2.3 s for room 0.5. The buffer runs half
        // a second longer.
        const double t60 = 4 * room + 0.3;
        Channels ch = impulse(1, static_cast<size_t>(rate * (t60 + 0.5)));
        run(*reverb, ch);
        // Energy decay: the level of 20 ms windows from 0.1 s on, fitted by a line.
        std::vector<std::pair<double, double>> points;
        // Stops at 80% of the decay time, before the tail gets very faint. For room 0 that leaves
        // six windows, starting at frames 4,800 to 9,600.
        for (size_t at = 4800; at + 960 < static_cast<size_t>(rate * t60 * 0.8); at += 960)
            points.emplace_back(at / rate, 20 * std::log10(testing::rms(ch[0], at, at + 960)));
        // Sums for a least-squares line of level against time. Its slope is in dB per second, so
        // -60 / slope is the time to fall 60 dB: -200 dB per second gives 0.3 s.
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (auto [x, y] : points) sx += x, sy += y, sxx += x * x, sxy += x * y;
        const double n = points.size();
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        EXPECT_NEAR(-60 / slope, t60, 0.1 * t60) << room;
    }
    // Mono writes one channel; four channels keep the last two; wet 0 and dry 1 is the input.
    auto plain = node(doc::Reverb{.wet = 0, .dry = 1}, 48000, 4);
    Channels four(4, sine(300, 48000, 4800));
    const Channels original = four;
    run(*plain, four);
    EXPECT_EQ(four, original);
    auto wide = node(doc::Reverb{}, 48000, 4);
    // The buffer still holds the original, since the fully dry reverb before it changed nothing.
    // That makes the comparison with the original valid for this run too.
    run(*wide, four);
    EXPECT_NE(four[0], original[0]);
    EXPECT_EQ(four[2], original[2]);
    EXPECT_EQ(four[3], original[3]);
}

// ---- pitch shift ----------------------------------------------------------------------------------

TEST(PitchShift, TransposesWithItsReportedDelay) {
    auto shift = node(doc::PitchShift{.semitones = 12}, 48000, 1);
    const size_t latency = shift->latency();
    EXPECT_GT(latency, 0u);
    Channels ch{sine(440, 48000, 48000)};
    // Blocks of 2,500 frames, as 1,024 + 1,024 + 452 inside.
    for (size_t at = 0; at < 48000; at += 2500) shift->process(ch, at, std::min<size_t>(at + 2500, 48000));
    // Twelve semitones double the frequency, and the reading may be off by 0.5%, or 4.4 Hz.
    // Measuring starts 100 ms after the reported latency to skip the onset.
    EXPECT_NEAR(testing::measured_hz(ch[0], 48000, latency + 4800, 48000), 880, 880 * 0.005);
    // The start of the output must be exact silence, for no longer than the reported latency.
    for (size_t i = 0; i < std::min<size_t>(latency, 512); ++i) ASSERT_EQ(ch[0][i], 0.0f);

    // Built for two channels and given one: the sound passes.
    auto stereo = node(doc::PitchShift{.semitones = 5}, 48000, 2);
    // Fewer channels than the node was built for is not an error: the buffer must come back bit
    // for bit, without even a delay.
    Channels one{sine(440, 48000, 4096)};
    const auto x = one[0];
    run(*stereo, one);
    EXPECT_EQ(one[0], x);
}

}  // namespace
}  // namespace audio::effects
