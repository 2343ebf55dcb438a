/*
 * Copies shared canvas frames into a swapchain of its own and presents them. present() runs the
 * whole path: it rebuilds the swapchain when that is missing, stale or of the wrong size, skips a
 * frame already shown, acquires an image, records the copy, submits it behind two waits and queues
 * the image for display. An expose event lets frames through and forgets the last one shown, while
 * the loss of the platform surface stops them and drops the swapchain. Mouse events are sent on to
 * the host widget.
 */
#include "tavel_app/editor/gpu_view/surface_window.h"

#include <QCoreApplication>
#include <QExposeEvent>
#include <QMouseEvent>
#include <QPlatformSurfaceEvent>
#include <QVulkanInstance>
#include <QWidget>

#include <algorithm>

#include "gpu/resources/resources.h"
#include "logging/log.h"

namespace tavel_app::editor::gpu_view {
namespace {

using ::gpu::device::GpuDevice;
using ::gpu::device::vk_struct;

// The process's Vulkan instance as Qt knows it, so that Qt makes window surfaces on it.
QVulkanInstance* qt_instance(const GpuDevice& device) {
    // Made once, from the instance of the first device passed in. A failed creation is remembered
    // as null and not tried again.
    static QVulkanInstance* instance = [&] {
        auto* made = new QVulkanInstance;
        made->setVkInstance(device.instance());
        if (!made->create()) {
            delete made;
            return static_cast<QVulkanInstance*>(nullptr);
        }
        return made;
    }();
    return instance;
}

}  // namespace

SurfaceWindow::SurfaceWindow(std::shared_ptr<const GpuDevice> device, QObject* forward_to)
    : device_(std::move(device)), forward_to_(forward_to) {
    // The surface type and the instance are set before the platform window exists, since Qt makes
    // the surface from them. With no instance, surface() stays null and no swapchain can be made.
    setSurfaceType(QSurface::VulkanSurface);
    if (QVulkanInstance* instance = qt_instance(*device_)) setVulkanInstance(instance);
}

SurfaceWindow::~SurfaceWindow() { drop_swapchain(); }

VkSurfaceKHR SurfaceWindow::surface() const {
    // Without a platform window there is no surface yet, so callers get null until create() has
    // run.
    if (vulkanInstance() == nullptr || !handle()) return VK_NULL_HANDLE;
    return QVulkanInstance::surfaceForWindow(const_cast<SurfaceWindow*>(this));
}

void SurfaceWindow::drop_swapchain() {
    // Makes repeated calls harmless: make_swapchain(), the surface event and the destructor all
    // come through here, often with nothing left to free.
    if (swapchain_ == VK_NULL_HANDLE && acquires_.empty()) return;
    // Presents and copies still queued use them.
    ::gpu::device::wait_device(*device_);
    VkDevice d = device_->handle();
    for (VkSemaphore s : rendered_) vkDestroySemaphore(d, s, nullptr);
    for (const Acquire& a : acquires_) vkDestroySemaphore(d, a.semaphore, nullptr);
    rendered_.clear();
    acquires_.clear();
    // The images belong to the swapchain and go with it, so they are only forgotten here, not
    // destroyed.
    images_.clear();
    if (swapchain_ != VK_NULL_HANDLE) vkDestroySwapchainKHR(d, swapchain_, nullptr);
    swapchain_ = VK_NULL_HANDLE;
}

bool SurfaceWindow::make_swapchain() {
    // The old swapchain goes first, so a failure further down leaves the window with none and the
    // next present() starts over.
    drop_swapchain();
    VkSurfaceKHR surface_handle = surface();
    if (surface_handle == VK_NULL_HANDLE) return false;
    VkSurfaceCapabilitiesKHR caps{};
    if (!device_->check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device_->physical(), surface_handle, &caps),
                        "vkGetPhysicalDeviceSurfaceCapabilitiesKHR")) {
        return false;
    }
    VkExtent2D extent = caps.currentExtent;
    // This special value means the surface takes its size from the swapchain, so the window's size
    // in physical pixels is used, at least 1x1.
    if (extent.width == 0xFFFFFFFFu) {
        const QSize size = this->size() * devicePixelRatio();
        extent = {uint32_t(std::max(size.width(), 1)), uint32_t(std::max(size.height(), 1))};
    }
    extent.width = std::clamp(extent.width, caps.minImageExtent.width, caps.maxImageExtent.width);
    extent.height = std::clamp(extent.height, caps.minImageExtent.height, caps.maxImageExtent.height);
    // A surface can report a zero size, for instance when minimised, and no swapchain can be made
    // for it.
    if (extent.width == 0 || extent.height == 0) return false;
    // Three images are wanted, within the surface's limits, where a maximum of 0 means no limit: a
    // minimum of 2 with maximum 0 gives 3, and with maximum 2 gives 2.
    uint32_t count = std::max<uint32_t>(3, caps.minImageCount);
    if (caps.maxImageCount != 0) count = std::min(count, caps.maxImageCount);
    auto info = vk_struct<VkSwapchainCreateInfoKHR>(VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR);
    info.surface = surface_handle;
    info.minImageCount = count;
    info.imageFormat = VK_FORMAT_B8G8R8A8_UNORM;
    info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    info.imageExtent = extent;
    info.imageArrayLayers = 1;
    // The images are only cleared and copied into, never rendered to, so transfer use is enough.
    info.imageUsage = VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps.currentTransform;
    // When opaque is not supported, x & -x picks the lowest supported bit: 0b1100 gives 0b0100.
    // Exactly one bit may be passed.
    info.compositeAlpha = (caps.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR)
                              ? VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR
                              : VkCompositeAlphaFlagBitsKHR(caps.supportedCompositeAlpha & -caps.supportedCompositeAlpha);
    // First in, first out is the one mode that Vulkan requires of each surface that can present,
    // so support is not queried.
    info.presentMode = VK_PRESENT_MODE_FIFO_KHR;
    info.clipped = VK_TRUE;
    VkDevice d = device_->handle();
    if (!device_->check(vkCreateSwapchainKHR(d, &info, nullptr, &swapchain_), "vkCreateSwapchainKHR")) {
        swapchain_ = VK_NULL_HANDLE;
        return false;
    }
    uint32_t n = 0;
    // The first call gets the count and the second fills the array; n is applied again in case
    // fewer images came back.
    vkGetSwapchainImagesKHR(d, swapchain_, &n, nullptr);
    images_.resize(n);
    vkGetSwapchainImagesKHR(d, swapchain_, &n, images_.data());
    images_.resize(n);
    const auto semaphore_info = vk_struct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
    rendered_.assign(n, VK_NULL_HANDLE);
    for (VkSemaphore& s : rendered_) vkCreateSemaphore(d, &semaphore_info, nullptr, &s);
    // The image index is known only after acquiring, so these semaphores cannot be tied to images.
    // They are used in rotation instead, one more than there are images.
    acquires_.assign(n + 1, Acquire{});
    for (Acquire& a : acquires_) vkCreateSemaphore(d, &semaphore_info, nullptr, &a.semaphore);
    next_acquire_ = 0;
    extent_ = extent;
    stale_ = false;
    return true;
}

bool SurfaceWindow::present(const ::canvas::surface::CanvasSurface& frame) {
    // True tells the caller not to retry: a hidden window would otherwise keep its timer running
    // for nothing. The next expose event asks the host to repaint.
    if (!exposed_ || !frame.texture) return true;
    const QSize physical = size() * devicePixelRatio();
    if (swapchain_ == VK_NULL_HANDLE || stale_ || extent_.width != uint32_t(physical.width()) ||
        extent_.height != uint32_t(physical.height())) {
        if (!make_swapchain()) return false;
        // The new images hold no picture yet, so even an unchanged frame has to be presented
        // again.
        shown_id_ = 0;
    }
    // The texture alone is not enough to tell frames apart, since one texture can be drawn into
    // again; the fence value then differs.
    if (frame.texture_id == shown_id_ && frame.fence_value == shown_value_) return true;
    Acquire& acquire = acquires_[next_acquire_];
    // Its last wait must have run before the semaphore is signalled again.
    if (device_->completed_value() < acquire.value) return false;
    VkDevice d = device_->handle();
    uint32_t index = 0;
    // The timeout of 0 makes this a poll: with no free image it returns at once and the caller
    // tries again later.
    const VkResult got = vkAcquireNextImageKHR(d, swapchain_, 0, acquire.semaphore, VK_NULL_HANDLE, &index);
    if (got == VK_NOT_READY || got == VK_TIMEOUT) return false;
    if (got == VK_ERROR_OUT_OF_DATE_KHR) {
        stale_ = true;
        return false;
    }
    if (got != VK_SUCCESS && got != VK_SUBOPTIMAL_KHR) {
        device_->check(got, "vkAcquireNextImageKHR");
        return false;
    }
    // The image is still usable, so this frame is shown and the swapchain is rebuilt on the next
    // call.
    if (got == VK_SUBOPTIMAL_KHR) stale_ = true;
    auto commands = ::gpu::resources::begin_commands(*device_, "monitor present");
    if (!commands) return false;
    VkCommandBuffer cb = (*commands)->buffer;
    ::gpu::resources::transition(cb, images_[index], VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkImageCopy region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    // Only the area common to both images may be copied: a 640x700 texture in an 800x600 window
    // gives 640x600, and the strip to the right is cleared.
    region.extent = {std::min(extent_.width, frame.texture->width), std::min(extent_.height, frame.texture->height), 1};
    if (region.extent.width < extent_.width || region.extent.height < extent_.height) {
        // A frame of the size before a resize: the rest of the window is cleared black.
        const VkClearColorValue black{{0, 0, 0, 1}};
        const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdClearColorImage(cb, images_[index], VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &black, 1, &range);
        ::gpu::resources::transition(cb, images_[index], VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
                                     VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    }
    vkCmdCopyImage(cb, frame.texture->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, images_[index],
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    ::gpu::resources::transition(cb, images_[index], VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
    if (!::gpu::resources::end_commands(**commands)) return false;
    // The copy waits for the canvas to finish this frame and for the acquired image to be released
    // by the display. The acquire semaphore is binary, so its value of 0 is ignored.
    const GpuDevice::Wait waits[] = {
        {frame.fence, frame.fence_value, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT},
        {acquire.semaphore, 0, VK_PIPELINE_STAGE_2_ALL_TRANSFER_BIT},
    };
    const GpuDevice::Wait signal{rendered_[index], 0, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT};
    // The callback does nothing itself; its captures hold the command buffer and the texture while
    // the submission keeps the callback.
    const std::optional<uint64_t> value = device_->submit(
        std::span(&cb, 1), waits, [keep = *commands, texture = frame.texture](bool) {}, std::span(&signal, 1));
    if (!value) return false;
    // Recorded only after a successful submit, as this is the value checked before the semaphore
    // is used again.
    acquire.value = *value;
    next_acquire_ = (next_acquire_ + 1) % acquires_.size();
    auto info = vk_struct<VkPresentInfoKHR>(VK_STRUCTURE_TYPE_PRESENT_INFO_KHR);
    info.waitSemaphoreCount = 1;
    // Chosen by image, not by rotation: an image that has been acquired again is done with its
    // earlier present, and so is its semaphore.
    info.pWaitSemaphores = &rendered_[index];
    info.swapchainCount = 1;
    info.pSwapchains = &swapchain_;
    info.pImageIndices = &index;
    const VkResult shown = device_->present(info);
    // The frame counts as shown even so; the rebuild waits for the next call.
    if (shown == VK_ERROR_OUT_OF_DATE_KHR || shown == VK_SUBOPTIMAL_KHR) {
        stale_ = true;
    } else if (shown != VK_SUCCESS) {
        device_->check(shown, "vkQueuePresentKHR");
    }
    shown_id_ = frame.texture_id;
    shown_value_ = frame.fence_value;
    ++presented_;
    return true;
}

void SurfaceWindow::exposeEvent(QExposeEvent*) {
    exposed_ = isExposed();
    // Shown again: the frame is presented anew.
    shown_id_ = 0;
    if (forward_to_) {
        if (auto* host = qobject_cast<QWidget*>(forward_to_)) host->update();
    }
}

bool SurfaceWindow::event(QEvent* event) {
    // The swapchain goes before the surface it was made on.
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
        drop_swapchain();
        // Stops present() from making a new swapchain until the window is exposed again.
        exposed_ = false;
    }
    return QWindow::event(event);
}

void SurfaceWindow::forward(QMouseEvent* event) {
    auto* host = qobject_cast<QWidget*>(forward_to_);
    if (host == nullptr) return;
    // The local position is passed on unchanged because the window covers the host from its top
    // left corner; the global one is worked out from the host. The event is delivered before
    // sendEvent returns, so a copy on the stack is enough.
    QMouseEvent copy(event->type(), event->position(), host->mapToGlobal(event->position()), event->button(),
                     event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(host, &copy);
}

void SurfaceWindow::mousePressEvent(QMouseEvent* e) { forward(e); }
void SurfaceWindow::mouseMoveEvent(QMouseEvent* e) { forward(e); }
void SurfaceWindow::mouseReleaseEvent(QMouseEvent* e) { forward(e); }

}  // namespace tavel_app::editor::gpu_view
