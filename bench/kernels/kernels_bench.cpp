// Every effect kind's processor kernel on a 1080p premultiplied float frame, on one thread, on
// four and on the whole pool, beside a memcpy of the same frame (the memory-bandwidth baseline);
// the costly kinds on the whole pool also beside the frame copied in parallel rows on the whole
// pool and the goal of a frame at 60 Hz (16 ms).
// At the end, the Gaussian blur at sigma 20 beside `ffmpeg -vf gblur=sigma=20` on the same
// gbrpf32le frame with the same thread count, when ffmpeg is on the PATH and --no_gblur is not
// given (it writes a 332 MB file in the working folder for ffmpeg to read).
#include <benchmark/benchmark.h>
#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "color-core/lut/cube_lut.h"
#include "compositor/kernels/core/kernel_math.h"
#include "compositor/kernels/dispatch/kernel_table.h"

namespace {

using namespace compositor::effects;
using compositor::cpu::EffectContext;
using raster_core::frame::LinearFrame;

constexpr std::uint64_t kWidth = 1920;
constexpr std::uint64_t kHeight = 1080;

const LinearFrame& frame_1080p() {
    static const LinearFrame f = [] {
        LinearFrame g = LinearFrame::zeroed(kWidth, kHeight, 4);
        for (std::uint64_t y = 0; y < kHeight; ++y) {
            for (std::uint64_t x = 0; x < kWidth; ++x) {
                float* p = g.pixels.data() + g.index(x, y);
                const float a = compositor::kernels::core::hash01(static_cast<int>(x), static_cast<int>(y), 5);
                p[3] = a < 0.05f ? 0.0f : a;
                p[0] = p[3] * static_cast<float>(x) / kWidth;
                p[1] = p[3] * static_cast<float>(y) / kHeight;
                p[2] = p[3] * 0.5f;
            }
        }
        return g;
    }();
    return f;
}

// A 33 x 33 x 33 table that bends every channel, the size grading tables usually come in.
LutSettings graded_lut() {
    constexpr int kSize = 33;
    std::string text = "LUT_3D_SIZE 33\n";
    char line[96];
    for (int b = 0; b < kSize; ++b) {
        for (int g = 0; g < kSize; ++g) {
            for (int r = 0; r < kSize; ++r) {
                const double fr = r / 32.0, fg = g / 32.0, fb = b / 32.0;
                std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", std::pow(fr, 0.8) * 0.9 + 0.05 * fb,
                              std::pow(fg, 1.1), 0.1 + 0.8 * std::sqrt(fb) + 0.05 * fr);
                text += line;
            }
        }
    }
    auto parsed = color_core::lut::parse_cube_lut(std::string_view(text));
    if (!parsed) {
        std::fprintf(stderr, "the bench's 33^3 table did not parse\n");
        std::exit(1);
    }
    LutSettings s;
    s.id = compositor::effects::ContentId{};
    s.id[0] = 33;
    s.amount = 1;
    s.table = std::make_shared<const color_core::lut::CubeLut>(std::move(*parsed));
    return s;
}

// Settings of typical strength for a 1080p picture, in kind order.
const std::vector<EffectOp>& effects_of_every_kind() {
    static const std::vector<EffectOp> ops = {
        BlurSettings{.radius = 8},
        DirectionalBlurSettings{.angle = 30, .length = 20},
        ColorCorrectSettings{.exposure = 0.5f, .contrast = 20, .saturation = 10, .hue = 30, .gamma = 1.2f},
        LevelsSettings{.input_black = 0.1f, .input_white = 0.9f, .gamma = 1.2f},
        CurvesSettings{.master = {{0, 0.1f}, {0.5f, 0.6f}, {1, 1}}, .red = {}, .green = {}, .blue = {}},
        DropShadowSettings{
            .color = {0, 0, 0, 1}, .opacity = 0.7f, .direction = 135, .distance = 10, .softness = 10},
        GlowSettings{.threshold = 0.5f, .radius = 8, .intensity = 1, .color = {}},
        SharpenSettings{.amount = 1, .radius = 2},
        ChromaKeySettings{.key = {0.1f, 0.8f, 0.2f}, .tolerance = 0.3f, .softness = 0.2f, .spill = 0.5f},
        graded_lut(),
        FillSettings{.color = {0.5f, 0, 0, 1}, .opacity = 0.5f},
        MosaicSettings{.size = 16},
        PosterizeSettings{.levels = 6},
        FindEdgesSettings{.amount = 5},
        NoiseSettings{.amount = 0.3f, .color = true, .seed = 1},
        BlackWhiteSettings{.amount = 1},
        SepiaSettings{.amount = 1},
        InvertSettings{.amount = 1},
        ColorizeSettings{.hue = 200, .amount = 0.8f},
        LumaKeySettings{.threshold = 0.3f, .softness = 0.1f},
        TwirlSettings{.angle = 180, .radius = 400, .center = {960, 540}},
        BulgeSettings{.amount = 0.6f, .radius = 400, .center = {960, 540}},
        MirrorSettings{.center = {960, 540}, .angle = 30},
        VignetteSettings{.amount = 0.8f, .size = 1},
        LetterboxSettings{.height = 0.12f},
        BlurAreaSettings{.center = {960, 540}, .size = {600, 400}, .block = 20},
        ToneSettings{.highlights = 0.3f, .shadows = 0.2f, .vibrance = 0.3f},
        RadialBlurSettings{.amount = 0.5f, .center = {960, 540}, .zoom = true},
        BoxBlurSettings{.radius = 10},
        ToneMapSettings{.colors = {{0, 0, 0.3f}, {0.9f, 0.5f, 0.2f}, {1, 1, 0.9f}}, .amount = 1},
        PhotoFilterSettings{.color = {1, 0.6f, 0.2f}, .density = 0.5f},
        MotionTileSettings{.width = 3, .height = 3, .mirror = true},
        OutlineSettings{.color = {1, 1, 1, 1}, .width = 4},
        WaveWarpSettings{.height = 10, .width = 80, .direction = 30},
        TurbulenceSettings{.amount = 10, .size = 40, .evolution = 0.5f, .seed = 2},
        OffsetSettings{.shift = {1200, 700}},
        CornerPinSettings{.corners = {{{100, 50}, {1800, 0}, {0, 1080}, {1920, 1000}}}},
        PuppetSettings{.pins = {{400, 300, 420, 320}, {1500, 800, 1450, 780}, {960, 540, 960, 540}}},
        RepositionSettings{
            .anchor = {960, 540}, .position = {1000, 560}, .scale = 1.1f, .rotation = 5, .opacity = 1},
        Paint{.look = PaintNoise{.size = 50, .contrast = 1, .octaves = 4, .seed = 3}},
        ParticlesSettings{.rate = 200,
                          .life = 3,
                          .producer = {960, 900},
                          .velocity = 300,
                          .spread = 40,
                          .gravity = 50,
                          .size = 12,
                          .color = {1, 0.8f, 0.2f, 1},
                          .end_color = {1, 0, 0, 0.5f},
                          .time = 5},
        TimecodeSettings{
            .size = 60, .position = {960, 980}, .color = {1, 1, 1, 1}, .fps = 25, .time = 3661.5},
        LensFlareSettings{.center = {400, 300}, .brightness = 1.5f, .color = {1, 0.9f, 0.7f}},
        ChokerSettings{.amount = -4},
        BevelSettings{.thickness = 6, .angle = 45, .intensity = 0.8f},
        MedianSettings{.radius = 2},
        DenoiseSettings{.amount = 0.5f},
        TimingSettings{},
        Wipe{.shape = WipeRadial{.completion = 0.4f, .start = 0, .center = {960, 540}}},
    };
    return ops;
}

// Thread count 0 means the whole pool.
std::unique_ptr<tbb::global_control> limit_threads(std::int64_t threads) {
    if (threads <= 0) return nullptr;
    return std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism,
                                                 static_cast<std::size_t>(threads));
}

double g_copy_ms = 0.0;  // measured once in main

void BM_Kernel(benchmark::State& state) {
    const EffectOp& op = effects_of_every_kind()[static_cast<std::size_t>(state.range(0))];
    const auto limit = limit_threads(state.range(1));
    const auto& kernel = compositor::cpu::effect_kernel_of(compositor::kernels::dispatch::processor_kernels(), op);
    LinearFrame picture = frame_1080p();
    double ms = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(picture.pixels.data(), frame_1080p().pixels.data(), picture.pixels.size() * sizeof(float));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        kernel.apply(op, picture, EffectContext{});
        benchmark::DoNotOptimize(picture.pixels.data());
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // Time over one memcpy of the frame on one thread.
    if (g_copy_ms > 0) state.counters["x_copy"] = ms / static_cast<double>(state.iterations()) / g_copy_ms;
    state.SetLabel(std::string(op.kind_name()));
}

// The memcpy baseline, best of several, for the counters of every line.
double measure_copy_ms() {
    const LinearFrame& src = frame_1080p();
    std::vector<float> dst(src.pixels.size());
    double best = 1e300;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(dst.data(), src.pixels.data(), dst.size() * sizeof(float));
        benchmark::DoNotOptimize(dst.data());
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void BM_FrameCopy(benchmark::State& state) {
    const LinearFrame& src = frame_1080p();
    std::vector<float> dst(src.pixels.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.pixels.data(), dst.size() * sizeof(float));
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetLabel("memcpy of the frame (baseline)");
}

// A row-parallel loop of pure arithmetic over the frame's pixels, with nothing shared and nothing
// to wait on: its speed-up from one thread to four is what this machine gives at best, the
// ceiling beside which the kinds' speed-ups are read.
void BM_ParallelCeiling(benchmark::State& state) {
    const auto limit = limit_threads(state.range(0));
    std::vector<float> out(kWidth * kHeight);
    for (auto _ : state) {
        compositor::frame::for_rows(kHeight, [&](std::uint64_t y) {
            for (std::uint64_t x = 0; x < kWidth; ++x) {
                float v = 0;
                for (int k = 0; k < 8; ++k) v += std::sin(static_cast<float>(x) * 0.001f * static_cast<float>(k) + static_cast<float>(y));
                out[y * kWidth + x] = v;
            }
        });
        benchmark::DoNotOptimize(out.data());
    }
}

// The frame copied by rows in parallel into storage that is already mapped: the speed-up from
// one thread to four that memory gives a kind that only moves its pixels once.
void BM_ParallelCopy(benchmark::State& state) {
    const auto limit = limit_threads(state.range(0));
    const LinearFrame& src = frame_1080p();
    std::vector<float> dst(src.pixels.size());
    const std::size_t stride = kWidth * 4;
    for (auto _ : state) {
        compositor::frame::for_rows(kHeight, [&](std::uint64_t y) {
            std::memcpy(dst.data() + y * stride, src.pixels.data() + y * stride, stride * sizeof(float));
        });
        benchmark::DoNotOptimize(dst.data());
    }
}

void kind_args(benchmark::internal::Benchmark* b) {
    for (std::int64_t kind = 0; kind < static_cast<std::int64_t>(kEffectKindCount); ++kind)
        for (std::int64_t threads : {1, 4, 0}) b->Args({kind, threads});
}

BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParallelCeiling)->ArgName("threads")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParallelCopy)->ArgName("threads")->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
// A fixed count: the restoring copy is left out of the time, so a kernel that does nothing would
// otherwise be repeated until its own few nanoseconds added up to the minimum time.
BENCHMARK(BM_Kernel)->ArgNames({"kind", "threads"})->Apply(kind_args)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();


// The directional blur's lines for the summary, one per length.
std::vector<std::string> g_directional_lines;

template <typename... Args>
std::string format_line(const char* format, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// Directional blur at lengths 20, 115 and 1000 and at angles along, near and off the axes, on all
// threads beside a box blur of the same reach (radius L / 2) and beside the frame copied in
// parallel rows. Goal: at most 3x the box blur and 8x the copy. The blur is the exact sum of its
// samples. Near an axis its kernel's rows are a few runs of weights on one parabola, added from
// running sums at a cost that does not grow with the length; off the axes (30 and 45 degrees) a
// short line adds the 2 to 3 taps a column its samples put on each pixel's neighbours, and a long
// one sums its kernel through Fourier transforms in double precision, whose cost is set by the
// frame and the line's reach (five transforms of the frame grown by the reach, two channels each).
void BM_DirectionalBlurLength(benchmark::State& state) {
    const float length = static_cast<float>(state.range(0));
    const float angle = static_cast<float>(state.range(1)) / 100.0f;
    const EffectOp blur = DirectionalBlurSettings{.angle = angle, .length = length};
    const EffectOp box = BoxBlurSettings{.radius = length / 2};
    const auto& kernels = compositor::kernels::dispatch::processor_kernels();
    LinearFrame picture = frame_1080p();
    const auto time = [&](const EffectOp& op) {
        std::memcpy(picture.pixels.data(), frame_1080p().pixels.data(), picture.pixels.size() * sizeof(float));
        const auto start = std::chrono::steady_clock::now();
        compositor::cpu::effect_kernel_of(kernels, op).apply(op, picture, EffectContext{});
        benchmark::DoNotOptimize(picture.pixels.data());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<float> dst(picture.pixels.size());
    const std::size_t stride = kWidth * 4;
    const auto copy = [&] {
        const auto start = std::chrono::steady_clock::now();
        compositor::frame::for_rows(kHeight, [&](std::uint64_t y) {
            std::memcpy(dst.data() + y * stride, frame_1080p().pixels.data() + y * stride, stride * sizeof(float));
        });
        benchmark::DoNotOptimize(dst.data());
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> blurs, boxes, copies;
    for (auto _ : state) {
        blurs.push_back(time(blur));
        boxes.push_back(time(box));
        copies.push_back(copy());
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["blur_ms"] = median(blurs);
    state.counters["box_ms"] = median(boxes);
    state.counters["copy_ms"] = median(copies);
    state.counters["x_box"] = median(blurs) / median(boxes);
    state.counters["x_parallel_copy"] = median(blurs) / median(copies);
    const auto [blur_lo, blur_hi] = std::minmax_element(blurs.begin(), blurs.end());
    const auto [box_lo, box_hi] = std::minmax_element(boxes.begin(), boxes.end());
    const auto [copy_lo, copy_hi] = std::minmax_element(copies.begin(), copies.end());
    double load[3] = {};
    getloadavg(load, 3);
    g_directional_lines.push_back(format_line(
        "length %4.0f, angle %6.2f: blur %7.2f ms (%.2f-%.2f) %s, box r %3.0f %6.2f ms (%.2f-%.2f), parallel "
        "copy %5.2f ms "
        "(%.2f-%.2f): %5.2fx the box [at most 3x], %5.2fx the copy [at most 8x]; load %.1f",
        static_cast<double>(length), static_cast<double>(angle), median(blurs), *blur_lo, *blur_hi,
        median(blurs) <= 16.0 ? "[goal 16 ms: met]" : "[goal 16 ms: over]",
        static_cast<double>(length / 2), median(boxes), *box_lo, *box_hi, median(copies), *copy_lo, *copy_hi,
        median(blurs) / median(boxes), median(blurs) / median(copies), load[0]));
}
// Angles in hundredths of a degree.
BENCHMARK(BM_DirectionalBlurLength)
    ->ArgNames({"length", "centidegrees"})
    ->ArgsProduct({{20, 115, 1000}, {0, 2, 3000, 4500, 9000, -3000}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Keeps each run's real time per iteration (ms) for the summary of goals after the table.
class Collector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> ms;
};

// Each kind's speed-up from one thread to four, the goal at least 3; the memory-bound kinds'
// one-thread time beside the memcpy, the goal at most 3 times it.
void print_goals(const std::map<std::string, double>& ms) {
    const auto get = [&](const std::string& name) {
        const auto it = ms.find(name);
        return it == ms.end() ? -1.0 : it->second;
    };
    const double copy = get("BM_FrameCopy/real_time");
    std::printf("\nGoals (ms per 1080p frame)\n%-20s %9s %9s %9s %14s\n", "kind", "1 thread", "4 threads", "x faster",
                "1 thread/copy");
    for (std::size_t kind = 0; kind < effects_of_every_kind().size(); ++kind) {
        const std::string base = "BM_Kernel/kind:" + std::to_string(kind) + "/threads:";
        const double t1 = get(base + "1/iterations:8/real_time"), t4 = get(base + "4/iterations:8/real_time");
        if (t1 < 0 || t4 < 0) continue;
        const std::string name(effects_of_every_kind()[kind].kind_name());
        const bool memory_bound =
            name == "fill" || name == "letterbox" || name == "offset" || name == "mosaic" || name == "blur-area";
        std::printf("%-20s %9.2f %9.2f %8.2fx [3x]", name.c_str(), t1, t4, t1 / t4);
        if (memory_bound && copy > 0) std::printf(" %12.2fx [at most 3x]", t1 / copy);
        std::printf("\n");
    }
    if (copy > 0) std::printf("memcpy of the frame: %.2f ms\n", copy);
    const double c1 = get("BM_ParallelCeiling/threads:1/real_time"), c4 = get("BM_ParallelCeiling/threads:4/real_time");
    if (c1 > 0 && c4 > 0) {
        std::printf("pure arithmetic in parallel rows (this machine's ceiling): %.2f ms, %.2f ms: %.2fx faster\n", c1, c4,
                    c1 / c4);
    }
    // The costly kinds on all threads beside one memcpy of the frame on one thread, goal at most
    // 8x; where a kind stays above it, what its per-pixel work is (the count its rules fix).
    const struct {
        const char* kind;
        const char* bound;
    } costly[] = {
        {"particles", "each live particle laid over its own box"},
        {"radial-blur", "32 bilinear samples a pixel, each picture row a step reads blended across once for 32 rows, two pixels a step"},
        {"median", "a selection network over 25 lumas a pixel (its 5 x 5 window), eight pixels a step"},
        {"choker", "two passes of four choices a value, whatever the radius (blocks of 2r + 1, their tails and heads)"},
        {"paint",
         "fractal value noise: octaves x 2 layers x 4 corners a pixel (32 at 4 octaves), each corner hashed once "
         "a row, eight pixels a step"},
        {"denoise", "25 weighted taps a pixel (its 5 x 5 window), eight pixels a step"},
        {"sharpen", "13 row taps and 13 column taps a value (radius 2), the frame read once and written once"},
        {"glow", "49 row taps and 49 column taps a value (radius 8) over a threshold's smooth step, the frame read "
                 "twice and written once, the row pass written and read once"},
        {"turbulence", "two 2-octave fractal noises (32 corners, each hashed once a row) and a bilinear read a pixel, "
                       "eight pixels a step"},
        {"bevel", "an alpha blur, then the sRGB curves' tables both ways a pixel"},
        {"vignette", "the sRGB curves' tables both ways a pixel"},
        {"curves", "sRGB curves both ways a pixel (six powers, in double, eight a step) and three table reads"},
        {"tone", "the sRGB curves' tables both ways a pixel"},
        {"levels", "sRGB curves both ways a pixel (six powers, in double, eight a step) and three table reads"},
        {"lut", "a 33^3 table's tetrahedral read a pixel (twelve gathered corner values), eight pixels a step"},
        {"puppet", "a division and some twenty sums and products a pin and a square root, eight pixels a step, then a bilinear read"},
        {"lens-flare", "two exps (those that give zero left out) and five square roots a pixel, eight pixels a step"},
        {"wave-warp", "a sine and a bilinear read a pixel, eight reads placed a step"},
        {"corner-pin", "a projective division and a bilinear read a pixel, eight pixels a step"},
        {"reposition", "a projective division and a bilinear read a pixel, eight pixels a step"},
        {"mirror", "a bilinear read a pixel, its rows slanted across the source's"},
        {"twirl", "a square root, a sine and a cosine inside the radius, and a bilinear read a pixel"},
        {"bulge", "a square root and a power inside the radius, and a bilinear read a pixel"},
        {"wipe", "a close angle a pixel (radial), the exact arc tangent only near its start and sweeping edge"},
        {"color-correct", "the sRGB curves' tables both ways and, under a gamma, three powers a pixel (in double, eight a step)"},
        {"chroma-key", "sRGB curves both ways a pixel (six powers, in double, eight a step) and a square root"},
        {"posterize", "sRGB curves both ways a pixel (six powers, in double, eight a step) and three roundings"},
        {"noise", "sRGB curves both ways a pixel (six powers, in double, eight a step) and three hashes"},
        {"black-white", "sRGB curves both ways a pixel (six powers, in double, eight a step)"},
        {"sepia", "sRGB curves both ways a pixel (six powers, in double, eight a step)"},
        {"invert", "sRGB curves both ways a pixel (six powers, in double, eight a step)"},
        {"colorize", "sRGB curves both ways a pixel (six powers, in double, eight a step)"},
        {"luma-key", "sRGB curves both ways a pixel (six powers, in double, eight a step)"},
        {"tone-map", "sRGB curves both ways a pixel (six powers, in double, eight a step)"},
        {"photo-filter", "sRGB curves both ways a pixel (six powers, in double, eight a step) and a division"},
    };
    // Beside the frame copied in parallel rows on all threads too, with the goal of a frame at 60 Hz.
    const double rows_copy = get("BM_ParallelCopy/threads:0/real_time");
    if (copy > 0) {
        std::printf("costly kinds on all threads, x one memcpy of the frame on one thread [at most 8x]%s:\n",
                    rows_copy > 0 ? ", x the row-parallel copy on all threads [at most 8x], [goal 16 ms]" : "");
        for (const auto& c : costly) {
            for (std::size_t kind = 0; kind < effects_of_every_kind().size(); ++kind) {
                if (effects_of_every_kind()[kind].kind_name() != c.kind)
                    continue;
                const double all =
                    get("BM_Kernel/kind:" + std::to_string(kind) + "/threads:0/iterations:8/real_time");
                if (all < 0)
                    continue;
                const bool met = all <= 16.0 && all / copy <= 8.0 && (rows_copy <= 0 || all / rows_copy <= 8.0);
                std::printf("  %-12s %8.2f ms %7.2fx", c.kind, all, all / copy);
                if (rows_copy > 0)
                    std::printf(" %7.2fx %s", all / rows_copy, met ? "[met]" : "[over]");
                std::printf("%s%s\n", met ? "" : "  bound: ", met ? "" : c.bound);
            }
        }
    }
    if (!g_directional_lines.empty()) {
        std::printf("directional blur, all threads, median of 5 interleaved runs (range):\n");
        for (const std::string& line : g_directional_lines) std::printf("  %s\n", line.c_str());
    }
    const double m1 = get("BM_ParallelCopy/threads:1/real_time"), m4 = get("BM_ParallelCopy/threads:4/real_time");
    if (m1 > 0 && m4 > 0) {
        std::printf("frame copied in parallel rows (the memory ceiling): %.2f ms, %.2f ms: %.2fx faster\n", m1, m4,
                    m1 / m4);
    }
}

// Milliseconds per frame of the same sigma-20 blur in ffmpeg on the gbrpf32le planes of the
// frame, from its own -benchmark report over ten frames; below 0 when ffmpeg could not run.
double ffmpeg_gblur_ms(unsigned threads) {
    const std::string raw = "bench_kernels_frame.gbrpf32le";
    {
        const LinearFrame& f = frame_1080p();
        std::ofstream out(raw, std::ios::binary);
        std::vector<float> plane(kWidth * kHeight);
        for (int repeat = 0; repeat < 10; ++repeat) {
            for (int c : {1, 2, 0, 3}) {  // gbrp plane order: green, blue, red, alpha
                for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = f.pixels[i * 4 + c];
                out.write(reinterpret_cast<const char*>(plane.data()), static_cast<std::streamsize>(plane.size() * 4));
            }
        }
    }
    const std::string cmd = "ffmpeg -hide_banner -nostdin -benchmark -threads " + std::to_string(threads) +
                            " -filter_threads " + std::to_string(threads) +
                            " -f rawvideo -pix_fmt gbrapf32le -s 1920x1080 -i " + raw +
                            " -vf gblur=sigma=20 -f null - 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    double rtime = -1;
    while (std::fgets(line, sizeof line, pipe)) {
        if (const char* r = std::strstr(line, "rtime=")) rtime = std::atof(r + 6);
    }
    pclose(pipe);
    std::remove(raw.c_str());
    return rtime < 0 ? -1 : rtime * 1000 / 10;
}

double our_gblur_ms(unsigned threads) {
    const auto limit = limit_threads(threads);
    const EffectOp op = BlurSettings{.radius = 20};
    const auto& kernel = compositor::cpu::effect_kernel_of(compositor::kernels::dispatch::processor_kernels(), op);
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        LinearFrame picture = frame_1080p();
        const auto start = std::chrono::steady_clock::now();
        kernel.apply(op, picture, EffectContext{});
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const bool gblur = std::none_of(argv + 1, argv + argc, [](const char* a) { return std::strcmp(a, "--no_gblur") == 0; });
    g_copy_ms = measure_copy_ms();
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    print_goals(collector.ms);
    if (!gblur) return 0;
    const unsigned all = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned threads : {1u, all}) {
        const double ours = our_gblur_ms(threads), theirs = ffmpeg_gblur_ms(threads);
        if (theirs < 0) {
            std::printf("blur sigma 20, %u threads: %.1f ms (ffmpeg did not run)\n", threads, ours);
        } else {
            std::printf("blur sigma 20, %u threads: %.1f ms beside ffmpeg gblur %.1f ms (%.2fx) [at most 2x]\n", threads,
                        ours, theirs, ours / theirs);
        }
    }
    return 0;
}
