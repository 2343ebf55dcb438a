/*
 * Keeps sounds and failure marks in two tables, and an id is in one of them at most, because store
 * and store_failure both start with remove. The running byte total rises in store and falls in
 * remove, and a counter gives each stored or fetched sound its stamp.
 */
#include "tavel_app/media/cache/audio_cache.h"

#include <algorithm>

namespace tavel_app::media::cache {

uint64_t sound_cost(const common::audio_core::AudioBuffer& sound) {
    return uint64_t{sound.channel_count()} * sound.frames() * 4;
}

std::optional<SharedSound> AudioCache::get(uint64_t media) {
    if (failed_.contains(media)) {
        return std::nullopt;
    }
    ++tick_;
    auto found = entries_.find(media);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    found->second.stamp = tick_;
    return found->second.sound;
}

void AudioCache::store(uint64_t media, SharedSound sound) {
    // The old sound's cost must leave the total first, or a replaced sound would still count
    // towards the budget.
    remove(media);
    const uint64_t cost = sound_cost(*sound);
    // The emptiness test ends the loop for a sound costlier than the whole budget.
    while (bytes_ + cost > budget_ && !entries_.empty()) {
        auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
            return a.second.stamp < b.second.stamp;
        });
        remove(oldest->first);
    }
    ++tick_;
    bytes_ += cost;
    entries_[media] = Entry{std::move(sound), tick_};
}

void AudioCache::store_failure(uint64_t media, std::string reason) {
    remove(media);
    failed_.insert_or_assign(media, std::move(reason));
}

std::optional<std::string> AudioCache::failure(uint64_t media) const {
    auto found = failed_.find(media);
    if (found == failed_.end()) {
        return std::nullopt;
    }
    return found->second;
}

void AudioCache::remove(uint64_t media) {
    failed_.erase(media);
    auto found = entries_.find(media);
    if (found != entries_.end()) {
        // Must come before the erase, which may free the sound being measured.
        bytes_ -= sound_cost(*found->second.sound);
        entries_.erase(found);
    }
}

std::vector<uint64_t> AudioCache::ids() const {
    std::vector<uint64_t> out;
    out.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) {
        out.push_back(id);
    }
    return out;
}

}  // namespace tavel_app::media::cache
