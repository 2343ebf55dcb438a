#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gpu/device/device.h"
#include "gpu/resources/resources.h"
#include "raster-core/frame/linear_frame.h"

namespace compositor::gpu::backend {

// One pooled picture on the card: Rgba16Float, linear premultiplied light. Freed with its last
// handle; the pool keeps one, so an image is idle when the pool's is the only one.
struct GpuTexture {
    const ::gpu::device::GpuDevice* device = nullptr;
    VkImage image = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    uint32_t width = 0;
    uint32_t height = 0;
    VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
    ~GpuTexture();
};

struct GpuFrame {
    std::shared_ptr<GpuTexture> image;
    uint64_t width = 0;     // as asked; the texture may be smaller (clamped)
    uint64_t height = 0;
    uint64_t channels = 4;  // the LinearFrame channels the image stands for
};

inline constexpr uint64_t kIdleImageBudget = 512ull << 20;
inline constexpr uint64_t kPassesPerSubmission = 256;
inline constexpr uint64_t kBoxSegment = 128;

// The workgroup grid of a box pass over a w × h texture: lines × ceil(n / 128) invocations in
// groups of 64, one grid row while that is below 65,536 groups.
struct BoxDispatch {
    uint32_t x = 0;
    uint32_t y = 0;
    bool operator==(const BoxDispatch&) const = default;
};
BoxDispatch box_dispatch(uint64_t width, uint64_t height, bool horizontal);

// The GPU compositor's back end on the shared device: the image pool, the one pending command
// buffer and its pass count, blanks, uploads and the pending error. Used by one thread.
class GpuCompositor {
  public:
    explicit GpuCompositor(std::shared_ptr<const ::gpu::device::GpuDevice> device);
    ~GpuCompositor();
    GpuCompositor(const GpuCompositor&) = delete;
    GpuCompositor& operator=(const GpuCompositor&) = delete;

    const ::gpu::device::GpuDevice& device() const { return *device_; }

    // An image of w × h, each side clamped to 1..the device's largest; a side above it is the
    // pending error "a {w} x {h} image is larger than this graphics card holds".
    std::shared_ptr<GpuTexture> acquire_image(uint64_t width, uint64_t height);
    GpuFrame blank(uint64_t width, uint64_t height, const float colour[4]);
    // Draws the named kernel into a new image of width × height from one to three inputs (the
    // missing ones read as transparent), at most 16 parameter vectors (the rest zero) and an
    // optional table of floats (else an empty one).
    GpuFrame run_pass(std::string_view entry, uint64_t width, uint64_t height, std::span<const GpuFrame> inputs,
                      std::span<const std::array<float, 4>> params, VkBuffer table = VK_NULL_HANDLE);
    GpuFrame upload(const raster_core::frame::LinearFrame& frame);
    // One running-sum box pass of the radius along rows or columns, edges held.
    GpuFrame box_blur_pass(const GpuFrame& frame, uint32_t radius, bool horizontal);
    // A storage buffer "compositor table" of the values for the passes recorded next; freed once
    // the submission that holds them has finished.
    VkBuffer pass_table(std::span<const float> values);

    // The pending command buffer, begun when there is none.
    VkCommandBuffer encoder();
    // Counts one recorded pass; the 256th since the last flush submits.
    void count_pass();
    // Submits the pending command buffer, if any; never waits.
    std::optional<uint64_t> flush(std::function<void(bool)> on_done = {});
    uint64_t passes_pending() const { return pass_count_; }
    uint64_t submissions() const { return submissions_; }

    // Puts the image in the layout of its next use, ordered after every earlier use.
    void prepare(GpuTexture& texture, VkCommandBuffer commands, VkImageLayout layout);

    // The first failure since the last take; logged "compositor: {}" under compositor::gpu.
    void fail(std::string_view text);
    // Checks a call made while drawing: a failure becomes the pending error.
    bool check(VkResult result, std::string_view what);
    std::optional<std::string> take_error();
    const std::optional<std::string>& pending_error() const { return pending_error_; }

    // A host-visible buffer of this size (a staging buffer), freed once the work of the value the
    // device gives its last use has finished, or with the compositor.
    using HostBuffer = ::gpu::resources::HostMemory;
    std::optional<HostBuffer> make_host_buffer(uint64_t size, VkBufferUsageFlags usage, const char* label);
    void retire(HostBuffer buffer, uint64_t value);
    void destroy(HostBuffer buffer);

    // Images in the pool, and how many bytes the idle ones hold.
    size_t pool_size() const { return pool_.size(); }
    uint64_t idle_bytes() const;

  private:
    std::shared_ptr<GpuTexture> make_image(uint32_t width, uint32_t height);
    void collect();
    VkPipeline pipeline(std::string_view entry);
    VkShaderModule module(std::string_view entry);
    void build_kernels();
    void build_box();
    struct Slot {
        uint32_t index;
        float* values;
        VkDescriptorSet set;
    };
    // A zeroed parameter slot and a descriptor set of the layout for one pass of this batch.
    std::optional<Slot> batch_slot(VkDescriptorSetLayout layout);

    VkDescriptorSetLayout set_layout_ = VK_NULL_HANDLE;
    VkPipelineLayout pipeline_layout_ = VK_NULL_HANDLE;
    VkDescriptorSetLayout box_set_layout_ = VK_NULL_HANDLE;
    VkPipelineLayout box_pipeline_layout_ = VK_NULL_HANDLE;
    VkPipeline box_pipeline_ = VK_NULL_HANDLE;
    std::map<std::string, VkShaderModule, std::less<>> modules_;
    std::map<std::string, VkPipeline, std::less<>> pipelines_;
    std::shared_ptr<GpuTexture> fallback_;
    HostBuffer empty_table_;
    // The parameter slots and descriptor sets of the passes recorded since the last flush.
    struct Batch {
        VkDescriptorPool pool = VK_NULL_HANDLE;
        HostBuffer params;
        float* mapped = nullptr;
        uint32_t used = 0;
        std::vector<HostBuffer> tables;
    };
    Batch batch_;

    std::shared_ptr<const ::gpu::device::GpuDevice> device_;
    std::vector<std::shared_ptr<GpuTexture>> pool_;
    std::optional<std::string> pending_error_;
    VkCommandPool command_pool_ = VK_NULL_HANDLE;
    VkCommandBuffer pending_ = VK_NULL_HANDLE;
    uint64_t pass_count_ = 0;
    uint64_t submissions_ = 0;
    struct Retired {
        uint64_t value;
        VkCommandBuffer commands;
        HostBuffer buffer;
        VkDescriptorPool pool = VK_NULL_HANDLE;
        std::vector<HostBuffer> tables{};
    };
    std::vector<Retired> retired_;
    // Frees what finished work held.
    void release(Retired& retired);
};

// Reads a picture back into processor memory (zeros where nothing could be read; a failure is the
// compositor's pending error "reading a frame back from the graphics card failed").
raster_core::frame::LinearFrame download_frame(GpuCompositor& compositor, const GpuFrame& frame);

}  // namespace compositor::gpu::backend
