#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

#include "tavel_app/editor/monitor/services.h"

namespace tavel_app::editor::gpu_view {
class MonitorSurface;
}

namespace tavel_app::editor::window {

// The monitor's viewer, presenting through the processor: the frame slot's latest picture fitted
// into the widget on black, with the safe areas over it when asked.
class MonitorCanvas : public QWidget {
  public:
    explicit MonitorCanvas(QWidget* parent = nullptr);
    ~MonitorCanvas() override;
    // Takes the slot's picture when it is newer than the one shown.
    void present(const std::shared_ptr<monitor::FrameSlot>& slot, bool safe_areas);
    // What shows around and through the picture; opaque.
    void set_background(QColor color);
    // While on, every present paints again, so the canvas follows playback frame by frame.
    void set_animating(bool on);
    QColor background() const { return background_; }
    bool animating() const { return animating_; }
    // Told the width it was painted at, in pixels.
    std::function<void(float)> on_painted;
    // The left button on the picture, in window coordinates; moves are told while it is held,
    // with the canvas's size, outside the canvas too.
    std::function<void(QPointF)> on_press;
    std::function<void(QPointF, QSizeF)> on_drag_move;
    std::function<void()> on_release;
    // Where a picture of that size is drawn: fitted inside a 12-pixel margin and centred.
    static QRectF fitted(QSizeF picture, QSizeF bounds);
    const QImage& image() const { return image_; }
    uint64_t shown_request() const { return shown_; }
    // The picture drawn on the graphics card, when there is a device; else the processor's is painted.
    gpu_view::MonitorSurface* gpu() const { return gpu_.get(); }

  protected:
    void showEvent(QShowEvent*) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

  private:
    QImage image_;
    uint64_t shown_ = 0;
    bool safe_areas_ = false;
    QColor background_ = Qt::black;
    bool animating_ = false;
    std::unique_ptr<gpu_view::MonitorSurface> gpu_;
    // The graphics device starts when the canvas is first shown: a start screen shows none.
    bool gpu_tried_ = false;
    std::shared_ptr<monitor::FrameSlot> slot_;
    void start_gpu();
};

}  // namespace tavel_app::editor::window
