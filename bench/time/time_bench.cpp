// Rational arithmetic, comparison and text, and timecode text, beside plain 64-bit integer and
// double work of the same shape as the baseline.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>
#include <vector>

#include "tavel_app/document/time/rational.h"
#include "tavel_app/document/time/timecode.h"

namespace {

using namespace tavel_app::document::time;

std::vector<Rational> sample_times() {
    std::vector<Rational> out;
    for (int64_t i = 1; i <= 1024; ++i) out.push_back(Rational::make(i * 1001, 30000 + (i % 7)));
    return out;
}

void BM_RationalAdd(benchmark::State& state) {
    auto times = sample_times();
    for (auto _ : state) {
        Rational sum;
        for (const auto& t : times) sum = sum + t;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size()));
}
BENCHMARK(BM_RationalAdd);

void BM_BaselineDoubleAdd(benchmark::State& state) {
    auto times = sample_times();
    std::vector<double> seconds;
    for (const auto& t : times) seconds.push_back(t.to_seconds());
    for (auto _ : state) {
        double sum = 0;
        for (double s : seconds) sum += s;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(seconds.size()));
}
BENCHMARK(BM_BaselineDoubleAdd);

void BM_RationalCompare(benchmark::State& state) {
    auto times = sample_times();
    for (auto _ : state) {
        int less = 0;
        for (size_t i = 1; i < times.size(); ++i) less += times[i - 1] < times[i];
        benchmark::DoNotOptimize(less);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size() - 1));
}
BENCHMARK(BM_RationalCompare);

void BM_RationalToText(benchmark::State& state) {
    auto times = sample_times();
    for (auto _ : state) {
        for (const auto& t : times) benchmark::DoNotOptimize(t.to_text());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size()));
}
BENCHMARK(BM_RationalToText);

void BM_RationalParse(benchmark::State& state) {
    std::vector<std::string> texts;
    for (const auto& t : sample_times()) texts.push_back(t.to_text());
    for (auto _ : state) {
        for (const auto& text : texts) benchmark::DoNotOptimize(parse_rational_seconds(text));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_RationalParse);

void BM_BaselineIntegerFromChars(benchmark::State& state) {
    std::vector<std::string> texts;
    for (const auto& t : sample_times()) texts.push_back(std::to_string(t.numerator));
    for (auto _ : state) {
        for (const auto& text : texts) {
            int64_t v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_BaselineIntegerFromChars);

void BM_TimecodeFormat(benchmark::State& state) {
    const FrameRate ntsc{30000, 1001};
    for (auto _ : state) {
        for (int64_t count = 0; count < 100'000; count += 97) benchmark::DoNotOptimize(format_timecode(count, ntsc, true));
    }
    state.SetItemsProcessed(state.iterations() * (100'000 / 97 + 1));
}
BENCHMARK(BM_TimecodeFormat);

void BM_TimecodeParse(benchmark::State& state) {
    const FrameRate ntsc{30000, 1001};
    std::vector<std::string> texts;
    for (int64_t count = 0; count < 100'000; count += 97) texts.push_back(format_timecode(count, ntsc, true));
    for (auto _ : state) {
        for (const auto& text : texts) benchmark::DoNotOptimize(parse_timecode(text, ntsc, true));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_TimecodeParse);

}  // namespace

BENCHMARK_MAIN();
