// The brand logo at 32 px: a size not made before (resampled from the 1024 px master, sharpened),
// and a size already made (a cache lookup), beside QSvgRenderer drawing the logo straight at that
// size. Figures are microseconds per picture; x_direct is the ratio to the straight drawing.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <chrono>
#include <cstdio>

#include "ui/logo/logo.h"

namespace {

constexpr std::uint32_t kSize = 32;
double g_direct_us = 0;

QImage draw_direct(QSvgRenderer& svg) {
    QImage image(static_cast<int>(kSize), static_cast<int>(kSize), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, kSize, kSize));
    return image;
}

template <typename F>
double best_us(F&& work, int rounds) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void report(benchmark::State& state, double us) {
    state.counters["us"] = us;
    state.counters["x_direct"] = us / g_direct_us;
}

void BM_NewSizeFromMaster(benchmark::State& state) {
    // The master is made once per run; a new size costs one resampling pass over it.
    QSvgRenderer svg(ui::logo::builtin_logo_svg());
    const auto master = ui::logo::make_master(svg);
    if (!master) {
        state.SkipWithError(master.error().c_str());
        return;
    }
    for (auto _ : state) {
        auto pixels = ui::logo::resample_master(*master, kSize);
        ui::logo::sharpen(pixels, kSize);
        benchmark::DoNotOptimize(pixels.data());
    }
    report(state, best_us([&] {
               auto pixels = ui::logo::resample_master(*master, kSize);
               ui::logo::sharpen(pixels, kSize);
           }, 5));
}
BENCHMARK(BM_NewSizeFromMaster)->Unit(benchmark::kMicrosecond);

void BM_CachedSize(benchmark::State& state) {
    ui::logo::LogoCache cache(ui::logo::builtin_logo_svg());
    cache.picture(kSize);
    for (auto _ : state)
        benchmark::DoNotOptimize(cache.picture(kSize));
    const double us = best_us([&] { cache.picture(kSize); }, 1000);
    report(state, us);
}
BENCHMARK(BM_CachedSize)->Unit(benchmark::kMicrosecond);

void BM_DirectSvg(benchmark::State& state) {
    QSvgRenderer svg(ui::logo::builtin_logo_svg());
    for (auto _ : state)
        benchmark::DoNotOptimize(draw_direct(svg));
    report(state, g_direct_us);
}
BENCHMARK(BM_DirectSvg)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QSvgRenderer svg(ui::logo::builtin_logo_svg());
    g_direct_us = best_us([&] { draw_direct(svg); }, 200);
    std::printf("baseline: QSvgRenderer drawing the logo straight at %u px: %.1f us\n", kSize, g_direct_us);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
