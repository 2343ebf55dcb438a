#pragma once

#include <string>

#include <QImage>
#include <QPoint>

class QMimeData;
class QMouseEvent;
class QWidget;

// The chip that labels an item while it is dragged out of a side panel.
namespace tavel_app::editor::panels {

class DragLabel {
  public:
    explicit DragLabel(std::string text = {}) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    // The chip with its two shadows in the theme now showing, at the device pixel ratio; the
    // shadows' room surrounds it. Where see-through pixels do not show what lies below, the chip
    // alone, every pixel either fully drawn or left out, so that its shape cuts the drag's window.
    QImage render(qreal device_ratio = 1.0, bool see_through = true) const;

  private:
    std::string text_;
};

// Drags the data out of the widget under the chip of the label, as a copy; returns when it ends.
void start_panel_drag(QWidget* source, QMimeData* data, const std::string& label);

// Tells a click on a panel item from a drag out of it. A move with the left button held past the
// drag distance from the press starts the drag, once; the release after a drag is no click.
class PanelPress {
  public:
    void press(const QMouseEvent* e);
    bool drag_starts(const QMouseEvent* e);
    bool clicked(const QWidget* item, const QMouseEvent* e);

  private:
    bool pressed_ = false;
    bool dragged_ = false;
    QPoint at_;
};

}  // namespace tavel_app::editor::panels
