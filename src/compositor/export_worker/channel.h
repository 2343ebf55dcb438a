#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace compositor::export_worker {

// A bounded channel between threads. It closes for the receiver when every sender is gone (what
// is queued can still be taken), and for the senders when the receiver is gone; closing wakes
// every waiter.
template <typename T>
class Channel {
  public:
    class Sender;
    class Receiver;

    // A sender and the one receiver of a new channel holding at most capacity items (at least 1).
    static std::pair<Sender, Receiver> make(std::size_t capacity) {
        auto state = std::make_shared<State>();
        state->capacity = capacity == 0 ? 1 : capacity;
        return {Sender(state), Receiver(state)};
    }

  private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::deque<T> items;
        std::size_t capacity = 1;
        std::size_t senders = 0;
        bool receiver = true;
    };

  public:
    class Sender {
      public:
        Sender(const Sender& other) : Sender(other.state_) {}
        Sender(Sender&& other) noexcept = default;
        Sender& operator=(Sender other) noexcept {
            std::swap(state_, other.state_);
            return *this;
        }
        ~Sender() { drop(); }

        // Waits while the channel is full; false (the item dropped) once the receiver is gone.
        bool send(T item) {
            std::unique_lock l(state_->lock);
            state_->changed.wait(l, [&] { return !state_->receiver || state_->items.size() < state_->capacity; });
            if (!state_->receiver) return false;
            state_->items.push_back(std::move(item));
            state_->changed.notify_all();
            return true;
        }

        void drop() {
            if (!state_) return;
            {
                std::lock_guard l(state_->lock);
                --state_->senders;
            }
            state_->changed.notify_all();
            state_.reset();
        }

      private:
        friend class Channel;
        explicit Sender(std::shared_ptr<State> state) : state_(std::move(state)) {
            std::lock_guard l(state_->lock);
            ++state_->senders;
        }
        std::shared_ptr<State> state_;
    };

    class Receiver {
      public:
        Receiver(Receiver&&) noexcept = default;
        Receiver& operator=(Receiver&& other) noexcept {
            drop();
            state_ = std::move(other.state_);
            return *this;
        }
        ~Receiver() { drop(); }

        // The next item, waiting while the channel is empty; nothing once it is empty and every
        // sender is gone.
        std::optional<T> receive() {
            std::unique_lock l(state_->lock);
            state_->changed.wait(l, [&] { return !state_->items.empty() || state_->senders == 0; });
            if (state_->items.empty()) return std::nullopt;
            T item = std::move(state_->items.front());
            state_->items.pop_front();
            state_->changed.notify_all();
            return item;
        }

        void drop() {
            if (!state_) return;
            std::deque<T> dropped;
            {
                std::lock_guard l(state_->lock);
                state_->receiver = false;
                dropped.swap(state_->items);
            }
            state_->changed.notify_all();
            state_.reset();
        }

      private:
        friend class Channel;
        explicit Receiver(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };
};

}  // namespace compositor::export_worker
