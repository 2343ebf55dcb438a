/*
 * Records compositing work into one pending Vulkan command buffer and submits it in batches. Each
 * drawn or blurred pass takes a target from a pool of reusable images, a parameter slot and
 * descriptor set from the current batch, and then records its barriers and commands. flush submits
 * the buffer and moves the batch's resources to a retired list, which collect frees once the
 * device reports the submission complete. Failures do not throw: the first message is kept for
 * take_error, and the pass still returns a frame, whose contents are then not drawn.
 */
#include "compositor/gpu/backend/backend.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "compositor/gpu/shaders/shader_table.h"
#include "compositor/gpu/transfer/transfer.h"
#include "gpu/resources/resources.h"
#include "logging/log.h"

namespace compositor::gpu::backend {
namespace {

using ::gpu::device::GpuDevice;
using ::gpu::device::vk_struct;

constexpr std::string_view kTarget = "compositor::gpu";
constexpr VkFormat kFormat = VK_FORMAT_R16G16B16A16_SFLOAT;
// One slot holds 64 floats, or 16 four-float parameters. Slots are bound at multiples of this
// size, and 256 is the largest uniform offset alignment Vulkan lets a device demand, so every slot
// offset is aligned.
constexpr uint32_t kParamBytes = 256;

// A failed call in the words of check(); a missing thing as it is.
std::string failure_text(const ::gpu::resources::ResourceError& error) {
    if (error.result == VK_SUCCESS) return error.call;
    return fmt::format("{} failed on the graphics card ({})", error.call, ::gpu::device::vk_result_name(error.result));
}

}  // namespace

// A texture without a device owns nothing. Otherwise the view goes before the image it refers to,
// and the image before the memory bound to it. The device must still be alive, since only a plain
// pointer to it is held.
GpuTexture::~GpuTexture() {
    if (device == nullptr) {
        return;
    }
    VkDevice d = device->handle();
    if (view != VK_NULL_HANDLE) vkDestroyImageView(d, view, nullptr);
    if (image != VK_NULL_HANDLE) vkDestroyImage(d, image, nullptr);
    if (memory != VK_NULL_HANDLE) vkFreeMemory(d, memory, nullptr);
}

// The command pool comes first because build_kernels already records a clear through encoder. If
// the pool cannot be made the handle stays null, encoder then returns null, and passes end early
// instead of recording.
GpuCompositor::GpuCompositor(std::shared_ptr<const GpuDevice> device) : device_(std::move(device)) {
    auto info = vk_struct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    info.queueFamilyIndex = device_->queue_family();
    if (check(vkCreateCommandPool(device_->handle(), &info, nullptr, &command_pool_), "vkCreateCommandPool")) {
        device_->set_name(VK_OBJECT_TYPE_COMMAND_POOL, reinterpret_cast<uint64_t>(command_pool_), "compositor");
    } else {
        command_pool_ = VK_NULL_HANDLE;
    }
    build_kernels();
    build_box();
}

// Makes what every run_pass shares: the five-binding layout, a 1 × 1 image for unused inputs and a
// zeroed table for passes without one. When the layouts fail it returns before fallback_ exists.
// pipeline() refuses to build without pipeline_layout_, so run_pass leaves before it would
// dereference fallback_.
void GpuCompositor::build_kernels() {
    VkDevice d = device_->handle();
    constexpr VkShaderStageFlags both = VK_SHADER_STAGE_FRAGMENT_BIT | VK_SHADER_STAGE_COMPUTE_BIT;
    const ::gpu::resources::LayoutBinding bindings[5] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, both},
                                                         {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, both},
                                                         {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, both},
                                                         {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, both},
                                                         {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, VK_SHADER_STAGE_FRAGMENT_BIT}};
    auto layouts = ::gpu::resources::make_layouts(*device_, bindings, "compositor kernels");
    if (!layouts) {
        fail(failure_text(layouts.error()));
        return;
    }
    set_layout_ = layouts->set;
    pipeline_layout_ = layouts->pipeline;
    // Vulkan leaves new memory undefined: the fallback image and the empty table are cleared.
    fallback_ = make_image(1, 1);
    // The clear is only recorded here. It stays in the pending buffer and reaches the card with
    // the first flush, ahead of any pass that samples the image, because later work is recorded
    // behind it.
    if (VkCommandBuffer commands = encoder(); commands != VK_NULL_HANDLE && fallback_->image != VK_NULL_HANDLE) {
        prepare(*fallback_, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        VkClearColorValue clear{};
        VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdClearColorImage(commands, fallback_->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &clear, 1, &range);
    }
    if (auto table = make_host_buffer(64, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, "compositor empty table")) {
        empty_table_ = *table;
        void* mapped = nullptr;
        if (check(vkMapMemory(d, empty_table_.memory, 0, VK_WHOLE_SIZE, 0, &mapped), "vkMapMemory")) {
            std::memset(mapped, 0, 64);
            vkUnmapMemory(d, empty_table_.memory);
        }
    }
}

// Looks the shader up by entry name and builds it on first use. The key is copied into a string,
// so the caller's view need not outlive the call. An unknown name gives null without an error, and
// run_pass reports that case itself. Failures are not cached, so the next call tries again.
VkShaderModule GpuCompositor::module(std::string_view entry) {
    if (auto it = modules_.find(entry); it != modules_.end()) {
        return it->second;
    }
    const shaders::ShaderEntry* shader = shaders::find_shader(entry);
    if (shader == nullptr) {
        return VK_NULL_HANDLE;
    }
    auto made = ::gpu::resources::make_shader_module(*device_, shader->code, shader->name.data());
    if (!made) {
        fail(failure_text(made.error()));
        return VK_NULL_HANDLE;
    }
    modules_.emplace(std::string(entry), *made);
    return *made;
}

// Builds the pipeline for one fragment entry on first use. The vertex shader, layout and target
// format are the same for every kernel, which is why the entry name alone can serve as the cache
// key. A pass that needed another format would need a wider key.
VkPipeline GpuCompositor::pipeline(std::string_view entry) {
    if (auto it = pipelines_.find(entry); it != pipelines_.end()) {
        return it->second;
    }
    VkShaderModule vertex = module("vs");
    VkShaderModule fragment = module(entry);
    if (vertex == VK_NULL_HANDLE || fragment == VK_NULL_HANDLE || pipeline_layout_ == VK_NULL_HANDLE) {
        return VK_NULL_HANDLE;
    }
    VkPipeline made = VK_NULL_HANDLE;
    if (!check(::gpu::resources::make_triangle_pipeline(*device_, vertex, fragment, pipeline_layout_, kFormat, &made),
               "vkCreateGraphicsPipelines")) {
        return VK_NULL_HANDLE;
    }
    const std::string label(entry);
    device_->set_name(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<uint64_t>(made), label.c_str());
    pipelines_.emplace(label, made);
    return made;
}

// Hands out the next parameter slot and descriptor set of the current batch, creating the batch's
// descriptor pool and mapped parameter buffer on first use. The slot belongs to the submission
// being recorded: after a flush the batch is replaced, so a Slot must be used up before count_pass
// runs.
std::optional<GpuCompositor::Slot> GpuCompositor::batch_slot(VkDescriptorSetLayout layout) {
    VkDevice d = device_->handle();
    if (layout == VK_NULL_HANDLE) {
        return std::nullopt;
    }
    if (batch_.pool == VK_NULL_HANDLE) {
        const uint32_t n = uint32_t(kPassesPerSubmission);
        // The pool has to serve both layouts. A kernel set takes three sampled images and one
        // storage buffer, a box set one sampled image and one storage image, so these counts cover
        // n sets in any mix.
        const VkDescriptorPoolSize sizes[4] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, n},
                                               {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 3 * n},
                                               {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, n},
                                               {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, n}};
        auto pool = vk_struct<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
        pool.maxSets = n;
        pool.poolSizeCount = 4;
        pool.pPoolSizes = sizes;
        if (!check(vkCreateDescriptorPool(d, &pool, nullptr, &batch_.pool), "vkCreateDescriptorPool")) {
            batch_.pool = VK_NULL_HANDLE;
            return std::nullopt;
        }
        auto ring = make_host_buffer(kParamBytes * kPassesPerSubmission, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, "compositor params");
        void* mapped = nullptr;
        if (!ring || !check(vkMapMemory(d, ring->memory, 0, VK_WHOLE_SIZE, 0, &mapped), "vkMapMemory")) {
            if (ring) destroy(*ring);
            vkDestroyDescriptorPool(d, batch_.pool, nullptr);
            batch_ = Batch{};
            return std::nullopt;
        }
        batch_.params = *ring;
        batch_.mapped = static_cast<float*>(mapped);
        batch_.used = 0;
    }
    // Normally count_pass flushes before this is reached. The check keeps the index inside the
    // parameter buffer and the pool's set count.
    if (batch_.used >= kPassesPerSubmission) {
        fail("more passes were recorded than one submission holds");
        return std::nullopt;
    }
    const uint32_t index = batch_.used++;
    // The step is 256 / 4 = 64 floats, so slot 3 starts at float 192, which is byte 768, the same
    // offset the passes bind as 3 × kParamBytes. Clearing the slot makes parameters the caller
    // leaves out read as zero.
    float* values = batch_.mapped + index * (kParamBytes / sizeof(float));
    std::fill(values, values + 64, 0.0f);
    auto allocate = vk_struct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    allocate.descriptorPool = batch_.pool;
    allocate.descriptorSetCount = 1;
    allocate.pSetLayouts = &layout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    if (!check(vkAllocateDescriptorSets(d, &allocate, &set), "vkAllocateDescriptorSets")) {
        return std::nullopt;
    }
    return Slot{index, values, set};
}

// Sets up the one compute pipeline, with a layout of its own because it writes to a storage image
// instead of a colour attachment. On failure the pipeline is left null and box_blur_pass reports
// it when a blur is asked for.
void GpuCompositor::build_box() {
    VkDevice d = device_->handle();
    constexpr VkShaderStageFlags both = VK_SHADER_STAGE_FRAGMENT_BIT | VK_SHADER_STAGE_COMPUTE_BIT;
    const ::gpu::resources::LayoutBinding bindings[3] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, both},
                                                         {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, both},
                                                         {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, VK_SHADER_STAGE_COMPUTE_BIT}};
    auto layouts = ::gpu::resources::make_layouts(*device_, bindings, "compositor box blur");
    if (!layouts) {
        fail(failure_text(layouts.error()));
        return;
    }
    box_set_layout_ = layouts->set;
    box_pipeline_layout_ = layouts->pipeline;
    VkShaderModule code = module("box_pass");
    if (code == VK_NULL_HANDLE) {
        return;
    }
    auto info = vk_struct<VkComputePipelineCreateInfo>(VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO);
    info.stage = vk_struct<VkPipelineShaderStageCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO);
    info.stage.stage = VK_SHADER_STAGE_COMPUTE_BIT;
    info.stage.module = code;
    info.stage.pName = "main";
    info.layout = box_pipeline_layout_;
    if (!check(vkCreateComputePipelines(d, VK_NULL_HANDLE, 1, &info, nullptr, &box_pipeline_), "vkCreateComputePipelines")) {
        box_pipeline_ = VK_NULL_HANDLE;
        return;
    }
    device_->set_name(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<uint64_t>(box_pipeline_), "compositor box blur");
}

// Sizes the dispatch for the blur. Every line along the blur direction is cut into segments of
// kBoxSegment pixels, one invocation each, rounded up, and 64 invocations form a group. With a
// width of kBoxSegment + 1 and a height of 100, a horizontal pass has 100 × 2 = 200 invocations
// and (200 + 63) / 64 = 4 groups.
BoxDispatch box_dispatch(uint64_t width, uint64_t height, bool horizontal) {
    const uint64_t n = horizontal ? width : height;
    const uint64_t lines = horizontal ? height : width;
    const uint64_t invocations = lines * ((n + kBoxSegment - 1) / kBoxSegment);
    const uint64_t groups = (invocations + 63) / 64;
    if (groups < 65'536) {
        return {uint32_t(groups), 1};
    }
    // Vulkan guarantees no more than 65,535 groups per dimension, so larger counts spread into y,
    // rounded up. 65,536 groups become 65,535 × 2, which runs more groups than needed; the spare
    // invocations fall beyond the last segment.
    return {65'535, uint32_t((groups + 65'534) / 65'535)};
}

// Blurs along one axis into a new image, so a full box blur takes one horizontal and one vertical
// call. The target cannot be the source: the source frame's handle raises the use count, and
// acquire_image hands out only images nobody but the pool holds.
GpuFrame GpuCompositor::box_blur_pass(const GpuFrame& frame, uint32_t radius, bool horizontal) {
    GpuFrame out{acquire_image(frame.width, frame.height), frame.width, frame.height, frame.channels};
    if (!frame.image || frame.image->view == VK_NULL_HANDLE || out.image->view == VK_NULL_HANDLE ||
        box_pipeline_ == VK_NULL_HANDLE) {
        fail("the box blur could not be drawn on the graphics card");
        return out;
    }
    const std::optional<Slot> slot = batch_slot(box_set_layout_);
    VkCommandBuffer commands = slot ? encoder() : VK_NULL_HANDLE;
    if (commands == VK_NULL_HANDLE) {
        return out;
    }
    const uint32_t values[4] = {radius, horizontal ? 1u : 0u, uint32_t(kBoxSegment), 0};
    // The shader's integers are copied bit for bit into the float slot. Assigning them as floats
    // would change their bit patterns.
    std::memcpy(slot->values, values, sizeof values);
    if (frame.image->layout != VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) {
        prepare(*frame.image, commands, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
    }
    // Storage writes from a compute shader need the general layout. The descriptor below names the
    // same layout, and the two must agree.
    prepare(*out.image, commands, VK_IMAGE_LAYOUT_GENERAL);
    VkDescriptorBufferInfo uniform{batch_.params.buffer, VkDeviceSize(slot->index) * kParamBytes, kParamBytes};
    VkDescriptorImageInfo source{VK_NULL_HANDLE, frame.image->view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    VkDescriptorImageInfo target{VK_NULL_HANDLE, out.image->view, VK_IMAGE_LAYOUT_GENERAL};
    const ::gpu::resources::Binding bindings[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, nullptr, &uniform},
                                                  {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &source},
                                                  {VK_DESCRIPTOR_TYPE_STORAGE_IMAGE, &target}};
    ::gpu::resources::write_bindings(device_->handle(), slot->set, bindings);
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_COMPUTE, box_pipeline_);
    vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_COMPUTE, box_pipeline_layout_, 0, 1, &slot->set, 0, nullptr);
    // The grid follows the image's real size, which acquire_image may have clamped below the
    // frame's size.
    const BoxDispatch grid = box_dispatch(out.image->width, out.image->height, horizontal);
    vkCmdDispatch(commands, grid.x, grid.y, 1);
    count_pass();
    return out;
}

// Copies the values into a new storage buffer for use as run_pass's table. The current batch owns
// it, and it is freed with that batch's submission, so the caller must neither destroy it nor keep
// it for later batches. An empty span still gives a 16-byte zeroed buffer, since Vulkan does not
// allow buffers of size zero.
VkBuffer GpuCompositor::pass_table(std::span<const float> values) {
    const uint64_t bytes = std::max<uint64_t>(values.size_bytes(), 16);
    std::optional<HostBuffer> made = make_host_buffer(bytes, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, "compositor table");
    if (!made) {
        return VK_NULL_HANDLE;
    }
    void* mapped = nullptr;
    if (!check(vkMapMemory(device_->handle(), made->memory, 0, VK_WHOLE_SIZE, 0, &mapped), "vkMapMemory")) {
        destroy(*made);
        return VK_NULL_HANDLE;
    }
    std::memset(mapped, 0, bytes);
    std::memcpy(mapped, values.data(), values.size_bytes());
    vkUnmapMemory(device_->handle(), made->memory);
    batch_.tables.push_back(*made);
    return made->buffer;
}

// Draws one fragment kernel over the whole target, reading one to three inputs. The output takes
// its channel count from the first input. The order matters: the target is acquired before the
// slot, because acquiring may flush and so replace the batch, and the slot is taken before the
// commands that refer to it are recorded.
GpuFrame GpuCompositor::run_pass(std::string_view entry, uint64_t width, uint64_t height,
                                 std::span<const GpuFrame> inputs, std::span<const std::array<float, 4>> params,
                                 VkBuffer table) {
    GpuFrame out{acquire_image(width, height), width, height, inputs.empty() ? 4 : inputs[0].channels};
    VkPipeline drawn = pipeline(entry);
    if (drawn == VK_NULL_HANDLE) {
        if (!shaders::find_shader(entry)) fail(fmt::format("there is no kernel named {}", entry));
        return out;
    }
    if (inputs.empty() || inputs.size() > 3 || out.image->view == VK_NULL_HANDLE) {
        fail(fmt::format("the {} pass was given no picture to draw from", entry));
        return out;
    }
    VkDevice d = device_->handle();
    const std::optional<Slot> slot = batch_slot(set_layout_);
    if (!slot) {
        return out;
    }
    // At most 16 parameters of four floats fit the 64-float slot; further ones are dropped.
    // Parameter 2 lands at floats 8 to 11.
    for (size_t i = 0; i < params.size() && i < 16; ++i) std::copy(params[i].begin(), params[i].end(), slot->values + i * 4);
    const VkDescriptorSet set = slot->set;
    VkCommandBuffer commands = encoder();
    if (commands == VK_NULL_HANDLE) {
        return out;
    }
    VkDescriptorBufferInfo uniform{batch_.params.buffer, VkDeviceSize(slot->index) * kParamBytes, kParamBytes};
    VkDescriptorBufferInfo storage{table != VK_NULL_HANDLE ? table : empty_table_.buffer, 0, VK_WHOLE_SIZE};
    VkDescriptorImageInfo images[3];
    for (size_t i = 0; i < 3; ++i) {
        // The layout has three image bindings whatever the kernel reads, so absent inputs are
        // filled with the fallback image. With one input, bindings 2 and 3 both get it.
        GpuTexture& texture = i < inputs.size() && inputs[i].image ? *inputs[i].image : *fallback_;
        // An image already in the read layout was put there by an earlier barrier that waited for
        // its writes, so another is not needed. These barriers must be recorded before the
        // triangle, which draws into the target.
        if (texture.layout != VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) {
            prepare(texture, commands, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        }
        images[i] = VkDescriptorImageInfo{VK_NULL_HANDLE, texture.view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    }
    const ::gpu::resources::Binding bindings[] = {{VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, nullptr, &uniform},
                                                  {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &images[0]},
                                                  {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &images[1]},
                                                  {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &images[2]},
                                                  {VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, nullptr, &storage}};
    ::gpu::resources::write_bindings(d, set, bindings);

    GpuTexture& target = *out.image;
    prepare(target, commands, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
    ::gpu::resources::record_triangle(commands, target.view, target.width, target.height, VkClearColorValue{}, drawn,
                                      pipeline_layout_, set);
    // Counting comes last because it may flush, which ends the command buffer and gives the batch
    // away.
    count_pass();
    return out;
}

// Teardown goes from users to what they use. Retired entries are released while the command pool
// still exists, because release frees their command buffers from it. Destroying that pool at the
// end also frees a pending buffer that was never submitted.
GpuCompositor::~GpuCompositor() {
    // Recorded work that was never submitted is dropped; submitted work must finish before the
    // images and buffers it uses go.
    ::gpu::device::wait_device(*device_);
    VkDevice d = device_->handle();
    for (Retired& r : retired_) release(r);
    retired_.clear();
    if (batch_.pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(d, batch_.pool, nullptr);
    destroy(batch_.params);
    destroy(empty_table_);
    for (const HostBuffer& t : batch_.tables) destroy(t);
    if (box_pipeline_ != VK_NULL_HANDLE) vkDestroyPipeline(d, box_pipeline_, nullptr);
    if (box_pipeline_layout_ != VK_NULL_HANDLE) vkDestroyPipelineLayout(d, box_pipeline_layout_, nullptr);
    if (box_set_layout_ != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(d, box_set_layout_, nullptr);
    for (auto& [name, made] : pipelines_) vkDestroyPipeline(d, made, nullptr);
    for (auto& [name, made] : modules_) vkDestroyShaderModule(d, made, nullptr);
    if (pipeline_layout_ != VK_NULL_HANDLE) vkDestroyPipelineLayout(d, pipeline_layout_, nullptr);
    if (set_layout_ != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(d, set_layout_, nullptr);
    fallback_.reset();
    pool_.clear();
    if (command_pool_ != VK_NULL_HANDLE) {
        vkDestroyCommandPool(d, command_pool_, nullptr);
    }
}

// Logs every failure but keeps only the first until take_error fetches it, since later ones are
// often consequences of it.
void GpuCompositor::fail(std::string_view text) {
    logging::log(logging::Level::Error, kTarget, "compositor: {}", text);
    if (!pending_error_) {
        pending_error_ = std::string(text);
    }
}

bool GpuCompositor::check(VkResult result, std::string_view what) {
    if (device_->check(result, what)) {
        return true;
    }
    fail(fmt::format("{} failed on the graphics card ({})", what, ::gpu::device::vk_result_name(result)));
    return false;
}

std::optional<std::string> GpuCompositor::take_error() {
    std::optional<std::string> error = std::move(pending_error_);
    // Moving from an optional leaves it holding a moved-from string, so without the reset the old
    // error would still count as pending and block new ones.
    pending_error_.reset();
    return error;
}

// Counts images only the pool holds. A texel is four 16-bit floats, 8 bytes, so an idle 1920 ×
// 1080 image adds 16,588,800 bytes.
uint64_t GpuCompositor::idle_bytes() const {
    uint64_t bytes = 0;
    for (const auto& t : pool_) {
        if (t.use_count() == 1) bytes += uint64_t(t->width) * t->height * 8;
    }
    return bytes;
}

// Never returns a null pointer. On failure the texture has null handles, so callers test its view
// or image before recording with it.
std::shared_ptr<GpuTexture> GpuCompositor::make_image(uint32_t width, uint32_t height) {
    auto texture = std::make_shared<GpuTexture>();
    texture->device = device_.get();
    texture->width = width;
    texture->height = height;
    auto made = ::gpu::resources::make_image(
        *device_, width, height, kFormat,
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
            VK_IMAGE_USAGE_STORAGE_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
        "compositor image");
    if (!made) {
        const ::gpu::resources::ResourceError& e = made.error();
        if (e.result == VK_SUCCESS) {
            fail(e.call);
        } else {
            fail(fmt::format("{} failed on the graphics card ({})", e.call, ::gpu::device::vk_result_name(e.result)));
        }
        return texture;
    }
    // The pool keeps its own record of the handles.
    ::gpu::resources::Image& image = **made;
    // Taking the handles leaves nulls behind, so the texture becomes their one owner and its
    // destructor frees them once.
    texture->image = std::exchange(image.image, VK_NULL_HANDLE);
    texture->memory = std::exchange(image.memory, VK_NULL_HANDLE);
    texture->view = std::exchange(image.view, VK_NULL_HANDLE);
    return texture;
}

// Returns an idle pooled image of the exact size or makes a new one. Sizes are clamped to 1 up to
// the device limit: 0 × 5 gives 1 × 5, and a side above the limit is reported and cut down to it.
// The frame built around the image keeps the requested size, so code that records commands must
// use the texture's own width and height.
std::shared_ptr<GpuTexture> GpuCompositor::acquire_image(uint64_t width, uint64_t height) {
    const uint64_t side = device_->max_texture_side();
    if (width > side || height > side) {
        fail(fmt::format("a {} x {} image is larger than this graphics card holds", width, height));
    }
    const uint32_t w = uint32_t(std::clamp<uint64_t>(width, 1, side));
    const uint32_t h = uint32_t(std::clamp<uint64_t>(height, 1, side));
    // An image can be reused while recorded passes still read it. The new use is recorded later,
    // and the barrier from prepare makes it wait for the earlier work.
    for (const auto& t : pool_) {
        if (t.use_count() == 1 && t->width == w && t->height == h) {
            return t;
        }
    }
    uint64_t idle = idle_bytes();
    if (idle > kIdleImageBudget) {
        // Idle images may still be read by recorded or running work: let it finish first.
        flush();
        ::gpu::device::wait_device(*device_);
        collect();
        // Idle images are dropped from the front of the pool until the rest fit the budget. Images
        // still held by a frame are skipped and do not count towards it.
        for (auto it = pool_.begin(); it != pool_.end() && idle > kIdleImageBudget;) {
            if (it->use_count() == 1) {
                idle -= uint64_t((*it)->width) * (*it)->height * 8;
                it = pool_.erase(it);
            } else {
                ++it;
            }
        }
    }
    pool_.push_back(make_image(w, h));
    return pool_.back();
}

// Opens a command buffer when none is pending, so work is gathered until flush takes it. A null
// result means recording is impossible. Callers should not keep the handle across a flush.
VkCommandBuffer GpuCompositor::encoder() {
    if (pending_ != VK_NULL_HANDLE || command_pool_ == VK_NULL_HANDLE) {
        return pending_;
    }
    auto info = vk_struct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
    info.commandPool = command_pool_;
    info.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    info.commandBufferCount = 1;
    VkCommandBuffer commands = VK_NULL_HANDLE;
    if (!check(vkAllocateCommandBuffers(device_->handle(), &info, &commands), "vkAllocateCommandBuffers")) {
        return VK_NULL_HANDLE;
    }
    auto begin = vk_struct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    if (!check(vkBeginCommandBuffer(commands, &begin), "vkBeginCommandBuffer")) {
        vkFreeCommandBuffers(device_->handle(), command_pool_, 1, &commands);
        return VK_NULL_HANDLE;
    }
    device_->set_name(VK_OBJECT_TYPE_COMMAND_BUFFER, reinterpret_cast<uint64_t>(commands), "compositor");
    pending_ = commands;
    return pending_;
}

void GpuCompositor::count_pass() {
    if (++pass_count_ >= kPassesPerSubmission) {
        flush();
    }
}

// Submits the pending work and returns the device value that marks its completion, or nothing when
// there was no work or it failed. With nothing recorded, on_done is told false at once and the
// batch stays as it is. Otherwise the batch is swapped for an empty one, so the next slot starts
// with a fresh pool and parameter buffer.
std::optional<uint64_t> GpuCompositor::flush(std::function<void(bool)> on_done) {
    pass_count_ = 0;
    collect();
    if (pending_ == VK_NULL_HANDLE) {
        if (on_done) on_done(false);
        return std::nullopt;
    }
    VkCommandBuffer commands = pending_;
    // Cleared before anything can fail, so later recording opens a new buffer instead of adding to
    // an ended one.
    pending_ = VK_NULL_HANDLE;
    std::optional<uint64_t> value;
    if (check(vkEndCommandBuffer(commands), "vkEndCommandBuffer")) {
        value = device_->submit(std::span(&commands, 1), {}, std::move(on_done));
        if (!value) {
            fail("submitting work to the graphics card failed");
        }
    } else if (on_done) {
        on_done(false);
    }
    ++submissions_;
    Batch batch = std::exchange(batch_, Batch{});
    if (batch.mapped != nullptr) vkUnmapMemory(device_->handle(), batch.params.memory);
    Retired done{value.value_or(0), commands, batch.params, batch.pool, std::move(batch.tables)};
    // A submitted batch is kept until its value completes, as the card may still read its buffers
    // and sets. A failed one has no value to wait for and is released here after the device goes
    // idle.
    if (value) {
        retired_.push_back(std::move(done));
    } else {
        ::gpu::device::wait_device(*device_);
        release(done);
    }
    return value;
}

void GpuCompositor::collect() {
    if (retired_.empty()) return;
    const uint64_t done = device_->completed_value();
    // Entries still running move to the front in their old order. With 7 completed, values 6, 8
    // and 7 leave 8 in the list and release the other two.
    auto keep = std::stable_partition(retired_.begin(), retired_.end(), [&](const Retired& r) { return r.value > done; });
    for (auto it = keep; it != retired_.end(); ++it) release(*it);
    retired_.erase(keep, retired_.end());
}

void GpuCompositor::release(Retired& retired) {
    if (retired.commands != VK_NULL_HANDLE) vkFreeCommandBuffers(device_->handle(), command_pool_, 1, &retired.commands);
    destroy(retired.buffer);
    for (const HostBuffer& t : retired.tables) destroy(t);
    if (retired.pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(device_->handle(), retired.pool, nullptr);
}

// Records a barrier that makes all earlier commands finish and their writes visible before later
// ones touch the image, and moves it to the new layout. The wide stage masks spare callers from
// naming the previous use. It matters even when the layout does not change, as between two writes.
void GpuCompositor::prepare(GpuTexture& texture, VkCommandBuffer commands, VkImageLayout layout) {
    auto barrier = vk_struct<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
    barrier.srcStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.srcAccessMask = VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.dstStageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    barrier.dstAccessMask = VK_ACCESS_2_MEMORY_READ_BIT | VK_ACCESS_2_MEMORY_WRITE_BIT;
    barrier.oldLayout = texture.layout;
    barrier.newLayout = layout;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture.image;
    barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    auto dependency = vk_struct<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
    dependency.imageMemoryBarrierCount = 1;
    dependency.pImageMemoryBarriers = &barrier;
    vkCmdPipelineBarrier2(commands, &dependency);
    // The layout is tracked in recording order, not as the card runs, so barriers must be
    // submitted in the order they were recorded.
    texture.layout = layout;
}

// Fills an image by a transfer clear, so no pipeline or parameter slot is used. It still counts
// towards the submission limit, which can make a batch flush with slots left over.
GpuFrame GpuCompositor::blank(uint64_t width, uint64_t height, const float colour[4]) {
    GpuFrame frame{acquire_image(width, height), width, height, 4};
    VkCommandBuffer commands = encoder();
    if (commands != VK_NULL_HANDLE && frame.image->image != VK_NULL_HANDLE) {
        prepare(*frame.image, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
        VkClearColorValue clear{};
        std::copy(colour, colour + 4, clear.float32);
        VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
        vkCmdClearColorImage(commands, frame.image->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &clear, 1, &range);
        count_pass();
    }
    return frame;
}

std::optional<GpuCompositor::HostBuffer> GpuCompositor::make_host_buffer(uint64_t size, VkBufferUsageFlags usage,
                                                                          const char* label) {
    auto made = ::gpu::resources::allocate_host_memory(*device_, size, usage, label);
    if (!made) {
        fail(failure_text(made.error()));
        return std::nullopt;
    }
    return *made;
}

// Puts a lone buffer on the retired list, with no command buffer or descriptor pool, so collect
// frees it once the given value completes.
void GpuCompositor::retire(HostBuffer buffer, uint64_t value) { retired_.push_back(Retired{value, VK_NULL_HANDLE, buffer}); }

void GpuCompositor::destroy(HostBuffer buffer) { ::gpu::resources::free_host_memory(device_->handle(), buffer); }

// Widens the pixels to four channels on the CPU, narrows them to 16 bits in a staging buffer and
// records a copy into a pooled image. Flushing first sends earlier work on its way, and the flush
// at the end gives the value that tells when the staging buffer may go. Empty frames return early
// with a 1 × 1 image that is not written.
GpuFrame GpuCompositor::upload(const raster_core::frame::LinearFrame& frame) {
    flush();
    const uint64_t c = frame.channels == 0 ? 1 : frame.channels;
    GpuFrame out{acquire_image(frame.width, frame.height), frame.width, frame.height, c};
    GpuTexture& texture = *out.image;
    if (frame.width == 0 || frame.height == 0 || texture.image == VK_NULL_HANDLE) {
        return out;
    }
    const uint64_t tw = texture.width, th = texture.height;
    std::vector<float> rgba(tw * th * 4);
    for (uint64_t y = 0; y < th; ++y) {
        for (uint64_t x = 0; x < tw; ++x) {
            // Rows are read with the frame's width and written with the texture's, so a frame
            // clamped to the device limit keeps its top left part.
            const float* s = frame.pixels.data() + (y * frame.width + x) * c;
            float* d = rgba.data() + (y * tw + x) * 4;
            switch (c) {
                // One channel is repeated into alpha too, two are read as grey and alpha, and
                // three get an alpha of 1. Pixels with more than four channels keep the first
                // four.
                case 1: d[0] = d[1] = d[2] = d[3] = s[0]; break;
                case 2: d[0] = d[1] = d[2] = s[0]; d[3] = s[1]; break;
                case 3: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 1.0f; break;
                default: std::copy(s, s + 4, d); break;
            }
        }
    }
    // Four values of 2 bytes per texel, which is exactly the room the rgba.size() half floats
    // written below take up.
    const uint64_t bytes = tw * th * 8;
    std::optional<HostBuffer> staging = make_host_buffer(bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, "compositor upload");
    if (!staging) {
        return out;
    }
    void* mapped = nullptr;
    if (!check(vkMapMemory(device_->handle(), staging->memory, 0, VK_WHOLE_SIZE, 0, &mapped), "vkMapMemory")) {
        destroy(*staging);
        return out;
    }
    transfer::narrow(rgba, std::span(static_cast<uint16_t*>(mapped), rgba.size()));
    vkUnmapMemory(device_->handle(), staging->memory);
    VkCommandBuffer commands = encoder();
    if (commands == VK_NULL_HANDLE) {
        destroy(*staging);
        return out;
    }
    prepare(texture, commands, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
    VkBufferImageCopy region{};
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.imageExtent = {texture.width, texture.height, 1};
    vkCmdCopyBufferToImage(commands, staging->buffer, texture.image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    std::optional<uint64_t> value = flush();
    if (value) {
        retire(*staging, *value);
    } else {
        ::gpu::device::wait_device(*device_);
        destroy(*staging);
    }
    return out;
}

}  // namespace compositor::gpu::backend
