/*
 * Declares the kernels that restyle a picture. Each apply function reads its settings and rewrites
 * the LinearFrame in place, returning nothing, so a caller that still needs the input must copy it
 * first.
 */
#pragma once

#include "compositor/effects/effect_op.h"
#include "compositor/kernels/core/kernel_math.h"

namespace compositor::kernels::stylize {

using core::EffectContext;
using core::LinearFrame;
using core::Rgb;

// The colour of a hue at full saturation and value, for colorize.
Rgb hue_rgb(float hue);

void apply_posterize(const effects::PosterizeSettings& s, LinearFrame& picture);
void apply_black_white(const effects::BlackWhiteSettings& s, LinearFrame& picture);
void apply_sepia(const effects::SepiaSettings& s, LinearFrame& picture);
void apply_invert(const effects::InvertSettings& s, LinearFrame& picture);
void apply_colorize(const effects::ColorizeSettings& s, LinearFrame& picture);
void apply_luma_key(const effects::LumaKeySettings& s, LinearFrame& picture);
void apply_noise(const effects::NoiseSettings& s, LinearFrame& picture);
// The context is needed because the falloff follows the content box, which can be smaller than the
// picture and sit at an offset inside it.
void apply_vignette(const effects::VignetteSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_tone(const effects::ToneSettings& s, LinearFrame& picture);
void apply_tone_map(const effects::ToneMapSettings& s, LinearFrame& picture);
void apply_photo_filter(const effects::PhotoFilterSettings& s, LinearFrame& picture);

}  // namespace compositor::kernels::stylize
