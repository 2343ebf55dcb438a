#pragma once

#include "tavel_app/editor/window/editor_entity.h"

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QStackedLayout;

namespace ui::chrome {
class TitleBar;
}
namespace ui::components::segmented {
class SegmentedControl;
}
namespace ui::components::tabs {
class TabStrip;
}
namespace ui::components::tour {
class Tour;
}
namespace ui::components::button {
class Button;
}
namespace ui::widgets {
class IconButton;
}

namespace tavel_app::editor::panels {
class Inspector;
class LeftPanel;
class LookPreviewCache;
}

namespace tavel_app::editor::window {

class MonitorCanvas;
class TimelineArea;
class MeterView;

// The main window's root view: the title bar, the document tabs, the monitor with its transport
// and tool rows, the tool palette, and the toasts and tour over them; with no tab, the empty
// state with New and Open. Rebuilt parts only when what they show changes; while playing only
// the time, the picture and the levels change.
class EditorWindow : public QWidget {
  public:
    EditorWindow(WindowServices services, QWidget* parent = nullptr);
    ~EditorWindow() override;

    EditorEntity& entity() { return *entity_; }
    core::EditorCore& ops() { return entity_->ops(); }
    // Brings every part up to date with the editor (the entity's `changed` calls it).
    void refresh();

    ui::chrome::TitleBar* title_bar() const { return title_bar_; }
    ui::components::tabs::TabStrip* tab_strip() const { return tabs_; }
    MonitorCanvas* canvas() const { return canvas_; }
    TimelineArea* timeline() const { return timeline_; }
    panels::LeftPanel* left_panel() const { return left_panel_; }
    panels::Inspector* inspector() const { return inspector_; }
    ui::components::segmented::SegmentedControl* tools() const { return tools_; }
    QLabel* timecode() const { return timecode_; }
    MeterView* meter() const { return meter_; }
    ui::components::tour::Tour* tour() const { return tour_; }

  private:
    void build_title_bar();
    void build_tool_row();
    void build_monitor_row();
    void listen_to_actions();
    std::string title_key() const;
    std::string tools_key() const;
    std::string monitor_row_key() const;

    std::unique_ptr<EditorEntity> entity_;
    ui::chrome::TitleBar* title_bar_ = nullptr;
    QStackedLayout* pages_ = nullptr;
    QWidget* empty_page_ = nullptr;
    QWidget* editor_page_ = nullptr;
    ui::components::tabs::TabStrip* tabs_ = nullptr;
    MonitorCanvas* canvas_ = nullptr;
    TimelineArea* timeline_ = nullptr;
    panels::LeftPanel* left_panel_ = nullptr;
    panels::Inspector* inspector_ = nullptr;
    std::unique_ptr<panels::LookPreviewCache> look_previews_;
    QWidget* transport_ = nullptr;
    ui::widgets::IconButton* play_ = nullptr;
    ui::widgets::IconButton* loop_ = nullptr;
    QLabel* timecode_ = nullptr;
    QWidget* monitor_tools_ = nullptr;
    QLabel* fps_ = nullptr;
    MeterView* meter_ = nullptr;
    QWidget* tool_row_ = nullptr;
    ui::components::segmented::SegmentedControl* tools_ = nullptr;
    ui::components::tour::Tour* tour_ = nullptr;
    std::string title_key_;
    std::string tabs_key_;
    std::string tools_key_;
    std::string monitor_key_;
    bool shown_playing_ = false;
};

// The master meter: the left level above the right one.
class MeterView : public QWidget {
  public:
    explicit MeterView(QWidget* parent = nullptr);
    void set_levels(float left, float right);
    QSize sizeHint() const override { return {64, 12}; }
    // The fill colour of a bar at the level, in the current appearance.
    static QColor colour_at(float level);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    float left_ = 0.0f;
    float right_ = 0.0f;
};

}  // namespace tavel_app::editor::window
