#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tavel_app/editor/ops/editor_ops.h"
#include "ui/kit/icons.h"

#include <QWidget>

class QScrollArea;

namespace ui::components::tabs {
class PanelTabs;
}

namespace tavel_app::editor::panels {

// The inspector's tabs in the Edit workspace: Clip, Text, Effects, and Markers in advanced mode.
std::vector<uint8_t> inspector_tab_table(bool advanced);
// The tab the Edit workspace shows: one the mode hides, or an unknown one, shows Clip.
uint8_t shown_inspector_tab(uint8_t inspector_tab, bool advanced);

// The inspectors' empty state ("no-clip") in its padded box.
QWidget* no_clip_placeholder(ui::kit::Icon icon, const std::string& title, const std::string& text);

// A page that sets its controls' values again on each refresh while what it shows stays the same,
// so that a slider being dragged or a field being typed in keeps its state.
class InspectorPage : public QWidget {
  public:
    using QWidget::QWidget;
    virtual void refresh_values() = 0;
};

// The panels of the inspector that other parts of the editor build; none leaves the page empty.
struct InspectorPages {
    std::function<QWidget*()> clip;
    std::function<QWidget*()> text;
    std::function<QWidget*()> effects;
    std::function<QWidget*()> colour;
    std::function<QWidget*()> audio;
    std::function<QWidget*()> captions;
    // What the page shown depends on beyond the workspace and tab (the clip, its look); a change
    // builds the page again.
    std::function<std::string()> key;
};

// The column right of the monitor: in the Edit workspace a tab strip ("right-tabs") over the
// scrolling page ("right-scroll"); in the other workspaces that workspace's panel alone. The page
// is rebuilt only when what it shows changes; the scroll position stays, also across a rebuild of
// the same page for the same selection (a look picked far down keeps its place).
class Inspector : public QWidget {
  public:
    Inspector(ops::EditorOps& ops, InspectorPages pages, QWidget* parent = nullptr);
    void refresh();

    ui::components::tabs::PanelTabs* tabs() const { return tabs_; }
    QScrollArea* scroll() const { return scroll_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::string page_key(ops::Workspace workspace, uint8_t shown) const;
    // The page and what it is about: the workspace, the tab, the document and the selection.
    std::string place_key(ops::Workspace workspace, uint8_t shown) const;

    ops::EditorOps& ops_;
    InspectorPages pages_;
    ui::components::tabs::PanelTabs* tabs_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::string tabs_key_;
    std::string page_key_;
    std::string place_key_;
};

}  // namespace tavel_app::editor::panels
