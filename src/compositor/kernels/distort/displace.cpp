/*
 * Moves the pixels of a picture for four effects. Wave warp and turbulence work out a fractional
 * source position for each pixel and sample there, while offset and motion tile copy whole pixels
 * and repeat the content box. All of them map backwards, from the pixel being written to the place
 * it is read from. Lengths in the settings are multiplied by the context's scale, and the frame
 * origin is subtracted from positions first. The margin functions bound how far an effect reaches,
 * so they must stay in step with the limits used in the matching apply functions.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "compositor/kernels/distort/distort.h"
#include "compositor/kernels/distort/resample.h"

namespace compositor::kernels::distort {
namespace {

// The content box in whole pixels, at least one pixel a side.
struct WholeBox {
    // The origin may be negative and the box may reach past the picture, so callers have to check
    // sources against the picture themselves.
    std::int64_t x0, y0, bw, bh;
};

// Without a positive width and height in the context the box is the whole picture. Origin and size
// are rounded separately: content_x 4, frame_x -2, width 20 and scale 1.5 give x0 = 9 and bw = 30.
WholeBox whole_box(const EffectContext& ctx, const LinearFrame& picture) {
    WholeBox b{0, 0, static_cast<std::int64_t>(picture.width), static_cast<std::int64_t>(picture.height)};
    if (ctx.content_width > 0 && ctx.content_height > 0) {
        b.x0 = core::round_i64(static_cast<float>((ctx.content_x - ctx.frame_x) * ctx.scale));
        b.y0 = core::round_i64(static_cast<float>((ctx.content_y - ctx.frame_y) * ctx.scale));
        b.bw = core::round_i64(static_cast<float>(ctx.content_width * ctx.scale));
        b.bh = core::round_i64(static_cast<float>(ctx.content_height * ctx.scale));
    }
    // A very small box can round to 0, and wrap and floor_div divide by these sides.
    b.bw = std::max<std::int64_t>(b.bw, 1);
    b.bh = std::max<std::int64_t>(b.bh, 1);
    return b;
}

constexpr int kKeep = 0, kCopy = 1, kClear = 2;

// The remainder in C++ takes the sign of v, so -1 % 12 is -1 and has to become 11. For a positive
// n the result lies in 0 to n - 1.
std::int64_t wrap(std::int64_t v, std::int64_t n) {
    const std::int64_t m = v % n;
    return m < 0 ? m + n : m;
}

// Division in C++ rounds towards zero, which would put -1 / 12 in tile 0; here it gives -1, while
// -12 / 12 stays -1 because nothing remains. Together with wrap it splits a position into tile
// number and place within the tile.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Whole pixels from the picture as it was before: source(x, y, sx, sy) keeps the pixel, clears it,
// or names the pixel to copy; a source outside the picture is transparent.
template <typename Source>
void copy_whole_pixels(LinearFrame& picture, const Source& source) {
    if (core::is_empty(picture)) return;
    const auto w = static_cast<std::int64_t>(picture.width), h = static_cast<std::int64_t>(picture.height);
    // Rows are written from the unchanged earlier picture, since a source may lie in a row that
    // has already been rewritten.
    core::rewrite_rows(picture, [&](std::uint64_t uy, float* row, const core::FrameView& before) {
        const auto y = static_cast<std::int64_t>(uy);
        for (std::int64_t x = 0; x < w; ++x) {
            std::int64_t sx = x, sy = y;
            const int what = source(x, y, sx, sy);
            float* out = row + x * 4;
            // Resets the source in case the callback altered it, then shares the copy below.
            if (what == kKeep) {
                sx = x;
                sy = y;
            } else if (what == kClear || sx < 0 || sy < 0 || sx >= w || sy >= h) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            const float* p = before.pixels + (sy * w + sx) * 4;
            for (int i = 0; i < 4; ++i) out[i] = p[i];
        }
    });
}

}  // namespace

// The shift has length |sin| × amplitude, so it never exceeds the amplitude. A height of -2.5 at
// scale 2 gives 5.
std::uint64_t wave_warp_margin(const effects::WaveWarpSettings& s, const EffectContext& ctx) {
    return core::to_count(std::ceil(std::fabs(static_cast<double>(s.height)) * ctx.scale));
}

// Direction is in degrees, and 0 gives (dx, dy) = (0, -1), which points up. The wave runs along
// that direction and moves pixels at right angles to it, along (dy, -dx).
void apply_wave_warp(const effects::WaveWarpSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (s.height == 0) return;
    // Phase counts whole waves, so only its fraction matters. fmod keeps the sign, so -0.25 stays
    // negative until 1 is added and it becomes 0.75.
    float ph = std::fmod(s.phase, 1.0f);
    if (ph < 0) ph += 1.0f;
    const float phi = ph * 6.2831855f;
    const float theta = s.direction * 0.017453292f;
    const float dx = std::sin(theta), dy = -std::cos(theta);
    const auto amp = static_cast<float>(static_cast<double>(s.height) * ctx.scale);
    // At least one pixel, so a width of 0 cannot lead to a division by zero.
    const float len = std::fmax(static_cast<float>(static_cast<double>(s.width) * ctx.scale), 1.0f);
    // The pixel position of coordinate 0: with frame_x -2 and scale 1.5 it is 3. Measuring from
    // there keeps the wave in place when the picture starts at another frame origin.
    const float ox = static_cast<float>((0 - ctx.frame_x) * ctx.scale), oy = static_cast<float>((0 - ctx.frame_y) * ctx.scale);
    resample(picture, [=](float x, float y) -> std::array<float, 2> {
        const float along = (y - oy) * dy + (x - ox) * dx;
        const float sn = std::sin(along / len * 6.2831855f - phi);
        return {x + dy * sn * amp, y - sn * amp * dx};
    });
}

std::uint64_t turbulence_margin(const effects::TurbulenceSettings& s, const EffectContext& ctx) {
    return core::to_count(std::ceil(std::fabs(static_cast<double>(s.amount)) * ctx.scale));
}

// The noise is read at positions divided by the cell size, so a larger size gives broader swirls.
// An amount of 0 returns before any sampling and leaves the bits alone.
void apply_turbulence(const effects::TurbulenceSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (s.amount == 0) return;
    const auto amp = static_cast<float>(static_cast<double>(s.amount) * ctx.scale);
    const float cell = std::fmax(static_cast<float>(static_cast<double>(s.size) * ctx.scale), 1.0f);
    const float ox = static_cast<float>((0 - ctx.frame_x) * ctx.scale), oy = static_cast<float>((0 - ctx.frame_y) * ctx.scale);
    const std::uint32_t seed = s.seed;
    const float z = s.evolution;
    // The two noises of a whole row at once, then each pixel read where they move it.
    if (core::is_empty(picture)) return;
    const std::uint64_t w = picture.width;
    core::rewrite_rows(picture, [&](std::uint64_t uy, float* row, const core::FrameView& before) {
        const float y = static_cast<float>(uy) + 0.5f;
        // Each row has its own buffers, so rows share no working memory.
        std::vector<float> us(w), nx(w), ny(w);
        for (std::uint64_t i = 0; i < w; ++i)
            us[i] = (static_cast<float>(i) + 0.5f - ox) / cell;
        const float v = (y - oy) / cell;
        core::fractal_row(us.data(), w, v, seed, z, 2, nx.data());
        // A different seed gives the vertical shift its own noise; with the same one each pixel
        // would move equally in x and y, along a diagonal.
        core::fractal_row(us.data(), w, v, seed + 977u, z, 2, ny.data());
        // Where each pixel reads, the whole row at once, then the reads eight at a time.
        for (std::uint64_t i = 0; i < w; ++i) {
            // The noise is replaced in place by the position to read. 0.5 means no shift, and 0.75
            // with an amplitude of 6 reads 3 pixels further right. The test repeats this
            // arithmetic bit for bit, so regrouping it can break the comparison.
            nx[i] = (static_cast<float>(i) + 0.5f) + ((nx[i] - 0.5f) * 2.0f) * amp;
            ny[i] = y + ((ny[i] - 0.5f) * 2.0f) * amp;
        }
        bilinear_samples(before, nx.data(), ny.data(), w, row);
    });
}

// The shift names the point that lands on the box's centre. With a box 30 wide at 0, a shift of 25
// gives 25 - 15 = 10, so each pixel reads 10 pixels to its right.
void apply_offset(const effects::OffsetSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const WholeBox b = whole_box(ctx, picture);
    const float fx = core::to_pixel_x(ctx, s.shift[0]) - (static_cast<float>(b.bw) * 0.5f + static_cast<float>(b.x0));
    const float fy = core::to_pixel_y(ctx, s.shift[1]) - (static_cast<float>(b.bh) * 0.5f + static_cast<float>(b.y0));
    const std::int64_t sx = core::round_i32(fx), sy = core::round_i32(fy);
    if (core::is_empty(picture)) return;
    const auto w = static_cast<std::int64_t>(picture.width), h = static_cast<std::int64_t>(picture.height);
    // Whole rows of the box move as at most two runs (the wrap splits them), so they are copied
    // run by run; sources outside the picture are transparent, pixels outside the box stay.
    const std::int64_t left = std::clamp<std::int64_t>(b.x0, 0, w), right = std::clamp(b.x0 + b.bw, left, w);
    const auto copy = [](float* to, const float* from, std::int64_t pixels) {
        std::memcpy(to, from, static_cast<std::size_t>(pixels) * 4 * sizeof(float));
    };
    core::rewrite_rows(picture, [&](std::uint64_t uy, float* row, const core::FrameView& before) {
        const auto y = static_cast<std::int64_t>(uy);
        const float* own = before.pixels + y * w * 4;
        if (y < b.y0 || y >= b.y0 + b.bh || left >= right) {
            copy(row, own, w);
            return;
        }
        copy(row, own, left);
        copy(row + right * 4, own + right * 4, w - right);
        // Wraps by the full box, not the clipped one, so the parts beyond the picture still take
        // up room in the cycle.
        const std::int64_t src_y = b.y0 + wrap(y + sy - b.y0, b.bh);
        std::int64_t x = left;
        while (x < right) {
            const std::int64_t src_x = b.x0 + wrap(x + sx - b.x0, b.bw);
            // The run ends where the source reaches the box's right edge or the destination its end.
            const std::int64_t run = std::min(right - x, b.x0 + b.bw - src_x);
            float* out = row + x * 4;
            // The part of the run whose sources lie in the picture is one copy; the rest is clear.
            const bool row_inside = src_y >= 0 && src_y < h;
            // Take a box from -6, 20 wide, and a shift of 7. The first run copies 7 pixels from
            // source 7. The second starts at source -6, so in_begin is 6 and in_end 7: six clear
            // pixels, then one copied from source 0. A source row outside the picture sets both to
            // run, which clears it all.
            const std::int64_t in_begin = row_inside ? std::clamp<std::int64_t>(-src_x, 0, run) : run;
            const std::int64_t in_end = row_inside ? std::clamp<std::int64_t>(w - src_x, in_begin, run) : run;
            std::fill(out, out + in_begin * 4, 0.0f);
            if (in_end > in_begin) copy(out + in_begin * 4, before.pixels + (src_y * w + src_x + in_begin) * 4, in_end - in_begin);
            std::fill(out + in_end * 4, out + run * 4, 0.0f);
            x += run;
        }
    });
}

// Half of the extra tiles lie on each side, and one number serves both axes, so the larger wins: 3
// × 3 tiles of a 100 × 50 box give 100.
std::uint64_t motion_tile_margin(const effects::MotionTileSettings& s, const EffectContext& ctx) {
    const double w = std::clamp(static_cast<double>(s.width), 1.0, 5.0);
    const double h = std::clamp(static_cast<double>(s.height), 1.0, 5.0);
    const double cw = ctx.content_width > 0 && ctx.content_height > 0 ? ctx.content_width : 0;
    const double ch = ctx.content_width > 0 && ctx.content_height > 0 ? ctx.content_height : 0;
    return core::to_count(std::ceil(std::max((w - 1) * 0.5 * cw, (h - 1) * 0.5 * ch) * ctx.scale));
}

void apply_motion_tile(const effects::MotionTileSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const WholeBox b = whole_box(ctx, picture);
    const float w = core::clampf(s.width, 1, 5), h = core::clampf(s.height, 1, 5);
    const float hx = w * static_cast<float>(b.bw) * 0.5f, hy = h * static_cast<float>(b.bh) * 0.5f;
    const float cx = static_cast<float>(b.bw) * 0.5f + static_cast<float>(b.x0);
    const float cy = 0.5f * static_cast<float>(b.bh) + static_cast<float>(b.y0);
    const bool mirror = s.mirror;
    // Every odd tile is flipped when mirroring, so neighbours meet at the same edge pixel. With n
    // = 12, position -1 is in tile -1 at place 11 and reads 0, just as position 0 does.
    const auto tile = [mirror](std::int64_t v, std::int64_t n) {
        const std::int64_t m = wrap(v, n);
        return mirror && (floor_div(v, n) & 1) != 0 ? n - 1 - m : m;
    };
    copy_whole_pixels(picture, [&](std::int64_t x, std::int64_t y, std::int64_t& ix, std::int64_t& iy) {
        // Compares pixel centres with half the tiled extent: for one tile over pixels 12 to 23 the
        // centre is 18 and the half 6, so pixel 11 is 6.5 away and cleared, while pixel 12 is 5.5
        // away and stays.
        if (std::fabs(static_cast<float>(x) + 0.5f - cx) > hx || std::fabs(static_cast<float>(y) + 0.5f - cy) > hy) {
            return kClear;
        }
        ix = b.x0 + tile(x - b.x0, b.bw);
        iy = b.y0 + tile(y - b.y0, b.bh);
        return kCopy;
    });
}

}  // namespace compositor::kernels::distort
