// Decoding 300 frames of 1080p H.264 through the program's video decoder, to NV12 and to BGRA,
// beside ffmpeg decoding the same file with its own threads to nothing (`-f null`) and converting
// to BGRA on the way (`-pix_fmt bgra`). Each line prints its time over ffmpeg's. The clip is made
// with ffmpeg on the first run, into the build folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/testing/test_media.h"
#include "common/media_error/media_limits.h"
#include "tavel_app/media/video/video_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace video = tavel_app::media::video;

constexpr int kFrames = 300;

std::filesystem::path clip_path() {
    return std::filesystem::path(ZVP_BENCH_MEDIA) / "h264_1080p_300.mp4";
}

bool run_ffmpeg(const std::vector<std::string>& arguments) {
    return platform::media::testing::run_ffmpeg(arguments).ok();
}

bool make_clip() {
    if (std::filesystem::exists(clip_path())) {
        return true;
    }
    std::filesystem::create_directories(clip_path().parent_path());
    const std::filesystem::path partial = clip_path().string() + ".partial.mp4";
    if (!run_ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30", "-frames:v", std::to_string(kFrames), "-c:v",
                     "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", partial.string()})) {
        return false;
    }
    std::filesystem::rename(partial, clip_path());
    return true;
}

// The best of three runs, in seconds.
template <typename Run>
double best_of_three(const Run& run) {
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        if (!run()) {
            return -1.0;
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

double g_ffmpeg_null = 0.0;
double g_ffmpeg_bgra = 0.0;

// Opens the clip and decodes every frame; the number of frames, or -1 on a failure.
int decode_all(video::VideoOutput output) {
    // Its own threads, as ffmpeg decodes with (the run of an export).
    auto reader = video::open_video_decoder(clip_path(), {std::nullopt, output, 0}, common::media_error::MediaLimits{});
    if (!reader) {
        return -1;
    }
    auto& decoder = const_cast<video::VideoDecoder&>(reader->decoder());
    int frames = 0;
    for (;;) {
        auto frame = decoder.next_frame();
        if (!frame) {
            return -1;
        }
        if (!*frame) {
            return frames;
        }
        benchmark::DoNotOptimize((*frame)->image.planes[0].data->data());
        ++frames;
    }
}

void BM_Decode(benchmark::State& state) {
    const auto output = static_cast<video::VideoOutput>(state.range(0));
    const double baseline = output == video::VideoOutput::Bgra8 ? g_ffmpeg_bgra : g_ffmpeg_null;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const int frames = decode_all(output);
        total += std::chrono::duration<double>(Clock::now() - start).count();
        if (frames != kFrames) {
            state.SkipWithError("the clip did not decode whole");
            return;
        }
    }
    state.SetLabel(output == video::VideoOutput::Bgra8 ? "BGRA beside ffmpeg -pix_fmt bgra -f null"
                                                       : "NV12 beside ffmpeg -f null");
    state.counters["ffmpeg_s"] = baseline;
    state.counters["x_ffmpeg"] = total / static_cast<double>(state.iterations()) / baseline;
    state.counters["frames/s"] =
        benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Decode)
    ->ArgName("output")
    ->Arg(static_cast<int>(video::VideoOutput::Nv12))
    ->Arg(static_cast<int>(video::VideoOutput::Bgra8))
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!make_clip()) {
        std::fprintf(stderr, "ffmpeg could not make the 1080p H.264 clip at %s\n", clip_path().c_str());
        return 1;
    }
    const std::string clip = clip_path().string();
    g_ffmpeg_null = best_of_three([&] { return run_ffmpeg({"-threads", "0", "-i", clip, "-f", "null", "-"}); });
    g_ffmpeg_bgra = best_of_three(
        [&] { return run_ffmpeg({"-threads", "0", "-i", clip, "-pix_fmt", "bgra", "-f", "null", "-"}); });
    if (g_ffmpeg_null <= 0.0 || g_ffmpeg_bgra <= 0.0) {
        std::fprintf(stderr, "ffmpeg could not decode %s\n", clip.c_str());
        return 1;
    }
    std::printf("baseline: ffmpeg -threads 0, %d frames of 1080p H.264 on %u cores: %.3f s to null, %.3f s to BGRA\n",
                kFrames, std::thread::hardware_concurrency(), g_ffmpeg_null, g_ffmpeg_bgra);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
