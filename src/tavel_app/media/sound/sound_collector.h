#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "tavel_app/media/sound/sound_file.h"

namespace tavel_app::media::sound {

uint64_t add_saturating(uint64_t a, uint64_t b);
uint64_t mul_saturating(uint64_t a, uint64_t b);

// The decoded channels of one file, filled block after block under the limits, with the count of
// damaged packets skipped on the way.
class SoundCollector {
  public:
    explicit SoundCollector(const SoundLimits& limits) : limits_(limits) {}

    // Admits a block of `channels` × `frames` samples at `rate`: the first block fixes the format
    // (checked against the limits), later ones must keep it; the running sample count must stay
    // within the limit. The caller then appends the block's samples to channel(c).
    std::expected<void, AudioError> store(uint32_t rate, uint64_t channels, uint64_t frames);
    std::vector<float>& channel(size_t c) { return channels_[c]; }

    // A damaged packet was skipped; Damaged "too many damaged packets" past either limit.
    std::expected<void, AudioError> damaged();
    // A packet decoded: the run of damaged packets is over.
    void decoded() { damaged_in_row_ = 0; }

    // The sound, with samples that are not finite made 0; Damaged "no audio could be decoded"
    // when nothing was stored.
    std::expected<AudioBuffer, AudioError> finish();

  private:
    const SoundLimits& limits_;
    std::vector<std::vector<float>> channels_;
    uint32_t sample_rate_ = 0;
    uint64_t total_samples_ = 0;
    uint32_t damaged_in_row_ = 0;
    uint32_t damaged_total_ = 0;
};

}  // namespace tavel_app::media::sound
