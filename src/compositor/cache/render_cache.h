#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "compositor/frame/shared_frame.h"
#include "hash/blake3.h"

namespace compositor::cache {

using Key = hash::Digest;

// A drawn frame and where it lies in its layer's own units: the top-left pixel corner at origin,
// scale frame pixels per layer unit.
template <class Frame>
struct Placed {
    Frame frame;
    double origin_x = 0;
    double origin_y = 0;
    double scale = 1;
};

using PlacedFrame = Placed<frame::SharedFrame>;

inline constexpr std::uint64_t kDefaultBudget = 1'073'741'824;  // 1 GiB

// The keys are digests already: their first eight bytes are a good table hash.
struct KeyHash {
    std::size_t operator()(const Key& key) const {
        std::uint64_t h;
        std::memcpy(&h, key.data(), sizeof h);
        return static_cast<std::size_t>(h);
    }
};

// Finished rasters by key within a byte budget; the least recently used entry goes first. Values
// are shared handles, so an entry pushed out stays valid for whoever still holds it. One owner
// uses a cache at a time; it takes no lock.
template <class Value>
class RenderCache {
  public:
    explicit RenderCache(std::uint64_t budget = kDefaultBudget) : budget_(budget) {}

    // A copy of the value (sharing its frame), refreshed as just used.
    std::optional<Value> get(const Key& key) {
        const std::uint64_t t = ++uses_;
        const auto it = entries_.find(key);
        if (it == entries_.end()) {
            return std::nullopt;
        }
        it->second.last_use = t;
        return it->second.value;
    }

    // Stores the value; one larger than the whole budget is released and nothing changes. Then
    // the least recently used entries leave until the total fits.
    void insert(const Key& key, Value value, std::uint64_t size) {
        if (size > budget_) {
            return;
        }
        const std::uint64_t t = ++uses_;
        auto [it, added] = entries_.try_emplace(key, Entry{std::move(value), size, t});
        if (!added) {
            total_ -= it->second.size;
            it->second = Entry{std::move(value), size, t};
        }
        total_ += size;
        fit_budget();
    }

    // A new budget; the least recently used entries leave until the rest fit it.
    void set_budget(std::uint64_t budget) {
        budget_ = budget;
        fit_budget();
    }

    void clear() {
        entries_.clear();
        total_ = 0;
    }

    bool contains(const Key& key) const { return entries_.contains(key); }
    std::size_t size() const { return entries_.size(); }
    std::uint64_t total() const { return total_; }
    std::uint64_t budget() const { return budget_; }

  private:
    struct Entry {
        Value value;
        std::uint64_t size = 0;
        std::uint64_t last_use = 0;
    };

    void fit_budget() {
        while (total_ > budget_) {
            auto oldest = entries_.begin();
            for (auto e = entries_.begin(); e != entries_.end(); ++e) {
                if (e->second.last_use < oldest->second.last_use) {
                    oldest = e;
                }
            }
            total_ -= oldest->second.size;
            entries_.erase(oldest);
        }
    }
    std::unordered_map<Key, Entry, KeyHash> entries_;
    std::uint64_t total_ = 0;
    std::uint64_t budget_;
    std::uint64_t uses_ = 0;
};

// The processor compositor's cache.
using FrameCache = RenderCache<PlacedFrame>;

// What a processor frame costs in a cache: four bytes a stored value.
std::uint64_t frame_bytes(const frame::LinearFrame& frame);

}  // namespace compositor::cache
