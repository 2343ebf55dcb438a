/*
 * Provides a clickable, focusable widget whose look comes from a painter callback, plus helpers to
 * draw an icon tile and make a label. Mouse release and activation keys both end in activate,
 * while a context-menu request goes to a callback of its own.
 */
#include "shell/home/activatable.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/controls.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"

namespace shell::home {

void paint_tile(QPainter& p, const QRectF& box, const QColor& fill, ui::kit::Icon icon, int icon_size) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // Tiles from 40 px wide get the larger corners: 40 gives 12, 39 gives 8.
    const double radius = box.width() >= 40 ? 12 : 8;
    p.drawRoundedRect(box, radius, radius);
    ui::kit::paint_icon(p, box, icon, icon_size, QColor(Qt::white));
}

QLabel* text_label(const std::string& text, float size, int weight, const QColor& colour, bool wrap) {
    auto* label = new QLabel(QString::fromStdString(text));
    label->setFont(ui::kit::interface_font(size, weight));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setWordWrap(wrap);
    return label;
}

Activatable::Activatable(std::string id, std::function<void()> action, Painter painter, QSize hint)
    : action_(std::move(action)), painter_(std::move(painter)), hint_(hint) {
    setObjectName(QString::fromStdString(id));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which keeps the hover flag given to the
    // painter current.
    setAttribute(Qt::WA_Hover);
    setMinimumHeight(hint.height());
}

void Activatable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 px inset leaves room for the focus ring: its 2 px pen, centred 1 px in, covers just
    // that band.
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    const bool focus = hasFocus();
    if (focus) {
        p.setPen(QPen(ui::kit::current_theme().color("ring"), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
    // Called without a check, so the painter must not be empty; the action and on_context may be.
    painter_(p, box, underMouse(), focus);
}

void Activatable::mouseReleaseEvent(QMouseEvent* e) {
    // Acting on release lets the user cancel by moving off the widget first.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) activate();
}

void Activatable::contextMenuEvent(QContextMenuEvent* e) {
    if (on_context) on_context(e->globalPos());
}

void Activatable::keyPressEvent(QKeyEvent* e) {
    if (ui::kit::is_activation_key(e)) {
        activate();
        e->accept();
        return;
    }
    // The base class ignores keys it does not use, so they travel on to the parent.
    QWidget::keyPressEvent(e);
}

}  // namespace shell::home
