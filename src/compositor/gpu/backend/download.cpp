/*
 * Copies a texture into processor memory in bands of rows that fit one staging buffer. For each
 * band it records a copy, submits it together with whatever was pending, waits, maps the buffer,
 * widens the halves to floats and picks the channels the frame stands for. The staging buffer is
 * reused from its start, so a band has to be read out before the next copy is recorded. The result
 * starts as zeros, so parts that are not read stay zero.
 */
#include <algorithm>
#include <thread>

#include "compositor/gpu/backend/backend.h"
#include "compositor/gpu/transfer/transfer.h"

namespace compositor::gpu::backend {
namespace {

// Bounds the wait for one band, so that a completion which is never reported ends as a failed
// readback and not as an endless loop.
constexpr int kWaitAttempts = 10000;
constexpr std::string_view kReadbackFailed = "reading a frame back from the graphics card failed";

}  // namespace

raster_core::frame::LinearFrame download_frame(GpuCompositor& compositor, const GpuFrame& frame) {
    using raster_core::frame::LinearFrame;
    // With the count held to 1..4, the default case of the switch below can only mean four
    // channels.
    const uint64_t channels = std::clamp<uint64_t>(frame.channels, 1, 4);
    LinearFrame out = LinearFrame::zeroed(frame.width, frame.height, channels);
    if (frame.width == 0 || frame.height == 0 || !frame.image || frame.image->image == VK_NULL_HANDLE) {
        // Pending work is submitted even when there is nothing to read. A picture with a side of 0
        // is a valid empty result; one with a size but no image is an error.
        compositor.flush();
        if (frame.width != 0 && frame.height != 0) {
            compositor.fail(kReadbackFailed);
        }
        return out;
    }
    GpuTexture& texture = *frame.image;
    const ::gpu::device::GpuDevice& device = compositor.device();
    // The texture may be smaller than the frame when its size was clamped. Only the part both
    // share is read.
    const uint64_t cols = std::min<uint64_t>(frame.width, texture.width);
    const uint64_t rows = std::min<uint64_t>(frame.height, texture.height);
    // Copies take whole texture rows, so the pitch follows the texture's width and not cols.
    const transfer::ReadbackPlan plan = transfer::plan_readback(texture.width, rows, device.max_buffer_size());
    std::optional<GpuCompositor::HostBuffer> staging =
        compositor.make_host_buffer(plan.buffer_size, VK_BUFFER_USAGE_TRANSFER_DST_BIT, "compositor download");
    if (!staging) {
        compositor.flush();
        compositor.fail(kReadbackFailed);
        return out;
    }
    std::vector<float> texels;
    bool failed = false;
    for (uint64_t r = 0; r < rows && !failed; r += plan.rows_per_piece) {
        const uint64_t n = std::min(plan.rows_per_piece, rows - r);
        // The flush below hands the command buffer over, so each band has to ask for one again.
        VkCommandBuffer commands = compositor.encoder();
        if (commands == VK_NULL_HANDLE) {
            failed = true;
            break;
        }
        compositor.prepare(texture, commands, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
        VkBufferImageCopy region{};
        // Vulkan counts this in texels, not bytes: a width of 33 has a pitch of 512 bytes, which
        // is 64 texels of 8 bytes.
        region.bufferRowLength = uint32_t(plan.row_pitch / 8);
        region.bufferImageHeight = uint32_t(n);
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageOffset = {0, int32_t(r), 0};
        region.imageExtent = {texture.width, uint32_t(n), 1};
        vkCmdCopyImageToBuffer(commands, texture.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, staging->buffer, 1, &region);
        // Waiting for the submission does not by itself make the copied bytes visible to the
        // processor; this barrier does.
        auto barrier = ::gpu::device::vk_struct<VkMemoryBarrier2>(VK_STRUCTURE_TYPE_MEMORY_BARRIER_2);
        barrier.srcStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
        barrier.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
        barrier.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
        barrier.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
        auto dependency = ::gpu::device::vk_struct<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
        dependency.memoryBarrierCount = 1;
        dependency.pMemoryBarriers = &barrier;
        vkCmdPipelineBarrier2(commands, &dependency);

        ::gpu::device::MapDone done;
        compositor.flush(done.callback());
        for (int attempt = 0; attempt < kWaitAttempts && done.value() == 0; ++attempt) {
            ::gpu::device::wait_device(device);
            if (done.value() != 0) break;
            std::this_thread::yield();
        }
        void* mapped = nullptr;
        // 0 means still running and 1 success; any other value, or running out of attempts, is a
        // failure.
        if (done.value() != 1 ||
            vkMapMemory(device.handle(), staging->memory, 0, VK_WHOLE_SIZE, 0, &mapped) != VK_SUCCESS) {
            failed = true;
            break;
        }
        texels.resize(cols * 4);
        for (uint64_t k = 0; k < n; ++k) {
            const auto* halves = reinterpret_cast<const uint16_t*>(static_cast<const char*>(mapped) + k * plan.row_pitch);
            transfer::widen(std::span(halves, cols * 4), texels);
            // The output row is frame.width wide, even where only cols pixels are filled.
            float* row = out.pixels.data() + (r + k) * frame.width * channels;
            for (uint64_t x = 0; x < cols; ++x) {
                const float* t = texels.data() + x * 4;
                float* p = row + x * channels;
                switch (channels) {
                    // A single channel is coverage, which is read from alpha.
                    case 1: p[0] = t[3]; break;
                    case 2: p[0] = t[0]; p[1] = t[3]; break;
                    case 3: p[0] = t[0]; p[1] = t[1]; p[2] = t[2]; break;
                    default: std::copy(t, t + 4, p); break;
                }
            }
        }
        vkUnmapMemory(device.handle(), staging->memory);
    }
    if (failed) {
        compositor.fail(kReadbackFailed);
        // The copy may still be running on a card that is not lost.
        ::gpu::device::wait_device(device);
    }
    compositor.destroy(*staging);
    return out;
}

}  // namespace compositor::gpu::backend
