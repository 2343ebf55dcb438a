#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "compositor/effects/effect_op.h"
#include "compositor/kernels/core/kernel_math.h"

namespace compositor::kernels::distort {

using core::EffectContext;
using core::LinearFrame;

void apply_twirl(const effects::TwirlSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_bulge(const effects::BulgeSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_mirror(const effects::MirrorSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_radial_blur(const effects::RadialBlurSettings& s, LinearFrame& picture, const EffectContext& ctx);

std::uint64_t wave_warp_margin(const effects::WaveWarpSettings& s, const EffectContext& ctx);
void apply_wave_warp(const effects::WaveWarpSettings& s, LinearFrame& picture, const EffectContext& ctx);
std::uint64_t turbulence_margin(const effects::TurbulenceSettings& s, const EffectContext& ctx);
void apply_turbulence(const effects::TurbulenceSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_offset(const effects::OffsetSettings& s, LinearFrame& picture, const EffectContext& ctx);
std::uint64_t motion_tile_margin(const effects::MotionTileSettings& s, const EffectContext& ctx);
void apply_motion_tile(const effects::MotionTileSettings& s, LinearFrame& picture, const EffectContext& ctx);

// From output pixel centres back to source positions: rows (a, b, c, opacity), (d, e, f, valid),
// (g, h, i, 0). A map that would fold the picture flat is all zeros.
using ProjectiveMap = std::array<std::array<float, 4>, 3>;

void project(LinearFrame& picture, const ProjectiveMap& map);
ProjectiveMap corner_pin_map(const std::array<effects::Point, 4>& corners, const EffectContext& ctx,
                             std::uint64_t picture_width, std::uint64_t picture_height);
ProjectiveMap transform_map(const effects::RepositionSettings& s, const EffectContext& ctx);

// A pin in picture pixels: rest x, rest y, current x, current y.
using PixelPin = std::array<float, 4>;
// Nothing when no pin has moved.
std::optional<std::vector<PixelPin>> puppet_pins_in_pixels(const std::vector<effects::PuppetPin>& pins,
                                                           const EffectContext& ctx);
std::array<float, 2> puppet_source(const std::vector<PixelPin>& pins, float x, float y);

void apply_corner_pin(const effects::CornerPinSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_reposition(const effects::RepositionSettings& s, LinearFrame& picture, const EffectContext& ctx);
void apply_puppet(const effects::PuppetSettings& s, LinearFrame& picture, const EffectContext& ctx);

}  // namespace compositor::kernels::distort
