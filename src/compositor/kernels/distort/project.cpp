/*
 * Distorts a picture by walking its output pixels and looking up where each one comes from, so
 * each map here runs from output back to source. Corner pin and reposition both build a forward
 * 3x3 matrix, invert it, and hand the result to project, which samples the old picture and applies
 * opacity. The puppet has no matrix: each pixel's source comes from a weighted rigid fit to the
 * pins. Both paths work eight pixels at a time and read through bilinear_samples. The eight-lane
 * puppet and puppet_source must keep the same arithmetic in the same order, because their results
 * have to agree bit for bit.
 */
#include <cmath>

#include "common/processor.h"
#include "compositor/kernels/distort/distort.h"
#include "compositor/kernels/distort/resample.h"

namespace compositor::kernels::distort {
namespace {

using M3 = std::array<std::array<double, 3>, 3>;

// The product applies b first and a second, so multiply(square, to_unit) takes a pixel into the
// unit square and then onto the pinned corners.
M3 multiply(const M3& a, const M3& b) {
    M3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

// The inverse as a map, or the all-zero map when the matrix folds the picture flat.
ProjectiveMap inverse_map(const M3& m, float opacity) {
    // These three cofactors serve twice: they expand the determinant along the first row, and
    // divided by it they form the first column of the inverse.
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    // A scale of 0 gives a determinant of 0 and ends here. The zero in map[1][3] is what project
    // reads as "clear the picture".
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return ProjectiveMap{};
    const M3 inv{{{c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
                  {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
                  {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det}}};
    // The inverse is worked out in double and narrowed to float only at the end. The fourth column
    // is not part of the matrix: row 0 carries the opacity and row 1 the mark that the map is
    // usable.
    ProjectiveMap map{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) map[i][j] = static_cast<float>(inv[i][j]);
    map[0][3] = opacity;
    map[1][3] = 1;
    return map;
}

// puppet_source of eight neighbouring pixels of a row at once, with the same operations in the same
// order lane by lane: each pin's squared distance is its row's part (p[3] - y)² plus its
// column's part (p[2] - x)², both worked out once.
using Lanes8 = float __attribute__((vector_size(32)));

// Needs pins.size() * 8 floats in weights, and a column_part whose rows reach at least x0 + 8.
// There must be at least one pin, or the divisions by wsum would be by zero.
[[gnu::always_inline]] inline void puppet_sources8(const std::vector<PixelPin>& pins, const float* row_part,
                                                   const float* column_part, std::size_t columns, std::size_t x0,
                                                   float* weights, Lanes8& sx, Lanes8& sy) {
    Lanes8 x;
    for (int i = 0; i < 8; ++i)
        x[i] = static_cast<float>(x0 + static_cast<std::size_t>(i)) + 0.5f;
    Lanes8 wsum{}, pcx{}, pcy{}, qcx{}, qcy{};
    for (std::size_t k = 0; k < pins.size(); ++k) {
        Lanes8 d;
        __builtin_memcpy(&d, column_part + k * columns + x0, sizeof d);
        // The 0.001 keeps the weight finite on top of a pin: about 1000 there, and about 1 at a
        // distance of one pixel. The row part is added first, as in puppet_source, since another
        // order could round differently.
        const Lanes8 w = 1.0f / ((row_part[k] + d) + 0.001f);
        __builtin_memcpy(weights + k * 8, &w, sizeof w);
        wsum += w;
        pcx += w * pins[k][0];
        pcy += w * pins[k][1];
        qcx += w * pins[k][2];
        qcy += w * pins[k][3];
    }
    pcx /= wsum;
    pcy /= wsum;
    qcx /= wsum;
    qcy /= wsum;
    // With a the offset from the weighted centre of the moved pins and b the offset from that of
    // the original pins, re sums their dot products and im their cross products. Scaled to length
    // 1, (re, im) is the cosine and sine of the turn that best carries a onto b. For a = (1, 0)
    // and b = (0, 1) it is (0, 1), a quarter turn.
    Lanes8 re{}, im{};
    for (std::size_t k = 0; k < pins.size(); ++k) {
        const Lanes8 ax = pins[k][2] - qcx, ay = pins[k][3] - qcy;
        const Lanes8 bx = pins[k][0] - pcx, by = pins[k][1] - pcy;
        Lanes8 w;
        __builtin_memcpy(&w, weights + k * 8, sizeof w);
        re += w * (ax * bx + ay * by);
        im += w * (ax * by - ay * bx);
    }
    const Lanes8 square = re * re + im * im;
    Lanes8 len;
    for (int i = 0; i < 8; ++i)
        len[i] = std::sqrt(square[i]);
    // With one pin both offsets are zero and there is no direction to turn to, so the turn falls
    // back to none and the pin only shifts the picture. The divisions run in every lane, and the
    // selection drops the results of those with no length.
    const auto some = len > 1e-9f;
    const Lanes8 cs = some ? re / len : Lanes8{} + 1.0f, sn = some ? im / len : Lanes8{};
    const Lanes8 dx = x - qcx, dy = row_part[pins.size()] - qcy;
    sx = pcx + cs * dx - sn * dy;
    sy = pcy + sn * dx + cs * dy;
}

// One row of the puppet: row_part holds each pin's (p[3] - y)² and then y, column_part each
// pin's (p[2] - x)² for `columns` columns, a multiple of eight.
[[gnu::always_inline]] inline void puppet_row_of(const std::vector<PixelPin>& pins, const float* row_part,
                                                 const float* column_part, std::size_t columns, float* row,
                                                 std::uint64_t width, const core::FrameView& before) {
    // One buffer serves the whole row, since each block of eight overwrites it before reading it
    // back.
    std::vector<float> weights(pins.size() * 8);
    // Eight sources are worked out even for the last, partial block, which is why column_part is
    // padded. Only the pixels within the width are sampled and written: a width of 29 ends with a
    // block of 5.
    for (std::size_t x0 = 0; x0 < width; x0 += 8) {
        Lanes8 sx, sy;
        puppet_sources8(pins, row_part, column_part, columns, x0, weights.data(), sx, sy);
        float xs[8], ys[8];
        __builtin_memcpy(xs, &sx, sizeof xs);
        __builtin_memcpy(ys, &sy, sizeof ys);
        bilinear_samples(before, xs, ys, std::min<std::size_t>(8, width - x0), row + x0 * 4);
    }
}

#if defined(__x86_64__)
// Inlining the shared body into this function lets it be built with AVX2 instructions. It may only
// be called after has_avx2 has said yes.
[[gnu::target("avx2")]] void puppet_row_avx2(const std::vector<PixelPin>& pins, const float* row_part,
                                             const float* column_part, std::size_t columns, float* row,
                                             std::uint64_t width, const core::FrameView& before) {
    puppet_row_of(pins, row_part, column_part, columns, row, width, before);
}
#endif

void puppet_row(const std::vector<PixelPin>& pins, const float* row_part, const float* column_part,
                std::size_t columns, float* row, std::uint64_t width, const core::FrameView& before) {
    puppet_row_of(pins, row_part, column_part, columns, row, width, before);
}

double px_x(const EffectContext& ctx, float x) { return core::to_pixel_x(ctx, x); }
double px_y(const EffectContext& ctx, float y) { return core::to_pixel_y(ctx, y); }

}  // namespace

// Expects the map from output to source, as inverse_map returns it, and overwrites the picture in
// place.
void project(LinearFrame& picture, const ProjectiveMap& map) {
    if (core::is_empty(picture)) return;
    if (map[1][3] == 0) {
        std::fill(picture.pixels.begin(), picture.pixels.end(), 0.0f);
        return;
    }
    const float a = map[0][0], b = map[0][1], c = map[0][2], opacity = map[0][3];
    const float d = map[1][0], e = map[1][1], f = map[1][2];
    const float g = map[2][0], h = map[2][1], i = map[2][2];
    const std::uint64_t width = picture.width;
    core::rewrite_rows(picture, [&](std::uint64_t uy, float* row, const core::FrameView& before) {
        const float y = static_cast<float>(uy) + 0.5f;
        // Eight pixels' sources at once; a pixel whose map puts it behind the viewer is clear.
        for (std::uint64_t x0 = 0; x0 < width; x0 += 8) {
            Lanes8 x;
            for (int k = 0; k < 8; ++k)
                x[k] = static_cast<float>(x0 + static_cast<std::uint64_t>(k)) + 0.5f;
            // The third row gives the perspective divisor. For an affine map g and h are 0 and i
            // is 1, so the division changes nothing.
            const Lanes8 w = h * y + g * x + i;
            const auto behind = w <= 0.000001f;
            // Lanes behind the viewer get source 0 in place of a quotient by zero or a negative
            // number. They are still sampled, and the loop below then overwrites what they read.
            const Lanes8 sx = behind ? Lanes8{} : (c + (b * y + a * x)) / w;
            const Lanes8 sy = behind ? Lanes8{} : (f + (e * y + d * x)) / w;
            float xs[8], ys[8];
            __builtin_memcpy(xs, &sx, sizeof xs);
            __builtin_memcpy(ys, &sy, sizeof ys);
            const std::uint64_t n = std::min<std::uint64_t>(8, width - x0);
            float* out = row + x0 * 4;
            bilinear_samples(before, xs, ys, n, out);
            for (std::uint64_t k = 0; k < n; ++k) {
                core::Lanes4 v;
                __builtin_memcpy(&v, out + k * 4, sizeof v);
                // A vector comparison gives nonzero in the lanes where it holds. Opacity scales
                // all four channels, not just the last.
                v = behind[k] != 0 ? core::Lanes4{} : v * opacity;
                __builtin_memcpy(out + k * 4, &v, sizeof v);
            }
        }
    });
}

// Corners come in the order top left, top right, bottom left, bottom right. Swapping the last two
// would cross the quadrilateral's sides.
ProjectiveMap corner_pin_map(const std::array<effects::Point, 4>& corners, const EffectContext& ctx,
                             std::uint64_t picture_width, std::uint64_t picture_height) {
    // The box that gets pinned is the whole picture unless the context gives a content box with
    // both sizes above zero. That box is moved by the frame's origin and then scaled: content_x 0
    // with frame_x -4 at scale 1 starts at pixel 4.
    double bx = 0, by = 0, bw = static_cast<double>(picture_width), bh = static_cast<double>(picture_height);
    if (ctx.content_width > 0 && ctx.content_height > 0) {
        bx = static_cast<float>((ctx.content_x - ctx.frame_x) * ctx.scale);
        by = static_cast<float>((ctx.content_y - ctx.frame_y) * ctx.scale);
        bw = static_cast<float>(ctx.content_width * ctx.scale);
        bh = static_cast<float>(ctx.content_height * ctx.scale);
    }
    // At least one pixel each way, because to_unit divides by both sizes.
    bw = std::fmax(bw, 1.0);
    bh = std::fmax(bh, 1.0);
    double x[4], y[4];
    for (int k = 0; k < 4; ++k) {
        x[k] = px_x(ctx, corners[k][0]);
        y[k] = px_y(ctx, corners[k][1]);
    }
    // Both sums are zero when the corners form a parallelogram, as in 0 - 24 - 0 + 24 for a
    // rectangle 24 wide. The map is then affine and G and H stay 0.
    const double sx = ((x[0] - x[1]) - x[2]) + x[3], sy = ((y[0] - y[1]) - y[2]) + y[3];
    double G = 0, H = 0;
    if (std::fabs(sx) >= 1e-12 || std::fabs(sy) >= 1e-12) {
        // Zero when corners 1, 2 and 3 lie on one line. G and H then stay 0 as well, and the map
        // follows corners 0, 1 and 2 alone.
        const double den = (y[2] - y[3]) * (x[1] - x[3]) - (y[1] - y[3]) * (x[2] - x[3]);
        if (std::fabs(den) >= 1e-12) {
            G = (sx * (y[2] - y[3]) - (x[2] - x[3]) * sy) / den;
            H = (sy * (x[1] - x[3]) - (y[1] - y[3]) * sx) / den;
        }
    }
    // Takes the unit square to the corners. At (1, 0), for instance, the first row gives x[1] + G
    // * x[1] and the last 1 + G, and their quotient is x[1].
    const M3 square{{{(x[1] - x[0]) + G * x[1], (x[2] - x[0]) + H * x[2], x[0]},
                     {(y[1] - y[0]) + G * y[1], (y[2] - y[0]) + H * y[2], y[0]},
                     {G, H, 1}}};
    const M3 to_unit{{{1 / bw, 0, -bx / bw}, {0, 1 / bh, -by / bh}, {0, 0, 1}}};
    return inverse_map(multiply(square, to_unit), 1.0f);
}

// Scales and turns the picture about the anchor, then puts the anchor at the position. Rotation is
// in degrees, and since y grows downwards a positive angle turns clockwise.
ProjectiveMap transform_map(const effects::RepositionSettings& s, const EffectContext& ctx) {
    const double theta = static_cast<double>(s.rotation) * 0.017453292519943295;
    const double c = std::cos(theta), n = std::sin(theta), k = s.scale;
    const double ax = px_x(ctx, s.anchor[0]), ay = px_y(ctx, s.anchor[1]);
    const double px = px_x(ctx, s.position[0]), py = px_y(ctx, s.position[1]);
    // Solved from the condition that the anchor lands on the position. With no turn, scale 1,
    // anchor (0, 0) and position (2, 1), the shift is (2, 1).
    const double tx = px - k * (c * ax - n * ay), ty = py - k * (c * ay + n * ax);
    const M3 forward{{{k * c, -k * n, tx}, {k * n, k * c, ty}, {0, 0, 1}}};
    return inverse_map(forward, core::clampf(s.opacity, 0, 1));
}

// Each result holds from x, from y, to x, to y, the order that the puppet code indexes by number.
// No value means there is nothing to do, which also covers an empty list.
std::optional<std::vector<PixelPin>> puppet_pins_in_pixels(const std::vector<effects::PuppetPin>& pins,
                                                           const EffectContext& ctx) {
    bool moved = false;
    for (const effects::PuppetPin& p : pins) {
        // Compared before conversion to pixels, so the threshold does not depend on the context's
        // scale.
        if (std::fabs(p.to_x - p.from_x) >= 0.0001f || std::fabs(p.to_y - p.from_y) >= 0.0001f) {
            moved = true;
        }
    }
    if (!moved) return std::nullopt;
    std::vector<PixelPin> out;
    out.reserve(pins.size());
    // Once one pin has moved, those standing still are kept too, since they hold their
    // surroundings in place.
    for (const effects::PuppetPin& p : pins) {
        out.push_back({core::to_pixel_x(ctx, p.from_x), core::to_pixel_y(ctx, p.from_y), core::to_pixel_x(ctx, p.to_x),
                       core::to_pixel_y(ctx, p.to_y)});
    }
    return out;
}

// The reference form of the puppet for a single point. Any change to its arithmetic must be made
// in puppet_sources8 too, and the other way round.
std::array<float, 2> puppet_source(const std::vector<PixelPin>& pins, float x, float y) {
    if (pins.empty()) return {x, y};
    // Recomputed in the second loop rather than stored: this runs for every pixel.
    const auto weight = [x, y](const PixelPin& p) {
        return 1.0f / ((p[3] - y) * (p[3] - y) + (p[2] - x) * (p[2] - x) + 0.001f);
    };
    float wsum = 0, pcx = 0, pcy = 0, qcx = 0, qcy = 0;
    for (const PixelPin& p : pins) {
        const float w = weight(p);
        wsum += w;
        pcx += w * p[0];
        pcy += w * p[1];
        qcx += w * p[2];
        qcy += w * p[3];
    }
    pcx /= wsum;
    pcy /= wsum;
    qcx /= wsum;
    qcy /= wsum;
    float re = 0, im = 0;
    for (std::size_t k = 0; k < pins.size(); ++k) {
        const float ax = pins[k][2] - qcx, ay = pins[k][3] - qcy;
        const float bx = pins[k][0] - pcx, by = pins[k][1] - pcy;
        const float w = weight(pins[k]);
        re += w * (ax * bx + ay * by);
        im += w * (ax * by - ay * bx);
    }
    const float len = std::sqrt(re * re + im * im);
    const float cs = len > 1e-9f ? re / len : 1.0f, sn = len > 1e-9f ? im / len : 0.0f;
    const float dx = x - qcx, dy = y - qcy;
    // One pin moved from (5, 5) to (8, 7) gives the pixel centre (10.5, 10.5) an offset of (2.5,
    // 3.5) from where the pin went, and so the source (7.5, 8.5).
    return {pcx + cs * dx - sn * dy, pcy + sn * dx + cs * dy};
}

void apply_corner_pin(const effects::CornerPinSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    project(picture, corner_pin_map(s.corners, ctx, picture.width, picture.height));
}

void apply_reposition(const effects::RepositionSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    project(picture, transform_map(s, ctx));
}

void apply_puppet(const effects::PuppetSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const auto pins = puppet_pins_in_pixels(s.pins, ctx);
    if (!pins || core::is_empty(picture)) return;
    const std::uint64_t width = picture.width;
    // Rounded up to whole blocks of eight, so 29 becomes 32 and the last block's load stays inside
    // column_part.
    const std::size_t columns = (width + 7) / 8 * 8;
    std::vector<float> column_part(pins->size() * columns);
    for (std::size_t k = 0; k < pins->size(); ++k) {
        for (std::size_t i = 0; i < columns; ++i) {
            const float d = (*pins)[k][2] - (static_cast<float>(i) + 0.5f);
            column_part[k * columns + i] = d * d;
        }
    }
#if defined(__x86_64__)
    const bool wide = common::has_avx2();
#else
    const bool wide = false;
#endif
    core::rewrite_rows(picture, [&](std::uint64_t uy, float* row, const core::FrameView& before) {
        const float y = static_cast<float>(uy) + 0.5f;
        // Built afresh for each row, so calls for different rows share only data they read. The
        // extra slot at the end carries y itself.
        std::vector<float> row_part(pins->size() + 1);
        for (std::size_t k = 0; k < pins->size(); ++k)
            row_part[k] = ((*pins)[k][3] - y) * ((*pins)[k][3] - y);
        row_part[pins->size()] = y;
#if defined(__x86_64__)
        if (wide) {
            puppet_row_avx2(*pins, row_part.data(), column_part.data(), columns, row, width, before);
            return;
        }
#endif
        puppet_row(*pins, row_part.data(), column_part.data(), columns, row, width, before);
    });
}

}  // namespace compositor::kernels::distort
