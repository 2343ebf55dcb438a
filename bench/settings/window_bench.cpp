// The settings window: from asking for it to its first paint on General, beside the first paint of
// a bare widget of the same size. Figures are milliseconds; x_bare is the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "../bare_paint.h"
#include "../side_by_side.h"
#include "shell/app/app_info.h"
#include "shell/settings/settings.h"

namespace {

using namespace shell::settings;

class Effects : public shell::prefs::PreferenceEffects {
public:
    std::uint8_t system_language() override { return 0; }
    void set_language(std::uint8_t) override {}
    void apply_appearance(shell::prefs::Appearance) override {}
    void set_advanced(bool) override {}
    void recompute_reduced_motion(bool) override {}
    void redraw_all() override {}
};

using bench::settle;

void BM_WindowToFirstPaint(benchmark::State& state) {
    // Static, because the captureless lambdas below use the effects and the holder, and the
    // installed services keep those lambdas after this function returns.
    static Effects effects;
    static shell::prefs::PreferencesHolder holder([](const shell::prefs::Preferences&) {});
    // The holder outlives one call of this function, so each call puts default preferences back.
    holder.install({});
    SettingsServices s;
    s.preferences = [] { return &holder; };
    s.effects = &effects;
    s.offers_document_rows = [] { return true; };
    s.editor_pages = [] { return std::vector<shell::controls::ExtraPage>{shell::controls::editing_page()}; };
    s.editor_rows = [](const SettingsPage& page) { return shell::controls::settings_rows(page, holder, effects); };
    install_settings(std::move(s));
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.time(0, [&] {
            open_settings_window();
            settle();
            // Grabbing renders the window into a pixmap, so a full paint is inside the timed part.
            benchmark::DoNotOptimize(settings_window()->grab());
        });
        // Deleted outside the timing, so that the next pass builds the window again instead of
        // showing an existing one.
        delete settings_window();
        settle();
        // The ratio compares equal areas, so this size has to follow the settings window's own.
        timing.time(1, [] { bench::paint_bare_widget(760, 540); });
    }
    state.counters["ms"] = timing.mean_ms(0, state);
    state.counters["bare_ms"] = timing.mean_ms(1, state);
    state.counters["x_bare"] = timing.mean_ms(0, state) / timing.mean_ms(1, state);
}
BENCHMARK(BM_WindowToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

// Written out instead of BENCHMARK_MAIN because a QApplication must exist before the benchmark
// creates widgets. Qt takes its own options out of argc and argv first, then the benchmark library
// reads what remains.
int main(int argc, char** argv) {
    shell::set_app(shell::zorvik_app_info());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
