#pragma once

#include <string>

#include <QImage>

class QMimeData;
class QWidget;

// The chip that labels an item while it is dragged out of a side panel.
namespace tavel_app::editor::panels {

class DragLabel {
  public:
    explicit DragLabel(std::string text = {}) : text_(std::move(text)) {}
    const std::string& text() const { return text_; }
    // The chip with its two shadows in the theme now showing, at the device pixel ratio; the
    // shadows' room surrounds it.
    QImage render(qreal device_ratio = 1.0) const;

  private:
    std::string text_;
};

// Drags the data out of the widget under the chip of the label, as a copy; returns when it ends.
void start_panel_drag(QWidget* source, QMimeData* data, const std::string& label);

}  // namespace tavel_app::editor::panels
