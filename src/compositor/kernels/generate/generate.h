#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "compositor/effects/effect_op.h"
#include "compositor/kernels/core/kernel_math.h"

namespace compositor::kernels::generate {

using core::EffectContext;
using core::LinearFrame;
using core::Rgb;

// Paint's numbers for one application, in pixels.
struct PaintRows {
    effects::PaintLook look = effects::PaintLook::Ramp;
    std::array<float, 2> origin{};     // the layer origin
    std::array<float, 4> box{};        // content box left, top, width, height (sides at least 1)
    std::array<float, 2> start{}, end{};  // ramp
    std::array<Rgb, 4> colors{};       // ramp from, to; four corners; checkers a, b
    bool radial = false;
    float cell = 1;                    // noise and checkers
    float contrast = 0, brightness = 0, evolution = 0;
    std::uint32_t octaves = 1, seed = 0;
};
PaintRows paint_look_rows(const effects::Paint& paint, const EffectContext& ctx, const LinearFrame& picture);
// The look's straight encoded colour at a pixel centre.
Rgb paint_color(const PaintRows& rows, float x, float y);
void apply_paint(const effects::Paint& paint, LinearFrame& picture, const EffectContext& ctx);

// The flare's light (before the colour) at a pixel centre; m is the box middle, diag its diagonal.
float lens_flare_light(float x, float y, std::array<float, 2> flare, std::array<float, 2> middle, float diag);
void apply_lens_flare(const effects::LensFlareSettings& s, LinearFrame& picture, const EffectContext& ctx);

// centre x, centre y, radius (pixels), 0, premultiplied colour.
using Particle = std::array<float, 8>;
// Oldest first, at most 2000.
std::vector<Particle> particle_list(const effects::ParticlesSettings& s, const EffectContext& ctx);
std::uint64_t particles_margin(const effects::ParticlesSettings& s, const EffectContext& ctx);
void apply_particles(const effects::ParticlesSettings& s, LinearFrame& picture, const EffectContext& ctx);

struct TimecodeLayout {
    float x0 = 0, y0 = 0;  // the box's corner, whole pixels
    float height = 4, char_width = 2.4f;
    effects::Rgba color{};
    std::array<std::uint8_t, 8> digits{};  // HH MM SS FF
};
TimecodeLayout timecode_layout(const effects::TimecodeSettings& s, const EffectContext& ctx);
// How much of the lit segments or colons covers the pixel centre.
float timecode_ink(const TimecodeLayout& layout, float x, float y);
void apply_timecode(const effects::TimecodeSettings& s, LinearFrame& picture, const EffectContext& ctx);

}  // namespace compositor::kernels::generate
