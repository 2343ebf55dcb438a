#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "document/media_item.h"
#include "document/sequence.h"
#include "document/shared.h"
#include "document/time/frame_rate.h"
#include "document/time/rational.h"
#include "tavel_app/media/cache/media_cache.h"

// The steps the editor walks when it re-synchronises a tab with its cache. Each step's next()
// answers the next element or nothing. Id tables are anything with contains(id).
namespace tavel_app::media::cache {

// Over media ids: each that is in neither table and whose path the cache knows, with its path.
template <typename Ids, typename First, typename Second>
class UnlistedMediaPaths {
  public:
    UnlistedMediaPaths(const MediaCache& cache, const Ids& ids, const First& first, const Second& second)
        : cache_(cache), it_(std::begin(ids)), end_(std::end(ids)), first_(first), second_(second) {}

    std::optional<std::pair<uint64_t, std::filesystem::path>> next() {
        while (it_ != end_) {
            const uint64_t id = *it_++;
            if (first_.contains(id) || second_.contains(id)) {
                continue;
            }
            if (auto path = cache_.path_of(id)) {
                return std::pair{id, std::move(*path)};
            }
        }
        return std::nullopt;
    }

  private:
    const MediaCache& cache_;
    decltype(std::begin(std::declval<const Ids&>())) it_;
    decltype(std::end(std::declval<const Ids&>())) end_;
    const First& first_;
    const Second& second_;
};

struct PosterCandidate {
    uint64_t id = 0;
    // min(duration × 0.1, 1) seconds.
    double time = 0.0;
    std::optional<document::time::FrameRate> rate;
    bool operator==(const PosterCandidate&) const = default;
};

// Over the project's media items in list order: each that is not sound only and whose id is in
// neither table nor in the list of ids.
template <typename First, typename Second>
class PosterCandidates {
  public:
    PosterCandidates(const std::vector<document::Shared<document::MediaItem>>& items, const First& first,
                     const Second& second, const std::vector<uint64_t>& excluded)
        : items_(items), first_(first), second_(second), excluded_(excluded) {}

    std::optional<PosterCandidate> next() {
        while (at_ < items_.size()) {
            const document::MediaItem& item = *items_[at_++];
            if (item.kind == document::MediaKind::audio || first_.contains(item.id) ||
                second_.contains(item.id) ||
                std::find(excluded_.begin(), excluded_.end(), item.id) != excluded_.end()) {
                continue;
            }
            return PosterCandidate{item.id, std::min(item.duration.to_seconds() * 0.1, 1.0), item.rate};
        }
        return std::nullopt;
    }

  private:
    const std::vector<document::Shared<document::MediaItem>>& items_;
    const First& first_;
    const Second& second_;
    const std::vector<uint64_t>& excluded_;
    size_t at_ = 0;
};

// Over the keys of a table: each absent from the set (all of them when the set is empty).
template <typename Keys, typename Set>
class IdsNotIn {
  public:
    IdsNotIn(const Keys& keys, const Set& set) : it_(std::begin(keys)), end_(std::end(keys)), set_(set) {}

    std::optional<uint64_t> next() {
        while (it_ != end_) {
            const uint64_t id = key_of(*it_++);
            if (!set_.contains(id)) {
                return id;
            }
        }
        return std::nullopt;
    }

  private:
    static uint64_t key_of(uint64_t id) { return id; }
    template <typename Pair>
    static uint64_t key_of(const Pair& pair) {
        return pair.first;
    }

    decltype(std::begin(std::declval<const Keys&>())) it_;
    decltype(std::end(std::declval<const Keys&>())) end_;
    const Set& set_;
};

// Over a sequence's markers: a copy of each whose time is before `from` or at or after `to`.
class MarkersOutsideRange {
  public:
    MarkersOutsideRange(const std::vector<document::Shared<document::Marker>>& markers,
                        document::time::Rational from, document::time::Rational to)
        : markers_(markers), from_(from), to_(to) {}

    std::optional<document::Marker> next() {
        while (at_ < markers_.size()) {
            const document::Marker& marker = *markers_[at_++];
            if (marker.time < from_ || marker.time >= to_) {
                return marker;
            }
        }
        return std::nullopt;
    }

  private:
    const std::vector<document::Shared<document::Marker>>& markers_;
    document::time::Rational from_;
    document::time::Rational to_;
    size_t at_ = 0;
};

}  // namespace tavel_app::media::cache
