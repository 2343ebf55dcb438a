#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace shell::instance {

// An unbounded channel that never blocks a sender. Closing it (from either side) makes further
// sends fail and wakes a waiting receiver once what is queued has been taken.
template <class T>
class Channel {
public:
    // False when the channel is closed.
    bool send(T value) {
        {
            std::lock_guard lock(mutex_);
            if (closed_)
                return false;
            queue_.push_back(std::move(value));
        }
        ready_.notify_one();
        return true;
    }
    // The next message, waiting for it; none once the channel is closed and empty.
    std::optional<T> receive() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return closed_ || !queue_.empty(); });
        return take(lock);
    }
    // The next message if one is queued.
    std::optional<T> try_receive() {
        std::unique_lock lock(mutex_);
        return take(lock);
    }
    bool closed() {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        ready_.notify_all();
    }

private:
    std::optional<T> take(std::unique_lock<std::mutex>&) {
        if (queue_.empty())
            return std::nullopt;
        T value = std::move(queue_.front());
        queue_.pop_front();
        return value;
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<T> queue_;
    bool closed_ = false;
};

}  // namespace shell::instance
