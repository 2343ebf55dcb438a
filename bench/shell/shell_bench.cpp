// The editor's start to its first window beside a bare Qt main window, and the hand-over of a
// second start's paths to the running editor.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "muxling/test_client.h"

namespace {

namespace fs = std::filesystem;
using muxling::testing::Child;

fs::path fresh_home() {
    const fs::path home = BENCH_HOME;
    fs::remove_all(home);
    fs::create_directories(home / "tmp");
    ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    ::setenv("TMPDIR", (home / "tmp").c_str(), 1);
    ::setenv("QUILLET_LOG", "info", 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return home / "data" / "com.zorvik.tavel" / "logs" / "app.log";
}

std::size_t count_in(const fs::path& log, const std::string& needle) {
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

void wait_for(const fs::path& log, const std::string& needle, std::size_t count) {
    for (int i = 0; i < 200000 && count_in(log, needle) < count; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void BM_EditorStartToFirstWindow(benchmark::State& state) {
    const fs::path log = fresh_home();
    std::size_t started = 0;
    for (auto _ : state) {
        Child editor(ZVP_PROGRAM, {});
        wait_for(log, "window open", ++started);
        state.PauseTiming();
        ::kill(editor.pid(), SIGTERM);
        editor.wait();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorStartToFirstWindow)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BareQtWindow(benchmark::State& state) {
    fresh_home();
    for (auto _ : state) {
        Child bare(BARE_WINDOW, {});
        benchmark::DoNotOptimize(bare.read_output(12));
        bare.wait();
    }
}
BENCHMARK(BM_BareQtWindow)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// From a second start to the first editor opening its path (the watcher looks every 300 ms).
void BM_HandOver(benchmark::State& state) {
    const fs::path log = fresh_home();
    Child editor(ZVP_PROGRAM, {});
    wait_for(log, "window open", 1);
    std::size_t opened = 0;
    for (auto _ : state) {
        Child second(ZVP_PROGRAM, {"/bench/handed.ztav"});
        wait_for(log, "open /bench/handed.ztav", ++opened);
        state.PauseTiming();
        second.wait();
        state.ResumeTiming();
    }
    ::kill(editor.pid(), SIGTERM);
    editor.wait();
}
BENCHMARK(BM_HandOver)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
