#pragma once

#include <functional>
#include <string>

#include <QColor>
#include <QSize>
#include <QWidget>

#include "ui/kit/icons.h"

class QKeyEvent;
class QLabel;
class QPainter;

namespace shell::home {

// A label in the interface font and the colour given, wrapping unless told.
QLabel* text_label(const std::string& text, float size, int weight, const QColor& colour, bool wrap = true);

// A rounded tile in the fill colour with the icon in white at its centre.
void paint_tile(QPainter& p, const QRectF& box, const QColor& fill, ui::kit::Icon icon, int icon_size);

// A piece that a click, or Enter or Space without modifiers, activates: a tab stop with the
// focus rings, the hover look and the pointing hand.
class Activatable : public QWidget {
  public:
    using Painter = std::function<void(QPainter&, const QRectF&, bool hover, bool focus)>;
    Activatable(std::string id, std::function<void()> action, Painter painter, QSize hint);
    std::function<void(const QPoint&)> on_context;
    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return {0, hint_.height()}; }
    void activate() {
        if (action_) action_();
    }

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

  private:
    std::function<void()> action_;
    Painter painter_;
    QSize hint_;
};

}  // namespace shell::home
