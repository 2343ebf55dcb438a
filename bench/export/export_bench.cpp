// The movie export encoding 10 s of 1080p at 25 frames a second with youtube_1080p (H.264 High
// without B-frames at 12 Mbit/s, AAC, fast start), frames from the test source, beside ffmpeg
// encoding the same BGRA frames and sound (dumped from our pipeline) with the same settings.
// "x ffmpeg" is our time divided by ffmpeg's (goal: at most 1.05); peak memory is the process's
// largest resident size after our run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/test_tools/tool_run.h"
#include "tavel_app/export/movie/movie_export.h"
#include "tavel_app/export/pipeline/testing/pattern_source.h"

namespace {

namespace fs = std::filesystem;
using namespace tavel_app;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kW = 1920, kH = 1080, kFrames = 250, kRate = 48'000;
const fs::path kFolder = ZVP_BENCH_EXPORT;

std::vector<float> sine(size_t frames) {
    std::vector<float> wave(frames);
    for (size_t i = 0; i < frames; ++i)
        wave[i] = 0.25f * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / kRate));
    return wave;
}

std::shared_ptr<const document::Document> ten_seconds() {
    auto sequence = document::Sequence::make(1, "Bench", {kW, kH, {25, 1}});
    document::Track track;
    track.id = 2;
    track.clips = document::make_shared_list(std::vector<document::Clip>{document::Clip::make(
        3, document::ClipSource::color({1, 1, 1, 1}), document::time::Rational::integer(0),
        document::time::Rational::integer(10))});
    sequence.video_tracks = document::make_shared_list(std::vector<document::Track>{track});
    auto doc = std::make_shared<document::Document>();
    doc->timeline.sequences = document::make_shared_list(std::vector<document::Sequence>{sequence});
    doc->active = 1;
    return doc;
}

class Quiet : public export_::movie::ExportProgress {
    void progress(float) override {}
    bool cancelled() override { return false; }
};

double ours_seconds() {
    export_::movie::ExportSources sources;
    sources.frames = [](const export_::movie::FrameSourceRequest&) {
        return std::make_shared<export_::pipeline::testing::PatternSource>(kW, kH);
    };
    sources.sound = [](auto&, auto&, uint32_t rate, auto, auto, auto&)
        -> std::expected<audio::core::AudioBuffer, audio::core::AudioError> {
        auto wave = sine(size_t{10} * rate);
        return audio::core::AudioBuffer::make({wave, wave}, rate);
    };
    Quiet quiet;
    fs::path target = kFolder / "ours.mp4";
    auto start = Clock::now();
    auto done = export_::movie::export_movie(
        ten_seconds(), {{}, target.string(), export_::presets::export_choice_by_id("youtube_1080p"), false}, quiet,
        sources);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!done) {
        std::fprintf(stderr, "bench_export: the export failed: %s\n", done.error().reason.c_str());
        std::exit(1);
    }
    return seconds;
}

// The same frames and sound as files for ffmpeg.
void dump_inputs() {
    fs::create_directories(kFolder);
    std::ofstream frames(kFolder / "frames.bgra", std::ios::binary);
    for (uint32_t i = 0; i < kFrames; ++i) {
        auto frame = export_::pipeline::testing::pattern_frame(kW, kH, i);
        frames.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    }
    auto wave = sine(size_t{10} * kRate);
    std::ofstream sound(kFolder / "sound.f32", std::ios::binary);
    for (float s : wave) {
        sound.write(reinterpret_cast<const char*>(&s), 4);
        sound.write(reinterpret_cast<const char*>(&s), 4);
    }
}

double ffmpeg_seconds() {
    auto start = Clock::now();
    auto run = platform::test_tools::run_tool(
        {"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s", "1920x1080",
         "-r", "25", "-i", (kFolder / "frames.bgra").string(), "-f", "f32le", "-ar", "48000", "-ac", "2", "-i",
         (kFolder / "sound.f32").string(), "-c:v", "libx264", "-preset", "medium", "-profile:v", "high", "-bf", "0",
         "-b:v", "12M", "-pix_fmt", "yuv420p", "-vf", "scale=out_color_matrix=bt709:out_range=tv",
         "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-c:a", "aac", "-b:a", "192k",
         "-movflags", "+faststart", (kFolder / "ffmpeg.mp4").string()});
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!run.ok()) {
        std::fprintf(stderr, "bench_export: %s\n", run.output.c_str());
        std::exit(1);
    }
    return seconds;
}

void BM_EncodeOnly(benchmark::State& state) {
    dump_inputs();
    double baseline = ffmpeg_seconds();
    double ours = 0;
    for (auto _ : state) {
        ours = ours_seconds();
        state.SetIterationTime(ours);
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["ffmpeg_s"] = baseline;
    state.counters["ours_s"] = ours;
    state.counters["x ffmpeg"] = ours / baseline;
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    fs::remove(kFolder / "frames.bgra");
}
BENCHMARK(BM_EncodeOnly)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
