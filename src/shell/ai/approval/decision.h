#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace shell::ai::approval {

// The one answer to an approval question. TimedOut comes only from the session's time-out.
enum class ApprovalDecision : std::uint8_t { AllowOnce = 0, AllowForSession = 1, Deny = 2, TimedOut = 3 };

namespace detail {
struct DecisionState;
}

// A sending end of one question's decision channel. Copies are further sending ends; every end
// may try, and only the first value sent while the receiver waits is delivered. UI thread only.
class DecisionSender {
  public:
    DecisionSender(const DecisionSender& other);
    DecisionSender& operator=(const DecisionSender& other);
    DecisionSender(DecisionSender&& other) noexcept;
    DecisionSender& operator=(DecisionSender&& other) noexcept;
    ~DecisionSender();

    // True when this value is the decision; false when the channel already holds one or the
    // receiver no longer waits.
    bool send(ApprovalDecision decision) const;

  private:
    friend class DecisionReceiver;
    explicit DecisionSender(std::shared_ptr<detail::DecisionState> state);
    void release();
    std::shared_ptr<detail::DecisionState> state_;
};

// The waiting end, held by whoever asked. `on_decided` runs once, inside the send that delivers
// the decision, or with Deny when every sending end has gone without one. Dropping the receiver
// stops the wait: later sends are not delivered and `on_decided` never runs.
class DecisionReceiver {
  public:
    explicit DecisionReceiver(std::function<void(ApprovalDecision)> on_decided);
    DecisionReceiver(DecisionReceiver&&) noexcept = default;
    DecisionReceiver& operator=(DecisionReceiver&& other) noexcept;
    DecisionReceiver(const DecisionReceiver&) = delete;
    DecisionReceiver& operator=(const DecisionReceiver&) = delete;
    ~DecisionReceiver();

    DecisionSender sender() const;
    std::optional<ApprovalDecision> decision() const;

  private:
    void close();
    std::shared_ptr<detail::DecisionState> state_;
};

}  // namespace shell::ai::approval
