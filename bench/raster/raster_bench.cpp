// Per-pixel work on a 1080p four-channel float frame: a 33-point cube, the Gaussian blur (exact
// kernel and three boxes) and every blend mode, each on the calling thread and split into rows on
// oneTBB. Every figure is in megapixels per second, printed beside a plain copy of the same frame
// (the memory-bandwidth baseline: one frame read and one written per pass).
#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "color-core/lut/cube_lut.h"
#include "raster-core/blend/blend.h"
#include "raster-core/blend/blur.h"
#include "raster-core/frame/linear_frame.h"

namespace {

using raster_core::frame::LinearFrame;

constexpr std::uint64_t kWidth = 1920;
constexpr std::uint64_t kHeight = 1080;
constexpr double kMegapixels = static_cast<double>(kWidth * kHeight) / 1e6;

double g_copy_mpix = 0.0;  // measured once in main

LinearFrame make_frame(std::uint32_t seed) {
    LinearFrame f = LinearFrame::zeroed(kWidth, kHeight, 4);
    for (std::uint64_t y = 0; y < kHeight; ++y) {
        for (std::uint64_t x = 0; x < kWidth; ++x) {
            float* p = f.pixels.data() + f.index(x, y);
            const float a = raster_core::blend::hash01(static_cast<int>(x), static_cast<int>(y), seed);
            p[3] = a < 0.05f ? 0.0f : a;
            p[0] = p[3] * static_cast<float>(x) / kWidth;
            p[1] = p[3] * static_cast<float>(y) / kHeight;
            p[2] = p[3] * 0.5f;
        }
    }
    return f;
}

// Runs row(y) for every row, on this thread or split over the pool.
template <typename Row>
void for_rows(bool parallel, std::uint64_t rows, const Row& row) {
    if (!parallel) {
        for (std::uint64_t y = 0; y < rows; ++y) {
            row(y);
        }
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, rows),
                      [&](const tbb::blocked_range<std::uint64_t>& r) {
                          for (std::uint64_t y = r.begin(); y < r.end(); ++y) {
                              row(y);
                          }
                      });
}

void report(benchmark::State& state) {
    state.counters["Mpix/s"] = benchmark::Counter(kMegapixels, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["copy_Mpix/s"] = g_copy_mpix;
}

void BM_Copy(benchmark::State& state) {
    const LinearFrame src = make_frame(1);
    LinearFrame dst = LinearFrame::zeroed(kWidth, kHeight, 4);
    for (auto _ : state) {
        std::copy(src.pixels.begin(), src.pixels.end(), dst.pixels.begin());
        benchmark::DoNotOptimize(dst.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * src.pixels.size() * sizeof(float)));
    report(state);
}

std::string cube33() {
    std::string text = "LUT_3D_SIZE 33\n";
    char line[96];
    for (int b = 0; b < 33; ++b) {
        for (int g = 0; g < 33; ++g) {
            for (int r = 0; r < 33; ++r) {
                const float fr = r / 32.0f, fg = g / 32.0f, fb = b / 32.0f;
                std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", std::sqrt(fr) * 0.9f + 0.05f * fb,
                              fg * fg * 0.8f + 0.1f * fr, 0.5f + 0.4f * std::sin(3.0f * fb));
                text += line;
            }
        }
    }
    return text;
}

void BM_Cube33(benchmark::State& state) {
    const bool parallel = state.range(0) != 0;
    const auto lut = color_core::lut::parse_cube_lut(cube33());
    if (!lut) {
        state.SkipWithError("the cube did not parse");
        return;
    }
    const LinearFrame src = make_frame(2);
    LinearFrame dst = src;
    for (auto _ : state) {
        for_rows(parallel, kHeight, [&](std::uint64_t y) {
            const float* in = src.pixels.data() + src.index(0, y);
            float* out = dst.pixels.data() + dst.index(0, y);
            for (std::uint64_t x = 0; x < kWidth; ++x, in += 4, out += 4) {
                const color_core::lut::Rgb c = lut->apply({in[0], in[1], in[2]});
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
            }
        });
        benchmark::DoNotOptimize(dst.pixels.data());
    }
    report(state);
}

// The separable passes of the blur, with every row pass and transpose split over rows when
// parallel; the same passes and order as the library's own (single-threaded) blur.
template <typename RowPass>
void separable(bool parallel, LinearFrame& frame, LinearFrame& scratch, const RowPass& pass) {
    const auto rows = [&](LinearFrame& f) {
        const std::size_t len = static_cast<std::size_t>(f.width * 4);
        for_rows(parallel, f.height, [&](std::uint64_t y) {
            thread_local std::vector<float> input;
            input.assign(f.pixels.begin() + static_cast<std::ptrdiff_t>(y * len),
                         f.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * len));
            pass(std::span<const float>(input), std::span<float>(f.pixels.data() + y * len, len));
        });
    };
    const auto transpose = [&](const LinearFrame& from, LinearFrame& to) {
        to.width = from.height;
        to.height = from.width;
        to.pixels.resize(from.pixels.size());
        for_rows(parallel, to.height, [&](std::uint64_t y) {
            float* dst = to.pixels.data() + to.index(0, y);
            for (std::uint64_t x = 0; x < to.width; ++x, dst += 4) {
                std::copy_n(from.pixels.data() + from.index(y, x), 4, dst);
            }
        });
    };
    rows(frame);
    transpose(frame, scratch);
    rows(scratch);
    transpose(scratch, frame);
}

void blur(bool parallel, LinearFrame& frame, LinearFrame& scratch, float sigma) {
    using namespace raster_core::blend;
    if (sigma <= 8.0f) {
        const std::vector<float> kernel = gaussian_kernel(sigma);
        separable(parallel, frame, scratch,
                  [&](std::span<const float> in, std::span<float> out) { convolve_row(in, out, 4, kernel); });
        return;
    }
    // The three boxes along each row, then the three down each column.
    const std::array<std::uint32_t, 3> radii = gaussian_box_radii(sigma);
    separable(parallel, frame, scratch, [&](std::span<const float> in, std::span<float> out) {
        thread_local std::vector<float> between;
        box_row(in, out, 4, radii[0]);
        for (std::size_t k = 1; k < radii.size(); ++k) {
            between.assign(out.begin(), out.end());
            box_row(between, out, 4, radii[k]);
        }
    });
}

void BM_GaussianBlur(benchmark::State& state) {
    const bool parallel = state.range(1) != 0;
    const float sigma = static_cast<float>(state.range(0));
    LinearFrame frame = make_frame(3);
    LinearFrame scratch;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (parallel) {
            blur(true, frame, scratch, sigma);
        } else {
            raster_core::blend::gaussian_blur(frame, sigma);
        }
        benchmark::DoNotOptimize(frame.pixels.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state);
    // Time over one copy of the frame on one thread (the processor blur's own goal, 3 in
    // parallel, is printed by bench/compositor).
    state.counters["x_copy"] = seconds / static_cast<double>(state.iterations()) / (kMegapixels / g_copy_mpix);
}

void BM_Blend(benchmark::State& state) {
    const auto mode = raster_core::blend::BlendMode::ALL[static_cast<std::size_t>(state.range(0))];
    const bool parallel = state.range(1) != 0;
    const LinearFrame layer = make_frame(4);
    const LinearFrame base = make_frame(5);
    LinearFrame picture = base;
    LinearFrame copied = LinearFrame::zeroed(kWidth, kHeight, 4);
    state.SetLabel(std::string(mode.name()));
    double seconds = 0.0;
    double copy_seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for_rows(parallel, kHeight, [&](std::uint64_t y) {
            const std::size_t len = kWidth * 4;
            raster_core::blend::composite_row(mode, std::span<float>(picture.pixels.data() + y * len, len),
                                              std::span<const float>(layer.pixels.data() + y * len, len),
                                              static_cast<std::int32_t>(y));
        });
        benchmark::DoNotOptimize(picture.pixels.data());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The baseline beside every pass, on the same thread: a load that comes and goes on a
        // shared machine then weighs on both alike.
        state.PauseTiming();
        const auto copy_start = std::chrono::steady_clock::now();
        std::copy(layer.pixels.begin(), layer.pixels.end(), copied.pixels.begin());
        benchmark::DoNotOptimize(copied.pixels.data());
        benchmark::ClobberMemory();
        copy_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - copy_start).count();
        state.ResumeTiming();
    }
    report(state);
    // Time over a copy of the frame on one thread, measured between the passes: the goal is at
    // most 3 on one thread.
    state.counters["x_copy"] = seconds / copy_seconds;
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cube33)->ArgName("parallel")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianBlur)
    ->ArgNames({"sigma", "parallel"})
    ->ArgsProduct({{5, 20}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Blend)
    ->ArgNames({"mode", "parallel"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 27, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2)
    ->UseRealTime();

// The copy baseline, best of several passes, so every line can show it beside its own figure.
double measure_copy() {
    const LinearFrame src = make_frame(1);
    LinearFrame dst = LinearFrame::zeroed(kWidth, kHeight, 4);
    double best = 1e30;
    for (int i = 0; i < 20; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::copy(src.pixels.begin(), src.pixels.end(), dst.pixels.begin());
        benchmark::DoNotOptimize(dst.pixels.data());
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return kMegapixels / best;
}

// The parallel blur must give the library's result, or its figure means nothing.
bool parallel_blur_matches() {
    for (const float sigma : {5.0f, 20.0f}) {
        LinearFrame a = make_frame(6);
        LinearFrame b = a;
        LinearFrame scratch;
        raster_core::blend::gaussian_blur(a, sigma);
        blur(true, b, scratch, sigma);
        if (a.pixels != b.pixels) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!parallel_blur_matches()) {
        std::fprintf(stderr, "the parallel blur differs from the library's blur\n");
        return 1;
    }
    g_copy_mpix = measure_copy();
    std::printf(
        "baseline: plain copy of a %llux%llu RGBA float frame: %.0f Mpix/s (%.2f GB/s read + %.2f GB/s "
        "written)\n",
        static_cast<unsigned long long>(kWidth), static_cast<unsigned long long>(kHeight), g_copy_mpix,
        g_copy_mpix * 16e6 / 1e9, g_copy_mpix * 16e6 / 1e9);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
