#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "compositor/cpu/cpu_compositor.h"
#include "compositor/export_worker/channel.h"
#include "compositor/export_worker/frame_renderer.h"
#include "compositor/model/composition.h"

namespace compositor::export_worker {

struct DrawRequest {
    std::shared_ptr<const model::Composition> composition;
    std::uint64_t index = 0;
    double time = 0;  // seconds
};

inline constexpr const char* kFrameNotDrawn = "a frame could not be drawn";

struct DrawReply {
    std::uint64_t index = 0;
    // The frame's bytes (blue, green, red, alpha), or the reason it has none.
    std::variant<std::vector<std::uint8_t>, std::string> result;
};

using RequestChannel = Channel<DrawRequest>;
using ReplyChannel = Channel<DrawReply>;

// The one request receiver of an export, shared by all its draw threads; a thread holds the lock
// only while it waits for and takes one request.
struct SharedRequests {
    explicit SharedRequests(RequestChannel::Receiver r) : receiver(std::move(r)) {}
    std::mutex lock;
    RequestChannel::Receiver receiver;
};

struct WorkerStart {
    ReplyChannel::Sender replies;
    std::shared_ptr<SharedRequests> requests;
    bool use_gpu = false;
    // The drawing parts of the thread's compositor; the full processor set unless a caller
    // (a test) supplies others.
    std::function<cpu::CompositorParts()> parts;
    // The thread's render cache: its share when the export's draw threads share one budget.
    std::uint64_t cache_budget = kRendererCacheBudget;
    // Lets the export draw on a software device (tests on a machine without a graphics card).
    bool allow_software_device = false;
    // Held until the thread ends, after its renderer and caches are gone: what lives as long as
    // the export's drawing does.
    std::shared_ptr<const void> held = nullptr;
};

// Draws requests until the request channel is closed and empty or the reply receiver is gone.
void render_worker(WorkerStart start);

// The draw thread number index, named "export: draw {index}", running render_worker.
std::thread start_draw_thread(std::uint32_t index, WorkerStart start);

// How many draw threads an export starts: two with the graphics card, otherwise
// min(max(P − 2, 2), 6) for P logical processors (0 read as 4).
std::uint32_t draw_thread_count(bool use_gpu, std::uint32_t processors);

}  // namespace compositor::export_worker
