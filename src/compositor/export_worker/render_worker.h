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

// Byte storage of replies their receiver has finished with, for the draw threads' next replies:
// a reply then needs no fresh memory from the system, which costs more than filling it.
class SpareBytes {
  public:
    // Kept storage, or none.
    std::vector<std::uint8_t> take();
    // Keeps the storage for a later reply; beyond a few dozen it is let go.
    void give(std::vector<std::uint8_t> bytes);

  private:
    std::mutex lock_;
    std::vector<std::vector<std::uint8_t>> kept_;
};

// The one request receiver of an export, shared by all its draw threads; a thread holds the lock
// only while it waits for and takes one request. With it, where the bytes of the threads' replies
// may come from (fresh storage without).
struct SharedRequests {
    explicit SharedRequests(RequestChannel::Receiver r, std::shared_ptr<SpareBytes> spare = nullptr)
        : receiver(std::move(r)), spare_bytes(std::move(spare)) {}
    std::mutex lock;
    RequestChannel::Receiver receiver;
    const std::shared_ptr<SpareBytes> spare_bytes;
};

struct WorkerStart {
    ReplyChannel::Sender replies;
    std::shared_ptr<SharedRequests> requests;
    bool use_gpu = false;
    // The drawing parts of the thread's compositor; the full processor set unless a caller
    // (a test) supplies others.
    std::function<cpu::CompositorParts()> parts;
};

// Draws requests until the request channel is closed and empty or the reply receiver is gone.
void render_worker(WorkerStart start);

// The draw thread number index, named "export: draw {index}", running render_worker.
std::thread start_draw_thread(std::uint32_t index, WorkerStart start);

// How many draw threads an export starts: two with the graphics card, otherwise
// min(max(P − 2, 2), 6) for P logical processors (0 read as 4).
std::uint32_t draw_thread_count(bool use_gpu, std::uint32_t processors);

}  // namespace compositor::export_worker
