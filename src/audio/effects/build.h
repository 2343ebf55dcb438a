#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "audio/effects/effect_node.h"

namespace audio::effects {

// The node of one effect whose settings are normalised (normalise_effect), for a working rate and
// a node channel count of 1..8; `automated` when its settings will move while it runs.
std::unique_ptr<EffectNode> make_effect_node(const AudioEffect& effect, float rate, size_t channels,
                                             bool automated = false);

// One slot per rack entry, in order: settings normalised, the node built for the output rate and
// min(channels, 8) channels (0 counts as 1), automation times scaled by time_scale (numerator,
// denominator) with non-finite points dropped. Ranges are the session checks' to refuse.
std::vector<EffectSlot> build_effect_node(std::span<const RackEntry> rack, uint32_t sample_rate, size_t channels,
                                          std::pair<uint64_t, uint64_t> time_scale);

// The chain as build_effect_node made it, for the same rate and channels: the same lanes, switches
// and settings (with the live changes stored in them), each node built afresh, with no signal
// memory. A slot whose kind has no node keeps none.
std::vector<EffectSlot> rebuild_chain(std::span<const EffectSlot> chain, uint32_t sample_rate, size_t channels);

// The frames of delay of the enabled slots.
size_t chain_latency(std::span<const EffectSlot> chain);

}  // namespace audio::effects
