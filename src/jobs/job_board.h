#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "jobs/channel.h"
#include "jobs/job.h"

namespace jobs {

// Starts a detached thread named `name` (cut to what the system keeps) with a 2 MiB stack; gives
// 0 or the system's error number.
using ThreadStarter = std::function<int(std::string_view name, std::function<void()> work)>;
int start_detached_thread(std::string_view name, std::function<void()> work);

// The thread name of a job: "job: {}" cut to 15 bytes without splitting a character.
std::string job_thread_name(std::string_view job_name);

inline constexpr std::string_view kNoResultText = "the job ended without a result";

// How a body ended, which decides the status its job keeps.
enum class BodyEnd : uint8_t { Finished, Failed, Cancelled };

template <typename R>
struct BodyResult {
    BodyEnd end = BodyEnd::Finished;
    std::string reason;  // for Failed
    R result;
};

// The receiving end of a job's result channel: one value, or none when the job thread ended
// without sending one.
template <typename R>
using ResultReceiver = Receiver<R>;

template <typename R>
struct StartedJob {
    std::shared_ptr<Job> job;
    ResultReceiver<R> result;
};

class JobBoard {
  public:
    // The starter is replaceable so that a thread that cannot start can be shown.
    explicit JobBoard(ThreadStarter starter = start_detached_thread);

    // Puts the job on the board and starts its thread; never fails for the caller. The body runs
    // once on the job thread with the input and the job's handle; its first step is to look at
    // the cancel flag. A thread that cannot start leaves the job Failed and its result channel
    // closed.
    template <typename R, typename Input, typename Body>
        requires std::invocable<Body&, Input&&, JobHandle&>
    StartedJob<R> start_job(std::string_view name, Input input, Body body) {
        auto job = add_job(name);
        auto [send_result, receive_result] = make_channel<R>(1);
        JobHandle handle(job, notify_sender_);
        auto work = [input = std::move(input), body = std::move(body), handle = std::move(handle),
                     send_result = std::move(send_result)]() mutable {
            BodyResult<R> outcome = body(std::move(input), handle);
            end_job(handle, outcome.end, std::move(outcome.reason));
            send_result.try_send(std::move(outcome.result));
        };
        launch(*job, std::move(work));
        return {std::move(job), std::move(receive_result)};
    }

    std::vector<JobSnapshot> snapshot() const;
    void cancel(uint64_t id) const;

    // A listener's end of the notification channel.
    Receiver<uint64_t> listen() const { return notify_receiver_; }

  private:
    std::shared_ptr<Job> add_job(std::string_view name);
    void launch(Job& job, std::function<void()> work);
    static void end_job(JobHandle& handle, BodyEnd end, std::string reason);

    ThreadStarter starter_;
    mutable std::mutex lock_;
    uint64_t last_id_ = 0;
    std::vector<std::shared_ptr<Job>> jobs_;
    Sender<uint64_t> notify_sender_;
    Receiver<uint64_t> notify_receiver_;
};

// Waits for a job's result; a closed channel gives nothing (the job ended without a result).
template <typename R>
std::optional<R> wait_for_result(ResultReceiver<R>& result) {
    return result.receive();
}

}  // namespace jobs
