#include "tavel_app/editor/window/monitor_canvas.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tavel_app/editor/gpu_view/monitor_surface.h"

namespace tavel_app::editor::window {

MonitorCanvas::MonitorCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("monitor-canvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(320, 180);
}

MonitorCanvas::~MonitorCanvas() = default;

void MonitorCanvas::start_gpu() {
    if (gpu_tried_) return;
    gpu_tried_ = true;
    gpu_ = gpu_view::MonitorSurface::make(this);
    if (!gpu_) return;
    gpu_->set_background(background_);
    gpu_->set_playing(animating_);
    if (slot_) {
        gpu_->set_slot(slot_);
        gpu_->changed();
    }
}

void MonitorCanvas::showEvent(QShowEvent*) { start_gpu(); }

void MonitorCanvas::present(const std::shared_ptr<monitor::FrameSlot>& slot, bool safe_areas) {
    bool changed = safe_areas != safe_areas_;
    safe_areas_ = safe_areas;
    if (!slot) {
        if (!image_.isNull()) {
            image_ = QImage();
            shown_ = 0;
            changed = true;
        }
    } else {
        std::lock_guard lock(slot->mutex);
        if (slot->picture && slot->request != shown_) {
            const monitor::MonitorPicture& p = *slot->picture;
            if (p.width > 0 && p.height > 0 && p.bgra.size() >= size_t{p.width} * p.height * 4) {
                // ARGB32 is blue, green, red, alpha in memory: the picture's own byte order. A
                // picture of the size shown before is copied into that one's storage, whose pages
                // are already in memory.
                const QSize size(static_cast<int>(p.width), static_cast<int>(p.height));
                const qsizetype row = static_cast<qsizetype>(p.width) * 4;
                if (image_.size() == size && image_.format() == QImage::Format_ARGB32 && image_.bytesPerLine() == row) {
                    std::memcpy(image_.bits(), p.bgra.data(), static_cast<size_t>(row) * p.height);
                } else {
                    image_ = QImage(p.bgra.data(), size.width(), size.height(), row, QImage::Format_ARGB32).copy();
                }
                shown_ = slot->request;
                changed = true;
            }
        }
    }
    slot_ = slot;
    if (gpu_) {
        gpu_->set_slot(slot);
        if (changed) gpu_->changed();
    }
    if (changed || animating_) update();
}

void MonitorCanvas::set_background(QColor color) {
    color.setAlphaF(1.0f);
    if (color == background_) return;
    background_ = color;
    if (gpu_) gpu_->set_background(color);
    update();
}

void MonitorCanvas::set_animating(bool on) {
    if (on == animating_) return;
    animating_ = on;
    if (gpu_) gpu_->set_playing(on);
    update();
}

QRectF MonitorCanvas::fitted(QSizeF picture, QSizeF bounds) {
    if (!(picture.width() > 0) || !(picture.height() > 0)) return {};
    const qreal available_w = std::max<qreal>(bounds.width() - 24, 1);
    const qreal available_h = std::max<qreal>(bounds.height() - 24, 1);
    const qreal scale = std::min(available_w / picture.width(), available_h / picture.height());
    const QSizeF shown = picture * scale;
    return {QPointF((bounds.width() - shown.width()) * 0.5, (bounds.height() - shown.height()) * 0.5), shown};
}

namespace {

// Halves go toward zero.
qreal round_device(qreal v) { return v < 0 ? -std::ceil(-v - 0.5) : std::ceil(v - 0.5); }

// The rectangle moved onto whole device pixels, so that the picture never blurs across one.
QRectF on_device_pixels(const QRectF& r, qreal scale) {
    const qreal x0 = round_device(r.left() * scale), y0 = round_device(r.top() * scale);
    const qreal x1 = std::max(x0, round_device(r.right() * scale)), y1 = std::max(y0, round_device(r.bottom() * scale));
    // The painter takes the size back to device pixels and truncates it: a thousandth of a device
    // pixel keeps 823.9999 from losing the last row.
    constexpr qreal kNudge = 1e-3;
    return {x0 / scale, y0 / scale, (x1 - x0 + kNudge) / scale, (y1 - y0 + kNudge) / scale};
}

}  // namespace

void MonitorCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (on_painted) on_painted(static_cast<float>(width()));
    // The card's picture once it has one; until then, and without a device, the processor's.
    const bool on_card = gpu_ && gpu_->paint(painter);
    if (image_.isNull()) return;
    const QRectF shown = fitted(QSizeF(image_.size()), QSizeF(size()));
    // The device pixels per window pixel of what is painted on: the screen's, or a picture's when
    // the canvas is rendered into one.
    const qreal scale = painter.deviceTransform().m11() > 0 ? painter.deviceTransform().m11() : devicePixelRatioF();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!on_card) painter.drawImage(on_device_pixels(shown, scale), image_);
    if (safe_areas_) {
        QColor white = Qt::white;
        white.setAlphaF(0.6f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::NoBrush);
        for (qreal part : {0.9, 0.8}) {
            const QSizeF size = shown.size() * part;
            const QRectF outline = on_device_pixels(
                QRectF(shown.topLeft() + QPointF((shown.width() - size.width()) / 2, (shown.height() - size.height()) / 2),
                       size),
                scale);
            // A border one pixel wide inside the rectangle on every side, on whole device pixels.
            const qreal px = std::max<qreal>(1, round_device(scale)) / scale;
            painter.fillRect(QRectF(outline.left(), outline.top(), outline.width(), px), white);
            painter.fillRect(QRectF(outline.left(), outline.bottom() - px, outline.width(), px), white);
            painter.fillRect(QRectF(outline.left(), outline.top() + px, px, outline.height() - 2 * px), white);
            painter.fillRect(QRectF(outline.right() - px, outline.top() + px, px, outline.height() - 2 * px), white);
        }
    }
}

void MonitorCanvas::mousePressEvent(QMouseEvent* e) {
    setFocus(Qt::MouseFocusReason);
    if (e->button() == Qt::LeftButton && on_press) on_press(mapTo(window(), e->position()));
    e->accept();
}

void MonitorCanvas::mouseMoveEvent(QMouseEvent* e) {
    // The implicit grab keeps these coming while the button is down, outside the canvas too.
    if ((e->buttons() & Qt::LeftButton) && on_drag_move) on_drag_move(mapTo(window(), e->position()), QSizeF(size()));
}

void MonitorCanvas::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && on_release) on_release();
}

}  // namespace tavel_app::editor::window
