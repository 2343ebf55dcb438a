#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tavel_app/editor/ops/editor_ops.h"
#include "tavel_app/editor/panels/effect_browser.h"
#include "tavel_app/editor/panels/media_bin.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ui::components::tabs {
class PanelTabs;
}

namespace tavel_app::editor::panels {

class ListRow;

// The tabs of the left panel in the mode: Media, Titles, Effects, and in advanced mode also
// Transitions and History. Each entry is its left_tab value.
std::vector<uint8_t> left_tab_table(bool advanced);
// The tab the panel shows: a tab the mode hides shows the media bin.
uint8_t shown_left_tab(uint8_t left_tab, bool advanced);

struct LeftPanelHooks {
    // The `transition` preference: the transition added by default.
    std::function<uint8_t()> default_transition;
    BinSources bin{};
    BrowserSources browser{};
};

// The column left of the monitor: its tab strip and the scrolling page under it ("left-scroll").
// A page is rebuilt only when what it shows changes; the media bin and the effect browser are kept
// across tab switches so their search fields keep their text and caret.
class LeftPanel : public QWidget {
  public:
    LeftPanel(ops::EditorOps& ops, LeftPanelHooks hooks, QWidget* parent = nullptr);
    void refresh();

    ui::components::tabs::PanelTabs* tabs() const { return tabs_; }
    QScrollArea* scroll() const { return scroll_; }
    MediaBin* bin() const { return bin_; }
    EffectBrowser* browser() const { return browser_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::string tabs_key(bool advanced, uint8_t shown) const;
    std::string page_key(uint8_t shown) const;
    QWidget* build_titles();
    QWidget* build_transitions();
    QWidget* build_history();
    // Brings the history page's rows up to the active tab's steps: only the rows whose step
    // changed are touched, so an edit costs the same with a long history as with a short one.
    void update_history();

    ops::EditorOps& ops_;
    LeftPanelHooks hooks_;
    ui::components::tabs::PanelTabs* tabs_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    MediaBin* bin_ = nullptr;
    EffectBrowser* browser_ = nullptr;
    std::string tabs_key_;
    std::string page_key_;
    // The history page while it is shown: its list, and per row the label and look it shows.
    struct HistoryRow {
        ListRow* row;
        QLabel* text;
        std::string label;
        bool faint;
    };
    QWidget* history_page_ = nullptr;
    QVBoxLayout* history_list_ = nullptr;
    std::vector<HistoryRow> history_rows_;
    // What the page was built for, apart from its steps: a change of it builds the page anew.
    std::string history_base_;
};

}  // namespace tavel_app::editor::panels
