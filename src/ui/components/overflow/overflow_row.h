#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/components/menu/menu.h"
#include "ui/kit/popover.h"
namespace ui::widgets {
class IconButton;
}

namespace ui::components::overflow {

struct OverflowItem {
    QWidget* element = nullptr;          // the row owns it once set
    std::optional<menu::MenuEntry> entry;  // what stands for it in the "more" menu
};

struct OverflowRecord {
    std::string id;
    std::vector<OverflowItem> items{};
    std::optional<float> limit{};               // the room's right edge in window px
    std::function<QWidget*()> more_panel{};     // set: "more" shows this panel instead of the menu
    float gap = 0;
    float reserved = 0;
    bool occlude = false;
    bool align_start = false;
};

inline constexpr float kMoreButton = 28;

struct Fold {
    std::vector<bool> folded;
    bool overflows = false;
};

// Which items to fold into `available` px: visited from the last item when `from_last`, else from
// the first, folding foldable ones until the total fits within 0.5 px. Without a room nothing folds.
Fold fold_items(const std::vector<std::optional<float>>& widths, const std::vector<bool>& foldable,
                std::optional<float> available, float gap, bool from_last);

class OverflowRow : public QWidget {
public:
    explicit OverflowRow(QWidget* parent = nullptr);
    ~OverflowRow() override;
    void set(OverflowRecord record);
    const OverflowRecord& record() const { return record_; }

    const Fold& fold() const { return fold_; }
    std::optional<float> available() const { return available_; }
    widgets::IconButton* more_button() const { return more_; }
    kit::Popover* more_popover() const { return popover_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent*) override { refold(); }
    void moveEvent(QMoveEvent*) override { refold(); }
    bool event(QEvent* e) override;

private:
    void refold();
    void lay_out();
    OverflowRecord record_;
    std::vector<std::optional<float>> widths_;
    std::optional<float> available_;
    Fold fold_;
    widgets::IconButton* more_ = nullptr;
    QPointer<kit::Popover> popover_;
    std::unique_ptr<menu::Trigger> trigger_;
};

}  // namespace ui::components::overflow
