/*
 * Holds the allowed range of each effect setting, one constant table per effect kind, and hands
 * out a kind's table by its number. The templates in settings.h fetch a table through
 * setting_ranges() to clamp, check or apply values. The two functions at the end find which record
 * an AudioEffect holds and pass it to the template for that type.
 */
#include "audio/effects/settings.h"

#include <array>

namespace audio::effects {
namespace {

using R = SettingRange;
constexpr R kDb24{-24, 24};
constexpr R kUnit{0, 1};
constexpr R kSwitch{0, 1};

constexpr std::array<R, 1> kGain{{{-96, 24}}};
constexpr std::array<R, 1> kInvert{{kSwitch}};
constexpr std::array<R, 1> kRemoveDc{{{1, 40}}};
// A range's position is the parameter index, so a row must follow the order of the record's
// settings(): here index 1 is clamped to 10..2000.
constexpr std::array<R, 17> kEqualizer{{kSwitch, {10, 2000}, {20, 2000}, kDb24, {20, 20000}, kDb24,
                                        {0.1f, 30}, {20, 20000}, kDb24, {0.1f, 30}, {20, 20000}, kDb24,
                                        {0.1f, 30}, {500, 20000}, kDb24, kSwitch, {200, 24000}}};
constexpr std::array<R, 10> kGraphicEq{{kDb24, kDb24, kDb24, kDb24, kDb24, kDb24, kDb24, kDb24, kDb24, kDb24}};
constexpr std::array<R, 4> kFilter{{{0, 3}, {10, 24000}, {0.1f, 30}, kSwitch}};
constexpr std::array<R, 6> kCompressor{{{-80, 0}, {1, 50}, {0.1f, 500}, {1, 5000}, {0, 24}, kDb24}};
constexpr std::array<R, 3> kLimiter{{{-24, 0}, kDb24, {1, 2000}}};
constexpr std::array<R, 4> kGate{{{-96, 0}, {0.1f, 500}, {1, 5000}, {-96, 0}}};
constexpr std::array<R, 3> kDeEsser{{{2000, 16000}, {-60, 0}, {0, 24}}};
constexpr std::array<R, 3> kLeveler{{{-40, 0}, {0, 24}, {50, 5000}}};
constexpr std::array<R, 3> kHumRemoval{{{50, 60}, {1, 20}, {1, 200}}};
constexpr std::array<R, 6> kReverb{{kUnit, kUnit, {0, 200}, kUnit, kUnit, kUnit}};
constexpr std::array<R, 4> kEcho{{{1, 2000}, {0, 0.95f}, kUnit, kSwitch}};
constexpr std::array<R, 4> kChorus{{{0.01f, 10}, kUnit, {1, 6}, kUnit}};
constexpr std::array<R, 4> kFlanger{{{0.01f, 10}, kUnit, {-0.95f, 0.95f}, kUnit}};
constexpr std::array<R, 4> kPhaser{{{0.01f, 10}, {2, 12}, {0, 0.95f}, kUnit}};
constexpr std::array<R, 3> kDistortion{{{0, 40}, {200, 20000}, kUnit}};
constexpr std::array<R, 2> kChannelMixer{{{0, 4}, {0, 2}}};
constexpr std::array<R, 2> kPitchShift{{{-24, 24}, {-100, 100}}};

// The position is the number kind_number() finds, the index of the record in the AudioEffect
// variant. Both orders must change together, or a kind is held to another's ranges.
constexpr std::array<std::span<const R>, 20> kRanges{
    kGain,    kInvert,   kRemoveDc, kEqualizer, kGraphicEq, kFilter,  kCompressor,
    kLimiter, kGate,     kDeEsser,  kLeveler,   kHumRemoval, kReverb, kEcho,
    kChorus,  kFlanger,  kPhaser,   kDistortion, kChannelMixer, kPitchShift};

}  // namespace

// An unknown number gives an empty span, which makes apply_setting() refuse every index.
std::span<const SettingRange> setting_ranges(size_t kind) {
    return kind < kRanges.size() ? kRanges[kind] : std::span<const SettingRange>{};
}

void normalise_effect(AudioEffect& effect) {
    std::visit([](auto& record) { normalise_settings(record); }, effect);
}

bool effect_in_range(const AudioEffect& effect) {
    return std::visit([](const auto& record) { return settings_in_range(record); }, effect);
}

}  // namespace audio::effects
