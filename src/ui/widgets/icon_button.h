#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "ui/components/tooltip/tip.h"
#include "ui/kit/action.h"
#include "ui/kit/icons.h"

namespace ui::widgets {

struct IconButtonRecord {
    kit::Icon icon = kit::Icon::Plus;
    std::string id;
    std::optional<std::string> tooltip{};            // the plain tooltip, with the action's binding
    std::optional<components::tooltip::TipContent> tip{};  // the rich one; wins over tooltip
    std::optional<kit::Action> action{};             // dispatched on click when there is no handler
    std::function<void()> on_click{};
    bool selected = false;
    bool disabled = false;
};

// The square borderless button with one icon. After a press it shows no tooltip until the
// pointer has left it once.
class IconButton : public QWidget {
public:
    explicit IconButton(QWidget* parent = nullptr);
    void set(IconButtonRecord record);
    const IconButtonRecord& record() const { return record_; }
    bool pressed_flag() const { return pressed_; }

    QColor icon_color() const;
    QColor fill() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override;

private:
    QWidget* build_tip();
    IconButtonRecord record_;
    bool pressed_ = false;
    bool held_ = false;
};

}  // namespace ui::widgets
