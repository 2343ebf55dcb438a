/*
 * Runs named background jobs on detached threads and keeps a record of each on a board. start_job
 * puts a Job on the list and hands a closure to launch, which passes it to the replaceable
 * starter. On the job thread the body reports through its JobHandle, then end_job fixes the status
 * before the result is sent. The board's lock guards the list and the id counter, while a job's
 * status has its own lock and its progress and cancel flag are atomics.
 */
#include "jobs/job_board.h"

#include <pthread.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "logging/log.h"

namespace jobs {
namespace {

constexpr std::string_view kTarget = "doc::jobs";
constexpr std::size_t kThreadNameBytes = 15;
constexpr std::size_t kStackBytes = 2 * 1024 * 1024;

// Lives on the heap because pthread_create passes a single pointer; the new thread owns it once
// started.
struct ThreadStart {
    std::string name;
    std::function<void()> work;
};

// Takes ownership first, so the closure dies when the work returns, and with it the sending end
// that keeps the result channel open.
void* run_work(void* raw) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
    pthread_setname_np(pthread_self(), start->name.c_str());
    start->work();
    return nullptr;
}

}  // namespace

void JobSlot::put(JobStatus status) {
    std::lock_guard guard(lock_);
    status_ = std::move(status);
}

JobStatus JobSlot::get() const {
    std::lock_guard guard(lock_);
    return status_;
}

void JobHandle::set_progress(float fraction) {
    if (std::isnan(fraction)) {
        return;
    }
    fraction = fraction < 0.0f ? 0.0f : (fraction > 1.0f ? 1.0f : fraction);
    float stored = job_->progress.load(std::memory_order_relaxed);
    // Measured from the last stored value, so small steps add up: from 0, reports of 0.004 and
    // 0.008 are skipped and 0.012 is stored.
    if (fraction == 1.0f || std::fabs(fraction - stored) >= 0.01f) {
        job_->progress.store(fraction, std::memory_order_relaxed);
        notify();
    }
}

std::string job_thread_name(std::string_view job_name) {
    std::string name = "job: ";
    name += job_name;
    if (name.size() <= kThreadNameBytes) {
        return name;
    }
    // name[cut] is the first byte dropped; if it continues a character, that character began
    // before the cut and must go too.
    std::size_t cut = kThreadNameBytes;
    // Back up over continuation bytes so that no character is split.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    name.resize(cut);
    return name;
}

int start_detached_thread(std::string_view name, std::function<void()> work) {
    pthread_attr_t attributes;
    if (int error = pthread_attr_init(&attributes); error != 0) {
        return error;
    }
    pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* owned = new ThreadStart{std::string(name), std::move(work)};
    pthread_t thread;
    int error = pthread_create(&thread, &attributes, run_work, owned);
    pthread_attr_destroy(&attributes);
    // After a successful start the thread may already have deleted owned, so this side may touch
    // it only on failure.
    if (error != 0) {
        delete owned;
        return error;
    }
    return 0;
}

JobBoard::JobBoard(ThreadStarter starter) : starter_(std::move(starter)) {
    auto [sender, receiver] = make_channel<uint64_t>(kNotificationCapacity);
    notify_sender_ = std::move(sender);
    notify_receiver_ = std::move(receiver);
}

// Number and append under one lock, so the list stays in id order, starting at 1.
std::shared_ptr<Job> JobBoard::add_job(std::string_view name) {
    std::lock_guard guard(lock_);
    auto job = std::make_shared<Job>(std::string(name), ++last_id_);
    jobs_.push_back(job);
    return job;
}

void JobBoard::launch(Job& job, std::function<void()> work) {
    int error = starter_(job_thread_name(job.name), std::move(work));
    if (error != 0) {
        std::string text = fmt::format("could not start a job thread: {}", std::strerror(error));
        logging::log_record(logging::Level::Error, kTarget, text);
        // A job that never ran must not look as if it were still running.
        job.status.put(JobStatus::failed(std::move(text)));
    }
}

// The status is put before any notice goes out, so a woken listener finds it final. A finished job
// can send two notices, one for reaching 1 and one for the end.
void JobBoard::end_job(JobHandle& handle, BodyEnd end, std::string reason) {
    Job& job = handle.job();
    switch (end) {
        case BodyEnd::Cancelled:
            job.status.put(JobStatus::cancelled());
            break;
        case BodyEnd::Failed:
            job.status.put(JobStatus::failed(std::move(reason)));
            break;
        case BodyEnd::Finished:
            job.status.put(JobStatus::finished());
            handle.set_progress(1.0f);
            break;
    }
    handle.notify();
}

std::vector<JobSnapshot> JobBoard::snapshot() const {
    std::lock_guard guard(lock_);
    std::vector<JobSnapshot> copies;
    copies.reserve(jobs_.size());
    for (const auto& job : jobs_) {
        copies.push_back({job->name, job->status.get(), job->id, job->progress.load()});
    }
    return copies;
}

// Only raises the flag; the status changes when the body sees it and returns Cancelled. An unknown
// id is ignored.
void JobBoard::cancel(uint64_t id) const {
    std::lock_guard guard(lock_);
    for (const auto& job : jobs_) {
        if (job->id == id) {
            job->cancel.store(true, std::memory_order_release);
            return;
        }
    }
}

}  // namespace jobs
