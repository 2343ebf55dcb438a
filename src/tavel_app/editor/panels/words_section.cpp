/*
 * Shows the words of a transcript as clickable chips, in one of two ways: a short transcript gets
 * a widget per word in a flow layout, a long one a list view whose delegate paints rows of chips
 * without a widget for each. Both ways use the same colours and painting, and both report a click
 * as a word index plus the state of Shift. The selection is fixed when the section is built, so a
 * new selection needs a new section. The current word changes through set_playhead, which updates
 * the chip widgets or repaints the list, whose delegate reads the section's current word by
 * reference.
 */
#include "tavel_app/editor/panels/words_section.h"

#include <fmt/format.h>

#include <algorithm>

#include "l10n/catalogue.h"
#include "l10n/plural.h"
#include "tavel_app/editor/panels/flow_layout.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "ui/components/button/button.h"
#include "ui/components/section/section.h"
#include "ui/kit/type_scale.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {

using l10n::PanelText;

namespace {

// Sizes in pixels, shared by the chip widgets and the painted rows so that short and long
// transcripts look alike. A word 30 wide makes a chip 36 wide.
constexpr int kChipPadding = 3;
constexpr int kChipRadius = 4;
constexpr int kChipHeight = 18;
constexpr int kGap = 2;
constexpr int kListHeight = 240;

// Chips are measured and painted with this one font; a different font in either place would leave
// the text too wide or too narrow for its box.
QFont word_font() { return ui::kit::TypeScale::body().font(); }

// What a chip shows: selected wins over current; the pointer over it highlights it.
QColor chip_fill(bool selected, bool current, bool hovered) {
    if (selected) return role(Colour::accent_tint);
    if (current || hovered) return role(Colour::highlight);
    // Alpha 0 tells paint_chip to draw the text without a background.
    return Qt::transparent;
}

void paint_chip(QPainter& p, const QRect& box, const QString& text, QColor fill) {
    if (fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(box), kChipRadius, kChipRadius);
        p.fillPath(path, fill);
    }
    p.setPen(role(Colour::text));
    p.drawText(box, Qt::AlignCenter, text);
}

// Both ends belong to the run, so 2 to 4 holds words 2, 3 and 4; without a run no word is in it.
bool in_run(std::optional<WordRun> run, size_t i) { return run && run->first <= i && i <= run->last; }

}  // namespace

// Binary search for the first word that starts after t; the one before it is the candidate. With
// words at 0 to 0.4 and 0.5 to 0.9, t = 0.45 picks the first word, finds it already over and gives
// none, while t = 0.5 gives word 1. An earlier word that lasts longer than the candidate is not
// considered.
std::optional<size_t> current_word(std::span<const document::SpokenWord> words, double t) {
    const auto after = std::upper_bound(words.begin(), words.end(), t,
                                        [](double time, const document::SpokenWord& w) { return time < w.s; });
    // Covers an empty transcript as well as a time before the first word; without it the
    // subtraction below would wrap around.
    if (after == words.begin()) return std::nullopt;
    const size_t candidate = static_cast<size_t>(after - words.begin()) - 1;
    return t < words[candidate].e ? std::optional<size_t>(candidate) : std::nullopt;
}

// A run whose ends are the wrong way round counts as no selection too, which lets cut_count
// subtract without wrapping. A run that reaches too far is dropped whole rather than shortened:
// with 5 words, 3 to 5 gives none.
std::optional<WordRun> shown_selection(std::optional<WordRun> selection, size_t word_count) {
    if (!selection || selection->first > selection->last || selection->last >= word_count) return std::nullopt;
    return selection;
}

size_t cut_count(std::optional<WordRun> shown) { return shown ? shown->last - shown->first + 1 : 0; }

// One word of a short transcript.
class WordChip : public QWidget {
  public:
    // The size is fixed from the text here and the selected state never changes afterwards; of
    // what a chip shows, just the current mark and the hover can change.
    WordChip(size_t index, const QString& text, bool selected, std::function<void(size_t, bool)> click)
        : index_(index), text_(text), selected_(selected), click_(std::move(click)) {
        setObjectName(QString::fromStdString(fmt::format("word-{}", index)));
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFont(word_font());
        setFixedSize(fontMetrics().horizontalAdvance(text_) + 2 * kChipPadding, kChipHeight);
    }
    bool selected() const { return selected_; }
    bool current() const { return current_; }
    void set_current(bool current) {
        // set_playhead calls this on all chips, so leaving early limits the repaint to the chip
        // that loses the mark and the one that gains it.
        if (current == current_) return;
        current_ = current;
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paint_chip(p, rect(), text_, chip_fill(selected_, current_, underMouse()));
    }
    bool event(QEvent* e) override {
        // The paint asks underMouse for its colour, so entering and leaving have to trigger a
        // repaint or the highlight would lag behind the pointer. WA_Hover, set in the constructor,
        // is what makes these events arrive.
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QWidget::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release outside the chip does nothing, so a press can be taken back by dragging off
        // the word.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            click_(index_, e->modifiers().testFlag(Qt::ShiftModifier));
    }

  private:
    size_t index_;
    QString text_;
    bool selected_;
    bool current_ = false;
    std::function<void(size_t, bool)> click_;
};

// The rows of twelve words of a long transcript.
class WordRowModel : public QAbstractListModel {
  public:
    explicit WordRowModel(std::shared_ptr<const std::vector<document::SpokenWord>> words) : words_(std::move(words)) {}
    int rowCount(const QModelIndex& parent = {}) const override {
        // Rounds up so that a last, partly filled row counts: 160 words give (160 + 11) / 12 = 14
        // rows, the last with 4 words. A valid parent has no rows because the list is flat.
        return parent.isValid() ? 0 : static_cast<int>((words_->size() + kWordsPerRow - 1) / kWordsPerRow);
    }
    // Empty on purpose: the delegate takes the words straight from the model by row number.
    QVariant data(const QModelIndex&, int) const override { return {}; }
    const std::vector<document::SpokenWord>& words() const { return *words_; }

  private:
    std::shared_ptr<const std::vector<document::SpokenWord>> words_;
};

namespace {

// Paints a row's chips wrapped to the list's width and hit-tests clicks on them.
class WordRowDelegate : public QStyledItemDelegate {
  public:
    // The model and the current word are held by reference, so both have to outlive the delegate.
    // Pass the section's own member for the current word, not a copy, or the mark would never
    // move.
    WordRowDelegate(const WordRowModel& model, std::optional<WordRun> selection, const std::optional<size_t>& current,
                    std::function<void(size_t, bool)> click, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), selection_(selection), current_(current),
          click_(std::move(click)) {}

    // The chips of a row, left to right and wrapped, with the word each shows.
    std::vector<std::pair<size_t, QRect>> chips(int row, const QRect& area) const {
        // Painting, row height and hit test all take their boxes from this calculation, so a click
        // lands on the chip that was drawn there. It needs just the left, top and width of the
        // area; the height is not read.
        const QFontMetrics metrics(word_font());
        const auto& words = model_.words();
        std::vector<std::pair<size_t, QRect>> out;
        int x = area.left();
        int y = area.top();
        // The last row may end early: with 160 words, row 13 runs from word 156 up to 159.
        const size_t end = std::min(words.size(), (static_cast<size_t>(row) + 1) * kWordsPerRow);
        for (size_t i = static_cast<size_t>(row) * kWordsPerRow; i < end; ++i) {
            const int width = metrics.horizontalAdvance(QString::fromStdString(words[i].t)) + 2 * kChipPadding;
            // The first condition keeps a chip that is wider than the whole area at the start of
            // its line instead of leaving an empty line above it. The + 1 is there because
            // QRect::right is one less than left plus width, so a chip that ends exactly at the
            // edge still fits.
            if (x > area.left() && x + width > area.right() + 1) {
                x = area.left();
                y += kChipHeight + kGap;
            }
            out.emplace_back(i, QRect(x, y, width, kChipHeight));
            x += width + kGap;
        }
        return out;
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The painter is shared with the rest of the view, so its font and hints are put back at
        // the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setFont(word_font());
        const auto& words = model_.words();
        for (const auto& [i, box] : chips(index.row(), option.rect))
            paint_chip(*p, box, QString::fromStdString(words[i].t),
                       chip_fill(in_run(selection_, i), current_ == i, hovered_ == i));
        p->restore();
    }
    // The height follows the wrapping: a row that takes two lines ends at 18 + 2 + 18 = 38, and
    // with the gap below it is 40 high. The width is taken as at least 1, for a view that has none
    // yet.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRect area(0, 0, std::max(option.rect.width(), 1), 0);
        const auto laid = chips(index.row(), area);
        const int bottom = laid.empty() ? kChipHeight : laid.back().second.bottom() + 1;
        return {area.width(), bottom + kGap};
    }
    bool editorEvent(QEvent* e, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (e->type() != QEvent::MouseButtonRelease && e->type() != QEvent::MouseMove) return false;
        auto* mouse = static_cast<QMouseEvent*>(e);
        std::optional<size_t> hit;
        for (const auto& [i, box] : chips(index.row(), option.rect))
            if (box.contains(mouse->position().toPoint())) hit = i;
        if (e->type() == QEvent::MouseMove) {
            // Repaints when the pointer has moved to another chip, not on every move. A gap
            // between chips gives no hit and so clears the highlight.
            if (hit != hovered_) {
                hovered_ = hit;
                if (auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
                    view->viewport()->update();
            }
            return false;
        }
        // A release on a chip counts as handled whatever the button, but the left one alone
        // reports a click. A release between chips is left to the view.
        if (hit && mouse->button() == Qt::LeftButton) click_(*hit, mouse->modifiers().testFlag(Qt::ShiftModifier));
        return hit.has_value();
    }

  private:
    const WordRowModel& model_;
    std::optional<WordRun> selection_;
    const std::optional<size_t>& current_;
    std::function<void(size_t, bool)> click_;
    // An index into the whole transcript, not into a row: one delegate paints all the rows, and
    // this way the highlight appears in one of them.
    mutable std::optional<size_t> hovered_;
};

}  // namespace

// The selection is checked against words_, so words_ has to be declared before selection_ in the
// class. The words must not be null.
WordsSection::WordsSection(std::shared_ptr<const std::vector<document::SpokenWord>> words,
                           std::optional<WordRun> selection, const WordHooks& hooks, QWidget* parent)
    : QWidget(parent), words_(std::move(words)), selection_(shown_selection(selection, words_->size())) {
    setObjectName("words-section");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The hook is copied, so the caller's hooks need not outlive the section, and a missing one
    // makes clicks do nothing.
    auto click = [select = hooks.select_word](size_t i, bool shift) {
        if (select) select(i, shift);
    };
    std::vector<QWidget*> children;
    if (words_->size() < kWordListFrom) {
        auto* run = new QWidget;
        run->setObjectName("words");
        auto* flow = new FlowLayout(kGap, kGap, run);
        for (size_t i = 0; i < words_->size(); ++i) {
            auto* chip = new WordChip(i, QString::fromStdString((*words_)[i].t), in_run(selection_, i), click);
            chips_.push_back(chip);
            flow->addWidget(chip);
        }
        children.push_back(run);
    } else {
        list_ = new QListView;
        list_->setObjectName("words");
        list_->setFixedHeight(kListHeight);
        list_->setFrameShape(QFrame::NoFrame);
        // Rows wrap to different numbers of lines, so their heights differ; Adjust lays them out
        // again when the width, and with it the wrapping, changes.
        list_->setUniformItemSizes(false);
        list_->setResizeMode(QListView::Adjust);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The delegate paints the selected run itself, so the view's own row selection stays off.
        // Mouse tracking below brings moves without a pressed button, which the hover highlight
        // needs.
        list_->setSelectionMode(QAbstractItemView::NoSelection);
        list_->setMouseTracking(true);
        list_->viewport()->setAutoFillBackground(false);
        list_->setCursor(Qt::PointingHandCursor);
        model_ = new WordRowModel(words_);
        // setModel and setItemDelegate do not take ownership, so the list is made the parent of
        // both and deletes them with itself.
        model_->setParent(list_);
        list_->setModel(model_);
        list_->setItemDelegate(new WordRowDelegate(*model_, selection_, current_, click, list_));
        children.push_back(list_);
    }

    // Counts the checked selection, so a run that reached past the words gives 0 and disables the
    // cut button.
    const size_t count = cut_count(selection_);
    auto* buttons = new QWidget;
    auto* flow = new FlowLayout(6, 6, buttons);
    auto* cut = new ui::components::button::Button;
    cut->setObjectName("words-cut");
    cut->set({.id = "words-cut",
              .label = l10n::plural_text(PanelText::CutOutWordsOne, count),
              .tooltip = ui::components::tooltip::TipContent{panel_text(PanelText::CutTheseWordsOut),
                                                             panel_text(PanelText::WordsHelp)},
              .on_click = hooks.cut_out_words,
              .icon = ui::kit::Icon::Scissors,
              .disabled = count == 0});
    flow->addWidget(cut);
    auto* again = new ui::components::button::Button;
    again->setObjectName("words-captions");
    again->set({.id = "words-captions",
                .label = panel_text(PanelText::MakeCaptionsAgain),
                .tooltip = ui::components::tooltip::TipContent{panel_text(PanelText::MakeCaptionsAgain),
                                                               panel_text(PanelText::MakeCaptionsAgainHelp)},
                .on_click = hooks.captions_from_transcript});
    flow->addWidget(again);
    children.push_back(buttons);

    auto* section = new ui::components::section::Section(this);
    section->set({.id = "words", .title = panel_text(PanelText::Words), .hint = panel_text(PanelText::WordsHelp),
                  .children = std::move(children)});
    column->addWidget(section);
}

// Can be called for every tick of the playhead, as nothing happens while the word stays the same.
// That also means that starting to play within a word does not scroll the list; the next word
// does.
void WordsSection::set_playhead(double seconds, bool playing) {
    const std::optional<size_t> now = current_word(*words_, seconds);
    if (now == current_) return;
    current_ = now;
    if (list_ == nullptr) {
        // In a pause between words current_ is empty and equals no index, so the mark goes from
        // all chips.
        for (size_t i = 0; i < chips_.size(); ++i) chips_[i]->set_current(current_ == i);
        return;
    }
    if (playing && current_) {
        // Word 30 sits in row 30 / 12 = 2. The first reveal always scrolls, since an empty
        // revealed_row_ differs from any row.
        const size_t row = *current_ / kWordsPerRow;
        // A row the user scrolled away from comes back only when the word moves to another row.
        if (row != revealed_row_) {
            revealed_row_ = row;
            list_->scrollTo(model_->index(static_cast<int>(row)), QAbstractItemView::EnsureVisible);
        }
    }
    // The delegate reads current_ by reference, so a repaint is all it takes to move the mark.
    list_->viewport()->update();
}

}  // namespace tavel_app::editor::panels
