#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "document/audio_effect.h"

// The ranges of the effect settings, and the three ways they are enforced: the session checks
// refuse a value outside them, the node builder clamps it, and a live change clamps and rounds it.
namespace audio::effects {

using document::AudioEffect;

struct SettingRange {
    float lo;
    float hi;
};

// The ranges of one kind's settings in parameter order (switches 0..1, enumerations by their
// values), by the kind's number.
std::span<const SettingRange> setting_ranges(size_t kind);

template <class K>
constexpr size_t kind_number() {
    return []<size_t... I>(std::index_sequence<I...>) {
        size_t n = 0;
        ((std::is_same_v<K, std::variant_alternative_t<I, AudioEffect>> ? (n = I) : 0), ...);
        return n;
    }(std::make_index_sequence<std::variant_size_v<AudioEffect>>{});
}

// Calls visit(index, setting&) for every setting of the record in parameter order.
template <class K, class Visit>
void for_each_setting(K& record, Visit&& visit) {
    auto fields = record.settings();
    [&]<size_t... I>(std::index_sequence<I...>) {
        (visit(I, std::get<I>(fields)), ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(fields)>>{});
}

// Moves every float setting of `shown` the share of the way to `target`'s (all the way from a share
// of 1); switches, counts and choices have no way between and take the target's at once.
template <class K>
void glide_settings(K& shown, const K& target, float share) {
    auto from = shown.settings();
    auto to = target.settings();
    [&]<size_t... I>(std::index_sequence<I...>) {
        (
            [&](auto& s, const auto& t) {
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(s)>, float>)
                    s = share >= 1.0f ? t : s + (t - s) * share;
                else
                    s = t;
            }(std::get<I>(from), std::get<I>(to)),
            ...);
    }(std::make_index_sequence<std::tuple_size_v<decltype(from)>>{});
}

// Renders frames start .. end - 1 in runs of at most `step` frames while a glide has `left` frames
// to go, calling `move(share)` before each run to bring the settings that share of the rest of the
// way (1 on the last run); the frames after the glide are rendered in one run.
template <class Move, class Render>
void render_gliding(size_t& left, size_t step, size_t start, size_t end, Move&& move, Render&& render) {
    while (left > 0 && start < end) {
        const size_t n = std::min({step, end - start, left});
        const float share = static_cast<float>(n) / static_cast<float>(left);
        left -= n;
        move(left == 0 ? 1.0f : share);
        render(start, start + n);
        start += n;
    }
    if (start < end) render(start, end);
}

// min(max(x, lo), hi): unlike std::clamp, defined for an empty range.
template <class T>
T limit(T x, T lo, T hi) {
    return std::min(std::max(x, lo), hi);
}

// The builder's rule: a float that is not finite takes the kind's default, any other float and
// every count is clamped to its range; switches and enumerations stay.
template <class K>
void normalise_settings(K& record) {
    const auto ranges = setting_ranges(kind_number<K>());
    std::array<float, 32> fallback{};
    K defaults{};
    for_each_setting(defaults, [&](size_t i, auto& value) {
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(value)>, float>) fallback[i] = value;
    });
    for_each_setting(record, [&](size_t i, auto& value) {
        using T = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_same_v<T, float>) {
            value = std::isfinite(value) ? limit(value, ranges[i].lo, ranges[i].hi) : fallback[i];
        } else if constexpr (std::is_same_v<T, uint32_t>) {
            value = limit(value, static_cast<uint32_t>(ranges[i].lo), static_cast<uint32_t>(ranges[i].hi));
        }
    });
}

// The session checks' rule: every float and count within its closed range (NaN fails).
template <class K>
bool settings_in_range(const K& record) {
    const auto ranges = setting_ranges(kind_number<K>());
    bool ok = true;
    K copy = record;
    for_each_setting(copy, [&](size_t i, auto& value) {
        using T = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_same_v<T, float> || std::is_same_v<T, uint32_t>) {
            const double v = static_cast<double>(value);
            if (!(v >= ranges[i].lo && v <= ranges[i].hi)) ok = false;
        }
    });
    return ok;
}

// A live change: false for an index past the last setting. A float is clamped (NaN ignored); a
// count or an enumeration is clamped and rounded, halves away from zero (NaN ignored); a switch is
// on from 0.5 (NaN turns it off).
template <class K>
bool apply_setting(K& record, size_t index, float value) {
    const auto ranges = setting_ranges(kind_number<K>());
    if (index >= ranges.size()) return false;
    const SettingRange range = ranges[index];
    for_each_setting(record, [&](size_t i, auto& field) {
        if (i != index) return;
        using T = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_same_v<T, bool>) {
            field = !std::isnan(value) && limit(value, range.lo, range.hi) >= 0.5f;
        } else if (std::isnan(value)) {
            return;
        } else if constexpr (std::is_same_v<T, float>) {
            field = limit(value, range.lo, range.hi);
        } else {
            field = static_cast<T>(static_cast<uint32_t>(std::round(limit(value, range.lo, range.hi))));
        }
    });
    return true;
}

// The builder's rule over any kind.
void normalise_effect(AudioEffect& effect);
// The session checks' rule over any kind.
bool effect_in_range(const AudioEffect& effect);

}  // namespace audio::effects
