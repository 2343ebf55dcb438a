/*
 * Keeps a tab strip and one scrolled page in step with the editor's state. refresh turns that
 * state into text keys and compares them with those of the previous call: a new tab key refills
 * the strip, a new page key replaces the page, and an unchanged page key only lets the page set
 * its values again. A third key decides whether the scroll position carries over to a new page.
 * Nothing here watches the state, so a change shows at the next refresh.
 */
#include "tavel_app/editor/panels/inspector.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "l10n/catalogue.h"
#include "l10n/language.h"
#include "tavel_app/editor/panels/marker_list.h"
#include "tavel_app/editor/panels/panel_look.h"
#include "tavel_app/editor/panels/shared_pieces.h"
#include "ui/components/empty/empty_state.h"
#include "ui/components/tabs/panel_tabs.h"
#include "ui/kit/flags.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tavel_app::editor::panels {
namespace {

using l10n::PanelText;
namespace kit = ui::kit;

// Indexed by tab value, so the order must match the numbers in inspector_tab_table and the inner
// switch of refresh.
constexpr PanelText kTabLabels[] = {PanelText::InspectorClip, PanelText::InspectorText, PanelText::InspectorEffects,
                                    PanelText::InspectorMarkers};

}  // namespace

std::vector<uint8_t> inspector_tab_table(bool advanced) {
    if (advanced) return {0, 1, 2, 3};
    return {0, 1, 2};
}

// For example, 3 gives 0 in simple mode and 3 in advanced mode, while 9 gives 0 in both.
uint8_t shown_inspector_tab(uint8_t inspector_tab, bool advanced) {
    const auto table = inspector_tab_table(advanced);
    return std::ranges::find(table, inspector_tab) != table.end() ? inspector_tab : 0;
}

// The box is returned without a parent, so the caller has to put it into a layout or another
// widget that takes it over.
QWidget* no_clip_placeholder(ui::kit::Icon icon, const std::string& title, const std::string& text) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 24, 16, 24);
    auto* empty = new ui::components::empty::EmptyState(box);
    empty->setObjectName("no-clip");
    empty->set({"no-clip", title, text, std::nullopt, icon});
    column->addWidget(empty);
    return box;
}

// Sets up the empty frame only. The stored keys start out empty, so the first refresh fills in the
// page, and the strip too when the workspace is Edit.
Inspector::Inspector(ops::EditorOps& ops, InspectorPages pages, QWidget* parent)
    : QWidget(parent), ops_(ops), pages_(std::move(pages)) {
    setObjectName("inspector");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    tabs_ = new ui::components::tabs::PanelTabs(this);
    tabs_->setObjectName("right-tabs");
    column->addWidget(tabs_);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("right-scroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Leaves the viewport unfilled so that the background drawn in paintEvent shows through.
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_, 1);
}

void Inspector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kit::current_theme().color("background"));
    // A line one pixel wide down the left edge, drawn after the background so that it stays
    // visible.
    painter.fillRect(QRect(0, 0, 1, height()), role(Colour::border));
}

// Whatever a page fixes while it is being built has to be part of this key, or the page would go
// on showing the old state.
std::string Inspector::page_key(ops::Workspace workspace, uint8_t shown) const {
    const auto read = ops_.read();
    std::string key = fmt::format("{}|{}|{}|{}|{}", static_cast<int>(workspace), shown,
                                  static_cast<int>(l10n::current_language()), kit::current_theme().dark,
                                  kit::AppFlags::instance().advanced());
    // The marker list is built anew for each change; the other panels set their values themselves.
    if (const tab::DocumentTab* tab = read.editor->active_tab()) {
        key += fmt::format("|{}", tab->session_id);
        if (workspace == ops::Workspace::Edit && shown == 3) key += fmt::format("|{}", tab->change_count);
    }
    if (pages_.key) {
        key += '|';
        key += pages_.key();
    }
    return key;
}

// Leaves out the language, the theme and the key from pages_, and takes in the selection. A new
// look therefore changes the page key but not this one, and the scroll position survives the
// rebuild.
std::string Inspector::place_key(ops::Workspace workspace, uint8_t shown) const {
    const auto read = ops_.read();
    std::string key = fmt::format("{}|{}", static_cast<int>(workspace), shown);
    if (const tab::DocumentTab* tab = read.editor->active_tab())
        key += fmt::format("|{}|{}|{}", tab->session_id, fmt::join(tab->selection.clips, ","),
                           tab->selection.transition.value_or(0));
    return key;
}

void Inspector::refresh() {
    const auto read = ops_.read();
    const bool advanced = kit::AppFlags::instance().advanced();
    const ops::Workspace workspace = read.view->workspace;
    const bool edit = workspace == ops::Workspace::Edit;
    uint8_t shown = read.view->inspector_tab;
    if (edit) {
        // Only the hidden Markers tab is written back as 0. An unknown value such as 9 is shown as
        // Clip but stays stored, and outside the Edit workspace the stored tab is left alone.
        if (!advanced && shown == 3) ops_.set_inspector_tab(0);
        shown = shown_inspector_tab(shown, advanced);
        const std::string key = fmt::format("{}|{}|{}", static_cast<int>(l10n::current_language()), advanced, shown);
        if (key != tabs_key_) {
            tabs_key_ = key;
            const std::vector<uint8_t> table = inspector_tab_table(advanced);
            ui::components::tabs::PanelTabsRecord record{.id = "right-tabs"};
            for (uint8_t value : table) {
                record.tabs.push_back(panel_text(kTabLabels[value]));
                if (value == shown) record.selected = record.tabs.size() - 1;
            }
            // The table is captured by value because the callback outlives this call. A position
            // past its end is ignored.
            record.on_select = [this, table](size_t position) {
                if (position < table.size()) ops_.set_inspector_tab(table[position]);
            };
            tabs_->set(std::move(record));
        }
    }
    tabs_->setVisible(edit);
    if (std::string key = page_key(workspace, shown); key != page_key_) {
        page_key_ = std::move(key);
        std::function<QWidget*()> build;
        switch (workspace) {
            case ops::Workspace::Colour: build = pages_.colour; break;
            case ops::Workspace::Sound: build = pages_.audio; break;
            case ops::Workspace::Captions: build = pages_.captions; break;
            case ops::Workspace::Edit:
                switch (shown) {
                    case 1: build = pages_.text; break;
                    case 2: build = pages_.effects; break;
                    case 3: build = [this] { return new MarkerList(ops_); }; break;
                    default: build = pages_.clip; break;
                }
                break;
        }
        std::string place = place_key(workspace, shown);
        // The scroll position must be read before setWidget, which deletes the old page. A
        // different place starts at the top.
        const int kept = place == place_key_ ? scroll_->verticalScrollBar()->value() : 0;
        place_key_ = std::move(place);
        // A page function that is unset or returns null leaves a blank widget.
        QWidget* page = build ? build() : nullptr;
        if (page == nullptr) page = new QWidget;
        scroll_->setWidget(page);
        if (kept > 0) {
            // The new page needs its full height first, because the scroll bar limits a value to
            // its current range.
            page->adjustSize();
            scroll_->verticalScrollBar()->setValue(kept);
        }
        // The scroll area fills its page with the palette's colour, which a theme change leaves
        // behind; the inspector paints the page colour itself.
        page->setAutoFillBackground(false);
    } else if (auto* shown_page = dynamic_cast<InspectorPage*>(scroll_->widget())) {
        // Pages that are not an InspectorPage fail the cast and stay as they were built.
        shown_page->refresh_values();
    }
}

}  // namespace tavel_app::editor::panels
