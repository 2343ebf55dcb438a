// One pointer move of a clip drag through the editor (the pointer time, snapping, the lane under
// the pointer, the move applied from the press and merged into the drag's step) beside
// move_clips_to + history_push_step on the same project, on 10,000 clips: goal within 1.2x and
// under 1 ms. And Split all tracks at 50 tracks beside split_all_at alone on the same document.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "../clip_tracks.h"
#include "../side_by_side.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/split.h"
#include "tavel_app/editor/core/editor_core.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/tab/recording.h"
#include "tavel_app/editor/timeline/lanes.h"

namespace {

using namespace tavel_app::editor;
using document::time::Rational;

// The clock lambdas and services point into this object, so it must stay where it was built.
// Members are built in declared order: now before editor, whose clock reads it, then editor and
// executor before monitor, which is given both. core comes last and so is destroyed first, while
// everything it was handed still exists.
struct Bench {
    explicit Bench(document::Document doc) {
        services.dialogs = &dialogs;
        services.executor = &executor;
        services.clock = [this] { return now; };
        core = std::make_unique<core::EditorCore>(editor, monitor, services, std::vector<std::filesystem::path>{});
        core->add_tab(tab::DocumentTab::opened(std::move(doc), "Bench"), tab::kNoGuideTemplate);
        // The drag benchmark turns seconds into pointer x with the same 40 per second, so the two
        // numbers must change together.
        editor.active_tab()->view.zoom = 40.0;
        editor.timeline_bounds = tab::AreaBounds{0, 0, 1600, 600};
    }
    history::Instant now = history::Clock::now();
    tab::Editor editor{[this] { return now; }};
    core::testing::ManualExecutor executor;
    monitor::Monitor monitor{editor, monitor::MonitorServices{.executor = &executor}};
    core::testing::ScriptedDialogs dialogs;
    core::CoreServices services;
    std::unique_ptr<core::EditorCore> core;
};

void BM_DragMoveOn10000Clips(benchmark::State& state) {
    // 10 tracks of 1,000 clips; the first clip of the third track is dragged along it.
    Bench editor_bench(bench::clips_on_tracks(10, 1000));
    // A second editor with its own history, so neither side's edits change the other's project.
    // The dragged id is read from the first project but used in this one too, so both need the
    // same arguments.
    Bench baseline(bench::clips_on_tracks(10, 1000));
    const document::Sequence& sequence = **editor_bench.editor.active_tab()->current_project().timeline.sequences->begin();
    const uint64_t dragged = (*(*sequence.video_tracks)[2]->clips)[0]->id;
    float lanes_y = 0;
    for (const auto& lane : timeline::lane_layout(sequence, false))
        if (lane.kind == timeline::LaneKind::Track && !lane.audio && lane.index == 2)
            lanes_y = 30.0f + lane.top + lane.height / 2;
    bench::SideBySide timing;
    int64_t step = 0;
    for (auto _ : state) {
        editor_bench.editor.drag = tab::DragState{tab::DragState::Move{{dragged}, false, 2, 0.0, false}};
        // Every baseline move starts again from this project, so moves do not add up: move 0 puts
        // the clip at 1.0 s, move 1 at 1.37 s, move 499 at 185.63 s, and move 500 is back at 1.0
        // s.
        const document::Document press = baseline.editor.active_tab()->current_project();
        for (int move = 0; move < 1000; ++move) {
            ++step;
            const double seconds = 1.0 + (move % 500) * 0.37;
            // Both clocks advance by the same 16 ms outside the timed calls, so the two histories
            // see equal gaps between moves.
            editor_bench.now += std::chrono::milliseconds(16);
            baseline.now += std::chrono::milliseconds(16);
            timing.time(0, [&] {
                editor_bench.core->timeline_drag_move(
                    ops::TimelinePointer{static_cast<float>(216.0 + seconds * 40.0), lanes_y});
            });
            timing.time(1, [&] {
                document::Document copy = press;
                document::Sequence* s = commands::active_sequence_for_edit(copy);
                commands::IdCounter ids{copy.timeline.next_id};
                const uint64_t ids_to_move[] = {dragged};
                commands::move_clips_to(*s, ids, ids_to_move, Rational::from_seconds(seconds, 25), 0, 0);
                // The counter started from the project's next_id; storing its last value keeps a
                // later edit from handing out the same id again.
                copy.timeline.next_id = ids.last;
                benchmark::DoNotOptimize(
                    tab::history_push_step(*baseline.editor.active_tab(), "Move clips", std::move(copy), baseline.now));
            });
        }
        // Both sides close their drag untimed, so the next iteration's first move begins a new
        // undo step.
        editor_bench.core->timeline_drag_end({});
        baseline.editor.active_tab()->history.clear_last_edit();
    }
    const double moves = 1000.0;
    // One iteration adds 1,000 moves to each slot, so the mean is divided to give the time of one
    // move. In the ratio that factor cancels out.
    state.counters["drag_move_ms"] = timing.mean_ms(0, state) / moves;
    state.counters["move_and_push_ms"] = timing.mean_ms(1, state) / moves;
    state.counters["ratio"] = timing.mean_ms(0, state) / timing.mean_ms(1, state);
    state.counters["goal_ratio"] = 1.2;
    state.counters["goal_ms"] = 1.0;
}
BENCHMARK(BM_DragMoveOn10000Clips)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SplitAllTracksAt50Tracks(benchmark::State& state) {
    const document::Document doc = bench::clips_on_tracks(50, 200);
    Bench editor_bench(doc);
    bench::SideBySide timing;
    for (auto _ : state) {
        tab::DocumentTab& tab = *editor_bench.editor.active_tab();
        tab.playhead = Rational::make(101, 2);
        timing.time(0, [&] { editor_bench.core->split(true); });
        // Untimed, and needed so that each iteration splits the same project: otherwise the next
        // split at 50.5 s would meet the cuts already made. The other side works from the const
        // doc and needs no undo.
        tab.history.undo();
        timing.time(1, [&] {
            benchmark::DoNotOptimize(commands::edit_active_sequence(doc, [](document::Sequence& s, commands::IdCounter& ids) {
                return commands::split_all_at(s, ids, Rational::make(101, 2), {});
            }));
        });
    }
    state.counters["split_command_ms"] = timing.mean_ms(0, state);
    state.counters["split_all_at_ms"] = timing.mean_ms(1, state);
    state.counters["ratio"] = timing.mean_ms(0, state) / timing.mean_ms(1, state);
}
BENCHMARK(BM_SplitAllTracksAt50Tracks)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("TAVEL_NO_AUDIO", "", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
