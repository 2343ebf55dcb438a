#include "audio/engine/engine.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/allocation_count/allocation_count.h"
#include "document/shared.h"

namespace audio::engine {
namespace {

namespace doc = document;
using common::audio_core::AudioBuffer;
using graph::SoundTable;
using session::AudioSession;
using session::MixClip;
using session::MixTrack;

// A graph of one stereo track playing one clip of `frames` frames from the timeline's start; the
// sound's value at frame i is value(i) on the left and -value(i) on the right.
template <class F>
std::unique_ptr<AudioGraph> make_graph(uint32_t rate, uint64_t frames, F value, uint64_t block = 1024) {
    std::vector<std::vector<float>> channels(2, std::vector<float>(frames));
    for (uint64_t i = 0; i < frames; ++i) {
        channels[0][i] = value(i);
        channels[1][i] = -value(i);
    }
    SoundTable table;
    table.put_decoded(1, std::make_shared<const AudioBuffer>(AudioBuffer::make(std::move(channels), rate).value()));
    AudioSession s = AudioSession::make(rate);
    MixTrack track;
    track.id = 2;
    track.channels = 2;
    MixClip clip;
    clip.media = 1;
    clip.length = frames;
    track.clips = doc::make_shared_list<MixClip>({clip});
    s.tracks = doc::make_shared_list<MixTrack>({track});
    s.media = doc::make_shared_list<session::MediaEntry>({{1}});
    auto graph = graph::compile_session(s, table, rate, block);
    EXPECT_TRUE(graph) << common::audio_core::to_string(graph.error());
    return std::make_unique<AudioGraph>(std::move(*graph));
}

// The timeline position as the sound's value, readable back from the output.
float ramp(uint64_t i) {
    return static_cast<float>(i) / 65536.0f;
}

void send_ok(EngineHandle& h, EngineCommand c, bool needs_answer = false) {
    auto sent = AudioEngine::send(h, std::move(c), needs_answer);
    ASSERT_TRUE(sent) << common::audio_core::to_string(sent.error());
}

std::vector<float> process(EngineRenderer& r, size_t frames, size_t channels = 2) {
    std::vector<float> out(frames * channels, 0.0f);
    AudioEngine::process(r, out, channels);
    return out;
}

TEST(AudioEngine, BlockRingAndAuditionSizes) {
    struct Case {
        uint32_t rate;
        size_t block;
        size_t want_block, want_ring;
        uint64_t want_audition;
    };
    for (const Case& c : {Case{48000, 0, 16, 96000, 3360}, Case{48000, 100000, 8192, 96000, 3360},
                          Case{500, 1024, 1024, 2000, 35}, Case{44100, 1024, 1024, 88200, 3087}}) {
        auto [r, h] = AudioEngine::make(c.rate, c.block);
        EXPECT_EQ(r.block(), c.want_block) << c.rate << " " << c.block;
        EXPECT_EQ(h.sample_ring_capacity(), c.want_ring) << c.rate;
        EXPECT_EQ(r.audition_length(), c.want_audition) << c.rate;
    }
}

TEST(AudioEngine, RefusalsFreeTheCommandOnTheCallersThread) {
    auto [r, h] = AudioEngine::make(8000, 64);
    for (int i = 0; i < 256; ++i) send_ok(h, command::Play{});
    auto graph = make_graph(8000, 16, ramp);
    std::weak_ptr<graph::LevelCells> watch = graph->levels;
    auto refused = AudioEngine::send(h, command::InstallGraph{std::move(graph)}, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(common::audio_core::to_string(refused.error()), "audio device: the audio thread is not keeping up");
    EXPECT_TRUE(watch.expired()) << "the refused graph is destroyed at once";
    process(r, 16);

    // 64 answers outstanding: a command that needs one is refused, one that does not still goes.
    for (int i = 0; i < 64; ++i) send_ok(h, command::InstallGraph{make_graph(8000, 16, ramp)}, true);
    EXPECT_EQ(h.outstanding(), 64u);
    refused = AudioEngine::send(h, command::InstallGraph{make_graph(8000, 16, ramp)}, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(common::audio_core::to_string(refused.error()), "audio device: the audio thread is not running; try again");
    send_ok(h, command::Stop{});
    // The audio thread takes them all: 63 replaced graphs come back, the answers are counted down.
    process(r, 16);
    AudioEngine::collect_returns(h);
    EXPECT_EQ(h.outstanding(), 1u);
}

TEST(AudioEngine, ReplacedGraphsAreFreedWhenCollected) {
    auto [r, h] = AudioEngine::make(8000, 64);
    auto first = make_graph(8000, 16, ramp);
    std::weak_ptr<graph::LevelCells> watch = first->levels;
    send_ok(h, command::InstallGraph{std::move(first)});
    process(r, 16);
    send_ok(h, command::InstallGraph{make_graph(8000, 16, ramp)}, true);
    process(r, 16);
    EXPECT_FALSE(watch.expired()) << "the audio thread only hands it back";
    AudioEngine::collect_returns(h);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(h.outstanding(), 0u);
}

TEST(AudioEngine, LoopSegmentsNeverCrossTheLoopEnd) {
    auto [r, h] = AudioEngine::make(8000, 64);
    send_ok(h, command::InstallGraph{make_graph(8000, 1000, ramp)});
    send_ok(h, command::SetLoop{true, FrameRange{100, 150}});
    send_ok(h, command::Seek{120});
    send_ok(h, command::Play{});
    const auto out = process(r, 200);
    for (size_t i = 0; i < 200; ++i) {
        const uint64_t want = 100 + (20 + i) % 50;
        ASSERT_NEAR(out[2 * i], ramp(want), 1e-7) << i;
        ASSERT_NEAR(out[2 * i + 1], -ramp(want), 1e-7) << i;
    }
    EXPECT_EQ(h.status().position.load(), 100u + (20 + 200) % 50);

    // A loop of no length leaves no range: playback runs on past it.
    send_ok(h, command::SetLoop{true, FrameRange{150, 150}});
    send_ok(h, command::Seek{140});
    process(r, 100);
    EXPECT_FALSE(r.loop_range());
    EXPECT_EQ(r.position(), 240u);
}

// The cue buffers are heard but not metered: without a graph the output is the clicks alone.
TEST(AudioEngine, MetronomeClicksAndClamps) {
    auto [r, h] = AudioEngine::make(48000, 1024);
    send_ok(h, command::SetMetronome{true, NAN, 2.0f, 0});
    send_ok(h, command::Play{});
    const auto out = process(r, 48000);
    EXPECT_EQ(r.metronome().tempo, 120.0f);
    EXPECT_EQ(r.metronome().level, 1.0f);
    EXPECT_EQ(r.metronome().beats_per_bar, 1);
    for (size_t beat : {0u, 24000u}) {
        size_t sounding = 0;
        for (size_t i = beat; i < beat + 24000; ++i) sounding += out[2 * i] != 0.0f;
        // The sine starts at 0, so the click's first frame is silent.
        EXPECT_EQ(sounding, 1439u) << beat;
        EXPECT_EQ(out[2 * (beat + 1440)], 0.0f);
        EXPECT_NE(out[2 * (beat + 1439)], 0.0f);
        // Every beat is an accent with one beat to the bar.
        const double t = 1.0 / 48000;
        EXPECT_FLOAT_EQ(out[2 * (beat + 1)], float(std::sin(2 * std::numbers::pi * 1760 * t) * std::exp(-t / 0.006)));
    }
    // Four beats: the second beat is the quieter, lower click.
    send_ok(h, command::SetMetronome{true, 120.0f, 0.5f, 4});
    send_ok(h, command::Seek{0});
    const auto bar = process(r, 48000);
    const double t = 1.0 / 48000;
    EXPECT_FLOAT_EQ(bar[2 * 24001], float(std::sin(2 * std::numbers::pi * 1320 * t) * std::exp(-t / 0.006) * 0.6) * 0.5f);
}

TEST(AudioEngine, CountInHoldsThePositionThenTheGraphStarts) {
    auto [r, h] = AudioEngine::make(48000, 1024);
    send_ok(h, command::InstallGraph{make_graph(48000, 200000, [](uint64_t) { return 0.25f; })});
    send_ok(h, command::Seek{5000});
    send_ok(h, command::StartCountIn{120.0f, 1.0f, 4, 96000});
    send_ok(h, command::Play{});
    process(r, 48000);
    EXPECT_TRUE(h.status().counting_in.load());
    EXPECT_EQ(h.status().position.load(), 5000u);
    const auto rest = process(r, 49000);
    EXPECT_FALSE(h.status().counting_in.load());
    EXPECT_EQ(h.status().position.load(), 6000u);
    EXPECT_EQ(rest[2 * 48000 + 2 * 999], 0.25f) << "the graph plays once the count-in is over";
}

TEST(AudioEngine, AuditionIsAHalfSineWhileStopped) {
    auto [r, h] = AudioEngine::make(8000, 1024);  // 560 frames of audition
    send_ok(h, command::InstallGraph{make_graph(8000, 8000, [](uint64_t) { return 0.5f; })});
    send_ok(h, command::Audition{1000});
    const auto out = process(r, 600);
    EXPECT_EQ(r.position(), 1000u);
    ASSERT_EQ(r.audition_length(), 560u);
    for (size_t j : {0u, 140u, 280u, 559u})
        EXPECT_NEAR(out[2 * j], 0.5f * std::sin(std::numbers::pi * double(j) / 560), 1e-6) << j;
    EXPECT_EQ(out[2 * 560], 0.0f);
    EXPECT_EQ(h.status().dropped_frames.load(), 0u);

    send_ok(h, command::Play{});
    send_ok(h, command::Audition{3000});
    process(r, 10);
    EXPECT_EQ(r.position(), 1010u) << "ignored while playing";
}

TEST(AudioEngine, DeviceChannelLayoutsAndClamps) {
    auto [r, h] = AudioEngine::make(8000, 64);
    send_ok(h, command::InstallGraph{make_graph(8000, 100, [](uint64_t i) { return i < 50 ? 0.5f : 3.0f; })});
    send_ok(h, command::SetMasterVolume{6.0f});
    send_ok(h, command::Play{});
    const auto six = process(r, 20, 6);
    const float g = std::pow(10.0f, 6.0f / 20.0f);
    EXPECT_NEAR(six[0], 0.5f * g, 1e-6);
    EXPECT_NEAR(six[1], -0.5f * g, 1e-6);
    for (int k = 2; k < 6; ++k) EXPECT_EQ(six[k], 0.0f);
    send_ok(h, command::Seek{60});
    const auto stereo = process(r, 4);
    EXPECT_EQ(stereo[0], 1.0f);
    EXPECT_EQ(stereo[1], -1.0f);
    // A mono device hears the average, which here cancels.
    EXPECT_EQ(process(r, 4, 1), std::vector<float>(4, 0.0f));
}

TEST(AudioEngine, IntegerSampleConversions) {
    struct Case {
        float x;
        int32_t i32;
        int16_t i16;
    };
    for (const Case& c : {Case{1.0f, INT32_MAX, 32767}, Case{-1.0f, INT32_MIN, -32767}, Case{2.0f, INT32_MAX, 32767},
                          Case{NAN, 0, 0}, Case{0.5f, 1073741824, 16383}, Case{-0.25f, -536870912, -8191}}) {
        EXPECT_EQ(to_i32_sample(c.x), c.i32) << c.x;
        EXPECT_EQ(to_i16_sample(c.x), c.i16) << c.x;
    }
    // Through the callback, in pieces larger than the staging buffer.
    auto [r, h] = AudioEngine::make(8000, 1024);
    send_ok(h, command::InstallGraph{make_graph(8000, 20000, [](uint64_t) { return 1.0f; })});
    send_ok(h, command::Play{});
    IntegerOutput output(std::move(r), 2);
    std::vector<int16_t> out16(2 * 5000);
    output.write_output_i16(out16);
    EXPECT_EQ(out16[0], 32767);
    EXPECT_EQ(out16[2 * 4999 + 1], -32767);
    std::vector<int32_t> out32(2 * 10);
    output.write_output_i32(out32);
    EXPECT_EQ(out32[0], INT32_MAX);
    EXPECT_EQ(out32[1], INT32_MIN);
    EXPECT_EQ(output.renderer().position(), 5010u);
}

TEST(AudioEngine, NoDeviceFramesFollowTheWallClock) {
    struct Case {
        double seconds;
        size_t frames;
    };
    for (const Case& c : {Case{2.0, 24000}, Case{0.01, 480}, Case{0.0, 1}, Case{-1.0, 1}, Case{0.25, 12000}})
        EXPECT_EQ(NoDeviceRenderer::frames_for(c.seconds, 48000), c.frames) << c.seconds;

    auto [r, h] = AudioEngine::make(48000, 1024);
    send_ok(h, command::Play{});
    const auto start = std::chrono::steady_clock::time_point{} + std::chrono::seconds(5);
    NoDeviceRenderer device(std::move(r), start);
    EXPECT_EQ(device.advance(start + std::chrono::milliseconds(10)), 480u);
    EXPECT_EQ(device.advance(start + std::chrono::milliseconds(10)), 1u);
    EXPECT_EQ(device.advance(start), 1u) << "a clock that reads earlier counts as no time";
    EXPECT_EQ(h.status().position.load(), 482u);
    EXPECT_EQ(h.status().process_calls.load(), 3u);
    // Ticks of a quarter second play a quarter second each, in pieces of at most 8,192 frames.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(device.advance(start + std::chrono::milliseconds(10 + 250 * i)), 12000u);
    EXPECT_EQ(h.status().position.load(), 482u + 48000u);
    EXPECT_EQ(h.status().process_calls.load(), 3u + 4 * 2);
}

TEST(AudioEngine, NonFiniteSoundIsSilencedAndInputIsMonitored) {
    auto [r, h] = AudioEngine::make(8000, 64);
    send_ok(h, command::InstallGraph{make_graph(8000, 100, [](uint64_t i) { return i == 3 ? NAN : 0.0f; })});
    auto [input_producer, input_consumer] = SpscRing<float>::make(4096);
    // 500 frames waiting (left = frame / 10,000, right = 0 but one infinity): only the newest three
    // blocks' worth are heard, the rest skipped.
    ASSERT_TRUE(input_producer.try_write_n(1000, [](size_t i) {
        return i == 617 ? INFINITY : i % 2 == 0 ? float(i / 2) / 10000.0f : 0.0f;
    }));
    send_ok(h, command::SetInput{9.0f, std::move(input_consumer)});
    send_ok(h, command::Play{});
    const auto out = process(r, 64);
    // Frame 0 of the output is input frame 500 - 192 = 308, the gain clamped to 4.
    EXPECT_FLOAT_EQ(out[0], 4.0f * 308 / 10000.0f);
    EXPECT_FLOAT_EQ(out[2 * 3], 4.0f * 311 / 10000.0f) << "the graph's NaN is silenced";
    EXPECT_EQ(out[1], 0.0f) << "the infinite input sample is skipped";
    EXPECT_FLOAT_EQ(out[2 * 10], 4.0f * 318 / 10000.0f);
}

TEST(AudioEngine, OutOfRangeLiveChangesAreIgnored) {
    auto [r, h] = AudioEngine::make(8000, 64);
    send_ok(h, command::InstallGraph{make_graph(8000, 100, ramp)});
    send_ok(h, command::SetTrackVolume{0, 40.0f});
    send_ok(h, command::SetTrackPan{0, NAN});
    send_ok(h, command::SetTrackVolume{7, -3.0f});
    send_ok(h, command::SetTrackMute{7, true});
    send_ok(h, command::SetTrackSolo{0, true});
    send_ok(h, command::SetEffectParam{0, 5, 0, 1.0f});
    process(r, 1);
    const auto& track = r.graph()->tracks[0];
    EXPECT_EQ(track.fader.volume_db, 24.0f);
    EXPECT_EQ(track.fader.pan, 0.0f);
    EXPECT_FALSE(track.fader.mute);
    EXPECT_TRUE(r.graph()->any_solo);
}

TEST(AudioEngine, TheTapFollowsItsWindow) {
    auto [r, h] = AudioEngine::make(8000, 64);
    auto tap = std::make_shared<TapState>();
    send_ok(h, command::SetTap{tap});
    send_ok(h, command::SetTapRange{FrameRange{100, 200}});
    send_ok(h, command::SetTapEnabled{true});
    send_ok(h, command::Play{});
    struct Step {
        uint64_t end;
        bool active;
    };
    for (const Step& s : {Step{64, false}, Step{128, true}, Step{192, true}, Step{256, false}}) {
        process(r, 64);
        EXPECT_EQ(r.position(), s.end);
        EXPECT_EQ(tap->active.load(), s.active) << s.end;
        EXPECT_EQ(h.status().tap_active.load(), s.active) << s.end;
    }
    EXPECT_TRUE(tap->started.load());
    EXPECT_EQ(tap->start.load(), 100u);

    // Replaced, the old tap is switched off and its reference comes back to the UI thread.
    send_ok(h, command::Seek{150});
    process(r, 16);
    EXPECT_TRUE(tap->active.load());
    send_ok(h, command::SetTap{std::make_shared<TapState>()}, true);
    process(r, 16);
    EXPECT_FALSE(tap->active.load());
    EXPECT_EQ(tap.use_count(), 2);
    AudioEngine::collect_returns(h);
    EXPECT_EQ(tap.use_count(), 1);
}

TEST(AudioEngine, PlaysWhatTheOfflineMixerRenders) {
    constexpr uint64_t kFrames = 20000;
    auto sine = [](uint64_t i) { return 0.4f * float(std::sin(double(i) * 0.01)); };
    auto offline = make_graph(48000, kFrames, sine);
    std::vector<std::vector<float>> mixed(2, std::vector<float>(kFrames, 0.0f));
    std::array<float*, 2> ptrs{mixed[0].data(), mixed[1].data()};
    for (uint64_t at = 0; at < kFrames; at += 1024)
        graph::Mixer::render(*offline, at, std::min<uint64_t>(1024, kFrames - at), ptrs, at);

    auto [r, h] = AudioEngine::make(48000, 1024);
    send_ok(h, command::InstallGraph{make_graph(48000, kFrames, sine)});
    send_ok(h, command::Play{});
    std::vector<float> chunk(2 * 441);
    process(r, 0);  // warm-up: takes the commands
    std::vector<float> live;
    live.reserve(2 * kFrames + 2 * 441);
    const long allocations = platform::allocation_count::allocations();
    const long frees = platform::allocation_count::frees();
    for (uint64_t at = 0; at < kFrames; at += 441) {
        AudioEngine::process(r, chunk, 2);
        live.insert(live.end(), chunk.begin(), chunk.end());
    }
    EXPECT_EQ(platform::allocation_count::allocations(), allocations) << "the render half allocates nothing";
    EXPECT_EQ(platform::allocation_count::frees(), frees) << "and frees nothing";
    for (uint64_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(live[2 * i], std::clamp(mixed[0][i], -1.0f, 1.0f)) << i;
        ASSERT_EQ(live[2 * i + 1], std::clamp(mixed[1][i], -1.0f, 1.0f)) << i;
    }
}

TEST(AudioEngine, AnEditDuringPlayIsNotHeardAsAJump) {
    // A tone through a reverb plays; an edit's rebuilt graph with the track 12 dB down is installed
    // mid-play, then lined up with the picture. The sound goes on: no step in level, no cut tail,
    // no sample-to-sample change beyond the tone's own.
    constexpr uint32_t kRate = 48000;
    constexpr uint64_t kFrames = 4 * kRate;
    auto tone = [](uint64_t i) { return 0.5f * float(std::sin(double(i) * 2 * std::numbers::pi * 200 / kRate)); };
    const auto graph_at = [&](float volume_db, float wet) {
        std::vector<std::vector<float>> channels(2, std::vector<float>(kFrames));
        for (uint64_t i = 0; i < kFrames; ++i) channels[0][i] = channels[1][i] = tone(i);
        SoundTable table;
        table.put_decoded(1, std::make_shared<const AudioBuffer>(AudioBuffer::make(std::move(channels), kRate).value()));
        AudioSession s = AudioSession::make(kRate);
        MixTrack track;
        track.id = 2;
        track.channels = 2;
        track.fader.volume_db = volume_db;
        doc::Reverb reverb;
        reverb.wet = wet;
        track.rack = {effects::RackEntry{reverb, {}, true}};
        MixClip clip;
        clip.media = 1;
        clip.length = kFrames;
        track.clips = doc::make_shared_list<MixClip>({clip});
        s.tracks = doc::make_shared_list<MixTrack>({track});
        s.media = doc::make_shared_list<session::MediaEntry>({{1}});
        auto graph = graph::compile_session(s, table, kRate, 1024);
        EXPECT_TRUE(graph);
        return std::make_unique<AudioGraph>(std::move(*graph));
    };
    auto [r, h] = AudioEngine::make(kRate, 1024);
    send_ok(h, command::InstallGraph{graph_at(0.0f, 0.3f)});
    send_ok(h, command::Play{});
    std::vector<float> out;
    for (int block = 0; block < 40; ++block) {
        if (block == 24) {
            send_ok(h, command::InstallGraph{graph_at(-12.0f, 0.3f)}, true);
            send_ok(h, command::Seek{r.position() + 300, true});
        }
        const auto chunk = process(r, 1024);
        for (size_t i = 0; i < chunk.size(); i += 2) out.push_back(chunk[i]);
    }
    const auto largest_step = [&](size_t from, size_t to) {
        double worst = 0;
        for (size_t i = from + 2; i < to; ++i) worst = std::max(worst, double(std::fabs(out[i] - 2 * out[i - 1] + out[i - 2])));
        return worst;
    };
    const double own = largest_step(12 * 1024, 24 * 1024);
    EXPECT_LT(largest_step(24 * 1024 - 64, 26 * 1024), 1.5 * own);
    // The level has gone down to where the new volume puts it.
    double before = 0, after = 0;
    for (size_t i = 20 * 1024; i < 24 * 1024; ++i) before = std::max(before, double(std::fabs(out[i])));
    for (size_t i = 36 * 1024; i < 40 * 1024; ++i) after = std::max(after, double(std::fabs(out[i])));
    EXPECT_LT(after, before * 0.4);
}

TEST(AudioEngine, ASoundIsHeardAtItsFrameWhateverTheGraphsLatency) {
    // A click on one track; another track has a pitch shift, which delays the whole mix by its
    // latency. Played from the start, the click sounds at its own frame.
    constexpr uint32_t kRate = 48000;
    constexpr uint64_t kFrames = kRate;
    constexpr uint64_t kClick = kRate / 2;
    std::vector<float> click(kFrames, 0.0f);
    click[kClick] = 0.8f;
    SoundTable table;
    table.put_decoded(1, std::make_shared<const AudioBuffer>(AudioBuffer::make({click, click}, kRate).value()));
    table.put_decoded(3, std::make_shared<const AudioBuffer>(AudioBuffer::make({std::vector<float>(kFrames, 0.0f)}, kRate).value()));
    AudioSession s = AudioSession::make(kRate);
    MixClip clip;
    clip.media = 1;
    clip.length = kFrames;
    MixTrack plain;
    plain.id = 2;
    plain.clips = doc::make_shared_list<MixClip>({clip});
    MixTrack shifted;
    shifted.id = 4;
    clip.media = 3;
    shifted.clips = doc::make_shared_list<MixClip>({clip});
    shifted.rack = {effects::RackEntry{doc::PitchShift{.semitones = 3}, {}, true}};
    s.tracks = doc::make_shared_list<MixTrack>({plain, shifted});
    s.media = doc::make_shared_list<session::MediaEntry>({{1}, {3}});
    auto graph = graph::compile_session(s, table, kRate, 1024);
    ASSERT_TRUE(graph);
    ASSERT_GT(graph->latency, kRate / 100) << "the pitch shift delays the mix";
    auto [r, h] = AudioEngine::make(kRate, 1024);
    send_ok(h, command::InstallGraph{std::make_unique<AudioGraph>(std::move(*graph))});
    send_ok(h, command::Play{});
    const auto out = process(r, kFrames);
    size_t loudest = 0;
    for (size_t i = 0; i < kFrames; ++i)
        if (std::fabs(out[2 * i]) > std::fabs(out[2 * loudest])) loudest = i;
    EXPECT_NEAR(static_cast<double>(loudest), static_cast<double>(kClick), kRate / 1000.0);
}

TEST(AudioEngine, ShortTermLoudnessEqualsTheMeterFedTheSameFrames) {
    auto sine = [](uint64_t i) { return 0.3f * float(std::sin(double(i) * 2 * std::numbers::pi * 997 / 48000)); };
    auto [r, h] = AudioEngine::make(48000, 1024);
    send_ok(h, command::InstallGraph{make_graph(48000, 5 * 48000, sine)});
    // While stopped nothing reaches the sample ring.
    process(r, 4800);
    EXPECT_FALSE(h.read_loudness());
    send_ok(h, command::Play{});
    std::optional<double> loudness;
    for (int i = 0; i < 40; ++i) {
        process(r, 4800);  // 0.1 s, drained like the tick does
        loudness = h.read_loudness();
        if (i < 29) {
            EXPECT_FALSE(loudness) << i;
        }
    }
    ASSERT_TRUE(loudness);
    ebur128_state* meter = ebur128_init(2, 48000, EBUR128_MODE_S);
    std::vector<float> frames(2 * 40 * 4800);
    for (size_t i = 0; i < frames.size() / 2; ++i) {
        frames[2 * i] = sine(i);
        frames[2 * i + 1] = -sine(i);
    }
    ebur128_add_frames_float(meter, frames.data(), frames.size() / 2);
    double want = 0;
    ebur128_loudness_shortterm(meter, &want);
    ebur128_destroy(&meter);
    EXPECT_NEAR(*loudness, want, 1e-9);
    EXPECT_EQ(h.status().dropped_frames.load(), 0u);

    // A reset starts over: the waiting samples are dropped and 3 s are measured again.
    process(r, 4800);
    h.reset_loudness();
    for (int i = 0; i < 29; ++i) {
        process(r, 4800);
        EXPECT_FALSE(h.read_loudness()) << i;
    }
    process(r, 4800);
    EXPECT_TRUE(h.read_loudness());
}

// Tracks of the same sound on both channels, each playing from the timeline's start with a rack
// and a fader; compiled at 48 kHz as the monitor compiles them.
struct PlayedTrack {
    std::vector<float> sound;
    std::vector<effects::RackEntry> rack;
    float volume_db = 0.0f;
    float pan = 0.0f;
};

constexpr uint32_t kRate = 48000;

std::unique_ptr<AudioGraph> session_graph(const std::vector<PlayedTrack>& played, uint64_t block = 1024) {
    SoundTable table;
    AudioSession s = AudioSession::make(kRate);
    std::vector<MixTrack> tracks;
    std::vector<session::MediaEntry> media;
    for (size_t k = 0; k < played.size(); ++k) {
        const uint64_t id = k + 1;
        std::vector<std::vector<float>> channels(2, played[k].sound);
        table.put_decoded(id, std::make_shared<const AudioBuffer>(AudioBuffer::make(std::move(channels), kRate).value()));
        MixTrack track;
        track.id = 100 + id;
        track.channels = 2;
        track.rack = played[k].rack;
        track.fader.volume_db = played[k].volume_db;
        track.fader.pan = played[k].pan;
        MixClip clip;
        clip.media = id;
        clip.length = played[k].sound.size();
        track.clips = doc::make_shared_list<MixClip>({clip});
        tracks.push_back(std::move(track));
        media.push_back({id});
    }
    s.tracks = doc::make_shared_list<MixTrack>(tracks);
    s.media = doc::make_shared_list<session::MediaEntry>(media);
    auto graph = graph::compile_session(s, table, kRate, block);
    EXPECT_TRUE(graph) << common::audio_core::to_string(graph.error());
    return std::make_unique<AudioGraph>(std::move(*graph));
}

std::vector<float> sine(double hz, float amplitude, size_t frames, size_t silent_from = SIZE_MAX) {
    std::vector<float> v(frames, 0.0f);
    for (size_t i = 0; i < std::min(frames, silent_from); ++i)
        v[i] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / kRate));
    return v;
}

// Plays `frames` frames in device callbacks of 256 frames, calling `at_frame` once the callback
// that starts at `when` is due; the stereo output interleaved.
template <class Change>
std::vector<float> play(EngineRenderer& r, size_t frames, size_t when, Change&& at_frame) {
    std::vector<float> out;
    for (size_t done = 0; done < frames; done += 256) {
        if (done == when) at_frame();
        const auto piece = process(r, 256);
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

float largest_step(const std::vector<float>& interleaved, size_t channel) {
    float step = 0.0f;
    for (size_t i = 2 + channel; i < interleaved.size(); i += 2)
        step = std::max(step, std::fabs(interleaved[i] - interleaved[i - 2]));
    return step;
}

TEST(AudioEngine, VolumeAndPanChangedDuringPlayGlideInsteadOfStepping) {
    const std::vector<float> tone = sine(441.0, 0.5f, kRate);
    float own = 0.0f;
    for (size_t i = 1; i < tone.size(); ++i) own = std::max(own, std::fabs(tone[i] - tone[i - 1]));
    struct Case {
        const char* name;
        bool rebuilt;
        float volume_db;
        float pan;
    };
    for (const Case& c : {Case{"volume as a command", false, -20.0f, 0.0f}, Case{"pan as a command", false, 0.0f, 1.0f},
                          Case{"volume by a rebuild", true, -20.0f, 0.0f}, Case{"pan by a rebuild", true, 0.0f, -1.0f}}) {
        auto [r, h] = AudioEngine::make(kRate, 256);
        send_ok(h, command::InstallGraph{session_graph({{tone, {}, 0.0f, 0.0f}})});
        send_ok(h, command::Play{});
        // The change lands near a peak of the tone, where a step is largest.
        const auto out = play(r, kRate / 2, 256 * 47, [&] {
            if (c.rebuilt) {
                send_ok(h, command::InstallGraph{session_graph({{tone, {}, c.volume_db, c.pan}})}, true);
            } else if (c.volume_db != 0.0f) {
                send_ok(h, command::SetTrackVolume{0, c.volume_db});
            } else {
                send_ok(h, command::SetTrackPan{0, c.pan});
            }
        });
        for (size_t channel = 0; channel < 2; ++channel)
            EXPECT_LE(largest_step(out, channel), own * 1.05f) << c.name << ", channel " << channel;
        // The change itself arrived: the last frames play at the new setting.
        const float left_peak = std::fabs(out[out.size() - 2 * 25]);
        if (c.volume_db != 0.0f) {
            EXPECT_LT(left_peak, 0.05f) << c.name;
        }
        AudioEngine::collect_returns(h);
    }
}

TEST(AudioEngine, ARebuildKeepsTheRunningSoundOfWhatItDidNotChange) {
    // A reverb tail after a short burst, and a pitch shift whose stretcher holds its latency's worth
    // of sound: a rebuild that changes a setting plays on exactly as the same change sent live. One
    // that adds an effect to another track (with or without a pitch shift elsewhere in the graph)
    // plays on exactly as no edit at all: the effect passes the sound as it is.
    const std::vector<float> burst = sine(300.0, 0.5f, kRate / 2, kRate / 20);
    const std::vector<float> tone = sine(300.0, 0.5f, kRate / 2);
    const std::vector<float> other = sine(500.0, 0.1f, kRate / 2);
    const effects::RackEntry reverb{doc::Reverb{}, {}, true};
    const effects::RackEntry wetter{doc::Reverb{.wet = 0.6f}, {}, true};
    const effects::RackEntry shift{doc::PitchShift{3.0f, 0.0f}, {}, true};
    struct Case {
        const char* name;
        std::vector<PlayedTrack> before;
        std::vector<PlayedTrack> after;
        EngineCommand live;
    };
    std::vector<Case> cases;
    cases.push_back({"reverb tail, another track's volume", {{burst, {reverb}}, {other, {}}},
                     {{burst, {reverb}}, {other, {}, -6.0f}}, command::SetTrackVolume{1, -6.0f}});
    cases.push_back({"reverb tail, the reverb's wet level", {{burst, {reverb}}, {other, {}}},
                     {{burst, {wetter}}, {other, {}}}, command::SetEffectParam{0, 0, 4, 0.6f}});
    cases.push_back({"pitch shift, another track's volume", {{tone, {shift}}, {other, {}}},
                     {{tone, {shift}}, {other, {}, -6.0f}}, command::SetTrackVolume{1, -6.0f}});
    const effects::RackEntry unity{doc::Gain{}, {}, true};
    const std::vector<float> silence(kRate / 2, 0.0f);
    cases.push_back({"reverb tail, an effect added on another track", {{burst, {reverb}}, {other, {}}},
                     {{burst, {reverb}}, {other, {unity}}}, command::SetTrackVolume{1, 0.0f}});
    cases.push_back({"reverb tail, an effect added on another track, a pitch shift on a third",
                     {{burst, {reverb}}, {other, {}}, {silence, {shift}}},
                     {{burst, {reverb}}, {other, {unity}}, {silence, {shift}}}, command::SetTrackVolume{1, 0.0f}});
    const size_t when = 256 * 40;
    for (Case& c : cases) {
        auto [r0, h0] = AudioEngine::make(kRate, 256);
        send_ok(h0, command::InstallGraph{session_graph(c.before)});
        send_ok(h0, command::Play{});
        const auto reference = play(r0, kRate / 3, when, [&] { send_ok(h0, std::move(c.live)); });

        auto [r, h] = AudioEngine::make(kRate, 256);
        send_ok(h, command::InstallGraph{session_graph(c.before)});
        send_ok(h, command::Play{});
        const auto out = play(r, kRate / 3, when, [&] { send_ok(h, command::InstallGraph{session_graph(c.after)}, true); });
        AudioEngine::collect_returns(h);

        double tail = 0.0;
        float worst = 0.0f;
        for (size_t i = 2 * when; i < out.size(); ++i) {
            tail = std::max(tail, static_cast<double>(std::fabs(reference[i])));
            worst = std::max(worst, std::fabs(out[i] - reference[i]));
        }
        ASSERT_GT(tail, 0.01) << c.name << ": the fixture has no sound after the rebuild";
        EXPECT_LT(worst, 1e-5f) << c.name;
    }
}

TEST(AudioEngine, EditsComingFasterThanTheyCanTakeOverAreStillHeard) {
    // With a pitch shift in the graph, each edit below changes the graph's latency (a limiter's
    // look-ahead comes and goes), so each is primed to take over a little ahead of play; they come
    // every 512 frames, faster than that. The one waiting is replaced by the newer one, so edits
    // are heard while they keep coming, not only once they stop.
    const std::vector<float> tone = sine(300.0, 0.5f, 2 * kRate);
    const effects::RackEntry shift{doc::PitchShift{3.0f, 0.0f}, {}, true};
    const effects::RackEntry limiter{doc::Limiter{}, {}, true};
    const auto edit = [&](int k) {
        std::vector<effects::RackEntry> rack{shift};
        if (k % 2 == 1) rack.push_back(limiter);
        // Every edit after the first sets a volume below 0 dB on the first track.
        return session_graph({{tone, {}, k == 0 ? 0.0f : -static_cast<float>(1 + k % 40)}, {tone, rack}}, 256);
    };
    ASSERT_NE(edit(0)->latency, edit(1)->latency) << "the fixture's edits keep the latency";
    auto [r, h] = AudioEngine::make(kRate, 256);
    send_ok(h, command::InstallGraph{edit(0)});
    send_ok(h, command::Play{});
    process(r, 2048);
    // However long priming takes here, 10 s of edits is far more than the margin it sets.
    float heard = 0.0f;
    for (int k = 1; k <= 1000 && heard == 0.0f; ++k) {
        send_ok(h, command::InstallGraph{edit(k)}, true);
        process(r, 256);
        process(r, 256);
        AudioEngine::collect_returns(h);
        heard = -r.graph()->tracks[0].fader.volume_db;
    }
    EXPECT_GT(heard, 0.0f) << "no edit took over while they kept coming";
}

TEST(AudioEngine, TheSoundOfAClickIsHeardAtItsFrameWithAPitchShiftOnAnotherTrack) {
    for (const float semitones : {3.0f, -24.0f}) {
        const size_t frames = kRate * 6 / 10;
        const size_t click_at = kRate / 2;
        std::vector<float> click(frames, 0.0f);
        click[click_at] = 1.0f;
        const std::vector<float> silence(frames, 0.0f);
        auto graph = session_graph({{click, {}}, {silence, {{doc::PitchShift{semitones, 0.0f}, {}, true}}}});
        ASSERT_GT(graph->latency, kRate / 1000) << "the fixture's pitch shift adds no latency";
        auto [r, h] = AudioEngine::make(kRate, 1024);
        send_ok(h, command::InstallGraph{std::move(graph)});
        send_ok(h, command::Play{});
        const auto out = process(r, frames);
        size_t loudest = 0;
        for (size_t i = 0; i < frames; ++i)
            if (std::fabs(out[2 * i]) > std::fabs(out[2 * loudest])) loudest = i;
        EXPECT_GT(std::fabs(out[2 * loudest]), 0.5f) << semitones;
        EXPECT_LE(std::max(loudest, click_at) - std::min(loudest, click_at), kRate / 1000)
            << semitones << " semitones: the click is heard at frame " << loudest;
    }
}

TEST(AudioEngine, ALoopsStartIsHeardOnEveryPassWithAPitchShiftOnAnotherTrack) {
    // A click at the loop's start; play from 0 through three passes of a loop not much longer than
    // the pitch shift's latency.
    const size_t frames = kRate;
    const size_t loop_start = kRate / 2;
    const size_t pass = kRate / 5;
    std::vector<float> click(frames, 0.0f);
    click[loop_start] = 1.0f;
    const std::vector<float> silence(frames, 0.0f);
    auto graph = session_graph({{click, {}}, {silence, {{doc::PitchShift{3.0f, 0.0f}, {}, true}}}});
    ASSERT_GT(graph->latency, kRate / 1000) << "the fixture's pitch shift adds no latency";
    ASSERT_LT(graph->latency, loop_start) << "the fixture's first pass would start inside the latency";
    auto [r, h] = AudioEngine::make(kRate, 1024);
    send_ok(h, command::InstallGraph{std::move(graph)});
    send_ok(h, command::SetLoop{true, FrameRange{loop_start, loop_start + pass}});
    send_ok(h, command::Play{});
    const size_t played = loop_start + 3 * pass;
    const auto out = process(r, played);
    std::vector<size_t> heard;
    for (size_t i = 0; i < played; ++i)
        if (std::fabs(out[2 * i]) > 0.5f) heard.push_back(i);
    ASSERT_EQ(heard.size(), 3u) << "the click is heard once on each pass";
    for (size_t k = 0; k < heard.size(); ++k) {
        const size_t want = loop_start + k * pass;
        EXPECT_LE(std::max(heard[k], want) - std::min(heard[k], want), kRate / 1000) << "pass " << k;
    }
}

TEST(AudioEngine, SoundStartsAtOnceWhereverPlayStartsWithAPitchShiftInTheMix) {
    // A ramp (its value is its frame) on one track and a pitch shift on another, silent one: the
    // graph's latency is read ahead, and from the first frame after play is pressed or a seek is
    // made the ramp is heard at the frame played, not silence while the delay lines fill.
    std::vector<float> ramp_sound(kRate);
    for (size_t i = 0; i < ramp_sound.size(); ++i)
        ramp_sound[i] = ramp(i);
    const std::vector<float> silence(kRate, 0.0f);
    const std::vector<PlayedTrack> tracks{{ramp_sound, {}},
                                          {silence, {{doc::PitchShift{-24.0f, 0.0f}, {}, true}}}};
    struct Case {
        const char* name;
        uint64_t played_before;  // frames played before the seek
        uint64_t seek;
        bool stopped;  // stopped and played again instead of seeking during play
    };
    for (const Case& c :
         {Case{"play from the start", 0, 0, false}, Case{"a seek during play", 4096, 20000, false},
          Case{"a seek back during play", 20480, 3000, false},
          Case{"play again after a stop", 4096, 30000, true}}) {
        auto graph = session_graph(tracks, 256);
        const uint64_t latency = graph->latency;
        ASSERT_GT(latency, 1024u) << "the fixture's pitch shift adds too little latency";
        auto [r, h] = AudioEngine::make(kRate, 256);
        send_ok(h, command::InstallGraph{std::move(graph)});
        send_ok(h, command::Play{});
        process(r, c.played_before);
        if (c.stopped) {
            send_ok(h, command::Stop{});
            process(r, 256);
        }
        send_ok(h, command::Seek{c.seek});
        if (c.stopped)
            send_ok(h, command::Play{});
        const auto out = process(r, latency + 1024);
        float worst = 0.0f;
        for (size_t i = 0; i < latency + 1024; ++i)
            worst = std::max(worst, std::fabs(out[2 * i] - ramp(c.seek + i)));
        EXPECT_LT(worst, 1e-6f) << c.name << ": the ramp is not heard at the frame played";
    }
}

TEST(AudioEngine, TheAudioThreadRendersOnlyTheFramesItPlays) {
    // Running the graph unheard through its latency (when play is pressed, at a seek during play,
    // at play again after a stop, for a graph of another shape installed during play) is done where
    // the command is sent: each call of the audio thread renders through the graph only the frames
    // it plays, and what it plays is the sound of the frame played from the first frame on.
    const auto level = [](uint64_t i) { return static_cast<float>(i) / 262144.0f; };
    std::vector<float> ramp_sound(4 * kRate);
    for (size_t i = 0; i < ramp_sound.size(); ++i) ramp_sound[i] = level(i);
    const std::vector<float> silence(4 * kRate, 0.0f);
    std::vector<PlayedTrack> tracks{{ramp_sound, {}}, {silence, {{doc::PitchShift{-24.0f, 0.0f}, {}, true}}}};
    auto graph = session_graph(tracks, 256);
    const uint64_t latency = graph->latency;
    ASSERT_GT(latency, 1024u) << "the fixture's pitch shift adds too little latency";
    auto [r, h] = AudioEngine::make(kRate, 256);
    // Until `frames` are played, or with `three_tracks` until 2,048 frames after the graph of three
    // tracks took over (3 s at most).
    const auto plays_from = [&](const char* name, uint64_t from, uint64_t frames, bool three_tracks = false) {
        float worst = 0.0f;
        uint64_t stop = three_tracks ? 3 * kRate : frames;
        for (uint64_t at = 0; at < stop; at += 256) {
            if (three_tracks && r.graph()->tracks.size() == 3) stop = std::min(stop, at + 2048);
            const uint64_t before = graph::Mixer::frames_rendered_here();
            const auto out = process(r, 256);
            ASSERT_EQ(graph::Mixer::frames_rendered_here() - before, 256u) << name << ", frame " << at;
            for (size_t i = 0; i < 256; ++i) worst = std::max(worst, std::fabs(out[2 * i] - level(from + at + i)));
        }
        EXPECT_LT(worst, 1e-6f) << name << ": the ramp is not heard at the frame played";
    };
    send_ok(h, command::InstallGraph{std::move(graph)});
    send_ok(h, command::Play{});
    plays_from("play pressed", 0, latency + 1024);
    send_ok(h, command::Seek{20000});
    plays_from("a seek during play", 20000, latency + 1024);
    send_ok(h, command::Stop{});
    process(r, 256);
    send_ok(h, command::Seek{30000});
    send_ok(h, command::Play{});
    plays_from("play again after a stop", 30000, latency + 1024);
    send_ok(h, command::Seek{3000});
    process(r, 256);
    tracks.push_back({silence, {}});
    send_ok(h, command::InstallGraph{session_graph(tracks, 256)}, true);
    // It takes over a little ahead of where play is, as far as priming it there takes.
    plays_from("a graph of another shape during play", 3256, 0, true);
    EXPECT_EQ(r.graph()->tracks.size(), 3u) << "the new graph has taken over";
}

}  // namespace
}  // namespace audio::engine
