/*
 * Two editor tasks are timed beside a bare equivalent of the same work: finding the scene cuts of
 * a one-minute film, against ffmpeg decoding and shrinking it, and importing a large FCPXML
 * timeline, against calling the importer directly. The input files are built on first use in a
 * shared scratch folder and kept in function statics, so their cost stays out of the timed
 * sections. Each pass builds a new editor around a small document, then times the editor's work
 * and the baseline in turn into numbered slots of one timer. The counters give the mean of each
 * slot and their ratio beside the goal.
 */
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../editor_core_bench.h"
#include "../linked_pairs.h"
#include "../scratch_folder.h"
#include "../side_by_side.h"
#include "l10n/language.h"
#include "tavel_app/editor/core/scene_changes.h"
#include "tavel_app/interchange/fcpxml/fcpxml_writer.h"
#include "tavel_app/interchange/timeline_files.h"
#include "tavel_app/media/cache/media_cache.h"
#include "tavel_app/media/import/import.h"

namespace {

namespace fs = std::filesystem;
using namespace tavel_app;
using document::Clip;
using document::ClipSource;
using document::time::Rational;

fs::path work_folder() {
    static const fs::path folder = bench::scratch_folder("editor-tasks-bench");
    return folder;
}
using bench::run_or_stop;

// 60 s of 1080p at 25 frames a second with a hard cut every 5 s, a keyframe every 2 s.
const fs::path& long_clip() {
    // The lambda runs once, on the first call; later calls return a reference to the same path,
    // which stays valid until the program exits.
    static const fs::path path = [] {
        fs::create_directories(work_folder());
        const fs::path p = work_folder() / "long.mp4";
        std::string inputs;
        std::string chain;
        const char* sources[] = {"testsrc2", "smptebars", "testsrc", "rgbtestsrc"};
        for (int i = 0; i < 12; ++i) {
            inputs += fmt::format(" -f lavfi -i {}=size=1920x1080:rate=25:duration=5", sources[i % 4]);
            // Labels the video of input i for the concat filter: after two rounds the chain reads
            // [0:v][1:v]. Neighbouring inputs use different patterns, so each of the 11 joins is a
            // hard cut.
            chain += fmt::format("[{}:v]", i);
        }
        run_or_stop(fmt::format("ffmpeg -loglevel error -y{} -filter_complex '{}concat=n=12:v=1:a=0,format=yuv420p[v]' "
                                "-map '[v]' -c:v libx264 -preset veryfast -g 50 '{}'",
                                inputs, chain, p.string()));
        return p;
    }();
    return path;
}

// One video clip of the whole file on V1, selected.
document::Document clip_document(const document::MediaItem& item) {
    document::Document d;
    document::MediaItem media = item;
    // Must equal the id in ClipSource::media(1) below and the key given to the cache's set_paths,
    // or the clip would not lead to its file.
    media.id = 1;
    Clip c = Clip::make(10, ClipSource::media(1), Rational::integer(0), media.duration);
    document::Sequence s = document::Sequence::make(2, "Main", {1920, 1080, {25, 1}, false, {1, 1}});
    document::Track v;
    v.id = 3;
    v.name = "V1";
    v.clips = document::make_shared_list<Clip>({c});
    s.video_tracks = document::make_shared_list<document::Track>({v});
    d.timeline.media = document::make_shared_list<document::MediaItem>({media});
    d.timeline.sequences = document::make_shared_list<document::Sequence>({s});
    // Above every id used here (1, 2, 3 and 10), so that ids handed out by later edits cannot
    // collide with them.
    d.timeline.next_id = 100;
    d.active = 2;
    return d;
}

void BM_SceneAnalysisOfOneMinute(benchmark::State& state) {
    ::setenv("TAVEL_NO_AUDIO", "1", 1);
    l10n::set_language(l10n::Language::English);
    const fs::path& path = long_clip();
    auto item = media::import::import_media_file(path, 1);
    if (!item) {
        state.SkipWithError("the clip could not be imported");
        return;
    }
    bench::SideBySide timer;
    size_t cuts = 0;
    for (auto _ : state) {
        // A fresh cache and tab each time: nothing decoded is reused.
        bench::EditorCoreBench b(clip_document(*item));
        auto& tab = *b.editor.active_tab();
        tab.media_cache = media::cache::MediaCache::create(256 << 20);
        tab.media_cache->set_paths({{1, path}});
        tab.selection.clips = {10};
        // The executor's queued work is run inside the timed section, so the figure covers the
        // whole task and the timeline can be read straight after it.
        timer.time(0, [&] {
            b.core->detect_scenes();
            b.executor.run_all();
        });
        // The track starts with one clip, so n cuts leave n + 1 clips: 12 clips after a full
        // detection give 11.
        cuts = tab.current_project().timeline.sequences->front()->video_tracks->front()->clips->size() - 1;
        // The baseline decodes the whole file, keeps 6 frames a second (360 over the minute) and
        // scales them to 96x54, -2 keeping the aspect ratio with an even height. The null output
        // discards the pictures.
        timer.time(1, [&] {
            run_or_stop(fmt::format("ffmpeg -loglevel error -i '{}' -vf fps=6,scale=96:-2 -f null -", path.string()));
        });
    }
    const double ours = timer.mean_ms(0, state);
    const double ffmpeg = timer.mean_ms(1, state);
    state.counters["detect_scenes_ms"] = ours;
    state.counters["ffmpeg_ms"] = ffmpeg;
    state.counters["ratio"] = ours / ffmpeg;
    state.counters["goal_ratio"] = 1.5;
    state.counters["cuts"] = static_cast<double>(cuts);
}
BENCHMARK(BM_SceneAnalysisOfOneMinute)->Unit(benchmark::kMillisecond)->Iterations(3);

const fs::path& big_fcpxml() {
    static const fs::path path = [] {
        fs::create_directories(work_folder());
        const fs::path p = work_folder() / "big.fcpxml";
        const document::Document d = bench::linked_pairs_document(5000, (work_folder() / "media").string());
        auto written = interchange::fcpxml::write_fcpxml(d.timeline.media, d.timeline.sequences, 1);
        if (!written) {
            fmt::print(stderr, "the FCPXML could not be written\n");
            std::exit(1);
        }
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(p, std::ios::binary) << written->text;
        return p;
    }();
    return path;
}

// A project with one empty sequence, as a new one starts.
document::Document empty_project() {
    document::Document d;
    document::Sequence s = document::Sequence::make(1, "Sequence 1", {1920, 1080, {25, 1}, false, {1, 1}});
    d.timeline.sequences = document::make_shared_list<document::Sequence>({s});
    d.timeline.next_id = 10;
    d.active = 1;
    return d;
}

void BM_TimelineImportOfTenThousandClips(benchmark::State& state) {
    l10n::set_language(l10n::Language::English);
    const fs::path& path = big_fcpxml();
    bench::SideBySide timer;
    size_t clips = 0;
    for (auto _ : state) {
        bench::EditorCoreBench b(empty_project());
        // The editor's import runs wholly on the UI thread: its time is the UI thread's. What the
        // edit sets off afterwards (the recovery journal, the media upkeep) is timed apart.
        timer.time(0, [&] { b.core->import_timeline(path); });
        timer.time(2, [&] { b.executor.run_all(); });
        // The project began with an empty sequence at the front, so the imported one is read from
        // the back.
        const auto& s = *b.editor.active_tab()->current_project().timeline.sequences->back();
        clips = s.video_tracks->front()->clips->size() + s.audio_tracks->front()->clips->size();
        // Made outside the timed call, so that each direct import starts from the same empty
        // project and only the import is measured.
        document::Document copy = empty_project();
        timer.time(1, [&] { benchmark::DoNotOptimize(interchange::import_timeline(copy, path)); });
    }
    const double ours = timer.mean_ms(0, state);
    const double bare = timer.mean_ms(1, state);
    state.counters["ui_thread_ms"] = ours;
    state.counters["after_edit_work_ms"] = timer.mean_ms(2, state);
    state.counters["import_timeline_ms"] = bare;
    state.counters["ratio"] = ours / bare;
    state.counters["goal_ratio"] = 1.1;
    state.counters["clips"] = static_cast<double>(clips);
}
BENCHMARK(BM_TimelineImportOfTenThousandClips)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks_then_remove(argc, argv, work_folder()); }
