/*
 * Maps colours through a parsed look-up table on the CPU and flattens that table into floats for a
 * GPU pass. A colour is normalised by the domain, sent through the optional shaper by linear
 * interpolation, rescaled by the cube's input range, and blended from four corners of one cube
 * cell. The batch call runs an AVX2 copy of this path on groups of eight and gives the rest to the
 * single-colour call. Both paths must keep the same operations, order and tie rules, since their
 * results are meant to agree to the bit. The table is only read here.
 */
#include <immintrin.h>

#include <algorithm>
#include <cmath>

#include "color-core/lut/cube_lut.h"
#include "common/processor.h"

namespace color_core::lut {
namespace {

// The order of the tests sends not-a-number to 0, because both it and values below 0 fail the
// first compare. Negative zero passes through with its sign.
float clamp01(float v) {
    return v >= 0.0f ? (v <= 1.0f ? v : 1.0f) : 0.0f;
}

// The lower table index of a position p in 0..size − 1, so that index + 1 always exists.
std::size_t lower_index(float p, std::uint64_t size) {
    // At the top end the cap matters: with size 5 and p = 4, the index becomes 3 and the caller's
    // fraction 1, so the last point is reached through index + 1. The size must be at least 2, or
    // size − 2 wraps.
    const auto i = static_cast<std::size_t>(static_cast<std::int64_t>(p));  // p lies in 0..size − 1
    return std::min(i, static_cast<std::size_t>(size - 2));
}

// The AVX2 form of CubeLut::apply: eight colours a step with the same float operations in the same
// order, the branches on the fractions' order turned into compares and blends.
struct Planes {
    // One register per channel, red, green, blue; lane k of each belongs to colour k.
    __m256 c[3];
};

// Splits 24 interleaved floats into channels. Every third float is red, so the first blend gathers
// r0 r3 r6 r1 r4 r7 r2 r5 without moving lanes, and the permute then sorts them to r0 to r7. Green
// and blue do the same from shifted positions.
[[gnu::target("avx2")]] Planes load_colours(const float* p) {
    const __m256 a = _mm256_loadu_ps(p);
    const __m256 b = _mm256_loadu_ps(p + 8);
    const __m256 c = _mm256_loadu_ps(p + 16);
    const __m256 r = _mm256_blend_ps(_mm256_blend_ps(a, b, 0b10010010), c, 0b00100100);
    const __m256 g = _mm256_blend_ps(_mm256_blend_ps(a, b, 0b00100100), c, 0b01001001);
    const __m256 bl = _mm256_blend_ps(_mm256_blend_ps(a, b, 0b01001001), c, 0b10010010);
    return {{_mm256_permutevar8x32_ps(r, _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5)),
             _mm256_permutevar8x32_ps(g, _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6)),
             _mm256_permutevar8x32_ps(bl, _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7))}};
}

// The reverse of load_colours: each channel is first permuted to the lanes it takes in the
// interleaved output, then three blends with the same masks merge them. It writes exactly 24
// floats.
[[gnu::target("avx2")]] void store_colours(const Planes& v, float* p) {
    const __m256 r = _mm256_permutevar8x32_ps(v.c[0], _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
    const __m256 g = _mm256_permutevar8x32_ps(v.c[1], _mm256_setr_epi32(5, 0, 3, 6, 1, 4, 7, 2));
    const __m256 b = _mm256_permutevar8x32_ps(v.c[2], _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7));
    _mm256_storeu_ps(p, _mm256_blend_ps(_mm256_blend_ps(r, g, 0b10010010), b, 0b00100100));
    _mm256_storeu_ps(p + 8, _mm256_blend_ps(_mm256_blend_ps(r, g, 0b00100100), b, 0b01001001));
    _mm256_storeu_ps(p + 16, _mm256_blend_ps(_mm256_blend_ps(r, g, 0b01001001), b, 0b10010010));
}

// Lane by lane the same result as clamp01. Not-a-number fails the first compare and becomes 1,
// then the second mask clears it to 0, so both compares are needed in this order.
[[gnu::target("avx2")]] __m256 clamp01_8(__m256 v) {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 upper = _mm256_blendv_ps(one, v, _mm256_cmp_ps(v, one, _CMP_LE_OQ));
    return _mm256_and_ps(upper, _mm256_cmp_ps(v, _mm256_setzero_ps(), _CMP_GE_OQ));
}

// The lower indices of positions p and their fractions, as lower_index.
[[gnu::target("avx2")]] __m256i lower_index_8(__m256 p, std::uint64_t size, __m256& fraction) {
    // Truncation equals rounding down here because p is not negative. The signed 32-bit minimum is
    // enough for the table sizes in CubeLutData.
    const __m256i i = _mm256_min_epi32(_mm256_cvttps_epi32(p), _mm256_set1_epi32(static_cast<int>(size - 2)));
    fraction = _mm256_sub_ps(p, _mm256_cvtepi32_ps(i));
    return i;
}

// The blend works on bytes, so the mask must be all ones or all zeros across each 32-bit lane, as
// the float compares give it.
[[gnu::target("avx2")]] __m256i pick(__m256i if_false, __m256i if_true, __m256 mask) {
    return _mm256_blendv_epi8(if_false, if_true, _mm256_castps_si256(mask));
}

// Returns how many colours it did: all but the last n % 8.
[[gnu::target("avx2")]] std::size_t apply_eight_at_once(const CubeLutData& d, const float* rgb, float* out,
                                                         std::size_t n) {
    const std::size_t whole = n - n % 8;
    __m256 low[3];
    __m256 span[3];
    for (std::size_t c = 0; c < 3; ++c) {
        low[c] = _mm256_set1_ps(d.domain_min[c]);
        span[c] = _mm256_set1_ps(d.domain_max[c] - d.domain_min[c]);
    }
    const float* shaper = d.shaper ? reinterpret_cast<const float*>(d.shaper->data()) : nullptr;
    // With no shaper the size 0 wraps in this subtraction, but the value is then not used. The
    // same holds for cube_last without a cube.
    const __m256 shaper_last = _mm256_set1_ps(static_cast<float>(d.shaper_size - 1));
    const __m256 cube_low = _mm256_set1_ps(d.cube_input_range[0]);
    const __m256 cube_span = _mm256_set1_ps(d.cube_input_range[1] - d.cube_input_range[0]);
    const float* cube = d.cube ? reinterpret_cast<const float*>(d.cube->data()) : nullptr;
    const int size = static_cast<int>(d.cube_size);
    const __m256 cube_last = _mm256_set1_ps(static_cast<float>(d.cube_size - 1));
    // Steps between neighbouring points, in floats.
    const __m256i step_r = _mm256_set1_epi32(3);
    const __m256i step_g = _mm256_set1_epi32(3 * size);
    const __m256i step_b = _mm256_set1_epi32(3 * size * size);
    // From a cell's origin to its opposite corner: one step along all three axes. Even at N = 129
    // the largest offset, about 6.4 million floats, fits a 32-bit lane.
    const __m256i step_all = _mm256_set1_epi32(3 + 3 * size + 3 * size * size);
    const __m256 one = _mm256_set1_ps(1.0f);

    for (std::size_t k = 0; k < whole; k += 8) {
        // All 24 floats are read before any are written for this step, which is what lets out be
        // rgb itself.
        Planes t = load_colours(rgb + 3 * k);
        for (auto& v : t.c) {
            // An ordered compare of a value with itself fails only for not-a-number, so the mask
            // turns it into 0. This must come before the domain is applied: in a domain of −1 to 3
            // such a channel ends at 0.25, not at 0.
            v = _mm256_and_ps(v, _mm256_cmp_ps(v, v, _CMP_ORD_Q));
        }
        for (std::size_t c = 0; c < 3; ++c) {
            t.c[c] = clamp01_8(_mm256_div_ps(_mm256_sub_ps(t.c[c], low[c]), span[c]));
        }
        if (shaper) {
            Planes s;
            for (std::size_t c = 0; c < 3; ++c) {
                __m256 f;
                const __m256i i = lower_index_8(_mm256_mul_ps(t.c[c], shaper_last), d.shaper_size, f);
                const __m256i at = _mm256_mullo_epi32(i, step_r);
                const __m256 a = _mm256_i32gather_ps(shaper + c, at, 4);
                const __m256 b = _mm256_i32gather_ps(shaper + 3 + c, at, 4);
                // Multiply and add stay separate, as in apply; a fused form would round once
                // instead of twice and could change the last bit.
                s.c[c] = _mm256_add_ps(a, _mm256_mul_ps(_mm256_sub_ps(b, a), f));
            }
            // A shaper alone is the whole table, so its values go out unclamped.
            if (!cube) {
                store_colours(s, out + 3 * k);
                continue;
            }
            for (std::size_t c = 0; c < 3; ++c) {
                t.c[c] = clamp01_8(_mm256_div_ps(_mm256_sub_ps(s.c[c], cube_low), cube_span));
            }
        }
        __m256 f[3];
        __m256i i[3];
        for (std::size_t c = 0; c < 3; ++c) {
            i[c] = lower_index_8(_mm256_mul_ps(t.c[c], cube_last), d.cube_size, f[c]);
        }
        // Offsets count floats, not points, hence the factor 3 inside each step; adding c to the
        // base pointer selects the channel.
        const __m256i origin = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(i[2], step_b), _mm256_mullo_epi32(i[1], step_g)),
            _mm256_mullo_epi32(i[0], step_r));
        const __m256 fr = f[0];
        const __m256 fg = f[1];
        const __m256 fb = f[2];
        // The branches of apply as masks: the outer test, then the inner ones of each side.
        const __m256 r_over_g = _mm256_cmp_ps(fr, fg, _CMP_GT_OQ);
        // On the side where red exceeds green this asks green > blue, on the other side blue >
        // green. Strict compares send ties to the same branch as in apply.
        const __m256 inner_first =
            _mm256_blendv_ps(_mm256_cmp_ps(fb, fg, _CMP_GT_OQ), _mm256_cmp_ps(fg, fb, _CMP_GT_OQ), r_over_g);
        const __m256 inner_second =
            _mm256_blendv_ps(_mm256_cmp_ps(fb, fr, _CMP_GT_OQ), _mm256_cmp_ps(fr, fb, _CMP_GT_OQ), r_over_g);
        // The largest, middle and smallest fraction as the chosen branch orders them.
        const __m256 p = _mm256_blendv_ps(fb, fr, inner_second);
        const __m256 q = _mm256_blendv_ps(fg, fb, inner_first);
        const __m256 largest = _mm256_blendv_ps(q, p, r_over_g);
        const __m256 smallest = _mm256_blendv_ps(p, q, r_over_g);
        const __m256 middle = _mm256_blendv_ps(_mm256_blendv_ps(fr, fb, inner_second), fg, inner_first);
        // These picks use the same masks as p and q, so each step belongs to the axis whose
        // fraction was chosen. Change them together.
        const __m256i p_step = pick(step_b, step_r, inner_second);
        const __m256i q_step = pick(step_g, step_b, inner_first);
        const __m256i first_at = _mm256_add_epi32(origin, pick(q_step, p_step, r_over_g));
        const __m256i far_at = _mm256_add_epi32(origin, step_all);
        // The second corner has moved along the two axes of larger fraction, which is the far
        // corner minus the step of the smallest.
        const __m256i second_at = _mm256_sub_epi32(far_at, pick(p_step, q_step, r_over_g));
        const __m256 w0 = _mm256_sub_ps(one, largest);
        const __m256 w1 = _mm256_sub_ps(largest, middle);
        const __m256 w2 = _mm256_sub_ps(middle, smallest);
        const __m256 w3 = smallest;
        Planes o;
        for (std::size_t c = 0; c < 3; ++c) {
            const __m256 sum = _mm256_add_ps(_mm256_mul_ps(w0, _mm256_i32gather_ps(cube + c, origin, 4)),
                                             _mm256_mul_ps(w1, _mm256_i32gather_ps(cube + c, first_at, 4)));
            o.c[c] = _mm256_add_ps(
                _mm256_add_ps(sum, _mm256_mul_ps(w2, _mm256_i32gather_ps(cube + c, second_at, 4))),
                _mm256_mul_ps(w3, _mm256_i32gather_ps(cube + c, far_at, 4)));
        }
        store_colours(o, out + 3 * k);
    }
    return whole;
}

}  // namespace

void CubeLut::apply_n(const float* rgb, float* out, std::size_t n) const {
    // Without AVX2 k starts at 0 and the loop below does everything; with it, only the last n % 8
    // colours remain.
    std::size_t k = common::has_avx2() ? apply_eight_at_once(*data_, rgb, out, n) : 0;
    for (; k < n; ++k) {
        const Rgb v = apply({rgb[3 * k], rgb[3 * k + 1], rgb[3 * k + 2]});
        std::copy_n(v.data(), 3, out + 3 * k);
    }
}

Rgb CubeLut::apply(const Rgb& color) const {
    const CubeLutData& d = *data_;
    Rgb t;
    for (std::size_t c = 0; c < 3; ++c) {
        const float x = std::isnan(color[c]) ? 0.0f : color[c];
        // Infinities survive the division and are clamped to an end. In a domain of −1 to 3 the
        // value 1 becomes 0.5.
        t[c] = clamp01((x - d.domain_min[c]) / (d.domain_max[c] - d.domain_min[c]));
    }
    // Without a shaper the normalised colour enters the cube directly, and cube_input_range plays
    // no part.
    Rgb u = t;
    if (d.shaper) {
        const std::vector<Rgb>& shaper = *d.shaper;
        const float last = static_cast<float>(d.shaper_size - 1);
        Rgb s;
        for (std::size_t c = 0; c < 3; ++c) {
            const float p = t[c] * last;
            const std::size_t i = lower_index(p, d.shaper_size);
            const float f = p - static_cast<float>(i);
            // For channel values 0, 0.25, 1 and t = 0.25: p = 0.5, i = 0, f = 0.5, giving 0.125.
            s[c] = shaper[i][c] + (shaper[i + 1][c] - shaper[i][c]) * f;
        }
        if (!d.cube) {
            return s;
        }
        const float low = d.cube_input_range[0];
        const float high = d.cube_input_range[1];
        for (std::size_t c = 0; c < 3; ++c) {
            u[c] = clamp01((s[c] - low) / (high - low));
        }
    }

    const std::vector<Rgb>& cube = *d.cube;
    const std::uint64_t n = d.cube_size;
    const float last = static_cast<float>(n - 1);
    std::array<std::size_t, 3> i;
    std::array<float, 3> f;
    for (std::size_t c = 0; c < 3; ++c) {
        const float p = u[c] * last;
        i[c] = lower_index(p, n);
        f[c] = p - static_cast<float>(i[c]);
    }
    // Offsets are 0 or 1, and lower_index leaves room for the 1. With n = 5 and i = (1, 2, 3),
    // at(0, 0, 0) is point (3 × 5 + 2) × 5 + 1 = 86.
    const auto at = [&](std::size_t dr, std::size_t dg, std::size_t db) -> const Rgb& {
        return cube[((i[2] + db) * n + (i[1] + dg)) * n + (i[0] + dr)];
    };
    const float fr = f[0];
    const float fg = f[1];
    const float fb = f[2];
    // The tetrahedron of the unit cell that holds the point, picked by the order of the fractions.
    const Rgb& c000 = at(0, 0, 0);
    const Rgb& c111 = at(1, 1, 1);
    // c1 is one step from the origin along the axis of the largest fraction, c2 a further step
    // along the middle one. The weights are 1 − largest, largest − middle, middle − smallest and
    // smallest, so before rounding they add up to 1.
    const Rgb* c1;
    const Rgb* c2;
    float w0, w1, w2, w3;
    if (fr > fg) {
        if (fg > fb) {
            c1 = &at(1, 0, 0), c2 = &at(1, 1, 0);
            w0 = 1.0f - fr, w1 = fr - fg, w2 = fg - fb, w3 = fb;
        } else if (fr > fb) {
            c1 = &at(1, 0, 0), c2 = &at(1, 0, 1);
            w0 = 1.0f - fr, w1 = fr - fb, w2 = fb - fg, w3 = fg;
        } else {
            c1 = &at(0, 0, 1), c2 = &at(1, 0, 1);
            w0 = 1.0f - fb, w1 = fb - fr, w2 = fr - fg, w3 = fg;
        }
    } else if (fb > fg) {
        c1 = &at(0, 0, 1), c2 = &at(0, 1, 1);
        w0 = 1.0f - fb, w1 = fb - fg, w2 = fg - fr, w3 = fr;
    } else if (fb > fr) {
        // Fractions (0.2, 0.6, 0.4) land here with weights 0.4, 0.2, 0.2 and 0.2.
        c1 = &at(0, 1, 0), c2 = &at(0, 1, 1);
        w0 = 1.0f - fg, w1 = fg - fb, w2 = fb - fr, w3 = fr;
    } else {
        c1 = &at(0, 1, 0), c2 = &at(1, 1, 0);
        w0 = 1.0f - fg, w1 = fg - fr, w2 = fr - fb, w3 = fb;
    }
    Rgb out;
    for (std::size_t c = 0; c < 3; ++c) {
        // The sum runs left to right as in the batch form; float addition depends on the order.
        out[c] = w0 * c000[c] + w1 * (*c1)[c] + w2 * (*c2)[c] + w3 * c111[c];
    }
    return out;
}

std::vector<float> CubeLut::to_gpu_table() const {
    const CubeLutData& d = *data_;
    const std::size_t shaper_points = d.shaper ? d.shaper->size() : 0;
    const std::size_t cube_points = d.cube ? d.cube->size() : 0;
    std::vector<float> table;
    table.reserve(16 + 3 * (shaper_points + cube_points));
    // A point count or size of 0 tells the reader that this table is absent. The single 0 after
    // the minimum puts the maximum at entry 8, so each starts on a multiple of four floats.
    table = {static_cast<float>(shaper_points),
             static_cast<float>(d.cube ? d.cube_size : 0),
             d.cube_input_range[0],
             d.cube_input_range[1],
             d.domain_min[0],
             d.domain_min[1],
             d.domain_min[2],
             0.0f,
             d.domain_max[0],
             d.domain_max[1],
             d.domain_max[2],
             0.0f,
             0.0f,
             0.0f,
             0.0f,
             0.0f};
    // The cube points begin at entry 16 + 3 × shaper points, so the shaper must come first.
    for (const auto* list : {d.shaper ? &*d.shaper : nullptr, d.cube ? &*d.cube : nullptr}) {
        if (list) {
            for (const Rgb& p : *list) {
                table.insert(table.end(), p.begin(), p.end());
            }
        }
    }
    return table;
}

}  // namespace color_core::lut
