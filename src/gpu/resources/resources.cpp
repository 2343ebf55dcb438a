/*
 * Creates the Vulkan objects a drawing or copying job needs and records the commands that use
 * them. Images, mapped buffers and command recordings come back in shared pointers whose
 * destructors release the handles, while host memory, shader modules and layouts are plain handles
 * the caller must free. The owning structs hold a bare pointer to the device, so the device has to
 * outlive them. A drawing job runs from begin_commands through transition and record_triangle to
 * end_commands, and submitting the result is left to the caller. Failed Vulkan calls in the make
 * functions go through the device's check before they are returned as a ResourceError;
 * make_triangle_pipeline hands back the raw code instead.
 */
#include "gpu/resources/resources.h"

#include <array>
#include <cassert>

#include <fmt/format.h>

namespace gpu::resources {
namespace {

using ::gpu::device::vk_result_name;
using ::gpu::device::vk_struct;

// Serves failed Vulkan calls only. Errors about missing memory types are built directly, so their
// result stays VK_SUCCESS and text() prints them without a code.
ResourceError failed(std::string_view what, VkResult r) { return ResourceError{std::string(what), r}; }

}  // namespace

std::string ResourceError::text() const {
    return result == VK_SUCCESS ? call : fmt::format("{}: {}", call, vk_result_name(result));
}

// Also cleans up after a make_image that stopped halfway, which is why each handle is tested on
// its own. The GPU must have finished with the image before the last shared pointer goes.
Image::~Image() {
    if (device == nullptr) return;
    VkDevice d = device->handle();
    // The view refers to the image and the image is bound to the memory, so they go in the reverse
    // of the order they were made.
    if (view != VK_NULL_HANDLE) vkDestroyImageView(d, view, nullptr);
    if (image != VK_NULL_HANDLE) vkDestroyImage(d, image, nullptr);
    if (memory != VK_NULL_HANDLE) vkFreeMemory(d, memory, nullptr);
}

// Frees whatever make_host_buffer had got hold of, so a buffer whose mapping failed is released
// here too. No submitted work may still use it.
Buffer::~Buffer() {
    if (device == nullptr) return;
    VkDevice d = device->handle();
    if (buffer != VK_NULL_HANDLE) vkDestroyBuffer(d, buffer, nullptr);
    // There is no vkUnmapMemory because freeing memory unmaps it; pointers taken from `mapped` are
    // dead from here on.
    if (memory != VK_NULL_HANDLE) vkFreeMemory(d, memory, nullptr);
}

// Destroying the pool frees the command buffer allocated from it, so the buffer needs no call of
// its own. The submission must have finished by then.
Commands::~Commands() {
    if (device != nullptr && pool != VK_NULL_HANDLE) vkDestroyCommandPool(device->handle(), pool, nullptr);
}

// Builds the image, its memory and its view step by step inside a shared Image, so that an early
// return lets the destructor release the steps already done. The format must be a colour format,
// since the view covers the colour aspect, and the usage must include one that permits a view. The
// layout member stays undefined until the first transition.
std::expected<std::shared_ptr<Image>, ResourceError> make_image(const GpuDevice& device, uint32_t width, uint32_t height,
                                                              VkFormat format, VkImageUsageFlags usage,
                                                              const char* label) {
    auto out = std::make_shared<Image>();
    out->device = &device;
    out->width = width;
    out->height = height;
    out->format = format;
    VkDevice d = device.handle();
    auto info = vk_struct<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = format;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = usage;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (VkResult r = vkCreateImage(d, &info, nullptr, &out->image); r != VK_SUCCESS) {
        // Vulkan leaves the output handle undefined when a call fails. Resetting it keeps the
        // destructor from destroying a handle that was never made; the memory and view steps below
        // do the same.
        out->image = VK_NULL_HANDLE;
        device.check(r, "vkCreateImage");
        return std::unexpected(failed("vkCreateImage", r));
    }
    device.set_name(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<uint64_t>(out->image), label);
    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(d, out->image, &needs);
    // Gives the image an allocation of its own. A dedicated allocation must have exactly the size
    // the image requires and be bound at offset 0, as is done below.
    auto dedicated = vk_struct<VkMemoryDedicatedAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO);
    dedicated.image = out->image;
    auto alloc = vk_struct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    alloc.pNext = &dedicated;
    alloc.allocationSize = needs.size;
    std::optional<uint32_t> type = device.memory_type(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    // Device-local memory is a preference, not a need: when no permitted type has it, the second
    // search asks for no property at all and accepts what the image's type bits allow.
    if (!type) type = device.memory_type(needs.memoryTypeBits, 0);
    if (!type) return std::unexpected(ResourceError{"the graphics card has no memory for images"});
    alloc.memoryTypeIndex = *type;
    if (VkResult r = vkAllocateMemory(d, &alloc, nullptr, &out->memory); r != VK_SUCCESS) {
        out->memory = VK_NULL_HANDLE;
        device.check(r, "vkAllocateMemory");
        return std::unexpected(failed("vkAllocateMemory", r));
    }
    // Binding has to come before the view is created, because a view needs an image that already
    // has memory.
    if (VkResult r = vkBindImageMemory(d, out->image, out->memory, 0); r != VK_SUCCESS) {
        device.check(r, "vkBindImageMemory");
        return std::unexpected(failed("vkBindImageMemory", r));
    }
    auto view = vk_struct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    view.image = out->image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = format;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (VkResult r = vkCreateImageView(d, &view, nullptr, &out->view); r != VK_SUCCESS) {
        out->view = VK_NULL_HANDLE;
        device.check(r, "vkCreateImageView");
        return std::unexpected(failed("vkCreateImageView", r));
    }
    return out;
}

// Returns bare handles without mapping them. HostMemory has no destructor, so each failure after
// the buffer exists must call free_host_memory itself before returning.
std::expected<HostMemory, ResourceError> allocate_host_memory(const GpuDevice& device, uint64_t size,
                                                              VkBufferUsageFlags usage, const char* label) {
    HostMemory out;
    VkDevice d = device.handle();
    auto info = vk_struct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = size;
    info.usage = usage;
    if (VkResult r = vkCreateBuffer(d, &info, nullptr, &out.buffer); r != VK_SUCCESS) {
        // Nothing has been made yet, so there is nothing to free and the undefined handle is
        // simply dropped with `out`.
        device.check(r, "vkCreateBuffer");
        return std::unexpected(failed("vkCreateBuffer", r));
    }
    device.set_name(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(out.buffer), label);
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(d, out.buffer, &needs);
    constexpr VkMemoryPropertyFlags host = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    // Cached memory makes reads by the processor much faster, so it is tried first. Coherence is
    // required in both searches, which spares users of the buffer from flushing or invalidating
    // ranges.
    std::optional<uint32_t> type = device.memory_type(needs.memoryTypeBits, host | VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
    if (!type) type = device.memory_type(needs.memoryTypeBits, host);
    if (!type) {
        free_host_memory(d, out);
        return std::unexpected(ResourceError{"the graphics card has no memory the processor can read"});
    }
    auto alloc = vk_struct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    alloc.allocationSize = needs.size;
    alloc.memoryTypeIndex = *type;
    if (VkResult r = vkAllocateMemory(d, &alloc, nullptr, &out.memory); r != VK_SUCCESS) {
        // Cleared before free_host_memory, which would otherwise pass an undefined handle to
        // vkFreeMemory. The buffer handle is valid and does get destroyed.
        out.memory = VK_NULL_HANDLE;
        free_host_memory(d, out);
        device.check(r, "vkAllocateMemory");
        return std::unexpected(failed("vkAllocateMemory", r));
    }
    if (VkResult r = vkBindBufferMemory(d, out.buffer, out.memory, 0); r != VK_SUCCESS) {
        free_host_memory(d, out);
        device.check(r, "vkBindBufferMemory");
        return std::unexpected(failed("vkBindBufferMemory", r));
    }
    return out;
}

// Accepts partly filled memory, skipping null handles. It takes its argument as const and cannot
// clear the handles, so the owner must call it once only, after the GPU work has finished.
void free_host_memory(VkDevice device, const HostMemory& memory) {
    if (memory.buffer != VK_NULL_HANDLE) vkDestroyBuffer(device, memory.buffer, nullptr);
    if (memory.memory != VK_NULL_HANDLE) vkFreeMemory(device, memory.memory, nullptr);
}

// Puts a mapping on top of allocate_host_memory and moves ownership to a Buffer. `size` is what
// the caller asked for; the allocation behind it may be larger because of alignment.
std::expected<std::shared_ptr<Buffer>, ResourceError> make_host_buffer(const GpuDevice& device, uint64_t size,
                                                                     VkBufferUsageFlags usage, const char* label) {
    auto made = allocate_host_memory(device, size, usage, label);
    if (!made) return std::unexpected(made.error());
    auto out = std::make_shared<Buffer>();
    out->device = &device;
    out->size = size;
    // The handles are handed over before mapping, so that a failed vkMapMemory frees both through
    // the Buffer's destructor.
    out->buffer = made->buffer;
    out->memory = made->memory;
    if (VkResult r = vkMapMemory(device.handle(), out->memory, 0, VK_WHOLE_SIZE, 0, &out->mapped); r != VK_SUCCESS) {
        out->mapped = nullptr;
        device.check(r, "vkMapMemory");
        return std::unexpected(failed("vkMapMemory", r));
    }
    return out;
}

std::expected<VkShaderModule, ResourceError> make_shader_module(const GpuDevice& device, std::span<const uint32_t> code,
                                                                const char* label) {
    auto info = vk_struct<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
    // Vulkan wants the size in bytes although the code is given in words: 100 words make a
    // codeSize of 400.
    info.codeSize = code.size_bytes();
    info.pCode = code.data();
    VkShaderModule made = VK_NULL_HANDLE;
    if (VkResult r = vkCreateShaderModule(device.handle(), &info, nullptr, &made); r != VK_SUCCESS) {
        device.check(r, "vkCreateShaderModule");
        return std::unexpected(failed("vkCreateShaderModule", r));
    }
    device.set_name(VK_OBJECT_TYPE_SHADER_MODULE, reinterpret_cast<uint64_t>(made), label);
    return made;
}

// Numbers the bindings by their place in the list, so two entries become bindings 0 and 1. Lists
// given to write_bindings must follow the same order and types. More than eight bindings break the
// precondition, which the assert checks only in builds that keep asserts.
std::expected<Layouts, ResourceError> make_layouts(const GpuDevice& device, std::span<const LayoutBinding> bindings,
                                                   const char* label) {
    std::array<VkDescriptorSetLayoutBinding, 8> list{};
    assert(bindings.size() <= list.size());
    for (uint32_t i = 0; i < bindings.size(); ++i) {
        // The fields are the binding number, type, descriptor count, stages and immutable
        // samplers, of which there are none.
        list[i] = {i, bindings[i].type, 1, bindings[i].stages, nullptr};
    }
    VkDevice d = device.handle();
    Layouts out;
    auto set = vk_struct<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    set.bindingCount = uint32_t(bindings.size());
    set.pBindings = list.data();
    if (VkResult r = vkCreateDescriptorSetLayout(d, &set, nullptr, &out.set); r != VK_SUCCESS) {
        device.check(r, "vkCreateDescriptorSetLayout");
        return std::unexpected(failed("vkCreateDescriptorSetLayout", r));
    }
    device.set_name(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, reinterpret_cast<uint64_t>(out.set), label);
    auto pipeline = vk_struct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    pipeline.setLayoutCount = 1;
    pipeline.pSetLayouts = &out.set;
    if (VkResult r = vkCreatePipelineLayout(d, &pipeline, nullptr, &out.pipeline); r != VK_SUCCESS) {
        // Layouts is a plain struct, so the set layout made above would leak unless it were
        // destroyed by hand here.
        vkDestroyDescriptorSetLayout(d, out.set, nullptr);
        device.check(r, "vkCreatePipelineLayout");
        return std::unexpected(failed("vkCreatePipelineLayout", r));
    }
    device.set_name(VK_OBJECT_TYPE_PIPELINE_LAYOUT, reinterpret_cast<uint64_t>(out.pipeline), label);
    return out;
}

// Gives each recording a pool of its own. Vulkan forbids using one pool from two threads at once,
// so separate recordings can be made on separate threads. The buffer comes back already in the
// recording state.
std::expected<std::shared_ptr<Commands>, ResourceError> begin_commands(const GpuDevice& device, const char* label) {
    auto out = std::make_shared<Commands>();
    out->device = &device;
    auto pool = vk_struct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    // Tells the driver that buffers from this pool are short-lived. It carries no reset flag, so a
    // recording is thrown away with its pool and not begun again.
    pool.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    pool.queueFamilyIndex = device.queue_family();
    if (VkResult r = vkCreateCommandPool(device.handle(), &pool, nullptr, &out->pool); r != VK_SUCCESS) {
        out->pool = VK_NULL_HANDLE;
        device.check(r, "vkCreateCommandPool");
        return std::unexpected(failed("vkCreateCommandPool", r));
    }
    auto alloc = vk_struct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    alloc.commandPool = out->pool;
    alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    alloc.commandBufferCount = 1;
    if (VkResult r = vkAllocateCommandBuffers(device.handle(), &alloc, &out->buffer); r != VK_SUCCESS) {
        out->buffer = VK_NULL_HANDLE;
        device.check(r, "vkAllocateCommandBuffers");
        return std::unexpected(failed("vkAllocateCommandBuffers", r));
    }
    device.set_name(VK_OBJECT_TYPE_COMMAND_BUFFER, reinterpret_cast<uint64_t>(out->buffer), label);
    auto begin = vk_struct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    // The recording may be submitted once; repeating the work takes a new begin_commands.
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (VkResult r = vkBeginCommandBuffer(out->buffer, &begin); r != VK_SUCCESS) {
        device.check(r, "vkBeginCommandBuffer");
        return std::unexpected(failed("vkBeginCommandBuffer", r));
    }
    return out;
}

// Uses dynamic rendering, so the pipeline is tied to a colour format and not to a render pass. The
// create info points at locals of this function, which is enough because Vulkan reads them only
// during the call. The result is returned unchecked, and the caller owns the pipeline.
VkResult make_triangle_pipeline(const GpuDevice& device, VkShaderModule vertex, VkShaderModule fragment,
                                VkPipelineLayout layout, VkFormat format, VkPipeline* out) {
    VkPipelineShaderStageCreateInfo stages[2];
    for (int i = 0; i < 2; ++i) {
        stages[i] = vk_struct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
        // Both shaders must name their entry point main.
        stages[i].pName = "main";
    }
    stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
    stages[0].module = vertex;
    stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
    stages[1].module = fragment;
    // Left without bindings or attributes: the vertex shader has to work out its three positions
    // from the vertex index.
    auto vertex_input = vk_struct<VkPipelineVertexInputStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO);
    auto assembly = vk_struct<VkPipelineInputAssemblyStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO);
    assembly.topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    auto viewport = vk_struct<VkPipelineViewportStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO);
    // Only the counts are fixed here. The rectangles are dynamic state, so one pipeline serves
    // targets of different sizes.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;
    auto raster = vk_struct<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    // With culling off, the triangle is drawn whichever way its vertices wind.
    raster.cullMode = VK_CULL_MODE_NONE;
    raster.lineWidth = 1.0f;
    auto multisample = vk_struct<VkPipelineMultisampleStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO);
    // Must agree with the sample count of the target, which is one for images from make_image.
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    VkPipelineColorBlendAttachmentState attachment{};
    // A zero mask would write no channel at all, so all four are named even though blending is
    // off.
    attachment.colorWriteMask = VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT |
                                VK_COLOR_COMPONENT_A_BIT;
    auto blend = vk_struct<VkPipelineColorBlendStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO);
    blend.attachmentCount = 1;
    blend.pAttachments = &attachment;
    const VkDynamicState dynamic_states[2] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    auto dynamic = vk_struct<VkPipelineDynamicStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO);
    dynamic.dynamicStateCount = 2;
    dynamic.pDynamicStates = dynamic_states;
    auto rendering = vk_struct<VkPipelineRenderingCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO);
    rendering.colorAttachmentCount = 1;
    // Must equal the format of the view later given to record_triangle.
    rendering.pColorAttachmentFormats = &format;
    auto info = vk_struct<VkGraphicsPipelineCreateInfo>(VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO);
    info.pNext = &rendering;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertex_input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = layout;
    return vkCreateGraphicsPipelines(device.handle(), VK_NULL_HANDLE, 1, &info, nullptr, out);
}

// Entry i goes to binding i. The image and buffer infos are read during the call, so they need to
// live only until it returns, but the set must not be in use by pending GPU work.
void write_bindings(VkDevice device, VkDescriptorSet set, std::span<const Binding> bindings) {
    std::array<VkWriteDescriptorSet, 8> writes;
    assert(bindings.size() <= writes.size());
    for (uint32_t i = 0; i < bindings.size(); ++i) {
        writes[i] = vk_struct<VkWriteDescriptorSet>(VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET);
        writes[i].dstSet = set;
        writes[i].dstBinding = i;
        writes[i].descriptorCount = 1;
        writes[i].descriptorType = bindings[i].type;
        // Both pointers are copied, and Vulkan reads the one that fits the descriptor type. The
        // one matching the type must be set; the other may stay null.
        writes[i].pImageInfo = bindings[i].image;
        writes[i].pBufferInfo = bindings[i].buffer;
    }
    // Only the first bindings.size() entries were filled, and the count stops Vulkan from reading
    // the rest. An empty list updates nothing.
    vkUpdateDescriptorSets(device, uint32_t(bindings.size()), writes.data(), 0, nullptr);
}

// Records no barrier, so the caller must have moved the target to the colour-attachment layout
// first and must move it on before it is read. The pipeline and the set must be compatible with
// `layout`.
void record_triangle(VkCommandBuffer commands, VkImageView target, uint32_t width, uint32_t height,
                     const VkClearColorValue& clear, VkPipeline pipeline, VkPipelineLayout layout, VkDescriptorSet set) {
    auto colour = vk_struct<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
    colour.imageView = target;
    colour.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    colour.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
    colour.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    colour.clearValue.color = clear;
    auto rendering = vk_struct<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
    rendering.renderArea = {{0, 0}, {width, height}};
    rendering.layerCount = 1;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachments = &colour;
    vkCmdBeginRendering(commands, &rendering);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    // The pipeline leaves viewport and scissor open, so both must be set before the draw. A 640 by
    // 480 target gets a viewport of 640 by 480 from the top left corner with depth 0 to 1.
    const VkViewport view{0, 0, float(width), float(height), 0, 1};
    const VkRect2D scissor{{0, 0}, {width, height}};
    vkCmdSetViewport(commands, 0, 1, &view);
    vkCmdSetScissor(commands, 0, 1, &scissor);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &set, 0, nullptr);
    // Three vertices, one instance.
    vkCmdDraw(commands, 3, 1, 0, 0);
    vkCmdEndRendering(commands);
}

// Reads the device from the recording, so it must be given one that begin_commands returned.
// Submit only when it returns true.
bool end_commands(const Commands& commands) {
    return commands.device->check(vkEndCommandBuffer(commands.buffer), "vkEndCommandBuffer");
}

// Waits for all earlier commands and makes their writes visible to all later reads and writes.
// This is wider than most uses need, but callers need not name stages. `from` must be the image's
// real layout, or undefined when its old contents may be lost.
void transition(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to) {
    auto barrier = vk_struct<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.oldLayout = from;
    barrier.newLayout = to;
    // Ignoring both families means that the image stays with its queue family.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = image;
    // Covers one mip level and one layer, which is the whole of an image from make_image.
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    auto dependency = vk_struct<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(commands, &dependency);
}

// Takes the old layout from the image itself, so a new image goes from undefined to its first
// layout, and the next call starts from that one.
void transition(VkCommandBuffer commands, Image& image, VkImageLayout layout) {
    transition(commands, image.image, image.layout, layout);
    // Updated when recorded, not when the GPU runs it, so recordings that touch the same image
    // must be submitted in the order they were made.
    image.layout = layout;
}

}  // namespace gpu::resources
