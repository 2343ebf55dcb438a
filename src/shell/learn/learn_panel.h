#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/learn/guide.h"
#include "shell/learn/learned.h"

class QLineEdit;
class QScrollArea;

namespace shell::learn {

// The panel's own texts, in the current language.
struct LearnTexts {
    std::string search_placeholder;
    std::string start_here;
    std::string progress;  // "{done} of {all} read"
    std::string empty_title;
    std::string empty_body;
    std::string all_guides;
    std::string guide_of;  // "Guide {n} of {all}"
    std::string previous;
    std::string next;
    std::string show_me;
};

struct LearnSource {
    std::function<std::vector<Guide>()> guides;  // the table, built anew in the current language
    std::function<LearnTexts()> texts;
    std::string product_name;
    std::function<void(const Guide&)> show_me;  // none: no "Show me" button
};

// The guide list with its search, or the open guide's article. Rebuilt from the table at every
// refresh, so a change of language shows at the next one.
class LearnPanel : public QWidget {
  public:
    LearnPanel(LearnSource source, LearnedGuides learned, QWidget* parent = nullptr);

    void open_guide(const std::string& key);
    void close_guide();
    const std::optional<std::string>& current() const { return current_; }
    QLineEdit* search() const { return search_; }
    void refresh();

  private:
    QWidget* build_list(const std::vector<Guide>& guides, const LearnTexts& texts);
    QWidget* build_article(const std::vector<Guide>& guides, std::size_t at, const LearnTexts& texts);
    QWidget* card(const Guide& guide);

    LearnSource source_;
    LearnedGuides learned_;
    std::optional<std::string> current_;
    QLineEdit* search_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

// Display text as rich text: labels in weight 600, key caps in weight 500 on a tinted cap.
QString guide_text_html(std::string_view source, std::string_view product_name);

}  // namespace shell::learn
