// A moved playhead to the painted monitor frame (set_playhead, the next tick, the picture drawn in
// the background, the canvas painted) beside build_frame_composition + draw_frame alone for the
// same frame, against the goal of one tick plus 3 ms, once a run's first frames have been shown;
// and the window's refresh after an edit of a
// document of 2,000 clips beside the repaint of a bare QWidget of the same size, against its goal
// of 4 ms median and 8 ms at the 95th percentile, also for a table of edits that change what is
// drawn (edit 0: one clip trimmed, 1: every clip in view moved, 2: a track added; undo 1: the
// undo of it); and a burst of steps back over a long-GOP 1080p
// H.264 file, as an edge dragged back shows them, to the latest frame's picture painted. Runs offscreen unless QT_QPA_PLATFORM says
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
#include <filesystem>
#include <map>
#include <vector>

#include "../scratch_folder.h"

#include "compositor/processor/processor_parts.h"
#include "tavel_app/editor/commands/new_project.h"
#include "tavel_app/editor/core/test_support.h"
#include "tavel_app/editor/window/monitor_canvas.h"
#include "tavel_app/media/import/import.h"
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

// The edits of the table below, each on the document's one video track of 2,000 clips.
enum class VisibleEdit { TrimOneClip, MoveEveryClip, AddTrack };

document::Document edited(const document::Document& from, VisibleEdit edit) {
    document::Document doc = from;
    document::Sequence sequence = *doc.timeline.sequences->front();
    std::vector<document::Track> tracks;
    for (const auto& t : *sequence.video_tracks) tracks.push_back(*t);
    if (edit == VisibleEdit::AddTrack) {
        document::Track added;
        added.id = doc.timeline.next_id++;
        added.name = "V2";
        tracks.push_back(std::move(added));
    } else {
        std::vector<document::Clip> clips;
        for (const auto& c : *tracks.front().clips) clips.push_back(*c);
        if (edit == VisibleEdit::TrimOneClip) {
            clips[5].duration = Rational::make(1, 2);
        } else {
            // A ripple delete of the first clip: every clip after it comes a second earlier.
            clips.erase(clips.begin());
            for (document::Clip& c : clips) c.start = c.start - Rational::integer(1);
        }
        tracks.front().clips = document::make_shared_list(std::move(clips));
    }
    sequence.video_tracks = document::make_shared_list(std::move(tracks));
    doc.timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    return doc;
}

// Edits that change what is drawn, and the undo of each (`state.range(1)`): the refresh and the
// paint the window does for it on its next frame, against the goal of 4 ms median and 8 ms at
// the 95th percentile. The edit (or, for an undo, the edit before it) is made outside the timed
// part, and undone or redone again there, so that every turn starts from the same document.
void BM_RefreshAfterVisibleEdit(benchmark::State& state) {
    const auto edit = static_cast<VisibleEdit>(state.range(0));
    const bool undo = state.range(1) != 0;
    auto w = make_window(2000);
    const document::Document base = w->entity().editor().active_tab()->current_project();
    const document::Document changed = edited(base, edit);
    auto step = [&](bool forward) {
        tab::DocumentTab& tab = *w->entity().editor().active_tab();
        if (forward)
            tab.history.push("Edit", changed, {}, {});
        else
            benchmark::DoNotOptimize(tab.history.undo());
        tab.revision += 1;
    };
    auto refresh = [&] {
        w->refresh();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    };
    w->refresh();
    w->repaint();
    std::vector<double> times;
    for (auto _ : state) {
        if (undo) {
            state.PauseTiming();
            step(true);
            refresh();
            state.ResumeTiming();
        }
        const auto start = Clock::now();
        step(!undo);
        refresh();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (!undo) {
            state.PauseTiming();
            step(false);
            refresh();
            state.ResumeTiming();
        }
    }
    const Percentiles p = percentiles(times);
    state.counters["refresh_median_ms"] = p.median;
    state.counters["goal_median_ms"] = 4.0;
    state.counters["refresh_p95_ms"] = p.p95;
    state.counters["goal_p95_ms"] = 8.0;
}
BENCHMARK(BM_RefreshAfterVisibleEdit)
    ->ArgNames({"edit", "undo"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(60)->Unit(benchmark::kMillisecond);

const std::filesystem::path& work_folder() {
    static const std::filesystem::path folder = bench::scratch_folder("editor-bench");
    return folder;
}

// 20 s of 1080p at 30 frames a second, H.264 with the encoder's default group of pictures (a
// key frame every 250 frames).
const std::filesystem::path& long_gop_clip() {
    static const std::filesystem::path path = [] {
        std::filesystem::create_directories(work_folder());
        const std::filesystem::path p = work_folder() / "long-gop.mp4";
        bench::run_or_stop(fmt::format("ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=30:duration=20 "
                                       "-pix_fmt yuv420p -c:v libx264 -preset veryfast '{}'",
                                       p.string()));
        return p;
    }();
    return path;
}

// The file's whole length on V1 of a 1080p30 sequence.
document::Document one_video_clip(const document::MediaItem& item) {
    document::Document doc = commands::new_project_document("Bench", {1920, 1080, {30, 1}, false, {1, 1}});
    document::MediaItem media = item;
    media.id = 900;
    document::Sequence sequence = *doc.timeline.sequences->front();
    document::Track track = *sequence.video_tracks->front();
    track.clips = document::make_shared_list(std::vector<document::Clip>{
        document::Clip::make(901, document::ClipSource::media(media.id), Rational{}, media.duration)});
    sequence.video_tracks = document::make_shared_list(std::vector<document::Track>{track});
    doc.timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc.timeline.media = document::make_shared_list(std::vector<document::MediaItem>{media});
    doc.timeline.next_id = 1000;
    return doc;
}

// The edge of a clip dragged back from 18:00 to 16:25 (or to 16:10, past the key frame at 16:21),
// one frame a tick, the playhead on the edge as the trim shows it; then the time from the last step
// to the painted picture of its frame, and how many frames the painted picture lay behind when the
// pointer stopped and 0.4 s later. Each run starts with a media cache of its own, so that no frame
// is already decoded.
void BM_BackwardTrimToLatestPicture(benchmark::State& state) {
    auto item = tavel_app::media::import::import_media_file(long_gop_clip(), 900);
    if (!item) {
        state.SkipWithError("the clip could not be imported");
        return;
    }
    window::WindowServices services;
    services.dialogs = std::make_unique<core::testing::ScriptedDialogs>();
    services.tick_timer = false;
    auto w = std::make_unique<window::EditorWindow>(std::move(services));
    w->resize(1440, 900);
    w->show();
    w->ops().add_tab(tab::DocumentTab::opened(one_video_clip(*item), "Bench"), tab::kNoGuideTemplate);
    QApplication::processEvents();
    auto& monitor = w->entity().monitor();
    // Which frame each request asked for, to read the painted one's; a request starts on a tick
    // or when the picture before it comes back.
    std::map<uint64_t, int64_t> asked;
    auto note_request = [&] {
        if (monitor.picture_key) asked.try_emplace(monitor.picture_requests, monitor.picture_key->frame);
    };
    auto events = [&] {
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        note_request();
    };
    auto tick = [&] {
        monitor.tick();
        note_request();
    };
    auto painted_frame = [&]() -> int64_t {
        const auto found = asked.find(w->canvas()->shown_request());
        return found == asked.end() ? -1 : found->second;
    };
    // Ticks every 16 ms, as the window's timer does, until `done` or the deadline.
    auto run_ticks_until = [&](auto done, std::chrono::milliseconds deadline) {
        const auto start = Clock::now();
        auto next = start;
        while (!done() && Clock::now() - start < deadline) {
            if (Clock::now() >= next) {
                tick();
                next += std::chrono::milliseconds(16);
            }
            events();
        }
    };
    constexpr int64_t kFrom = 18 * 30;
    const int64_t kTo = state.range(0);
    std::vector<double> latest, behind_at_stop, behind_later;
    for (auto _ : state) {
        monitor.editor.active_tab()->media_cache.reset();
        w->ops().set_playhead(Rational::make(kFrom, 30));
        run_ticks_until([&] { return painted_frame() == kFrom; }, std::chrono::seconds(20));
        auto next = Clock::now();
        for (int64_t frame = kFrom - 1; frame >= kTo;) {
            if (Clock::now() >= next) {
                w->ops().set_playhead(Rational::make(frame, 30));
                tick();
                next += std::chrono::milliseconds(16);
                --frame;
            }
            events();
        }
        const auto stopped = Clock::now();
        behind_at_stop.push_back(static_cast<double>(painted_frame() - kTo));
        bool looked = false;
        run_ticks_until(
            [&] {
                if (!looked && Clock::now() - stopped >= std::chrono::milliseconds(400)) {
                    behind_later.push_back(static_cast<double>(painted_frame() - kTo));
                    looked = true;
                }
                return painted_frame() == kTo;
            },
            std::chrono::seconds(30));
        latest.push_back(std::chrono::duration<double, std::milli>(Clock::now() - stopped).count());
        if (!looked) behind_later.push_back(0);
    }
    state.counters["latest_painted_median_ms"] = percentiles(latest).median;
    state.counters["latest_painted_p95_ms"] = percentiles(latest).p95;
    state.counters["frames_behind_at_stop"] = percentiles(behind_at_stop).median;
    state.counters["frames_behind_after_400ms"] = percentiles(behind_later).median;
}
BENCHMARK(BM_BackwardTrimToLatestPicture)
    ->Arg(16 * 30 + 25)
    ->Arg(16 * 30 + 10)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("TAVEL_NO_AUDIO", "", 1);
    QApplication app(argc, argv);
    return bench::run_benchmarks_then_remove(argc, argv, work_folder());
}
