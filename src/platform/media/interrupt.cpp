/*
 * Implements a cancel flag shared between copies and a thread-local current interrupt, which
 * scopes replace and put back in strict nesting order.
 */
#include "platform/media/interrupt.h"

namespace platform::media {

namespace {
thread_local Interrupt g_current;
}

Interrupt Interrupt::cancellable() {
    Interrupt interrupt;
    interrupt.flag_ = std::make_shared<std::atomic<bool>>(false);
    return interrupt;
}

Interrupt Interrupt::with_deadline(Clock::time_point deadline) const {
    Interrupt copy = *this;
    copy.deadline_ = deadline;
    return copy;
}

void Interrupt::cancel() const {
    if (flag_) {
        flag_->store(true, std::memory_order_relaxed);
    }
}

// The deadline is tested even without a flag, and the instant equal to it already counts as fired;
// with neither set the answer is false.
bool Interrupt::fired() const {
    if (flag_ && flag_->load(std::memory_order_relaxed)) {
        return true;
    }
    return deadline_ && Clock::now() >= *deadline_;
}

InterruptScope::InterruptScope(Interrupt interrupt) : previous_(std::move(g_current)) {
    g_current = std::move(interrupt);
}

InterruptScope::~InterruptScope() {
    g_current = std::move(previous_);
}

Interrupt current_interrupt() {
    return g_current;
}

}  // namespace platform::media
