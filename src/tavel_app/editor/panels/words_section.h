#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/transcript.h"

#include <QWidget>

class QListView;

// The words speech to text found in the sequence: one chip per word, the word under the playhead
// marked; a click seeks to a word, a shift-click selects a run, and the run can be cut out.
namespace tavel_app::editor::panels {

inline constexpr size_t kWordsPerRow = 12;
// From this many words on, the words are rows of a list that lays out only what it shows.
inline constexpr size_t kWordListFrom = 160;

// The first and last selected word, both included.
struct WordRun {
    size_t first = 0;
    size_t last = 0;
    bool operator==(const WordRun&) const = default;
};

// The word being spoken at t seconds: the last word starting at or before t, while t is before its
// end. The starts are sorted.
std::optional<size_t> current_word(std::span<const document::SpokenWord> words, double t);
// The selection as shown: none when it reaches past the words.
std::optional<WordRun> shown_selection(std::optional<WordRun> selection, size_t word_count);
// How many words the cut button cuts.
size_t cut_count(std::optional<WordRun> shown);

struct WordHooks {
    std::function<std::optional<WordRun>()> selection;
    // A click on word i; shift when the mouse click had Shift held.
    std::function<void(size_t word, bool shift)> select_word;
    std::function<void()> cut_out_words;
    std::function<void()> captions_from_transcript;
};

class WordChip;
class WordRowModel;

// The "words" section. It keeps the words it shows until the words it is given change.
class WordsSection : public QWidget {
  public:
    WordsSection(std::shared_ptr<const std::vector<document::SpokenWord>> words, std::optional<WordRun> selection,
                 const WordHooks& hooks, QWidget* parent = nullptr);
    // The word under the playhead; while playing the list keeps its row in view.
    void set_playhead(double seconds, bool playing);
    std::optional<size_t> current() const { return current_; }
    QListView* list() const { return list_; }

  private:
    std::shared_ptr<const std::vector<document::SpokenWord>> words_;
    std::optional<WordRun> selection_;
    std::optional<size_t> current_;
    std::optional<size_t> revealed_row_;
    std::vector<WordChip*> chips_;
    QListView* list_ = nullptr;
    WordRowModel* model_ = nullptr;
};

}  // namespace tavel_app::editor::panels
