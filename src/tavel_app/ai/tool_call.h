#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "json/value.h"
#include "tavel_app/ai/tool_result.h"

namespace tavel_app::ai {

// A one-outcome channel: the first outcome put in wins; a closed channel without an outcome
// tells the waiting side that the call was dropped unanswered.
class OutcomeChannel {
  public:
    // False when an outcome was already put or the channel is closed.
    bool put(ToolResult outcome);
    void close();
    // put, then close, under one lock.
    void put_and_close(ToolResult&& outcome);
    // Blocks until an outcome arrives (answered) or the channel is closed without one (none).
    std::optional<ToolResult> wait();
    // True once an outcome was put or the channel closed, so that wait() returns at once.
    bool ready();
    // True once closed, with or without an outcome: nobody takes one any more.
    bool closed();
    // Calls `notify` once, from whichever thread makes the channel ready (at once when it is), so
    // that a waiter can watch the channel together with other things.
    void on_ready(std::function<void()> notify);

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::optional<ToolResult> outcome_;
    bool closed_ = false;
    std::function<void()> notify_;
};

// One assistant call on its way through the editor. Shared by reference counting; answered at
// most once. Releasing the last holder of an unanswered call closes its channel, which the
// connection reports to the assistant as cancelled.
class ToolCall {
  public:
    ToolCall(std::string client, std::string tool, json::Value args, std::uint64_t id, std::uint64_t connection,
             std::shared_ptr<OutcomeChannel> channel);
    ~ToolCall();
    ToolCall(const ToolCall&) = delete;
    ToolCall& operator=(const ToolCall&) = delete;

    const std::string& client() const { return client_; }
    const std::string& tool() const { return tool_; }
    const json::Value& args() const { return args_; }
    std::uint64_t id() const { return id_; }
    std::uint64_t connection() const { return connection_; }
    // Until when the assistant waits for the user's answer (the monotonic clock); none: as long
    // as the app asks.
    std::optional<std::chrono::steady_clock::time_point> answer_by() const { return answer_by_; }
    void set_answer_by(std::chrono::steady_clock::time_point by) { answer_by_ = by; }

    // Sends the outcome once; a later one, or one after the connection has gone, is dropped.
    void reply(ToolResult&& outcome);
    // The same, for a call the session will not run.
    void finish(ToolResult outcome) { reply(std::move(outcome)); }
    bool answered() const { return channel_ == nullptr; }
    // The connection stopped waiting (the assistant hung up) before the call was answered.
    bool abandoned() const { return channel_ && channel_->closed(); }

  private:
    std::string client_;
    std::string tool_;
    json::Value args_;
    std::uint64_t id_;
    std::uint64_t connection_;
    std::shared_ptr<OutcomeChannel> channel_;
    std::optional<std::chrono::steady_clock::time_point> answer_by_;
};

}  // namespace tavel_app::ai
