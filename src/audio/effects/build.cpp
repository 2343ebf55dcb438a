/*
 * Turns a rack's entries into a chain of runnable slots, and can build such a chain again from its
 * own slots. Each effect is offered to the node factories in turn, and the first that knows its
 * kind supplies the node. Beside the node, a slot keeps the kind's index and the settings as
 * floats in parameter order. Rebuilding recreates the effect from those two alone, so the order in
 * which settings are stored must be the order apply_setting counts in.
 */
#include "audio/effects/build.h"

#include "audio/effects/biquad.h"
#include "audio/effects/node_base.h"
#include "audio/effects/settings.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace audio::effects {

std::unique_ptr<EffectNode> make_effect_node(const AudioEffect& effect, float rate, size_t channels,
                                             bool automated) {
    // A null result means the factory does not handle this kind, so the search goes on. Only the
    // kinds that no factory claims reach the visit below.
    if (auto node = make_basic_node(effect, rate, channels, automated))
        return node;
    if (auto node = make_dynamics_node(effect, rate)) return node;
    if (auto node = make_time_node(effect, rate, channels)) return node;
    return std::visit(
        [&](const auto& record) -> std::unique_ptr<EffectNode> {
            using K = std::decay_t<decltype(record)>;
            // Decided at compile time for each kind: a record that FilterDesign can hold becomes a
            // BiquadChain, and for the rest the slot is left without a node.
            if constexpr (std::is_constructible_v<FilterDesign, K>) {
                return std::make_unique<BiquadChain>(FilterDesign(record), rate);
            } else {
                return nullptr;
            }
        },
        effect);
}

std::vector<EffectSlot> build_effect_node(std::span<const RackEntry> rack, uint32_t sample_rate, size_t channels,
                                          std::pair<uint64_t, uint64_t> time_scale) {
    // A rate of 0 counts as 1, which keeps divisions by the rate finite.
    const float rate = sample_rate == 0 ? 1.0f : static_cast<float>(sample_rate);
    const size_t node_channels = channels == 0 ? 1 : std::min(channels, kMaxNodeChannels);
    std::vector<EffectSlot> chain;
    chain.reserve(rack.size());
    for (const RackEntry& entry : rack) {
        // Normalising works on a copy, so the caller's rack keeps its settings as given.
        AudioEffect effect = entry.effect;
        normalise_effect(effect);
        EffectSlot slot;
        slot.node = make_effect_node(effect, rate, node_channels, !entry.automation.empty());
        slot.enabled = entry.enabled;
        slot.kind = effect.index();
        std::visit(
            [&](auto& record) {
                for_each_setting(record, [&](size_t, const auto& value) {
                    using V = std::remove_cvref_t<decltype(value)>;
                    // An enum has no implicit conversion to float if it is scoped, so it goes
                    // through its underlying integer.
                    if constexpr (std::is_enum_v<V>)
                        slot.settings.push_back(static_cast<float>(static_cast<std::underlying_type_t<V>>(value)));
                    else
                        slot.settings.push_back(static_cast<float>(value));
                });
            },
            effect);
        for (const auto& [param, points] : entry.automation)
            slot.lanes.push_back({param, build_curve(time_scale.first, time_scale.second, points)});
        chain.push_back(std::move(slot));
    }
    return chain;
}

namespace {

// The effect of a kind with its settings in parameter order; each setting goes in by the live
// change's rule, which gives back exactly what the builder stored.
AudioEffect effect_of(size_t kind, std::span<const float> settings) {
    AudioEffect effect;
    // Turns the run-time kind into a compile-time index: the fold tries each alternative's index
    // and emplaces the one that matches. A kind beyond the last alternative matches none and
    // leaves the variant's default, its first alternative.
    [&]<size_t... I>(std::index_sequence<I...>) {
        ((I == kind ? (void)effect.emplace<I>() : void()), ...);
    }(std::make_index_sequence<std::variant_size_v<AudioEffect>>{});
    std::visit(
        [&](auto& record) {
            for (size_t i = 0; i < settings.size(); ++i) apply_setting(record, i, settings[i]);
        },
        effect);
    return effect;
}

}  // namespace

std::vector<EffectSlot> rebuild_chain(std::span<const EffectSlot> chain, uint32_t sample_rate, size_t channels) {
    const float rate = sample_rate == 0 ? 1.0f : static_cast<float>(sample_rate);
    const size_t node_channels = channels == 0 ? 1 : std::min(channels, kMaxNodeChannels);
    std::vector<EffectSlot> out;
    out.reserve(chain.size());
    for (const EffectSlot& slot : chain) {
        EffectSlot copy;
        copy.lanes = slot.lanes;
        copy.enabled = slot.enabled;
        copy.kind = slot.kind;
        copy.settings = slot.settings;
        // Slots have one lane per automated setting, so non-empty lanes give the same automated
        // flag as the first build.
        if (slot.node) copy.node = make_effect_node(effect_of(slot.kind, slot.settings), rate, node_channels, !slot.lanes.empty());
        out.push_back(std::move(copy));
    }
    return out;
}

size_t chain_latency(std::span<const EffectSlot> chain) {
    size_t total = 0;
    for (const EffectSlot& slot : chain)
        if (slot.enabled) total += slot.node->latency();
    return total;
}

}  // namespace audio::effects
