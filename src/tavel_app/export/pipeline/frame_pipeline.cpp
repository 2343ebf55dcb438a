#include "tavel_app/export/pipeline/frame_pipeline.h"

#include <pthread.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <fmt/format.h>
#include <tbb/task_arena.h>

#include "raster-core/convert/frame_recycling.h"

namespace tavel_app::export_::pipeline {
namespace {

// Started detached; a thread the system refuses is simply left out.
template <class Body>
bool start_thread(std::string name, Body body) {
    try {
        std::thread thread([name = std::move(name), body = std::move(body)]() mutable {
            ::pthread_setname_np(::pthread_self(), name.c_str());
            body();
        });
        thread.detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace

bool ExportFrameSource::start_draw_thread(uint32_t n, WorkerStart start) {
    try {
        compositor::export_worker::start_draw_thread(n, std::move(start)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

unsigned draw_thread_count(unsigned processors, bool gpu, std::optional<uint64_t> memory, uint64_t per_thread) {
    unsigned count = compositor::export_worker::draw_thread_count(gpu, processors);
    if (memory && per_thread > 0)
        count = static_cast<unsigned>(std::clamp<uint64_t>(*memory / per_thread, 1, count));
    return count;
}

uint64_t draw_thread_bytes(uint32_t width, uint32_t height) {
    // A few linear canvases (four floats a pixel) of the frame.
    return uint64_t{width} * height * 16 * 4;
}

uint64_t shared_cache_budget(std::optional<uint64_t> memory) {
    return memory ? std::min(kSharedCacheBudget, *memory / 4) : kSharedCacheBudget;
}

DrawThreads plan_draw_threads(unsigned processors, bool gpu, std::optional<uint64_t> memory, uint32_t width,
                              uint32_t height, uint64_t held_elsewhere) {
    const uint64_t budget = shared_cache_budget(memory);
    std::optional<uint64_t> left;
    if (memory)
        left = *memory - budget;
    const uint64_t per_thread = draw_thread_bytes(width, height);
    unsigned count = draw_thread_count(processors, gpu, left, per_thread);
    if (per_thread > 0)
        count = static_cast<unsigned>(std::min<uint64_t>(count, std::max<uint64_t>(kDrawingBudget / per_thread, 2)));
    // As the processor compositor counts a cached frame: four floats a pixel.
    const uint64_t frame = uint64_t{width} * height * 16;
    const uint64_t room = kSharedCacheBudget - std::min(held_elsewhere, kSharedCacheBudget);
    return {count, std::min({budget, uint64_t{count} * 2 * frame, std::max(room, uint64_t{count} * frame)})};
}

bool FrameCredit::wait_for(uint64_t index) {
    std::unique_lock hold(lock_);
    waiting_ = true;
    waiting_for_ = index;
    changed_.wait(hold, [&] { return closed_ || index < allowed_; });
    waiting_ = false;
    return !closed_;
}

void FrameCredit::allow(uint64_t end) {
    {
        std::lock_guard hold(lock_);
        allowed_ = std::max(allowed_, end);
    }
    changed_.notify_all();
}

void FrameCredit::close() {
    {
        std::lock_guard hold(lock_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool FrameCredit::waiting() const {
    std::lock_guard hold(lock_);
    return waiting_ && !closed_ && waiting_for_ >= allowed_;
}

FrameReceiver::~FrameReceiver() {
    if (stop_)
        stop_->store(true);
    if (credit_)
        credit_->close();
    if (results_)
        results_->drop();
}

std::expected<media::picture::Picture, MediaError> FrameReceiver::receive(uint64_t index) {
    DrawReply result;
    if (auto early = early_.find(index); early != early_.end()) {
        result = std::move(early->second);
        early_.erase(early);
    } else {
        for (;;) {
            std::optional<DrawReply> arrived = results_ ? results_->receive() : std::nullopt;
            if (!arrived)
                return std::unexpected(MediaError::invalid(kFramesStopped));
            if (arrived->index == index) {
                result = std::move(*arrived);
                break;
            }
            early_.insert_or_assign(arrived->index, std::move(*arrived));
        }
    }
    if (credit_)
        credit_->allow(index + 1 + ahead_);
    if (auto* failed = std::get_if<std::string>(&result.result))
        return std::unexpected(MediaError::invalid(*failed));
    return media::picture::Picture::from_bgra8(width_, height_, std::move(std::get<std::vector<uint8_t>>(result.result)),
                                               raster_core::convert::recycle_bytes);
}

FrameReceiver start_frame_pipeline(std::shared_ptr<ExportFrameSource> source, const PipelineOptions& options) {
    const unsigned k = std::max(options.draw_threads, 1u);
    auto [job_sender, job_receiver] = compositor::export_worker::RequestChannel::make(k);
    auto [result_sender, result_receiver] = compositor::export_worker::ReplyChannel::make(2 * size_t{k});
    auto stop = std::make_shared<std::atomic<bool>>(false);

    FrameReceiver receiver;
    receiver.results_.emplace(std::move(result_receiver));
    receiver.stop_ = stop;
    receiver.width_ = options.width;
    receiver.height_ = options.height;
    receiver.ahead_ = frames_in_flight(k);
    receiver.credit_ = std::make_shared<FrameCredit>(receiver.ahead_);
    // No storage made ahead for it: a source that wants frames made ahead starts its own first.
    receiver.recycling_ = std::make_shared<raster_core::convert::FrameRecycling>(false);

    {
        auto shared = std::make_shared<compositor::export_worker::SharedRequests>(std::move(job_receiver));
        // Each thread's cache stays its own (one thread uses a cache at a time, unlocked); the
        // budget is what they share.
        const uint64_t part = options.cache_budget / k;
        for (uint32_t n = 0; n < k; ++n) {
            if (source->start_draw_thread(
                    n, WorkerStart{result_sender, shared, options.use_gpu, {}, part, false, receiver.recycling_}))
                ++receiver.draw_threads_;
        }
    }
    result_sender.drop();

    const uint64_t count = options.frame_count;
    start_thread("export: frames", [source, stop, credit = receiver.credit_, jobs = std::move(job_sender),
                                     count]() mutable {
        // Its parallel work (converting and hashing each decoded picture) stays on this thread:
        // the pool's workers that joined in woke for every frame's few milliseconds of it, then
        // spun and yielded on the processors the encoder needs until they slept (some 700,000
        // times in a minute of 1080p, with a share of half the pool), and the draw threads and
        // the decoder ahead keep the processors busy beside it. Its own arena also keeps it from
        // taking up a draw thread's work while its own waits. Like the draw threads', it is of
        // low priority.
        tbb::task_arena share(1, 1, tbb::task_arena::priority::low);
        for (uint64_t i = 0; i < count && !stop->load(); ++i) {
            if (!credit->wait_for(i))
                return;
            std::optional<DrawRequest> job;
            share.execute([&] { job = source->compose(i); });
            if (!job || !jobs.send(std::move(*job)))
                return;
        }
    });
    return receiver;
}

}  // namespace tavel_app::export_::pipeline
