// Writing and reading a project-sized archive (a large deflated JSON document, Zstandard and
// stored chunks), beside a plain copy of the same bytes as the baseline; and an archive of many
// small entries, where the per-entry cost shows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "zip/reader.h"
#include "zip/writer.h"

namespace {

// One archive entry to be written; bytes holds its uncompressed content.
struct Input {
    std::string name;
    zip::Method method;
    std::vector<uint8_t> bytes;
};

// Repeated records in which only the numbers change, so the result compresses well and is the same
// on each run. The loop tests the size before it appends, so it overshoots by at most one record,
// which the extra 100 bytes of reserve cover.
std::vector<uint8_t> json_like(size_t n) {
    std::string s;
    s.reserve(n + 100);
    for (size_t i = 0; s.size() < n; ++i) {
        s += "{\"id\":" + std::to_string(i) + ",\"start\":\"" + std::to_string(i * 1001) +
             "/30000\",\"name\":\"clip " + std::to_string(i % 97) + "\"},";
    }
    // Cuts the last record wherever n falls: the size has to be exact, the JSON need not parse.
    s.resize(n);
    return {s.begin(), s.end()};
}

// Practically incompressible bytes, the low byte of each draw. A given seed yields the same bytes
// on each run.
std::vector<uint8_t> noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

// About 96 MiB: a 32 MiB document, 8 compressible chunks of 4 MiB and 8 pictures of 4 MiB.
const std::vector<Input>& package() {
    // Built once, on the first call. The benchmarks call package() ahead of their timed loops, so
    // generating the data is not measured.
    static const std::vector<Input> inputs = [] {
        std::vector<Input> v;
        v.push_back({"mimetype", zip::Method::Stored, {}});
        v.push_back({"document.json", zip::Method::Deflate, json_like(32 << 20)});
        for (int i = 0; i < 8; ++i) {
            v.push_back({"chunks/" + std::to_string(i) + ".bin", zip::Method::Zstandard, json_like(4 << 20)});
        }
        for (int i = 0; i < 8; ++i) {
            // The index is the seed, so the eight pictures differ from one another.
            v.push_back({"chunks/" + std::to_string(i) + ".png", zip::Method::Stored, noise(4 << 20, i)});
        }
        return v;
    }();
    return inputs;
}

int64_t total_bytes(const std::vector<Input>& inputs) {
    int64_t n = 0;
    for (const auto& in : inputs)
        n += static_cast<int64_t>(in.bytes.size());
    return n;
}

// Any failure aborts, so a broken archive is never timed. The sink is emptied only after finish()
// because a ZIP's central directory follows its entries.
std::vector<uint8_t> write_archive(const std::vector<Input>& inputs) {
    zip::MemorySink sink;
    zip::Writer writer(sink);
    for (const auto& in : inputs) {
        if (!writer.put_entry(in.name, in.method, in.bytes))
            std::abort();
    }
    if (!writer.finish())
        std::abort();
    return sink.take();
}

void BM_WritePackage(benchmark::State& state) {
    const auto& inputs = package();
    for (auto _ : state)
        benchmark::DoNotOptimize(write_archive(inputs));
    // Counts uncompressed bytes, as the other package benchmarks do, so the throughputs compare
    // directly.
    state.SetBytesProcessed(state.iterations() * total_bytes(inputs));
}
BENCHMARK(BM_WritePackage)->Unit(benchmark::kMillisecond);

void BM_ReadPackage(benchmark::State& state) {
    const auto& inputs = package();
    // The archive is written once outside the loop; only opening and reading are timed.
    auto source = std::make_shared<zip::MemorySource>(write_archive(inputs));
    for (auto _ : state) {
        auto reader = zip::Reader::open(source);
        if (!reader)
            std::abort();
        for (size_t i = 0; i < reader->entries().size(); ++i) {
            auto entry = reader->open_entry(i);
            if (!entry)
                std::abort();
            // The shift is done in 64 bits because 2^31 does not fit in an int.
            auto bytes = reader->read(*entry, uint64_t{1} << 31);
            if (!bytes)
                std::abort();
            benchmark::DoNotOptimize(bytes->data());
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes(inputs));
}
BENCHMARK(BM_ReadPackage)->Unit(benchmark::kMillisecond);

// The baseline: copying the same bytes into fresh buffers.
void BM_BaselineCopy(benchmark::State& state) {
    const auto& inputs = package();
    for (auto _ : state) {
        for (const auto& in : inputs) {
            // The constructor zero-fills the buffer before memcpy, so the baseline's time includes
            // allocation and that fill.
            std::vector<uint8_t> copy(in.bytes.size());
            std::memcpy(copy.data(), in.bytes.data(), in.bytes.size());
            benchmark::DoNotOptimize(copy.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * total_bytes(inputs));
}
BENCHMARK(BM_BaselineCopy)->Unit(benchmark::kMillisecond);

void BM_WriteAndReadManyEntries(benchmark::State& state) {
    std::vector<Input> inputs;
    // 100,000 entries exceed the 65,535 that a classic ZIP end record can count. They are empty,
    // so nearly all the time goes to per-entry work.
    for (int i = 0; i < 100'000; ++i)
        inputs.push_back({"e/" + std::to_string(i), zip::Method::Stored, {}});
    for (auto _ : state) {
        auto source = std::make_shared<zip::MemorySource>(write_archive(inputs));
        auto reader = zip::Reader::open(source);
        if (!reader)
            std::abort();
        for (size_t i = 0; i < reader->entries().size(); ++i) {
            if (!reader->open_entry(i))
                std::abort();
        }
    }
    // Reports entries rather than bytes, since the entries carry no content.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(inputs.size()));
}
BENCHMARK(BM_WriteAndReadManyEntries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
