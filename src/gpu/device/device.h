#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <vulkan/vulkan.h>

namespace gpu::device {

// A Vulkan description record with its type set and every other field zero.
template <typename T>
T vk_struct(VkStructureType type) {
    T value{};
    value.sType = type;
    return value;
}

enum class DeviceKind : uint8_t { Cpu, DiscreteGpu, IntegratedGpu, VirtualGpu, Other };

// "Cpu", "DiscreteGpu", "IntegratedGpu", "VirtualGpu", "Other".
std::string_view device_kind_name(DeviceKind kind);
DeviceKind device_kind_of(VkPhysicalDeviceType type);

// "VK_ERROR_DEVICE_LOST" and the like; the number for a code without a name.
std::string vk_result_name(VkResult result);

struct AdapterInfo {
    std::string name;
    DeviceKind kind = DeviceKind::Other;
    std::string backend = "Vulkan";
    std::string driver;
    std::string driver_info;
    uint32_t vendor_id = 0;
    uint32_t device_id = 0;
    uint32_t api_version = 0;
};

struct GpuError {
    enum class Kind : uint8_t { Off, NoAdapter, DeviceFailed };
    Kind kind = Kind::Off;
    std::string text;  // empty for Off
    std::string message() const;
};

struct ReadbackError {
    std::string text;
    std::string message() const;  // "reading the texture back failed: {}"
};

// How an asynchronous buffer read ended: 0 not yet finished, 1 mapped, 2 failed. The waiting side
// and the completion callback share the cell.
class MapDone {
  public:
    MapDone();
    uint8_t value() const;
    // Writes 1 for true, 2 for false; the callback keeps the cell alive until it runs.
    std::function<void(bool)> callback() const;

  private:
    std::shared_ptr<std::atomic<uint8_t>> cell_;
};

enum class LostKind : uint8_t { Unknown, Destroyed };
std::string_view lost_kind_name(LostKind kind);

// The value of CANVAS_GPU as the device creation reads it: "off" and "readback" count only exactly.
enum class CanvasGpuSetting : uint8_t { Normal, Off, ReadBack };
CanvasGpuSetting canvas_gpu_setting(const char* value);

// How a device is made. The program uses the defaults; test builds turn validation on, and may let
// the export draw on a software device.
struct CreateOptions {
    CanvasGpuSetting canvas_gpu = CanvasGpuSetting::Normal;
    bool validation = false;
};

// The one graphics device of the process. Every Vulkan call that can fail goes through check():
// a lost device is recorded once (device_lost_reason), other failures are logged.
class GpuDevice {
  public:
    using Result = std::variant<std::shared_ptr<GpuDevice>, GpuError>;

    // The process-wide device or the reason there is none; made on the first call, from
    // CANVAS_GPU and the build's validation setting, and never again.
    static const Result& shared();

    ~GpuDevice();
    GpuDevice(const GpuDevice&) = delete;
    GpuDevice& operator=(const GpuDevice&) = delete;

    const AdapterInfo& info() const { return info_; }
    const std::optional<std::string>& read_back_only() const { return read_back_only_; }
    // "gpu: {name} ({backend}, {kind}, driver {driver} {info}){, read back only: reason}"
    std::string info_line() const;

    uint32_t max_texture_side() const { return max_texture_side_; }
    // Largest buffer and storage binding: the portable defaults, or less if the device says so.
    uint64_t max_buffer_size() const { return max_buffer_size_; }
    uint64_t max_storage_binding() const { return max_storage_binding_; }

    VkInstance instance() const { return instance_; }
    VkPhysicalDevice physical() const { return physical_; }
    VkDevice handle() const { return device_; }
    VkQueue queue() const { return queue_; }
    uint32_t queue_family() const { return queue_family_; }

    // A memory type index with these property flags among the allowed bits, or nothing.
    std::optional<uint32_t> memory_type(uint32_t allowed_bits, VkMemoryPropertyFlags wanted) const;

    // Names an object for debuggers and validation messages (a no-op without debug utils).
    void set_name(VkObjectType type, uint64_t handle, const char* label) const;

    // True for VK_SUCCESS. A lost device is recorded; other failures are logged "gpu: {what}: {code}".
    bool check(VkResult result, std::string_view what) const;

    // Submits the command buffers, waiting on the given semaphore values first (a binary semaphore
    // ignores its value) and signalling the extra ones after, and answers the device timeline value
    // that marks them done, or nothing when the submission failed.
    struct Wait {
        VkSemaphore semaphore;
        uint64_t value;
        VkPipelineStageFlags2 stages;
    };
    std::optional<uint64_t> submit(std::span<const VkCommandBuffer> buffers,
                                   std::span<const Wait> waits = {},
                                   std::function<void(bool)> on_done = {},
                                   std::span<const Wait> extra_signals = {}) const;
    // Queues a swapchain present on the device's queue, under the submissions' lock.
    VkResult present(const VkPresentInfoKHR& info) const;
    // Runs the callback (with true) once the device has reached the value, from a poll or a wait.
    void on_work_done(uint64_t value, std::function<void(bool)> callback) const;

    VkSemaphore timeline() const { return timeline_; }
    uint64_t completed_value() const;
    uint64_t last_submitted_value() const;

    std::optional<std::string> device_lost_reason() const;
    void on_device_lost(LostKind kind, std::string_view message) const;

    // Runs the callbacks of finished work without blocking.
    void poll() const;
    // Waits for all work submitted so far, then runs the callbacks.
    void wait() const;

    // A device made directly; the program goes through shared().
    static Result create(const CreateOptions& options);

  private:
    GpuDevice() = default;
    void run_due_callbacks(uint64_t reached, bool ok) const;

    AdapterInfo info_;
    std::optional<std::string> read_back_only_;
    uint32_t max_texture_side_ = 0;
    uint64_t max_buffer_size_ = 0;
    uint64_t max_storage_binding_ = 0;

    VkInstance instance_ = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger_ = VK_NULL_HANDLE;
    VkPhysicalDevice physical_ = VK_NULL_HANDLE;
    VkDevice device_ = VK_NULL_HANDLE;
    VkQueue queue_ = VK_NULL_HANDLE;
    uint32_t queue_family_ = 0;
    VkSemaphore timeline_ = VK_NULL_HANDLE;
    PFN_vkSetDebugUtilsObjectNameEXT set_object_name_ = nullptr;

    struct Pending {
        uint64_t value;
        std::function<void(bool)> callback;
    };
    mutable std::mutex queue_mutex_;
    mutable uint64_t next_value_ = 0;  // last value handed to a submission
    mutable std::mutex callbacks_mutex_;
    mutable std::vector<Pending> pending_;

    struct LostSlot {
        std::mutex mutex;
        std::optional<std::string> reason;
    };
    std::shared_ptr<LostSlot> lost_ = std::make_shared<LostSlot>();
    mutable std::once_flag lost_once_;
};

// The free forms the other modules call.
std::optional<std::string> device_lost_reason(const GpuDevice& device);
void poll_device(const GpuDevice& device);
void wait_device(const GpuDevice& device);

// Whether this build turns the validation layer on (test builds).
bool validation_build();

}  // namespace gpu::device
