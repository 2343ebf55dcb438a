// muxling over pipes beside the pipes' own cost: the same bytes echoed by cat, and a start beside
// starting /bin/true.
#include <benchmark/benchmark.h>

#include <string>

#include "muxling/test_client.h"

namespace {

using muxling::testing::Child;
using muxling::testing::frame;

const std::string kProbe = frame(R"({"type":"probe"})");
const std::string kHello = frame(R"({"type":"hello","version":1})");
constexpr std::size_t kUnsupportedBytes = 83;
constexpr std::size_t kHelloBytes = 59;
constexpr int kBurst = 1000;

// Pipelined probes: a burst of requests written at once, all replies read back.
void BM_PipelinedProbes(benchmark::State& state) {
    Child child(MUXLING_PROGRAM, {"--file", "x"});
    std::string burst;
    for (int i = 0; i < kBurst; ++i)
        burst += kProbe;
    for (auto _ : state) {
        child.write(burst);
        benchmark::DoNotOptimize(child.read_output(kUnsupportedBytes * kBurst));
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_PipelinedProbes)->UseRealTime();

// Baseline: cat echoes the same request bytes; the reply bytes differ in size, so it reads what
// it wrote.
void BM_PipelinedProbes_Cat(benchmark::State& state) {
    Child child("/bin/cat", {});
    std::string burst;
    for (int i = 0; i < kBurst; ++i)
        burst += kProbe;
    for (auto _ : state) {
        child.write(burst);
        benchmark::DoNotOptimize(child.read_output(burst.size()));
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_PipelinedProbes_Cat)->UseRealTime();

void BM_HelloRoundTrip(benchmark::State& state) {
    Child child(MUXLING_PROGRAM, {"--file", "x"});
    for (auto _ : state) {
        child.write(kHello);
        benchmark::DoNotOptimize(child.read_output(kHelloBytes));
    }
}
BENCHMARK(BM_HelloRoundTrip)->UseRealTime();

void BM_HelloRoundTrip_Cat(benchmark::State& state) {
    Child child("/bin/cat", {});
    for (auto _ : state) {
        child.write(kHello);
        benchmark::DoNotOptimize(child.read_output(kHello.size()));
    }
}
BENCHMARK(BM_HelloRoundTrip_Cat)->UseRealTime();

// From fork to the first reply: start-up, the sandbox and one hello.
void BM_StartToFirstReply(benchmark::State& state) {
    for (auto _ : state) {
        Child child(MUXLING_PROGRAM, {"--file", "x"});
        child.write(kHello);
        benchmark::DoNotOptimize(child.read_output(kHelloBytes));
        child.close_input();
        child.wait();
    }
}
BENCHMARK(BM_StartToFirstReply)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_StartToFirstReply_True(benchmark::State& state) {
    for (auto _ : state) {
        Child child("/bin/true", {});
        child.wait();
    }
}
BENCHMARK(BM_StartToFirstReply_True)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
