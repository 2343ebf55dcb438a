// The processor compositor on 1080p frames, each figure beside its baseline measured in the same
// run: four layers composited in the modes normal, multiply, screen and soft-light beside a copy
// of as many bytes as the composite reads and writes (and beside ffmpeg's blend filter on the same
// frames); the Gaussian blur at σ 5 and 20 beside a copy of the frame it reads and writes;
// a whole walk of four placed pictures with masks and a matte, and a cache hit, with their peak
// memory. Every figure on one thread and on four (the blur also on all cores). Last, the typical
// frame of three layers with a blur and a colour correction beside an equivalent ffmpeg graph, each
// frame by a fresh compositor: in the storage the process keeps from the frame before, with storage
// recycled from frame to frame as an export does, and (for reference) after the kept storage has
// been given back as after an idle spell, so that every large frame is fresh memory.
#include <benchmark/benchmark.h>
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "compositor/blur/blur.h"
#include "compositor/cpu/cpu_compositor.h"
#include "compositor/frame/compose.h"
#include "compositor/frame/placement.h"
#include "compositor/processor/processor_parts.h"
#include "raster-core/convert/frame_recycling.h"
#include "raster-core/convert/srgb.h"
#include "raster-core/blend/blend.h"
#include "walk_plan.h"

namespace {

using compositor::frame::LinearFrame;
using compositor::frame::SharedFrame;
using raster_core::blend::BlendMode;
using bench::walk::kFrameBytes;
using bench::walk::kHeight;
using bench::walk::kModes;
using bench::walk::kWidth;
using bench::walk::make_frame;
using bench::walk::walk_plan;

// Runs work with at most `threads` threads of the pool (0: all of them).
template <typename Work>
void with_threads(int threads, const Work& work) {
    tbb::task_arena arena(threads > 0 ? threads : tbb::task_arena::automatic);
    arena.execute(work);
}

// memcpy of the floats: on the calling thread, or in one piece per thread of the current arena.
void parallel_copy(float* dst, const float* src, std::size_t floats) {
    const std::size_t pieces = static_cast<std::size_t>(tbb::this_task_arena::max_concurrency());
    if (pieces <= 1) {
        std::memcpy(dst, src, floats * sizeof(float));
        return;
    }
    const std::size_t piece = (floats + pieces - 1) / pieces;
    tbb::parallel_for(std::size_t{0}, pieces, [&](std::size_t i) {
        const std::size_t begin = std::min(floats, i * piece);
        const std::size_t end = std::min(floats, begin + piece);
        std::memcpy(dst + begin, src + begin, (end - begin) * sizeof(float));
    });
}

long status_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line)) {
        if (line.compare(0, n, field) == 0) return std::stol(line.substr(n + 1));
    }
    return 0;
}

// Starts a peak-memory window: the kernel's high-water mark goes back to the current size.
long reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return status_kib("VmRSS:");
}

void report_peak(benchmark::State& state, long start_kib) {
    state.counters["peak_MiB"] = static_cast<double>(status_kib("VmHWM:")) / 1024.0;
    state.counters["peak_over_start_MiB"] = static_cast<double>(status_kib("VmHWM:") - start_kib) / 1024.0;
}

// Four layers composited onto a base: per layer two frames read and one written.
void BM_Composite(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    std::vector<LinearFrame> layers;
    for (std::uint32_t i = 0; i < 4; ++i) layers.push_back(make_frame(10 + i));
    const LinearFrame base = make_frame(3, true);
    for (auto _ : state) {
        state.PauseTiming();
        SharedFrame picture = compositor::frame::share(base);
        state.ResumeTiming();
        with_threads(threads, [&] {
            for (int i = 0; i < 4; ++i) compositor::frame::blend_onto(picture, layers[i], kModes[i]);
        });
        benchmark::DoNotOptimize(picture->pixels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 4 * 3 * kFrameBytes));
}

// The composite's baseline: copies moving as many bytes (1.5 frames read and written per layer).
void BM_CompositeCopy(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const LinearFrame src = make_frame(1);
    LinearFrame dst = LinearFrame::zeroed(kWidth, kHeight, 4);
    const std::size_t floats = src.pixels.size();
    for (auto _ : state) {
        with_threads(threads, [&] {
            for (int i = 0; i < 4; ++i) {
                parallel_copy(dst.pixels.data(), src.pixels.data(), floats);
                parallel_copy(dst.pixels.data(), src.pixels.data(), floats / 2);
            }
        });
        benchmark::DoNotOptimize(dst.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 4 * 3 * kFrameBytes));
}

void BM_Blur(benchmark::State& state) {
    const float sigma = static_cast<float>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const LinearFrame source = make_frame(5);
    LinearFrame frame = source;
    for (auto _ : state) {
        with_threads(threads, [&] { compositor::blur::gaussian_blur(frame, sigma); });
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}

// The blur's baseline: a copy of the same bytes, the frame read and written once.
void BM_BlurCopy(benchmark::State& state) {
    const int copies = 1;
    const int threads = static_cast<int>(state.range(1));
    const LinearFrame src = make_frame(1);
    LinearFrame dst = LinearFrame::zeroed(kWidth, kHeight, 4);
    for (auto _ : state) {
        with_threads(threads, [&] {
            for (int i = 0; i < copies; ++i) parallel_copy(dst.pixels.data(), src.pixels.data(), src.pixels.size());
        });
        benchmark::DoNotOptimize(dst.pixels.data());
        benchmark::ClobberMemory();
    }
}

// A 4K picture placed at half size on a 1080p canvas, unshifted and shifted by a quarter pixel,
// on all cores, beside a copy of the 4K frame it reads (copy_ms).
void BM_PlaceHalfSize(benchmark::State& state) {
    const double shift = static_cast<double>(state.range(0)) / 4.0;
    LinearFrame big = LinearFrame::zeroed(2 * kWidth, 2 * kHeight, 4);
    for (std::size_t i = 0; i < big.pixels.size(); ++i) big.pixels[i] = static_cast<float>((i * 7 + i / 977) % 255) / 255.0f;
    const SharedFrame picture = compositor::frame::share(big);
    LinearFrame copy = LinearFrame::zeroed(2 * kWidth, 2 * kHeight, 4);
    double copy_s = 1e9;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        parallel_copy(copy.pixels.data(), big.pixels.data(), big.pixels.size());
        benchmark::ClobberMemory();
        copy_s = std::min(copy_s, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    for (auto _ : state) {
        const SharedFrame out =
            compositor::frame::transform_into_canvas(picture, kWidth, kHeight, {0.5, 0, 0, 0.5, shift, shift}, 1.0f);
        benchmark::DoNotOptimize(out->pixels.data());
    }
    state.counters["copy_ms"] = copy_s * 1e3;
}
BENCHMARK(BM_PlaceHalfSize)->ArgName("quarter_shift")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

namespace model = compositor::model;

void BM_Walk(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    std::vector<SharedFrame> pictures;
    for (std::uint32_t i = 0; i < 5; ++i) pictures.push_back(compositor::frame::share(make_frame(20 + i)));
    const model::FramePlan plan = walk_plan(pictures);
    const long start = reset_peak();
    for (auto _ : state) {
        compositor::cpu::CpuCompositor c;
        with_threads(threads, [&] { benchmark::DoNotOptimize(c.render(plan)->pixels.data()); });
    }
    report_peak(state, start);
}

void BM_CacheHit(benchmark::State& state) {
    std::vector<SharedFrame> pictures;
    for (std::uint32_t i = 0; i < 5; ++i) pictures.push_back(compositor::frame::share(make_frame(20 + i)));
    const model::FramePlan plan = walk_plan(pictures);
    compositor::cpu::CpuCompositor c;
    const SharedFrame first = c.render(plan);
    const long start = reset_peak();
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.render(plan).get());
    }
    report_peak(state, start);
}

BENCHMARK(BM_Composite)->ArgName("threads")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CompositeCopy)->ArgName("threads")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Blur)->ArgNames({"sigma", "threads"})->ArgsProduct({{5, 20}, {1, 4, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BlurCopy)->ArgNames({"sigma", "threads"})->ArgsProduct({{5, 20}, {1, 4, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Walk)->ArgName("threads")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CacheHit)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Keeps each run's real time per iteration (ms) so the summary can set figures beside baselines.
class Collector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            ms[r.benchmark_name()] = r.GetAdjustedRealTime() * (r.time_unit == benchmark::kMicrosecond ? 1e-3 : 1.0);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ms;
};

void write_gbrp(const std::string& path, const LinearFrame& f) {
    std::ofstream out(path, std::ios::binary);
    std::vector<float> plane(kWidth * kHeight);
    for (int c : {1, 2, 0}) {
        for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = f.pixels[i * 4 + c];
        out.write(reinterpret_cast<const char*>(plane.data()), static_cast<std::streamsize>(plane.size() * 4));
    }
}

// ffmpeg's blend filter on the same frames (as planar float RGB), the four modes chained over 30
// frames; the whole process's time per frame, raw reading included. Negative when it cannot run.
double ffmpeg_ms_per_frame(int threads) {
    const std::string dir = "/tmp/zvp-compositor-bench";
    if (std::system(("mkdir -p " + dir).c_str()) != 0) return -1;
    static bool written = false;
    if (!written) {
        write_gbrp(dir + "/base.raw", make_frame(3, true));
        for (int i = 0; i < 4; ++i) write_gbrp(dir + "/layer" + std::to_string(i) + ".raw", make_frame(10 + i));
        written = true;
    }
    constexpr int kFrames = 30;
    std::string cmd = "ffmpeg -hide_banner -nostats -benchmark";
    const std::string in = " -f rawvideo -pix_fmt gbrpf32le -s 1920x1080 -stream_loop " + std::to_string(kFrames - 1) + " -i ";
    cmd += in + dir + "/base.raw";
    for (int i = 0; i < 4; ++i) cmd += in + dir + "/layer" + std::to_string(i) + ".raw";
    const std::string t = std::to_string(threads);
    cmd += " -filter_complex_threads " + t + " -filter_complex '[1][0]blend=all_mode=normal:threads=" + t +
           "[a];[2][a]blend=all_mode=multiply:threads=" + t + "[b];[3][b]blend=all_mode=screen:threads=" + t +
           "[c];[4][c]blend=all_mode=softlight:threads=" + t + "' -f null - 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return -1;
    char line[512];
    double rtime = -1;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        if (const char* r = std::strstr(line, "rtime=")) rtime = std::atof(r + 6);
    }
    if (pclose(pipe) != 0 || rtime < 0) return -1;
    return rtime * 1000.0 / kFrames;
}


// The typical frame: an opaque 1080p background; a layer drawn at half size with a Gaussian blur of
// sigma 8 on its full-size source; a layer at 50 % opacity with a colour correction, screened on
// top. A fresh compositor with every kernel draws it and it becomes 8-bit bytes.
compositor::model::Composition typical_frame() {
    namespace model = compositor::model;
    namespace fx = compositor::effects;
    using compositor::animation::Vec2;
    static const std::array<SharedFrame, 3> pictures = {compositor::frame::share(make_frame(21, true)),
                                                        compositor::frame::share(make_frame(22)),
                                                        compositor::frame::share(make_frame(23))};
    model::Composition comp;
    comp.width = kWidth;
    comp.height = kHeight;
    comp.background = std::array<double, 4>{0, 0, 0, 1};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        model::Layer layer;
        model::ContentId id{};
        id[0] = static_cast<std::uint8_t>(i + 1);
        layer.source = model::PixelsSource{pictures[i], id};
        layer.anchor = Vec2{kWidth / 2.0, kHeight / 2.0};
        layer.position = Vec2{kWidth / 2.0, kHeight / 2.0};
        comp.layers.push_back(std::move(layer));
    }
    comp.layers[1].scale = Vec2{0.5, 0.5};
    comp.layers[1].effects.push_back(model::LayerEffect{fx::AnimatedBlur{8.0}, 1});
    fx::AnimatedColorCorrect correct;
    correct.exposure = 0.3;
    correct.brightness = 5.0;
    correct.contrast = 20.0;
    correct.saturation = 20.0;
    comp.layers[2].effects.push_back(model::LayerEffect{correct, 1});
    comp.layers[2].opacity = 0.5;
    comp.layers[2].blend = 9;  // screen
    return comp;
}

std::chrono::steady_clock::time_point after_an_idle_spell() {
    return std::chrono::steady_clock::now() + 2 * raster_core::convert::kKeptIdleRelease;
}

double typical_frame_ms(bool idle_before) {
    static const compositor::model::Composition comp = typical_frame();
    if (idle_before) {
        const auto clock = raster_core::convert::set_kept_clock(&after_an_idle_spell);
        raster_core::convert::release_idle_storage();
        raster_core::convert::set_kept_clock(clock);
    }
    std::uint64_t evaluations = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto plan = compositor::model::Composition::resolve_at(comp, 0, 0, evaluations);
    if (!plan) return -1;
    compositor::cpu::CpuCompositor compositor(compositor::processor::processor_parts());
    const SharedFrame frame = compositor.render(*plan);
    benchmark::DoNotOptimize(raster_core::convert::to_bgra8(*frame));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// ffmpeg's 8-bit graph of the same frame on raw BGRA input, all filter threads: the blurred layer
// scaled to half and overlaid on the background, the corrected one screened over it at 50 %.
// Milliseconds a frame from its own -benchmark report; negative when it cannot run.
double ffmpeg_typical_ms() {
    const std::string dir = "/tmp/zvp-compositor-bench";
    if (std::system(("mkdir -p " + dir).c_str()) != 0) return -1;
    static bool written = false;
    if (!written) {
        for (int i = 0; i < 3; ++i) {
            std::ofstream out(dir + "/typical" + std::to_string(i) + ".bgra", std::ios::binary);
            const std::vector<std::uint8_t> bytes = raster_core::convert::to_bgra8(make_frame(21 + i, i == 0));
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        written = true;
    }
    constexpr int kFrames = 30;
    std::string cmd = "ffmpeg -hide_banner -nostats -benchmark";
    const std::string in = " -f rawvideo -pix_fmt bgra -s 1920x1080 -stream_loop " + std::to_string(kFrames - 1) + " -i ";
    for (int i = 0; i < 3; ++i) cmd += in + dir + "/typical" + std::to_string(i) + ".bgra";
    cmd += " -filter_complex '[1]gblur=sigma=8,scale=960:540[s];[0][s]overlay=480:270:format=auto[b];"
           "[2]eq=brightness=0.05:contrast=1.2:saturation=1.2:gamma=1.23[c];"
           "[b]format=gbrp[bb];[c]format=gbrp[cc];[bb][cc]blend=all_mode=screen:all_opacity=0.5' -f null - 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr) return -1;
    char line[512];
    double rtime = -1;
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        if (const char* r = std::strstr(line, "rtime=")) rtime = std::atof(r + 6);
    }
    if (pclose(pipe) != 0 || rtime < 0) return -1;
    return rtime * 1000.0 / kFrames;
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

enum class Storage { kept, recycled, idle };

// Five pairs, ours then ffmpeg's, on all threads; the medians and the range of the pairs' ratios.
// Recycled: the frames' storage is kept from one frame to the next as an export keeps it; idle:
// the process's kept storage is given back before each of our frames.
void compare_typical_frame(Storage storage) {
    std::optional<raster_core::convert::FrameRecycling> kept;
    if (storage == Storage::recycled) kept.emplace(false);
    std::vector<double> ours, theirs, ratios;
    for (int i = 0; i < 5; ++i) {
        const double a = typical_frame_ms(storage == Storage::idle), b = ffmpeg_typical_ms();
        if (a < 0 || b < 0) {
            std::printf("typical frame: %s\n", a < 0 ? "did not resolve" : "ffmpeg could not run");
            return;
        }
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    const char* const how[] = {"", ", storage recycled as an export does", ", kept storage given back first"};
    std::printf("typical 3-layer 1080p frame, all threads, fresh compositor%s, 8-bit out: %.1f ms (%.1f..%.1f) beside "
                "ffmpeg's graph %.1f ms (%.1f..%.1f) = %.2fx (pairs %.2fx..%.2fx)%s\n",
                how[static_cast<int>(storage)], median_of(ours),
                *std::min_element(ours.begin(), ours.end()), *std::max_element(ours.begin(), ours.end()),
                median_of(theirs), *std::min_element(theirs.begin(), theirs.end()),
                *std::max_element(theirs.begin(), theirs.end()), median_of(ours) / median_of(theirs),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                storage == Storage::idle ? " (for reference)" : " [at most 1.5x]");
}
}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    auto& ms = collector.ms;
    const auto get = [&](const std::string& name) { return ms.count(name) ? ms[name] : -1.0; };
    std::printf("\nSummary (ms per 1080p frame; goals in brackets)\n");
    const double c1 = get("BM_Composite/threads:1/real_time"), c4 = get("BM_Composite/threads:4/real_time");
    const double m1 = get("BM_CompositeCopy/threads:1/real_time"), m4 = get("BM_CompositeCopy/threads:4/real_time");
    std::printf("composite 4 layers, 1 thread:  %7.2f  copy %7.2f  = %.2fx copy [at most 3x]\n", c1, m1, c1 / m1);
    std::printf("composite 4 layers, 4 threads: %7.2f  copy %7.2f  = %.2fx copy, %.2fx faster than 1 thread "
                "[2.5x faster, or within 1.5x of the 4-thread copy]\n",
                c4, m4, c4 / m4, c1 / c4);
    for (int sigma : {5, 20}) {
        for (int threads : {1, 4, 0}) {
            const std::string args = "/sigma:" + std::to_string(sigma) + "/threads:" + std::to_string(threads) + "/real_time";
            const double b = get("BM_Blur" + args), m = get("BM_BlurCopy" + args);
            std::printf("blur sigma %2d, %s threads: %7.2f  copy of the frame %6.2f  = %.2fx copy%s\n", sigma,
                        threads == 0 ? "all" : std::to_string(threads).c_str(), b, m, b / m,
                        threads == 1 ? "" : " [within 3x in parallel]");
        }
    }
    std::printf("whole walk, 1 thread: %.2f, 4 threads: %.2f; cache hit %.3f\n", get("BM_Walk/threads:1/real_time"),
                get("BM_Walk/threads:4/real_time"), get("BM_CacheHit/real_time"));
    for (int threads : {1, 4}) {
        if ((threads == 1 ? c1 : c4) < 0) continue;  // the composite was filtered out
        const double f = ffmpeg_ms_per_frame(threads);
        if (f < 0) {
            std::printf("ffmpeg blend, %d thread(s): could not run ffmpeg\n", threads);
        } else {
            std::printf("ffmpeg blend (whole process, raw input), %d thread(s): %7.2f  ours %7.2f\n", threads, f,
                        threads == 1 ? c1 : c4);
        }
    }
    if (std::none_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--no_typical") == 0; })) {
        compare_typical_frame(Storage::kept);
        compare_typical_frame(Storage::recycled);
        compare_typical_frame(Storage::idle);
    }
    benchmark::Shutdown();
    return 0;
}
