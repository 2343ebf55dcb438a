/*
 * Draws the newest picture of a shared slot with Vulkan, fitted and centred over a background
 * colour. Each draw makes sure there is a pipeline for the target's format, takes a frame that no
 * earlier draw still holds, copies a new picture into that frame's staging buffer, and records the
 * upload and the triangle into the caller's command buffer. Nothing is submitted here: the frame
 * and the image go into the caller's keep list, and that shared ownership tells later draws which
 * frames may be written. Only the slot is locked, so draws of one view must not overlap.
 */
#include "tavel_app/editor/gpu_view/frame_view.h"

#include <algorithm>
#include <atomic>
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

// Copied byte for byte into the uniform buffer, so order and size must agree with the block the
// fragment shader reads: 16 bytes of rectangle, 16 of background and four 4-byte words make 48.
struct Params {
    float rect[4];
    float background[4];
    uint32_t linear = 0, p0 = 0, p1 = 0, p2 = 0;
};
static_assert(sizeof(Params) == 48);

}  // namespace

// Handles start as null and the destructor skips null ones, so a pipeline given up halfway through
// make_pipeline frees just what it had made. Frames share ownership, which keeps an old pipeline
// alive until the last draw using it is finished.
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

// What one draw writes and the card reads: the parameters, the descriptor set and the upload's
// staging buffer. A draw keeps its frame until the card is done with it, so a frame only the view
// holds is free to be written again.
struct FrameView::Frame {
    std::shared_ptr<Pipeline> pipeline;  // the set's layout lives as long as the set
    VkDescriptorPool pool = VK_NULL_HANDLE;
    VkDescriptorSet set = VK_NULL_HANDLE;
    std::shared_ptr<::gpu::resources::Buffer> uniform;
    std::shared_ptr<::gpu::resources::Buffer> staging;
    // Destroying the pool frees the set with it. The destructor's body runs before the members are
    // released, so the pipeline and its device handle can still be used here.
    ~Frame() {
        if (pool != VK_NULL_HANDLE) vkDestroyDescriptorPool(pipeline->device, pool, nullptr);
    }
};

// The smaller of the two scale factors makes both sides fit, and small pictures are enlarged as
// well. For 200 × 100 in 424 × 324 at scale 1 the room is 400 × 300, the factors are 2 and 3, and
// the result is 400 × 200 at (12, 62).
std::array<float, 4> monitor_rect(uint32_t pw, uint32_t ph, uint32_t tw, uint32_t th, double s) {
    const float m = static_cast<float>(s * 12.0);
    // A target narrower than its two margins would give a negative room: 20 pixels less 24 is -4,
    // which becomes 1.
    const float room_x = std::max(float(tw) - 2 * m, 1.0f), room_y = std::max(float(th) - 2 * m, 1.0f);
    const float kx = room_x / float(pw), ky = room_y / float(ph);
    const float k = std::isnan(ky) ? kx : std::min(kx, ky);
    const float sx = k * float(pw), sy = k * float(ph);
    return {(float(tw) - sx) * 0.5f, (float(th) - sy) * 0.5f, std::max(sx, 1.0f), std::max(sy, 1.0f)};
}

FrameView::FrameView(std::shared_ptr<monitor::FrameSlot> slot) : slot_(std::move(slot)) {}

FrameView::~FrameView() = default;

// Builds everything in a local object and replaces pipeline_ only at the end, so a failure returns
// false and leaves the view's pipeline and its counter as they were.
bool FrameView::make_pipeline(const GpuDevice& device, VkFormat format) {
    auto made = std::make_shared<Pipeline>();
    made->device = device.handle();
    made->format = format;
    VkDevice d = device.handle();
    // Image, sampler, uniform: draw() writes its bindings in this same order, and the descriptor
    // pool in free_frame() has room for one of each. A change here has to be made in all three
    // places.
    const ::gpu::resources::LayoutBinding bindings[] = {
        {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, VK_SHADER_STAGE_FRAGMENT_BIT},
        {VK_DESCRIPTOR_TYPE_SAMPLER, VK_SHADER_STAGE_FRAGMENT_BIT},
        {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, VK_SHADER_STAGE_FRAGMENT_BIT},
    };
    auto layouts = ::gpu::resources::make_layouts(device, bindings, "monitor");
    if (!layouts) return false;
    made->set_layout = layouts->set;
    made->layout = layouts->pipeline;
    auto vertex = ::gpu::resources::make_shader_module(device, kVertex, "monitor vertex");
    auto fragment = ::gpu::resources::make_shader_module(device, kFragment, "monitor fragment");
    bool ok = vertex && fragment;
    if (ok) {
        ok = device.check(::gpu::resources::make_triangle_pipeline(device, *vertex, *fragment, made->layout, format,
                                                                   &made->pipeline),
                          "vkCreateGraphicsPipelines");
        // After a failed call the handle is put back to null so that the destructor does not
        // destroy it; the sampler and the descriptor pool are treated the same way.
        if (!ok) made->pipeline = VK_NULL_HANDLE;
        device.set_name(VK_OBJECT_TYPE_PIPELINE, reinterpret_cast<uint64_t>(made->pipeline), "monitor");
    }
    // Vulkan needs the modules only while the pipeline is being created. They are destroyed before
    // the failure return, so one that was made does not leak when the other was not.
    if (vertex) vkDestroyShaderModule(d, *vertex, nullptr);
    if (fragment) vkDestroyShaderModule(d, *fragment, nullptr);
    if (!ok) return false;
    auto sampler = vk_struct<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
    sampler.magFilter = VK_FILTER_LINEAR;
    sampler.minFilter = VK_FILTER_LINEAR;
    sampler.mipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
    // Clamping keeps linear filtering at the picture's border from mixing in pixels of the
    // opposite edge.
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

// Reuses a frame or makes one, and returns null when Vulkan refuses. The returned pointer raises
// the use count, so the frame counts as taken during the draw and afterwards for as long as the
// keep list holds it. If the draw gives up early, the frame is free again at once.
std::shared_ptr<FrameView::Frame> FrameView::free_frame(const GpuDevice& device) {
    // Frames of an older pipeline go as their draws finish.
    std::erase_if(frames_, [&](const std::shared_ptr<Frame>& f) { return f->pipeline != pipeline_; });
    for (const std::shared_ptr<Frame>& f : frames_) {
        // A count of one means that only frames_ holds the frame, so its buffers and descriptor
        // set can be rewritten.
        if (f.use_count() == 1) {
            // The draw's holder let go on the thread that saw the card finish: what it saw is seen
            // here before the frame is written.
            std::atomic_thread_fence(std::memory_order_acquire);
            return f;
        }
    }
    auto made = std::make_shared<Frame>();
    made->pipeline = pipeline_;
    const VkDescriptorPoolSize sizes[] = {{VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 1}, {VK_DESCRIPTOR_TYPE_SAMPLER, 1},
                                          {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, 1}};
    auto pool_info = vk_struct<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
    pool_info.maxSets = 1;
    pool_info.poolSizeCount = 3;
    pool_info.pPoolSizes = sizes;
    if (!device.check(vkCreateDescriptorPool(device.handle(), &pool_info, nullptr, &made->pool), "vkCreateDescriptorPool")) {
        made->pool = VK_NULL_HANDLE;
        return nullptr;
    }
    auto alloc = vk_struct<VkDescriptorSetAllocateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO);
    alloc.descriptorPool = made->pool;
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &pipeline_->set_layout;
    if (!device.check(vkAllocateDescriptorSets(device.handle(), &alloc, &made->set), "vkAllocateDescriptorSets")) {
        return nullptr;
    }
    auto uniform = ::gpu::resources::make_host_buffer(device, sizeof(Params), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                                                      "monitor params");
    if (!uniform) return nullptr;
    made->uniform = std::move(*uniform);
    // The frame joins the list only when it is complete; on the failure returns above, the local
    // pointer destroys what was made.
    frames_.push_back(made);
    return made;
}

void FrameView::draw(const GpuDevice& device, VkCommandBuffer commands, const DrawTarget& target,
                     const DrawParams& params, ::canvas::surface::Keep& keep) {
    namespace res = ::gpu::resources;
    // A pipeline is tied to the colour format it draws to, so a target of another format needs a
    // new one. When that fails, nothing is recorded for this draw.
    if ((!pipeline_ || pipeline_->format != params.format) && !make_pipeline(device, params.format)) return;
    std::shared_ptr<Frame> frame = free_frame(device);
    if (!frame) return;
    // The picture, copied out under the slot's lock only when it is new.
    std::optional<std::pair<uint32_t, uint32_t>> picture;
    bool staged = false;
    uint64_t id = 0;
    if (slot_) {
        std::lock_guard lock(slot_->mutex);
        if (slot_->picture) {
            const monitor::MonitorPicture& p = *slot_->picture;
            // A side of zero counts as one, which keeps monitor_rect from dividing by zero. An
            // empty picture then needs 4 bytes, has none, and is not uploaded.
            const uint32_t w = std::max<uint32_t>(p.width, 1), h = std::max<uint32_t>(p.height, 1);
            picture = std::pair{w, h};
            // Read under the same lock as the pixels, so the number belongs to the bytes copied
            // below.
            id = slot_->request;
            const bool fresh = !(texture_ && uploaded_id_ == id);
            // Widened before multiplying: 65536 × 65536 would wrap to 0 in 32 bits and let the
            // size check pass.
            const uint64_t bytes = uint64_t(w) * h * 4;
            if (fresh && p.bgra.size() >= bytes && w <= device.max_texture_side() && h <= device.max_texture_side()) {
                // The buffer is kept while the byte count stays the same, so pictures of a steady
                // size need no new allocation. If making one fails, uploaded_id_ does not change
                // and the next draw tries again.
                if (!frame->staging || frame->staging->size != bytes) {
                    frame->staging.reset();
                    if (auto b = res::make_host_buffer(device, bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, "monitor upload")) {
                        frame->staging = std::move(*b);
                    }
                }
                if (frame->staging) {
                    std::memcpy(frame->staging->mapped, p.bgra.data(), bytes);
                    staged = true;
                }
            }
        }
    }
    if (staged) {
        const auto [w, h] = *picture;
        // A picture of another size needs a new image. The old one may still be in use by an
        // earlier draw, whose keep list holds it.
        if (!texture_ || texture_->width != w || texture_->height != h) {
            auto made = res::make_image(device, w, h, VK_FORMAT_B8G8R8A8_UNORM,
                                        VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT, "monitor frame");
            texture_ = made ? *made : nullptr;
            uploaded_id_ = 0;
        }
        if (texture_) {
            res::transition(commands, *texture_, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
            // The row length and image height left at zero tell Vulkan that the rows are tightly
            // packed, as the memcpy laid them out.
            VkBufferImageCopy region{};
            region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
            region.imageExtent = {w, h, 1};
            vkCmdCopyBufferToImage(commands, frame->staging->buffer, texture_->image,
                                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
            res::transition(commands, *texture_, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
            // Set only once the copy is recorded; from here on, draws with the same request number
            // skip the upload.
            uploaded_id_ = id;
            ++uploads_;
        }
    }
    const std::array<float, 4> rect =
        picture ? monitor_rect(picture->first, picture->second, params.width, params.height, params.scale)
                : std::array<float, 4>{0, 0, 1, 1};
    // Vulkan does not clear new memory: the blank picture is cleared to transparent once.
    std::shared_ptr<Image> shown = picture && texture_ ? texture_ : nullptr;
    // Reached with no picture, or with one that has never been uploaded. The descriptor set still
    // needs a valid image, so a single transparent pixel stands in and the background shows.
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
    Params values{};
    std::copy(rect.begin(), rect.end(), values.rect);
    std::copy(background_.begin(), background_.end(), values.background);
    std::memcpy(frame->uniform->mapped, &values, sizeof values);

    const VkDescriptorImageInfo image_info{VK_NULL_HANDLE, shown->view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    const VkDescriptorImageInfo sampler_info{pipeline_->sampler, VK_NULL_HANDLE, VK_IMAGE_LAYOUT_UNDEFINED};
    const VkDescriptorBufferInfo buffer_info{frame->uniform->buffer, 0, sizeof(Params)};
    const res::Binding bindings[] = {{VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, &image_info},
                                     {VK_DESCRIPTOR_TYPE_SAMPLER, &sampler_info},
                                     {VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER, nullptr, &buffer_info}};
    // Vulkan forbids changing a set that a pending draw uses; free_frame() has made sure that none
    // does.
    res::write_bindings(device.handle(), frame->set, bindings);

    res::record_triangle(commands, target.view, target.width, target.height, VkClearColorValue{{0, 0, 0, 1}},
                         pipeline_->pipeline, pipeline_->layout, frame->set);
    // Both must outlive the card's work: dropping the frame early would let the next draw
    // overwrite its buffers, and the image may be replaced in texture_ by a picture of another
    // size.
    keep.push_back(frame);
    keep.push_back(shown);
}

}  // namespace tavel_app::editor::gpu_view
