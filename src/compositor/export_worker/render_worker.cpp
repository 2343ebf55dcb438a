#include "compositor/export_worker/render_worker.h"

#include <pthread.h>

#include <algorithm>

#include <fmt/format.h>

#include "compositor/export_worker/frame_renderer.h"
#include "compositor/processor/processor_parts.h"
#include "platform/thread_priority/thread_priority.h"

namespace compositor::export_worker {

std::vector<std::uint8_t> SpareBytes::take() {
    std::lock_guard hold(lock_);
    if (kept_.empty()) return {};
    std::vector<std::uint8_t> bytes = std::move(kept_.back());
    kept_.pop_back();
    return bytes;
}

void SpareBytes::give(std::vector<std::uint8_t> bytes) {
    constexpr std::size_t kMostKept = 32;
    std::lock_guard hold(lock_);
    if (kept_.size() < kMostKept && bytes.capacity() > 0) kept_.push_back(std::move(bytes));
}

void render_worker(WorkerStart start) {
    FrameRenderer renderer(start.use_gpu, start.parts ? start.parts() : processor::processor_parts());
    SpareBytes* const spare = start.requests->spare_bytes.get();
    for (;;) {
        std::optional<DrawRequest> request;
        {
            std::lock_guard hold(start.requests->lock);
            request = start.requests->receiver.receive();
        }
        if (!request) break;
        DrawReply reply{request->index, std::string(kFrameNotDrawn)};
        if (request->composition) {
            std::vector<std::uint8_t> storage = spare ? spare->take() : std::vector<std::uint8_t>{};
            if (auto bytes = draw_export_frame(renderer, *request->composition, request->time, std::move(storage))) {
                reply.result = std::move(*bytes);
            }
        }
        request.reset();
        if (!start.replies.send(std::move(reply))) break;
    }
}

std::thread start_draw_thread(std::uint32_t index, WorkerStart start) {
    const std::string name = fmt::format("export: draw {}", index);
    std::thread t([s = std::move(start)]() mutable {
        // The encoder the frames go to sets an export's pace; frames are drawn ahead in the time
        // it leaves, so a draw thread must not take a processor from it.
        platform::thread_priority::lower_this_thread();
        render_worker(std::move(s));
    });
    // Linux keeps at most 15 bytes of a thread's name.
    pthread_setname_np(t.native_handle(), name.substr(0, 15).c_str());
    return t;
}

std::uint32_t draw_thread_count(bool use_gpu, std::uint32_t processors) {
    if (use_gpu) return 2;
    const std::uint32_t p = processors == 0 ? 4 : processors;
    return std::min<std::uint32_t>(std::max<std::uint32_t>(p > 2 ? p - 2 : 0, 2), 6);
}

}  // namespace compositor::export_worker
