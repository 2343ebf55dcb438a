#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "jobs/job_board.h"
#include "tavel_app/editor/monitor/services.h"

// Waiting for the one result of a job: a thread blocks on the job's result channel and hands the
// result (none when the channel closed without one) to the UI thread. Once the waits go, results
// that arrive later are dropped without a word.
namespace tavel_app::editor::core {

class JobWaits {
  public:
    explicit JobWaits(monitor::Executor* executor) : poster_(std::make_shared<Poster>()) { poster_->executor = executor; }
    JobWaits(const JobWaits&) = delete;
    JobWaits& operator=(const JobWaits&) = delete;
    ~JobWaits() {
        std::lock_guard lock(poster_->mutex);
        poster_->executor = nullptr;
    }

    // The waiting thread holds its share of the job until the result is in.
    template <typename R>
    void await(std::shared_ptr<jobs::Job> job, jobs::ResultReceiver<R> result,
               std::function<void(std::optional<R>)> on_ui) {
        std::thread([poster = poster_, job = std::move(job), result = std::move(result),
                     on_ui = std::move(on_ui)]() mutable {
            auto value = std::make_shared<std::optional<R>>(result.receive());
            job.reset();
            std::lock_guard lock(poster->mutex);
            if (poster->executor == nullptr) return;
            poster->executor->post_to_ui([poster, value, on_ui = std::move(on_ui)] {
                // The waits may have gone between the post and its turn on the UI thread.
                {
                    std::lock_guard lock(poster->mutex);
                    if (poster->executor == nullptr) return;
                }
                on_ui(std::move(*value));
            });
        }).detach();
    }

    // Every notification of a board becomes one call on the UI thread, until the board's channel
    // closes or the waits go.
    void follow(jobs::Receiver<uint64_t> messages, std::function<void()> on_ui) {
        std::thread([poster = poster_, messages = std::move(messages), on_ui = std::move(on_ui)]() mutable {
            while (messages.receive()) {
                std::lock_guard lock(poster->mutex);
                if (poster->executor == nullptr) return;
                poster->executor->post_to_ui([poster, on_ui] {
                    {
                        std::lock_guard lock(poster->mutex);
                        if (poster->executor == nullptr) return;
                    }
                    on_ui();
                });
            }
        }).detach();
    }

  private:
    struct Poster {
        std::mutex mutex;
        monitor::Executor* executor = nullptr;
    };
    std::shared_ptr<Poster> poster_;
};

}  // namespace tavel_app::editor::core
