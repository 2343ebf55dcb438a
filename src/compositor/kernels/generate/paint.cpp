/*
 * Recolours a picture's visible pixels with a generated look (a ramp, a four-corner blend, noise
 * or checkers) and keeps their alpha as coverage. paint_look_rows first turns the settings into
 * pixel units, and paint_color then evaluates the look at a pixel centre from those numbers alone.
 * apply_paint passes paint_color to each_visible_straight for every look but noise, which it works
 * a row at a time with its own conversion to linear and premultiplying. The noise formula
 * therefore stands in two places, and a change to one must be made in the other.
 */
#include <cmath>
#include <vector>

#include "compositor/kernels/generate/generate.h"

namespace compositor::kernels::generate {
namespace {

// An S-curve that is level at both ends, for t in 0..1: 0.25 gives 0.0625 * 2.5 = 0.15625.
float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

}  // namespace

// Besides the tag, origin and box, only the fields that the chosen look reads are filled; the
// others keep their defaults. Ramp and checkers share the first two colour slots.
PaintRows paint_look_rows(const effects::Paint& paint, const EffectContext& ctx, const LinearFrame& picture) {
    PaintRows r;
    r.look = paint.look_tag();
    r.origin = {core::to_pixel_x(ctx, 0), core::to_pixel_y(ctx, 0)};
    const core::ContentBox box = core::content_box(ctx, picture);
    r.box = {static_cast<float>(box.x), static_cast<float>(box.y), std::fmax(static_cast<float>(box.width), 1.0f),
             std::fmax(static_cast<float>(box.height), 1.0f)};
    // The floor of one pixel keeps later divisions by the cell size away from zero: size 0.3 at
    // scale 1 becomes 1.
    const auto cell = [&](float size) { return std::fmax(static_cast<float>(static_cast<double>(size) * ctx.scale), 1.0f); };
    if (const auto* ramp = std::get_if<effects::PaintRamp>(&paint.look)) {
        r.start = {core::to_pixel_x(ctx, ramp->start[0]), core::to_pixel_y(ctx, ramp->start[1])};
        r.end = {core::to_pixel_x(ctx, ramp->end[0]), core::to_pixel_y(ctx, ramp->end[1])};
        r.colors[0] = ramp->from;
        r.colors[1] = ramp->to;
        r.radial = ramp->radial;
    } else if (const auto* corners = std::get_if<effects::PaintFourCorners>(&paint.look)) {
        r.colors = corners->colors;
    } else if (const auto* noise = std::get_if<effects::PaintNoise>(&paint.look)) {
        r.cell = cell(noise->size);
        r.contrast = noise->contrast;
        r.brightness = noise->brightness;
        r.octaves = noise->octaves;
        r.evolution = noise->evolution;
        r.seed = noise->seed;
    } else if (const auto* checkers = std::get_if<effects::PaintCheckers>(&paint.look)) {
        r.cell = cell(checkers->size);
        r.colors[0] = checkers->a;
        r.colors[1] = checkers->b;
    }
    return r;
}

Rgb paint_color(const PaintRows& r, float x, float y) {
    Rgb c{};
    switch (r.look) {
        case effects::PaintLook::Ramp: {
            const float vx = r.end[0] - r.start[0], vy = r.end[1] - r.start[1];
            // The floor covers a ramp whose ends coincide. The linear form then gives t = 0 and
            // the from colour everywhere, while the radial form reaches the to colour 0.001 pixels
            // from the start.
            const float len2 = std::fmax(vy * vy + vx * vx, 0.000001f);
            const float dy = y - r.start[1], dx = x - r.start[0];
            // Radial is the distance from the start over the ramp's length; linear is the
            // projection onto the ramp. From (0, 0) to (10, 0), a point at x 2.5 gives 25 / 100 =
            // 0.25 at any y.
            const float t = r.radial ? std::sqrt((dy * dy + dx * dx) / len2) : (dy * vy + dx * vx) / len2;
            const float k = core::clampf(t, 0, 1);
            for (int i = 0; i < 3; ++i) c[i] = r.colors[0][i] + (r.colors[1][i] - r.colors[0][i]) * k;
            break;
        }
        case effects::PaintLook::FourCorners: {
            // The clamp carries the edge colours on beyond the content box. The slots run top
            // left, top right, bottom left, bottom right.
            const float u = smooth(core::clampf((x - r.box[0]) / r.box[2], 0, 1));
            const float v = smooth(core::clampf((y - r.box[1]) / r.box[3], 0, 1));
            for (int i = 0; i < 3; ++i) {
                const float top = r.colors[0][i] + (r.colors[1][i] - r.colors[0][i]) * u;
                const float bottom = r.colors[2][i] + (r.colors[3][i] - r.colors[2][i]) * u;
                c[i] = top + (bottom - top) * v;
            }
            break;
        }
        case effects::PaintLook::Noise: {
            // Measuring from the layer origin ties the pattern to the layer rather than to the
            // picture's corner.
            const float n = core::fractal((x - r.origin[0]) / r.cell, (y - r.origin[1]) / r.cell, r.seed, r.evolution, r.octaves);
            // Contrast turns about mid grey, so a contrast of 0 leaves 0.5 + brightness whatever
            // the noise is.
            const float g = core::clampf((n - 0.5f) * r.contrast + 0.5f + r.brightness, 0, 1);
            c = {g, g, g};
            break;
        }
        case effects::PaintLook::Checkers: {
            // Floor, not truncation, keeps the squares even across the origin: -0.5 falls in cell
            // -1, where truncation would give 0 and a square of double width.
            const std::int64_t i = core::to_i64(std::floor((x - r.origin[0]) / r.cell));
            const std::int64_t j = core::to_i64(std::floor((y - r.origin[1]) / r.cell));
            // The parity of i + j without the sum, which could overflow at the saturated ends.
            c = ((i & 1) == (j & 1)) ? r.colors[0] : r.colors[1];
            break;
        }
    }
    return c;
}

void apply_paint(const effects::Paint& paint, LinearFrame& picture, const EffectContext& ctx) {
    if (core::is_empty(picture)) return;
    const PaintRows rows = paint_look_rows(paint, ctx, picture);
    if (rows.look == effects::PaintLook::Noise) {
        // The noise of a whole row at once, the same values as paint_color's, one point at a time.
        const std::uint64_t w = picture.width;
        core::each_row(picture, [&](std::uint64_t y, float* row) {
            // The buffers belong to one row, so rows worked at the same time share only the
            // read-only numbers in rows.
            std::vector<float> xs(w), n(w);
            for (std::uint64_t x = 0; x < w; ++x)
                xs[x] = (static_cast<float>(x) + 0.5f - rows.origin[0]) / rows.cell;
            core::fractal_row(xs.data(), w, (static_cast<float>(y) + 0.5f - rows.origin[1]) / rows.cell, rows.seed,
                              rows.evolution, rows.octaves, n.data());
            // Each visible pixel rejoined with its grey, the curve taken over the row at once.
            for (std::uint64_t x = 0; x < w; ++x)
                n[x] = core::clampf((n[x] - 0.5f) * rows.contrast + 0.5f + rows.brightness, 0, 1);
            // The curve applies to the straight grey, so it has to run before the multiplication
            // by alpha below.
            core::to_linear_n(n.data(), n.data(), w);
            for (std::uint64_t x = 0; x < w; ++x) {
                float* p = row + x * 4;
                // Hidden pixels keep all four of their values; the negated test also skips an
                // alpha that is not a number.
                if (!(p[3] > core::kVisibleAlpha)) continue;
                // The clamped alpha is also written back, so an alpha above 1 comes out as 1.
                const float na = core::clampf(p[3], 0, 1);
                p[0] = p[1] = p[2] = n[x] * na;
                p[3] = na;
            }
        });
        return;
    }
    // The callback replaces the colour without reading the old one, and the added half moves from
    // pixel index to pixel centre.
    core::each_visible_straight(picture, [&rows](Rgb& c, std::uint64_t x, std::uint64_t y) {
        c = paint_color(rows, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    });
}

}  // namespace compositor::kernels::generate
