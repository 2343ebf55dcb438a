#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace jobs {

namespace detail {

template <typename T>
struct ChannelState {
    explicit ChannelState(std::size_t capacity) : capacity(capacity) {}

    std::mutex lock;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t capacity;
    std::size_t senders = 0;
    std::size_t receivers = 0;
};

// A counted end of a channel: copies count, the last sending end closes the channel.
template <typename T, bool kSending>
class End {
  public:
    End() = default;
    explicit End(std::shared_ptr<ChannelState<T>> state) : state_(std::move(state)) { attach(); }
    End(const End& other) : state_(other.state_) { attach(); }
    End(End&& other) noexcept : state_(std::move(other.state_)) {}
    End& operator=(End other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~End() { reset(); }

    void reset() {
        if (!state_) {
            return;
        }
        {
            std::lock_guard guard(state_->lock);
            --(kSending ? state_->senders : state_->receivers);
        }
        if (kSending) {
            state_->ready.notify_all();
        }
        state_.reset();
    }

    explicit operator bool() const { return state_ != nullptr; }

  protected:
    void attach() {
        if (state_) {
            std::lock_guard guard(state_->lock);
            ++(kSending ? state_->senders : state_->receivers);
        }
    }

    std::shared_ptr<ChannelState<T>> state_;
};

}  // namespace detail

// The sending end of a bounded channel with many senders and many receivers. Sends never block:
// a value that finds the channel full, or no receiving end left, is dropped.
template <typename T>
class Sender : public detail::End<T, true> {
  public:
    using detail::End<T, true>::End;

    // True when the value was queued.
    bool try_send(T value) const {
        auto& state = this->state_;
        if (!state) {
            return false;
        }
        {
            std::lock_guard guard(state->lock);
            if (state->receivers == 0 || state->queue.size() >= state->capacity) {
                return false;
            }
            state->queue.push_back(std::move(value));
        }
        state->ready.notify_one();
        return true;
    }
};

// The receiving end: copies share one queue and each value goes to one of them. The channel is
// closed once every sending end is gone; what was queued before can still be received.
template <typename T>
class Receiver : public detail::End<T, false> {
  public:
    using detail::End<T, false>::End;

    // The next value; nothing once the channel is closed and empty.
    std::optional<T> receive() const {
        std::unique_lock guard(this->state_->lock);
        this->state_->ready.wait(guard, [&] { return done_waiting(); });
        return pop();
    }

    // As receive, but gives up after the wait and then gives nothing too.
    std::optional<T> receive_for(std::chrono::milliseconds wait) const {
        std::unique_lock guard(this->state_->lock);
        this->state_->ready.wait_for(guard, wait, [&] { return done_waiting(); });
        return pop();
    }

    std::optional<T> try_receive() const {
        std::lock_guard guard(this->state_->lock);
        return pop();
    }

    std::size_t waiting() const {
        std::lock_guard guard(this->state_->lock);
        return this->state_->queue.size();
    }

    bool closed() const {
        std::lock_guard guard(this->state_->lock);
        return this->state_->senders == 0;
    }

  private:
    bool done_waiting() const { return !this->state_->queue.empty() || this->state_->senders == 0; }

    std::optional<T> pop() const {
        auto& queue = this->state_->queue;
        if (queue.empty()) {
            return std::nullopt;
        }
        T value = std::move(queue.front());
        queue.pop_front();
        return value;
    }
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel(std::size_t capacity) {
    auto state = std::make_shared<detail::ChannelState<T>>(capacity);
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace jobs
