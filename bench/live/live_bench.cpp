// The live engine in the device's callback: a 16-track mix rendered through AudioEngine::process in
// 1,024-frame callbacks, beside Mixer::render of the same graph alone and beside the callback's
// real-time budget (1,024 frames at 48 kHz are 21.3 ms); and the command ring passing commands
// between two threads, beside a std::deque guarded by a mutex in the same run; and the graph
// rebuild that pressing play makes over one 2 s clip of a 600 s stereo source (at twice and one and
// a half times the speed with the pitch kept, and at another rate than the sequence's), the first
// time and with the sounds of the last rebuild kept, beside decoding a file of only the played
// part (made by sox in the system's temporary folder): first a table of interleaved runs, the
// rebuild that plays while the stretch goes on beside one that stretches the played range whole;
// and play pressed far into a long stretched clip, beside the figures before it was stretched from
// where play starts; and first a table of the callback against its budget with four pitch-shifted
// tracks, and right after a seek beside the seek's send (which primes the graph).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <tuple>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "audio/engine/engine.h"
#include "tavel_app/editor/monitor/monitor_sound.h"
#include "tavel_app/media/sound/sound_file.h"

namespace {

namespace doc = document;
using common::audio_core::AudioBuffer;
using audio::engine::AudioEngine;
using audio::engine::EngineCommand;

constexpr uint32_t kRate = 48000;
constexpr uint64_t kBlock = 1024;
constexpr uint64_t kSeconds = 10;
constexpr int kTracks = 16;
constexpr double kBudgetMs = 1000.0 * kBlock / kRate;

// With `shift`, the first `shifted` tracks have a pitch shift of that many semitones.
std::unique_ptr<audio::graph::AudioGraph> sixteen_tracks(std::optional<float> shift = std::nullopt, int shifted = 1) {
    audio::graph::SoundTable table;
    audio::session::AudioSession s = audio::session::AudioSession::make(kRate);
    std::vector<audio::session::MixTrack> tracks;
    std::vector<audio::session::MediaEntry> media;
    for (int t = 0; t < kTracks; ++t) {
        std::vector<std::vector<float>> channels(2, std::vector<float>(kRate * kSeconds));
        for (size_t i = 0; i < channels[0].size(); ++i)
            channels[0][i] = channels[1][i] = 0.05f * float(std::sin(double(i) * 0.001 * (t + 1)));
        const uint64_t id = 100 + t;
        table.put_decoded(id, std::make_shared<const AudioBuffer>(AudioBuffer::make(std::move(channels), kRate).value()));
        audio::session::MixClip clip;
        clip.media = id;
        clip.length = kRate * kSeconds;
        clip.fade_in = clip.fade_out = kRate / 10;
        audio::session::MixTrack track;
        track.id = 1 + t;
        track.channels = 2;
        track.fader.pan = float(t) / kTracks - 0.5f;
        if (shift && t < shifted)
            track.rack = {audio::effects::RackEntry{doc::PitchShift{*shift, 0.0f}, {}, true}};
        track.clips = doc::make_shared_list<audio::session::MixClip>({clip});
        tracks.push_back(track);
        media.push_back({id});
    }
    s.tracks = doc::make_shared_list(std::move(tracks));
    s.media = doc::make_shared_list(std::move(media));
    auto graph = audio::graph::compile_session(s, table, kRate, kBlock);
    if (!graph) {
        fmt::print(stderr, "the graph could not be compiled: {}\n", common::audio_core::to_string(graph.error()));
        std::exit(1);
    }
    return std::make_unique<audio::graph::AudioGraph>(std::move(*graph));
}

void BM_EngineCallback(benchmark::State& state) {
    auto [renderer, handle] = AudioEngine::make(kRate, kBlock);
    (void)AudioEngine::send(handle, audio::engine::command::InstallGraph{sixteen_tracks()}, false);
    (void)AudioEngine::send(handle, audio::engine::command::SetLoop{true, std::pair<uint64_t, uint64_t>{0, kRate * kSeconds}},
                            false);
    (void)AudioEngine::send(handle, audio::engine::command::Play{}, false);
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        // Nothing drains the sample ring here (the UI thread's loudness reader does): once it is
        // full, blocks are counted as dropped instead of copied, one pass over 2,048 floats less.
        AudioEngine::process(renderer, out, 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["budget_ms"] = kBudgetMs;
}
BENCHMARK(BM_EngineCallback)->Unit(benchmark::kMillisecond);

// The same callback with a pitch shift on one track, played on (0) or right after a seek (1): after
// a seek the graph is first run unheard through its latency (the shifter's delay), so that the
// sound starts at once at the seek point; the seek's send does that on the sending thread, and is
// timed here with the callback (print_callback_table tells the two apart).
void BM_EngineCallbackWithAPitchShift(benchmark::State& state) {
    auto [renderer, handle] = AudioEngine::make(kRate, kBlock);
    auto graph = sixteen_tracks(static_cast<float>(state.range(0)));
    state.counters["latency_ms"] = 1000.0 * static_cast<double>(graph->latency) / kRate;
    (void)AudioEngine::send(handle, audio::engine::command::InstallGraph{std::move(graph)}, false);
    (void)AudioEngine::send(handle, audio::engine::command::Play{}, false);
    std::vector<float> out(2 * kBlock);
    uint64_t at = 0;
    for (auto _ : state) {
        if (state.range(1) != 0) {
            at = (at + kRate) % (kRate * (kSeconds - 1));
            (void)AudioEngine::send(handle, audio::engine::command::Seek{at}, false);
        }
        AudioEngine::process(renderer, out, 2);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["budget_ms"] = kBudgetMs;
}
BENCHMARK(BM_EngineCallbackWithAPitchShift)->ArgsProduct({{3, -24}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_MixerRenderAlone(benchmark::State& state) {
    auto graph = sixteen_tracks();
    std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
    std::array<float*, 2> ptrs{out[0].data(), out[1].data()};
    uint64_t position = 0;
    for (auto _ : state) {
        for (auto& c : out) std::fill(c.begin(), c.end(), 0.0f);
        audio::graph::Mixer::render(*graph, position, kBlock, ptrs, 0);
        position = (position + kBlock) % (kRate * kSeconds);
        benchmark::DoNotOptimize(out[0].data());
    }
    state.counters["budget_ms"] = kBudgetMs;
}
BENCHMARK(BM_MixerRenderAlone)->Unit(benchmark::kMillisecond);

struct Spread {
    double median, low, high;
};
Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The callback of the 16-track mix against its budget, in interleaved runs: plain, with four and
// eight pitch-shifted tracks (goal: within half the budget; the mixer's helper threads render the
// shifted tracks beside the callback, each shifter transposing on its own thread between callbacks), and with one pitch shift right after a seek
// (goal: within the budget) beside the seek's send on the control side, which primes the graph.
void print_callback_table() {
    constexpr int kRuns = 7;
    constexpr int kCallbacks = 60;
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
    struct Row {
        const char* name;
        std::optional<float> shift;
        int shifted;
        bool seek;
        double goal_ms;
        std::vector<double> callback, send;
    };
    std::vector<Row> rows{{"no pitch shift", std::nullopt, 0, false, kBudgetMs, {}, {}},
                          {"4 tracks shifted +3", 3.0f, 4, false, kBudgetMs / 2, {}, {}},
                          {"4 tracks shifted -24", -24.0f, 4, false, kBudgetMs / 2, {}, {}},
                          {"8 tracks shifted +3", 3.0f, 8, false, kBudgetMs / 2, {}, {}},
                          {"8 tracks shifted -24", -24.0f, 8, false, kBudgetMs / 2, {}, {}},
                          {"1 shifted +3, after a seek", 3.0f, 1, true, kBudgetMs, {}, {}},
                          {"1 shifted -24, after a seek", -24.0f, 1, true, kBudgetMs, {}, {}}};
    std::vector<float> out(2 * kBlock);
    for (int run = 0; run < kRuns; ++run) {
        for (Row& row : rows) {
            auto [renderer, handle] = AudioEngine::make(kRate, kBlock);
            (void)AudioEngine::send(handle, audio::engine::command::InstallGraph{sixteen_tracks(row.shift, row.shifted)}, false);
            (void)AudioEngine::send(handle, audio::engine::command::Play{}, false);
            for (int i = 0; i < 8; ++i) AudioEngine::process(renderer, out, 2);
            std::vector<double> callback, send;
            uint64_t at = 0;
            // Paced as a device asks, one block a period: a shifter that transposes on its own
            // thread has the time between callbacks, as it would playing.
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double, std::milli>(kBudgetMs));
            auto due = std::chrono::steady_clock::now();
            for (int i = 0; i < kCallbacks; ++i) {
                std::this_thread::sleep_until(due += period);
                if (row.seek) {
                    at = (at + kRate) % (kRate * (kSeconds - 1));
                    const auto t0 = std::chrono::steady_clock::now();
                    (void)AudioEngine::send(handle, audio::engine::command::Seek{at}, false);
                    send.push_back(ms_since(t0));
                    AudioEngine::collect_returns(handle);
                }
                const auto t0 = std::chrono::steady_clock::now();
                AudioEngine::process(renderer, out, 2);
                callback.push_back(ms_since(t0));
            }
            row.callback.push_back(spread(callback).median);
            if (row.seek) row.send.push_back(spread(send).median);
        }
    }
    fmt::print("the callback of 16 tracks, 1,024 frames (budget {:.1f} ms), ms: median [range] of the medians of {} "
               "interleaved runs of {} callbacks; load {:.2f} {:.2f} {:.2f}\n",
               kBudgetMs, kRuns, kCallbacks, load[0], load[1], load[2]);
    fmt::print("{:<30}{:>22}{:>10}{:>22}\n", "case", "callback", "goal", "seek's send");
    for (const Row& row : rows) {
        const Spread c = spread(row.callback);
        std::string sent = "-";
        if (row.seek) {
            const Spread s = spread(row.send);
            sent = fmt::format("{:.1f} [{:.1f}-{:.1f}]", s.median, s.low, s.high);
        }
        fmt::print("{:<30}{:>22}{:>10.1f}{:>22}\n", row.name, fmt::format("{:.2f} [{:.2f}-{:.2f}]", c.median, c.low, c.high),
                   row.goal_ms, sent);
    }
    fmt::print("seek's send: the control side's time for a seek during play (it primes a copy of the graph)\n\n");
}

// ---- the rebuild after pressing play ----------------------------------------------------------------

struct PlayCase {
    const char* name;
    double speed;
    uint32_t source_rate;
};
constexpr PlayCase kPlayCases[] = {{"speed 2, pitch kept", 2.0, kRate},
                                   {"speed 1.5, pitch kept", 1.5, kRate},
                                   {"44.1 kHz source", 1.0, 44100}};
constexpr double kSourceSeconds = 600;
constexpr double kClipSeconds = 2;

std::shared_ptr<const AudioBuffer> long_source(uint32_t rate) {
    static std::map<uint32_t, std::shared_ptr<const AudioBuffer>> made;
    auto& sound = made[rate];
    if (!sound) {
        const size_t frames = static_cast<size_t>(kSourceSeconds * rate);
        std::vector<std::vector<float>> channels(2, std::vector<float>(frames));
        for (size_t i = 0; i < frames; ++i) {
            channels[0][i] = 0.3f * float(std::sin(double(i) * 2 * 3.141592653589793 * 440 / rate));
            channels[1][i] = 0.3f * float(std::sin(double(i) * 2 * 3.141592653589793 * 660 / rate));
        }
        sound = std::make_shared<const AudioBuffer>(AudioBuffer::make(std::move(channels), rate).value());
    }
    return sound;
}

// The monitor's session of one 2 s clip from 300 s into the source.
audio::session::AudioSession play_session(const PlayCase& c) {
    audio::session::AudioSession s = audio::session::AudioSession::make(kRate);
    audio::session::MixClip clip;
    clip.media = 7;
    clip.start = 0;
    clip.length = static_cast<uint64_t>(kClipSeconds * kRate);
    clip.offset = static_cast<uint64_t>(300.0 * kRate);
    clip.stretch = 1.0 / c.speed;
    audio::session::MixTrack track;
    track.id = 2;
    track.channels = 2;
    track.clips = doc::make_shared_list<audio::session::MixClip>({clip});
    s.tracks = doc::make_shared_list<audio::session::MixTrack>({track});
    s.media = doc::make_shared_list<audio::session::MediaEntry>({{7}});
    return s;
}

std::filesystem::path played_part(const PlayCase& c) {
    const auto path = std::filesystem::temp_directory_path() /
                      fmt::format("zvp-live-played-{}-{}.wav", c.source_rate, static_cast<int>(c.speed * 10));
    if (!std::filesystem::exists(path)) {
        const std::string command = fmt::format("sox -D -n -r {} -c 2 -b 16 {} synth {} sine 440 sine 660",
                                                c.source_rate, path.string(), kClipSeconds * c.speed);
        if (std::system(command.c_str()) != 0) {
            fmt::print(stderr, "sox could not make the played part: {}\n", command);
            std::exit(1);
        }
    }
    return path;
}

// Milliseconds of wall time to decode a WAV of only the part the clip plays.
double decode_played_ms(const PlayCase& c) {
    const auto path = played_part(c);
    const auto t0 = std::chrono::steady_clock::now();
    auto decoded = tavel_app::media::sound::decode_audio_file(path, common::audio_core::kSoundLimits);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!decoded) {
        fmt::print(stderr, "the played part did not decode\n");
        std::exit(1);
    }
    return ms;
}

// The monitor's rebuild waits for its lead from where play starts (the clip's first frame); an
// export's makes every sound whole.
std::optional<audio::graph::PlayStart> play_start(bool growing, std::chrono::steady_clock::time_point pressed) {
    if (!growing) return std::nullopt;
    return audio::graph::PlayStart{0, tavel_app::editor::monitor::kMonitorLead, pressed};
}

std::unique_ptr<audio::graph::AudioGraph> compile_or_exit(
    const audio::session::AudioSession& session, audio::graph::SoundTable& table, bool growing,
    std::chrono::steady_clock::time_point pressed = std::chrono::steady_clock::now()) {
    auto graph = audio::graph::compile_session(session, table, kRate, kBlock, play_start(growing, pressed));
    if (!graph) {
        fmt::print(stderr, "the graph could not be compiled: {}\n", common::audio_core::to_string(graph.error()));
        std::exit(1);
    }
    return std::make_unique<audio::graph::AudioGraph>(std::move(*graph));
}

// Milliseconds of wall time of a first rebuild (a fresh table); the graph and its table are let
// go outside the timing, as the monitor lets them go later on another thread.
double rebuild_ms(const PlayCase& c, bool growing) {
    const auto session = play_session(c);
    auto table = std::make_unique<audio::graph::SoundTable>();
    table->put_decoded(7, long_source(c.source_rate));
    const auto t0 = std::chrono::steady_clock::now();
    auto graph = compile_or_exit(session, *table, growing);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Frames played as silence when the graph is played in real time as the monitor plays it: from
// where the play position has got to when the rebuild is done and 10 ms later installed, 1,024
// frames every 21.3 ms.
uint64_t starved_in_real_time(const PlayCase& c) {
    const auto session = play_session(c);
    audio::graph::SoundTable table;
    table.put_decoded(7, long_source(c.source_rate));
    const auto pressed = std::chrono::steady_clock::now();
    auto graph = compile_or_exit(session, table, true, pressed);
    std::vector<std::vector<float>> out(2, std::vector<float>(kBlock));
    std::array<float*, 2> ptrs{out[0].data(), out[1].data()};
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto since = std::chrono::steady_clock::now() - pressed;
    uint64_t at = std::chrono::duration_cast<std::chrono::microseconds>(since).count() * kRate / 1'000'000;
    for (; at < graph->end; at += kBlock) {
        std::this_thread::sleep_until(pressed + std::chrono::microseconds(at * 1'000'000 / kRate));
        audio::graph::Mixer::render(*graph, at, std::min(kBlock, graph->end - at), ptrs, 0);
    }
    const auto* growing = graph->tracks[0].clips[0].growing;
    return growing != nullptr ? growing->starved() : 0;
}

// Interleaved runs of the rebuild that plays while the stretch goes on, the rebuild that stretches
// the played range whole first (as before, and as exports still do), and decoding the played range.
void print_rebuild_table() {
    constexpr int kRuns = 9;
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
    fmt::print("first rebuild after pressing play, wall ms, median [range] of {} interleaved runs; load {:.2f} {:.2f} {:.2f}\n",
               kRuns, load[0], load[1], load[2]);
    fmt::print("{:<24}{:>24}{:>24}{:>24}{:>10}{:>10}\n", "case", "growing", "made whole", "decode played", "ratio",
               "starved");
    for (const PlayCase& c : kPlayCases) {
        std::vector<double> growing, whole, decode;
        for (int i = 0; i < kRuns; ++i) {
            growing.push_back(rebuild_ms(c, true));
            whole.push_back(rebuild_ms(c, false));
            decode.push_back(decode_played_ms(c));
        }
        const Spread g = spread(growing), w = spread(whole), d = spread(decode);
        const auto cell = [](Spread x) { return fmt::format("{:.1f} [{:.1f}-{:.1f}]", x.median, x.low, x.high); };
        fmt::print("{:<24}{:>24}{:>24}{:>24}{:>10.2f}{:>10}\n", c.name, cell(g), cell(w), cell(d), g.median / d.median,
                   starved_in_real_time(c));
    }
    fmt::print("ratio: growing median / decode median; starved: frames played as silence in a real-time play after it\n\n");
}

// Play pressed far into one long clip: a 300 s clip at 1.5x of a 600 s source, with the pitch
// kept and not, pressed at 150 s and at 290 s, and played backwards. The time is from pressing
// play to the rebuilt graph, which waits until the sound at the play position is made with the
// monitor's lead: sound then starts at once. Beside the figures measured before play started from
// where it is pressed (the stretch made from the clip's first frame); a reversed clip was then a
// sound rendered whole on its own before any of it played, as a panned one was (35.3 s).
void print_far_play_table() {
    struct Case {
        const char* name;
        bool keep_pitch;
        double at_seconds;
        double before_ms;
        bool reverse = false;
    };
    constexpr Case kCases[] = {{"1.5x pitch kept, 150 s", true, 150, 17600},
                               {"1.5x pitch kept, 290 s", true, 290, 28100},
                               {"1.5x pitch moved, 150 s", false, 150, 73800},
                               {"1.5x pitch moved, 290 s", false, 290, 73800},
                               {"1.5x reversed, kept, 150 s", true, 150, 35300, true},
                               {"1.5x reversed, kept, 290 s", true, 290, 35300, true}};
    constexpr int kRuns = 5;
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
    fmt::print("play pressed far into a 300 s clip at 1.5x, wall ms until it sounds (goal 500 ms), median [range] of {} "
               "interleaved runs; load {:.2f} {:.2f} {:.2f}\n",
               kRuns, load[0], load[1], load[2]);
    fmt::print("{:<28}{:>24}{:>12}\n", "case", "now", "before");
    const auto source = long_source(kRate);
    std::vector<std::vector<double>> runs(std::size(kCases));
    for (int run = 0; run < kRuns; ++run)
    for (size_t k = 0; k < std::size(kCases); ++k) {
        const Case& c = kCases[k];
        audio::session::AudioSession s = audio::session::AudioSession::make(kRate);
        audio::session::MixClip clip;
        clip.media = 7;
        clip.length = static_cast<uint64_t>(300.0 * kRate);
        clip.offset = static_cast<uint64_t>(10.0 * kRate);
        clip.stretch = 1.0 / 1.5;
        clip.pitch = c.keep_pitch ? 0.0f : static_cast<float>(12.0 * std::log2(1.5));
        clip.reverse = c.reverse;
        audio::session::MixTrack track;
        track.id = 2;
        track.channels = 2;
        track.clips = doc::make_shared_list<audio::session::MixClip>({clip});
        s.tracks = doc::make_shared_list<audio::session::MixTrack>({track});
        s.media = doc::make_shared_list<audio::session::MediaEntry>({{7}});
        audio::graph::SoundTable table;
        table.put_decoded(7, source);
        const auto t0 = std::chrono::steady_clock::now();
        auto graph = audio::graph::compile_session(
            s, table, kRate, kBlock,
            audio::graph::PlayStart{static_cast<uint64_t>(c.at_seconds * kRate), tavel_app::editor::monitor::kMonitorLead, t0});
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (!graph) {
            fmt::print(stderr, "the graph could not be compiled\n");
            std::exit(1);
        }
        runs[k].push_back(ms);
    }
    for (size_t k = 0; k < std::size(kCases); ++k) {
        const Spread t = spread(runs[k]);
        fmt::print("{:<28}{:>24}{:>12.1f}\n", kCases[k].name, fmt::format("{:.1f} [{:.1f}-{:.1f}]", t.median, t.low, t.high),
                   kCases[k].before_ms);
    }
    fmt::print("\n");
}

// Play pressed anywhere in a long clip at any source rate, layout and speed: from pressing play to
// the rebuilt graph, which waits until the sound at the play position is made with the monitor's
// lead. A clip of all but 20 s of a 300 s source (and of an hour's) in a 48 kHz mix, pressed at
// its start, at 154 s and near its end; at 155.9 s play waits longest, for the whole 2 s cell of
// a stretch that ends there.
void print_any_rate_table() {
    struct Case {
        const char* name;
        uint32_t rate;
        size_t channels;
        double speed;
        double at_seconds;
        double source_seconds = 300;
    };
    constexpr Case kCases[] = {{"48 kHz stereo 1x, 154 s", 48000, 2, 1.0, 154},
                               {"44.1 kHz stereo 1x, 0 s", 44100, 2, 1.0, 0},
                               {"44.1 kHz stereo 1x, 154 s", 44100, 2, 1.0, 154},
                               {"44.1 kHz stereo 1x, 270 s", 44100, 2, 1.0, 270},
                               {"44.1 kHz stereo 1.5x, 154 s", 44100, 2, 1.5, 154},
                               {"48 kHz stereo 1.5x, 154 s", 48000, 2, 1.5, 154},
                               {"48 kHz 5.1 1x, 154 s", 48000, 6, 1.0, 154},
                               {"44.1 kHz 5.1 1x, 154 s", 44100, 6, 1.0, 154},
                               {"44.1 kHz stereo 1.5x, 1 h, 1799 s", 44100, 2, 1.5, 1799, 3600},
                               {"44.1 kHz stereo 1.5x, 155.9 s", 44100, 2, 1.5, 155.9}};
    constexpr double kGoalMs = 300;
    const auto source = [](uint32_t rate, size_t channels, double seconds) {
        static std::map<std::tuple<uint32_t, size_t, double>, std::shared_ptr<const AudioBuffer>> made;
        auto& sound = made[{rate, channels, seconds}];
        if (!sound) {
            const size_t frames = static_cast<size_t>(seconds * rate);
            std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
            for (size_t c = 0; c < channels; ++c)
                for (size_t i = 0; i < frames; ++i)
                    out[c][i] = 0.2f * float(std::sin(double(i) * 2 * 3.141592653589793 * (220.0 * double(c + 1)) / rate));
            sound = std::make_shared<const AudioBuffer>(AudioBuffer::make(std::move(out), rate).value());
        }
        return sound;
    };
    constexpr int kRuns = 5;
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) < 0) load[0] = load[1] = load[2] = -1;
    fmt::print("play pressed in a 280 s clip at any source rate, wall ms until it sounds, median [range] of {} "
               "interleaved runs; load {:.2f} {:.2f} {:.2f}\n",
               kRuns, load[0], load[1], load[2]);
    fmt::print("{:<30}{:>24}{:>10}\n", "case", "wait", "goal");
    std::vector<std::vector<double>> runs(std::size(kCases));
    for (int run = 0; run < kRuns; ++run)
        for (size_t k = 0; k < std::size(kCases); ++k) {
            const Case& c = kCases[k];
            audio::session::AudioSession s = audio::session::AudioSession::make(kRate);
            audio::session::MixClip clip;
            clip.media = 7;
            const double played = c.source_seconds - 20.0;
            clip.length = static_cast<uint64_t>(played / c.speed * kRate);
            clip.offset = static_cast<uint64_t>(10.0 * kRate);
            clip.stretch = 1.0 / c.speed;
            audio::session::MixTrack track;
            track.id = 2;
            track.channels = 2;
            track.clips = doc::make_shared_list<audio::session::MixClip>({clip});
            s.tracks = doc::make_shared_list<audio::session::MixTrack>({track});
            s.media = doc::make_shared_list<audio::session::MediaEntry>({{7}});
            auto table = std::make_unique<audio::graph::SoundTable>();
            table->put_decoded(7, source(c.rate, c.channels, c.source_seconds));
            const auto t0 = std::chrono::steady_clock::now();
            auto graph = audio::graph::compile_session(
                s, *table, kRate, kBlock,
                audio::graph::PlayStart{static_cast<uint64_t>(std::min(c.at_seconds, (played - 1.0) / c.speed) * kRate),
                                        tavel_app::editor::monitor::kMonitorLead, t0});
            runs[k].push_back(ms_since(t0));
            if (!graph) {
                fmt::print(stderr, "the graph could not be compiled\n");
                std::exit(1);
            }
        }
    for (size_t k = 0; k < std::size(kCases); ++k) {
        const Spread t = spread(runs[k]);
        fmt::print("{:<30}{:>24}{:>10.0f}\n", kCases[k].name,
                   fmt::format("{:.1f} [{:.1f}-{:.1f}]", t.median, t.low, t.high), kGoalMs);
    }
    fmt::print("\n");
}

void rebuild(benchmark::State& state, bool kept, bool growing) {
    const PlayCase& c = kPlayCases[state.range(0)];
    const auto session = play_session(c);
    const auto source = long_source(c.source_rate);
    audio::graph::SoundTable table;
    table.put_decoded(7, source);
    if (kept) (void)compile_or_exit(session, table, growing);
    for (auto _ : state) {
        auto fresh = std::make_unique<audio::graph::SoundTable>();
        audio::graph::SoundTable& use = kept ? table : *fresh;
        if (!kept) fresh->put_decoded(7, source);
        auto graph = compile_or_exit(session, use, growing);
        benchmark::DoNotOptimize(graph);
        use.forget_unused();
        state.PauseTiming();
        graph.reset();
        fresh.reset();
        state.ResumeTiming();
    }
    state.SetLabel(c.name);
}
void BM_RebuildAfterPlay(benchmark::State& state) { rebuild(state, false, true); }
void BM_RebuildMadeWhole(benchmark::State& state) { rebuild(state, false, false); }
void BM_RebuildWithKeptSounds(benchmark::State& state) { rebuild(state, true, true); }
BENCHMARK(BM_RebuildAfterPlay)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildMadeWhole)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildWithKeptSounds)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kCommands = 1'000'000;

void BM_CommandRing(benchmark::State& state) {
    for (auto _ : state) {
        auto [producer, consumer] = audio::engine::SpscRing<EngineCommand>::make(audio::engine::kCommandSlots);
        std::thread writer([&producer] {
            for (int i = 0; i < kCommands;) {
                EngineCommand c = audio::engine::command::Seek{uint64_t(i)};
                if (producer.try_push(c)) ++i;
            }
        });
        for (int got = 0; got < kCommands;)
            if (consumer.try_pop()) ++got;
        writer.join();
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_CommandRing)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MutexDequeBaseline(benchmark::State& state) {
    for (auto _ : state) {
        std::mutex mutex;
        std::deque<EngineCommand> queue;
        std::thread writer([&] {
            for (int i = 0; i < kCommands;) {
                std::lock_guard lock(mutex);
                if (queue.size() < audio::engine::kCommandSlots) {
                    queue.push_back(audio::engine::command::Seek{uint64_t(i)});
                    ++i;
                }
            }
        });
        for (int got = 0; got < kCommands;) {
            std::lock_guard lock(mutex);
            if (!queue.empty()) {
                queue.pop_front();
                ++got;
            }
        }
        writer.join();
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_MutexDequeBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    print_callback_table();
    // The callback table alone, for before-and-after runs of the callback.
    if (argc > 1 && std::string_view(argv[1]) == "--callbacks-only") return 0;
    print_far_play_table();
    print_any_rate_table();
    print_rebuild_table();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
