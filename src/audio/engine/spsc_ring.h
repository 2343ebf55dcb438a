#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <utility>

// A lock-free ring between exactly one producer thread and one consumer thread. Positions run
// from 0 to 2 x capacity - 1 so that a full ring and an empty one differ and every slot is usable.
// Each end caches the other end's position and re-reads it only when the cache says full (producer)
// or empty (consumer). The storage is freed by whichever end is released last.
namespace audio::engine {

template <class T>
class SpscRing {
    struct Shared {
        explicit Shared(size_t cap) : capacity(cap), cells(std::make_unique<T[]>(cap)) {}
        alignas(64) std::atomic<uint64_t> consumer{0};
        alignas(64) std::atomic<uint64_t> producer{0};
        alignas(64) std::atomic<uint8_t> released{0};
        const uint64_t capacity;
        // Not "slots": that word is a macro wherever Qt is included first.
        const std::unique_ptr<T[]> cells;

        uint64_t advance(uint64_t p, uint64_t n) const {
            p += n;
            return p >= 2 * capacity ? p - 2 * capacity : p;
        }
        uint64_t used(uint64_t producer_pos, uint64_t consumer_pos) const {
            return producer_pos >= consumer_pos ? producer_pos - consumer_pos
                                                : producer_pos + 2 * capacity - consumer_pos;
        }
        T& slot(uint64_t p) { return cells[p >= capacity ? p - capacity : p]; }
    };

    static void release(Shared*& shared) {
        if (shared == nullptr) return;
        if (shared->released.fetch_or(0x80, std::memory_order_acq_rel) & 0x80) delete shared;
        shared = nullptr;
    }

  public:
    class Producer {
      public:
        Producer() = default;
        Producer(Producer&& o) noexcept
            : shared_(std::exchange(o.shared_, nullptr)), position_(o.position_), cached_consumer_(o.cached_consumer_) {}
        Producer& operator=(Producer&& o) noexcept {
            if (this != &o) {
                release(shared_);
                shared_ = std::exchange(o.shared_, nullptr);
                position_ = o.position_;
                cached_consumer_ = o.cached_consumer_;
            }
            return *this;
        }
        ~Producer() { release(shared_); }

        size_t capacity() const { return shared_ ? shared_->capacity : 0; }

        // Moves the value in only when there is room; a refused value stays with the caller.
        bool try_push(T& value) {
            if (!has_room(1)) return false;
            shared_->slot(position_) = std::move(value);
            publish(1);
            return true;
        }

        // Writes n values made by value_at(i), all or nothing.
        template <class F>
        bool try_write_n(size_t n, F&& value_at) {
            if (!has_room(n)) return false;
            uint64_t p = position_;
            for (size_t i = 0; i < n; ++i) {
                shared_->slot(p) = value_at(i);
                p = shared_->advance(p, 1);
            }
            publish(n);
            return true;
        }

      private:
        friend class SpscRing;
        explicit Producer(Shared* shared) : shared_(shared) {}

        bool has_room(size_t n) {
            if (shared_ == nullptr || n > shared_->capacity) return false;
            if (shared_->capacity - shared_->used(position_, cached_consumer_) >= n) return true;
            cached_consumer_ = shared_->consumer.load(std::memory_order_acquire);
            return shared_->capacity - shared_->used(position_, cached_consumer_) >= n;
        }
        void publish(size_t n) {
            position_ = shared_->advance(position_, n);
            shared_->producer.store(position_, std::memory_order_release);
        }

        Shared* shared_ = nullptr;
        uint64_t position_ = 0;
        uint64_t cached_consumer_ = 0;
    };

    class Consumer {
      public:
        Consumer() = default;
        Consumer(Consumer&& o) noexcept
            : shared_(std::exchange(o.shared_, nullptr)), position_(o.position_), cached_producer_(o.cached_producer_) {}
        Consumer& operator=(Consumer&& o) noexcept {
            if (this != &o) {
                finish();
                shared_ = std::exchange(o.shared_, nullptr);
                position_ = o.position_;
                cached_producer_ = o.cached_producer_;
            }
            return *this;
        }
        ~Consumer() { finish(); }

        size_t capacity() const { return shared_ ? shared_->capacity : 0; }

        std::optional<T> try_pop() {
            if (readable_cached() == 0 && readable() == 0) return std::nullopt;
            std::optional<T> value(std::move(shared_->slot(position_)));
            shared_->slot(position_) = T{};
            publish(1);
            return value;
        }

        // As try_pop, into a value the caller keeps: the oldest value replaces `out`'s.
        bool try_pop_into(T& out) {
            if (readable_cached() == 0 && readable() == 0) return false;
            out = std::exchange(shared_->slot(position_), T{});
            publish(1);
            return true;
        }

        // Values present now (re-reads the producer's position).
        size_t readable() {
            if (shared_ == nullptr) return 0;
            cached_producer_ = shared_->producer.load(std::memory_order_acquire);
            return readable_cached();
        }

        // Copies up to out.size() values, oldest first, and frees their slots.
        size_t read(std::span<T> out) {
            size_t n = std::min(out.size(), readable_cached());
            if (n < out.size()) n = std::min(out.size(), readable());
            uint64_t p = position_;
            for (size_t i = 0; i < n; ++i) {
                out[i] = shared_->slot(p);
                p = shared_->advance(p, 1);
            }
            if (n > 0) publish(n);
            return n;
        }

        // Drops up to n of the oldest values.
        void skip(size_t n) {
            n = std::min(n, readable());
            if (n > 0) publish(n);
        }

      private:
        friend class SpscRing;
        explicit Consumer(Shared* shared) : shared_(shared) {}

        size_t readable_cached() const {
            return shared_ ? static_cast<size_t>(shared_->used(cached_producer_, position_)) : 0;
        }
        void publish(size_t n) {
            position_ = shared_->advance(position_, n);
            shared_->consumer.store(position_, std::memory_order_release);
        }
        void finish() {
            if (shared_ != nullptr) shared_->consumer.store(position_, std::memory_order_release);
            release(shared_);
        }

        Shared* shared_ = nullptr;
        uint64_t position_ = 0;
        uint64_t cached_producer_ = 0;
    };

    // A ring of `capacity` slots (at least 1) and its two ends.
    static std::pair<Producer, Consumer> make(size_t capacity) {
        auto* shared = new Shared(std::max<size_t>(capacity, 1));
        return {Producer(shared), Consumer(shared)};
    }
};

}  // namespace audio::engine
