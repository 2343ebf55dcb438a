// A 100-step drag of the clip inspector's zoom slider on a clip of a 2,000-clip project: each step
// sets the zoom at the playhead through the editor core (one merged undo step), refreshes the
// inspector as the window does after each change and repaints it, beside a bare QWidget of the
// same size repainted. Goal under 4 ms a step. Run offscreen.
#include "tavel_app/editor/panels/clip_inspector.h"
#include "tavel_app/editor/panels/effects_inspector.h"
#include "tavel_app/editor/panels/inspector.h"

#include <QApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>

#include "../clip_tracks.h"
#include "../editor_core_bench.h"
#include "../side_by_side.h"
#include "ui/components/slider/slider.h"

namespace {

using namespace tavel_app::editor;

constexpr int kSteps = 100;

void BM_ZoomDragOn2000Clips(benchmark::State& state) {
    bench::EditorCoreBench bench(bench::clips_on_tracks(4, 500));
    tab::DocumentTab& tab = *bench.editor.active_tab();
    const document::Sequence& sequence = **tab.current_project().timeline.sequences->begin();
    const uint64_t clip = (*(*sequence.video_tracks)[1]->clips)[250]->id;
    tab.selection = history::Selection{std::nullopt, std::nullopt, {clip}};
    tab.playhead = document::time::Rational::make(501, 2);

    QImage still(192, 108, QImage::Format_ARGB32);
    still.fill(QColor(90, 140, 200));
    panels::LookPreviewCache previews;
    panels::InspectorPages pages;
    pages.clip = [&]() -> QWidget* {
        panels::ClipInspectorHooks hooks;
        hooks.looks = panels::LookSources{[&](uint64_t) { return still; }, &previews};
        return new panels::ClipInspector(*bench.core, std::move(hooks));
    };
    pages.key = [&] { return panels::effects_page_key(bench.editor); };
    panels::Inspector inspector(*bench.core, std::move(pages));
    inspector.resize(320, 900);
    inspector.show();
    inspector.refresh();
    QWidget bare;
    bare.resize(320, 900);
    bare.show();
    QApplication::processEvents();

    const QString slider_id = QString("zoom-%1").arg(clip);
    bench::SideBySide timer;
    for (auto _ : state) {
        for (int step = 0; step < kSteps; ++step) {
            bench.now += std::chrono::milliseconds(16);
            timer.time(0, [&] {
                auto* zoom = inspector.findChild<ui::components::slider::Slider*>(slider_id);
                zoom->record().on_change(100 + step * 2);
                inspector.refresh();
                inspector.repaint();
            });
            timer.time(1, [&] {
                bare.update();
                bare.repaint();
            });
        }
    }
    // The drag went through: the slider, kept across the steps, shows the last zoom set.
    const auto* zoom = inspector.findChild<ui::components::slider::Slider*>(slider_id);
    if (zoom == nullptr || zoom->record().value != 100 + (kSteps - 1) * 2)
        state.SkipWithError("the zoom slider does not show the zoom set");
    state.counters["step_ms"] = timer.mean_ms(0, state) / kSteps;
    state.counters["bare_widget_ms"] = timer.mean_ms(1, state) / kSteps;
    state.counters["goal_ms"] = 4.0;
}
BENCHMARK(BM_ZoomDragOn2000Clips)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
