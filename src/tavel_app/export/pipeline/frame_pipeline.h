#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "compositor/export_worker/render_worker.h"
#include "raster-core/convert/frame_recycling.h"
#include "common/media_error/media_error.h"
#include "tavel_app/media/picture/picture.h"

namespace tavel_app::export_::pipeline {

using common::media_error::MediaError;

using compositor::export_worker::DrawReply;
using compositor::export_worker::DrawRequest;
using compositor::export_worker::WorkerStart;

inline constexpr const char* kFrameNotDrawn = compositor::export_worker::kFrameNotDrawn;
inline constexpr const char* kFramesStopped = "the frames stopped coming";
inline constexpr uint64_t kSharedCacheBudget = 1'073'741'824;

// Where the frames of an export come from: compositions made one after the other on the
// composition thread, drawn on the draw threads. Shared by those threads for the pipeline's life.
class ExportFrameSource {
  public:
    virtual ~ExportFrameSource() = default;
    // The request of frame `index`; nothing ends the frames (the sequence is gone).
    virtual std::optional<DrawRequest> compose(uint64_t index) = 0;
    // Why the frames ended before the count, when they ended on a fault of the source's own.
    virtual std::optional<std::string> failure() const { return std::nullopt; }
    // Starts draw thread `n` on these channel ends, detached; false when the system refuses it.
    // The compositor's draw threads unless a test draws otherwise.
    virtual bool start_draw_thread(uint32_t n, WorkerStart start);
};

// Draw threads: 2 with a graphics device, else the processors less 2 within 2..6 (0 processors
// count as 4), and no more than the memory the system can give holds, each thread needing
// `bytes_per_thread` (at least one thread).
unsigned draw_thread_count(unsigned processors, bool gpu, std::optional<uint64_t> available_memory = std::nullopt,
                           uint64_t bytes_per_thread = 0);
// What one draw thread may need for a frame of this size besides its render cache: canvases.
uint64_t draw_thread_bytes(uint32_t width, uint32_t height);

// The render cache budget all draw threads of an export share: 1 GiB, or a quarter of the memory
// the system can give when that is less.
uint64_t shared_cache_budget(std::optional<uint64_t> available_memory);

// The canvases all draw threads of an export may hold at once: a thread for each processor spare
// would hold over 3 GB of them at 4K, memory that only lets more frames be drawn side by side
// than the encoder takes. At 1080p and below it leaves the processors' count as it is.
inline constexpr uint64_t kDrawingBudget = 1'073'741'824;

// The draw threads of an export of W × H and the render cache they share, from the processors,
// the drawing budget (at least two threads from it, one drawing while another waits) and the
// memory the system can give: the shared cache comes out of that memory first, and holds no more
// than two frames of the export a thread. An export draws each frame once; what a later
// frame can take from the cache is what stays the same between frames (a still, a title), its
// picture and its composite, so room for more only holds frames that are never asked for again.
struct DrawThreads {
    unsigned count = 1;
    uint64_t cache_budget = 0;
};
// `held_elsewhere` is what the editor's caches of frames hold as the export starts: the export's
// render caches share one budget of kSharedCacheBudget with them, and keep at least one frame a
// thread.
DrawThreads plan_draw_threads(unsigned processors, bool gpu, std::optional<uint64_t> available_memory, uint32_t width,
                              uint32_t height, uint64_t held_elsewhere = 0);

// How many frames an export with that many draw threads has between being composed and being
// taken by the encoder: one drawing on each thread and two drawn ahead. The encoder is what an
// export waits on, so more only wait beside it, each holding its pictures: with the channels
// full, some thirty 1080p frames of floats were in flight.
inline unsigned frames_in_flight(unsigned draw_threads) { return std::max(draw_threads, 1u) + 2; }

// What lets the composition thread go on: a frame is composed only while fewer than the frames in
// flight lie between it and the last one the export took.
class FrameCredit {
  public:
    explicit FrameCredit(uint64_t allowed) : allowed_(allowed) {}
    // Waits until frame `index` may be composed; false once the export has let go.
    bool wait_for(uint64_t index);
    // Frames below `end` may be composed.
    void allow(uint64_t end);
    void close();
    // Whether the composition thread waits for the export to take a frame.
    bool waiting() const;

  private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    uint64_t allowed_;
    bool closed_ = false;
    bool waiting_ = false;
    uint64_t waiting_for_ = 0;
};

struct PipelineOptions {
    // Jobs the composition thread makes at most (it may stop earlier).
    uint64_t frame_count = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    unsigned draw_threads = 2;
    // The render cache budget shared by the draw threads, each taking an equal part of it; each
    // draws as it would with a cache of its own of that size. A frame larger than a part is not
    // kept, which only costs drawing it again.
    uint64_t cache_budget = kSharedCacheBudget;
    // The draw threads draw on the graphics card (each falling back to the processor on its own).
    bool use_gpu = false;
};

// The export's end of a running pipeline: frames in index order. Letting it go stops the pipeline.
class FrameReceiver {
  public:
    FrameReceiver(FrameReceiver&&) noexcept = default;
    FrameReceiver& operator=(FrameReceiver&&) noexcept = default;
    ~FrameReceiver();

    // Frame `index` as a BGRA picture, waiting for it; Invalid with the draw error or
    // kFramesStopped when nothing more can arrive.
    std::expected<media::picture::Picture, MediaError> receive(uint64_t index);

    // Threads started (the composition thread is not counted).
    unsigned draw_threads() const { return draw_threads_; }
    // At most how many frames are composed beyond those taken.
    unsigned frames_ahead() const { return ahead_; }
    // Whether the composition thread waits for the export to take a frame.
    bool composition_waits() const { return credit_ && credit_->waiting(); }

  private:
    friend FrameReceiver start_frame_pipeline(std::shared_ptr<ExportFrameSource>, const PipelineOptions&);
    FrameReceiver() = default;

    std::optional<compositor::export_worker::ReplyChannel::Receiver> results_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<FrameCredit> credit_;
    std::map<uint64_t, DrawReply> early_;
    // While the pipeline runs, a received frame's bytes go back to the draw threads once the
    // export has let go of its picture. The draw threads share it until they end, so that what
    // they made is given back once the last of them is done.
    std::shared_ptr<raster_core::convert::FrameRecycling> recycling_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    unsigned draw_threads_ = 0;
    unsigned ahead_ = 0;
};

// Starts the composition thread "export: frames" and the draw threads "export: draw {n}"; they
// are never joined and end by themselves once the receiver is gone or the frames are done. The
// draw threads hold the only copies of the request receiver and the reply sender, so that each
// channel closes when they are gone.
FrameReceiver start_frame_pipeline(std::shared_ptr<ExportFrameSource> source, const PipelineOptions& options);

}  // namespace tavel_app::export_::pipeline
