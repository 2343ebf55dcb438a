#include "audio/stretch/stretch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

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

// A sound made in the background: read while it grows (never past made()), it ends sample for
// sample what stretching it at once gives, and its edge only moves forward.
TEST(TimeStretch, PitchRatiosAreNearFractionsOfSmallDenominators) {
    // A fraction of a small denominator keeps the resampler's tables small; the pitch stays within
    // a fifth of a cent. 12 log2(1.5), the pitch of a clip played at 1.5x, is a fifth.
    for (const float semitones : {0.0f, 12.0f, -24.0f, 7.0195500f, 3.0f, -0.01f, 0.37f, 35.9f, -36.0f}) {
        const double ratio = pitch_ratio(semitones);
        const double cents = 1200.0 * std::log2(ratio) - 100.0 * static_cast<double>(semitones);
        EXPECT_LE(std::fabs(cents), 0.2) << semitones;
        uint64_t q = 1;
        while (q <= 4096 && std::fabs(ratio * static_cast<double>(q) - std::round(ratio * static_cast<double>(q))) > 1e-9) ++q;
        EXPECT_LE(q, 4096u) << semitones << " semitones give " << ratio;
    }
    EXPECT_EQ(pitch_ratio(7.0195500f), 1.5);
    EXPECT_EQ(pitch_ratio(0.0f), 1.0);
}

TEST(GrowingStretch, GrowsIntoTheWholeAtOnceResult) {
    std::vector<float> chirp(3 * 48000);
    for (size_t i = 0; i < chirp.size(); ++i) chirp[i] = 0.4f * float(std::sin(0.02 * i + 1e-6 * i * i));
    const auto source = std::make_shared<const AudioBuffer>(
        AudioBuffer::make({sine(440, 48000, 3 * 48000), chirp}, 48000).value());
    for (auto [frames, semitones] : {std::pair{uint64_t{72000}, 0.0f}, std::pair{uint64_t{3 * 48000}, -5.0f}}) {
        const auto whole = time_stretch(*source, frames, semitones).value();
        auto growing = GrowingStretch::start(source, frames, semitones);
        ASSERT_EQ(growing->sound().frames(), frames);
        std::vector<std::vector<float>> seen(2, std::vector<float>(frames, 0.0f));
        uint64_t copied = 0, edges = 0;
        while (copied < frames) {
            const uint64_t made = growing->made();
            ASSERT_GE(made, copied);
            for (size_t c = 0; c < 2; ++c)
                std::copy(growing->sound().channels()[c].begin() + copied, growing->sound().channels()[c].begin() + made,
                          seen[c].begin() + copied);
            edges += made > copied && made < frames;
            copied = made;
            std::this_thread::yield();
        }
        EXPECT_GT(edges, 1u) << "the sound was never read while it grew";
        EXPECT_FALSE(growing->failed());
        EXPECT_EQ(seen, whole.channels()) << frames;
        EXPECT_TRUE(growing->wait_for(frames + 1000));  // past the end: the end
    }
}

TEST(GrowingStretch, CellsAreTheSameWhereverMakingStartsAndMeetWithoutADip) {
    // 13 s of two tones slowed to 19.5 s in cells of 2 s, made from the start and from 9 s in: the
    // same sound to the sample, each cell cut once, the far one made first. Where cells meet the
    // tone's level holds. Unmoved, the cells are the input as it is.
    constexpr uint32_t kR = 16000;
    const AudioBuffer source = AudioBuffer::make({sine(440, kR, 13 * kR), sine(660, kR, 13 * kR, 0.3)}, kR).value();
    GrowingStretch::Cells shape{13 * kR, 39 * kR / 2, 2 * kR, 2 * kR / 25, kR / 10, true};
    const auto make = [&](GrowingStretch::Cells cells, uint64_t wanted, std::atomic<int>& cuts) {
        return GrowingStretch::in_cells(
            2, kR, cells, 0.0f,
            [&](uint64_t begin, uint64_t end) {
                ++cuts;
                std::vector<std::vector<float>> part;
                for (const auto& channel : source.channels())
                    part.emplace_back(channel.begin() + static_cast<ptrdiff_t>(begin),
                                      channel.begin() + static_cast<ptrdiff_t>(end));
                return AudioBuffer::make(std::move(part), kR);
            },
            wanted);
    };
    std::atomic<int> cuts_a{0}, cuts_b{0};
    auto from_start = make(shape, 0, cuts_a);
    auto far = make(shape, 9 * kR, cuts_b);
    ASSERT_TRUE(far->wait_for(9 * kR, 9 * kR + 4096));
    EXPECT_EQ(far->made(), 0u) << "the start was made first";
    ASSERT_TRUE(from_start->wait_for(shape.frames));
    ASSERT_TRUE(far->wait_for(shape.frames));
    EXPECT_EQ(far->made(), shape.frames);
    EXPECT_EQ(testing::gathered(*from_start), testing::gathered(*far));
    EXPECT_EQ(cuts_a.load(), 9);
    EXPECT_EQ(cuts_b.load(), 9);
    const auto tone = testing::gathered(*far)[0];
    for (uint64_t boundary = 2 * kR; boundary < 18 * kR; boundary += 2 * kR)
        for (uint64_t at = boundary - kR / 8; at < boundary + kR / 20; at += kR / 200) {
            const double level = 20 * std::log10(testing::rms(tone, at, at + kR / 40) / (0.5 / std::sqrt(2.0)));
            ASSERT_NEAR(level, 0.0, 0.5) << "at " << at << ", by the cells' boundary at " << boundary;
        }

    std::atomic<int> cuts_c{0};
    auto unmoved = make({13 * kR, 13 * kR, 2 * kR, 0, kR / 10, false}, 5 * kR, cuts_c);
    ASSERT_TRUE(unmoved->wait_for(13 * kR));
    EXPECT_EQ(testing::gathered(*unmoved), source.channels());

    // A cell whose input cannot be cut is silence, and a failure the waiter is told of.
    auto broken = GrowingStretch::in_cells(
        2, kR, shape, 0.0f,
        [](uint64_t, uint64_t) -> std::expected<AudioBuffer, common::audio_core::AudioError> {
            return std::unexpected(common::audio_core::AudioError::invalid("no"));
        },
        0);
    EXPECT_FALSE(broken->wait_for(shape.frames));
    EXPECT_EQ(testing::gathered(*broken), std::vector<std::vector<float>>(2, std::vector<float>(shape.frames, 0.0f)));
}

TEST(GrowingStretch, WaitsForWhatItIsAskedAndStopsWhenDropped) {
    const auto source = std::make_shared<const AudioBuffer>(
        AudioBuffer::make({sine(440, 48000, 20 * 48000), sine(660, 48000, 20 * 48000)}, 48000).value());
    auto growing = GrowingStretch::start(source, 40 * 48000, 0.0f);
    ASSERT_TRUE(growing->wait_for(24000));
    const uint64_t made = growing->made();
    EXPECT_GE(made, 24000u);
    EXPECT_LT(made, 40u * 48000) << "the whole sound was made before the wait returned";
    EXPECT_NEAR(testing::measured_hz(growing->sound().channels()[1], 48000, 4800, 24000), 660, 660 * 0.01);
    // Dropped half made: the threads stop at their next block instead of finishing 40 s.
    const auto t0 = std::chrono::steady_clock::now();
    growing.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));

    // Nothing to stretch from: silence, and a failure the waiter is told of.
    const auto blank = std::make_shared<const AudioBuffer>(AudioBuffer::make({{}, {}}, 48000).value());
    auto silent = GrowingStretch::start(blank, 100, 0.0f);
    EXPECT_TRUE(silent->wait_for(100));
    EXPECT_EQ(silent->sound().channels()[0], std::vector<float>(100, 0.0f));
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

// Runs the sound through a shifter in blocks of 512 frames, as the mixer does.
std::vector<float> shifted(PitchShifter& shifter, std::vector<float> x) {
    std::vector<std::vector<float>> buffer(1, std::vector<float>(512));
    for (size_t at = 0; at < x.size(); at += 512) {
        const size_t n = std::min<size_t>(512, x.size() - at);
        std::copy_n(x.begin() + at, n, buffer[0].begin());
        shifter.process(buffer, 0, n);
        std::copy_n(buffer[0].begin(), n, x.begin() + at);
    }
    return x;
}

TEST(PitchShifter, InTuneAndDelayedByWhatItReports) {
    constexpr uint32_t kRate = 48000;
    for (double semitones : {-24.0, -12.0, -7.0, -1.0, 0.5, 5.0, 7.0, 12.0, 24.0}) {
        PitchShifter shifter(1, kRate, semitones);
        const size_t latency = shifter.latency();
        const auto tone = shifted(shifter, sine(440, kRate, 3 * kRate));
        const double hz = testing::measured_hz(tone, kRate, latency + kRate / 2, 3 * kRate);
        EXPECT_NEAR(1200 * std::log2(hz / (440 * std::pow(2.0, semitones / 12))), 0.0, 3.0) << semitones;

        // Clicks in silence come out where the reported delay says, within a millisecond on
        // average; one click alone lands up to a few milliseconds either side, as the engine's
        // analysis hop falls.
        shifter.reset();
        constexpr size_t kApart = 12288 + 97;
        std::vector<float> clicks(8 * kApart + 2 * kRate, 0.0f);
        for (size_t k = 0; k < 8; ++k) clicks[kRate / 4 + k * kApart] = 1.0f;
        const auto out = shifted(shifter, clicks);
        double delay = 0;
        for (size_t k = 0; k < 8; ++k) {
            // Where each comes out: the centre of its energy (a transposed click is smeared).
            const size_t from = kRate / 4 + k * kApart + latency - kApart / 2;
            double energy = 0, moment = 0;
            for (size_t i = from; i < from + kApart; ++i) energy += double(out[i]) * out[i], moment += double(out[i]) * out[i] * i;
            ASSERT_GT(energy, 0.0) << semitones;
            delay += (moment / energy - static_cast<double>(kRate / 4 + k * kApart)) / 8;
        }
        EXPECT_NEAR(delay, static_cast<double>(latency), kRate / 1000.0) << semitones << " st";
    }
}

TEST(PitchShifter, RatesBelowTheLibrarysFloorAreRaisedTransposedAndBroughtBack) {
    // The library's floor is 8,000 Hz: below it the sound is transposed at a whole multiple of its
    // rate, in tune, as loud, and delayed by what the shifter reports, filters included.
    for (uint32_t rate : {1000u, 4000u, 7999u}) {
        for (double semitones : {0.0, -12.0, 7.0}) {
            PitchShifter shifter(1, rate, semitones);
            const size_t latency = shifter.latency();
            const double hz = rate / 20.0;
            const auto in = sine(hz, rate, 4 * rate);
            const auto tone = shifted(shifter, in);
            const double heard = testing::measured_hz(tone, rate, latency + rate, 4 * rate);
            EXPECT_NEAR(1200 * std::log2(heard / (hz * std::pow(2.0, semitones / 12))), 0.0, 5.0) << rate << " Hz, " << semitones;
            double a = 0, b = 0;
            for (size_t i = latency + rate; i < 4 * rate; ++i) a += double(in[i]) * in[i], b += double(tone[i]) * tone[i];
            EXPECT_NEAR(10 * std::log10(b / a), 0.0, 2.0) << rate << " Hz, " << semitones;

            if (semitones == 0.0) {
                // Untransposed, the raised and lowered sound is the input, delayed by exactly the
                // reported frames: the filters' delay is counted right to the frame.
                double error = 0;
                for (size_t i = latency + rate; i < 4 * rate; ++i) error = std::max(error, std::abs(double(tone[i]) - in[i - latency]));
                EXPECT_LT(error, 1e-3) << rate << " Hz";
            }
            // Transposed, a click comes out as far either side as the library's analysis falls; the
            // low band these rates hold is analysed over long windows, so clicks spread over the hop
            // land within a few tens of milliseconds of the delay on average.
            shifter.reset();
            const size_t apart = 12288 / (8000 / rate + 1) + 97;
            std::vector<float> clicks(9 * apart + 2 * rate, 0.0f);
            for (size_t k = 0; k < 8; ++k) clicks[(k + 1) * apart] = 1.0f;
            const auto out = shifted(shifter, clicks);
            double delay = 0;
            for (size_t k = 0; k < 8; ++k) {
                const size_t at = (k + 1) * apart, from = at + latency - apart / 2;
                double energy = 0, moment = 0;
                for (size_t i = from; i < from + apart; ++i) energy += double(out[i]) * out[i], moment += double(out[i]) * out[i] * i;
                ASSERT_GT(energy, 0.0) << rate;
                delay += (moment / energy - static_cast<double>(at)) / 8;
            }
            EXPECT_NEAR(delay, static_cast<double>(latency), 0.02 * rate) << rate << " Hz, " << semitones;
        }
    }
}

TEST(PitchShifter, AheadGivesTheSameSamplesOneChunkLater) {
    // The shifter that transposes on its own thread, beside one that does not: fed the same blocks
    // (smaller than a chunk, a chunk, larger, a few frames), reset, transposed anew while running,
    // it gives exactly the same samples kChunk frames later, below the library's floor too.
    struct Case {
        uint32_t rate;
        double semitones;
        bool moving;
    };
    constexpr Case kCases[] = {{48000, -24.0, false}, {48000, 3.0, true}, {44100, 12.0, false}, {4000, -12.0, false}};
    for (const Case c : kCases) {
        PitchShifter now(2, c.rate, c.semitones, c.moving, false);
        PitchShifter ahead(2, c.rate, c.semitones, c.moving);
        ASSERT_EQ(ahead.latency(), now.latency() + PitchShifter::kChunk);
        const size_t frames = 3 * c.rate;
        std::vector<std::vector<float>> in{sine(440, c.rate, frames), sine(97, c.rate, frames)};
        for (size_t i = c.rate / 3; i < frames; i += c.rate / 2) in[1][i] = 0.9f;
        constexpr size_t kBlocks[] = {512, 2500, 1024, 7, 1024, 333};
        for (int pass = 0; pass < 2; ++pass) {
            auto x = in, y = in;
            size_t b = 0;
            for (size_t at = 0; at < frames; ++b) {
                const size_t end = std::min(frames, at + kBlocks[b % std::size(kBlocks)]);
                if (c.moving && b == 20) {
                    now.set_semitones(-5.0);
                    ahead.set_semitones(-5.0);
                }
                now.process(x, at, end);
                ahead.process(y, at, end);
                at = end;
            }
            for (size_t ch = 0; ch < 2; ++ch) {
                for (size_t i = 0; i < PitchShifter::kChunk; ++i) ASSERT_EQ(y[ch][i], 0.0f) << c.rate << " Hz, frame " << i;
                for (size_t i = PitchShifter::kChunk; i < frames; ++i)
                    ASSERT_EQ(y[ch][i], x[ch][i - PitchShifter::kChunk]) << c.rate << " Hz, pass " << pass << ", frame " << i;
            }
            if (c.moving) {
                // Set just before a reset: the start after it is at the new transposition.
                now.set_semitones(2.0 + pass);
                ahead.set_semitones(2.0 + pass);
            }
            now.reset();
            ahead.reset();
        }
    }
}

}  // namespace
}  // namespace audio::stretch
