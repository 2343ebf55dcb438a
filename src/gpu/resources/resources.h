#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "gpu/device/device.h"

namespace gpu::resources {

using ::gpu::device::GpuDevice;

// A 2D image with its own memory and a view; the layout is the one the last recorded use left.
struct Image {
    const GpuDevice* device = nullptr;
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView view = VK_NULL_HANDLE;
    uint32_t width = 0;
    uint32_t height = 0;
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkImageLayout layout = VK_IMAGE_LAYOUT_UNDEFINED;
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image();
};

// A host-visible, coherent buffer, mapped for its whole life.
struct Buffer {
    const GpuDevice* device = nullptr;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void* mapped = nullptr;
    uint64_t size = 0;
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer();
};

// A command buffer of its own pool on the device's queue family, begun for one submission.
struct Commands {
    const GpuDevice* device = nullptr;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer buffer = VK_NULL_HANDLE;
    Commands() = default;
    Commands(const Commands&) = delete;
    Commands& operator=(const Commands&) = delete;
    ~Commands();
};

// Why a resource could not be made: the failed call and its code, or (with VK_SUCCESS) what was
// missing.
struct ResourceError {
    std::string call;
    VkResult result = VK_SUCCESS;
    // "vkCreateImage: VK_ERROR_OUT_OF_DEVICE_MEMORY", or the missing thing.
    std::string text() const;
};

std::expected<std::shared_ptr<Image>, ResourceError> make_image(const GpuDevice& device, uint32_t width, uint32_t height,
                                                              VkFormat format, VkImageUsageFlags usage,
                                                              const char* label);
std::expected<std::shared_ptr<Buffer>, ResourceError> make_host_buffer(const GpuDevice& device, uint64_t size,
                                                                     VkBufferUsageFlags usage, const char* label);

// A buffer in host-visible, coherent memory, unmapped, for owners that free it themselves once the
// work that uses it has finished (free_host_memory).
struct HostMemory {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
};
std::expected<HostMemory, ResourceError> allocate_host_memory(const GpuDevice& device, uint64_t size,
                                                              VkBufferUsageFlags usage, const char* label);
void free_host_memory(VkDevice device, const HostMemory& memory);

// A shader module of the SPIR-V words; the caller destroys it.
std::expected<VkShaderModule, ResourceError> make_shader_module(const GpuDevice& device, std::span<const uint32_t> code,
                                                                const char* label);

// Binding i of a descriptor set layout: one descriptor of the type, seen by the stages.
struct LayoutBinding {
    VkDescriptorType type;
    VkShaderStageFlags stages;
};
// A descriptor set layout of the bindings and a pipeline layout of that one set; the caller
// destroys both.
struct Layouts {
    VkDescriptorSetLayout set = VK_NULL_HANDLE;
    VkPipelineLayout pipeline = VK_NULL_HANDLE;
};
std::expected<Layouts, ResourceError> make_layouts(const GpuDevice& device, std::span<const LayoutBinding> bindings,
                                                   const char* label);
std::expected<std::shared_ptr<Commands>, ResourceError> begin_commands(const GpuDevice& device, const char* label);
// Ends the recording; false (logged) when it failed.
bool end_commands(const Commands& commands);

// A pipeline that draws one full-target triangle made by the vertex shader (no vertex buffers)
// into one colour attachment of the format: no blending, no culling, viewport and scissor set
// when drawing. The created pipeline is written to `out`.
VkResult make_triangle_pipeline(const GpuDevice& device, VkShaderModule vertex, VkShaderModule fragment,
                                VkPipelineLayout layout, VkFormat format, VkPipeline* out);

// Records one draw of that pipeline's triangle into the view of a w × h target in colour-attachment
// layout, cleared to the colour first, with one descriptor set bound.
void record_triangle(VkCommandBuffer commands, VkImageView target, uint32_t width, uint32_t height,
                     const VkClearColorValue& clear, VkPipeline pipeline, VkPipelineLayout layout, VkDescriptorSet set);

// One descriptor of a set: binding i of the set takes the i-th of a list, an image or a buffer.
struct Binding {
    VkDescriptorType type;
    const VkDescriptorImageInfo* image = nullptr;
    const VkDescriptorBufferInfo* buffer = nullptr;
};
// Writes the bindings, at most eight, into the set, from binding 0 on.
void write_bindings(VkDevice device, VkDescriptorSet set, std::span<const Binding> bindings);

// Records a layout change of the whole image after everything submitted or recorded before it.
void transition(VkCommandBuffer commands, Image& image, VkImageLayout layout);
void transition(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to);

}  // namespace gpu::resources
