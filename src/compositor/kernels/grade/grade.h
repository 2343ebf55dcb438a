#pragma once

#include <array>
#include <cstdint>

#include "compositor/effects/effect_op.h"
#include "compositor/kernels/core/kernel_math.h"
#include "raster-core/adjust/tone_table.h"

namespace compositor::kernels::grade {

using core::LinearFrame;
using core::Rgb;

// The hue rotation of colour correct: rows give the new red, green and blue from the old ones.
using HueMatrix = std::array<std::array<float, 3>, 3>;
HueMatrix hue_matrix(float hue_degrees);

// The tone tables levels and curves map straight encoded colour through.
raster_core::adjust::Lut levels_lut(const effects::LevelsSettings& s);
raster_core::adjust::Lut curves_lut(const effects::CurvesSettings& s);

// What colour correct derives from its settings: per-channel gains, contrast factor, brightness
// offset, saturation factor, gamma exponent and the hue rotation when there is one.
struct ColorCorrection {
    Rgb gain;
    float contrast, offset, saturation, exponent;
    bool rotate;
    HueMatrix hue;
};
ColorCorrection color_correction(const effects::ColorCorrectSettings& s);

void apply_color_correct(const effects::ColorCorrectSettings& s, LinearFrame& picture);
// One row of colour correct, pixels without alpha left as they are. The AVX2 form gives the same
// bits, the gamma's power from `power` (a PowerRow of cc.exponent); only to be called when
// `common::has_avx2()`.
void correct_row(const ColorCorrection& cc, float* row, std::uint64_t width);
void correct_row_avx2(const ColorCorrection& cc, const core::PowerRow& power, float* row,
                      std::uint64_t width);
// On the calling thread: the tone tables are built once for the whole picture.
void apply_levels(const effects::LevelsSettings& s, LinearFrame& picture);
void apply_lut(const effects::LutSettings& s, LinearFrame& picture);
void apply_chroma_key(const effects::ChromaKeySettings& s, LinearFrame& picture);
// What the chroma key derives from its settings: the key's two colour differences, the distances
// where keeping starts and is whole, the spill taken out and the key's dominant channel.
struct ChromaKey {
    float kb, kr, inner, outer, spill;
    int dominant;
};
ChromaKey chroma_key(const effects::ChromaKeySettings& s);
// The key over n straight encoded colours (three floats each) and their alphas: each colour's
// spill taken out and its alpha scaled by how much of it is kept. The AVX2 form gives the same
// bits; only to be called when `common::has_avx2()`.
void key_colours(const ChromaKey& k, float* colours, float* alpha, std::size_t n);
void key_colours_avx2(const ChromaKey& k, float* colours, float* alpha, std::size_t n);
// On the calling thread, like levels.
void apply_curves(const effects::CurvesSettings& s, LinearFrame& picture);

}  // namespace compositor::kernels::grade
