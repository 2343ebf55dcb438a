// The live engine in the device's callback: a 16-track mix rendered through AudioEngine::process in
// 1,024-frame callbacks, beside Mixer::render of the same graph alone and beside the callback's
// real-time budget (1,024 frames at 48 kHz are 21.3 ms); and the command ring passing commands
// between two threads, beside a std::deque guarded by a mutex in the same run.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cmath>
#include <deque>
#include <mutex>
#include <thread>

#include "audio/engine/engine.h"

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

std::unique_ptr<audio::graph::AudioGraph> sixteen_tracks() {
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

BENCHMARK_MAIN();
