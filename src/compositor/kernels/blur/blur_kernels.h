/*
 * Declares the blur family of picture effects: an apply call changes the picture in place, while a
 * margin call only computes a whole pixel count from the same kind of settings and context.
 */
#pragma once

#include <cstdint>

#include "compositor/effects/effect_op.h"
#include "compositor/kernels/core/kernel_math.h"

namespace compositor::kernels::blur {

using core::EffectContext;
using core::LinearFrame;

// Works on the scaled radius and rounds up: 0.2 at scale 1 gives 1, from three times 0.2.
std::uint64_t blur_margin(const effects::BlurSettings& s, const EffectContext& ctx);
void apply_blur(const effects::BlurSettings& s, LinearFrame& picture, const EffectContext& ctx);

std::uint64_t directional_blur_margin(const effects::DirectionalBlurSettings& s, const EffectContext& ctx);
void apply_directional_blur(const effects::DirectionalBlurSettings& s, LinearFrame& picture,
                            const EffectContext& ctx);

// The one effect here without a margin call beside it.
void apply_sharpen(const effects::SharpenSettings& s, LinearFrame& picture, const EffectContext& ctx);

std::uint64_t box_blur_margin(const effects::BoxBlurSettings& s, const EffectContext& ctx);
void apply_box_blur(const effects::BoxBlurSettings& s, LinearFrame& picture, const EffectContext& ctx);

std::uint64_t glow_margin(const effects::GlowSettings& s, const EffectContext& ctx);
void apply_glow(const effects::GlowSettings& s, LinearFrame& picture, const EffectContext& ctx);

std::uint64_t drop_shadow_margin(const effects::DropShadowSettings& s, const EffectContext& ctx);
void apply_drop_shadow(const effects::DropShadowSettings& s, LinearFrame& picture, const EffectContext& ctx);

}  // namespace compositor::kernels::blur
