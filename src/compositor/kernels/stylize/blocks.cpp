/*
 * Averages a picture in blocks and applies a few simpler looks, all in place. Mosaic and blur area
 * turn their settings into a cell size, a grid origin and an area, and both end in pixelate, which
 * cuts the area into bands of cells and fills it cell by cell. Edge finding copies the luma into a
 * buffer of its own first, because its second pass overwrites colours that neighbouring rows still
 * need. Fill and letterbox look at no neighbours. Colours are handled as already multiplied by
 * alpha.
 */
#include "compositor/kernels/stylize/blocks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace compositor::kernels::stylize {
namespace {

// One cell along one axis, cut to the picture: its first pixel, its length and how many samples to
// take from it. pixelate pairs one for the rows with one for the columns.
struct Block {
    std::int64_t start, count, samples;
};

// Division rounding down, where the language rounds towards zero. For −1 / 8 the quotient is 0
// with a remainder, and the differing signs make it −1; otherwise the cells on both sides of the
// origin would share number 0. b must not be 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// With v = 2, origin 4, cell 8 and len 40, b is −1 and the cell runs from −4 to 4; cut to the
// picture it starts at 0 and has 4 pixels.
Block block_of(std::int64_t v, std::int64_t origin, std::int64_t cell, std::int64_t len) {
    const std::int64_t c = std::max<std::int64_t>(cell, 1);
    const std::int64_t b = floor_div(v - origin, c);
    const std::int64_t first = origin + b * c;
    const std::int64_t start = std::max<std::int64_t>(first, 0);
    // At least one pixel is kept, so the loops that step by count move on and the sample count is
    // no zero divisor.
    const std::int64_t end = std::max(std::min(first + c, len), start + 1);
    const std::int64_t count = end - start;
    return {start, count, std::min<std::int64_t>(count, 16)};
}

// The grid origin moved by whole cells to within one cell of the picture's corner: the blocks stay
// the same, and an origin from a far-off setting cannot overflow the products in block_of.
std::int64_t near_origin(std::int64_t origin, std::int64_t cell) {
    const std::int64_t c = std::max<std::int64_t>(cell, 1);
    // The remainder takes the sign of the origin: −3 with cells of 7 leaves −3 and is moved up to
    // 4.
    const std::int64_t r = origin % c;
    return r < 0 ? r + c : r;
}

}  // namespace

// Each cell's mean is worked out once, from the same samples in the same order as for each of its
// pixels, and then written to every pixel of the cell inside the area. A band of cells only reads
// and writes its own rows, so the bands run in parallel on the picture itself.
void pixelate(LinearFrame& picture, PixelArea area, std::int64_t origin_x, std::int64_t origin_y, std::int64_t cell) {
    const auto w = static_cast<std::int64_t>(picture.width), h = static_cast<std::int64_t>(picture.height);
    // The area may reach past the picture or lie wholly outside it. Cutting it here lets the loops
    // below index pixels without further checks, and an area that ends up empty or reversed
    // returns.
    area.x0 = std::max<std::int64_t>(area.x0, 0);
    area.y0 = std::max<std::int64_t>(area.y0, 0);
    area.x1 = std::min(area.x1, w);
    area.y1 = std::min(area.y1, h);
    if (area.x0 >= area.x1 || area.y0 >= area.y1 || picture.pixels.empty()) return;
    const std::int64_t ox = near_origin(origin_x, cell), oy = near_origin(origin_y, cell);
    std::vector<Block> bands;
    // Stepping to the end of the current cell visits each band once. The first band may begin
    // above the area and the last may end below it.
    for (std::int64_t y = area.y0; y < area.y1;) {
        bands.push_back(block_of(y, oy, cell, h));
        y = bands.back().start + bands.back().count;
    }
    float* px = picture.pixels.data();
    frame::for_rows(bands.size(), [&](std::uint64_t band) {
        const Block by = bands[band];
        // The area limits what is written, not what is read: samples still come from the whole
        // cell.
        const std::int64_t row0 = std::max(by.start, area.y0), row1 = std::min(by.start + by.count, area.y1);
        for (std::int64_t x = area.x0; x < area.x1;) {
            const Block bx = block_of(x, ox, cell, w);
            float sum[4] = {0, 0, 0, 0};
            for (std::int64_t j = 0; j < by.samples; ++j) {
                // The middle of the j-th of samples equal parts, in whole numbers. Up to 16 pixels
                // this is simply j, so each pixel is read once; for 40 pixels it gives 1, 3, 6, 8
                // and so on up to 38.
                const std::int64_t sy = by.start + ((2 * j + 1) * by.count) / (2 * by.samples);
                for (std::int64_t i = 0; i < bx.samples; ++i) {
                    const std::int64_t sx = bx.start + ((2 * i + 1) * bx.count) / (2 * bx.samples);
                    const float* p = px + (sy * w + sx) * 4;
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            }
            const float f = 1.0f / static_cast<float>(bx.samples * by.samples);
            float mean[4];
            for (int c = 0; c < 4; ++c) mean[c] = sum[c] * f;
            const std::int64_t col0 = std::max(bx.start, area.x0), col1 = std::min(bx.start + bx.count, area.x1);
            // Writing starts after the mean is complete, because the cell's own pixels are its
            // source.
            for (std::int64_t y = row0; y < row1; ++y) {
                float* o = px + (y * w + col0) * 4;
                for (std::int64_t k = col0; k < col1; ++k, o += 4) std::copy_n(mean, 4, o);
            }
            x = bx.start + bx.count;
        }
    });
}

void apply_mosaic(const effects::MosaicSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const std::int64_t cell = std::max<std::int64_t>(core::round_i64(static_cast<double>(s.size) * ctx.scale), 1);
    // A cell of one pixel is its own average, so a size of 1.4 at scale 1 changes nothing.
    if (cell < 2) return;
    std::int64_t ox = 0, oy = 0;
    const core::ContentBox box = core::content_box(ctx, picture);
    if (box.given) {
        ox = core::round_i32(static_cast<float>(box.x));
        oy = core::round_i32(static_cast<float>(box.y));
    }
    pixelate(picture, {0, 0, static_cast<std::int64_t>(picture.width), static_cast<std::int64_t>(picture.height)},
             ox, oy, cell);
}

void apply_blur_area(const effects::BlurAreaSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    const float cx = core::to_pixel_x(ctx, s.center[0]), cy = core::to_pixel_y(ctx, s.center[1]);
    // fmax turns a negative or NaN size into 0, which leaves an empty area.
    const double hw = std::fmax(static_cast<double>(s.size[0]), 0.0) * ctx.scale * 0.5;
    const double hh = std::fmax(static_cast<double>(s.size[1]), 0.0) * ctx.scale * 0.5;
    const PixelArea area{core::round_i64(cx - hw), core::round_i64(cy - hh), core::round_i64(cx + hw),
                         core::round_i64(cy + hh)};
    const std::int64_t cell = std::max<std::int64_t>(core::round_i64(static_cast<double>(s.block) * ctx.scale), 1);
    if (cell == 1) return;
    // The grid hangs on the area's own corner before it is cut to the picture, so the blocks move
    // with the area. A centre at pixel 0 and a width of 16 give −8 to 8, of which pixelate fills 0
    // to 7.
    pixelate(picture, area, area.x0, area.y0, cell);
}

void apply_find_edges(const effects::FindEdgesSettings& s, LinearFrame& picture) {
    if (core::is_empty(picture)) return;
    const float k = core::clampf(s.amount, 0, 20) / 5.0f * 4.0f;
    const std::uint64_t w = picture.width, h = picture.height;
    core::FrameBuffer luma(w, h, 1);
    core::each_row(picture, [&](std::uint64_t y, const float* row) {
        for (std::uint64_t x = 0; x < w; ++x) luma.data()[y * w + x] = core::luma709(row[x * 4], row[x * 4 + 1], row[x * 4 + 2]);
    });
    const float* l = luma.data();
    core::each_row(picture, [&](std::uint64_t y, float* row) {
        // At the border the pixel stands in for its missing neighbour, so the difference there
        // spans one pixel and not two.
        const std::uint64_t up = y == 0 ? 0 : y - 1, down = std::min(y + 1, h - 1);
        for (std::uint64_t x = 0; x < w; ++x) {
            const std::uint64_t left = x == 0 ? 0 : x - 1, right = std::min(x + 1, w - 1);
            const float gx = l[y * w + right] - l[y * w + left];
            const float gy = l[down * w + x] - l[up * w + x];
            const float e = core::clampf(1.0f - std::sqrt(gx * gx + gy * gy) * k, 0, 1);
            float* p = row + x * 4;
            // Flat places have e = 1 and become white at the pixel's alpha; strong differences go
            // to black. Alpha stays as it was.
            p[0] = p[1] = p[2] = e * p[3];
        }
    });
}

void apply_fill(const effects::FillSettings& s, LinearFrame& picture) {
    const float a = s.color[3];
    // Written as negations so that NaN returns too. This also keeps a zero alpha from the
    // divisions below.
    if (!(a > 0) || !(s.opacity > 0)) return;
    const float f[3] = {s.color[0] / a, s.color[1] / a, s.color[2] / a};
    const float k = s.opacity * a;
    const std::uint64_t w = picture.width;
    core::each_row(picture, [&](std::uint64_t, float* row) {
        for (std::uint64_t i = 0; i < w * 4; i += 4) {
            const float alpha = row[i + 3];
            // The plain fill colour is scaled to the pixel's alpha before mixing: 0.4 on a pixel
            // of alpha 0.5 aims at 0.2. Alpha is not written, so the picture's shape is kept.
            for (int c = 0; c < 3; ++c) row[i + c] = row[i + c] + (f[c] * alpha - row[i + c]) * k;
        }
    });
}

void apply_letterbox(const effects::LetterboxSettings& s, LinearFrame& picture, const EffectContext& ctx) {
    if (!(s.height > 0)) return;
    const core::ContentBox box = core::content_box(ctx, picture);
    const auto t0 = static_cast<float>(box.given ? box.y : 0.0);
    const auto e = static_cast<float>(box.given ? box.height : static_cast<double>(picture.height));
    // Half the height is the most a bar can take; there the two bars meet.
    const float bar = std::fmin(s.height, 0.5f) * e;
    const float top = std::round(t0 + bar), bottom = std::round(t0 + e - bar);
    // Only the bars' rows are handed to the pool, so that every task has a share of them.
    std::vector<std::uint64_t> bars;
    for (std::uint64_t y = 0; y < picture.height; ++y) {
        const auto fy = static_cast<float>(y);
        // Rows outside the content box count as bars too. With a box from row 2 to 8 and a height
        // of 0.25, rows 0 to 3 and 7 onwards are taken.
        if (!(fy >= top && fy < bottom)) bars.push_back(y);
    }
    const std::uint64_t w = picture.width;
    float* base = picture.pixels.data();
    compositor::frame::for_rows(bars.size(), [&](std::uint64_t k) {
        float* row = base + bars[k] * w * 4;
        for (std::uint64_t i = 0; i < w * 4; i += 4) {
            row[i] = row[i + 1] = row[i + 2] = 0;
            // The bars are made opaque, so they also cover places where the picture was
            // transparent.
            row[i + 3] = 1;
        }
    });
}

}  // namespace compositor::kernels::stylize
