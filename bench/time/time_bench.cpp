// Rational arithmetic, comparison and text, and timecode text, beside plain 64-bit integer and
// double work of the same shape as the baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <utility>
#include <string>
#include <vector>

#include "document/time/detail.h"
#include "document/time/rational.h"
#include "document/time/timecode.h"

namespace {

using namespace document::time;

// The denominators cycle through 30000 to 30006, so neighbours differ: i = 1 asks for 1001/30001,
// i = 7 for 7007/30000.
std::vector<Rational> sample_times() {
    std::vector<Rational> out;
    for (int64_t i = 1; i <= 1024; ++i) out.push_back(Rational::make(i * 1001, 30000 + (i % 7)));
    return out;
}

void BM_RationalAdd(benchmark::State& state) {
    auto times = sample_times();
    for (auto _ : state) {
        Rational sum;
        // Each addition needs the sum before it, so the additions form a chain and cannot overlap
        // freely.
        for (const auto& t : times) sum = sum + t;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(times.size()));
}
BENCHMARK(BM_RationalAdd);

// Times on unrelated grids, as a timeline mixes them: NTSC frames, 48 kHz and 44.1 kHz samples,
// 90 kHz ticks, 1/25 s, 24000/1001 frames, microseconds. Running positions are sums of such
// times; with `spread`, each operand sums one time of every grid, so the denominators' product
// passes 64 bits while their least common multiple does not.
std::vector<std::pair<Rational, Rational>> unrelated_pairs(bool spread) {
    const int64_t grids[] = {30000, 48000, 44100, 90000, 25, 24000, 1000000};
    // `first` picks the grid of the leading term, and the two operands of a pair start on
    // neighbouring grids, so those always differ. Without `spread`, i = 1 pairs 1008/48000 with
    // 4011/44100.
    const auto position = [&](int64_t i, int64_t first) {
        Rational sum = Rational::make(i * 1001 + 7, grids[first % 7]);
        // A false `spread` ends the loop before its first pass. Otherwise k = 1 to 6 visits each
        // of the other grids once: for i = 1 and first = 1 the first term added is 14/44100.
        for (int64_t k = 1; spread && k < 7; ++k) sum = sum + Rational::make(i * 13 + k, grids[(first + k) % 7]);
        return sum;
    };
    std::vector<std::pair<Rational, Rational>> out;
    for (int64_t i = 1; i <= 1024; ++i) out.emplace_back(position(i, i), position(i * 3 + 1, i + 1));
    return out;
}

// Builds the pairs before the clock starts, then keeps the fastest of 50 passes, because other
// load on the machine can only lengthen a pass. Dividing by the 1,024 pairs gives the time of one
// addition, with the loop's own cost included. As a template it knows the callable's type, so the
// call can be inlined.
template <typename Add>
double nanoseconds_per_add(bool spread, const Add& add) {
    const auto pairs = unrelated_pairs(spread);
    double best = 1e30;
    for (int run = 0; run < 50; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (const auto& [a, b] : pairs) benchmark::DoNotOptimize(add(a, b));
        best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
    }
    return best / static_cast<double>(pairs.size());
}

// Every sum through 128 bits, as all of them went before the 64-bit paths: the baseline.
double wide_ns(bool spread) {
    return nanoseconds_per_add(spread, [](Rational a, Rational b) { return detail::add_wide(a, b); });
}

// The library's timed loop gives the reported time. The counters are measured after it, both
// through nanoseconds_per_add on equal pairs, so that their ratio compares like with like: an
// x_wide of 0.5 means operator+ takes half the time of the 128-bit sum.
void BM_RationalAddUnrelated(benchmark::State& state) {
    const bool spread = state.range(0) != 0;
    const auto pairs = unrelated_pairs(spread);
    for (auto _ : state) {
        for (const auto& [a, b] : pairs) benchmark::DoNotOptimize(a + b);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(pairs.size()));
    const double baseline = wide_ns(spread);
    state.counters["wide_ns"] = baseline;
    state.counters["x_wide"] = nanoseconds_per_add(spread, [](Rational a, Rational b) { return a + b; }) / baseline;
}
BENCHMARK(BM_RationalAddUnrelated)->ArgName("wide_product")->Arg(0)->Arg(1);

void BM_BaselineDoubleAdd(benchmark::State& state) {
    auto times = sample_times();
    // Converted ahead of the loop, so that only the double additions are timed.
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
        // Adding up the results makes every comparison count towards a value that is kept. 1,024
        // times make 1,023 neighbouring pairs, hence the size less one in the item count.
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
    // The input is what to_text writes for the same times, made before timing starts, so
    // formatting is not counted with parsing.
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
    // Only the numerator is written out, so the baseline reads one plain integer per time, with no
    // fraction to handle.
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
    // Counts 0, 97, ... 99,910 make 1,031 calls: 100,000 / 97 rounds down to 1,030, and one is
    // added for the count 0.
    state.SetItemsProcessed(state.iterations() * (100'000 / 97 + 1));
}
BENCHMARK(BM_TimecodeFormat);

void BM_TimecodeParse(benchmark::State& state) {
    const FrameRate ntsc{30000, 1001};
    std::vector<std::string> texts;
    // The same counts as in BM_TimecodeFormat, so the two rates can be set side by side. Rate and
    // flag must match those given to parse_timecode below, as the texts are written under them.
    for (int64_t count = 0; count < 100'000; count += 97) texts.push_back(format_timecode(count, ntsc, true));
    for (auto _ : state) {
        for (const auto& text : texts) benchmark::DoNotOptimize(parse_timecode(text, ntsc, true));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}
BENCHMARK(BM_TimecodeParse);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the baseline line is printed ahead of the
// results. Initialize comes first to take the library's own flags out of argv. The two wide_ns
// calls run on every start, whichever benchmarks a filter selects, and each builds its own pairs,
// so the order in which they are evaluated does not matter.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("baseline: the 128-bit sum of times on unrelated grids: %.1f ns an addition, %.1f ns where the "
                "denominators' product passes 64 bits\n",
                wide_ns(false), wide_ns(true));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
