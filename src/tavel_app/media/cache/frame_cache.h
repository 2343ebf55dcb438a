#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavel_app::media::cache {

// Which picture of which file at which size: the width the caller asked for and the frame index
// at the media's rate. Ordered field by field.
struct FrameKey {
    uint64_t media = 0;
    uint32_t size = 0;
    int64_t frame = 0;

    friend auto operator<=>(const FrameKey&, const FrameKey&) = default;
};

struct FrameKeyHash {
    size_t operator()(const FrameKey& key) const {
        size_t h = std::hash<uint64_t>()(key.media);
        h = h * 1'000'003 ^ std::hash<uint32_t>()(key.size);
        return h * 1'000'003 ^ std::hash<int64_t>()(key.frame);
    }
};

// A least-recently-used cache bounded by the byte cost its caller gives each value. Not
// thread-safe: its owner locks it. Values leaving the cache are handed back so the owner decides
// where they are dropped.
template <typename Value, typename Key = FrameKey, typename Hash = FrameKeyHash>
class FrameCache {
  public:
    struct Removed {
        Value value;
        uint64_t cost = 0;
        uint64_t stamp = 0;
    };

    explicit FrameCache(uint64_t capacity) : capacity_(capacity) {}

    // A copy of the value, which becomes the most recently used.
    std::optional<Value> get(const Key& key) {
        ++tick_;
        auto found = entries_.find(key);
        if (found == entries_.end()) {
            return std::nullopt;
        }
        order_.erase({found->second.stamp, key});
        found->second.stamp = tick_;
        order_.insert({tick_, key});
        return found->second.value;
    }

    // Stores the value under the key, evicting the least recently used entries until it fits.
    // A value that costs more than the capacity is not stored. Returns the values that left,
    // the one replaced under the same key included.
    std::vector<Value> insert(const Key& key, Value value, uint64_t cost) {
        ++tick_;
        std::vector<Value> left;
        if (auto removed = remove(key)) {
            left.push_back(std::move(removed->value));
        }
        if (capacity_ < cost) {
            return left;
        }
        evict_until(capacity_ - cost, left);
        used_ += cost;
        order_.insert({tick_, key});
        entries_.emplace(key, Entry{std::move(value), cost, tick_});
        return left;
    }

    // A new capacity; the least recently used entries leave until the rest fit. Returns them.
    std::vector<Value> set_capacity(uint64_t capacity) {
        capacity_ = capacity;
        std::vector<Value> left;
        evict_until(capacity_, left);
        return left;
    }

    // Takes an entry out with its cost and stamp; the recency order and the bytes used follow.
    std::optional<Removed> remove(const Key& key) {
        auto found = entries_.find(key);
        if (found == entries_.end()) {
            return std::nullopt;
        }
        Removed out{std::move(found->second.value), found->second.cost, found->second.stamp};
        order_.erase({out.stamp, key});
        used_ -= out.cost;
        entries_.erase(found);
        return out;
    }

    // Takes out every entry whose key matches; returns their values.
    template <typename Predicate>
    std::vector<Value> remove_where(Predicate matches) {
        std::vector<Value> left;
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (matches(it->first)) {
                order_.erase({it->second.stamp, it->first});
                used_ -= it->second.cost;
                left.push_back(std::move(it->second.value));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        return left;
    }

    // Empties the cache; the tick goes on.
    void clear() {
        entries_.clear();
        order_.clear();
        used_ = 0;
    }

    bool contains(const Key& key) const { return entries_.contains(key); }
    size_t size() const { return entries_.size(); }
    uint64_t capacity() const { return capacity_; }
    uint64_t used() const { return used_; }
    uint64_t tick() const { return tick_; }
    // Keys from the least to the most recently used.
    std::vector<Key> keys_by_recency() const {
        std::vector<Key> keys;
        keys.reserve(order_.size());
        for (const auto& [stamp, key] : order_) {
            keys.push_back(key);
        }
        return keys;
    }

  private:
    // The least recently used entries leave, into `left`, until what stays costs `limit` at most.
    void evict_until(uint64_t limit, std::vector<Value>& left) {
        while (used_ > limit && !order_.empty()) {
            auto oldest = order_.begin();
            auto entry = entries_.find(oldest->second);
            used_ -= entry->second.cost;
            left.push_back(std::move(entry->second.value));
            entries_.erase(entry);
            order_.erase(oldest);
        }
    }

    struct Entry {
        Value value;
        uint64_t cost = 0;
        uint64_t stamp = 0;
    };

    std::unordered_map<Key, Entry, Hash> entries_;
    std::set<std::pair<uint64_t, Key>> order_;
    uint64_t capacity_ = 0;
    uint64_t used_ = 0;
    uint64_t tick_ = 0;
};

}  // namespace tavel_app::media::cache
