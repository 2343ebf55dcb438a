// The words section of the speech panel over a transcript of 200,000 words (16,667 rows of 12)
// while the playhead runs through it: each step moves to the next word 100 words on, marks it,
// scrolls its row into view and repaints the list, beside a plain QListView of the same number of
// text rows scrolled to the same row and repainted. Run offscreen.
#include "tavel_app/editor/panels/words_section.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../side_by_side.h"
#include "l10n/language.h"

namespace {

using namespace tavel_app::editor;

constexpr size_t kWords = 200'000;
constexpr size_t kStride = 100;

std::shared_ptr<const std::vector<document::SpokenWord>> transcript() {
    auto words = std::make_shared<std::vector<document::SpokenWord>>();
    words->reserve(kWords);
    const char* texts[] = {"and", "the", "holiday", "we", "walked", "along", "beach", "sunset"};
    for (size_t i = 0; i < kWords; ++i)
        words->push_back({i * 0.4, i * 0.4 + 0.3, texts[i % std::size(texts)]});
    return words;
}

void BM_WordsFollowThePlayheadThrough200000Words(benchmark::State& state) {
    const auto words = transcript();
    panels::WordsSection section(words, std::nullopt, {});
    section.resize(300, 400);
    section.show();
    QStringList rows;
    for (size_t r = 0; r < (kWords + panels::kWordsPerRow - 1) / panels::kWordsPerRow; ++r)
        rows << QString("and the holiday we walked along the beach at sunset and the");
    QStringListModel model(rows);
    QListView plain;
    plain.setModel(&model);
    plain.resize(288, 240);
    plain.show();
    QApplication::processEvents();

    bench::SideBySide timer;
    size_t word = 0;
    for (auto _ : state) {
        word = (word + kStride) % kWords;
        timer.time(0, [&] {
            section.set_playhead((*words)[word].s + 0.1, true);
            section.list()->viewport()->repaint();
        });
        timer.time(1, [&] {
            plain.scrollTo(model.index(static_cast<int>(word / panels::kWordsPerRow)), QAbstractItemView::EnsureVisible);
            plain.viewport()->repaint();
        });
    }
    state.counters["step_ms"] = timer.mean_ms(0, state);
    state.counters["plain_list_ms"] = timer.mean_ms(1, state);
}
BENCHMARK(BM_WordsFollowThePlayheadThrough200000Words)->Iterations(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The editor core of the slider drag plays no sound.
    ::setenv("TAVEL_NO_AUDIO", "", 1);
    QApplication app(argc, argv);
    l10n::set_language(l10n::Language::English);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
