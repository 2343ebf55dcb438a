#pragma once

#include <QWidget>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace ui::components::tabs {

struct TabItem {
    std::string key;    // stable identity, part of the tab's id
    std::string label;
    bool unsaved = false;
};

struct TabStripRecord {
    std::vector<TabItem> tabs{};
    std::string id;
    std::size_t selected = 0;
    std::function<void(std::size_t)> on_select{};
    std::function<void(std::size_t)> on_close{};
};

class StripTab;
class CloseButton;

// A strip of closable tabs, 36 px high. Arrows, Home and End choose a neighbour while it has the
// focus; a press on a tab does not take the focus.
class TabStrip : public QWidget {
public:
    explicit TabStrip(QWidget* parent = nullptr);
    void set(TabStripRecord record);
    const TabStripRecord& record() const { return record_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override { lay_out(); }

private:
    friend class StripTab;
    friend class CloseButton;
    void lay_out();
    TabStripRecord record_;
    std::vector<StripTab*> tabs_;
};

}  // namespace ui::components::tabs
