#include "shell/ai/approval/decision.h"

#include <utility>

namespace shell::ai::approval {

namespace detail {
struct DecisionState {
    std::optional<ApprovalDecision> decision;
    bool waiting = true;
    int senders = 0;
    std::function<void(ApprovalDecision)> on_decided;

    // Runs the receiver's handler at most once; the handler may drop the last sender or the
    // receiver itself, so it is moved out first.
    bool decide(ApprovalDecision value) {
        if (!waiting || decision)
            return false;
        decision = value;
        waiting = false;
        if (auto handler = std::exchange(on_decided, nullptr))
            handler(value);
        return true;
    }
};
}  // namespace detail

namespace {
std::shared_ptr<detail::DecisionState> closed_state() {
    auto state = std::make_shared<detail::DecisionState>();
    state->waiting = false;
    return state;
}
}  // namespace

DecisionSender::DecisionSender(std::shared_ptr<detail::DecisionState> state) : state_(std::move(state)) {
    ++state_->senders;
}

DecisionSender::DecisionSender(const DecisionSender& other) : state_(other.state_) {
    if (state_)
        ++state_->senders;
}

DecisionSender& DecisionSender::operator=(const DecisionSender& other) {
    if (this != &other) {
        DecisionSender copy(other);
        *this = std::move(copy);
    }
    return *this;
}

DecisionSender::DecisionSender(DecisionSender&& other) noexcept : state_(std::move(other.state_)) {}

DecisionSender& DecisionSender::operator=(DecisionSender&& other) noexcept {
    if (this != &other) {
        release();
        state_ = std::move(other.state_);
    }
    return *this;
}

DecisionSender::~DecisionSender() {
    release();
}

void DecisionSender::release() {
    auto state = std::move(state_);
    if (state && --state->senders == 0)
        state->decide(ApprovalDecision::Deny);
}

bool DecisionSender::send(ApprovalDecision decision) const {
    if (!state_)
        return false;
    // The handler may let go of this sender; the state must outlive the call.
    auto state = state_;
    return state->decide(decision);
}

DecisionReceiver::DecisionReceiver(std::function<void(ApprovalDecision)> on_decided)
    : state_(std::make_shared<detail::DecisionState>()) {
    state_->on_decided = std::move(on_decided);
}

DecisionReceiver& DecisionReceiver::operator=(DecisionReceiver&& other) noexcept {
    if (this != &other) {
        close();
        state_ = std::move(other.state_);
    }
    return *this;
}

DecisionReceiver::~DecisionReceiver() {
    close();
}

void DecisionReceiver::close() {
    if (state_) {
        state_->waiting = false;
        state_->on_decided = nullptr;
    }
}

DecisionSender DecisionReceiver::sender() const {
    // A moved-from receiver hands out an end whose sends are never delivered.
    return DecisionSender(state_ ? state_ : closed_state());
}

std::optional<ApprovalDecision> DecisionReceiver::decision() const {
    return state_ ? state_->decision : std::nullopt;
}

}  // namespace shell::ai::approval
