#pragma once

#include "tavel_app/editor/window/editor_entity.h"

#include "l10n/language.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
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
namespace ui::components::slider {
class Slider;
}
namespace ui::components::checklist {
class Checklist;
}
namespace ui::fit {
class FitLabel;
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

// What a guide's "Show me" demonstrates once its sample is open (or the wait for it ran out): an
// action on the editor, the guide's title and text in a language, and the element it is about.
struct GuideDemonstration {
    std::function<void(core::EditorCore&)> action;
    std::function<std::pair<std::string, std::string>(l10n::Language)> texts;
    std::string element;
};

// What the title bar's assistant chip shows while the assistant's session is on: its words and
// the state its dot and border are coloured by (muted, success, primary).
struct AssistantChip {
    enum class State : uint8_t { On, Connected, Working };
    std::string text;
    State state = State::On;
    bool operator==(const AssistantChip&) const = default;
};

// The main window's root view: the title bar, the document tabs, the monitor with its transport
// and tool rows, the tool palette, and the toasts and tour over them; with no tab, the empty
// state with New and Open. Rebuilt parts only when what they show changes; while playing only
// the time, the picture and the levels change.
class EditorWindow : public QWidget {
  public:
    EditorWindow(WindowServices services, QWidget* parent = nullptr);
    ~EditorWindow() override;

    EditorEntity& entity() { return *entity_; }
    // The sheet now open over the window, else null; one at a time.
    QDialog* sheet() const { return sheet_; }
    core::EditorCore& ops() { return entity_->ops(); }
    // Brings every part up to date with the editor (the entity's `changed` calls it).
    void refresh();
    // The assistant's chip in the title bar ("Claude is working"); none hides it.
    void set_assistant_chip(std::optional<AssistantChip> chip);

    ui::chrome::TitleBar* title_bar() const { return title_bar_; }
    ui::components::tabs::TabStrip* tab_strip() const { return tabs_; }
    MonitorCanvas* canvas() const { return canvas_; }
    TimelineArea* timeline() const { return timeline_; }
    panels::LeftPanel* left_panel() const { return left_panel_; }
    panels::Inspector* inspector() const { return inspector_; }
    ui::components::segmented::SegmentedControl* tools() const { return tools_; }
    QLabel* timecode() const { return timecode_; }
    QLabel* of_total() const { return of_total_; }
    // The inline time entry while it replaces the timecode, else null.
    QLineEdit* time_entry() const { return time_entry_; }
    void open_time_entry();
    ui::components::slider::Slider* source_scrub() const { return scrub_; }
    ui::components::checklist::Checklist* guide() const { return guide_; }
    QWidget* clip_menu() const { return clip_menu_; }
    ui::fit::FitLabel* tool_hint() const { return tool_hint_; }
    MeterView* meter() const { return meter_; }
    ui::components::tour::Tour* tour() const { return tour_; }
    // Runs the guide's action on whatever tab is active, then points at its element with a
    // one-step tour in the current language.
    void show_guide_step(const GuideDemonstration& guide);
    // What shows while no document does.
    QWidget* start_page() const { return empty_page_; }
    // The side panel beside the work area, shown while help is on, and the learn panel in it.
    QWidget* side_panel() const { return side_panel_; }
    // Made the first time it is asked for: its guide pictures are no part of the window's start.
    QWidget* learn_view() const;
    // The learn panel for another view to show (the start screen's Learn page); none while the
    // side panel shows it.
    QWidget* lend_learn_view();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void show_sheet(QDialog* sheet);
    // Where the keys go: the timeline while a document shows, else the page in view; a text
    // field being edited keeps them.
    QWidget* key_home() const;
    void return_focus_later();
    void return_focus();
    bool tabbing_ = false;
    QMetaObject::Connection focus_follower_;
    bool returning_focus_ = false;
    QPointer<QDialog> sheet_;
    void build_title_bar();
    void build_monitor_tools();
    void refresh_timecode();
    void refresh_guide();
    void refresh_clip_menu();
    void refresh_side_panel();
    void rebuild_for_theme();
    void fit_transport();
    void fit_tool_row();
    void fit_panels();
    void close_time_entry();
    void build_tool_row();
    void build_monitor_row();
    void listen_to_actions();
    std::string title_key() const;
    // What the title bar shows of the active tab's history, which every edit changes.
    struct TitleHistory {
        std::string save_state;
        std::string undo;
        std::string redo;
        bool can_undo = false;
        bool can_redo = false;
        bool operator==(const TitleHistory&) const = default;
    };
    TitleHistory title_history() const;
    void show_title_history(const TitleHistory& shown);
    std::string tools_key() const;
    std::string monitor_row_key() const;
    std::string guide_key() const;

    std::unique_ptr<EditorEntity> entity_;
    ui::chrome::TitleBar* title_bar_ = nullptr;
    QStackedLayout* pages_ = nullptr;
    QWidget* empty_page_ = nullptr;
    QWidget* editor_page_ = nullptr;
    QWidget* side_panel_ = nullptr;
    mutable QPointer<QWidget> learn_view_;
    mutable std::function<QWidget*()> make_learn_view_;
    ui::components::tabs::TabStrip* tabs_ = nullptr;
    MonitorCanvas* canvas_ = nullptr;
    TimelineArea* timeline_ = nullptr;
    panels::LeftPanel* left_panel_ = nullptr;
    panels::Inspector* inspector_ = nullptr;
    std::unique_ptr<panels::LookPreviewCache> look_previews_;
    PanelServices panel_services_;
    // The posters as pictures, each with the poster it was made of.
    std::map<uint64_t, std::pair<std::shared_ptr<const tab::Picture>, QImage>> poster_images_;
    QImage poster_image(uint64_t media);
    // The looks' stills: the small linear copies of the posters, each with the frame it was made of.
    std::map<uint64_t, std::pair<std::shared_ptr<const raster_core::frame::LinearFrame>, QImage>> look_stills_;
    QImage look_still(uint64_t media);
    QWidget* transport_ = nullptr;
    ui::widgets::IconButton* play_ = nullptr;
    ui::widgets::IconButton* loop_ = nullptr;
    QLabel* timecode_ = nullptr;
    QLabel* of_total_ = nullptr;
    QWidget* timecode_box_ = nullptr;
    QLineEdit* time_entry_ = nullptr;
    QWidget* monitor_tools_ = nullptr;
    QWidget* monitor_controls_ = nullptr;
    ui::components::slider::Slider* scrub_ = nullptr;
    ui::components::checklist::Checklist* guide_ = nullptr;
    QWidget* clip_menu_ = nullptr;
    ui::fit::FitLabel* tool_hint_ = nullptr;
    size_t guide_observer_ = 0;
    std::string guide_key_;
    std::string clip_menu_key_;
    QLabel* fps_ = nullptr;
    MeterView* meter_ = nullptr;
    QWidget* tool_row_ = nullptr;
    ui::components::segmented::SegmentedControl* tools_ = nullptr;
    ui::components::tour::Tour* tour_ = nullptr;
    std::string title_key_;
    TitleHistory title_history_;
    std::string tabs_key_;
    std::string tools_key_;
    std::string monitor_key_;
    bool shown_playing_ = false;
    std::optional<AssistantChip> assistant_chip_;
    std::function<std::vector<std::filesystem::path>(const std::vector<std::string>&)> local_paths_of_urls_;
    // Files dropped from outside the program onto any part of the window, the point in window pixels.
    bool take_file_drop(QWidget* target, QEvent* event);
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
