// A moved playhead to the painted monitor frame (set_playhead, the next tick, the picture drawn in
// the background, the canvas painted) beside build_frame_composition + draw_frame alone for the
// same frame, against the goal of one tick plus 3 ms, once a run's first frames have been shown;
// and the window's refresh after an edit of a
// document of 2,000 clips beside the repaint of a bare QWidget of the same size, against its goal
// of 4 ms median and 8 ms at the 95th percentile. Runs offscreen unless QT_QPA_PLATFORM says
// otherwise (QT_QPA_PLATFORM=xcb under xvfb-run for an X display).
// The editor's headers come before Qt's: Qt's keywords are macros that the sound engine's names
// would meet.
#include "tavel_app/editor/window/editor_window.h"

#include <QApplication>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

#include "compositor/processor/processor_parts.h"
#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/window/monitor_canvas.h"
#include "tavel_app/render/setup/compositions.h"
#include "ui/kit/flags.h"

namespace {

using namespace tavel_app::editor;
using document::time::Rational;
using Clock = std::chrono::steady_clock;

// One video track of coloured clips, one second each, alternating colours.
document::Document colour_clips(int count) {
    document::Document doc = commands::new_project_document("Bench", {1920, 1080, {25, 1}, false, {1, 1}});
    document::Sequence sequence = *doc.timeline.sequences->front();
    document::Track track = *sequence.video_tracks->front();
    std::vector<document::Clip> clips;
    for (int i = 0; i < count; ++i) {
        const float shade = static_cast<float>(i % 7) / 7.0f;
        clips.push_back(document::Clip::make(1000 + i, document::ClipSource::color({shade, 0.3f, 1.0f - shade, 1.0f}),
                                             Rational::integer(i), Rational::integer(1)));
    }
    track.clips = document::make_shared_list(std::move(clips));
    sequence.video_tracks = document::make_shared_list(std::vector<document::Track>{track});
    doc.timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc.timeline.next_id = 1000 + count;
    return doc;
}

struct Percentiles {
    double median = 0;
    double p95 = 0;
};

Percentiles percentiles(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

std::unique_ptr<window::EditorWindow> make_window(int clips) {
    window::WindowServices s;
    s.dialogs = std::make_unique<core::testing::ScriptedDialogs>();
    s.tick_timer = false;
    auto w = std::make_unique<window::EditorWindow>(std::move(s));
    w->resize(1440, 900);
    w->show();
    w->ops().add_tab(tab::DocumentTab::opened(colour_clips(clips), "Bench"), tab::kNoGuideTemplate);
    QApplication::processEvents();
    return w;
}

void BM_PlayheadToPaintedFrame(benchmark::State& state) {
    auto w = make_window(60);
    auto& monitor = w->entity().monitor();
    compositor::cpu::CpuCompositor compositor(compositor::processor::processor_parts());
    const document::Document doc = colour_clips(60);
    std::shared_ptr<const document::Project> project(std::shared_ptr<const document::Project>{}, &doc.timeline);
    std::vector<double> painted, drawn;
    int64_t frame = 0;
    auto show_frame = [&](Rational t) {
        w->ops().set_playhead(t);
        monitor.tick();
        const uint64_t wanted = monitor.picture_requests;
        while (w->canvas()->shown_request() != wanted) QApplication::processEvents(QEventLoop::AllEvents, 1);
        w->canvas()->repaint();
    };
    auto draw_alone = [&](Rational t) {
        const double scale = std::min(1.0, static_cast<double>(monitor.picture_key->size) / 1920.0);
        auto composition = tavel_app::render::setup::build_frame_composition(
            project, *doc.timeline.sequences->front(), t, nullptr, scale, true);
        benchmark::DoNotOptimize(tavel_app::render::setup::draw_frame(compositor, composition, t.to_seconds()));
    };
    // The first dozen frames of a run pay for the threads, pools and memory that later frames
    // reuse (40 to 150 ms each); they are shown before the measured ones and reported apart.
    std::vector<double> cold;
    for (int i = 0; i < 15; ++i) {
        frame = (frame + 13) % 1400;
        const auto start = Clock::now();
        show_frame(Rational::make(frame, 25));
        cold.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        draw_alone(Rational::make(frame, 25));
    }
    for (auto _ : state) {
        frame = (frame + 13) % 1400;
        const Rational t = Rational::make(frame, 25);
        const auto start = Clock::now();
        show_frame(t);
        painted.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

        const auto alone = Clock::now();
        draw_alone(t);
        drawn.push_back(std::chrono::duration<double, std::milli>(Clock::now() - alone).count());
    }
    const Percentiles p = percentiles(painted);
    const Percentiles d = percentiles(drawn);
    state.counters["painted_median_ms"] = p.median;
    state.counters["painted_p95_ms"] = p.p95;
    state.counters["draw_frame_median_ms"] = d.median;
    state.counters["draw_frame_p95_ms"] = d.p95;
    state.counters["goal_median_ms"] = 16.0 + 3.0;
    state.counters["goal_p95_ms"] = 30.0;
    state.counters["first_frames_median_ms"] = percentiles(cold).median;
}
BENCHMARK(BM_PlayheadToPaintedFrame)->Iterations(60)->Unit(benchmark::kMillisecond);

// The history holds `state.range(0)` steps before each measured edit: a refresh must not grow
// with it, also with the history page shown (`state.range(1)`, advanced mode). Each edit is
// undone again outside the timed part, so that the count stays put. The figure is the refresh and
// the paint the window does for it on its next frame; a repaint of the whole window is beside it.
void BM_RefreshAfterEditOf2000Clips(benchmark::State& state) {
    auto w = make_window(2000);
    QWidget bare;
    bare.resize(1440, 900);
    bare.show();
    auto edit = [&] {
        tab::DocumentTab& tab = *w->entity().editor().active_tab();
        document::Document doc = tab.current_project();
        doc.timeline.next_id += 1;
        tab.history.push("Edit", std::move(doc), {}, {});
        tab.revision += 1;
    };
    ui::kit::AppFlags::instance().set_advanced(state.range(1) != 0);
    if (state.range(1) != 0) w->ops().set_left_tab(4);
    for (int64_t i = 1; i < state.range(0); ++i) edit();
    w->refresh();
    w->repaint();
    std::vector<double> refresh, full, repaint;
    for (auto _ : state) {
        edit();
        const auto start = Clock::now();
        w->refresh();
        // What the window paints for it on its next frame: the parts the refresh marked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        refresh.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        const auto full_start = Clock::now();
        w->repaint();
        full.push_back(std::chrono::duration<double, std::milli>(Clock::now() - full_start).count());
        const auto bare_start = Clock::now();
        bare.repaint();
        repaint.push_back(std::chrono::duration<double, std::milli>(Clock::now() - bare_start).count());
        state.PauseTiming();
        tab::DocumentTab& tab = *w->entity().editor().active_tab();
        benchmark::DoNotOptimize(tab.history.undo());
        tab.revision += 1;
        w->refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        state.ResumeTiming();
    }
    const Percentiles r = percentiles(refresh);
    const Percentiles b = percentiles(repaint);
    state.counters["undo_steps"] = static_cast<double>(state.range(0));
    state.counters["history_page"] = static_cast<double>(state.range(1));
    state.counters["refresh_median_ms"] = r.median;
    state.counters["goal_median_ms"] = 4.0;
    state.counters["refresh_p95_ms"] = r.p95;
    state.counters["goal_p95_ms"] = 8.0;
    state.counters["whole_window_repaint_median_ms"] = percentiles(full).median;
    state.counters["bare_repaint_median_ms"] = b.median;
}
BENCHMARK(BM_RefreshAfterEditOf2000Clips)
    ->Args({10, 0})
    ->Args({1000, 0})
    ->Args({10, 1})
    ->Args({1000, 1})
    ->Iterations(60)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TAVEL_NO_AUDIO", "", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
