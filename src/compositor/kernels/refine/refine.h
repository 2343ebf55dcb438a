/*
 * Declares effects that each rework a linear frame in place, with outline and choker also
 * reporting a margin computed from their settings and context alone.
 */
#pragma once

#include <cstdint>

#include "compositor/effects/effect_op.h"
#include "compositor/kernels/core/kernel_math.h"

namespace compositor::kernels::refine {

using core::EffectContext;
using core::LinearFrame;

// With a default context, a width of 1.5 gives a margin of 4.
std::uint64_t outline_margin(const effects::OutlineSettings& s, const EffectContext& ctx);
void apply_outline(const effects::OutlineSettings& s, LinearFrame& picture, const EffectContext& ctx);
// A margin only when growing.
std::uint64_t choker_margin(const effects::ChokerSettings& s, const EffectContext& ctx);
// Negative amounts grow the shape and positive ones shrink it; 0.4 rounds to 0 and changes
// nothing.
void apply_choker(const effects::ChokerSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_bevel(const effects::BevelSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_median(const effects::MedianSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_denoise(const effects::DenoiseSettings& s, LinearFrame& picture);

}  // namespace compositor::kernels::refine
