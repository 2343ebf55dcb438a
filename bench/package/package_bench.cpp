// A 10,000-clip project saved as a package and opened again (the save's temporary file, flush
// and rename included), and written as a recovery journal; the baselines write the same
// document.json text to a plain file with one flush, and read and parse it back.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../side_by_side.h"
#include "json/json.h"
#include "document/document_json.h"
#include "document/package/journal.h"
#include "document/package/open.h"
#include "document/package/save.h"
#include "document/project_files.h"

namespace {

namespace fs = std::filesystem;
using namespace document;

// Every benchmark takes the one document built by project() to or from disk, as a package, a
// journal or plain JSON. The benchmarks that read save their own file before the timed loop, and
// open_once() and plain_read() are shared, so the side-by-side run times the same work as the
// single ones. A failed step aborts the program rather than leaving a figure for work that was not
// done. The files lie in one folder per process, which main() deletes at the end.
constexpr size_t kClips = 10'000;

// One sequence of 10,000 clips on a picture and a sound track, one media item per 100 clips.
const Document& project() {
    static const Document document = [] {
        std::string media, video, audio;
        // Makes 100 media items with ids 1 to 100, below the sequence's 500, the tracks' 501 and
        // 502 and the clips' 1000 and up, so no two ids clash.
        for (size_t m = 0; m < kClips / 100; ++m) {
            media +=
                fmt::format(R"({}{{"id":{},"name":"take {}.mov","path":"/films/take {}.mov","kind":"video",)"
                            R"("duration":"600","audio_channels":2}})",
                            m ? "," : "", 1 + m, m, m);
        }
        // For i = 250 the clip uses media 51, starts at 12500/25 = 500 s, lasts 1.92 s and reads
        // its source from 50/25 = 2 s. Starts are 50/25 apart and durations 48/25, so neighbours
        // on a track leave a gap and never overlap.
        auto clip = [](size_t id, size_t i) {
            return fmt::format(
                R"({{"id":{},"name":"clip {}","source":{{"kind":"media","media":{}}},"start":"{}/25",)"
                R"("duration":"48/25","source_in":"{}/25"}})",
                id, i, 1 + i % (kClips / 100), i * 50, i % 200);
        };
        for (size_t i = 0; i < kClips / 2; ++i) {
            if (i > 0) {
                video += ',';
                audio += ',';
            }
            // Picture clips take the even ids and sound clips the odd ones. The last pair, i =
            // 4999, gets 10998 and 10999, so next_id is 1000 + kClips = 11000, the first free id.
            video += clip(1000 + 2 * i, i);
            audio += clip(1001 + 2 * i, i);
        }
        const std::string text = fmt::format(
            R"({{"timeline":{{"media":[{}],"sequences":[{{"id":500,"name":"Main","video":[1920,1080,"25"],)"
            R"("video_tracks":[{{"id":501,"kind":"video","clips":[{}]}}],)"
            R"("audio_tracks":[{{"id":502,"kind":"audio","clips":[{}]}}]}}],"next_id":{}}},"active":500}})",
            media, video, audio, 1000 + kClips);
        auto value = json::parse(text);
        if (!value)
            std::abort();
        auto read = read_document_json(*value);
        if (!read)
            std::abort();
        return std::move(*read);
    }();
    return document;
}

// The process id in the name keeps two runs at the same time out of each other's files.
fs::path bench_folder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / fmt::format("package-bench-{}", ::getpid());
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

void BM_SavePackage(benchmark::State& state) {
    const fs::path target = bench_folder() / "project.ztav";
    for (auto _ : state) {
        // Making the content is timed with the save, as write_plain() also makes its text inside
        // the timed call. From the second pass on, the save replaces an existing file.
        auto content = package::write_document_json(project(), {});
        if (!content || !package::save_project_file(target, *content, false))
            std::abort();
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(target));
}
BENCHMARK(BM_SavePackage)->Unit(benchmark::kMillisecond);

void save_for_open(const fs::path& target) {
    if (!package::save_project_file(target, package::write_document_json(project(), {}).value(), false))
        std::abort();
}

// Handing one field to DoNotOptimize keeps the opened document in use, so the compiler cannot drop
// the work.
void open_once(const fs::path& target) {
    auto opened = package::open_project_file(target);
    if (!opened)
        std::abort();
    benchmark::DoNotOptimize(opened->document.active);
}

void BM_OpenPackage(benchmark::State& state) {
    const fs::path target = bench_folder() / "open.ztav";
    save_for_open(target);
    for (auto _ : state)
        open_once(target);
}
BENCHMARK(BM_OpenPackage)->Unit(benchmark::kMillisecond);

// Every write after the first finds its chunks written and rewrites "state.json" only.
void BM_WriteJournal(benchmark::State& state) {
    // Opened once, outside the timing, so that all passes write to the same folder.
    auto journal = package::JournalFolder::open(bench_folder() / "1.journal");
    if (!journal)
        std::abort();
    for (auto _ : state) {
        auto content = package::write_document_json(project(), {});
        if (!content || !package::write_journal_folder(*journal, *content))
            std::abort();
    }
}
BENCHMARK(BM_WriteJournal)->Unit(benchmark::kMillisecond);

// Baselines: the document's JSON text written to a plain file with one flush, and read back.
void write_plain(const fs::path& target) {
    const std::string text = to_json_text(write_document_json(project()).value()).value();
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // The checks run left to right and stop at the first failure; a short write counts as one.
    // fsync comes before close, so the figure includes the flush to disk.
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0)
        std::abort();
}

void BM_PlainJsonWrite(benchmark::State& state) {
    const fs::path target = bench_folder() / "plain.json";
    for (auto _ : state)
        write_plain(target);
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(target));
}
BENCHMARK(BM_PlainJsonWrite)->Unit(benchmark::kMillisecond);

void plain_read(const fs::path& target) {
    auto bytes = read_file_limited(target, 1ull << 30).value();
    // The view borrows the bytes without a copy, so bytes must outlive the parse.
    auto value = json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    auto read = read_document_json(value.value());
    if (!read)
        std::abort();
    benchmark::DoNotOptimize(read->active);
}

void BM_PlainJsonRead(benchmark::State& state) {
    const fs::path target = bench_folder() / "plain-read.json";
    write_plain(target);
    for (auto _ : state)
        plain_read(target);
}
BENCHMARK(BM_PlainJsonRead)->Unit(benchmark::kMillisecond);

// The goals side by side: each iteration opens the package and then does the plain read.
// open_vs_plain is the open's share of the plain read.
void BM_OpenVsPlainRead(benchmark::State& state) {
    const fs::path package_path = bench_folder() / "goal.ztav";
    save_for_open(package_path);
    const fs::path plain_path = bench_folder() / "goal.json";
    write_plain(plain_path);
    bench::SideBySide timer;
    for (auto _ : state) {
        // Only the open is reported as the iteration's time; the plain read goes into the timer's
        // slot 1 and shows up in the counters alone.
        state.SetIterationTime(timer.time(0, [&] { open_once(package_path); }));
        timer.time(1, [&] { plain_read(plain_path); });
    }
    state.counters["open_ms(goal<100)"] = timer.mean_ms(0, state);
    state.counters["plain_read_ms"] = timer.mean_ms(1, state);
    // An open of 30 ms beside a plain read of 60 ms gives 0.5, which meets the goal.
    state.counters["open_vs_plain(goal<=0.6)"] = timer.mean_ms(0, state) / timer.mean_ms(1, state);
}
// With manual time the 3 seconds count the opens only, so the run lasts longer by the plain reads.
BENCHMARK(BM_OpenVsPlainRead)->UseManualTime()->MinTime(3.0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The error_code overload keeps a failed clean-up from throwing after the results are printed.
    std::error_code ignored;
    fs::remove_all(bench_folder(), ignored);
    return 0;
}
