#include "tavel_app/editor/window/monitor_canvas.h"

#include <QPainter>

namespace tavel_app::editor::window {

MonitorCanvas::MonitorCanvas(QWidget* parent) : QWidget(parent) {
    setObjectName("monitor-canvas");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(320, 180);
}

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
                // ARGB32 is blue, green, red, alpha in memory: the picture's own byte order.
                image_ = QImage(p.bgra.data(), static_cast<int>(p.width), static_cast<int>(p.height),
                                static_cast<qsizetype>(p.width) * 4, QImage::Format_ARGB32)
                             .copy();
                shown_ = slot->request;
                changed = true;
            }
        }
    }
    if (changed || animating_) update();
}

void MonitorCanvas::set_background(QColor color) {
    color.setAlphaF(1.0f);
    if (color == background_) return;
    background_ = color;
    update();
}

void MonitorCanvas::set_animating(bool on) {
    if (on == animating_) return;
    animating_ = on;
    update();
}

void MonitorCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    if (on_painted) on_painted(static_cast<float>(width()));
    if (image_.isNull()) return;
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
    if (safe_areas_) {
        painter.setPen(QPen(QColor(255, 255, 255, 140), 1));
        for (double inset : {0.05, 0.1}) {
            const int dx = static_cast<int>(target.width() * inset);
            const int dy = static_cast<int>(target.height() * inset);
            painter.drawRect(target.adjusted(dx, dy, -dx, -dy));
        }
    }
}

}  // namespace tavel_app::editor::window
