/*
 * Makes the textures and the timeline semaphore that canvas and window share, and tests whether a
 * window surface can take copies of those textures. Failures come back as values: a
 * SharedSurfaceError from the two creation functions, a sentence from the surface checks. The
 * texture ids come from one process-wide atomic counter. A fence keeps a plain pointer to its
 * device, which therefore has to outlive it, and leaves the destruction of its semaphore to that
 * device.
 */
#include "canvas/surface/shared_surface.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace canvas::surface {
namespace {

using ::gpu::device::vk_result_name;
using ::gpu::device::vk_struct;

// Starts at 1, so 0, the default id of a SharedTexture, is never handed out first.
std::atomic<uint64_t> g_next_id{1};

}  // namespace

std::string SharedSurfaceError::message() const {
    switch (kind) {
        case Kind::Unsupported: return fmt::format("shared textures unsupported: {}", text);
        case Kind::ReadBackOnly: return fmt::format("read back only: {}", text);
        case Kind::TooLarge: return fmt::format("a {} x {} shared texture is too large", width, height);
        // Leaves the switch for the shared return below, which also gives a kind outside the enum
        // a message.
        case Kind::Failed: break;
    }
    return fmt::format("shared texture: {}", text);
}

// The counter holds the next id, hence the minus one: after three attempts it stands at 4 and this
// gives 3.
uint64_t shared_texture_ids_used() { return g_next_id.load() - 1; }

std::expected<SharedTexture, SharedSurfaceError> create_shared_texture(const GpuDevice& device, uint32_t width,
                                                                       uint32_t height, bool ignore_read_back_only) {
    // Tested before the size, so a read-back-only device reports its reason whatever the sides
    // are; neither early return uses up an id.
    if (device.read_back_only() && !ignore_read_back_only) {
        return std::unexpected(SharedSurfaceError{SharedSurfaceError::Kind::ReadBackOnly, *device.read_back_only()});
    }
    // A side of 0 wraps to the largest value: one test for both ends.
    if (width - 1u >= device.max_texture_side() || height - 1u >= device.max_texture_side()) {
        return std::unexpected(SharedSurfaceError{SharedSurfaceError::Kind::TooLarge, {}, width, height});
    }
    SharedTexture out;
    out.id = g_next_id.fetch_add(1);
    // The format is the one check_surface looks for, so change both together: a Vulkan image copy
    // moves texels without converting them.
    auto image = ::gpu::resources::make_image(
        device, width, height, VK_FORMAT_B8G8R8A8_UNORM,
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
            VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
        "shared surface");
    if (!image) {
        return std::unexpected(
            SharedSurfaceError{SharedSurfaceError::Kind::Failed, fmt::format("creating a shared texture: {}", image.error().text())});
    }
    out.image = std::move(*image);
    return out;
}

std::expected<SharedFence, SharedSurfaceError> SharedFence::make(const GpuDevice& device) {
    auto type = vk_struct<VkSemaphoreTypeCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_TYPE_CREATE_INFO);
    type.semaphoreType = VK_SEMAPHORE_TYPE_TIMELINE;
    type.initialValue = 0;
    auto info = vk_struct<VkSemaphoreCreateInfo>(VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO);
    // The create info only points at `type`, which must stay alive until vkCreateSemaphore
    // returns. The timeline starts at 0 and a signal must raise it, so the first tag has to be
    // above 0.
    info.pNext = &type;
    SharedFence fence;
    fence.device_ = &device;
    if (VkResult r = vkCreateSemaphore(device.handle(), &info, nullptr, &fence.semaphore_); r != VK_SUCCESS) {
        // The handle is reset because the destructor of `fence` runs on this return and must find
        // nothing to destroy.
        fence.semaphore_ = VK_NULL_HANDLE;
        device.check(r, "vkCreateSemaphore");
        return std::unexpected(SharedSurfaceError{SharedSurfaceError::Kind::Failed,
                                                  fmt::format("creating a shared fence: {}", vk_result_name(r))});
    }
    device.set_name(VK_OBJECT_TYPE_SEMAPHORE, reinterpret_cast<uint64_t>(fence.semaphore_), "shared fence");
    return fence;
}

// Nulling the source's handle leaves one owner, so the moved-from fence's destructor does nothing.
SharedFence::SharedFence(SharedFence&& other) noexcept
    : device_(other.device_), semaphore_(std::exchange(other.semaphore_, VK_NULL_HANDLE)) {}

SharedFence& SharedFence::operator=(SharedFence&& other) noexcept {
    if (this != &other) {
        this->~SharedFence();
        device_ = other.device_;
        semaphore_ = std::exchange(other.semaphore_, VK_NULL_HANDLE);
    }
    return *this;
}

SharedFence::~SharedFence() {
    if (device_ != nullptr && semaphore_ != VK_NULL_HANDLE) {
        // Goes once the work submitted so far, which may wait on it or signal it, is done.
        VkDevice d = device_->handle();
        // The callback may run after the fence is gone, so it captures both handles by value and
        // not `this`. The value waited for is read here: work submitted later is not covered and
        // must not use the semaphore.
        device_->on_work_done(device_->last_submitted_value(),
                              [d, s = semaphore_](bool) { vkDestroySemaphore(d, s, nullptr); });
    }
}

std::optional<std::string> check_surface(const GpuDevice& device, VkSurfaceKHR surface) {
    if (surface == VK_NULL_HANDLE) return std::string("the window has no Vulkan surface");
    VkBool32 supported = VK_FALSE;
    if (VkResult r = vkGetPhysicalDeviceSurfaceSupportKHR(device.physical(), device.queue_family(), surface, &supported);
        r != VK_SUCCESS || !supported) {
        return std::string("the window surface cannot be presented from the device's queue");
    }
    uint32_t count = 0;
    vkGetPhysicalDeviceSurfaceFormatsKHR(device.physical(), surface, &count, nullptr);
    std::vector<VkSurfaceFormatKHR> formats(count);
    vkGetPhysicalDeviceSurfaceFormatsKHR(device.physical(), surface, &count, formats.data());
    // The second call may write fewer entries than the first one counted; the resize drops the
    // unused tail. With an empty list none_of is true, so the surface is refused.
    formats.resize(count);
    if (std::none_of(formats.begin(), formats.end(),
                     [](const VkSurfaceFormatKHR& f) { return f.format == VK_FORMAT_B8G8R8A8_UNORM; })) {
        return std::string("the window surface does not present B8G8R8A8_UNORM");
    }
    // Transfer-destination use is needed because the frame reaches the swapchain image by a copy,
    // not by drawing.
    VkSurfaceCapabilitiesKHR caps{};
    if (VkResult r = vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device.physical(), surface, &caps);
        r != VK_SUCCESS || !(caps.supportedUsageFlags & VK_IMAGE_USAGE_TRANSFER_DST_BIT)) {
        return std::string("the window surface cannot be copied into");
    }
    return std::nullopt;
}

std::optional<std::string> surface_sharing_checked(const GpuDevice& device, VkSurfaceKHR surface) {
    static std::once_flag once;
    static std::optional<std::string> result;
    // Callers arriving during the first check wait for it, then read the finished result. Later
    // calls ignore both arguments.
    std::call_once(once, [&] { result = check_surface(device, surface); });
    return result;
}

}  // namespace canvas::surface
