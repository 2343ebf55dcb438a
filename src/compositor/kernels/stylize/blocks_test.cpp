/*
 * Checks the block averages and the simpler looks against values worked out independently. Mosaic
 * and blur area are compared with plain box averages of the untouched input, within a small
 * tolerance. pixelate itself must match a slow per-pixel reference bit for bit, which guards the
 * sharing of one mean across a cell. Edge finding, fill and letterbox are checked against their
 * formulas at chosen pixels. The last test compares results across thread counts.
 */
#include "compositor/kernels/stylize/blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "compositor/kernels/core/kernel_testing.h"

namespace compositor::kernels::stylize {
namespace {

using testing::same_bits;
using testing::same_on_any_thread_count;
using testing::varied_picture;

// The plain average of the pixels [x0, x1) × [y0, y1), channel c.
double box_average(const LinearFrame& f, std::uint64_t x0, std::uint64_t y0, std::uint64_t x1, std::uint64_t y1, int c) {
    // Summed in double, so that its own rounding stays far below the tolerance of the comparisons.
    // The box must not be empty, as its size is the divisor.
    double sum = 0;
    for (std::uint64_t y = y0; y < y1; ++y)
        for (std::uint64_t x = x0; x < x1; ++x) sum += f.pixels[f.index(x, y) + c];
    return sum / static_cast<double>((x1 - x0) * (y1 - y0));
}

// A corner at 12 with cells of 8 puts grid lines at 4, 12, 20, 28 and 36, so a picture of 40 by 30
// has cut cells along all four sides.
TEST(Blocks, MosaicAveragesCellsAlignedToTheContentCorner) {
    const LinearFrame input = varied_picture(40, 30);
    LinearFrame f = input;
    // Content box corner at pixel (12, 12), cells of 8.
    apply_mosaic({.size = 8}, f,
                 {.content_x = 12, .content_y = 12, .content_width = 16, .content_height = 16, .frame_x = 0,
                  .frame_y = 0, .scale = 1});
    // Pixel (13, 19) lies in the whole cell from 12 to 19 on both axes. Eight pixels a side are
    // below the 16 samples, so the mean is exact up to rounding.
    EXPECT_NEAR(f.pixels[f.index(13, 19)], box_average(input, 12, 12, 20, 20, 0), 1e-5);
    // The cell cut by the picture's corner averages only its inside part: x 0..3, y 0..3.
    EXPECT_NEAR(f.pixels[f.index(1, 2) + 3], box_average(input, 0, 0, 4, 4, 3), 1e-5);
    // The cell cut by the right and bottom edges: x 36..39, y 28..29.
    EXPECT_NEAR(f.pixels[f.index(39, 29) + 1], box_average(input, 36, 28, 40, 30, 1), 1e-5);

    LinearFrame small = input;
    // 1.4 rounds to a cell of one pixel, which must leave the input's bits alone.
    apply_mosaic({.size = 1.4f}, small, {});
    EXPECT_TRUE(same_bits(small, input));
}

TEST(Blocks, LargeCellsAreSampledSixteenTimesASide) {
    const LinearFrame input = varied_picture(40, 40);
    LinearFrame f = input;
    // One cell covers the whole picture, so any pixel holds the mean; the sampled places on each
    // axis are 1, 3, 6 and so on up to 38.
    pixelate(f, {0, 0, 40, 40}, 0, 0, 40);
    double sum = 0;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) sum += input.pixels[input.index((2 * i + 1) * 40 / 32, (2 * j + 1) * 40 / 32)];
    EXPECT_NEAR(f.pixels[0], sum / 256, 1e-5);
    // The sampled mean must differ from the full average on this input; otherwise the check above
    // could not tell sampling from reading each pixel.
    EXPECT_NE(static_cast<float>(sum / 256), static_cast<float>(box_average(input, 0, 0, 40, 40, 0)));
}

// Each pixel summing its own cell's samples, as the cell means must give bit for bit.
LinearFrame pixelate_per_pixel(const LinearFrame& in, PixelArea area, std::int64_t ox, std::int64_t oy,
                               std::int64_t cell) {
    // Reading from in and writing to out keeps results from feeding back into later sums, so the
    // order of the pixels does not matter here.
    LinearFrame out = in;
    const auto w = static_cast<std::int64_t>(in.width), h = static_cast<std::int64_t>(in.height);
    const auto block = [cell](std::int64_t v, std::int64_t o, std::int64_t len) {
        const std::int64_t d = v - o;
        // Rounds down by another route than floor_div: with cells of 7, d = −7 gives −1 and d = −8
        // gives −2.
        const std::int64_t b = d >= 0 ? d / cell : -((-d + cell - 1) / cell);
        const std::int64_t start = std::max<std::int64_t>(o + b * cell, 0);
        const std::int64_t end = std::max(std::min(o + b * cell + cell, len), start + 1);
        return std::array<std::int64_t, 3>{start, end - start, std::min<std::int64_t>(end - start, 16)};
    };
    for (std::int64_t y = std::max<std::int64_t>(area.y0, 0); y < std::min(area.y1, h); ++y) {
        const auto [sy0, cy, ny] = block(y, oy, h);
        for (std::int64_t x = std::max<std::int64_t>(area.x0, 0); x < std::min(area.x1, w); ++x) {
            const auto [sx0, cx, nx] = block(x, ox, w);
            // The samples are added row by row and in float, as pixelate does. Another order or a
            // wider type could change the last bits and break the exact comparison.
            float sum[4] = {};
            for (std::int64_t j = 0; j < ny; ++j)
                for (std::int64_t i = 0; i < nx; ++i)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += in.pixels[in.index(static_cast<std::uint64_t>(sx0 + (2 * i + 1) * cx / (2 * nx)),
                                                     static_cast<std::uint64_t>(sy0 + (2 * j + 1) * cy / (2 * ny))) +
                                            static_cast<std::size_t>(c)];
            const float f = 1.0f / static_cast<float>(nx * ny);
            for (int c = 0; c < 4; ++c)
                out.pixels[out.index(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(y)) +
                           static_cast<std::size_t>(c)] = sum[c] * f;
        }
    }
    return out;
}

TEST(Blocks, CellMeansGiveEachPixelsOwnSum) {
    const LinearFrame input = varied_picture(67, 45);
    // The cases cover a negative origin, an area reaching past the picture, an area one column
    // wide that still samples cells three wide, and cells above 16 pixels. With cells of 100 and
    // origin 1, the first column is a block of its own and the other 66 form the second.
    const struct {
        PixelArea area;
        std::int64_t ox, oy, cell;
    } cases[] = {{{0, 0, 67, 45}, 0, 0, 4},    {{0, 0, 67, 45}, 5, -3, 7},   {{10, 7, 50, 33}, 10, 7, 6},
                 {{-5, -5, 80, 60}, 3, 2, 25}, {{20, 11, 21, 40}, 20, 11, 3}, {{0, 0, 67, 45}, 1, 1, 100}};
    for (const auto& c : cases) {
        LinearFrame got = input;
        pixelate(got, c.area, c.ox, c.oy, c.cell);
        EXPECT_TRUE(same_bits(got, pixelate_per_pixel(input, c.area, c.ox, c.oy, c.cell))) << c.cell << " " << c.ox;
    }
}

TEST(Blocks, BlurAreaChangesOnlyTheCoveredPart) {
    const LinearFrame input = varied_picture(32, 32);
    LinearFrame outside = input;
    // The area ends left of and above the picture, so cutting it leaves a reversed range and
    // nothing is written.
    apply_blur_area({.center = {-50, -50}, .size = {20, 20}, .block = 4}, outside, {});
    EXPECT_TRUE(same_bits(outside, input));

    LinearFrame part = input;
    apply_blur_area({.center = {0, 0}, .size = {16, 16}, .block = 4}, part, {});  // covers x, y 0..7
    // The grid starts at −8, so the cells begin at −8, −4, 0 and 4, and pixel (5, 6) belongs to
    // the one from 4 to 7.
    EXPECT_NEAR(part.pixels[part.index(5, 6)], box_average(input, 4, 4, 8, 8, 0), 1e-5);
    // Column 8 and row 8 are the first places past the exclusive ends.
    EXPECT_EQ(part.pixels[part.index(8, 3)], input.pixels[input.index(8, 3)]);
    EXPECT_EQ(part.pixels[part.index(3, 8)], input.pixels[input.index(3, 8)]);
}

TEST(Blocks, FindEdgesFillAndLetterbox) {
    LinearFrame flat = LinearFrame::zeroed(5, 4, 4);
    for (std::uint64_t i = 0; i < 20; ++i) flat.pixels[i * 4 + 3] = 0.6f, flat.pixels[i * 4] = 0.3f;
    apply_find_edges({.amount = 20}, flat);
    // A flat picture has no differences, so white is left, scaled by the alpha of 0.6. Green
    // started at 0 and shows that the colour is replaced, not darkened.
    for (std::uint64_t i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(flat.pixels[i * 4 + 1], 0.6f);

    LinearFrame column = varied_picture(1, 6);
    const LinearFrame col_in = column;
    apply_find_edges({.amount = 5}, column);
    // gx is 0 in a one-pixel-wide picture: only the vertical difference darkens.
    const float ly0 = core::luma709(col_in.pixels[0], col_in.pixels[1], col_in.pixels[2]);
    const float ly1 = core::luma709(col_in.pixels[4], col_in.pixels[5], col_in.pixels[6]);
    // An amount of 5 gives the factor 5 / 5 · 4 = 4. In the top row the upper neighbour is the
    // pixel itself, which leaves ly1 − ly0.
    EXPECT_FLOAT_EQ(column.pixels[0], core::clampf(1 - std::fabs(ly1 - ly0) * 4, 0, 1) * col_in.pixels[3]);

    LinearFrame fill = varied_picture(8, 8);
    const LinearFrame fill_in = fill;
    apply_fill({.color = {0.2f, 0.4f, 0.6f, 1}, .opacity = 1}, fill);
    for (std::uint64_t i = 0; i < 64; ++i) {
        const float a = fill_in.pixels[i * 4 + 3];
        // At full strength the colour is replaced by the fill times the pixel's alpha, and the
        // alpha must come back unchanged.
        EXPECT_FLOAT_EQ(fill.pixels[i * 4 + 1], 0.4f * a);
        EXPECT_EQ(fill.pixels[i * 4 + 3], a);
    }

    LinearFrame bars = varied_picture(6, 10);
    // The frame begins two rows above the content, so the content box covers rows 2 to 7 of the
    // ten.
    const cpu::EffectContext grown{.content_x = 0, .content_y = 0, .content_width = 6, .content_height = 6,
                                   .frame_x = 0, .frame_y = -2, .scale = 1};
    apply_letterbox({.height = 0.5f}, bars, grown);
    // Half of 6 rows is 3, so top and bottom both come to 5 and the bars cover the whole picture.
    for (std::uint64_t i = 0; i < 60; ++i) EXPECT_EQ(bars.pixels[i * 4 + 3], 1.0f);
    LinearFrame thin = varied_picture(6, 10);
    const LinearFrame thin_in = thin;
    apply_letterbox({.height = 0.25f}, thin, grown);  // top = round(2 + 1.5) = 4, bottom = round(8 − 1.5) = 7
    for (std::uint64_t y = 0; y < 10; ++y) {
        const bool bar = y < 4 || y >= 7;
        EXPECT_EQ(thin.pixels[thin.index(2, y) + 3], bar ? 1.0f : thin_in.pixels[thin_in.index(2, y) + 3]) << y;
    }
}

TEST(Blocks, SameBytesOnAnyThreadCount) {
    const LinearFrame input = varied_picture(45, 37);
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_mosaic({.size = 7}, f, {}); }));
    // Cells of 23 with the origin at row 9 cut the rows 4 to 29 into just two bands, one ending at
    // row 8 and one from row 9, so there is little to share out.
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { pixelate(f, {3, 4, 40, 30}, -5, 9, 23); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_find_edges({.amount = 3}, f); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_fill({.color = {0.1f, 0, 0, 0.5f}, .opacity = 0.5f}, f); }));
    EXPECT_TRUE(same_on_any_thread_count(input, [](LinearFrame& f) { apply_letterbox({.height = 0.1f}, f, {}); }));
}

}  // namespace
}  // namespace compositor::kernels::stylize
