// The editor's memory with media files open: each figure comes from a process of its own (this
// program run again with --child), which makes a new project, imports the files onto the
// timeline, shows the monitor's picture and waits for its background work, then reports its
// resident size (and peak) and its threads; and again once it has stood paused longer than an
// idle reader is kept. 1, 10 and 100 files of 1080p H.264 beside the empty editor, on this
// machine's processors and on two (taskset -c 0,1). Goal: 100 files under 600 MB and 60 threads.
//
// The monitor's seeks: ten 20 s files on the timeline, the playhead put 7.3 s after a key frame
// of each (the first seek into a file), at another place as far after a key frame of each (a new
// place, the file open), and back at the first places (seen before); the median time from the
// playhead's move to the picture. Goal: the first seek within the time of a new place in an open
// file.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../scratch_folder.h"
#include "../thread_executor.h"
#include "l10n/language.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/core/processor_pictures.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/media/cache/media_cache.h"

namespace {

namespace fs = std::filesystem;
using namespace tavel_app::editor;
using document::time::Rational;

// The parent's folder, which its children are told of.
constexpr const char* kFolderVariable = "EDITOR_MEMORY_BENCH_FOLDER";

fs::path work_folder() {
    static const fs::path folder = [] {
        const char* given = std::getenv(kFolderVariable);
        return given ? fs::path(given) : bench::scratch_folder("editor-memory-bench");
    }();
    return folder;
}

// `count` names of one file made by ffmpeg from `source` (the folder's name tells them apart).
std::vector<fs::path> copies(const std::string& name, const std::string& source, int count) {
    const fs::path folder = work_folder() / name;
    const fs::path first = folder / "clip0.mp4";
    if (!fs::exists(first)) {
        fs::create_directories(folder);
        bench::run_or_stop(fmt::format("ffmpeg -loglevel error -y -f lavfi -i {} -pix_fmt yuv420p -c:v libx264 "
                                       "-preset veryfast '{}'",
                                       source, first.string()));
    }
    std::vector<fs::path> paths;
    for (int i = 0; i < count; ++i) {
        const fs::path path = folder / fmt::format("clip{}.mp4", i);
        // Links to one file: as many files for the editor, and no more room on the disk.
        if (!fs::exists(path)) fs::create_hard_link(first, path);
        paths.push_back(path);
    }
    return paths;
}

const std::string kShort = "testsrc2=size=1920x1080:rate=30:duration=5";
const std::string kLong = "testsrc2=size=1920x1080:rate=30:duration=20";

struct Status {
    double rss_mb = 0;
    double peak_mb = 0;
    int threads = 0;
};

Status own_status() {
    Status status;
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("VmRSS:")) status.rss_mb = std::stod(line.substr(6)) / 1024.0;
        if (line.starts_with("VmHWM:")) status.peak_mb = std::stod(line.substr(6)) / 1024.0;
        if (line.starts_with("Threads:")) status.threads = std::stoi(line.substr(8));
    }
    return status;
}

// The editor of one child process, as the window runs it: its pool, the monitor drawing on the
// processor, no sound device.
struct ChildEditor {
    ChildEditor() {
        services.dialogs = &dialogs;
        services.executor = &executor;
        core = std::make_unique<core::EditorCore>(editor, monitor, services, std::vector<fs::path>{});
        core->new_project();
    }
    void open(const std::vector<fs::path>& paths) {
        if (paths.empty()) return;
        core->import_files(paths, true);
        executor.run_ui_until([&] { return editor.active_tab()->imports_pending == 0; });
        executor.run_until_idle();
    }
    // The seconds from the playhead's move to the monitor's picture.
    double seek(Rational at) {
        const auto start = std::chrono::steady_clock::now();
        core->set_playhead(at);
        monitor.tick();  // the window's timer, which asks for the picture
        executor.run_until_idle();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    std::vector<std::pair<Rational, Rational>> clip_spans() const {
        std::vector<std::pair<Rational, Rational>> spans;
        const document::Document& doc = editor.active_tab()->current_project();
        for (const auto& sequence : *doc.timeline.sequences)
            for (const auto& track : *sequence->video_tracks)
                for (const auto& clip : *track->clips) spans.emplace_back(clip->start, clip->duration);
        std::sort(spans.begin(), spans.end());
        return spans;
    }

    bench::ThreadExecutor executor;
    core::ProcessorPictures pictures;
    tab::Editor editor{history::Clock::now};
    monitor::Monitor monitor{editor, monitor::MonitorServices{.executor = &executor, .pictures = &pictures}};
    core::testing::ScriptedDialogs dialogs;
    core::CoreServices services;
    std::unique_ptr<core::EditorCore> core;
};

int child_memory(int files) {
    ChildEditor child;
    child.open(copies("short", kShort, files));
    child.seek(Rational::make(1, 1));
    const Status opened = own_status();
    std::this_thread::sleep_for(tavel_app::media::cache::kReaderIdle + std::chrono::seconds(2));
    child.executor.run_until_idle();
    const Status paused = own_status();
    std::printf("%f %f %d %f %d\n", opened.rss_mb, opened.peak_mb, opened.threads, paused.rss_mb, paused.threads);
    return 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

int child_seeks() {
    ChildEditor child;
    child.open(copies("long", kLong, 10));
    const auto spans = child.clip_spans();
    // 7.3 s and 15.6 s into a file: as far from the key frames before them (one every 250
    // pictures, x264's default), so that each decodes as many pictures on its way.
    std::vector<double> first, open, seen;
    for (const auto& [start, length] : spans) first.push_back(child.seek(start + Rational::make(73, 10)));
    for (const auto& [start, length] : spans) open.push_back(child.seek(start + Rational::make(156, 10)));
    for (const auto& [start, length] : spans) seen.push_back(child.seek(start + Rational::make(73, 10)));
    std::printf("%zu %f %f %f\n", spans.size(), median(first), median(open), median(seen));
    return 0;
}

// The child's line of numbers, run through `prefix` (taskset) when one is given.
std::vector<double> run_child(const std::string& prefix, const std::string& arguments) {
    const std::string command = fmt::format("{}'{}' --child {}", prefix, fs::read_symlink("/proc/self/exe").string(),
                                            arguments);
    std::vector<double> numbers;
    if (FILE* out = ::popen(command.c_str(), "r")) {
        double value = 0;
        while (std::fscanf(out, "%lf", &value) == 1) numbers.push_back(value);
        if (::pclose(out) != 0) numbers.clear();
    }
    return numbers;
}

void memory(benchmark::State& state, const std::string& prefix) {
    const int files = static_cast<int>(state.range(0));
    copies("short", kShort, files);
    std::vector<double> got;
    for (auto _ : state) {
        got = run_child(prefix, fmt::format("memory {}", files));
        if (got.size() != 5) {
            state.SkipWithError("the child editor failed");
            return;
        }
    }
    state.counters["rss_MB"] = got[0];
    state.counters["peak_MB"] = got[1];
    state.counters["threads"] = got[2];
    state.counters["paused_rss_MB"] = got[3];
    state.counters["paused_threads"] = got[4];
    if (files == 100) {
        state.counters["goal_rss_MB"] = 600;
        state.counters["goal_threads"] = 60;
    }
}

void BM_EditorMemory(benchmark::State& state) { memory(state, ""); }
BENCHMARK(BM_EditorMemory)->Arg(0)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EditorMemoryTwoProcessors(benchmark::State& state) { memory(state, "taskset -c 0,1 "); }
BENCHMARK(BM_EditorMemoryTwoProcessors)->Arg(0)->Arg(1)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MonitorSeeks(benchmark::State& state) {
    copies("long", kLong, 10);
    std::vector<double> got;
    for (auto _ : state) {
        got = run_child("", "seeks");
        if (got.size() != 4 || got[0] != 10) {
            state.SkipWithError("the child editor failed");
            return;
        }
    }
    state.counters["first_seek_ms"] = got[1] * 1000;
    state.counters["new_place_ms"] = got[2] * 1000;
    state.counters["seen_place_ms"] = got[3] * 1000;
    state.counters["first_over_new_place"] = got[1] / got[2];
    state.counters["goal_ratio"] = 1;
}
BENCHMARK(BM_MonitorSeeks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("TAVEL_NO_AUDIO", "1", 1);
    l10n::set_language(l10n::Language::English);
    ::setenv(kFolderVariable, work_folder().c_str(), 1);
    if (argc >= 3 && std::string(argv[1]) == "--child") {
        if (std::string(argv[2]) == "memory" && argc >= 4) return child_memory(std::atoi(argv[3]));
        if (std::string(argv[2]) == "seeks") return child_seeks();
        return 2;
    }
    return bench::run_benchmarks_then_remove(argc, argv, work_folder());
}
