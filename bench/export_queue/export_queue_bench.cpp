// The export queue's cost over the export itself: 10 s of 1080p at 25 frames a second from the test
// source with youtube_1080p, two jobs queued one behind the other while the queue sheet is open and
// refreshed on every change of the queue, beside the same two exports run as bare board jobs of
// run_export_job one after the other; the pairs take turns (ZVP_BENCH_PAIRS, 2 unless told).
// "x_alone" is the median of the pairs' ratios of time (goal at most 1.02); "gap_ms" the longest
// time from the end of one queued job's export to the start of the next one's (goal under 50 ms);
// "ui_stall_ms" the longest time the UI thread did not come round to a 2 ms timer during the
// queued exports. Run offscreen.
#include <benchmark/benchmark.h>

#include "jobs/job_board.h"
#include "tavel_app/editor/core/export_queue.h"
#include "tavel_app/editor/sheets/sheets.h"
#include "tavel_app/editor/tab/document_tab.h"
#include "tavel_app/export/movie/movie_export.h"
#include "tavel_app/export/pipeline/testing/pattern_source.h"
#include "tavel_app/export/presets/presets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <numbers>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace tavel_app;
using Clock = std::chrono::steady_clock;
using document::time::Rational;

constexpr uint32_t kW = 1920, kH = 1080;
// Set at static initialisation, before main runs, so ZVP_BENCH_OUT has to be in the environment
// when the program starts. The macro gives the folder otherwise.
const fs::path kFolder =
    std::getenv("ZVP_BENCH_OUT") ? fs::path(std::getenv("ZVP_BENCH_OUT")) : fs::path(ZVP_BENCH_EXPORT_QUEUE);

// std::exit does not unwind the stack, so destructors of the callers' locals do not run on this
// path.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_export_queue: %s\n", why.c_str());
    std::exit(1);
}

// Background work on threads of its own, continuations through the Qt event loop.
class BenchExecutor final : public editor::monitor::Executor {
  public:
    explicit BenchExecutor(QObject* context) : context_(context) {}
    ~BenchExecutor() override {
        // A std::thread destroyed while still joinable ends the program, so every thread is joined
        // here. No more work may be handed in by then, since the list is walked without the lock.
        for (auto& t : threads_) t.join();
    }
    void run_in_background(std::function<void()> work) override {
        std::lock_guard lock(mutex_);
        // Each call gets a new thread, and finished ones stay in the list until the destructor
        // joins them.
        threads_.emplace_back(std::move(work));
    }
    void post_to_ui(std::function<void()> continuation) override {
        // The queued connection makes the continuation wait for the event loop even when it is
        // posted from the UI thread, so it never runs inside its caller.
        QMetaObject::invokeMethod(context_, std::move(continuation), Qt::QueuedConnection);
    }

  private:
    QPointer<QObject> context_;
    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

// Ids are given by hand: sequence 1, track 2, clip 3. `active` has to name the sequence's id, and
// next_id starts above those in use. One clip of 10 s at 25/1 makes 250 frames.
document::Document bench_sequence() {
    auto sequence = document::Sequence::make(1, "Bench", {kW, kH, {25, 1}, false, {}});
    document::Track v1;
    v1.id = 2;
    v1.clips = document::make_shared_list(std::vector<document::Clip>{document::Clip::make(
        3, document::ClipSource::color({1, 1, 1, 1}), Rational::integer(0), Rational::integer(10))});
    sequence.video_tracks = document::make_shared_list(std::vector<document::Track>{v1});
    document::Document doc;
    doc.timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc.active = 1;
    doc.timeline.next_id = 10;
    return doc;
}

export_::movie::ExportSources pattern_sources() {
    export_::movie::ExportSources sources;
    sources.frames = [](const export_::movie::FrameSourceRequest&) {
        return std::make_shared<export_::pipeline::testing::PatternSource>(kW, kH);
    };
    sources.sound = [](auto&, auto&, uint32_t rate, auto, auto, auto&)
        -> std::expected<common::audio_core::AudioBuffer, common::audio_core::AudioError> {
        // The length matches the clip's 10 s whatever range is asked for: a rate of 48000 gives
        // 480000 samples. The same wave serves as both channels.
        std::vector<float> wave(size_t{10} * rate);
        for (size_t i = 0; i < wave.size(); ++i)
            wave[i] = 0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / rate));
        return common::audio_core::AudioBuffer::make({wave, wave}, rate);
    };
    return sources;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Two exports as bare board jobs, the second started once the first's result is in.
double alone(const document::Document& doc) {
    jobs::JobBoard board;
    const auto shared = std::make_shared<const document::Document>(doc);
    // The request holds only a pointer to this choice, so the choice has to outlive both jobs.
    const auto& choice = *export_::presets::export_choice_by_id("youtube_1080p");
    // The clock starts once the board and the shared document exist, so their setup is not in the
    // time.
    const auto start = Clock::now();
    for (int i = 0; i < 2; ++i) {
        export_::movie::ExportJob job{shared, {}, pattern_sources()};
        job.request.target = (kFolder / ("alone" + std::to_string(i) + ".mp4")).string();
        job.request.choice = &choice;
        auto started = board.start_job<export_::movie::ExportJobOutcome>("alone", std::move(job),
                                                                          export_::movie::run_export_job);
        auto outcome = jobs::wait_for_result(started.result);
        // The outer result is tested first because the inner one can be read only if the outer
        // holds a value.
        if (!outcome || !*outcome) fail("the bare export failed");
    }
    return seconds_since(start);
}

struct QueueRun {
    double seconds = 0;
    double gap_ms = 0;
    double stall_ms = 0;
};

// Two exports through the queue with its sheet open, refreshed on every change as the window does.
QueueRun queued(const document::Document& doc, QWidget& window) {
    // Locals go in reverse order, so the executor, declared first, is destroyed last, after the
    // queue and the board that services point at it and each other's work.
    BenchExecutor executor(&window);
    jobs::JobBoard board;
    std::mutex spans_mutex;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
    QEventLoop loop;
    std::unique_ptr<editor::sheets::QueueSheet> sheet;
    std::unique_ptr<editor::core::ExportQueue> queue;

    editor::core::ExportQueueServices services;
    services.board = &board;
    services.executor = &executor;
    // Both times are taken around run_export_job alone and before the lock, so neither the queue's
    // own work nor a wait for the mutex counts as export time.
    services.body = [&](export_::movie::ExportJob job, jobs::JobHandle& handle) {
        const auto begin = Clock::now();
        auto result = export_::movie::run_export_job(std::move(job), handle);
        const auto end = Clock::now();
        std::lock_guard lock(spans_mutex);
        spans.emplace_back(begin, end);
        return result;
    };
    services.sources = [](std::shared_ptr<media::cache::MediaCache>) { return pattern_sources(); };
    // Sheet and queue are captured by reference while still null, hence the tests. With fewer than
    // two entries the run cannot be over, even if the first export has already ended.
    services.notify = [&] {
        if (sheet) sheet->refresh();
        if (!queue || queue->entries().size() < 2) return;
        // Any state other than waiting or running counts as ended, so a failed export also leaves
        // the loop instead of hanging it; the states are checked after the loop.
        const bool done = std::ranges::all_of(queue->entries(), [](const editor::ops::ExportEntry& e) {
            return e.state != editor::ops::ExportState::Waiting && e.state != editor::ops::ExportState::Running;
        });
        if (done) loop.quit();
    };
    queue = std::make_unique<editor::core::ExportQueue>(services);
    // The explicit return type hands out a reference to the queue's list; a deduced one would copy
    // the list at each call.
    sheet = std::make_unique<editor::sheets::QueueSheet>(
        &window, editor::sheets::QueueSource{[&]() -> const std::vector<editor::ops::ExportEntry>& { return queue->entries(); },
                                             [&](uint64_t number) { queue->cancel(number); }});
    sheet->show();
    sheet->refresh();
    queue->follow_job_board();

    const editor::tab::DocumentTab tab = editor::tab::DocumentTab::opened(doc, "Bench");
    const auto& choice = *export_::presets::export_choice_by_id("youtube_1080p");
    QElapsedTimer since;
    since.start();
    qint64 last = 0, stall = 0;
    QTimer beat;
    beat.setInterval(2);
    // The stall is the longest distance between two ticks in whole milliseconds, the 2 ms interval
    // included: ticks at 40 and 57 give 17. The first distance also covers the queue_export calls
    // made before the loop runs.
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = since.elapsed();
        stall = std::max(stall, now - last);
        last = now;
    });
    beat.start();
    const auto start = Clock::now();
    queue->queue_export(tab, choice, kFolder / "queued0.mp4", false, false, false);
    queue->queue_export(tab, choice, kFolder / "queued1.mp4", false, false, false);
    loop.exec();
    QueueRun run{seconds_since(start), 0, static_cast<double>(stall)};
    beat.stop();
    for (const auto& e : queue->entries())
        if (e.state != editor::ops::ExportState::Finished) fail("a queued export did not finish: " + e.detail);
    std::lock_guard lock(spans_mutex);
    if (spans.size() != 2) fail("the queue ran " + std::to_string(spans.size()) + " exports");
    // Pairs sort by their begin time, so spans[0] is the export that started first. If it ends at
    // 12.000 s and the next begins at 12.030 s, the gap is 30 ms; a negative gap would mean they
    // overlapped.
    std::ranges::sort(spans);
    run.gap_ms = std::chrono::duration<double, std::milli>(spans[1].first - spans[0].second).count();
    // The sheet reads its entries through the queue, so it has to go first.
    sheet.reset();
    queue.reset();
    return run;
}

int pairs_wanted() {
    const char* text = std::getenv("ZVP_BENCH_PAIRS");
    const int n = text ? std::atoi(text) : 2;
    // atoi gives 0 for text that is no number, so "abc" and "-3" both become 1. At least one pair
    // always runs, which keeps `ratios` from being empty below.
    return std::max(1, n);
}

void BM_QueueBesideBareJobs(benchmark::State& state) {
    fs::create_directories(kFolder);
    const document::Document doc = bench_sequence();
    QWidget window;
    window.resize(1280, 800);
    window.show();
    std::vector<double> ratios;
    double queue_s = 0, alone_s = 0, gap = 0, stall = 0;
    for (auto _ : state) {
        for (int pair = 0; pair < pairs_wanted(); ++pair) {
            const double bare = alone(doc);
            const QueueRun run = queued(doc, window);
            ratios.push_back(run.seconds / bare);
            queue_s += run.seconds;
            alone_s += bare;
            // Gap and stall keep the worst pair, while the times are summed and averaged later.
            gap = std::max(gap, run.gap_ms);
            stall = std::max(stall, run.stall_ms);
            std::printf("pair %d: queue %.3f s, alone %.3f s, x %.4f, gap %.2f ms, UI stall %.1f ms\n", pair,
                        run.seconds, bare, run.seconds / bare, run.gap_ms, run.stall_ms);
        }
        // The reported time is the sum over all pairs of the queued runs only; the bare runs are
        // left out.
        state.SetIterationTime(queue_s);
    }
    std::ranges::sort(ratios);
    // With an even number of pairs this takes the upper middle: ratios 1.01 and 1.03 give index 1,
    // so 1.03.
    state.counters["x_alone"] = ratios[ratios.size() / 2];
    state.counters["x_alone_least"] = ratios.front();
    state.counters["x_alone_most"] = ratios.back();
    state.counters["queue_s"] = queue_s / static_cast<double>(ratios.size());
    state.counters["alone_s"] = alone_s / static_cast<double>(ratios.size());
    state.counters["gap_ms"] = gap;
    state.counters["ui_stall_ms"] = stall;
}
// Repeats come from the pair loop, not from the library. As queue_s is a running total, a second
// iteration would count the first one's time again.
BENCHMARK(BM_QueueBesideBareJobs)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Qt picks its platform when the application is built, so the variable is set before this; a
    // value already in the environment is kept. The application also has to exist before the
    // benchmark makes its window.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
