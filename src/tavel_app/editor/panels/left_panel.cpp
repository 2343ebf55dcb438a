/*
 * Shows one page at a time under a tab strip: media, titles, effects, transitions or the edit
 * history. refresh drives it all: it corrects the stored tab, then compares text keys with those
 * of the previous call to decide whether to refill the strip, swap the page or, for the history,
 * only adjust its rows. The media bin and the effect browser are made once and moved in and out of
 * the scroll area, while the other pages are built when needed and deleted when replaced. Clicks
 * call the editor's operations, and their result appears here at the next refresh.
 */
#include "tavel_app/editor/panels/left_panel.h"


#include <fmt/format.h>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "tavel_app/editor/panels/drag_label.h"
#include "tavel_app/editor/panels/media_drag.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "ui/components/tabs/panel_tabs.h"
#include "ui/kit/flags.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"
#include "ui/palette/palette.h"

#include <QGridLayout>
#include <QMimeData>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {
namespace {

using l10n::PanelText;
using ui::components::tooltip::TipContent;
namespace kit = ui::kit;


struct TabRow {
    PanelText label;
    PanelText help;
};
// Indexed by tab value, so the order must match the numbers in left_tab_table and the page switch
// in refresh.
constexpr TabRow kTabs[] = {{PanelText::TabMedia, PanelText::TabMediaHelp},
                            {PanelText::TabTitles, PanelText::TabTitlesHelp},
                            {PanelText::TabEffects, PanelText::TabEffectsHelp},
                            {PanelText::TabTransitions, PanelText::TabTransitionsHelp},
                            {PanelText::TabHistory, PanelText::TabHistoryHelp}};

// The key is what title_preset looks a template up by, and also what a drag carries.
struct TemplateRow {
    const char* key;
    PanelText name;
    PanelText description;
};
// The order sets the place in the two-column grid and the object names, from template-0 to
// template-3.
constexpr TemplateRow kTemplates[] = {{"headline", PanelText::BigTitle, PanelText::BigTitleHelp},
                                      {"lower_third", PanelText::NameAndRole, PanelText::NameAndRoleHelp},
                                      {"credits", PanelText::Credits, PanelText::CreditsHelp},
                                      {"subscribe", PanelText::Subscribe, PanelText::SubscribeHelp}};

// The key goes to add_generated_clip, and also_called is the further name shown in the row's tip.
struct GeneratedRow {
    const char* key;
    PanelText name;
    PanelText description;
    const char* also_called;
    kit::Icon icon;
};
constexpr GeneratedRow kGenerated[] = {
    {"matte", PanelText::ColourClip, PanelText::ColourClipHelp, "Color Matte", kit::Icon::Square},
    {"adjustment", PanelText::EffectClip, PanelText::EffectClipHelp, "Adjustment Layer", kit::Icon::Layers}};

QVBoxLayout* page_column(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    return column;
}

// The list is nested in the page's column so that its rows sit 2 pixels apart while the blocks of
// the page keep their gap of 12.
QVBoxLayout* list_column(QVBoxLayout* into) {
    auto* list = new QVBoxLayout;
    list->setSpacing(2);
    into->addLayout(list);
    return list;
}

// The pixmap is drawn once, for the parent's pixel ratio and the colour of the moment. A theme
// change therefore needs a new label, which is one reason why the page key includes the theme.
QLabel* icon_label(kit::Icon icon, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(16, 16);
    label->setPixmap(kit::icon_pixmap(icon, 16, role(Colour::muted_text), parent->devicePixelRatioF()));
    return label;
}

QLabel* row_text(const std::string& s, Colour colour, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(s), parent);
    label->setFont(kit::interface_font(13, 400));
    set_text_colour(label, colour);
    return label;
}

// The preview of a graphics template: its first line on the card colour, as the title sets it.
class TemplatePreview : public QWidget {
  public:
    // Only the height is fixed; the width follows the grid column.
    TemplatePreview(document::TitleSpec spec, QWidget* parent) : QWidget(parent), spec_(std::move(spec)) {
        setObjectName("template-preview");
        setFixedHeight(64);
    }
    const document::TitleSpec& spec() const { return spec_; }
    int text_size() const { return spec_.template_ == "headline" ? 15 : 12; }
    // Where the text sits in the box's padded area.
    Qt::Alignment alignment() const {
        return spec_.template_ == "lower_third" ? Qt::AlignLeft | Qt::AlignBottom : Qt::AlignCenter;
    }

  protected:
    // Paints from back to front: the card, then the title's box if it has one, then the text.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(role(Colour::card));
        p.drawRoundedRect(QRectF(rect()), 6, 6);
        const QFont font = kit::interface_font(static_cast<float>(text_size()), spec_.bold ? 700 : 400);
        p.setFont(font);
        const QString line = QString::fromStdString(first_line(spec_.text));
        const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
        QRectF box = QFontMetricsF(font).boundingRect(line);
        // The box is widened by 6 pixels on each side before it is placed, so the padding counts
        // when it is aligned or centred.
        if (spec_.boxed) box.adjust(-6, 0, 6, 0);
        // Font metrics give a rectangle around the baseline, with a top above zero, so it is first
        // brought to the corner of the area. For a lower third only the bottom edge is then moved,
        // which keeps the text at the left.
        box.moveTopLeft(area.topLeft());
        if (alignment() & Qt::AlignBottom) box.moveBottom(area.bottom());
        else box.moveCenter(area.center());
        if (spec_.boxed) {
            // The four components are red, green, blue and opacity, as fractions from 0 to 1.
            const auto& c = spec_.box_color;
            p.setBrush(QColor::fromRgbF(c[0], c[1], c[2], c[3]));
            p.drawRoundedRect(box, 4, 4);
        }
        // White is the title's own colour and reads on its box; without a box it would be white
        // on the light theme's light card, so the text takes the theme's text colour there.
        p.setPen(spec_.boxed ? QColor(Qt::white) : role(Colour::text));
        p.drawText(box, Qt::AlignCenter, line);
    }

  private:
    document::TitleSpec spec_;
};

// A template card: the preview over the name; a click adds the title at the playhead, a drag to
// the timeline where it is let go.
class TemplateCard : public QWidget {
  public:
    // Copies of the key and the name are kept because a drag needs them long after construction.
    // The card has no parent yet; it gets one when the grid it is added to belongs to a page.
    TemplateCard(size_t position, const TemplateRow& row, std::function<void()> click)
        : key_(row.key), name_(panel_text(row.name)), click_(std::move(click)) {
        setObjectName(QString::fromStdString(fmt::format("template-{}", position)));
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(new TemplatePreview(title_preset(row.key), this));
        auto* name = new QLabel(QString::fromStdString(panel_text(row.name)), this);
        name->setFont(kit::interface_font(12, 500));
        set_text_colour(name, Colour::text);
        column->addWidget(name);
        ui::components::tooltip::install_tip(
            this, TipContent{panel_text(row.name), panel_text(row.description), std::nullopt, "Essential Graphics"});
    }

    // Only the key travels, under the title drag type, so the place where it is dropped has to
    // find the preset from it. The data is new on each call and passes to the caller.
    QMimeData* drag_data() const {
        auto* data = new QMimeData;
        data->setData(kTitleDragType, QByteArray::fromStdString(key_));
        return data;
    }

  protected:
    // press_ links the three mouse events: it is told of the press, then judges from it whether a
    // move starts a drag and whether a release counts as a click. Leaving out one of the handlers
    // would break the other two.
    void mousePressEvent(QMouseEvent* e) override { press_.press(e); }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (press_.drag_starts(e)) start_panel_drag(this, drag_data(), name_);
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (press_.clicked(this, e)) click_();
    }

  private:
    std::string key_;
    std::string name_;
    std::function<void()> click_;
    PanelPress press_;
};

}  // namespace

// Turns positions in the strip into tab values. Transitions and history, 3 and 4, exist only in
// advanced mode.
std::vector<uint8_t> left_tab_table(bool advanced) {
    if (advanced) return {0, 1, 2, 3, 4};
    return {0, 1, 2};
}

// For example, a stored 3 gives 3 in advanced mode but 0 in simple mode, and an unknown 7 gives 0
// in both.
uint8_t shown_left_tab(uint8_t left_tab, bool advanced) {
    const auto table = left_tab_table(advanced);
    return std::ranges::find(table, left_tab) != table.end() ? left_tab : 0;
}

// Makes the frame and the two lasting pages, which stay hidden children of the panel until their
// tab is shown. The strip and the page are filled by the first refresh, since the stored keys
// start out empty.
LeftPanel::LeftPanel(ops::EditorOps& ops, LeftPanelHooks hooks, QWidget* parent)
    : QWidget(parent), ops_(ops), hooks_(std::move(hooks)) {
    setObjectName("left-panel");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabs_ = new ui::components::tabs::PanelTabs(this);
    tabs_->setObjectName("left-tabs");
    column->addWidget(tabs_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("left-scroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel paints the page colour of the theme now showing beneath its pages.
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
    bin_ = new MediaBin(ops_, hooks_.bin, this);
    bin_->hide();
    browser_ = new EffectBrowser(ops_, hooks_.browser, this);
    browser_->hide();
}

void LeftPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kit::current_theme().color("background"));
    // A line one pixel wide down the right edge, drawn after the background so that it stays
    // visible.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), role(Colour::border));
}

std::string LeftPanel::tabs_key(bool advanced, uint8_t shown) const {
    return fmt::format("{}|{}|{}", static_cast<int>(l10n::current_language()), advanced, shown);
}

// Holds what a page fixes when it is built. Language and theme count for each page, the preferred
// transition only for tab 3 and the history only for tab 4, so other changes do not cost a
// rebuild.
std::string LeftPanel::page_key(uint8_t shown) const {
    const auto read = ops_.read();
    std::string key = fmt::format("{}|{}|{}", shown, static_cast<int>(l10n::current_language()), kit::current_theme().dark);
    // Without a hook a constant takes the place of the preference, so the key stays the same from
    // call to call.
    if (shown == 3) key += fmt::format("|{}", hooks_.default_transition ? hooks_.default_transition() : 255);
    if (shown == 4) {
        if (const tab::DocumentTab* tab = read.editor->active_tab()) {
            // Undo moves only the index, and a new step after an undo can leave index and count as
            // they were before, so the labels are part of the key as well.
            key += fmt::format("|{}|{}|{}", tab->session_id, tab->history.current_index(), tab->history.steps().size());
            for (const auto& step : tab->history.steps()) key += "|" + step.label;
        }
    }
    return key;
}

void LeftPanel::refresh() {
    const auto read = ops_.read();
    const bool advanced = kit::AppFlags::instance().advanced();
    const uint8_t stored = read.view->left_tab;
    const uint8_t shown = shown_left_tab(stored, advanced);
    // A tab that the mode does not offer is corrected in the stored view too. The rest of this
    // call goes on with the corrected value and does not wait for the operation.
    if (shown != stored) ops_.set_left_tab(shown);
    if (std::string key = tabs_key(advanced, shown); key != tabs_key_) {
        tabs_key_ = std::move(key);
        const std::vector<uint8_t> table = left_tab_table(advanced);
        ui::components::tabs::PanelTabsRecord record{.id = "left-tabs"};
        for (uint8_t value : table) {
            record.tabs.push_back(panel_text(kTabs[value].label));
            record.tips.push_back(panel_text(kTabs[value].help));
            // The tab was just added, so its position is the size less one: the third tab gives 3
            // - 1 = 2.
            if (value == shown) record.selected = record.tabs.size() - 1;
        }
        // The callback is called after this function has returned, so it holds its own copy of the
        // table. A position past the end is ignored.
        record.on_select = [this, table](size_t position) {
            if (position < table.size()) ops_.set_left_tab(table[position]);
        };
        tabs_->set(std::move(record));
    }
    if (std::string key = page_key(shown); key != page_key_) {
        page_key_ = std::move(key);
        const tab::DocumentTab* active = read.editor->active_tab();
        // Names what the history rows cannot be adjusted for: another document, language or theme.
        // It stays empty when another tab is shown or no document is open, which rules out the
        // shortcut below.
        std::string history_base =
            shown == 4 && active != nullptr
                ? fmt::format("{}|{}|{}", active->session_id, static_cast<int>(l10n::current_language()),
                              kit::current_theme().dark)
                : std::string();
        // When the history page is already up for the same document, a new step or an undo only
        // adjusts its rows. The page, and with it the scroll area's widget, stays in place.
        if (history_page_ != nullptr && scroll_->widget() == history_page_ && history_base == history_base_ &&
            !history_base.empty()) {
            update_history();
        } else {
            history_base_ = std::move(history_base);
            // The rows and the list belong to the page that setWidget is about to delete, so the
            // pointers to them are dropped first.
            history_page_ = nullptr;
            history_list_ = nullptr;
            history_rows_.clear();
            // setWidget deletes the widget it replaces. The bin and the browser must outlive that,
            // so they are taken out first and given back to the panel, because takeWidget leaves
            // them without a parent.
            if (QWidget* kept = scroll_->widget(); kept == bin_ || kept == browser_) {
                scroll_->takeWidget();
                kept->setParent(this);
                kept->hide();
            }
            QWidget* page = nullptr;
            switch (shown) {
                case 1: page = build_titles(); break;
                case 2: page = browser_; break;
                case 3: page = build_transitions(); break;
                case 4: page = build_history(); break;
                default: page = bin_; break;
            }
            if (page == nullptr) page = new QWidget;
            // The scroll area takes over the page here and switches on its background fill, so the
            // fill can only be turned off afterwards.
            scroll_->setWidget(page);
            // The scroll area fills its page with the palette's colour, which a theme change leaves
            // behind; the panel paints the page colour itself.
            page->setAutoFillBackground(false);
        }
    }
    // What the bin and the browser show is not part of the page key, so they are refreshed on each
    // call while they are visible, even when no page was swapped.
    if (shown == 0) bin_->refresh();
    if (shown == 2) browser_->refresh();
}

// The page is made without a parent, and the scroll area takes it over in refresh. The cards and
// rows keep their own copy of the key for the click, and the preset is looked up again at that
// moment.
QWidget* LeftPanel::build_titles() {
    auto* page = new QWidget;
    page->setObjectName("titles-page");
    auto* column = page_column(page);
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    for (size_t i = 0; i < std::size(kTemplates); ++i) {
        const std::string key = kTemplates[i].key;
        // Two cards to a line: index 3 goes to row 3 / 2 = 1 and column 3 % 2 = 1.
        grid->addWidget(new TemplateCard(i, kTemplates[i], [this, key] { ops_.add_title(title_preset(key)); }),
                        static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    // Equal stretch gives both columns the same share of the spare width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    auto* list = list_column(column);
    for (size_t i = 0; i < std::size(kGenerated); ++i) {
        const GeneratedRow& g = kGenerated[i];
        const std::string key = g.key;
        auto* row = new ListRow(fmt::format("generated-{}", i), 32, [this, key] { ops_.add_generated_clip(key); });
        row->set_tip({panel_text(g.name), panel_text(g.description), std::nullopt, g.also_called});
        row->row()->addWidget(icon_label(g.icon, row));
        row->row()->addWidget(row_text(panel_text(g.name), Colour::text, row));
        row->row()->addStretch(1);
        list->addWidget(row);
    }
    // The stretch takes up the room left over, so the rows stay at the top.
    column->addStretch(1);
    return page;
}

QWidget* LeftPanel::build_transitions() {
    auto* page = new QWidget;
    page->setObjectName("transitions-page");
    auto* column = page_column(page);
    auto* list = list_column(column);
    // -1 when nothing is preferred: a plain number, which GCC 12 does not mistake for an optional
    // read unset as it does a std::optional<uint8_t> here.
    const int preference = hooks_.default_transition ? int(hooks_.default_transition()) : -1;
    const std::vector<TransitionChoice> choices = transition_choices();
    for (size_t i = 0; i < choices.size(); ++i) {
        // The row's callback needs its own copy, as the list of choices ends with this function.
        const document::TransitionKind kind = choices[i].kind;
        auto* row = new ListRow(fmt::format("transition-item-{}", i), 32, [this, kind] { ops_.add_transition(kind); });
        row->set_tip({choices[i].name, choices[i].description, std::nullopt, choices[i].also_called});
        row->row()->addWidget(icon_label(kit::Icon::Blend, row));
        row->row()->addWidget(row_text(choices[i].name, Colour::text, row));
        row->row()->addStretch(1);
        // A kind without a preference value is not marked. With no hook the preference is -1,
        // which no unsigned value equals, so no row gets the mark.
        const std::optional<uint8_t> value = transition_preference_value(kind);
        if (value && int(*value) == preference) {
            QLabel* mark = row_text(panel_text(PanelText::DefaultMark), Colour::faint_text, row);
            mark->setObjectName("default-mark");
            row->row()->addWidget(mark);
        }
        list->addWidget(row);
    }
    column->addStretch(1);
    return page;
}

// Without an open document the page stays empty and history_page_ stays null, so the page is built
// afresh once a document is there. Otherwise the list has to be set before update_history, which
// returns at once without it.
QWidget* LeftPanel::build_history() {
    auto* page = new QWidget;
    page->setObjectName("history-page");
    const tab::DocumentTab* tab = ops_.read().editor->active_tab();
    if (tab == nullptr) return page;
    auto* column = page_column(page);
    history_page_ = page;
    history_list_ = list_column(column);
    column->addStretch(1);
    update_history();
    return page;
}

// Brings the rows into line with the steps by position: surplus rows go from the end, missing ones
// are added, and existing ones change only where they differ. It serves both a new, empty page and
// one already shown.
void LeftPanel::update_history() {
    const tab::DocumentTab* tab = ops_.read().editor->active_tab();
    if (tab == nullptr || history_list_ == nullptr) return;
    const auto& steps = tab->history.steps();
    // An index past the end counts as the last step: with 5 steps, 7 becomes 4.
    const size_t current = std::min(tab->history.current_index(), steps.size() - 1);
    while (history_rows_.size() > steps.size()) {
        // The pointer is saved before its entry is removed, then the row leaves the layout and is
        // deleted. Going from 6 steps to 4 drops rows 5 and 4, in that order.
        ListRow* row = history_rows_.back().row;
        history_rows_.pop_back();
        history_list_->removeWidget(row);
        delete row;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        // Steps after the current one are undone and can be redone. With 5 steps and current 2,
        // rows 3 and 4 are faint.
        const bool faint = i > current;
        // Rows are added one at a time in order, so this holds exactly when step i has no row yet.
        if (i == history_rows_.size()) {
            // The callback holds the position and not the label, so the row stays right when
            // another step takes its place.
            auto* row = new ListRow(fmt::format("history-{}", i), 28, [this, i] { ops_.go_to_history_step(i); });
            row->row()->setSpacing(0);
            QLabel* text = row_text(steps[i].label, faint ? Colour::faint_text : Colour::text, row);
            row->row()->addWidget(text);
            row->row()->addStretch(1);
            history_list_->addWidget(row);
            history_rows_.push_back({row, text, steps[i].label, faint});
        }
        // Taken only after a possible push_back, which may move the entries and leave an earlier
        // reference dangling.
        HistoryRow& shown = history_rows_[i];
        if (shown.label != steps[i].label) {
            shown.label = steps[i].label;
            shown.text->setText(QString::fromStdString(shown.label));
        }
        if (shown.faint != faint) {
            shown.faint = faint;
            set_text_colour(shown.text, faint ? Colour::faint_text : Colour::text);
        }
        // New rows are marked here as well, and rows whose state already fits are left alone.
        if (shown.row->current() != (i == current)) shown.row->set_current(i == current);
    }
}

}  // namespace tavel_app::editor::panels
