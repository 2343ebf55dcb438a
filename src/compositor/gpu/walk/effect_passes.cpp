/*
 * Turns one effect's settings into the GPU passes that draw it. effect_passes picks a case by the
 * effect's kind, scales lengths to picture pixels, packs the numbers into rows of four floats and
 * hands them with the picture to run_pass under a shader name. The place of a number in its row is
 * a contract with that shader, so both sides must change together. Shadow, glow and outline chain
 * several passes and end by combining a blurred picture with the untouched original. Settings that
 * change nothing mostly give back the input picture, while nullopt means that a table or its
 * buffer was unusable or the kind matched no case.
 */
#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "compositor/gpu/walk/walk.h"
#include "compositor/kernels/core/kernel_math.h"
#include "compositor/kernels/distort/distort.h"
#include "compositor/kernels/generate/generate.h"
#include "compositor/kernels/grade/grade.h"
#include "compositor/kernels/reveal/wipe.h"
#include "compositor/kernels/stylize/looks.h"

namespace compositor::gpu::walk {
namespace {

using Row = std::array<float, 4>;
using kernels::core::clampf;
using kernels::core::round_count;
using kernels::core::round_i64;

// The product is formed in double and narrowed once at the end: a length of 12 at scale 0.5 gives
// 6.
float pixels(double length, const cpu::EffectContext& ctx) { return static_cast<float>(length * ctx.scale); }


// The content box in pixels, or the whole picture.
Row content_box(const cpu::EffectContext& ctx, const GpuFrame& image) {
    // Both sides must be positive for the box to count; otherwise the box starts at 0, 0 and has
    // the picture's size.
    if (ctx.content_width <= 0 || ctx.content_height <= 0) return {0, 0, float(image.width), float(image.height)};
    // Content and frame positions share one space, so their difference is the offset inside the
    // picture: content_x 100, frame_x 20 and scale 0.5 give 40.
    return {float((ctx.content_x - ctx.frame_x) * ctx.scale), float((ctx.content_y - ctx.frame_y) * ctx.scale),
            float(ctx.content_width * ctx.scale), float(ctx.content_height * ctx.scale)};
}

// The content box in whole pixels, at least one pixel a side.
Row whole_box(const cpu::EffectContext& ctx, const GpuFrame& image) {
    // Integers hold the rounded values until the end, so the floats returned are whole numbers.
    std::array<int64_t, 4> b{0, 0, int64_t(image.width), int64_t(image.height)};
    if (ctx.content_width > 0 && ctx.content_height > 0) {
        b = {round_i64(float((ctx.content_x - ctx.frame_x) * ctx.scale)), round_i64(float((ctx.content_y - ctx.frame_y) * ctx.scale)),
             round_i64(float(ctx.content_width * ctx.scale)), round_i64(float(ctx.content_height * ctx.scale))};
    }
    // Offset takes remainders by these two sides, so a side that rounds to 0 would divide by zero
    // there. Position may be negative and is left as it is.
    return {float(b[0]), float(b[1]), float(std::max<int64_t>(b[2], 1)), float(std::max<int64_t>(b[3], 1))};
}

}  // namespace

// Averages nothing itself: it reduces the block grid and the affected area to two rows for
// fs_pixelate. The cell must not be 0, since the grid origin is taken modulo the cell; both
// callers in effect_passes return early unless it is at least 2.
GpuFrame GpuCompositor::pixelate(const GpuFrame& image, int64_t origin_x, int64_t origin_y, int64_t cell,
                                  std::array<int64_t, 4> area) {
    // Whole cells off the origin give the same blocks, and the area beyond the picture adds
    // nothing: both then fit the pass's numbers exactly.
    const auto near = [cell](int64_t origin) {
        // The remainder takes the sign of the origin, so a negative one is lifted by a cell:
        // origin -3 with cell 10 gives -3, then 7. The result lies from 0 to cell - 1.
        const int64_t r = origin % cell;
        return r < 0 ? r + cell : r;
    };
    const int64_t w = int64_t(image.width), h = int64_t(image.height);
    // A float holds whole numbers exactly up to 1 << 24, hence the cap on the cell. The area is
    // left, top, right, bottom; on a picture 40 wide, edges -20 and 50 become 0 and 40, and an
    // area wholly to the right, 50 to 60, collapses to 40 and 40.
    const Row rows[2] = {{float(near(origin_x)), float(near(origin_y)), float(std::min<int64_t>(cell, 1 << 24)), 0},
                         {float(std::clamp<int64_t>(area[0], 0, w)), float(std::clamp<int64_t>(area[1], 0, h)),
                          float(std::clamp<int64_t>(area[2], 0, w)), float(std::clamp<int64_t>(area[3], 0, h))}};
    return run_pass("fs_pixelate", image.width, image.height, std::span(&image, 1), rows);
}

// Shared end of Levels and Curves. It joins four tables of equal length into one buffer for
// fs_tone: channels 0, 1 and 2, then the master. A missing or wrongly sized master fails the call,
// while a missing channel is replaced.
std::optional<GpuFrame> GpuCompositor::tone(const GpuFrame& image, const raster_core::adjust::Lut& lut) {
    if (!lut.master || lut.master->size() != raster_core::adjust::kToneTableSize) return std::nullopt;
    std::vector<float> values;
    values.reserve(4 * raster_core::adjust::kToneTableSize);
    for (size_t k = 0; k < 3; ++k) {
        // Channel k has to start at k * kToneTableSize and the master at three times that size. A
        // table of another length would shift the ones after it, so it is swapped for the ramp
        // below instead of being copied.
        if (k < lut.channel_tables.size() && lut.channel_tables[k] &&
            lut.channel_tables[k]->size() == raster_core::adjust::kToneTableSize) {
            values.insert(values.end(), lut.channel_tables[k]->begin(), lut.channel_tables[k]->end());
        } else {
            // A straight ramp that stands in for the absent curve: entry 2048 holds 0.5.
            for (size_t i = 0; i < raster_core::adjust::kToneTableSize; ++i) values.push_back(float(i) / 4096.0f);
        }
    }
    values.insert(values.end(), lut.master->begin(), lut.master->end());
    const VkBuffer table = pass_table(values);
    // Without its buffer the pass has no curves to read, so the caller gets nullopt rather than an
    // unchanged picture.
    if (table == VK_NULL_HANDLE) return std::nullopt;
    return run_pass("fs_tone", image.width, image.height, std::span(&image, 1), {}, table);
}

// One shader serves several distortions, chosen by kind: 0 for Twirl, 1 for Bulge, 2 for Mirror.
// The centre is converted to pixels here, but the radius must arrive in pixels already. What shape
// holds depends on the kind. Puppet uses the same shader with kind 3 but builds its own rows,
// because it needs more than two.
GpuFrame GpuCompositor::warp(const GpuFrame& image, const cpu::EffectContext& ctx, const effects::Point& centre,
                              float radius, int kind, const std::array<float, 4>& shape) {
    const Row rows[2] = {{kernels::core::to_pixel_x(ctx, centre[0]), kernels::core::to_pixel_y(ctx, centre[1]), radius,
                          float(kind)},
                         shape};
    return run_pass("fs_warp", image.width, image.height, std::span(&image, 1), rows);
}

// The three rows go through unchanged. The distort kernels that build them take the effect context
// themselves, so no scaling is done here.
GpuFrame GpuCompositor::project(const GpuFrame& image, const std::array<std::array<float, 4>, 3>& map) {
    return run_pass("fs_project", image.width, image.height, std::span(&image, 1), map);
}

// The first number of the first row selects the look inside fs_stylize; effect_passes uses 0 to 8.
// Further numbers are read according to that look, so a new look needs its own number on both
// sides.
GpuFrame GpuCompositor::stylize(const GpuFrame& image, std::initializer_list<std::array<float, 4>> rows) {
    const std::vector<Row> params(rows);
    return run_pass("fs_stylize", image.width, image.height, std::span(&image, 1), params);
}

// The kind and the settings must agree, because std::get throws when the variant holds another
// type. Returning the input picture means there is nothing to draw and counts as success; nullopt
// means these passes could not draw the effect.
std::optional<GpuFrame> GpuCompositor::effect_passes(const GpuFrame& image, const effects::EffectOp& effect,
                                                     const cpu::EffectContext& ctx) {
    using K = effects::EffectKind;
    const auto& settings = effect.settings();
    switch (effect.kind()) {
        case K::Blur:
            return gaussian_blur(image, pixels(std::get<effects::BlurSettings>(settings).radius, ctx));
        case K::BoxBlur: {
            // The radius is rounded after scaling, so a small blur can vanish at a reduced scale.
            // A count of 0 leaves the picture as it is.
            const uint64_t r = round_count(double(std::get<effects::BoxBlurSettings>(settings).radius) * ctx.scale);
            if (r == 0) return image;
            // The cap comes before the narrowing: a count of 4294967296 would otherwise wrap round
            // to 0.
            const uint32_t radius = uint32_t(std::min<uint64_t>(r, UINT32_MAX));
            // A box average splits into one run along each axis, with the flag telling them apart.
            // The second run has to read the first one's output.
            return box_blur_pass(box_blur_pass(image, radius, true), radius, false);
        }
        case K::Posterize:
            // What is sent is the number of steps between levels: 4 levels give 3. The lower limit
            // of 2 keeps this at 1 or more.
            return stylize(image, {{0, clampf(std::get<effects::PosterizeSettings>(settings).levels, 2, 255) - 1, 0, 0}});
        case K::BlackWhite:
            return stylize(image, {{1, clampf(std::get<effects::BlackWhiteSettings>(settings).amount, 0, 1), 0, 0}});
        case K::Sepia:
            return stylize(image, {{2, clampf(std::get<effects::SepiaSettings>(settings).amount, 0, 1), 0, 0}});
        case K::Invert:
            return stylize(image, {{3, clampf(std::get<effects::InvertSettings>(settings).amount, 0, 1), 0, 0}});
        case K::Colorize: {
            const auto& c = std::get<effects::ColorizeSettings>(settings);
            // The hue becomes a colour here, once per effect, so the pass receives plain RGB in
            // its second row.
            const auto h = kernels::stylize::hue_rgb(c.hue);
            return stylize(image, {{4, clampf(c.amount, 0, 1), 0, 0}, {h[0], h[1], h[2], 0}});
        }
        case K::LumaKey: {
            const auto& c = std::get<effects::LumaKeySettings>(settings);
            // Softness gets a floor of 0.001, so the transition around the threshold keeps some
            // width even when the setting is 0.
            return stylize(image, {{5, 0, 0, 0},
                                   {clampf(c.threshold, 0, 1), std::fmax(clampf(c.softness, 0, 1), 0.001f),
                                    c.invert ? 1.0f : 0.0f, 0}});
        }
        case K::Noise: {
            const auto& c = std::get<effects::NoiseSettings>(settings);
            // An amount of 1 gives a strength of 0.5, the largest value the pass receives.
            const float k = clampf(c.amount, 0, 1) * 0.5f;
            // Written as a negated test so that NaN also ends here, since comparisons with NaN are
            // false. The same form guards many cases below.
            if (!(k > 0)) return image;
            // The seed travels as its raw 32 bits, and the shader must read them back as bits.
            // Converting the value to float would merge neighbouring seeds: 16777217 would become
            // 16777216.
            return stylize(image, {{6, k, 0, 0}, {std::bit_cast<float>(c.seed), c.color ? 1.0f : 0.0f, 0, 0}});
        }
        case K::Vignette: {
            const auto& c = std::get<effects::VignetteSettings>(settings);
            const float k = clampf(c.amount, 0, 1);
            if (!(k > 0)) return image;
            // The box ties the vignette to the content rather than to the picture's edges, which
            // may lie elsewhere.
            const Row box = content_box(ctx, image);
            return stylize(image, {{7, k, clampf(c.size, 0.05f, 4), 0}, box});
        }
        case K::Tone: {
            const auto& c = std::get<effects::ToneSettings>(settings);
            // Exact zeros are compared, so even a tiny non-zero value in one of the six settings
            // runs the pass.
            if (c.highlights == 0 && c.shadows == 0 && c.whites == 0 && c.blacks == 0 && c.vibrance == 0 && c.faded == 0) {
                return image;
            }
            return stylize(image, {{8, 0, 0, 0}, {c.highlights, c.shadows, c.whites, c.blacks}, {c.vibrance, c.faded, 0, 0}});
        }
        case K::ToneMap: {
            const auto& c = std::get<effects::ToneMapSettings>(settings);
            const float k = clampf(c.amount, 0, 1);
            if (!(k > 0)) return image;
            // At most three colours are used, and the first row tells the pass how many follow.
            // Five colours give a count of 3 and four rows; an empty list gives a count of 0 and
            // one row.
            const size_t n = std::min<size_t>(c.colors.size(), 3);
            std::vector<Row> rows{{float(n), k, 0, 0}};
            for (size_t i = 0; i < n; ++i) rows.push_back({c.colors[i][0], c.colors[i][1], c.colors[i][2], 0});
            return run_pass("fs_tone_map", image.width, image.height, std::span(&image, 1), rows);
        }
        case K::PhotoFilter: {
            const auto& c = std::get<effects::PhotoFilterSettings>(settings);
            const float k = clampf(c.density, 0, 1);
            if (!(k > 0)) return image;
            // The fourth slot carries the density, not an alpha.
            const Row row{c.color[0], c.color[1], c.color[2], k};
            return run_pass("fs_photo_filter", image.width, image.height, std::span(&image, 1), std::span(&row, 1));
        }
        case K::Mosaic: {
            // A size of 20 at scale 0.5 gives cells of 10 pixels. Cells of one pixel would
            // reproduce the picture, so they return early.
            const int64_t cell = std::max<int64_t>(round_i64(double(std::get<effects::MosaicSettings>(settings).size) * ctx.scale), 1);
            if (cell < 2) return image;
            const Row box = content_box(ctx, image);
            const bool given = ctx.content_width > 0 && ctx.content_height > 0;
            // The grid starts at the content's corner, so the blocks move with the content. With
            // the corner at 43 and cells of 10, pixelate reduces the origin to 3.
            const int64_t ox = given ? kernels::core::round_i32(box[0]) : 0, oy = given ? kernels::core::round_i32(box[1]) : 0;
            return pixelate(image, ox, oy, cell, {0, 0, int64_t(image.width), int64_t(image.height)});
        }
        case K::BlurArea: {
            const auto& c = std::get<effects::BlurAreaSettings>(settings);
            const float cx = kernels::core::to_pixel_x(ctx, c.center[0]), cy = kernels::core::to_pixel_y(ctx, c.center[1]);
            // A negative size counts as 0, which makes the area's opposite edges equal and the
            // area empty.
            const double hw = std::fmax(double(c.size[0]), 0.0) * ctx.scale * 0.5;
            const double hh = std::fmax(double(c.size[1]), 0.0) * ctx.scale * 0.5;
            const std::array<int64_t, 4> area{round_i64(cx - hw), round_i64(cy - hh), round_i64(cx + hw), round_i64(cy + hh)};
            const int64_t cell = std::max<int64_t>(round_i64(double(c.block) * ctx.scale), 1);
            if (cell == 1) return image;
            // The area's unclamped corner is also the grid origin. A left edge of -15 with cells
            // of 10 gives a grid offset of 5 while pixelate clamps the visible edge to 0, so the
            // blocks keep their place in the area as it slides off the picture.
            return pixelate(image, area[0], area[1], cell, area);
        }
        case K::FindEdges: {
            // Amounts of 0 to 20 map to 0 to 16: 5 becomes 4. An amount of 0 still runs the pass.
            const Row row{clampf(std::get<effects::FindEdgesSettings>(settings).amount, 0, 20) / 5.0f * 4.0f, 0, 0, 0};
            return run_pass("fs_find_edges", image.width, image.height, std::span(&image, 1), std::span(&row, 1));
        }
        case K::Fill: {
            const auto& c = std::get<effects::FillSettings>(settings);
            const float a = c.color[3];
            // The alpha test must come before the divisions by a below.
            if (!(a > 0) || !(c.opacity > 0)) return image;
            // Dividing by alpha turns a premultiplied colour into a straight one, and alpha joins
            // the opacity instead. Red 0.25 with alpha 0.5 and opacity 0.8 becomes red 0.5 with
            // strength 0.4.
            const Row row{c.color[0] / a, c.color[1] / a, c.color[2] / a, c.opacity * a};
            return run_pass("fs_fill", image.width, image.height, std::span(&image, 1), std::span(&row, 1));
        }
        case K::Letterbox: {
            const auto& c = std::get<effects::LetterboxSettings>(settings);
            if (!(c.height > 0)) return image;
            const bool given = ctx.content_width > 0 && ctx.content_height > 0;
            const Row box = content_box(ctx, image);
            const float t0 = given ? box[1] : 0.0f, e = given ? box[3] : float(image.height);
            // The height is a fraction of the box, capped at half so that the two bars can meet
            // but not cross. On a box 1000 pixels high starting at 0, a height of 0.1 puts the
            // edges at 100 and 900, and 0.8 puts both at 500.
            const float bar = std::fmin(c.height, 0.5f) * e;
            // Rounding places both edges on whole pixels.
            const Row row{std::round(t0 + bar), std::round(t0 + e - bar), 0, 0};
            return run_pass("fs_letterbox", image.width, image.height, std::span(&image, 1), std::span(&row, 1));
        }
        case K::ColorCorrect: {
            // The kernel derives the numbers and this case only lays them out. The hue matrix
            // fills the last three rows whether or not the rotate flag is set, so the row count
            // stays fixed.
            const auto cc = kernels::grade::color_correction(std::get<effects::ColorCorrectSettings>(settings));
            const Row rows[5] = {{cc.gain[0], cc.gain[1], cc.gain[2], cc.contrast},
                                 {cc.offset, cc.saturation, cc.exponent, cc.rotate ? 1.0f : 0.0f},
                                 {cc.hue[0][0], cc.hue[0][1], cc.hue[0][2], 0},
                                 {cc.hue[1][0], cc.hue[1][1], cc.hue[1][2], 0},
                                 {cc.hue[2][0], cc.hue[2][1], cc.hue[2][2], 0}};
            return run_pass("fs_color_correct", image.width, image.height, std::span(&image, 1), rows);
        }
        // Levels and Curves differ only in how their tables are built; a nullopt from tone passes
        // straight on to the caller.
        case K::Levels:
            return tone(image, kernels::grade::levels_lut(std::get<effects::LevelsSettings>(settings)));
        case K::Curves:
            return tone(image, kernels::grade::curves_lut(std::get<effects::CurvesSettings>(settings)));
        case K::ChromaKey: {
            // The key's colour and limits are worked out once by the kernel, so the pass receives
            // finished numbers.
            const auto k = kernels::grade::chroma_key(std::get<effects::ChromaKeySettings>(settings));
            const Row rows[2] = {{k.kb, k.kr, k.inner, k.outer},
                                 {k.spill, static_cast<float>(k.dominant), 0, 0}};
            return run_pass("fs_chroma_key", image.width, image.height, std::span(&image, 1), rows);
        }
        case K::Lut: {
            const auto& c = std::get<effects::LutSettings>(settings);
            // No table in the settings means nothing to apply, so the picture comes back. A buffer
            // that could not be had, tested next, is a failure and gives nullopt.
            if (!(c.amount > 0) || !c.table) return image;
            const VkBuffer table = lut_table(c);
            if (table == VK_NULL_HANDLE) return std::nullopt;
            const Row row{c.amount, c.perceptual ? 1.0f : 0.0f, 0, 0};
            return run_pass("fs_lut", image.width, image.height, std::span(&image, 1), std::span(&row, 1), table);
        }
        case K::DropShadow: {
            const auto& c = std::get<effects::DropShadowSettings>(settings);
            // Degrees to radians.
            const float theta = c.direction * 0.017453292f;
            const float d = pixels(c.distance, ctx);
            // Direction 0 gives (0, -d) and 90 gives (d, 0), so the angle turns clockwise with y
            // growing downwards.
            const Row offset{std::sin(theta) * d, -std::cos(theta) * d, 0, 0};
            GpuFrame shadow = run_pass("fs_shadow_alpha", image.width, image.height, std::span(&image, 1), std::span(&offset, 1));
            // Half the softness is used as the blur size: 10 at scale 1 blurs by 5. The blur
            // follows the alpha pass because it works on the shadow, not on the picture.
            shadow = gaussian_blur(shadow, pixels(c.softness, ctx) * 0.5f);
            // Opacity scales alpha along with the colour, which keeps the four in proportion.
            const Row tint{c.color[0] * c.opacity, c.color[1] * c.opacity, c.color[2] * c.opacity, c.color[3] * c.opacity};
            // The original comes first and the derived picture second. The other two-picture
            // effects below keep this order too, and the shaders can tell the two apart only by
            // position.
            const GpuFrame inputs[2] = {image, shadow};
            return run_pass("fs_shadow_combine", image.width, image.height, inputs, std::span(&tint, 1));
        }
        case K::Glow: {
            const auto& c = std::get<effects::GlowSettings>(settings);
            if (!(c.intensity > 0)) return image;
            // The threshold becomes a band 0.1 wide, so 0.8 runs from 0.75 to 0.85. The third
            // number says whether a colour was given; without one the second row is zeros that
            // keep the row count at two.
            const Row rows[2] = {{c.threshold - 0.05f, c.threshold + 0.05f, c.color ? 1.0f : 0.0f, 0},
                                 c.color ? Row{(*c.color)[0], (*c.color)[1], (*c.color)[2], (*c.color)[3]} : Row{}};
            GpuFrame glow = run_pass("fs_glow_bright", image.width, image.height, std::span(&image, 1), rows);
            // Intensity is held back until the combine pass, so the bright parts are extracted and
            // blurred at their own strength.
            glow = gaussian_blur(glow, pixels(c.radius, ctx));
            const Row intensity{c.intensity, 0, 0, 0};
            const GpuFrame inputs[2] = {image, glow};
            return run_pass("fs_glow_combine", image.width, image.height, inputs, std::span(&intensity, 1));
        }
        case K::Sharpen: {
            const auto& c = std::get<effects::SharpenSettings>(settings);
            const double radius = double(c.radius) * ctx.scale;
            // Below 0.3 pixels, measured after scaling, the picture is returned unchanged.
            if (!(c.amount > 0) || !(radius >= 0.3)) return image;
            const GpuFrame blurred = gaussian_blur(image, float(std::min(radius, 1000.0)));
            // The gain tops out at 10: an amount of 12 becomes 1200, is clamped to 1000 and
            // divided back to 10.
            const Row gain{clampf(c.amount * 100.0f, 0, 1000) / 100.0f, 0, 0, 0};
            const GpuFrame inputs[2] = {image, blurred};
            return run_pass("fs_unsharp", image.width, image.height, inputs, std::span(&gain, 1));
        }
        case K::DirectionalBlur: {
            const auto& c = std::get<effects::DirectionalBlurSettings>(settings);
            const double length = double(c.length) * ctx.scale;
            if (!(length >= 0.5)) return image;
            const float d = clampf(float(length), 0, 1000);
            // Whole steps that cover the length, with both ends counted in the row below: 7.2
            // pixels give 8 steps and n + 1 = 9.
            const float n = std::fmax(std::ceil(d), 1.0f);
            const float theta = c.angle * std::numbers::pi_v<float> / 180.0f;
            // Angle 0 points along positive x and 90 gives (0, -1), unlike DropShadow, whose
            // direction 0 gives (0, -1).
            const Row row{std::cos(theta), -std::sin(theta), d, n + 1};
            return run_pass("fs_motion", image.width, image.height, std::span(&image, 1), std::span(&row, 1));
        }
        case K::Twirl: {
            const auto& c = std::get<effects::TwirlSettings>(settings);
            const auto r = float(double(c.radius) * ctx.scale);
            // The radius is tested in pixels, so a small twirl can drop out at a reduced scale.
            if (!(r >= 0.5f) || c.angle == 0) return image;
            return warp(image, ctx, c.center, r, 0, {c.angle * 0.017453292f, 0, 0, 0});
        }
        case K::Bulge: {
            const auto& c = std::get<effects::BulgeSettings>(settings);
            const auto r = float(double(c.radius) * ctx.scale);
            const float k = clampf(c.amount, -1, 1);
            if (!(r >= 0.5f) || k == 0) return image;
            // Amounts of -1 to 1 become factors of 0.2 to 1.8, with 1 as the neutral value that
            // the test above has already returned for.
            return warp(image, ctx, c.center, r, 1, {k * 0.8f + 1.0f, 0, 0, 0});
        }
        case K::Mirror: {
            const auto& c = std::get<effects::MirrorSettings>(settings);
            const float theta = c.angle * 0.017453292f;
            // Mirror has no radius, so 0 fills that slot, and the angle is sent as its sine and
            // cosine.
            return warp(image, ctx, c.center, 0, 2, {std::sin(theta), std::cos(theta), 0, 0});
        }
        case K::RadialBlur: {
            const auto& c = std::get<effects::RadialBlurSettings>(settings);
            // The unit of the reach depends on the mode: a fraction up to 0.5 for zoom, or an
            // angle up to an eighth of a turn in radians for spin. The flag in the row must come
            // from the same setting, or the pass would misread the number.
            const float reach = clampf(c.amount, 0, 1) * (c.zoom ? 0.5f : 0.7853982f);
            if (!(reach > 0)) return image;
            const Row row{kernels::core::to_pixel_x(ctx, c.center[0]), kernels::core::to_pixel_y(ctx, c.center[1]), reach,
                          c.zoom ? 1.0f : 0.0f};
            return run_pass("fs_radial_blur", image.width, image.height, std::span(&image, 1), std::span(&row, 1));
        }
        case K::WaveWarp: {
            const auto& c = std::get<effects::WaveWarpSettings>(settings);
            if (c.height == 0) return image;
            // Only the fraction of a turn matters. fmod keeps the sign, so a phase of -0.25 stays
            // -0.25 and is lifted to 0.75 before it becomes radians.
            float ph = std::fmod(c.phase, 1.0f);
            if (ph < 0) ph += 1.0f;
            const float theta = c.direction * 0.017453292f;
            // The second row begins with the pixel position of the settings' own zero point:
            // frame_x 40 at scale 0.5 gives -20. Anchoring the wave there keeps it still when the
            // frame's origin moves. The width has a floor of one pixel.
            const Row rows[2] = {{std::sin(theta), -std::cos(theta), float(double(c.height) * ctx.scale),
                                  std::fmax(float(double(c.width) * ctx.scale), 1.0f)},
                                 {float((0 - ctx.frame_x) * ctx.scale), float((0 - ctx.frame_y) * ctx.scale), ph * 6.2831855f, 0}};
            return run_pass("fs_wave", image.width, image.height, std::span(&image, 1), rows);
        }
        case K::MotionTile: {
            const auto& c = std::get<effects::MotionTileSettings>(settings);
            const Row box = whole_box(ctx, image);
            const float w = clampf(c.width, 1, 5), h = clampf(c.height, 1, 5);
            // The second row holds half of the tiled extent: a box 200 wide with width 2 gives
            // 200. The leading 1 in the last row separates this use of fs_tile from Offset, which
            // sends 0.
            const Row rows[3] = {box, {w * box[2] * 0.5f, h * box[3] * 0.5f, c.mirror ? 1.0f : 0.0f, 0}, {1, 0, 0, 0}};
            return run_pass("fs_tile", image.width, image.height, std::span(&image, 1), rows);
        }
        case K::Offset: {
            const auto& c = std::get<effects::OffsetSettings>(settings);
            const Row box = whole_box(ctx, image);
            // The setting names the point where the box's centre should land, so the centre is
            // subtracted to get a distance. A target at pixel 150 with a box from 0 to 200 gives
            // 50.
            const float fx = kernels::core::to_pixel_x(ctx, c.shift[0]) - (box[2] * 0.5f + box[0]);
            const float fy = kernels::core::to_pixel_y(ctx, c.shift[1]) - (box[3] * 0.5f + box[1]);
            // The shift only matters modulo the box: reduced, it is exact in the pass's numbers.
            const auto reduce = [](int64_t v, int64_t n) { return ((v % n) + n) % n; };
            // Adding n before the second remainder brings negative shifts into range: -30 on a box
            // of 200 gives 170. whole_box keeps the divisor at 1 or more.
            const Row rows[3] = {box,
                                 {float(reduce(kernels::core::round_i32(fx), int64_t(box[2]))),
                                  float(reduce(kernels::core::round_i32(fy), int64_t(box[3]))), 0, 0},
                                 {0, 0, 0, 0}};
            return run_pass("fs_tile", image.width, image.height, std::span(&image, 1), rows);
        }
        case K::CornerPin:
            return project(image, kernels::distort::corner_pin_map(std::get<effects::CornerPinSettings>(settings).corners,
                                                                   ctx, image.width, image.height));
        case K::Reposition:
            return project(image, kernels::distort::transform_map(std::get<effects::RepositionSettings>(settings), ctx));
        case K::Puppet: {
            const auto pins = kernels::distort::puppet_pins_in_pixels(std::get<effects::PuppetSettings>(settings).pins, ctx);
            if (!pins) return image;
            // Sixteen rows reach the pass: the first fifteen pins.
            const size_t n = std::min<size_t>(pins->size(), 15);
            // The 3 sits in the slot where warp puts its kind, and the first number tells the pass
            // how many pin rows follow.
            std::vector<Row> rows{{float(n), 0, 0, 3}};
            // The pin's last two numbers go ahead of its first two; the shader depends on this
            // swapped order.
            for (size_t k = 0; k < n; ++k) rows.push_back({(*pins)[k][2], (*pins)[k][3], (*pins)[k][0], (*pins)[k][1]});
            return run_pass("fs_warp", image.width, image.height, std::span(&image, 1), rows);
        }
        case K::Outline: {
            const auto& c = std::get<effects::OutlineSettings>(settings);
            const auto width = float(double(c.width) * ctx.scale);
            if (!(width >= 0.25f) || !(c.color[3] > 0)) return image;
            // The blur is half the outline's width with a floor of 0.3, which also keeps the
            // division below away from zero.
            const float sigma = std::fmax(width * 0.5f, 0.3f);
            const GpuFrame blurred = gaussian_blur(image, sigma);
            // The first number falls as the blur grows, up to a cap: sigma 2 gives 0.027, while
            // sigma 1 would give 0.054 and is held at 0.0456.
            const Row rows[2] = {{std::fmin(0.054f / sigma, 0.0456f), 0, 0, 0}, {c.color[0], c.color[1], c.color[2], c.color[3]}};
            const GpuFrame inputs[2] = {image, blurred};
            return run_pass("fs_outline", image.width, image.height, inputs, rows);
        }
        case K::Choker: {
            const auto& c = std::get<effects::ChokerSettings>(settings);
            // The sign is dropped here and kept in the grow flag, and the limit of 64 pixels
            // applies after scaling. An amount of -3 at scale 2 gives a reach of 6 with grow set.
            const int32_t r = kernels::core::to_i32(std::round(std::fmin(std::fabs(double(c.amount)) * ctx.scale, 64.0)));
            if (r <= 0) return image;
            const float grow = c.amount < 0 ? 1.0f : 0.0f;
            // A minimum or maximum over a square equals one along the rows followed by one along
            // the columns. The third number picks the axis, so the second pass must read the
            // result of the first.
            const Row across{float(r), grow, 1, 0}, down{float(r), grow, 0, 0};
            const GpuFrame once = run_pass("fs_min_max", image.width, image.height, std::span(&image, 1), std::span(&across, 1));
            return run_pass("fs_min_max", image.width, image.height, std::span(&once, 1), std::span(&down, 1));
        }
        case K::Bevel: {
            const auto& c = std::get<effects::BevelSettings>(settings);
            if (!(c.intensity > 0) || !(c.thickness > 0)) return image;
            const float theta = c.angle * 0.017453292f;
            const float sigma = std::fmax(float(double(c.thickness) * ctx.scale) * 0.5f, 0.3f);
            const GpuFrame blurred = gaussian_blur(image, sigma);
            // The third number grows with both settings: intensity 0.5 with sigma 4 gives 5.
            // Intensity above 1 adds nothing.
            const Row row{std::sin(theta), -std::cos(theta), std::fmin(c.intensity, 1.0f) * sigma * 2.5f, 0};
            const GpuFrame inputs[2] = {image, blurred};
            return run_pass("fs_bevel", image.width, image.height, inputs, std::span(&row, 1));
        }
        case K::Median: {
            const auto& c = std::get<effects::MedianSettings>(settings);
            if (!(c.radius > 0)) return image;
            const int32_t n = kernels::core::to_i32(std::round(double(c.radius) * ctx.scale));
            // The pass gets one of two sizes. A rounded radius below 2, even 0, sends 1, and
            // larger ones send 2, so 10 pixels act like 2.
            const Row row{n < 2 ? 1.0f : 2.0f, 0, 0, 0};
            return run_pass("fs_median", image.width, image.height, std::span(&image, 1), std::span(&row, 1));
        }
        case K::Denoise: {
            const auto& c = std::get<effects::DenoiseSettings>(settings);
            if (!(c.amount > 0)) return image;
            // Amounts map to values just above 0.01 up to 0.16, so the pass does not receive 0.
            const Row row{std::fmin(c.amount, 1.0f) * 0.15f + 0.01f, 0, 0, 0};
            return run_pass("fs_denoise", image.width, image.height, std::span(&image, 1), std::span(&row, 1));
        }
        case K::Turbulence: {
            const auto& c = std::get<effects::TurbulenceSettings>(settings);
            // Only an exact 0 is skipped; a negative amount still runs.
            if (c.amount == 0) return image;
            // The noise is anchored to the settings' zero point, as in WaveWarp, and its size has
            // a floor of one pixel. The seed again travels as raw bits.
            const Row rows[2] = {{float((0 - ctx.frame_x) * ctx.scale), float((0 - ctx.frame_y) * ctx.scale),
                                  float(double(c.amount) * ctx.scale), std::fmax(float(double(c.size) * ctx.scale), 1.0f)},
                                 {c.evolution, std::bit_cast<float>(c.seed), 0, 0}};
            return run_pass("fs_turbulence", image.width, image.height, std::span(&image, 1), rows);
        }
        case K::Paint: {
            // The look's numbers depend on the picture's size only, never on its pixels.
            const raster_core::frame::LinearFrame sized{{}, image.width, image.height, 4};
            const auto r = kernels::generate::paint_look_rows(std::get<effects::Paint>(settings), ctx, sized);
            // Nine rows go out whatever the look, including four colours, so the shader can find
            // each value at a fixed place.
            const Row rows[9] = {{float(r.look), r.radial ? 1.0f : 0.0f, r.cell, float(r.octaves)},
                                 {r.origin[0], r.origin[1], r.contrast, r.brightness},
                                 {r.box[0], r.box[1], r.box[2], r.box[3]},
                                 {r.start[0], r.start[1], r.end[0], r.end[1]},
                                 {r.evolution, std::bit_cast<float>(r.seed), 0, 0},
                                 {r.colors[0][0], r.colors[0][1], r.colors[0][2], 0},
                                 {r.colors[1][0], r.colors[1][1], r.colors[1][2], 0},
                                 {r.colors[2][0], r.colors[2][1], r.colors[2][2], 0},
                                 {r.colors[3][0], r.colors[3][1], r.colors[3][2], 0}};
            return run_pass("fs_paint", image.width, image.height, std::span(&image, 1), rows);
        }
        case K::LensFlare: {
            const auto& c = std::get<effects::LensFlareSettings>(settings);
            const float b = clampf(c.brightness, 0, 3);
            if (!(b > 0)) return image;
            float w = float(image.width), h = float(image.height);
            // The middle starts as the picture's centre and is replaced by the content's centre
            // when there is a content box. Width and height are replaced with it, so the diagonal
            // below belongs to the same rectangle.
            std::array<float, 2> middle{w * 0.5f, h * 0.5f};
            if (ctx.content_width > 0 && ctx.content_height > 0) {
                w = float(ctx.content_width * ctx.scale);
                h = float(ctx.content_height * ctx.scale);
                middle = {w * 0.5f + kernels::core::to_pixel_x(ctx, ctx.content_x), h * 0.5f + kernels::core::to_pixel_y(ctx, ctx.content_y)};
            }
            // The second row opens with that diagonal, about 2203 for 1920 by 1080, with a floor
            // of 1.
            const Row rows[3] = {{kernels::core::to_pixel_x(ctx, c.center[0]), kernels::core::to_pixel_y(ctx, c.center[1]), middle[0], middle[1]},
                                 {std::fmax(std::sqrt(h * h + w * w), 1.0f), b, 0, 0},
                                 {c.color[0], c.color[1], c.color[2], 0}};
            return run_pass("fs_lens_flare", image.width, image.height, std::span(&image, 1), rows);
        }
        case K::Particles: {
            const auto list = kernels::generate::particle_list(std::get<effects::ParticlesSettings>(settings), ctx);
            // Returning here avoids asking for a buffer with no contents.
            if (list.empty()) return image;
            std::vector<float> values;
            values.reserve(list.size() * 8);
            for (const auto& particle : list) values.insert(values.end(), particle.begin(), particle.end());
            const VkBuffer table = pass_table(values);
            if (table == VK_NULL_HANDLE) return std::nullopt;
            // The particles lie end to end in the table, so the pass needs their count from this
            // row.
            const Row row{float(list.size()), 0, 0, 0};
            return run_pass("fs_particles", image.width, image.height, std::span(&image, 1), std::span(&row, 1), table);
        }
        case K::Timecode: {
            const auto l = kernels::generate::timecode_layout(std::get<effects::TimecodeSettings>(settings), ctx);
            const auto& d = l.digits;
            // Eight digits are split over the last two rows, the first four ahead of the other
            // four.
            const Row rows[4] = {{l.x0, l.y0, l.height, l.char_width},
                                 {l.color[0], l.color[1], l.color[2], l.color[3]},
                                 {float(d[0]), float(d[1]), float(d[2]), float(d[3])},
                                 {float(d[4]), float(d[5]), float(d[6]), float(d[7])}};
            return run_pass("fs_timecode", image.width, image.height, std::span(&image, 1), rows);
        }
        case K::Wipe: {
            const auto& w = std::get<effects::Wipe>(settings);
            const auto r = kernels::reveal::wipe_rows(w, ctx, image.width, image.height);
            // The kernel's second number decides whether there is anything to draw, so it is
            // tested before the eight values are split into two rows.
            if (!(r[1] > 0)) return image;
            const Row rows[2] = {{r[0], r[1], r[2], r[3]}, {r[4], r[5], r[6], r[7]}};
            return run_pass("fs_wipe", image.width, image.height, std::span(&image, 1), rows);
        }
        // Timing has no pass of its own; the pixels go through untouched.
        case K::Timing:
            return image;
    }
    // Reached only when the kind matches no case, since each case returns. Leaving out a default
    // lets compilers warn when a new kind has no case here.
    return std::nullopt;
}

}  // namespace compositor::gpu::walk
