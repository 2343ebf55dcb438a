// The start screen: its first paint with 20 recent files and their previews, and the refresh after
// one keystroke in its search, each beside the repaint of a bare widget of the same size; and a
// copy of a built-in sample beside cp, and of the project sample beside cp -r. Figures are
// milliseconds; x_bare and x_cp are the ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "../bare_paint.h"
#include "../side_by_side.h"
#include "shell/home/picture.h"
#include "shell/home/samples.h"
#include "shell/home/start_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace shell::home;

// Measures two kinds of work on the start screen, painting it and copying samples out to disk,
// each in turn with a plain baseline. Content answers the screen's questions from memory;
// content_with_files fills it with real files and one encoded picture, and services wraps it for a
// StartScreen. The copy benchmarks take their data from the sample catalogue instead. In each
// benchmark slot 0 of the timer holds the application's work and slot 1 the baseline, and the
// means are read after the loop. The widgets need the QApplication that main creates before any
// benchmark runs.
class Content final : public HomeContent {
  public:
    std::vector<RecentEntry> recent;
    // Encoded PNG bytes, not pixels. The same bytes answer for each path, so twenty previews come
    // from one picture.
    std::vector<std::uint8_t> thumbnail;
    std::uint16_t badge_icon() const override { return 0; }
    std::array<float, 4> accent() const override { return {0.71f, 1, 0.65f, 1}; }
    std::string craft() const override { return "video editing"; }
    std::vector<TaskCard> tasks() const override {
        std::vector<TaskCard> t;
        for (int i = 0; i < 7; ++i) t.push_back({fmt::format("t{}", i), fmt::format("Task {}", i), "A line", "", [] {}, 0});
        return t;
    }
    std::vector<TaskCard> new_project_sizes() const override { return {{"hd", "Widescreen HD", "1920 × 1080", "", [] {}, 0}}; }
    std::function<void()> custom_size() const override { return [] {}; }
    std::optional<std::string> custom_size_detail() const override { return std::nullopt; }
    std::vector<RecentEntry> recent_files() const override { return recent; }
    void remove_recent(const std::string&) override {}
    void clear_recent() override {}
    // True whatever recent holds; it agrees with the list because content_with_files puts twenty
    // entries there.
    bool has_recent() const override { return true; }
    void open_paths(std::vector<RecentEntry>) override {}
    // The path is ignored and no file is read, so disk reads for thumbnails add nothing to the
    // figures.
    std::optional<std::vector<std::uint8_t>> read_thumbnail(const std::string&) const override { return thumbnail; }
    bool can_open(const std::string&) const override { return true; }
    void open_settings() override {}
};

// Writes the same twenty names on each run, so a folder left by an earlier run is overwritten and
// does not grow. Both paint benchmarks use this folder.
std::shared_ptr<Content> content_with_files(const fs::path& dir) {
    auto content = std::make_shared<Content>();
    fs::create_directories(dir);
    for (int i = 0; i < 20; ++i) {
        // Both queries typed by BM_SearchKeystroke, "proj" and "proje", are the beginnings of
        // these names.
        const fs::path p = dir / ("project " + std::to_string(i) + ".ztav");
        // The stream is a temporary, closed at the end of the statement, so the one-byte file is
        // complete before its path is listed.
        std::ofstream(p) << "x";
        content->recent.push_back({p.string(), 0});
    }
    QImage image(480, 300, QImage::Format_ARGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name whose ending could tell it.
    image.save(&buffer, "PNG");
    content->thumbnail.assign(bytes.begin(), bytes.end());
    return content;
}

// The content is shared, not rebuilt: BM_FirstPaint makes a new screen in each iteration from the
// same Content.
StartServices services(std::shared_ptr<Content> content) {
    StartServices s;
    s.content = std::move(content);
    s.app_name = "Zorvik Video Pro";
    s.version = "1.2.1";
    // Answers from memory with only welcomed changed from the defaults, so the result does not
    // hang on the preferences of whoever runs the benchmark.
    s.preferences = [] {
        shell::prefs::Preferences p;
        p.welcomed = true;
        return p;
    };
    return s;
}

using bench::settle;

void BM_FirstPaint(benchmark::State& state) {
    auto content = content_with_files(fs::temp_directory_path() / "zvp-bench-home");
    bench::SideBySide timing;
    for (auto _ : state) {
        timing.time(0, [&] {
            // Built inside the timed call, so construction, layout, drawing and destruction all
            // count; the files and the PNG were made before the loop.
            StartScreen screen(services(content));
            screen.resize(1400, 1600);
            screen.show();
            settle();  // the checks and previews come back and are drawn
            benchmark::DoNotOptimize(screen.grab());
        });
        timing.time(1, [] { bench::paint_bare_widget(1400, 1600); });
    }
    state.counters["ms"] = timing.mean_ms(0, state);
    state.counters["bare_ms"] = timing.mean_ms(1, state);
    // A ratio of the two means: 30 ms against a bare 10 ms gives 3.
    state.counters["x_bare"] = timing.mean_ms(0, state) / timing.mean_ms(1, state);
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SearchKeystroke(benchmark::State& state) {
    auto content = content_with_files(fs::temp_directory_path() / "zvp-bench-home");
    StartScreen screen(services(content));
    screen.resize(1400, 1600);
    screen.show();
    // Lets the first paint's pending work finish here, so it is not charged to the first
    // keystroke.
    settle();
    QWidget bare;
    bare.resize(1400, 1600);
    bare.show();
    bench::SideBySide timing;
    bool odd = false;
    for (auto _ : state) {
        // A line edit signals a change only when the text differs, so the two queries alternate:
        // "proj", "proje", "proj" and so on. One fixed text would measure a refresh only once.
        odd = !odd;
        timing.time(0, [&] {
            screen.search_input()->setText(odd ? "proj" : "proje");
            // repaint draws at once, inside the timed call; update would only queue the drawing
            // for the event loop.
            screen.repaint();
        });
        timing.time(1, [&] { bare.repaint(); });
    }
    state.counters["ms"] = timing.mean_ms(0, state);
    state.counters["bare_ms"] = timing.mean_ms(1, state);
    state.counters["x_bare"] = timing.mean_ms(0, state) / timing.mean_ms(1, state);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_CopySample(benchmark::State& state) {
    // Chosen by position, so the catalogue must hold at least two samples, and reordering it
    // changes what is measured.
    const Sample coast = sample_catalogue()[1];
    const fs::path dir = fs::temp_directory_path() / "zvp-bench-samples";
    const fs::path source = dir / "source.mp4";
    fs::create_directories(dir);
    // Gives cp a file with the same bytes as the built-in sample. The temporary stream closes
    // here, before cp reads the file.
    std::ofstream(source, std::ios::binary)
        .write(reinterpret_cast<const char*>(coast.bytes.data()), static_cast<std::streamsize>(coast.bytes.size()));
    bench::SideBySide timing;
    for (auto _ : state) {
        // Deleting stays outside the timer, and the copy starts without a target folder in each
        // iteration.
        fs::remove_all(dir / "copies");
        timing.time(0, [&] { benchmark::DoNotOptimize(copy_out_sample(coast, dir / "copies")); });
        fs::remove_all(dir / "cp");
        fs::create_directories(dir / "cp");
        const std::string cp = "cp '" + source.string() + "' '" + (dir / "cp" / "Coast.mp4").string() + "'";
        // This time includes starting a shell and the cp process, not just moving the bytes.
        timing.time(1, [&] { benchmark::DoNotOptimize(std::system(cp.c_str())); });
    }
    state.counters["ms"] = timing.mean_ms(0, state);
    state.counters["cp_ms"] = timing.mean_ms(1, state);
    state.counters["x_cp"] = timing.mean_ms(0, state) / timing.mean_ms(1, state);
}
BENCHMARK(BM_CopySample)->Unit(benchmark::kMillisecond)->Iterations(20);

// The project sample: its .ztav and six media files into a folder of their own, beside cp -r of
// the same folder.
void BM_CopyTripSample(benchmark::State& state) {
    const std::vector<Sample> samples = sample_catalogue();
    const auto trip = std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return s.key == "trip"; });
    // Returns before the loop, since trip could not be dereferenced below.
    if (trip == samples.end()) {
        state.SkipWithError("no trip sample in this build");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / "zvp-bench-trip";
    // Clears what an interrupted run left behind; the removal at the end is reached only by a run
    // that finishes.
    fs::remove_all(dir);
    const auto source = copy_out_sample(*trip, dir / "source");
    if (!source) {
        state.SkipWithError(source.error().c_str());
        return;
    }
    // The copied-out path names a file, so its parent is the folder to copy. The target folder
    // must not exist yet: cp -r would then put the source inside it instead of creating it as the
    // copy.
    const std::string cp = "cp -r '" + source->parent_path().string() + "' '" + (dir / "cp" / "A day outdoors").string() + "'";
    bench::SideBySide timing;
    for (auto _ : state) {
        fs::remove_all(dir / "copies");
        timing.time(0, [&] { benchmark::DoNotOptimize(copy_out_sample(*trip, dir / "copies")); });
        // Removes the last copy and recreates only its parent, which keeps the target name free
        // for cp -r.
        fs::remove_all(dir / "cp");
        fs::create_directories(dir / "cp");
        timing.time(1, [&] { benchmark::DoNotOptimize(std::system(cp.c_str())); });
    }
    state.counters["ms"] = timing.mean_ms(0, state);
    state.counters["cp_ms"] = timing.mean_ms(1, state);
    state.counters["x_cp"] = timing.mean_ms(0, state) / timing.mean_ms(1, state);
    fs::remove_all(dir);
}
BENCHMARK(BM_CopyTripSample)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // With offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Runs after QApplication, which takes Qt's own options out of argv and leaves the rest for
    // the benchmark library.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
