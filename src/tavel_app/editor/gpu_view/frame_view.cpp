#include "tavel_app/editor/gpu_view/frame_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace tavel_app::editor::gpu_view {
namespace {

using ::gpu::device::vk_struct;
using ::gpu::resources::Image;

const uint32_t kVertex[] = {
#include "monitor_vs.inc"
};
const uint32_t kFragment[] = {
#include "monitor_fs.inc"
};

struct Params {
    float rect[4];
    float background[4];
    uint32_t linear = 0, p0 = 0, p1 = 0, p2 = 0;
};
static_assert(sizeof(Params) == 48);

// Vulkan handles of one draw, gone with the last holder.
struct DescriptorPool {
    VkDevice device = VK_NULL_HANDLE;
    VkDescriptorPool pool = VK_NULL_HANDLE;
    ~DescriptorPool() {
        if (pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(device, pool, nullptr);
    }
};

}  // namespace

struct FrameView::Pipeline {
    VkDevice device = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkDescriptorSetLayout set_layout = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    VkPipeline pipeline = VK_NULL_HANDLE;
    VkSampler sampler = VK_NULL_HANDLE;
    ~Pipeline() {
        if (pipeline != VK_NULL_HANDLE) vkDestroyPipeline(device, pipeline, nullptr);
        if (layout != VK_NULL_HANDLE) vkDestroyPipelineLayout(device, layout, nullptr);
        if (set_layout != VK_NULL_HANDLE) vkDestroyDescriptorSetLayout(device, set_layout, nullptr);
        if (sampler != VK_NULL_HANDLE) vkDestroySampler(device, sampler, nullptr);
    }
};

std::array<float, 4> monitor_rect(uint32_t pw, uint32_t ph, uint32_t tw, uint32_t th, double s) {
    const float m = static_cast<float>(s * 12.0);
    const float room_x = std::max(float(tw) - 2 * m, 1.0f), room_y = std::max(float(th) - 2 * m, 1.0f);
    const float kx = room_x / float(pw), ky = room_y / float(ph);
    const float k = std::isnan(ky) ? kx : std::min(kx, ky);
    const float sx = k * float(pw), sy = k * float(ph);
    return {(float(tw) - sx) * 0.5f, (float(th) - sy) * 0.5f, std::max(sx, 1.0f), std::max(sy, 1.0f)};
}

FrameView::FrameView(std::shared_ptr<monitor::FrameSlot> slot) : slot_(std::move(slot)) {}

FrameView::~FrameView() = default;

bool FrameView::make_pipeline(const GpuDevice& device, VkFormat format) {
    auto made = std::make_shared<Pipeline>();
    made->device = device.handle();
    made->format = format;
    VkDevice d = device.handle();
    const VkDescriptorSetLayoutBinding bindings[] = {
        {0, VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {1, VK_DESCRIPTOR_TYPE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
        {2, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr},
    };
    auto set_info = vk_struct<VkDescriptorSetLayoutCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO);
    set_info.bindingCount = 3;
    set_info.pBindings = bindings;
    if (!device.check(vkCreateDescriptorSetLayout(d, &set_info, nullptr, &made->set_layout), "vkCreateDescriptorSetLayout")) {
        made->set_layout = VK_NULL_HANDLE;
        return false;
    }
    auto layout_info = vk_struct<VkPipelineLayoutCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO);
    layout_info.setLayoutCount = 1;
    layout_info.pSetLayouts = &made->set_layout;
    if (!device.check(vkCreatePipelineLayout(d, &layout_info, nullptr, &made->layout), "vkCreatePipelineLayout")) {
        made->layout = VK_NULL_HANDLE;
        return false;
    }
    VkShaderModule modules[2] = {VK_NULL_HANDLE, VK_NULL_HANDLE};
    const std::span<const uint32_t> words[2] = {kVertex, kFragment};
    for (int i = 0; i < 2; ++i) {
        auto info = vk_struct<VkShaderModuleCreateInfo>(VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO);
        info.codeSize = words[i].size_bytes();
        info.pCode = words[i].data();
        if (!device.check(vkCreateShaderModule(d, &info, nullptr, &modules[i]), "vkCreateShaderModule")) {
            modules[i] = VK_NULL_HANDLE;
        }
    }
    bool ok = modules[0] != VK_NULL_HANDLE && modules[1] != VK_NULL_HANDLE;
    if (ok) {
        ok = device.check(::gpu::resources::make_triangle_pipeline(device, modules[0], modules[1], made->layout, format,
                                                                   &made->pipeline),
                          "vkCreateGraphicsPipelines");
        if (!ok) made->pipeline = VK_NULL_HANDLE;
        device.set_name(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<uint64_t>(made->pipeline), "monitor");
    }
    for (VkShaderModule m : modules) {
        if (m != VK_NULL_HANDLE) vkDestroyShaderModule(d, m, nullptr);
    }
    if (!ok) return false;
    auto sampler = vk_struct<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
    sampler.magFilter = VK_FILTER_LINEAR;
    sampler.minFilter = VK_FILTER_LINEAR;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    sampler.addressModeU = sampler.addressModeV = sampler.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    sampler.minLod = 0;
    sampler.maxLod = 32;
    sampler.maxAnisotropy = 1;
    if (!device.check(vkCreateSampler(d, &sampler, nullptr, &made->sampler), "vkCreateSampler")) {
        made->sampler = VK_NULL_HANDLE;
        return false;
    }
    pipeline_ = std::move(made);
    ++pipelines_made_;
    return true;
}

void FrameView::draw(const GpuDevice& device, VkCommandBuffer commands, const DrawTarget& target,
                     const DrawParams& params, ::canvas::surface::Keep& keep) {
    namespace res = ::gpu::resources;
    // The picture, copied out under the slot's lock only when it is new.
    std::optional<std::pair<uint32_t, uint32_t>> picture;
    std::shared_ptr<res::Buffer> staging;
    uint64_t id = 0;
    if (slot_) {
        std::lock_guard lock(slot_->mutex);
        if (slot_->picture) {
            const monitor::MonitorPicture& p = *slot_->picture;
            const uint32_t w = std::max<uint32_t>(p.width, 1), h = std::max<uint32_t>(p.height, 1);
            picture = std::pair{w, h};
            id = slot_->request;
            const bool fresh = !(texture_ && uploaded_id_ == id);
            if (fresh && p.bgra.size() >= size_t(w) * h * 4 && w <= device.max_texture_side() &&
                h <= device.max_texture_side()) {
                if (auto b = res::make_host_buffer(device, uint64_t(w) * h * 4, VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                                                   "monitor upload")) {
                    std::memcpy((*b)->mapped, p.bgra.data(), size_t(w) * h * 4);
                    staging = std::move(*b);
                }
            }
        }
    }
    if (staging) {
        const auto [w, h] = *picture;
        if (!texture_ || texture_->width != w || texture_->height != h) {
            auto made = res::make_image(device, w, h, VK_FORMAT_B8G8R8A8_UNORM,
                                        VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, "monitor frame");
            texture_ = made ? *made : nullptr;
            uploaded_id_ = 0;
        }
        if (texture_) {
            res::transition(commands, *texture_, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            region.imageExtent = {w, h, 1};
            vkCmdCopyBufferToImage(commands, staging->buffer, texture_->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                                   &region);
            res::transition(commands, *texture_, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
            keep.push_back(staging);
            uploaded_id_ = id;
            ++uploads_;
        }
    }
    const std::array<float, 4> rect =
        picture ? monitor_rect(picture->first, picture->second, params.width, params.height, params.scale)
                : std::array<float, 4>{0, 0, 1, 1};
    // Vulkan does not clear new memory: the blank picture is cleared to transparent once.
    std::shared_ptr<Image> shown = picture && texture_ ? texture_ : nullptr;
    if (!shown) {
        if (!blank_) {
            auto made = res::make_image(device, 1, 1, VK_FORMAT_B8G8R8A8_UNORM,
                                        VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, "monitor blank");
            if (!made) return;
            blank_ = *made;
            res::transition(commands, *blank_, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
            const VkClearColorValue clear{};
            const VkImageSubresourceRange range{VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
            vkCmdClearColorImage(commands, blank_->image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &clear, 1, &range);
            res::transition(commands, *blank_, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        }
        shown = blank_;
    }
    if ((!pipeline_ || pipeline_->format != params.format) && !make_pipeline(device, params.format)) return;
    auto uniform = res::make_host_buffer(device, sizeof(Params), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, "monitor params");
    if (!uniform) return;
    Params values{};
    std::copy(rect.begin(), rect.end(), values.rect);
    std::copy(background_.begin(), background_.end(), values.background);
    std::memcpy((*uniform)->mapped, &values, sizeof values);

    auto pool = std::make_shared<DescriptorPool>();
    pool->device = device.handle();
    const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1}, {VK_DESCRIPTOR_TYPE_SAMPLER, 1},
                                          {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1}};
    auto pool_info = vk_struct<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
    pool_info.maxSets = 1;
    pool_info.poolSizeCount = 3;
    pool_info.pPoolSizes = sizes;
    if (!device.check(vkCreateDescriptorPool(device.handle(), &pool_info, nullptr, &pool->pool), "vkCreateDescriptorPool")) {
        pool->pool = VK_NULL_HANDLE;
        return;
    }
    VkDescriptorSet set = VK_NULL_HANDLE;
    auto alloc = vk_struct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    alloc.descriptorPool = pool->pool;
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &pipeline_->set_layout;
    if (!device.check(vkAllocateDescriptorSets(device.handle(), &alloc, &set), "vkAllocateDescriptorSets")) return;
    const VkDescriptorImageInfo image_info{VK_NULL_HANDLE, shown->view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    const VkDescriptorImageInfo sampler_info{pipeline_->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
    const VkDescriptorBufferInfo buffer_info{(*uniform)->buffer, 0, sizeof(Params)};
    const res::Binding bindings[] = {{VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &image_info},
                                     {VK_DESCRIPTOR_TYPE_SAMPLER, &sampler_info},
                                     {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, nullptr, &buffer_info}};
    res::write_bindings(device.handle(), set, bindings);

    res::record_triangle(commands, target.view, target.width, target.height, VkClearColorValue{{0, 0, 0, 1}},
                         pipeline_->pipeline, pipeline_->layout, set);
    keep.push_back(*uniform);
    keep.push_back(pool);
    keep.push_back(shown);
    keep.push_back(pipeline_);
}

}  // namespace tavel_app::editor::gpu_view
