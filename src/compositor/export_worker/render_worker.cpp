#include "compositor/export_worker/render_worker.h"

#include <pthread.h>

#include <algorithm>

#include <fmt/format.h>
#include <tbb/task_arena.h>

#include "compositor/export_worker/frame_renderer.h"
#include "compositor/processor/processor_parts.h"
#include "raster-core/convert/frame_recycling.h"

namespace compositor::export_worker {

void render_worker(WorkerStart start) {
    FrameRenderer renderer(start.use_gpu, start.parts ? start.parts() : processor::processor_parts(),
                           start.cache_budget, start.allow_software_device);
    for (;;) {
        std::optional<DrawRequest> request;
        {
            std::lock_guard hold(start.requests->lock);
            request = start.requests->receiver.receive();
        }
        if (!request) break;
        DrawReply reply{request->index, std::string(kFrameNotDrawn)};
        if (request->composition) {
            // The bytes of a reply the export has finished with, while frame storage is recycled.
            const model::Composition& comp = *request->composition;
            std::vector<std::uint8_t> storage =
                raster_core::convert::bytes_to_overwrite(std::size_t{comp.width} * comp.height * 4);
            if (auto bytes = draw_export_frame(renderer, comp, request->time, std::move(storage))) {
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
        // Its rows drawn side by side give way to the editor's: the pool's workers serve the arenas
        // of normal priority first (the monitor's picture), and the export's with what is left.
        // The thread itself keeps its place beside other programs, so that an export on a machine
        // busy with something else still goes at a fair pace. On the processor the draw threads
        // themselves fill the processors, one frame each, and rows handed to the whole pool as well
        // only wake its workers for pieces of a few hundred microseconds, after each of which every
        // one spins and yields before it sleeps: one worker at most joins each such thread. That one
        // still yields some 46,000 times in a 10 s two-track export; rows drawn by the thread alone
        // yield a fortieth as often and take a tenth off that export's kernel time, but cost the
        // one-clip export a twentieth more processor time.
        const int rows_side_by_side = s.use_gpu ? tbb::task_arena::automatic : 2;
        tbb::task_arena beneath(rows_side_by_side, 1, tbb::task_arena::priority::low);
        beneath.execute([&] { render_worker(std::move(s)); });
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
