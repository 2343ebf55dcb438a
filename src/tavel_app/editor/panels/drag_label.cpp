/*
 * Paints the chip shown under the pointer, runs a drag with it, and tells clicks from drags.
 * PanelPress is fed in a fixed order: press notes where the button went down, drag_starts judges
 * the moves, and clicked judges the release and resets the state for the next press.
 */
#include "tavel_app/editor/panels/drag_label.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "tavel_app/editor/panels/panel_look.h"
#include "ui/kit/popover.h"
#include "ui/kit/theme.h"
#include "ui/kit/type_scale.h"

namespace tavel_app::editor::panels {

void start_panel_drag(QWidget* source, QMimeData* data, const std::string& label) {
    auto* drag = new QDrag(source);
    // The drag owns the data from here on; the caller must not delete it.
    drag->setMimeData(data);
    const QPixmap picture =
        QPixmap::fromImage(DragLabel(label).render(source->devicePixelRatioF(), ui::kit::see_through_windows()));
    drag->setPixmap(picture);
    // The picture's size is in device pixels but the hot spot is not. At a ratio of 2, a picture
    // 200 pixels wide gives x = 200 / 4 = 50, the middle of a chip 100 wide.
    drag->setHotSpot(QPoint(picture.width(), picture.height()) / (2 * picture.devicePixelRatio()));
    drag->exec(Qt::CopyAction);
}

void PanelPress::press(const QMouseEvent* e) {
    dragged_ = false;
    pressed_ = e->button() == Qt::LeftButton;
    at_ = e->position().toPoint();
}

bool PanelPress::drag_starts(const QMouseEvent* e) {
    // A move event reports held buttons through buttons(), so a release that was missed does not
    // lead to a drag.
    if (!pressed_ || !(e->buttons() & Qt::LeftButton)) return false;
    // The distance is the sum of both directions: 6 across and 4 down count as 10.
    if ((e->position().toPoint() - at_).manhattanLength() < QApplication::startDragDistance()) return false;
    // Cleared so that further moves of the same press do not start a second drag.
    pressed_ = false;
    dragged_ = true;
    return true;
}

bool PanelPress::clicked(const QWidget* item, const QMouseEvent* e) {
    const bool dragged = dragged_;
    pressed_ = dragged_ = false;
    return !dragged && e->button() == Qt::LeftButton && item->rect().contains(e->position().toPoint());
}
namespace {

constexpr int kRadius = 6;
constexpr int kPadX = 10;
constexpr int kPadY = 4;

}  // namespace

QImage DragLabel::render(qreal device_ratio, bool see_through) const {
    const bool dark = ui::kit::current_theme().dark;
    const QFont font = ui::kit::TypeScale::body().font();
    const QFontMetrics metrics(font);
    const QString label = QString::fromStdString(text_);
    const QSize chip(metrics.horizontalAdvance(label) + 2 * kPadX, metrics.height() + 2 * kPadY);
    // The floating panels' two shadows, in the room they take around the chip.
    const int margin = see_through ? ui::kit::kPanelShade : 0;
    const QRectF box(margin, margin, chip.width(), chip.height());
    QImage image(QSize(chip.width() + 2 * margin, chip.height() + 2 * margin) * device_ratio,
                 QImage::Format_ARGB32_Premultiplied);
    // Lets the painting below use the chip's logical coordinates although the image has more
    // pixels.
    image.setDevicePixelRatio(device_ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, see_through);
    if (see_through) ui::kit::paint_panel_shadow(p, box, dark, kRadius);
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(shape, role(Colour::card));
    // The text's smoothing stays inside the chip, which is opaque.
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(role(Colour::text));
    p.drawText(box, Qt::AlignCenter, label);
    return image;
}

}  // namespace tavel_app::editor::panels
