#include "compositor/gpu/backend/backend.h"

#include <algorithm>

#include <fmt/format.h>

#include "compositor/gpu/transfer/transfer.h"
#include "logging/log.h"

namespace compositor::gpu::backend {
namespace {

using ::gpu::device::GpuDevice;
using ::gpu::device::vk_struct;

constexpr std::string_view kTarget = "compositor::gpu";
constexpr VkFormat kFormat = VK_FORMAT_R16G16B16A16_SFLOAT;

}  // namespace

GpuTexture::~GpuTexture() {
    if (device == nullptr) {
        return;
    }
    VkDevice d = device->handle();
    if (view != VK_NULL_HANDLE) vkDestroyImageView(d, view, nullptr);
    if (image != VK_NULL_HANDLE) vkDestroyImage(d, image, nullptr);
    if (memory != VK_NULL_HANDLE) vkFreeMemory(d, memory, nullptr);
}

GpuCompositor::GpuCompositor(std::shared_ptr<const GpuDevice> device) : device_(std::move(device)) {
    auto info = vk_struct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
    info.queueFamilyIndex = device_->queue_family();
    if (check(vkCreateCommandPool(device_->handle(), &info, nullptr, &command_pool_), "vkCreateCommandPool")) {
        device_->set_name(VK_OBJECT_TYPE_COMMAND_POOL, reinterpret_cast<uint64_t>(command_pool_), "compositor");
    } else {
        command_pool_ = VK_NULL_HANDLE;
    }
}

GpuCompositor::~GpuCompositor() {
    // Recorded work that was never submitted is dropped; submitted work must finish before the
    // images and buffers it uses go.
    ::gpu::device::wait_device(*device_);
    VkDevice d = device_->handle();
    for (Retired& r : retired_) {
        destroy(r.buffer);
    }
    retired_.clear();
    pool_.clear();
    if (command_pool_ != VK_NULL_HANDLE) {
        vkDestroyCommandPool(d, command_pool_, nullptr);
    }
}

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
    pending_error_.reset();
    return error;
}

uint64_t GpuCompositor::idle_bytes() const {
    uint64_t bytes = 0;
    for (const auto& t : pool_) {
        if (t.use_count() == 1) bytes += uint64_t(t->width) * t->height * 8;
    }
    return bytes;
}

std::shared_ptr<GpuTexture> GpuCompositor::make_image(uint32_t width, uint32_t height) {
    auto texture = std::make_shared<GpuTexture>();
    texture->device = device_.get();
    texture->width = width;
    texture->height = height;
    VkDevice d = device_->handle();
    auto info = vk_struct<VkImageCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO);
    info.imageType = VK_IMAGE_TYPE_2D;
    info.format = kFormat;
    info.extent = {width, height, 1};
    info.mipLevels = 1;
    info.arrayLayers = 1;
    info.samples = VK_SAMPLE_COUNT_1_BIT;
    info.tiling = VK_IMAGE_TILING_OPTIMAL;
    info.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT |
                 VK_IMAGE_USAGE_STORAGE_BIT | VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
    if (!check(vkCreateImage(d, &info, nullptr, &texture->image), "vkCreateImage")) {
        texture->image = VK_NULL_HANDLE;
        return texture;
    }
    device_->set_name(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<uint64_t>(texture->image), "compositor image");
    VkMemoryRequirements needs;
    vkGetImageMemoryRequirements(d, texture->image, &needs);
    auto dedicated = vk_struct<VkMemoryDedicatedAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_DEDICATED_ALLOCATE_INFO);
    dedicated.image = texture->image;
    auto alloc = vk_struct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    alloc.pNext = &dedicated;
    alloc.allocationSize = needs.size;
    std::optional<uint32_t> type = device_->memory_type(needs.memoryTypeBits, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    if (!type) type = device_->memory_type(needs.memoryTypeBits, 0);
    alloc.memoryTypeIndex = type.value_or(0);
    if (!type || !check(vkAllocateMemory(d, &alloc, nullptr, &texture->memory), "vkAllocateMemory")) {
        if (!type) fail("the graphics card has no memory for images");
        texture->memory = VK_NULL_HANDLE;
        return texture;
    }
    if (!check(vkBindImageMemory(d, texture->image, texture->memory, 0), "vkBindImageMemory")) {
        return texture;
    }
    auto view = vk_struct<VkImageViewCreateInfo>(VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO);
    view.image = texture->image;
    view.viewType = VK_IMAGE_VIEW_TYPE_2D;
    view.format = kFormat;
    view.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    if (!check(vkCreateImageView(d, &view, nullptr, &texture->view), "vkCreateImageView")) {
        texture->view = VK_NULL_HANDLE;
    }
    return texture;
}

std::shared_ptr<GpuTexture> GpuCompositor::acquire_image(uint64_t width, uint64_t height) {
    const uint64_t side = device_->max_texture_side();
    if (width > side || height > side) {
        fail(fmt::format("a {} x {} image is larger than this graphics card holds", width, height));
    }
    const uint32_t w = uint32_t(std::clamp<uint64_t>(width, 1, side));
    const uint32_t h = uint32_t(std::clamp<uint64_t>(height, 1, side));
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

std::optional<uint64_t> GpuCompositor::flush(std::function<void(bool)> on_done) {
    pass_count_ = 0;
    collect();
    if (pending_ == VK_NULL_HANDLE) {
        if (on_done) on_done(false);
        return std::nullopt;
    }
    VkCommandBuffer commands = pending_;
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
    if (value) {
        retired_.push_back(Retired{*value, commands, {}});
    } else {
        vkFreeCommandBuffers(device_->handle(), command_pool_, 1, &commands);
    }
    return value;
}

void GpuCompositor::collect() {
    if (retired_.empty()) return;
    const uint64_t done = device_->completed_value();
    auto keep = std::stable_partition(retired_.begin(), retired_.end(), [&](const Retired& r) { return r.value > done; });
    for (auto it = keep; it != retired_.end(); ++it) {
        if (it->commands != VK_NULL_HANDLE) {
            vkFreeCommandBuffers(device_->handle(), command_pool_, 1, &it->commands);
        }
        destroy(it->buffer);
    }
    retired_.erase(keep, retired_.end());
}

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
    texture.layout = layout;
}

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
    HostBuffer out;
    VkDevice d = device_->handle();
    auto info = vk_struct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
    info.size = size;
    info.usage = usage;
    if (!check(vkCreateBuffer(d, &info, nullptr, &out.buffer), "vkCreateBuffer")) {
        return std::nullopt;
    }
    device_->set_name(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(out.buffer), label);
    VkMemoryRequirements needs;
    vkGetBufferMemoryRequirements(d, out.buffer, &needs);
    constexpr VkMemoryPropertyFlags host = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    std::optional<uint32_t> type = device_->memory_type(needs.memoryTypeBits, host | VK_MEMORY_PROPERTY_HOST_CACHED_BIT);
    if (!type) type = device_->memory_type(needs.memoryTypeBits, host);
    auto alloc = vk_struct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
    alloc.allocationSize = needs.size;
    alloc.memoryTypeIndex = type.value_or(0);
    if (!type) {
        fail("the graphics card has no memory the processor can read");
        destroy(out);
        return std::nullopt;
    }
    if (!check(vkAllocateMemory(d, &alloc, nullptr, &out.memory), "vkAllocateMemory")) {
        out.memory = VK_NULL_HANDLE;
        destroy(out);
        return std::nullopt;
    }
    if (!check(vkBindBufferMemory(d, out.buffer, out.memory, 0), "vkBindBufferMemory")) {
        destroy(out);
        return std::nullopt;
    }
    return out;
}

void GpuCompositor::retire(HostBuffer buffer, uint64_t value) { retired_.push_back(Retired{value, VK_NULL_HANDLE, buffer}); }

void GpuCompositor::destroy(HostBuffer buffer) {
    if (buffer.buffer != VK_NULL_HANDLE) vkDestroyBuffer(device_->handle(), buffer.buffer, nullptr);
    if (buffer.memory != VK_NULL_HANDLE) vkFreeMemory(device_->handle(), buffer.memory, nullptr);
}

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
            const float* s = frame.pixels.data() + (y * frame.width + x) * c;
            float* d = rgba.data() + (y * tw + x) * 4;
            switch (c) {
                case 1: d[0] = d[1] = d[2] = d[3] = s[0]; break;
                case 2: d[0] = d[1] = d[2] = s[0]; d[3] = s[1]; break;
                case 3: d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 1.0f; break;
                default: std::copy(s, s + 4, d); break;
            }
        }
    }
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
