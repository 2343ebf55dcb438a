// Render set-up beside drawing: building the composition of a 20-track, 2,000-clip sequence with
// effects on every clip, against drawing the same 1080p frame with a fresh compositor (nothing
// cached) and again with a warm one. The goal is building under 2 % of an uncached draw and a
// repeated draw at least ten times faster than the first. ffmpeg decoding an H.264 clip through
// overlay and gblur at 1080p is timed as the outside baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "compositor/cpu/cpu_compositor.h"
#include "tavel_app/document/project.h"
#include "tavel_app/render/setup/compositions.h"

namespace {

namespace doc = tavel_app::document;
namespace setup = tavel_app::render::setup;
using doc::time::Rational;

constexpr uint64_t kStill = 1;
constexpr int kTracks = 20;
constexpr int kClipsPerTrack = 100;
const std::filesystem::path kFolder = ZVP_BENCH_OUTPUT;

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

std::filesystem::path still_picture() {
    std::filesystem::create_directories(kFolder);
    const auto path = kFolder / "still_1080p.png";
    if (!std::filesystem::exists(path)) {
        run("ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=1920x1080 -frames:v 1 '" + path.string() + "'");
    }
    return path;
}

doc::Effect effect(std::string kind, doc::ParamMap params = {}) {
    doc::Effect e;
    e.kind = std::move(kind);
    e.params = std::move(params);
    return e;
}

struct Setup {
    std::shared_ptr<const doc::Project> project;
    std::shared_ptr<tavel_app::media::cache::MediaCache> cache;
    Rational time = Rational::make(1001, 2);
};

const Setup& setup_once() {
    static const Setup s = [] {
        Setup s;
        const auto still = still_picture();
        s.cache = tavel_app::media::cache::MediaCache::create(1ull << 30);
        s.cache->set_paths({{kStill, still}});
        auto project = std::make_shared<doc::Project>();
        doc::MediaItem item;
        item.id = kStill;
        item.kind = doc::MediaKind::image;
        item.width = 1920;
        item.height = 1080;
        project->media = doc::make_shared_list(std::vector<doc::MediaItem>{item});
        doc::Sequence seq = doc::Sequence::make(10, "bench", doc::VideoFormat{1920, 1080, {30, 1}});
        std::vector<doc::Track> tracks;
        for (int t = 0; t < kTracks; ++t) {
            doc::Track track;
            std::vector<doc::Clip> clips;
            for (int c = 0; c < kClipsPerTrack; ++c) {
                doc::Clip clip = doc::Clip::make(static_cast<uint64_t>(t * 1000 + c + 2), doc::ClipSource::media(kStill),
                                                 Rational::integer(c * 10), Rational::integer(10));
                clip.transform.scale = doc::Param::constant(doc::ParamValue::number(100.0 - t * 4));
                clip.effects = doc::make_shared_list(std::vector<doc::Effect>{
                    effect("blur.gaussian"), effect("color.basic"), effect("vignette")});
                clips.push_back(std::move(clip));
            }
            track.clips = doc::make_shared_list(std::move(clips));
            tracks.push_back(std::move(track));
        }
        seq.video_tracks = doc::make_shared_list(std::move(tracks));
        project->sequences = doc::make_shared_list(std::vector<doc::Sequence>{std::move(seq)});
        s.project = std::move(project);
        // The still is decoded on first use; the figures are of later frames.
        setup::build_frame_composition(s.project, *s.project->sequences->front(), s.time, s.cache, 1.0, false);
        return s;
    }();
    return s;
}

setup::Composition build(const Setup& s) {
    return setup::build_frame_composition(s.project, *s.project->sequences->front(), s.time, s.cache, 1.0, false);
}

void BM_BuildFrameComposition(benchmark::State& state) {
    const Setup& s = setup_once();
    for (auto _ : state) {
        benchmark::DoNotOptimize(build(s));
    }
}
BENCHMARK(BM_BuildFrameComposition)->Unit(benchmark::kMicrosecond);

void BM_DrawFrameUncached(benchmark::State& state) {
    const Setup& s = setup_once();
    const setup::Composition comp = build(s);
    for (auto _ : state) {
        compositor::cpu::CpuCompositor compositor;
        benchmark::DoNotOptimize(setup::draw_frame(compositor, comp, s.time.to_seconds()));
    }
}
BENCHMARK(BM_DrawFrameUncached)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawFrameRepeated(benchmark::State& state) {
    const Setup& s = setup_once();
    const setup::Composition comp = build(s);
    compositor::cpu::CpuCompositor compositor;
    setup::draw_frame(compositor, comp, s.time.to_seconds());
    for (auto _ : state) {
        benchmark::DoNotOptimize(setup::draw_frame(compositor, build(s), s.time.to_seconds()));
    }
}
BENCHMARK(BM_DrawFrameRepeated)->Unit(benchmark::kMillisecond);

// ffmpeg decoding 60 frames of 1080p H.264, overlaying the clip on itself and blurring it.
void ffmpeg_baseline() {
    const auto clip = kFolder / "clip_1080p.mp4";
    if (!std::filesystem::exists(clip) &&
        !run("ffmpeg -loglevel error -y -f lavfi -i testsrc2=s=1920x1080:r=30:d=2 -c:v libx264 -pix_fmt yuv420p '" +
             clip.string() + "'")) {
        std::printf("ffmpeg baseline: ffmpeg could not make the clip\n");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool ok = run("ffmpeg -loglevel error -y -i '" + clip.string() +
                        "' -filter_complex '[0:v]split[a][b];[a][b]overlay,gblur=sigma=5' -f null -");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ok) {
        std::printf("ffmpeg baseline: %.2f ms a frame (decode, overlay, gblur, 60 frames of 1080p)\n", ms / 60);
    } else {
        std::printf("ffmpeg baseline: ffmpeg failed\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ffmpeg_baseline();
    std::printf("goals: build under 2%% of the uncached draw; the repeated draw at least 10x faster than the first\n");
    benchmark::Shutdown();
    return 0;
}
