// 1,000 steps of the exposure slider on one clip of a 10,000-clip project through
// set_basic_colour (the clip found, the playhead's offset, the setting clamped, the merged step)
// beside the same change of the clip's "color.basic" effect + history_push_step alone: goal
// within 1.2x and under 1 ms a step.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "../clip_tracks.h"
#include "../editor_core_bench.h"
#include "../side_by_side.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/lookup.h"
#include "tavel_app/editor/tab/recording.h"

namespace {

using namespace tavel_app::editor;
using document::time::Rational;

using Bench = bench::EditorCoreBench;

void BM_ExposureStepsOn10000Clips(benchmark::State& state) {
    Bench editor_bench(bench::clips_on_tracks(10, 1000));
    Bench baseline(bench::clips_on_tracks(10, 1000));
    // A clip in the middle of the fifth track, which both start with a "color.basic" effect.
    const document::Sequence& sequence = **editor_bench.editor.active_tab()->current_project().timeline.sequences->begin();
    const uint64_t clip = (*(*sequence.video_tracks)[4]->clips)[500]->id;
    editor_bench.core->set_basic_colour(clip, "exposure", 0.5);
    baseline.core->set_basic_colour(clip, "exposure", 0.5);
    bench::SideBySide timing;
    for (auto _ : state) {
        for (int step = 0; step < 1000; ++step) {
            const double exposure = -4.0 + (step % 800) * 0.01;
            editor_bench.now += std::chrono::milliseconds(16);
            baseline.now += std::chrono::milliseconds(16);
            timing.time(0, [&] { editor_bench.core->set_basic_colour(clip, "exposure", exposure); });
            timing.time(1, [&] {
                tab::DocumentTab& tab = *baseline.editor.active_tab();
                document::Document copy = tab.current_project();
                document::Sequence* s = commands::active_sequence_for_edit(copy);
                document::Clip* c = commands::clip_for_edit(*s, clip);
                document::Effect basic = *(*c->effects)[0];
                basic.params.insert_or_assign("exposure", document::Param::constant(document::ParamValue::number(exposure)));
                c->effects.make_writable()[0] = document::Shared<document::Effect>(std::move(basic));
                benchmark::DoNotOptimize(tab::history_push_step(tab, "Colour", std::move(copy), baseline.now));
            });
        }
    }
    const double steps = 1000.0;
    state.counters["set_basic_colour_ms"] = timing.mean_ms(0, state) / steps;
    state.counters["change_and_push_ms"] = timing.mean_ms(1, state) / steps;
    state.counters["ratio"] = timing.mean_ms(0, state) / timing.mean_ms(1, state);
    state.counters["goal_ratio"] = 1.2;
    state.counters["goal_ms"] = 1.0;
}
BENCHMARK(BM_ExposureStepsOn10000Clips)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("TAVEL_NO_AUDIO", "", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
