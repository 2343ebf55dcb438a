#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace platform::media {

// What stops a reader that is waiting on its file: a cancel flag shared with whoever may give up,
// and an optional deadline. A default Interrupt never fires. Copies share the flag.
class Interrupt {
  public:
    using Clock = std::chrono::steady_clock;

    Interrupt() = default;
    // An interrupt that fires once cancel() is called on it or on a copy.
    static Interrupt cancellable();

    // The same flag, firing also from `deadline` on.
    Interrupt with_deadline(Clock::time_point deadline) const;

    void cancel() const;
    bool fired() const;

  private:
    std::shared_ptr<std::atomic<bool>> flag_;
    std::optional<Clock::time_point> deadline_;
};

// While a scope lives, every reader opened on this thread without an interrupt of its own obeys
// the scope's. Lets a caller bound the work of code it calls without threading a token through it.
class InterruptScope {
  public:
    explicit InterruptScope(Interrupt interrupt);
    ~InterruptScope();
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;

  private:
    Interrupt previous_;
};

// The interrupt of the innermost scope on this thread, or one that never fires.
Interrupt current_interrupt();

}  // namespace platform::media
