#include "tavel_app/ai/tool_call.h"

namespace tavel_app::ai {

bool OutcomeChannel::put(ToolResult outcome) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || outcome_)
            return false;
        outcome_ = std::move(outcome);
    }
    cv_.notify_all();
    return true;
}

void OutcomeChannel::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    cv_.notify_all();
}

void OutcomeChannel::put_and_close(ToolResult&& outcome) {
    {
        std::lock_guard lock(mutex_);
        if (!closed_ && !outcome_)
            outcome_ = std::move(outcome);
        closed_ = true;
    }
    cv_.notify_all();
}

std::optional<ToolResult> OutcomeChannel::wait() {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return closed_ || outcome_.has_value(); });
    return outcome_;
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
    channel_.reset();
}

}  // namespace tavel_app::ai
