#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/audio_core/audio_buffer.h"

namespace tavel_app::media::cache {

using SharedSound = std::shared_ptr<const common::audio_core::AudioBuffer>;

// channels × frames × 4 bytes.
uint64_t sound_cost(const common::audio_core::AudioBuffer& sound);

// Decoded sounds by media id under a byte budget, the least recently used leaving first, and the
// ids whose sound could not be decoded. Not thread-safe: its owner locks it.
class AudioCache {
  public:
    static constexpr uint64_t kBudget = 2'147'483'648;

    explicit AudioCache(uint64_t budget = kBudget) : budget_(budget) {}

    bool failed(uint64_t media) const { return failed_.contains(media); }
    // Why the id's sound could not be decoded, when it could not.
    std::optional<std::string> failure(uint64_t media) const;
    // The sound, which becomes the most recently used.
    std::optional<SharedSound> get(uint64_t media);
    // Replaces what was known of the id by its sound, evicting the least recently used sounds
    // while the budget would be exceeded; a sound larger than the budget is kept alone.
    void store(uint64_t media, SharedSound sound);
    // Replaces what was known of the id by a failure mark with its reason.
    void store_failure(uint64_t media, std::string reason = {});
    // Forgets the id's sound and its failure mark.
    void remove(uint64_t media);

    std::vector<uint64_t> ids() const;
    uint64_t bytes() const { return bytes_; }
    uint64_t budget() const { return budget_; }

  private:
    struct Entry {
        SharedSound sound;
        uint64_t stamp = 0;
    };

    std::unordered_map<uint64_t, Entry> entries_;
    std::unordered_map<uint64_t, std::string> failed_;
    uint64_t budget_;
    uint64_t tick_ = 0;
    uint64_t bytes_ = 0;
};

}  // namespace tavel_app::media::cache
