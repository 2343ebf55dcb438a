/*
 * Carries one outcome from the side that runs a call to the side that waits for it. Changes to the
 * channel are made under its mutex; waiters are then woken and the callback runs after the lock is
 * released. ToolCall answers through reply, or closes the channel when destroyed unanswered.
 */
#include "tavel_app/ai/tool_call.h"

namespace tavel_app::ai {

bool OutcomeChannel::put(ToolResult outcome) {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        if (closed_ || outcome_)
            return false;
        outcome_ = std::move(outcome);
        // Taken out under the lock but run after it, so the callback can call ready() or wait()
        // without deadlocking.
        notify = std::move(notify_);
    }
    cv_.notify_all();
    if (notify)
        notify();
    return true;
}

void OutcomeChannel::close() {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        notify = std::move(notify_);
    }
    cv_.notify_all();
    if (notify)
        notify();
}

void OutcomeChannel::put_and_close(ToolResult&& outcome) {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex_);
        // An earlier outcome stays, and a closed channel takes none.
        if (!closed_ && !outcome_)
            outcome_ = std::move(outcome);
        closed_ = true;
        notify = std::move(notify_);
    }
    cv_.notify_all();
    if (notify)
        notify();
}

void OutcomeChannel::on_ready(std::function<void()> notify) {
    {
        std::lock_guard lock(mutex_);
        if (!closed_ && !outcome_) {
            notify_ = std::move(notify);
            return;
        }
    }
    // Already ready: runs on the caller's thread, outside the lock.
    notify();
}

std::optional<ToolResult> OutcomeChannel::wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return closed_ || outcome_.has_value(); });
    // Returns a copy, so a repeated wait gets the same outcome.
    return outcome_;
}

bool OutcomeChannel::closed() {
    std::lock_guard lock(mutex_);
    return closed_;
}

bool OutcomeChannel::ready() {
    std::lock_guard lock(mutex_);
    return closed_ || outcome_.has_value();
}

ToolCall::ToolCall(std::string client, std::string tool, json::Value args, std::uint64_t id,
                   std::uint64_t connection, std::shared_ptr<OutcomeChannel> channel)
    : client_(std::move(client)),
      tool_(std::move(tool)),
      args_(std::move(args)),
      id_(id),
      connection_(connection),
      channel_(std::move(channel)) {}

ToolCall::~ToolCall() {
    if (channel_)
        channel_->close();
}

void ToolCall::reply(ToolResult&& outcome) {
    if (!channel_)
        return;
    channel_->put_and_close(std::move(outcome));
    // Dropping the channel makes answered() true and leaves the destructor nothing to close.
    channel_.reset();
}

}  // namespace tavel_app::ai
