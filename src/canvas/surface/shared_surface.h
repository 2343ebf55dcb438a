#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "gpu/device/device.h"
#include "gpu/resources/resources.h"

// Pictures drawn on the process's device that the window presents itself: textures the window's
// swapchain copies from and a timeline semaphore (the fence) whose value says a frame is finished.
namespace canvas::surface {

using ::gpu::device::GpuDevice;

struct SharedSurfaceError {
    enum class Kind : uint8_t { Unsupported, ReadBackOnly, TooLarge, Failed };
    Kind kind = Kind::Failed;
    std::string text;  // Unsupported, ReadBackOnly, Failed
    uint32_t width = 0, height = 0;  // TooLarge
    // "shared textures unsupported: {}", "read back only: {}", "a {} x {} shared texture is too
    // large", "shared texture: {}".
    std::string message() const;
};

// A Bgra8Unorm texture the canvas draws into and the window copies out of; the id is unique in
// the process (every attempt past the size checks uses one up).
struct SharedTexture {
    std::shared_ptr<::gpu::resources::Image> image;
    uint64_t id = 0;
};

// The fence: signalled to a frame's tag after the frame's work.
class SharedFence {
  public:
    static std::expected<SharedFence, SharedSurfaceError> make(const GpuDevice& device);
    SharedFence(SharedFence&& other) noexcept;
    SharedFence& operator=(SharedFence&& other) noexcept;
    ~SharedFence();
    VkSemaphore semaphore() const { return semaphore_; }

  private:
    SharedFence() = default;
    const GpuDevice* device_ = nullptr;
    VkSemaphore semaphore_ = VK_NULL_HANDLE;
};

// Honours the device's read-back-only reason unless `ignore_read_back_only` (tests that share
// on the software device).
std::expected<SharedTexture, SharedSurfaceError> create_shared_texture(const GpuDevice& device, uint32_t width,
                                                                       uint32_t height,
                                                                       bool ignore_read_back_only = false);

// The texture ids handed out so far.
uint64_t shared_texture_ids_used();

// Whether the window's surface presents B8G8R8A8_UNORM with transfer-destination use from the
// device's queue: nothing when it does, else why not. Pure: no process-wide record.
std::optional<std::string> check_surface(const GpuDevice& device, VkSurfaceKHR surface);
// The same check made once for the process, with the first surface asked about; later calls give
// the stored answer.
std::optional<std::string> surface_sharing_checked(const GpuDevice& device, VkSurfaceKHR surface);

}  // namespace canvas::surface
