#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>

#include "canvas/surface/surface.h"
#include "tavel_app/editor/gpu_view/frame_view.h"

class QPainter;
class QTimer;
class QWidget;

namespace tavel_app::editor::gpu_view {

class SurfaceWindow;

struct MonitorOptions {
    // Shares textures on a software device too (tests of the shared mode).
    bool share_on_software = false;
};

// The monitor picture drawn through the graphics card for a host widget: read back and painted
// as an image into the host, or presented by a native child window on the host that copies the
// canvas's shared texture into its swapchain. Made only with a device; without one the host
// paints the processor picture itself.
class MonitorSurface : public QObject, public ::canvas::surface::CanvasWindow {
  public:
    using Options = MonitorOptions;
    // Nothing when there is no graphics device, or it was lost.
    static std::unique_ptr<MonitorSurface> make(QWidget* host, Options options = {});
    MonitorSurface(QWidget* host, const GpuDevice::Result& device, Options options);
    ~MonitorSurface() override;

    void set_slot(std::shared_ptr<monitor::FrameSlot> slot);
    void set_background(QColor colour);
    void set_playing(bool playing);
    // A new picture may be in the slot.
    void changed();

    // Paints the canvas's latest picture over the host's whole area; false when the host should
    // paint its own picture (the canvas draws nothing, the device was lost) or the native window
    // shows it.
    bool paint(QPainter& painter);
    // The rectangle the picture takes in the host, in the host's pixels.
    ::canvas::surface::ModeKind mode() const { return canvas_->mode(); }
    std::optional<std::string> reason() const { return canvas_->reason(); }
    FrameView& view() { return canvas_->content(); }
    // Whether a native child window shows the picture over the host: widgets that must show
    // above it are to be native windows too.
    bool covers_host() const { return container_ != nullptr; }
    // Frames the window presented.
    int presented() const;

    float scale_factor() const override;
    void request_frame() override;
    std::optional<std::string> refuses_sharing(const GpuDevice& device) const override;

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // One paint of the canvas; the output goes to the image or the native window.
    ::canvas::surface::CanvasOutput frame();
    void update_bounds();

    QPointer<QWidget> host_;
    std::unique_ptr<::canvas::surface::GpuCanvas<FrameView>> canvas_;
    ::canvas::surface::BoundsCell bounds_ = std::make_shared<std::optional<::canvas::surface::Bounds>>();
    std::shared_ptr<const GpuDevice> device_;
    SurfaceWindow* window_ = nullptr;  // owned by its container
    QWidget* container_ = nullptr;     // a child of the host
    QTimer* timer_ = nullptr;
};

}  // namespace tavel_app::editor::gpu_view
