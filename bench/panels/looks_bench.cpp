// The look panel's nine previews of a 192 × 108 still, made afresh as for a new still, beside
// nine copies of the still pixel by pixel.
#include "tavel_app/editor/panels/look_panel.h"

#include <QImage>

#include <benchmark/benchmark.h>

#include "../side_by_side.h"

namespace {

using namespace tavel_app::editor;

// Times two ways of producing nine pictures from one synthetic still, alternating them in every
// iteration so that both meet the same machine load. The figures to compare are the two counters,
// since the benchmark's own time covers both parts together.
QImage test_still() {
    QImage still(192, 108, QImage::Format_ARGB32);
    for (int y = 0; y < still.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(still.scanLine(y));
        // Red reaches 191 and green 214, but x + y reaches 298, so blue wraps: 298 becomes 42.
        for (int x = 0; x < still.width(); ++x) row[x] = qRgba(x, y * 2, (x + y) % 256, 255);
    }
    return still;
}

void BM_NineLookPreviewsOf192x108(benchmark::State& state) {
    const QImage still = test_still();
    bench::SideBySide timer;
    for (auto _ : state) {
        timer.time(0, [&] {
            // A new cache in each pass starts empty, so no preview is left from the pass before.
            panels::LookPreviewCache cache;
            for (uint8_t look = 0; look < 9; ++look) benchmark::DoNotOptimize(cache.preview(1, still, look).bits());
        });
        timer.time(1, [&] {
            for (int copy = 0; copy < 9; ++copy) {
                QImage out(still.size(), QImage::Format_ARGB32);
                for (int y = 0; y < still.height(); ++y) {
                    // Rows are fetched through scanLine because QImage may pad them.
                    const auto* from = reinterpret_cast<const QRgb*>(still.constScanLine(y));
                    auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
                    for (int x = 0; x < still.width(); ++x) to[x] = from[x];
                }
                benchmark::DoNotOptimize(out.bits());
            }
        });
    }
    state.counters["previews_ms"] = timer.mean_ms(0, state);
    state.counters["pixel_copy_ms"] = timer.mean_ms(1, state);
}
BENCHMARK(BM_NineLookPreviewsOf192x108)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
