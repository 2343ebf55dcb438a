#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "jobs/channel.h"
#include "jobs/progress_sink.h"

namespace jobs {

struct JobStatus {
    enum class Kind : uint8_t { Running, Finished, Failed, Cancelled };

    Kind kind = Kind::Running;
    std::string reason;  // Failed only

    static JobStatus running() { return {}; }
    static JobStatus finished() { return {Kind::Finished, {}}; }
    static JobStatus failed(std::string reason) { return {Kind::Failed, std::move(reason)}; }
    static JobStatus cancelled() { return {Kind::Cancelled, {}}; }

    bool operator==(const JobStatus&) const = default;
};

// A job's status under a lock of its own.
class JobSlot {
  public:
    void put(JobStatus status);
    JobStatus get() const;

  private:
    mutable std::mutex lock_;
    JobStatus status_;
};

inline constexpr std::size_t kNotificationCapacity = 256;

// One background job, shared by the board, its thread and whoever waits for its result.
struct Job {
    Job(std::string name, uint64_t id) : name(std::move(name)), id(id) {}

    const std::string name;
    const uint64_t id;
    JobSlot status;
    std::atomic<float> progress{0.0f};
    std::atomic<bool> cancel{false};
};

// What a job's body holds: its job and a sending end of its board's notifications.
class JobHandle final : public ProgressSink {
  public:
    JobHandle(std::shared_ptr<Job> job, Sender<uint64_t> notify)
        : job_(std::move(job)), notify_(std::move(notify)) {}

    // Clamped into 0..1; stored and announced only at 1 or after a move of at least 0.01.
    void set_progress(float fraction) override;
    bool is_cancelled() const override { return job_->cancel.load(std::memory_order_acquire); }

    Job& job() const { return *job_; }
    void notify() const { notify_.try_send(job_->id); }

  private:
    std::shared_ptr<Job> job_;
    Sender<uint64_t> notify_;
};

struct JobSnapshot {
    std::string name;
    JobStatus status;
    uint64_t id = 0;
    float progress = 0.0f;
};

}  // namespace jobs
