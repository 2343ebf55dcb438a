#include "compositor/kernels/grade/grade.h"

#include <cmath>

#include "color-core/lut/cube_lut.h"
#include "raster-core/adjust/tone_table.h"

namespace compositor::kernels::grade {
namespace {

using core::clampf;
using core::Rgb;
using core::to_linear;
using core::to_srgb;

float encode_nonnegative(float v) { return to_srgb(std::fmax(v, 0.0f)); }

// Tone tables over the straight encoded colour of the whole picture, rows in parallel: encode,
// map, decode, alpha untouched. A pixel without alpha comes out black.
void through_tables(const raster_core::adjust::Lut& lut, LinearFrame& picture) {
    const std::uint64_t step = picture.channels;
    if (step < 4) return;
    const std::uint64_t w = picture.width;
    core::each_row(picture, [&](std::uint64_t, float* row) {
        for (std::uint64_t x = 0; x < w; ++x) {
            float* p = row + x * step;
            const float a = p[3];
            raster_core::adjust::Rgb c;
            for (int k = 0; k < 3; ++k) c[k] = a > 0 ? encode_nonnegative(p[k] / a) : 0.0f;
            lut.apply(c);
            for (int k = 0; k < 3; ++k) p[k] = to_linear(c[k]) * a;
        }
    });
}

// Runs change(pixel) for every pixel with alpha above 0, rows in parallel; the others are left.
template <typename Change>
void each_covered_pixel(LinearFrame& picture, const Change& change) {
    const std::uint64_t w = picture.width;
    core::each_row(picture, [&](std::uint64_t, float* row) {
        for (std::uint64_t x = 0; x < w; ++x) {
            float* p = row + x * 4;
            if (p[3] > 0) change(p);
        }
    });
}

}  // namespace

HueMatrix hue_matrix(float hue) {
    const float t = hue * 0.017453292f;
    const float cs = std::cos(t), sn = std::sin(t);
    return {{{0.2126f + 0.7874f * cs - 0.2126f * sn, 0.7152f - 0.7152f * cs - 0.7152f * sn,
              0.0722f - 0.0722f * cs + 0.9278f * sn},
             {0.2126f - 0.2126f * cs + 0.143f * sn, 0.7152f + 0.2848f * cs + 0.14f * sn,
              0.0722f - 0.0722f * cs - 0.283f * sn},
             {0.2126f - 0.2126f * cs - 0.7874f * sn, 0.7152f - 0.7152f * cs + 0.7152f * sn,
              0.0722f + 0.9278f * cs + 0.0722f * sn}}};
}

ColorCorrection color_correction(const effects::ColorCorrectSettings& s) {
    const float g = std::exp2(s.exposure);
    ColorCorrection out;
    out.gain = {g * (1.0f + s.temperature / 400.0f), g * (1.0f - s.tint / 400.0f), g * (1.0f - s.temperature / 400.0f)};
    out.contrast = s.contrast >= 0 ? 1.0f / (1.0f - 0.9f * s.contrast / 100.0f) : 1.0f + s.contrast / 100.0f;
    out.offset = s.brightness / 100.0f * 0.5f;
    out.saturation = 1.0f + s.saturation / 100.0f;
    out.exponent = 1.0f / s.gamma;
    out.rotate = s.hue != 0;
    out.hue = out.rotate ? hue_matrix(s.hue) : HueMatrix{};
    return out;
}

void apply_color_correct(const effects::ColorCorrectSettings& s, LinearFrame& picture) {
    const ColorCorrection cc = color_correction(s);
    const Rgb& gain = cc.gain;
    const float k = cc.contrast, o = cc.offset, sat = cc.saturation, e = cc.exponent;
    const bool rotate = cc.rotate;
    const HueMatrix& m = cc.hue;
    each_covered_pixel(picture, [&](float* p) {
        const float a = p[3];
        Rgb c;
        for (int i = 0; i < 3; ++i) {
            float v = encode_nonnegative(p[i] / a * gain[i]);
            v = std::fmax((v - 0.5f) * k + 0.5f + o, 0.0f);
            if (e != 1) v = std::pow(v, e);
            c[i] = v;
        }
        const float l = core::luma709(c[0], c[1], c[2]);
        for (float& v : c) v = l + (v - l) * sat;
        if (rotate) {
            const Rgb old = c;
            for (int r = 0; r < 3; ++r) c[r] = m[r][0] * old[0] + m[r][1] * old[1] + m[r][2] * old[2];
        }
        for (int i = 0; i < 3; ++i) p[i] = to_linear(std::fmax(c[i], 0.0f)) * a;
    });
}

raster_core::adjust::Lut levels_lut(const effects::LevelsSettings& s) {
    raster_core::adjust::Levels levels;
    levels.records.push_back({s.input_black, s.input_white, s.gamma, s.output_black, s.output_white});
    return raster_core::adjust::Lut::build(levels);
}

void apply_levels(const effects::LevelsSettings& s, LinearFrame& picture) { through_tables(levels_lut(s), picture); }

raster_core::adjust::Lut curves_lut(const effects::CurvesSettings& s) {
    const auto points = [](const effects::Curve& curve) {
        std::vector<raster_core::adjust::CurvePoint> out;
        out.reserve(curve.size());
        for (const effects::Point& p : curve) out.push_back({p[0], p[1]});
        return out;
    };
    const std::vector<raster_core::adjust::CurvePoint> identity{{0, 0}, {1, 1}};
    raster_core::adjust::Curves curves;
    curves.curves.push_back(points(s.master));
    for (const auto* channel : {&s.red, &s.green, &s.blue}) {
        curves.curves.push_back(*channel ? points(**channel) : identity);
    }
    return raster_core::adjust::Lut::build(curves);
}

void apply_curves(const effects::CurvesSettings& s, LinearFrame& picture) { through_tables(curves_lut(s), picture); }

void apply_lut(const effects::LutSettings& s, LinearFrame& picture) {
    if (!(s.amount > 0) || !s.table) return;
    const color_core::lut::CubeLut& table = *s.table;
    const float amount = s.amount;
    const bool perceptual = s.perceptual;
    each_covered_pixel(picture, [&](float* p) {
        const float a = p[3];
        Rgb c;
        for (int i = 0; i < 3; ++i) c[i] = perceptual ? encode_nonnegative(p[i] / a) : p[i] / a;
        const Rgb t = table.apply(c);
        for (int i = 0; i < 3; ++i) {
            const float v = c[i] + (t[i] - c[i]) * amount;
            p[i] = (perceptual ? to_linear(std::fmax(v, 0.0f)) : v) * a;
        }
    });
}

void apply_chroma_key(const effects::ChromaKeySettings& s, LinearFrame& picture) {
    const Rgb& key = s.key;
    const float ky = core::luma709(key[0], key[1], key[2]);
    const float kb = (key[2] - ky) / 1.8556f, kr = (key[0] - ky) / 1.5748f;
    const int dominant = key[2] > key[0] && key[2] > key[1] ? 2 : key[0] < key[1] ? 1 : 0;
    const float inner = s.tolerance * 0.4f;
    const float outer = s.tolerance * 0.4f + s.softness * 0.4f + 0.0001f;
    const float spill = s.spill;
    each_covered_pixel(picture, [&](float* p) {
        const float a = p[3];
        Rgb c;
        for (int i = 0; i < 3; ++i) c[i] = encode_nonnegative(p[i] / a);
        const float y = core::luma709(c[0], c[1], c[2]);
        const float b = (c[2] - y) / 1.8556f, r = (c[0] - y) / 1.5748f;
        const float d = std::sqrt((r - kr) * (r - kr) + (b - kb) * (b - kb));
        const float keep = core::step_smooth(inner, outer, d);
        if (spill > 0) {
            const float v = c[dominant];
            const float m = (c[(dominant + 1) % 3] + c[(dominant + 2) % 3]) * 0.5f;
            if (v > m) c[dominant] = m + (v - m) * (1.0f - spill);
        }
        const float na = a * keep;
        for (int i = 0; i < 3; ++i) p[i] = to_linear(c[i]) * na;
        p[3] = na;
    });
}

}  // namespace compositor::kernels::grade
