// A synthetic project of 10,000 clips on 50 tracks: document.json text to a validated Document,
// the Document back to text, and nlohmann-json parsing the same text for comparison.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <nlohmann/json.hpp>

#include "../side_by_side.h"
#include "json/json.h"
#include "document/document_json.h"
#include "document/validate.h"
#include "synthetic_document.h"

namespace {

using namespace document;
using bench_document::synthetic_document;

const std::string& document_text() {
    // Built on the first call and kept for the whole process, so every benchmark that uses it
    // parses the same bytes. They call it before their loops, which keeps the building out of the
    // measured time.
    static const std::string text = [] {
        auto value = write_document_json(synthetic_document());
        if (!value) std::abort();
        std::string out = json::to_text(*value, json::Style::Compact);
        // The benchmark is only meaningful if the text reads back into a valid document.
        auto parsed = json::parse(out);
        if (!parsed || !read_document_json(*parsed)) {
            std::fprintf(stderr, "the synthetic document does not read back\n");
            std::abort();
        }
        return out;
    }();
    return text;
}

void BM_ReadAndValidate(benchmark::State& state) {
    const std::string& text = document_text();
    for (auto _ : state) {
        auto value = json::parse(text);
        // The parse result is used unchecked because document_text has already shown that this
        // text parses. The tree is moved into the reader, so each iteration has to parse a new
        // one.
        auto document = read_document_json(std::move(*value));
        benchmark::DoNotOptimize(document);
    }
    // Turns the time into a throughput: 10 iterations over 4,000,000 bytes count as 40,000,000
    // bytes.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadAndValidate)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
    const std::string& text = document_text();
    // Uses the same text as BM_ReadAndValidate, so the difference between the two is roughly the
    // cost of building and validating the Document.
    for (auto _ : state) benchmark::DoNotOptimize(json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_BaselineNlohmannParse(benchmark::State& state) {
    const std::string& text = document_text();
    // ordered_json keeps object keys in the order of the text.
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BaselineNlohmannParse)->Unit(benchmark::kMillisecond);

void BM_BaselineNlohmannUnorderedParse(benchmark::State& state) {
    const std::string& text = document_text();
    // The plain json type keeps its object keys sorted in a map rather than in text order.
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BaselineNlohmannUnorderedParse)->Unit(benchmark::kMillisecond);

// The goals side by side: each iteration reads and validates the document, then parses the same
// text with nlohmann-json's ordered and plain objects. The x_ counters are how many times faster
// the read is than each baseline.
void BM_ReadAndValidateVsNlohmann(benchmark::State& state) {
    const std::string& text = document_text();
    bench::SideBySide timer;
    for (auto _ : state) {
        // Only slot 0 is passed on as the iteration's time; the two baselines reach the counters
        // alone. Running all three in each iteration exposes them to the same machine load. Each
        // lambda also frees what it parsed before it returns, so the clean-up is counted for all
        // three alike.
        state.SetIterationTime(timer.time(0, [&] {
            auto value = json::parse(text);
            auto document = read_document_json(std::move(*value));
            benchmark::DoNotOptimize(document);
        }));
        timer.time(1, [&] { benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text)); });
        timer.time(2, [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text)); });
    }
    const double ours = timer.mean_ms(0, state);
    state.counters["ours_ms"] = ours;
    state.counters["nlohmann_ordered_ms"] = timer.mean_ms(1, state);
    state.counters["nlohmann_ms"] = timer.mean_ms(2, state);
    // The baseline is divided by our time, so higher is better: 110 ms against 20 ms gives 5.5 and
    // meets the goal of 5.
    state.counters["x_vs_ordered(goal>=5)"] = timer.mean_ms(1, state) / ours;
    state.counters["x_vs_plain(goal>=2)"] = timer.mean_ms(2, state) / ours;
}
// With manual time, the three seconds count slot 0 alone. If the baselines take 5 and 2 times as
// long, the run really lasts about 3 × (1 + 5 + 2) = 24 seconds.
BENCHMARK(BM_ReadAndValidateVsNlohmann)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

void BM_Validate(benchmark::State& state) {
    // Built before the loop, so the figure covers validation alone, without parsing or reading.
    const Document document = synthetic_document();
    for (auto _ : state) benchmark::DoNotOptimize(validate_document(document));
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond);

void BM_Write(benchmark::State& state) {
    const Document document = synthetic_document();
    for (auto _ : state) {
        // Both stages of saving are measured together: building the JSON tree from the Document
        // and turning it into compact text.
        auto value = write_document_json(document);
        benchmark::DoNotOptimize(json::to_text(*value, json::Style::Compact));
    }
}
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
