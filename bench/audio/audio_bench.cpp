// The sound engine's heavy work, each beside an outside tool doing the same in the same run:
// a 10-minute 48 kHz stereo mix of 16 tracks with an equaliser and a compressor on each (sox -m
// with equalizer and compand on each input), the loudness of an hour of stereo (ffmpeg's ebur128
// filter), a 60 s time stretch (the rubberband tool), and every effect node per second of 48 kHz
// stereo (beside a plain copy of the same samples); and a clip sound whose pitch moves with its
// speed made in one stretcher pass, beside the two passes it took before.
//
// The lengths can be shortened for a quick look: ZVP_BENCH_MIX_SECONDS, ZVP_BENCH_LOUDNESS_SECONDS.
// The sound files are made by sox on the first run and kept in zvp-audio-bench under the system's
// temporary folder (about 1 GB at full length), so later runs measure rather than make them.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

#include <sys/resource.h>

#include "audio/effects/build.h"
#include "audio/graph/graph.h"
#include "audio/stretch/stretch.h"
#include "tavel_app/audio/loudness/loudness.h"

namespace {

namespace fs = std::filesystem;
namespace doc = document;
using common::audio_core::AudioBuffer;

constexpr uint32_t kRate = 48000;

double seconds_from_env(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v ? std::atof(v) : fallback;
}

fs::path folder() {
    const fs::path dir = fs::temp_directory_path() / "zvp-audio-bench";
    fs::create_directories(dir);
    return dir;
}

void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        fmt::print(stderr, "the tool failed: {}\n", command);
        std::exit(1);
    }
}

// A stereo 16-bit WAV of `seconds` made once by sox, and its samples as floats.
struct Fixture {
    fs::path wav;
    std::shared_ptr<const AudioBuffer> sound;
};

Fixture make_fixture(const std::string& name, double seconds, const std::string& synth) {
    Fixture f{folder() / (name + ".wav"), nullptr};
    if (!fs::exists(f.wav))
        run(fmt::format("sox -D -n -r {} -c 2 -b 16 {} synth {} {}", kRate, f.wav.string(), seconds, synth));
    const fs::path raw = folder() / (name + ".f32");
    run(fmt::format("sox -D {} -t f32 {}", f.wav.string(), raw.string()));
    std::ifstream in(raw, std::ios::binary | std::ios::ate);
    const size_t samples = static_cast<size_t>(in.tellg()) / sizeof(float);
    std::vector<float> interleaved(samples);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(interleaved.data()), static_cast<std::streamsize>(samples * sizeof(float)));
    fs::remove(raw);
    f.sound = std::make_shared<const AudioBuffer>(AudioBuffer::from_interleaved(kRate, 2, interleaved).value());
    return f;
}

double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs an outside tool once per iteration: its wall time is the figure, and the processor time
// of all its processes (sox runs one per input, side by side) is the counter "tool_cpu_s".
void time_tool(benchmark::State& state, const std::string& command) {
    double cpu = 0;
    for (auto _ : state) {
        const double cpu_before = children_cpu_seconds();
        const auto start = std::chrono::steady_clock::now();
        run(command);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += children_cpu_seconds() - cpu_before;
    }
    state.counters["tool_cpu_s"] = cpu / static_cast<double>(state.iterations());
}

// ---- the 16-track mix -------------------------------------------------------------------------------

const std::vector<Fixture>& mix_sources() {
    static const std::vector<Fixture> sources = [] {
        const double seconds = seconds_from_env("ZVP_BENCH_MIX_SECONDS", 600);
        std::vector<Fixture> out;
        const char* sounds[] = {"sine 220 sine 330", "pinknoise", "sine 100-4000 sine 440", "brownnoise"};
        for (int i = 0; i < 4; ++i)
            out.push_back(make_fixture(fmt::format("mix{}-{}", i, seconds), seconds,
                                       fmt::format("{} vol 0.3", sounds[i])));
        return out;
    }();
    return sources;
}

void BM_MixSixteenTracks(benchmark::State& state) {
    const auto& sources = mix_sources();
    const uint64_t frames = sources[0].sound->frames();
    audio::session::AudioSession session = audio::session::AudioSession::make(kRate);
    std::vector<audio::session::MixTrack> tracks;
    for (uint64_t t = 0; t < 16; ++t) {
        audio::session::MixTrack track;
        track.id = t + 2;
        audio::session::MixClip clip;
        clip.media = t % 4 + 1;
        clip.length = frames;
        clip.fade_in = clip.fade_out = kRate;
        track.clips = doc::make_shared_list<audio::session::MixClip>({clip});
        track.rack = {{doc::Equalizer{.band2_db = 3}, {}, true}, {doc::Compressor{}, {}, true}};
        tracks.push_back(track);
    }
    session.tracks = doc::make_shared_list(tracks);
    session.media = doc::make_shared_list<audio::session::MediaEntry>({{1}, {2}, {3}, {4}});
    std::vector<std::vector<float>> out(2, std::vector<float>(frames));
    for (auto _ : state) {
        audio::graph::SoundTable sounds;
        for (uint64_t m = 0; m < 4; ++m) sounds.put_decoded(m + 1, sources[m].sound);
        auto graph = audio::graph::compile_session(session, sounds, kRate, 4096).value();
        std::array<float*, 2> ptrs{out[0].data(), out[1].data()};
        for (uint64_t at = 0; at < frames; at += 4096)
            audio::graph::Mixer::render(graph, at, std::min<uint64_t>(4096, frames - at), ptrs, at);
        benchmark::DoNotOptimize(out[0].data());
    }
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(frames) / kRate * state.iterations(),
                                                      benchmark::Counter::kIsRate);
}

void BM_MixSixteenTracksSox(benchmark::State& state) {
    const auto& sources = mix_sources();
    std::string inputs;
    for (int t = 0; t < 16; ++t)
        inputs += fmt::format(" -v 1 \"|sox -D {} -p equalizer 1500 1q 3 compand 0.01,0.15 6:-70,-60,-20 -5\"",
                              sources[t % 4].wav.string());
    const std::string command = "sox -V1 -D -m" + inputs + " -t f32 /dev/null";
    time_tool(state, command);
}

// ---- loudness -----------------------------------------------------------------------------------------

double loudness_seconds() {
    return seconds_from_env("ZVP_BENCH_LOUDNESS_SECONDS", 3600);
}

void BM_LoudnessOfAnHour(benchmark::State& state) {
    static const Fixture hour = make_fixture(fmt::format("hour-{}", loudness_seconds()), loudness_seconds(),
                                             "pinknoise vol 0.2");
    tavel_app::media::cache::MediaReaders readers;
    readers.decode_sound = [](const fs::path&) { return AudioBuffer::make(hour.sound->channels(), kRate); };
    auto cache = tavel_app::media::cache::MediaCache::create(1 << 20, readers);
    cache->set_paths({{1, hour.wav}});
    cache->audio(1);  // decoded once, as the editor's cache holds it
    const auto length = doc::time::Rational::from_seconds(hour.sound->frames() / double(kRate), 1'000'000);
    for (auto _ : state) {
        auto levels = tavel_app::audio::loudness::measure_clip_sound({{{}, length, 1, 1, 0.0, std::nullopt}}, *cache);
        benchmark::DoNotOptimize(levels.data());
    }
}

void BM_LoudnessOfAnHourFfmpeg(benchmark::State& state) {
    const fs::path wav = folder() / fmt::format("hour-{}.wav", loudness_seconds());
    const std::string command = fmt::format(
        "ffmpeg -hide_banner -nostats -loglevel error -i {} -af ebur128=peak=true -f null -", wav.string());
    time_tool(state, command);
}

// ---- time stretch -----------------------------------------------------------------------------------

const Fixture& minute() {
    static const Fixture f = make_fixture("minute", 60, "sine 220 sine 660 vol 0.4");
    return f;
}

void BM_StretchMinute(benchmark::State& state) {
    const auto& sound = *minute().sound;
    for (auto _ : state) {
        auto out = audio::stretch::time_stretch(sound, sound.frames() * 5 / 4, 0.0f);
        benchmark::DoNotOptimize(out->frames());
    }
}

// A clip at 1.25x whose pitch moves with its speed: speed and pitch in one stretcher pass, as clip
// sounds are made now, beside the two passes (speed, then pitch) they took before.
void BM_StretchAndShiftMinute(benchmark::State& state) {
    const auto& sound = *minute().sound;
    const float semitones = static_cast<float>(12.0 * std::log2(1.25));
    for (auto _ : state) {
        auto out = audio::stretch::time_stretch(sound, sound.frames() * 4 / 5, semitones);
        benchmark::DoNotOptimize(out->frames());
    }
}

void BM_StretchThenShiftMinuteTwoPasses(benchmark::State& state) {
    const auto& sound = *minute().sound;
    const float semitones = static_cast<float>(12.0 * std::log2(1.25));
    for (auto _ : state) {
        auto stretched = audio::stretch::time_stretch(sound, sound.frames() * 4 / 5, 0.0f);
        auto out = audio::stretch::time_stretch(*stretched, stretched->frames(), semitones);
        benchmark::DoNotOptimize(out->frames());
    }
}

void BM_StretchMinuteRubberbandTool(benchmark::State& state) {
    const std::string command = fmt::format("rubberband -q -3 -t 1.25 {} {}", minute().wav.string(),
                                            (folder() / "minute-stretched.wav").string());
    time_tool(state, command + " > /dev/null");
}

// ---- effect nodes -------------------------------------------------------------------------------------

const doc::AudioEffect& effect_of(int64_t kind) {
    static const std::vector<doc::AudioEffect> all = [] {
        std::vector<doc::AudioEffect> out;
        [&]<size_t... I>(std::index_sequence<I...>) {
            (out.push_back(doc::AudioEffect(std::in_place_index<I>)), ...);
        }(std::make_index_sequence<std::variant_size_v<doc::AudioEffect>>{});
        return out;
    }();
    return all[static_cast<size_t>(kind)];
}

std::vector<std::vector<float>> second_of_stereo() {
    std::vector<std::vector<float>> ch(2, std::vector<float>(kRate));
    for (size_t i = 0; i < kRate; ++i) {
        ch[0][i] = 0.4f * std::sin(2 * std::numbers::pi_v<float> * 440 * i / kRate);
        ch[1][i] = 0.3f * std::sin(2 * std::numbers::pi_v<float> * 660 * i / kRate);
    }
    return ch;
}

// Time per second of 48 kHz stereo, in blocks of 1,024 frames.
void BM_EffectNode(benchmark::State& state) {
    auto chain = audio::effects::build_effect_node(std::vector<audio::effects::RackEntry>{{effect_of(state.range(0)), {}, true}},
                                                   kRate, 2, {1, 1});
    auto& node = *chain[0].node;
    const auto input = second_of_stereo();
    auto block = input;
    state.SetLabel(std::visit([](const auto& e) { return std::string(e.kName); }, effect_of(state.range(0))));
    for (auto _ : state) {
        for (size_t at = 0; at < kRate; at += 1024) node.process(block, at, std::min<size_t>(at + 1024, kRate));
        benchmark::DoNotOptimize(block[0].data());
    }
}

// The pitch shift per second of 48 kHz stereo at a few fixed transpositions (the node above keeps
// its default of 0), and as a transposition that moves (automated), which takes the library's
// method for changing pitch: the method every shifter took before, beside the one a fixed
// transposition takes now for its timing (dearer shifting down: 304 against 81 ms at -24
// semitones, 218 against 110 at -12; cheaper at +3, 165 against 210; alike upwards beyond).
void BM_PitchShiftAt(benchmark::State& state) {
    const auto semitones = static_cast<float>(state.range(0));
    audio::effects::RackEntry entry{doc::PitchShift{semitones, 0.0f}, {}, true};
    if (state.range(1) != 0)
        entry.automation[0] = {{0, semitones, 0}};
    auto chain =
        audio::effects::build_effect_node(std::vector<audio::effects::RackEntry>{entry}, kRate, 2, {1, 1});
    auto& node = *chain[0].node;
    auto block = second_of_stereo();
    state.SetLabel(state.range(1) != 0 ? "moving" : "fixed");
    for (auto _ : state) {
        for (size_t at = 0; at < kRate; at += 1024)
            node.process(block, at, std::min<size_t>(at + 1024, kRate));
        benchmark::DoNotOptimize(block[0].data());
    }
}

// The baseline of every node: copying the same second of samples.
void BM_EffectNodeCopy(benchmark::State& state) {
    const auto input = second_of_stereo();
    auto block = input;
    for (auto _ : state) {
        for (size_t c = 0; c < 2; ++c) std::copy(input[c].begin(), input[c].end(), block[c].begin());
        benchmark::DoNotOptimize(block[0].data());
        benchmark::ClobberMemory();
    }
}

}  // namespace

BENCHMARK(BM_MixSixteenTracks)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_MixSixteenTracksSox)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_LoudnessOfAnHour)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LoudnessOfAnHourFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StretchMinute)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StretchMinuteRubberbandTool)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_StretchAndShiftMinute)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_StretchThenShiftMinuteTwoPasses)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_EffectNode)->DenseRange(0, 19)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PitchShiftAt)->ArgsProduct({{-24, -12, -3, 3, 12, 24}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EffectNodeCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
