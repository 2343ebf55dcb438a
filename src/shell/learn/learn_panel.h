#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <map>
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
    std::string show_me_line{};
    std::string good_to_know{};
    std::string read{};
};

// The panel's texts from the catalogue of the current language.
LearnTexts catalogue_learn_texts();

struct LearnSource {
    std::function<std::vector<Guide>()> guides;  // the table, built anew in the current language
    std::function<LearnTexts()> texts;  // none: the catalogue's
    std::string product_name;
    std::function<void(const Guide&)> show_me;  // none: no "Show me" button
    // A guide's picture bytes decoded for drawing; a null image when they are not a picture.
    std::function<QImage(const std::vector<std::uint8_t>&)> decode_picture;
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
    void set_show_me(std::function<void(const Guide&)> show_me) {
        source_.show_me = std::move(show_me);
        refresh();
    }
    // The width the panel is shown at; the article lays out Previous and Next by it. Handed over
    // by whoever shows the panel, and taken from the panel's own size whenever that changes.
    void set_width(float width);
    float width_given() const { return width_; }
    // The guide's picture, decoded on first use and kept, also when it is not a picture.
    QImage guide_picture(const Guide& guide);
    // How many decodings were tried; for tests.
    std::size_t pictures_decoded() const { return decoded_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* build_list(const std::vector<Guide>& guides, const LearnTexts& texts);
    QWidget* build_article(const std::vector<Guide>& guides, std::size_t at, const LearnTexts& texts);
    QWidget* card(const Guide& guide, const LearnTexts& texts);
    QWidget* meta_line(const Guide& guide, bool read, const LearnTexts& texts, QWidget* parent);

    LearnSource source_;
    LearnedGuides learned_;
    std::optional<std::string> current_;
    QLineEdit* search_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::map<std::string, QImage> pictures_;
    std::size_t decoded_ = 0;
    float width_ = 3.4028235e38f;
};

// Display text as rich text: labels in weight 600, key caps in weight 500 on a tinted cap.
QString guide_text_html(std::string_view source, std::string_view product_name);

}  // namespace shell::learn
