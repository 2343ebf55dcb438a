/*
 * Drives the device module end to end: creation and its refusals, the record of a lost device,
 * completion cells, and submissions through to their callbacks. Only the first test touches the
 * process-wide device; the others that need one build their own, so marking a device lost in one
 * test leaves the rest unaffected. Log expectations swap in a CapturedLog as the record sink and
 * put the previous sink back. The submission test joins the pieces: FilledBuffer records a GPU
 * write, submit answers a timeline value, wait_device runs the callback, and only then is the
 * memory read.
 */
#include "gpu/device/device.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "logging/log.h"

namespace gpu::device {
namespace {

// Gathers records while it lives.
struct CapturedLog : logging::RecordSink {
    std::vector<std::string> lines;
    // Guards lines: write and contains both take it, so a record arriving from another thread
    // cannot reallocate the vector in the middle of a search.
    std::mutex mutex;
    void write(logging::Level, std::string_view, std::string_view line) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(line);
    }
    // Matches a substring within a single record, so a test can pass a message without the level
    // and module prefix.
    bool contains(std::string_view text) {
        std::lock_guard lock(mutex);
        for (const std::string& l : lines) {
            if (l.find(text) != std::string::npos) return true;
        }
        return false;
    }
};

// Reports a failed creation as a non-fatal test failure and answers null, so callers assert on the
// pointer before using it.
std::shared_ptr<GpuDevice> make_device(CanvasGpuSetting setting = CanvasGpuSetting::Normal) {
    GpuDevice::Result result = GpuDevice::create(CreateOptions{setting, validation_build()});
    if (auto* error = std::get_if<GpuError>(&result)) {
        ADD_FAILURE() << error->message();
        return nullptr;
    }
    return std::get<std::shared_ptr<GpuDevice>>(result);
}

// The first test of the program makes the shared device: concurrent first callers all get one.
TEST(GpuDeviceShared, ConcurrentFirstCallsSeeOneDevice) {
    // Sized up front so that each thread writes its own element: no lock is needed and nothing
    // reallocates while threads hold references.
    std::vector<const GpuDevice::Result*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value because the loop changes it while earlier threads may
        // still be running.
        threads.emplace_back([&, i] { seen[i] = &GpuDevice::shared(); });
    }
    for (std::thread& t : threads) t.join();
    // Compares addresses, not contents: shared() answers a reference, so equal pointers mean the
    // callers saw the very same Result.
    for (const GpuDevice::Result* r : seen) EXPECT_EQ(r, seen[0]);
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<GpuDevice>>(*seen[0]));
}

TEST(CanvasGpuSetting, OnlyExactWordsCount) {
    // The null entry stands for an unset variable. The others vary case and surrounding spaces,
    // each of which must fall back to Normal.
    struct Case {
        const char* value;
        CanvasGpuSetting expected;
    } cases[] = {{nullptr, CanvasGpuSetting::Normal},  {"off", CanvasGpuSetting::Off},
                 {"OFF", CanvasGpuSetting::Normal},    {" off", CanvasGpuSetting::Normal},
                 {"off ", CanvasGpuSetting::Normal},   {"0", CanvasGpuSetting::Normal},
                 {"", CanvasGpuSetting::Normal},       {"readback", CanvasGpuSetting::ReadBack},
                 {"Readback", CanvasGpuSetting::Normal}};
    for (const Case& c : cases) {
        EXPECT_EQ(canvas_gpu_setting(c.value), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(GpuDevice, OffMakesNothing) {
    GpuDevice::Result result = GpuDevice::create(CreateOptions{CanvasGpuSetting::Off, false});
    ASSERT_TRUE(std::holds_alternative<GpuError>(result));
    EXPECT_EQ(std::get<GpuError>(result).message(), "the GPU is turned off (CANVAS_GPU=off)");
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((GpuError{GpuError::Kind::NoAdapter, "x"}.message()), "no graphics adapter: x");
    EXPECT_EQ((GpuError{GpuError::Kind::DeviceFailed, "y"}.message()), "graphics device failed: y");
    EXPECT_EQ(ReadbackError{"z"}.message(), "reading the texture back failed: z");
}

TEST(GpuDevice, SoftwareDeviceIsReadBackOnlyAndSaysSo) {
    ASSERT_TRUE(validation_build());
    auto sink = std::make_shared<CapturedLog>();
    auto previous = logging::set_record_sink(sink);
    // Info has to pass the level filter for the device's info line to reach the sink, where the
    // loop looks for it.
    logging::set_max_level(logging::Level::Info);
    for (CanvasGpuSetting setting : {CanvasGpuSetting::Normal, CanvasGpuSetting::ReadBack}) {
        std::shared_ptr<GpuDevice> gpu = make_device(setting);
        ASSERT_TRUE(gpu);
        EXPECT_EQ(gpu->info().kind, DeviceKind::Cpu);
        EXPECT_EQ(gpu->info().backend, "Vulkan");
        // Ties the test to Mesa's software rasterizer: it passes only where the loader offers that
        // driver and creation picks it.
        EXPECT_NE(gpu->info().name.find("llvmpipe"), std::string::npos);
        // The software reason wins over the setting.
        EXPECT_EQ(gpu->read_back_only(), gpu->info().name + " is a software renderer");
        const std::string line = gpu->info_line();
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // driver text after the prefix differs between machines and is left unchecked.
        EXPECT_EQ(line.rfind("gpu: " + gpu->info().name + " (Vulkan, Cpu, driver ", 0), 0u) << line;
        EXPECT_TRUE(line.ends_with("), read back only: " + gpu->info().name + " is a software renderer")) << line;
        EXPECT_TRUE(sink->contains(line));
        EXPECT_GE(gpu->max_texture_side(), 4096u);
        // Upper bounds in bytes: 256 << 20 is 268435456 and 128 << 20 is 134217728. A device may
        // report less, so equality is not expected.
        EXPECT_LE(gpu->max_buffer_size(), 256ull << 20);
        EXPECT_LE(gpu->max_storage_binding(), 128ull << 20);
        EXPECT_GT(gpu->max_storage_binding(), 0u);
    }
    logging::set_max_level(logging::Level::Warn);
    logging::set_record_sink(previous);
}

TEST(GpuDevice, NoDriverIsNoAdapter) {
    const char* old = std::getenv("VK_DRIVER_FILES");
    // Copied before setenv, which may invalidate the pointer getenv gave. Afterwards old serves
    // only to tell a set variable from an unset one.
    std::string saved = old ? old : "";
    // The Vulkan loader takes its driver manifests from this variable, so a path that does not
    // exist leaves it with no driver to offer.
    setenv("VK_DRIVER_FILES", "/nonexistent/no_icd.json", 1);
    GpuDevice::Result result = GpuDevice::create(CreateOptions{CanvasGpuSetting::Normal, false});
    // Restored ahead of the assertions, since a failing ASSERT returns at once and would leave
    // later tests without a driver.
    if (old) setenv("VK_DRIVER_FILES", saved.c_str(), 1); else unsetenv("VK_DRIVER_FILES");
    ASSERT_TRUE(std::holds_alternative<GpuError>(result));
    EXPECT_EQ(std::get<GpuError>(result).kind, GpuError::Kind::NoAdapter);
    EXPECT_EQ(std::get<GpuError>(result).message().rfind("no graphics adapter: ", 0), 0u);
}

TEST(GpuDevice, LostReasonIsKeptAndReportedOnce) {
    // An empty message falls back to the name of the kind; a non-empty one becomes the reason by
    // itself.
    struct Case {
        LostKind kind;
        std::string message;
        std::string reason;
    } cases[] = {{LostKind::Unknown, "", "Unknown"}, {LostKind::Destroyed, "", "Destroyed"},
                 {LostKind::Unknown, "driver reset", "driver reset"}};
    for (const Case& c : cases) {
        // A new device for each case, because the first recorded reason stays for the life of a
        // device.
        std::shared_ptr<GpuDevice> gpu = make_device();
        ASSERT_TRUE(gpu);
        EXPECT_EQ(device_lost_reason(*gpu), std::nullopt);
        gpu->on_device_lost(c.kind, c.message);
        EXPECT_EQ(device_lost_reason(*gpu), c.reason);
        // Asked twice to show that reading the reason does not consume it.
        EXPECT_EQ(device_lost_reason(*gpu), c.reason);
    }

    // A call that reports the device lost records it once; the first text stays.
    std::shared_ptr<GpuDevice> gpu = make_device();
    ASSERT_TRUE(gpu);
    auto sink = std::make_shared<CapturedLog>();
    auto previous = logging::set_record_sink(sink);
    EXPECT_FALSE(gpu->check(VK_ERROR_DEVICE_LOST, "vkQueueSubmit2"));
    EXPECT_FALSE(gpu->check(VK_ERROR_DEVICE_LOST, "vkWaitSemaphores"));
    // Not a loss: it is logged under its own call name and leaves the recorded reason as it was.
    EXPECT_FALSE(gpu->check(VK_ERROR_OUT_OF_DEVICE_MEMORY, "vkAllocateMemory"));
    EXPECT_TRUE(gpu->check(VK_SUCCESS, "vkAllocateMemory"));
    logging::set_record_sink(previous);
    EXPECT_EQ(device_lost_reason(*gpu), "vkQueueSubmit2: VK_ERROR_DEVICE_LOST");
    EXPECT_TRUE(sink->contains("[ERROR gpu::device] gpu: device lost (Unknown): vkQueueSubmit2: VK_ERROR_DEVICE_LOST"));
    // The second loss report finds a reason already recorded, so it neither replaces the text nor
    // logs.
    EXPECT_FALSE(sink->contains("vkWaitSemaphores"));
    EXPECT_TRUE(sink->contains("[ERROR gpu::device] gpu: vkAllocateMemory: VK_ERROR_OUT_OF_DEVICE_MEMORY"));
}

TEST(MapDone, CallbackWritesTheOutcomeAndOutlivesTheWaiter) {
    MapDone ok, failed;
    EXPECT_EQ(ok.value(), 0);
    // The temporary function is gone after this statement; the outcome stays in the cell that ok
    // shares with it.
    ok.callback()(true);
    failed.callback()(false);
    EXPECT_EQ(ok.value(), 1);
    EXPECT_EQ(failed.value(), 2);
    std::function<void(bool)> orphan;
    {
        MapDone gone;
        orphan = gone.callback();
    }
    orphan(true);  // the cell is still alive through the callback's share
}

// A host-visible buffer the device fills; the test reads it after the device says it is done.
struct FilledBuffer {
    // Held by reference and used again in the destructor, so the device must outlive this object.
    const GpuDevice& gpu;
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkCommandPool pool = VK_NULL_HANDLE;
    VkCommandBuffer commands = VK_NULL_HANDLE;

    // Only records the commands; nothing runs until they are submitted. The checks are EXPECTs
    // because gtest's fatal assertions cannot be used in a constructor.
    FilledBuffer(const GpuDevice& g, uint32_t word) : gpu(g) {
        auto info = vk_struct<VkBufferCreateInfo>(VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO);
        info.size = 256;
        info.usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT;
        EXPECT_TRUE(gpu.check(vkCreateBuffer(gpu.handle(), &info, nullptr, &buffer), "vkCreateBuffer"));
        VkMemoryRequirements needs;
        vkGetBufferMemoryRequirements(gpu.handle(), buffer, &needs);
        // Coherent memory lets first_word read the mapping without invalidating it first.
        auto type = gpu.memory_type(needs.memoryTypeBits,
                                    VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        EXPECT_TRUE(type);
        auto alloc = vk_struct<VkMemoryAllocateInfo>(VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO);
        // The required size may be larger than the 256 bytes asked for, so the allocation follows
        // the requirement.
        alloc.allocationSize = needs.size;
        alloc.memoryTypeIndex = type.value_or(0);
        EXPECT_TRUE(gpu.check(vkAllocateMemory(gpu.handle(), &alloc, nullptr, &memory), "vkAllocateMemory"));
        vkBindBufferMemory(gpu.handle(), buffer, memory, 0);
        auto pool_info = vk_struct<VkCommandPoolCreateInfo>(VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO);
        pool_info.queueFamilyIndex = gpu.queue_family();
        vkCreateCommandPool(gpu.handle(), &pool_info, nullptr, &pool);
        auto cb = vk_struct<VkCommandBufferAllocateInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO);
        cb.commandPool = pool;
        cb.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
        cb.commandBufferCount = 1;
        vkAllocateCommandBuffers(gpu.handle(), &cb, &commands);
        auto begin = vk_struct<VkCommandBufferBeginInfo>(VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO);
        begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
        vkBeginCommandBuffer(commands, &begin);
        // Repeats the word over the whole buffer: 256 bytes hold 64 copies. Vulkan wants the
        // offset and size in multiples of four.
        vkCmdFillBuffer(commands, buffer, 0, 256, word);
        // Makes the transfer write visible to host reads. Waiting on the timeline shows that the
        // work has finished but does not by itself do this.
        auto barrier = vk_struct<VkMemoryBarrier2>(VK_STRUCTURE_TYPE_MEMORY_BARRIER_2);
        barrier.srcStageMask = VK_PIPELINE_STAGE_2_TRANSFER_BIT;
        barrier.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
        barrier.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
        barrier.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
        auto dependency = vk_struct<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
        dependency.memoryBarrierCount = 1;
        dependency.pMemoryBarriers = &barrier;
        vkCmdPipelineBarrier2(commands, &dependency);
        vkEndCommandBuffer(commands);
    }
    // Mapping does not wait for the GPU, so call this only after the submission has completed.
    uint32_t first_word() const {
        void* data = nullptr;
        vkMapMemory(gpu.handle(), memory, 0, VK_WHOLE_SIZE, 0, &data);
        uint32_t word = 0;
        std::memcpy(&word, data, sizeof word);
        vkUnmapMemory(gpu.handle(), memory);
        return word;
    }
    // The submitted commands must have finished by now. Destroying the pool also frees its command
    // buffer, and the buffer goes before the memory bound to it.
    ~FilledBuffer() {
        vkDestroyCommandPool(gpu.handle(), pool, nullptr);
        vkDestroyBuffer(gpu.handle(), buffer, nullptr);
        vkFreeMemory(gpu.handle(), memory, nullptr);
    }
};

TEST(GpuDevice, SubmissionsCarryTimelineValuesAndCallBackWhenDone) {
    std::shared_ptr<GpuDevice> gpu = make_device();
    ASSERT_TRUE(gpu);
    FilledBuffer fill(*gpu, 0x01020304u);
    MapDone done;
    std::optional<uint64_t> value = gpu->submit(std::span(&fill.commands, 1), {}, done.callback());
    ASSERT_TRUE(value);
    // The counter of a new device starts at 0, so its first submission gets 1.
    EXPECT_EQ(*value, 1u);
    wait_device(*gpu);
    EXPECT_EQ(done.value(), 1);
    EXPECT_GE(gpu->completed_value(), *value);
    EXPECT_EQ(fill.first_word(), 0x01020304u);
    poll_device(*gpu);  // nothing pending: no callback runs twice
    EXPECT_EQ(done.value(), 1);

    // Two threads submitting at once get distinct, gapless values.
    constexpr int per_thread = 40;
    std::mutex mutex;
    std::set<uint64_t> values;
    std::atomic<int> callbacks{0};
    auto submitter = [&] {
        for (int i = 0; i < per_thread; ++i) {
            // A submission without command buffers still takes a timeline value and gets its
            // callback. The counter is captured by reference, so the callbacks must have run
            // before the test ends; the wait below sees to that.
            auto v = gpu->submit({}, {}, [&](bool ok) { callbacks += ok ? 1 : 0; });
            ASSERT_TRUE(v);
            std::lock_guard lock(mutex);
            values.insert(*v);
        }
    };
    std::thread a(submitter), b(submitter);
    a.join();
    b.join();
    wait_device(*gpu);
    // Eighty distinct values with 2 as the lowest and 81 as the highest leave no room for a gap or
    // a duplicate; 1 went to the fill above.
    EXPECT_EQ(values.size(), 2u * per_thread);
    EXPECT_EQ(*values.begin(), 2u);
    EXPECT_EQ(*values.rbegin(), 1u + 2 * per_thread);
    EXPECT_EQ(gpu->last_submitted_value(), 1u + 2 * per_thread);
    EXPECT_EQ(callbacks.load(), 2 * per_thread);
}

}  // namespace
}  // namespace gpu::device
