#pragma once

#include <QWindow>

#include <memory>
#include <vector>

#include "canvas/surface/surface.h"
#include "gpu/device/device.h"

namespace tavel_app::editor::gpu_view {

// A native window of Vulkan surface type that shows the canvas's shared frames: it acquires a
// swapchain image, copies the frame into it once the fence has reached the frame's value, and
// presents (first in, first out). Mouse input goes to the widget below it.
class SurfaceWindow : public QWindow {
  public:
    SurfaceWindow(std::shared_ptr<const ::gpu::device::GpuDevice> device, QObject* forward_to);
    ~SurfaceWindow() override;

    // The window's Vulkan surface once it exists, else null.
    VkSurfaceKHR surface() const;
    // Presents the frame unless it is the one last presented and the window was not exposed
    // since; false when no image could be had this time (ask again later).
    bool present(const ::canvas::surface::CanvasSurface& frame);
    int presented() const { return presented_; }

  protected:
    void exposeEvent(QExposeEvent*) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

  private:
    bool make_swapchain();
    void drop_swapchain();
    void forward(QMouseEvent* event);

    std::shared_ptr<const ::gpu::device::GpuDevice> device_;
    QObject* forward_to_ = nullptr;
    VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
    VkExtent2D extent_{};
    std::vector<VkImage> images_;
    std::vector<VkSemaphore> rendered_;  // one per swapchain image
    struct Acquire {
        VkSemaphore semaphore = VK_NULL_HANDLE;
        uint64_t value = 0;  // the device value of the submission that waited on it
    };
    std::vector<Acquire> acquires_;
    size_t next_acquire_ = 0;
    uint64_t shown_id_ = 0, shown_value_ = 0;
    bool exposed_ = false;
    bool stale_ = false;
    int presented_ = 0;
};

}  // namespace tavel_app::editor::gpu_view
