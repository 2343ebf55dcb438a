#pragma once

// Background work on a pool of threads, as many as the processors at most and started as work
// comes (the editor's own pool does the same); the UI side runs on the benchmark's thread, one
// continuation at a time, and the longest one is noted.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "tavel_app/editor/monitor/services.h"

namespace bench {

class ThreadExecutor final : public tavel_app::editor::monitor::Executor {
  public:
    ~ThreadExecutor() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_ready_.notify_all();
        for (auto& t : threads_) t.join();
    }
    void run_in_background(std::function<void()> work) override {
        std::lock_guard lock(mutex_);
        work_.push_back(std::move(work));
        ++unfinished_;
        if (idle_workers_ == 0 && threads_.size() < std::max(1u, std::thread::hardware_concurrency()))
            threads_.emplace_back([this] { serve(); });
        work_ready_.notify_one();
    }
    void post_to_ui(std::function<void()> continuation) override {
        std::lock_guard lock(mutex_);
        ui_.push_back(std::move(continuation));
        ready_.notify_one();
    }
    // Runs UI continuations until `done` holds.
    void run_ui_until(const std::function<bool()>& done) {
        while (!done()) {
            std::function<void()> next;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !ui_.empty(); });
                next = std::move(ui_.front());
                ui_.pop_front();
            }
            run(next);
        }
    }
    // Runs UI continuations until no background work is left or queued and none waits.
    void run_until_idle() {
        for (;;) {
            std::function<void()> next;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return !ui_.empty() || unfinished_ == 0; });
                if (ui_.empty()) return;
                next = std::move(ui_.front());
                ui_.pop_front();
            }
            run(next);
        }
    }
    std::chrono::steady_clock::duration longest{};

  private:
    void run(const std::function<void()>& next) {
        const auto start = std::chrono::steady_clock::now();
        next();
        longest = std::max(longest, std::chrono::steady_clock::now() - start);
    }
    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++idle_workers_;
            work_ready_.wait(lock, [&] { return stopping_ || !work_.empty(); });
            --idle_workers_;
            if (work_.empty()) return;
            auto work = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            work();
            work = nullptr;
            lock.lock();
            --unfinished_;
            ready_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable work_ready_;
    std::deque<std::function<void()>> ui_;
    std::deque<std::function<void()>> work_;
    std::vector<std::thread> threads_;
    size_t idle_workers_ = 0;
    size_t unfinished_ = 0;
    bool stopping_ = false;
};

}  // namespace bench
