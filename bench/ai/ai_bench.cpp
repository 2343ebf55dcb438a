// An assistant's edit on a large project: the checks, the proposal and the body of add_marker and
// of delete_clips (1,000 ids) on 10,000 clips, beside the same edit through EditorOps (goal: under
// 20 % added) and made directly through the editing commands and the undo history.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "../editor_core_bench.h"
#include "../side_by_side.h"
#include "json/parse.h"
#include "tavel_app/ai/tools/tools.h"
#include "tavel_app/editor/commands/edited.h"
#include "tavel_app/editor/commands/markers.h"
#include "tavel_app/editor/commands/move_copy_paste.h"
#include "tavel_app/editor/commands/remove.h"
#include "tavel_app/editor/tab/recording.h"

namespace {

using document::time::Rational;
namespace commands = tavel_app::editor::commands;
namespace ai = tavel_app::ai;

document::Document big_project() {
    std::vector<document::Track> video;
    for (uint64_t t = 0; t < 10; ++t) {
        document::Track track;
        track.id = 1 + t;
        track.name = "V";
        std::vector<document::Clip> clips;
        for (uint64_t i = 0; i < 1000; ++i)
            clips.push_back(document::Clip::make(100 + t * 1000 + i, document::ClipSource::media(50),
                                                 Rational::integer(static_cast<int64_t>(i * 2)), Rational::integer(2)));
        track.clips = document::make_shared_list(std::move(clips));
        video.push_back(std::move(track));
    }
    document::MediaItem item;
    item.id = 50;
    item.name = "m";
    item.duration = Rational::integer(100000);
    document::Sequence s = document::Sequence::make(1, "Main", {1920, 1080, {25, 1}, false, {}});
    s.video_tracks = document::make_shared_list(std::move(video));
    document::Document d;
    d.timeline.media = document::make_shared_list(std::vector<document::MediaItem>{item});
    d.timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{std::move(s)});
    d.timeline.next_id = 20000;
    d.active = 1;
    return d;
}

struct Rig {
    // The editor core as the program runs it, for the edit through EditorOps; the tools reach the
    // same editor and refresh the monitor after an edit, as the window wires them.
    bench::EditorCoreBench core{big_project()};
    tavel_app::editor::tab::Editor& editor = core.editor;
    std::shared_ptr<ai::tools::ToolEnvironment> env = std::make_shared<ai::tools::ToolEnvironment>();
    Rig() {
        env->editor = &editor;
        env->after_edit = [this] { core.monitor.refresh_after_edit(); };
    }
    // What the connection hands over: the call's request with its parsed arguments, and the call
    // that carries the answer back over the channel the connection waits on. Made and dropped
    // outside the timing, as the connection's work.
    struct Arrived {
        ai::ToolRequest request;
        std::shared_ptr<ai::OutcomeChannel> channel;
        std::shared_ptr<ai::ToolCall> call;
    };
    static Arrived arrive(std::string_view tool, const json::Value& args) {
        auto channel = std::make_shared<ai::OutcomeChannel>();
        return {ai::ToolRequest{args, "bench", ai::find_tool(ai::tool_table(), tool)}, channel,
                std::make_shared<ai::ToolCall>("bench", std::string(tool), json::Value(), 1, 1, channel)};
    }
    void through_tool(Arrived& arrived) {
        auto outcome = ai::tools::tool_dispatch(arrived.request, env);
        auto& proposal = std::get<ai::ToolOutcomeProposed>(outcome).proposal;
        // The connection keeps its hold on the call, as it waits for the answer.
        proposal.apply(arrived.call);
        editor.undo_redo(true);
    }
    template <class Edit>
    void direct(Edit&& edit) {
        auto& tab = *editor.active_tab();
        auto doc = edit(tab.current_project());
        (void)tavel_app::editor::tab::history_record_step(tab, "Edit", std::move(doc), tab.selection,
                                                          tavel_app::editor::history::Clock::now());
        editor.refresh_after_edit();
        editor.undo_redo(true);
    }
    template <class Edit>
    void through_ops(Edit&& edit) {
        edit(*core.core);
        editor.undo_redo(true);
    }
};

// The goal is the share added over the edit through EditorOps; the bare commands and history
// are the floor under both.
void report(benchmark::State& state, bench::SideBySide& timing) {
    const double tool = timing.mean_ms(0, state);
    const double direct = timing.mean_ms(1, state);
    const double ops = timing.mean_ms(2, state);
    state.counters["tool_ms"] = tool;
    state.counters["editor_ops_ms"] = ops;
    state.counters["commands_ms"] = direct;
    state.counters["added_percent"] = (tool / ops - 1.0) * 100.0;
    state.counters["added_to_commands_percent"] = (tool / direct - 1.0) * 100.0;
}

void BM_AddMarker(benchmark::State& state) {
    Rig rig;
    rig.editor.active_tab()->playhead = Rational::make(25, 2);
    const json::Value args = *json::parse(R"({"name":"Here","at":12.5})");
    bench::SideBySide timing;
    for (auto _ : state) {
        Rig::Arrived arrived = Rig::arrive("add_marker", args);
        timing.time(0, [&] { rig.through_tool(arrived); });
        timing.time(1, [&] {
            rig.direct([](const document::Document& d) {
                return commands::insert_marker(d, Rational::make(25, 2), "Here")->document;
            });
        });
        timing.time(2, [&] { rig.through_ops([](auto& ops) { ops.clip_action(tavel_app::editor::ops::ClipAction::AddMarker); }); });
    }
    report(state, timing);
}

void BM_DeleteClips(benchmark::State& state) {
    Rig rig;
    std::string text = "{\"clips\":[";
    std::vector<uint64_t> ids;
    for (uint64_t i = 0; i < 1000; ++i) {
        ids.push_back(100 + i * 10);
        text += (i ? "," : "") + std::to_string(ids.back());
    }
    text += "]}";
    const json::Value args = *json::parse(text);
    bench::SideBySide timing;
    for (auto _ : state) {
        Rig::Arrived arrived = Rig::arrive("delete_clips", args);
        timing.time(0, [&] { rig.through_tool(arrived); });
        timing.time(1, [&] {
            rig.direct([&](const document::Document& d) {
                return *commands::edit_active_sequence(
                    d, [&](document::Sequence& s, commands::IdCounter&) { return commands::ripple_remove_clips(s, ids); });
            });
        });
        timing.time(2, [&] {
            rig.through_ops([&](auto& ops) {
                rig.editor.active_tab()->selection.clips = ids;
                ops.delete_selection(true);
            });
        });
    }
    report(state, timing);
}

BENCHMARK(BM_AddMarker)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteClips)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
