// The editor's first start (with its welcome) to its first window painted on the screen, against
// the goal of 300 ms, beside a bare Qt main window to its first paint; and the hand-over of a
// second start's paths to the running editor. Runs offscreen unless QT_QPA_PLATFORM says otherwise
// (QT_QPA_PLATFORM=xcb under xvfb-run for an X display).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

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
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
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

// The median and the 95th percentile of a run's times in milliseconds, beside the goal.
void report(benchmark::State& state, std::vector<double> ms, double goal) {
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    if (goal > 0) state.counters["goal_ms"] = goal;
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of the waited-for children so far, in milliseconds.
double children_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) * 1e-3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Every start is a first start: the welcome shows on the home page. Beside the wall time, the
// processor time of each run (its start and the moment after the window is painted, until it
// is told to end), which a loaded machine changes less.
void BM_EditorStartToPaintedWindow(benchmark::State& state) {
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        const double cpu_before = children_cpu_ms();
        state.PauseTiming();
        const fs::path log = fresh_home();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Child editor(ZVP_PROGRAM, {});
        wait_for(log, "window painted", 1);
        ms.push_back(ms_since(start));
        state.PauseTiming();
        ::kill(editor.pid(), SIGTERM);
        editor.wait();
        cpu.push_back(children_cpu_ms() - cpu_before);
        state.ResumeTiming();
    }
    report(state, ms, 300);
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
}
BENCHMARK(BM_EditorStartToPaintedWindow)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BareQtWindow(benchmark::State& state) {
    fresh_home();
    std::vector<double> ms, cpu;
    for (auto _ : state) {
        const double cpu_before = children_cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        Child bare(BARE_WINDOW, {});
        benchmark::DoNotOptimize(bare.read_output(12));
        ms.push_back(ms_since(start));
        bare.wait();
        cpu.push_back(children_cpu_ms() - cpu_before);
    }
    report(state, ms, 0);
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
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
