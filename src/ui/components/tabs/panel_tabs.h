#pragma once

#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui::kit {
class Popover;
}
namespace ui::components::menu {
struct Trigger;
}

namespace ui::components::tabs {

struct PanelTabsRecord {
    std::vector<std::string> tabs{};
    std::vector<std::optional<std::string>> tips{};  // detail per tab; may be shorter than tabs
    std::string id;
    std::size_t selected = 0;
    std::function<void(std::size_t)> on_select{};
};

// Which tabs stay in the row: estimates in px, the room the row measured (none before its first
// layout), the selected index and the "More" tab's estimate. Gaps count the 4 px the row draws,
// between tabs and before "More".
std::vector<bool> fold_tabs(const std::vector<float>& estimates, std::optional<float> room, std::size_t selected,
                            float more_estimate);

// The tab estimate: the text at 13 px, weight 500, with 10 px each side.
float panel_tab_estimate(const std::string& label);

class PanelTab;

// The tabs atop a side panel. Tabs that do not fit fold, in order, into a "More" tab with a menu;
// the selected tab always stays in the row.
class PanelTabs : public QWidget {
public:
    explicit PanelTabs(QWidget* parent = nullptr);
    ~PanelTabs() override;
    void set(PanelTabsRecord record);
    const PanelTabsRecord& record() const { return record_; }

    std::optional<float> room() const { return room_; }
    const std::vector<bool>& visible() const { return visible_; }
    kit::Popover* more_popover() const { return popover_; }
    QSize sizeHint() const override { return {200, 45}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    friend class PanelTab;
    void refold();
    void lay_out();
    PanelTabsRecord record_;
    std::optional<float> room_;
    std::vector<bool> visible_;
    std::vector<PanelTab*> tabs_;
    QWidget* more_ = nullptr;
    kit::Popover* popover_ = nullptr;
    std::unique_ptr<menu::Trigger> trigger_;
};

}  // namespace ui::components::tabs
