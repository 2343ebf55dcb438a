/*
 * Grades pictures whose colour is stored linear and multiplied by alpha: colour correction,
 * levels, curves, a lookup table and a chroma key. Each effect first turns its settings into
 * derived values or tables, then walks the picture by rows or chunks, divides out alpha, adjusts
 * the straight colour and multiplies alpha back in. The adjustments work on sRGB-encoded values,
 * except for the exposure and balance gains and a lookup table that is not perceptual. Where the
 * processor has AVX2, vector routines repeat the scalar arithmetic and hand leftover pixels, and
 * those their curve tables cannot serve, to the scalar code.
 */
#include "compositor/kernels/grade/grade.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

#include "color-core/lut/cube_lut.h"
#include "common/processor.h"
#include "compositor/kernels/core/table_lanes.h"
#include "raster-core/adjust/tone_table.h"

namespace compositor::kernels::grade {
namespace {

using core::clampf;
using core::Rgb;

// Lut::apply for the per-pixel loop: the tables read inline with Lut::get's operations, and a
// channel's table that is the identity (entry i exactly i / 4096) taken as the clamp it gives.
class ToneTables {
  public:
    // Chooses between reading the tables inline and calling Lut::apply. Inline reading needs a
    // master table, and kToneTableSize entries in it and in every channel table present, because
    // read indexes without a bounds check.
    explicit ToneTables(const raster_core::adjust::Lut& lut) : lut_(lut) {
        const auto usable = [](const raster_core::adjust::ToneTable& t) {
            return t.size() == raster_core::adjust::kToneTableSize;
        };
        inline_ = lut.master && usable(*lut.master);
        if (!inline_)
            return;
        master_ = lut.master->data();
        for (std::size_t k = 0; k < 3 && k < lut.channel_tables.size(); ++k) {
            const auto& table = lut.channel_tables[k];
            if (!table)
                continue;
            if (!usable(*table)) {
                // One table of another size sends all channels through Lut::apply. Pointers
                // already set do no harm, since inline_ is tested before they are used.
                inline_ = false;
                return;
            }
            channel_[k] = table->data();
            identity_[k] = true;
            // An exact comparison is right here: i / 4096 has no rounding error in a float, so a
            // true identity table matches bit for bit, and one altered entry clears the flag.
            for (std::size_t i = 0; i < table->size(); ++i)
                identity_[k] = identity_[k] && (*table)[i] == static_cast<float>(i) / 4096.0f;
        }
    }

    // Maps one pixel's three values in place: first the channel's own table, if there is one, then
    // the master table. The order matters, as the two curves do not commute in general.
    void apply(float* c) const {
        if (!inline_) {
            raster_core::adjust::Rgb v{c[0], c[1], c[2]};
            lut_.apply(v);
            for (int k = 0; k < 3; ++k)
                c[k] = v[k];
            return;
        }
        for (int k = 0; k < 3; ++k) {
            float v = c[k];
            if (identity_[k]) {
                // What the identity's reading gives: the clamp, with negative zero read as zero.
                if (!std::isnan(v))
                    v = std::clamp(v, 0.0f, 1.0f) + 0.0f;
            } else if (channel_[k]) {
                v = read(channel_[k], v);
            }
            c[k] = read(master_, v);
        }
    }

    // Whether every channel takes the same way to the master table (none has a table of its own,
    // or all three are the identity), so that map_values may take the values in any order.
    bool same_for_every_channel() const {
        // Lut::apply takes a whole colour, so the fallback cannot serve map_values, which sees
        // loose values without knowing their channel.
        if (!inline_) return false;
        const bool none = !channel_[0] && !channel_[1] && !channel_[2];
        // A mix, such as an identity for red and no table for green and blue, answers false and
        // goes through apply pixel by pixel.
        return none || (identity_[0] && identity_[1] && identity_[2]);
    }

    // apply of n values at once where same_for_every_channel holds: eight a step where the
    // processor has AVX2.
    void map_values(float* v, std::size_t n) const {
        // The vector part returns how many values it has done, a multiple of eight; the loop below
        // finishes the rest, or does them all without AVX2.
        std::size_t i = common::has_avx2() ? map_values_avx2(v, n) : 0;
        for (; i < n; ++i) {
            float c = v[i];
            // identity_[0] speaks for the three channels here, which holds only under the
            // precondition of same_for_every_channel.
            if (identity_[0] && !std::isnan(c)) c = std::clamp(c, 0.0f, 1.0f) + 0.0f;
            v[i] = read(master_, c);
        }
    }

  private:
    // The operations of read, lane by lane; std::clamp's order is kept where it meets a zero (the
    // second operand of max and min is the one returned for two equal values).
    [[gnu::target("avx2")]] std::size_t map_values_avx2(float* v, std::size_t n) const {
        const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            __m256 c = _mm256_loadu_ps(v + i);
            const __m256 nan = _mm256_cmp_ps(c, c, _CMP_UNORD_Q);
            if (identity_[0])
                c = _mm256_blendv_ps(_mm256_add_ps(_mm256_min_ps(one, _mm256_max_ps(zero, c)), zero), c, nan);
            const __m256 x = _mm256_mul_ps(_mm256_min_ps(one, _mm256_max_ps(zero, c)), _mm256_set1_ps(4096.0f));
            // An input of 1 gives x = 4096; holding the index at 4095 makes it read entries 4095
            // and 4096 with a weight of 1, so the second gather stays within the table.
            const __m256i at = _mm256_min_epi32(_mm256_cvttps_epi32(x), _mm256_set1_epi32(4095));
            const __m256 f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(at));
            const __m256 lo = _mm256_i32gather_ps(master_, at, 4);
            const __m256 hi = _mm256_i32gather_ps(master_ + 1, at, 4);
            const __m256 r = _mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), f));
            _mm256_storeu_ps(v + i, _mm256_blendv_ps(r, c, nan));
        }
        return i;
    }

    // Linear interpolation over 4096 steps: 0.3 gives x = 1228.8, so the result lies 0.8 of the
    // way from entry 1228 to entry 1229. NaN returns early, because converting it to an index
    // would be undefined.
    static float read(const float* table, float v) {
        if (std::isnan(v))
            return v;
        const float x = std::clamp(v, 0.0f, 1.0f) * 4096.0f;
        const std::size_t i = std::min(static_cast<std::size_t>(x), std::size_t{4095});
        return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
    }

    // Held by reference, and master_ and channel_ point into its tables, so the Lut must outlive
    // this object.
    const raster_core::adjust::Lut& lut_;
    bool inline_ = false;
    const float* master_ = nullptr;
    const float* channel_[3] = {};
    // Set only for a channel that has a table; a channel without one has a null channel_ entry and
    // false here.
    bool identity_[3] = {};
};

// Tone tables over the straight encoded colour of the whole picture, rows in parallel: encode,
// map, decode, alpha untouched. A pixel without alpha comes out black.
void through_tables(const raster_core::adjust::Lut& lut, LinearFrame& picture) {
    if (picture.channels != 4) return;
    const ToneTables tables(lut);
    const auto rejoin = [](float* p, const float* v, float) {
        // The tables leave alpha alone, so the pixel's own alpha serves to multiply the colour
        // back.
        const float a = p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = v[k] * a;
    };
    if (tables.same_for_every_channel()) {
        // The tables taken over a chunk's values at once, between the curves.
        const auto encode_and_map = [&tables](const float* in, float* out, std::size_t n) {
            // Mapping in the encoding step lets the values be taken as one flat run, whatever
            // channel they belong to. The per-pixel callback then has nothing left to do.
            core::to_srgb_n(in, out, n);
            tables.map_values(out, n);
        };
        const auto mapped = [](float*, const float*, std::uint64_t, std::uint64_t, float&) {};
        core::each_curved_chunk(picture, 4, encode_and_map, core::to_linear_n, core::gather_every_straight, mapped,
                                rejoin);
        return;
    }
    const auto map = [&tables](float* v, const float*, std::uint64_t, std::uint64_t, float&) { tables.apply(v); };
    core::each_curved_chunk(picture, 4, core::to_srgb_n, core::to_linear_n, core::gather_every_straight, map, rejoin);
}

}  // namespace

// Takes degrees; row r gives output channel r from the old red, green and blue. In each row the
// constant terms add up to 1 and the cosine and sine terms to 0, so greys keep their value at any
// angle. An angle of 0 gives the identity.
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
    // Exposure is in stops: +1 doubles the linear light, -1 halves it.
    const float g = std::exp2(s.exposure);
    ColorCorrection out;
    // Temperature moves red and blue in opposite directions and tint moves green against its sign:
    // temperature 100 gives red 1.25 and blue 0.75 times the exposure gain.
    out.gain = {g * (1.0f + s.temperature / 400.0f), g * (1.0f - s.tint / 400.0f), g * (1.0f - s.temperature / 400.0f)};
    // The slope around mid grey. Contrast 100 gives 1 / 0.1 = 10, the 0.9 keeping the divisor
    // above zero; contrast -50 gives 0.5, and -100 gives 0, which flattens everything to mid grey.
    out.contrast = s.contrast >= 0 ? 1.0f / (1.0f - 0.9f * s.contrast / 100.0f) : 1.0f + s.contrast / 100.0f;
    out.offset = s.brightness / 100.0f * 0.5f;
    out.saturation = 1.0f + s.saturation / 100.0f;
    out.exponent = 1.0f / s.gamma;
    out.rotate = s.hue != 0;
    // Without rotation the matrix holds no usable values, so readers must test rotate first.
    out.hue = out.rotate ? hue_matrix(s.hue) : HueMatrix{};
    return out;
}

// The scalar form, which correct_row_avx2 also falls back on. Gain acts on linear light; contrast,
// brightness, gamma, saturation and hue then act on encoded values, in that order. A change to any
// operation here has to be made in the vector form too, or results would depend on the processor
// and on a pixel's place in the row.
void correct_row(const ColorCorrection& cc, float* row, std::uint64_t width) {
    const Rgb& gain = cc.gain;
    const float k = cc.contrast, o = cc.offset, sat = cc.saturation, e = cc.exponent;
    const HueMatrix& m = cc.hue;
    for (std::uint64_t x = 0; x < width; ++x) {
        float* p = row + x * 4;
        const float a = p[3];
        // Written as a negation so that a NaN alpha is skipped along with zero and negative ones;
        // the division below needs a positive alpha.
        if (!(a > 0)) continue;
        const float over = 1.0f / a;
        Rgb c;
        for (int i = 0; i < 3; ++i) {
            float v = core::to_srgb_fast(core::maxf(p[i] * over * gain[i], 0.0f));
            // Contrast pivots on 0.5, then brightness shifts the result. The floor at 0 has to
            // come before the power, as a negative base with a fractional exponent gives NaN.
            // There is no upper limit, so highlights above 1 survive.
            v = core::maxf((v - 0.5f) * k + 0.5f + o, 0.0f);
            if (e != 1) v = std::pow(v, e);
            c[i] = v;
        }
        const float l = core::luma709(c[0], c[1], c[2]);
        // Moves each channel away from or toward the luma: a factor of 0 leaves grey, 1 changes
        // nothing, and above 1 a channel may fall below 0, which the floor before decoding
        // catches.
        for (float& v : c) v = l + (v - l) * sat;
        if (cc.rotate) {
            // The copy is needed because each output row reads all three old channels, and c is
            // overwritten as the loop goes.
            const Rgb old = c;
            for (int r = 0; r < 3; ++r) c[r] = m[r][0] * old[0] + m[r][1] * old[1] + m[r][2] * old[2];
        }
        for (int i = 0; i < 3; ++i) p[i] = core::to_linear_fast(core::maxf(c[i], 0.0f)) * a;
    }
}

namespace {

// Four vectors of two pixels each into four vectors of one channel each, for eight pixels; applied
// twice it gives the pixels back.
[[gnu::target("avx2"), gnu::always_inline]] inline void transpose(__m256& a, __m256& b, __m256& c, __m256& d) {
    // The pixels of a channel come out in the order 0, 2, 4, 6, 1, 3, 5, 7. That is harmless,
    // since the lanes are worked on independently and the second call restores their places.
    const __m256 t0 = _mm256_unpacklo_ps(a, b), t1 = _mm256_unpackhi_ps(a, b);
    const __m256 t2 = _mm256_unpacklo_ps(c, d), t3 = _mm256_unpackhi_ps(c, d);
    a = _mm256_shuffle_ps(t0, t2, 0x44);
    b = _mm256_shuffle_ps(t0, t2, 0xEE);
    c = _mm256_shuffle_ps(t1, t3, 0x44);
    d = _mm256_shuffle_ps(t1, t3, 0xEE);
}

}  // namespace

// Eight pixels a step, one vector a channel; eight pixels with a value the tables do not hold go
// through correct_row, whose operations these repeat in the same order. The gamma's power is taken
// for 64 pixels at once, between a pass that reads their values and one that writes them.
[[gnu::target("avx2")]] void correct_row_avx2(const ColorCorrection& cc, const core::PowerRow& power,
                                              float* row, std::uint64_t width) {
    const core::PowerTable& encode = core::PowerTable::srgb_encode();
    const core::PowerTable& decode = core::PowerTable::srgb_decode();
    const __m256 zero = _mm256_setzero_ps(), half = _mm256_set1_ps(0.5f);
    const __m256 k = _mm256_set1_ps(cc.contrast), o = _mm256_set1_ps(cc.offset), sat = _mm256_set1_ps(cc.saturation);
    const HueMatrix& m = cc.hue;
    constexpr std::uint64_t kGroups = 8;
    // Each group's eight pixels, transposed: one vector a channel.
    const auto load = [](const float* p, __m256 (&v)[4]) __attribute__((always_inline, target("avx2"))) {
        for (int i = 0; i < 4; ++i)
            v[i] = _mm256_loadu_ps(p + 8 * i);
        transpose(v[0], v[1], v[2], v[3]);
    };
    // Group g starts at 24 * g, with eight reds, eight greens and eight blues. The groups lie
    // without gaps so that the power can run over all of them as one array.
    alignas(32) float values[kGroups * 24];  // each group's three channels of eight
    // Per group, -1 means no pixel has alpha, 0 means the first pass succeeded, and any other
    // value marks the lanes the encoding table could not serve.
    int missed_first[kGroups];
    std::uint64_t x = 0;
    while (x + 8 <= width) {
        // For a row of 100 pixels the passes take 8 groups, then 4, which covers 96; the last 4
        // pixels go to correct_row at the end.
        const std::uint64_t groups = std::min(kGroups, (width - x) / 8);
        for (std::uint64_t g = 0; g < groups; ++g) {
            __m256 v[4];
            load(row + (x + 8 * g) * 4, v);
            const __m256 a = v[3];
            // An ordered comparison, false for NaN, so it picks the same pixels as the scalar test
            // on alpha.
            const __m256 covered = _mm256_cmp_ps(a, zero, _CMP_GT_OQ);
            if (_mm256_testz_ps(covered, covered)) {
                missed_first[g] = -1;  // nothing to do
                // The power runs over this group's slots as well, so they need defined values.
                for (int i = 0; i < 3; ++i)
                    _mm256_store_ps(values + 24 * g + 8 * i, zero);
                continue;
            }
            // Lanes with zero alpha divide by zero here; the covered mask drops what comes of
            // them.
            const __m256 over = _mm256_div_ps(_mm256_set1_ps(1.0f), a);
            __m256 missed = zero;
            for (int i = 0; i < 3; ++i) {
                // to_srgb_fast(max(p · (1 / a) · gain, 0)), then contrast and brightness
                const __m256 t =
                    _mm256_max_ps(_mm256_mul_ps(_mm256_mul_ps(v[i], over), _mm256_set1_ps(cc.gain[i])), zero);
                __m256 outside;
                const __m256 curved =
                    _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(1.055f), core::table_at(encode, t, outside)),
                                  _mm256_set1_ps(0.055f));
                const __m256 straight_part = _mm256_cmp_ps(t, _mm256_set1_ps(0.0031308f), _CMP_LE_OQ);
                // On the straight part of the sRGB curve the table's value goes unused, so a miss
                // there does not count.
                missed = _mm256_or_ps(missed, _mm256_andnot_ps(straight_part, outside));
                const __m256 e = _mm256_blendv_ps(curved, _mm256_mul_ps(_mm256_set1_ps(12.92f), t), straight_part);
                const __m256 c =
                    _mm256_max_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(e, half), k), half), o), zero);
                // Pixels without alpha keep their values: 0 costs the power least.
                _mm256_store_ps(values + 24 * g + 8 * i, _mm256_and_ps(c, covered));
            }
            missed_first[g] = _mm256_movemask_ps(_mm256_and_ps(missed, covered));
        }
        // The gamma's power with std::pow's bits, as correct_row takes it.
        if (cc.exponent != 1) power(values, values, groups * 24);
        for (std::uint64_t g = 0; g < groups; ++g) {
            if (missed_first[g] < 0) continue;
            float* p = row + (x + 8 * g) * 4;
            if (missed_first[g] != 0) {
                // The first pass writes to values and leaves the row untouched, so correct_row
                // still starts from the original pixels and nothing is corrected twice.
                correct_row(cc, p, 8);
                continue;
            }
            __m256 v[4];
            // Reloaded because the first pass kept only the colours; alpha and the original values
            // of uncovered pixels are needed again.
            load(p, v);
            const __m256 a = v[3];
            const __m256 covered = _mm256_cmp_ps(a, zero, _CMP_GT_OQ);
            __m256 c[3];
            for (int i = 0; i < 3; ++i)
                c[i] = _mm256_load_ps(values + 24 * g + 8 * i);
            const __m256 l = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), c[0]),
                                                         _mm256_mul_ps(_mm256_set1_ps(0.7152f), c[1])),
                                           _mm256_mul_ps(_mm256_set1_ps(0.0722f), c[2]));
            for (__m256& e : c) e = _mm256_add_ps(l, _mm256_mul_ps(_mm256_sub_ps(e, l), sat));
            if (cc.rotate) {
                const __m256 old[3] = {c[0], c[1], c[2]};
                for (int r = 0; r < 3; ++r) {
                    c[r] = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(m[r][0]), old[0]),
                                                       _mm256_mul_ps(_mm256_set1_ps(m[r][1]), old[1])),
                                         _mm256_mul_ps(_mm256_set1_ps(m[r][2]), old[2]));
                }
            }
            __m256 missed = zero;
            for (int i = 0; i < 3; ++i) {
                // to_linear_fast(max(c, 0)) · a
                const __m256 e = _mm256_max_ps(c[i], zero);
                const __m256 t =
                    _mm256_mul_ps(_mm256_add_ps(e, _mm256_set1_ps(0.055f)), _mm256_set1_ps(1.0f / 1.055f));
                __m256 outside;
                // The decoding exponent 2.4 is split: t squared here, and the remaining power from
                // the table.
                const __m256 curve = _mm256_mul_ps(_mm256_mul_ps(t, t), core::table_at(decode, t, outside));
                const __m256 low = _mm256_cmp_ps(e, _mm256_set1_ps(0.04045f), _CMP_LE_OQ);
                missed = _mm256_or_ps(missed, _mm256_andnot_ps(low, outside));
                const __m256 lin =
                    _mm256_mul_ps(_mm256_blendv_ps(curve, _mm256_div_ps(e, _mm256_set1_ps(12.92f)), low), a);
                // Pixels without alpha keep the stored colour, as correct_row leaves them.
                v[i] = _mm256_blendv_ps(v[i], lin, covered);
            }
            // Tests whether a covered lane missed the decoding table. This has to come before the
            // store below, because correct_row needs the eight pixels as they were.
            if (!_mm256_testz_ps(missed, covered)) {
                correct_row(cc, p, 8);
                continue;
            }
            transpose(v[0], v[1], v[2], v[3]);
            for (int i = 0; i < 4; ++i) _mm256_storeu_ps(p + 8 * i, v[i]);
        }
        x += 8 * groups;
    }
    // Takes the last 0 to 7 pixels, or the whole of a row narrower than eight.
    correct_row(cc, row + x * 4, width - x);
}

void apply_color_correct(const effects::ColorCorrectSettings& s, LinearFrame& picture) {
    if (picture.channels != 4) return;
    const ColorCorrection cc = color_correction(s);
    const std::uint64_t w = picture.width;
    // Decided at run time: correct_row_avx2 is compiled for AVX2 and would fault on a processor
    // without it.
    if (!common::has_avx2()) {
        core::each_row(picture, [&](std::uint64_t, float* row) { correct_row(cc, row, w); });
        return;
    }
    // Built once, as it depends only on the exponent, and shared by the rows.
    const core::PowerRow power(cc.exponent);
    core::each_row(picture, [&](std::uint64_t, float* row) { correct_row_avx2(cc, power, row, w); });
}

raster_core::adjust::Lut levels_lut(const effects::LevelsSettings& s) {
    raster_core::adjust::Levels levels;
    // The record is filled by position, so this order has to follow the fields of the record type.
    levels.records.push_back({s.input_black, s.input_white, s.gamma, s.output_black, s.output_white});
    return raster_core::adjust::Lut::build(levels);
}

// The temporary Lut lives until through_tables returns, which is as long as ToneTables refers to
// it.
void apply_levels(const effects::LevelsSettings& s, LinearFrame& picture) { through_tables(levels_lut(s), picture); }

// Hands over four curves in a fixed order: master, red, green, blue. A channel without a curve
// gets the straight line from (0, 0) to (1, 1) instead of being left out, so that the later ones
// keep their places.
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
    // An amount of zero, below zero or NaN, or a missing table, leaves the picture untouched.
    if (!(s.amount > 0) || !s.table) return;
    const color_core::lut::CubeLut& table = *s.table;
    const float amount = s.amount;
    const bool perceptual = s.perceptual;
    // Without the curves the walk's values are the straight linear colour itself.
    const core::CurveRow unchanged = [](const float*, float*, std::size_t) {};
    core::each_curved_chunk_at_once(
        picture, 4, perceptual ? core::to_srgb_n : unchanged, perceptual ? core::to_linear_n : unchanged,
        perceptual ? core::gather_covered_straight : core::gather_covered_divided,
        [&table, amount, perceptual](float* c, const std::uint32_t*, std::size_t n, const float*, std::uint64_t,
                                     std::uint64_t, float*) {
            // The table's colours for the whole chunk first, then the blends toward them in one
            // plain loop over the values.
            float looked[3 * core::kCurveChunk];
            table.apply_n(c, looked, n);
            for (std::size_t i = 0; i < 3 * n; ++i) {
                // At amount 0.5 a value of 0.2 that the table turns into 0.6 becomes 0.4.
                const float v = c[i] + (looked[i] - c[i]) * amount;
                // Perceptual values go on to the decoding curve and are held at 0 or above; linear
                // ones may stay negative.
                c[i] = perceptual ? core::maxf(v, 0.0f) : v;
            }
        },
        [](float* p, const float* v, float) {
            const float a = p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = v[i] * a;
        });
}

// Reduces the key to its two BT.709 colour differences, so that matching ignores brightness. The
// key is used as given, while key_colours receives sRGB-encoded picture colours, so both have to
// be in the same encoding.
ChromaKey chroma_key(const effects::ChromaKeySettings& s) {
    const Rgb& key = s.key;
    const float ky = core::luma709(key[0], key[1], key[2]);
    ChromaKey k;
    k.kb = (key[2] - ky) / 1.8556f;
    k.kr = (key[0] - ky) / 1.5748f;
    k.inner = s.tolerance * 0.4f;
    // The last term keeps the ramp from having no width when softness is 0. Tolerance 0.5 and
    // softness 0.25 give a ramp from 0.2 to about 0.3.
    k.outer = s.tolerance * 0.4f + s.softness * 0.4f + 0.0001f;
    k.spill = s.spill;
    // Blue has to exceed both others; otherwise green wins if it is above red, and red takes the
    // rest. A cyan key with equal green and blue thus counts as green, and a grey one as red.
    k.dominant = key[2] > key[0] && key[2] > key[1] ? 2 : key[0] < key[1] ? 1 : 0;
    return k;
}

// Multiplies alpha by 0 for colours close to the key, by 1 for those beyond the outer distance,
// and by a smooth ramp between. The colours are changed only by the spill step, which comes after
// the distance is taken.
void key_colours(const ChromaKey& k, float* colours, float* alpha, std::size_t n) {
    const int d = k.dominant;
    for (std::size_t i = 0; i < n; ++i) {
        float* c = colours + 3 * i;
        const float y = core::luma709(c[0], c[1], c[2]);
        const float b = (c[2] - y) / 1.8556f, r = (c[0] - y) / 1.5748f;
        const float distance = std::sqrt((r - k.kr) * (r - k.kr) + (b - k.kb) * (b - k.kb));
        const float keep = core::step_smooth(k.inner, k.outer, distance);
        if (k.spill > 0) {
            // Pulls the key's dominant channel toward the mean of the other two when it stands
            // above it: 0.9 against a mean of 0.3 becomes 0.6 at spill 0.5. This does not depend
            // on the distance, so colours that are kept get it too.
            const float v = c[d];
            const float m = (c[(d + 1) % 3] + c[(d + 2) % 3]) * 0.5f;
            if (v > m)
                c[d] = m + (v - m) * (1.0f - k.spill);
        }
        alpha[i] *= keep;
    }
}

// Eight colours a step, one vector a channel, key_colours' operations in its order; the colours
// left over go through key_colours.
[[gnu::target("avx2")]] void key_colours_avx2(const ChromaKey& k, float* colours, float* alpha, std::size_t n) {
    // Each channel of eight colours (24 values in three vectors) in one vector: blended so that
    // the channel has a value in each lane (the lanes marked take the second and the third vector),
    // then put in order.
    struct Unweave {
        std::array<std::int32_t, 8> second, third, order;
    };
    // The eight reds sit at values 0, 3, 6 and so on to 21, which are lanes 0, 3, 6 of the first
    // vector, 1, 4, 7 of the second and 2, 5 of the third. No lane occurs twice, so blending
    // gathers them in one vector, and order then sorts them by colour. Green and blue work the
    // same way.
    static constexpr auto kChannels = [] {
        constexpr std::uint8_t kMarks[3][2] = {{0b10010010, 0b00100100}, {0b00100100, 0b01001001},
                                               {0b01001001, 0b10010010}};
        std::array<Unweave, 3> out{{{{}, {}, {0, 3, 6, 1, 4, 7, 2, 5}},
                                    {{}, {}, {1, 4, 7, 2, 5, 0, 3, 6}},
                                    {{}, {}, {2, 5, 0, 3, 6, 1, 4, 7}}}};
        for (int j = 0; j < 3; ++j) {
            for (int lane = 0; lane < 8; ++lane) {
                // -1 sets the sign bit, the one bit of a lane that the blend looks at.
                out[j].second[lane] = (kMarks[j][0] >> lane) & 1 ? -1 : 0;
                out[j].third[lane] = (kMarks[j][1] >> lane) & 1 ? -1 : 0;
            }
        }
        return out;
    }();
    __m256 second[3], third[3];
    __m256i order[3];
    for (int j = 0; j < 3; ++j) {
        const Unweave& u = kChannels[j];
        second[j] = _mm256_loadu_ps(reinterpret_cast<const float*>(u.second.data()));
        third[j] = _mm256_loadu_ps(reinterpret_cast<const float*>(u.third.data()));
        order[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u.order.data()));
    }
    const __m256 kr = _mm256_set1_ps(k.kr), kb = _mm256_set1_ps(k.kb), lo = _mm256_set1_ps(k.inner);
    const __m256 hi = _mm256_set1_ps(k.outer), zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    // Where the outer limit is not above the inner one, the ramp's division has no usable divisor,
    // so a hard threshold at the inner distance takes its place.
    const bool step = k.outer <= k.inner;
    const int d = k.dominant;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        float* c = colours + 3 * i;
        const __m256 a = _mm256_loadu_ps(c), b = _mm256_loadu_ps(c + 8), e = _mm256_loadu_ps(c + 16);
        __m256 ch[3];
        for (int j = 0; j < 3; ++j)
            ch[j] = _mm256_permutevar8x32_ps(_mm256_blendv_ps(_mm256_blendv_ps(a, b, second[j]), e, third[j]),
                                             order[j]);
        const __m256 y = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.2126f), ch[0]),
                                                     _mm256_mul_ps(_mm256_set1_ps(0.7152f), ch[1])),
                                       _mm256_mul_ps(_mm256_set1_ps(0.0722f), ch[2]));
        const __m256 bd = _mm256_sub_ps(_mm256_div_ps(_mm256_sub_ps(ch[2], y), _mm256_set1_ps(1.8556f)), kb);
        const __m256 rd = _mm256_sub_ps(_mm256_div_ps(_mm256_sub_ps(ch[0], y), _mm256_set1_ps(1.5748f)), kr);
        const __m256 distance = _mm256_sqrt_ps(_mm256_add_ps(_mm256_mul_ps(rd, rd), _mm256_mul_ps(bd, bd)));
        __m256 keep;
        if (step) {
            keep = _mm256_and_ps(_mm256_cmp_ps(distance, lo, _CMP_GE_OQ), one);
        } else {
            // clampf as max and min: a not-a-number position gives 0, as maxf gives it.
            const __m256 t = _mm256_min_ps(
                _mm256_max_ps(_mm256_div_ps(_mm256_sub_ps(distance, lo), _mm256_sub_ps(hi, lo)), zero), one);
            // Smoothstep, t²(3 - 2t): halfway along the ramp gives 0.5, a quarter of the way about
            // 0.156.
            keep = _mm256_mul_ps(_mm256_mul_ps(t, t),
                                 _mm256_sub_ps(_mm256_set1_ps(3.0f), _mm256_mul_ps(_mm256_set1_ps(2.0f), t)));
        }
        _mm256_storeu_ps(alpha + i, _mm256_mul_ps(_mm256_loadu_ps(alpha + i), keep));
        if (k.spill > 0) {
            const __m256 v = ch[d];
            const __m256 m =
                _mm256_mul_ps(_mm256_add_ps(ch[(d + 1) % 3], ch[(d + 2) % 3]), _mm256_set1_ps(0.5f));
            const __m256 less =
                _mm256_add_ps(m, _mm256_mul_ps(_mm256_sub_ps(v, m), _mm256_set1_ps(1.0f - k.spill)));
            alignas(32) float out[8];
            _mm256_store_ps(out, _mm256_blendv_ps(v, less, _mm256_cmp_ps(v, m, _CMP_GT_OQ)));
            // The channel's values lie three apart in memory, so they are written one at a time;
            // the other two channels are unchanged and need no store.
            for (int j = 0; j < 8; ++j)
                c[3 * j + d] = out[j];
        }
    }
    key_colours(k, colours + 3 * i, alpha + i, n - i);
}

void apply_chroma_key(const effects::ChromaKeySettings& s, LinearFrame& picture) {
    const ChromaKey k = chroma_key(s);
    // Both routines share one signature, so the choice is made once per call and not for every
    // chunk.
    const auto key = common::has_avx2() ? &key_colours_avx2 : &key_colours;
    core::each_curved_chunk_at_once(
        picture, 4, core::to_srgb_n, core::to_linear_n, core::gather_covered_straight,
        [&k, key](float* c, const std::uint32_t* at, std::size_t n, const float* row, std::uint64_t x0,
                  std::uint64_t, float* alpha) {
            // The colours arrive packed, so at[i] is needed to find each one's pixel, counted from
            // the chunk's start x0, and with it the alpha that the key then scales.
            for (std::size_t i = 0; i < n; ++i)
                alpha[i] = row[(x0 + at[i]) * 4 + 3];
            key(k, c, alpha, n);
        },
        [](float* p, const float* c, float na) {
            // Colour is multiplied by the new alpha, not the old one, which keeps the pixel
            // premultiplied after keying.
            for (int i = 0; i < 3; ++i)
                p[i] = c[i] * na;
            p[3] = na;
        });
}

}  // namespace compositor::kernels::grade
