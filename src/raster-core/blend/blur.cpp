/*
 * Blurs float frames by running one horizontal row routine twice, with a transpose in between and
 * another to turn the result back. The public entry points validate the frame, return early when
 * there is nothing to do, and hand a row callable to separable_pass, which drives rows_pass over
 * blocks of rows. The callables end in convolve_row or box_row, which pick a template by channel
 * count. No state is shared between blocks apart from read-only kernels and radii; row copies and
 * scratch belong to each block. Output must never alias input in the row routines or the
 * transpose, because neighbours are read after earlier pixels have been written.
 */
#include "raster-core/blend/blur.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/fatal.h"
#include "raster-core/blend/parallel_rows.h"
#include "raster-core/convert/frame_recycling.h"

namespace raster_core::blend {
namespace {

using frame::LinearFrame;

// Makes the float to integer cast defined for every input: negatives and not-a-number fail the
// first test and give 0. The literal 4294967295 rounds to 2^32 as a float, so anything that
// reaches the cast is below 2^32.
std::uint64_t saturate_u32(float v) {
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v >= 4294967295.0f) {
        return std::numeric_limits<std::uint32_t>::max();
    }
    return static_cast<std::uint64_t>(v);
}

// Ties go away from zero, which gaussian_box_radii depends on: 1.5 becomes 2. The limits sit just
// inside the 64-bit range, since casting a float beyond that range is undefined.
std::int64_t round_half_away(float v) {
    if (std::isnan(v)) {
        return 0;
    }
    const float r = std::round(v);
    if (r >= 9.2e18f) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (r <= -9.2e18f) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(r);
}

// Callers divide by channels right after this, and their switches treat the default case as 4, so
// both rely on the range being enforced here.
void check_channels(std::size_t channels) {
    if (channels < 1 || channels > 4) {
        common::fatal("a pixel has 1 to 4 channels");
    }
}

void check(const LinearFrame& frame) {
    if (!frame.consistent()) {
        common::fatal("a frame holds width × height × channels values");
    }
}

// The pass is given a fresh copy for each block of rows, so that any scratch it keeps is its own.
template <typename RowPass>
void rows_pass(LinearFrame& frame, const RowPass& row_pass) {
    // Rows are packed without padding, so row y starts at y * row_len; the consistency check made
    // by the callers is what keeps these spans inside pixels.
    const std::size_t row_len = static_cast<std::size_t>(frame.width * frame.channels);
    for_row_blocks(frame.height, [&](std::uint64_t begin, std::uint64_t end) {
        RowPass pass = row_pass;
        std::vector<float> input(row_len);
        for (std::uint64_t y = begin; y < end; ++y) {
            const std::span<float> row(frame.pixels.data() + y * row_len, row_len);
            // The pass writes over the row in place while still needing the old neighbours, so it
            // reads from this copy. The buffer is allocated once a block and reused for its rows.
            std::copy(row.begin(), row.end(), input.begin());
            pass(std::span<const float>(input), row);
        }
    });
}

// The row pass along rows, then along columns through a transposed copy.
template <typename RowPass>
void separable_pass(LinearFrame& frame, RowPass pass) {
    rows_pass(frame, pass);
    LinearFrame t = transposed(frame);
    rows_pass(t, pass);
    // The frame takes over the newly transposed result, so pointers into its pixels taken before
    // the blur must not be used afterwards.
    frame = transposed(t);
}

}  // namespace

std::vector<float> gaussian_kernel(float sigma) {
    // Written as a negated comparison so that a not-a-number sigma also gets the identity kernel.
    if (!(sigma >= 0.3f)) {
        return {1.0f};
    }
    sigma = std::min(sigma, 8.0f);
    // Three sigmas on each side: sigma 1 gives r = 3 and 7 weights, sigma 8 gives r = 24 and 49.
    const std::int64_t r = static_cast<std::int64_t>(saturate_u32(std::ceil(3.0f * sigma)));
    const float two_var = (sigma * 2.0f) * sigma;
    std::vector<float> weights;
    weights.reserve(static_cast<std::size_t>(2 * r + 1));
    float total = 0.0f;
    for (std::int64_t i = -r; i <= r; ++i) {
        // The exponent uses i * i, so weights at -i and i are bit for bit equal and the kernel is
        // exactly symmetric.
        const float w = std::exp(-static_cast<float>(i * i) / two_var);
        weights.push_back(w);
        total += w;
    }
    // Cutting the tails off leaves a sum that is not 1; dividing by it keeps a flat area at its
    // own level.
    for (float& w : weights) {
        w /= total;
    }
    return weights;
}

// A box of width w has variance (w² - 1) / 12, and variances of successive blurs add. Three equal
// boxes would therefore need width sqrt(12σ² / 3 + 1), which is rarely an odd integer, so m boxes
// take the odd width w below it and the rest take w + 2. For sigma 10: v = 1200, the ideal is
// 20.02, w = 19, m = -120 / -80 = 1.5, rounded to 2, giving widths 19, 19, 21 and radii 9, 9, 10.
std::array<std::uint32_t, 3> gaussian_box_radii(float sigma) {
    const float v = (sigma * 12.0f) * sigma;
    const float ideal = std::sqrt(v / 3.0f + 1.0f);
    // The narrow box width: the largest odd width not above the ideal one.
    std::int64_t w = static_cast<std::int64_t>(saturate_u32(std::floor(ideal)));
    // Only an odd width has a centre pixel; an even one would shift the picture by half a pixel.
    if (w % 2 == 0) {
        w -= 1;
    }
    const float wf = static_cast<float>(w);
    // Solves m(w² - 1) + (3 - m)((w + 2)² - 1) = v for m, the number of narrow boxes.
    const std::int64_t m = round_half_away((v - 3.0f * wf * wf - 12.0f * wf - 9.0f) / (-4.0f * wf - 4.0f));
    std::array<std::uint32_t, 3> radii{};
    for (std::int64_t k = 0; k < 3; ++k) {
        const std::int64_t width = k < m ? w : w + 2;
        radii[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(
            std::clamp<std::int64_t>((width - 1) / 2, 0, std::numeric_limits<std::uint32_t>::max()));
    }
    return radii;
}

namespace {

// The row passes for a fixed channel count, so the loop over a pixel's channels is a single
// vector operation; each channel still adds its terms in the same order.
template <std::size_t CH>
void convolve_pixels(const float* input, float* output, std::int64_t width, std::span<const float> kernel) {
    const std::int64_t taps = static_cast<std::int64_t>(kernel.size());
    const std::int64_t r = taps / 2;
    const std::int64_t last = width - 1;
    for (std::int64_t x = 0; x <= last; ++x) {
        float acc[CH] = {};
        // Away from the ends every tap lies inside the row, so the clamp is skipped; with width 10
        // and r = 3 this covers x = 3 to 6. Both branches add the taps in the same order, so the
        // choice does not alter a result. A row shorter than the kernel uses only the clamped
        // branch.
        if (x >= r && x + r <= last) {
            const float* src = input + (x - r) * static_cast<std::int64_t>(CH);
            for (std::int64_t t = 0; t < taps; ++t, src += CH) {
                const float w = kernel[static_cast<std::size_t>(t)];
                for (std::size_t c = 0; c < CH; ++c) {
                    acc[c] += src[c] * w;
                }
            }
        } else {
            for (std::int64_t t = 0; t < taps; ++t) {
                const float* src =
                    input + std::clamp(x + t - r, std::int64_t{0}, last) * static_cast<std::int64_t>(CH);
                const float w = kernel[static_cast<std::size_t>(t)];
                for (std::size_t c = 0; c < CH; ++c) {
                    acc[c] += src[c] * w;
                }
            }
        }
        for (std::size_t c = 0; c < CH; ++c) {
            output[x * static_cast<std::int64_t>(CH) + static_cast<std::int64_t>(c)] = acc[c];
        }
    }
}

template <std::size_t CH>
void box_pixels(const float* input, float* output, std::int64_t width, std::int64_t r) {
    const std::int64_t last = width - 1;
    const auto at = [&](std::int64_t i) {
        return input + std::clamp(i, std::int64_t{0}, last) * static_cast<std::int64_t>(CH);
    };
    const float count = static_cast<float>(2 * r + 1);
    float sum[CH] = {};
    // Fills the window of pixel 0. Positions left of the row count the first pixel again, so it
    // enters r + 1 times.
    for (std::int64_t i = -r; i <= r; ++i) {
        const float* p = at(i);
        for (std::size_t c = 0; c < CH; ++c) {
            sum[c] += p[c];
        }
    }
    for (std::int64_t x = 0; x <= last; ++x) {
        // The window is written first and then moved one pixel right. Both ends are clamped the
        // same way, so a repeated edge pixel is removed as often as it was added. With {0, 0, 3,
        // 0, 0} and r = 1 the sums run 0, 3, 3, 3, 0. The cost per pixel does not depend on r, but
        // the sum carries its rounding along the row.
        const float* enter = at(x + r + 1);
        const float* leave = at(x - r);
        for (std::size_t c = 0; c < CH; ++c) {
            output[x * static_cast<std::int64_t>(CH) + static_cast<std::int64_t>(c)] = sum[c] / count;
            sum[c] += enter[c] - leave[c];
        }
    }
}

}  // namespace

void convolve_row(std::span<const float> input, std::span<float> output, std::size_t channels,
                  std::span<const float> kernel) {
    check_channels(channels);
    // The shorter span decides the width; output values beyond its whole pixels stay untouched, as
    // does the entire output when the kernel is empty.
    const auto width = static_cast<std::int64_t>(std::min(input.size(), output.size()) / channels);
    if (width == 0 || kernel.empty()) {
        return;
    }
    switch (channels) {
        case 1:
            return convolve_pixels<1>(input.data(), output.data(), width, kernel);
        case 2:
            return convolve_pixels<2>(input.data(), output.data(), width, kernel);
        case 3:
            return convolve_pixels<3>(input.data(), output.data(), width, kernel);
        default:
            return convolve_pixels<4>(input.data(), output.data(), width, kernel);
    }
}

void box_row(std::span<const float> input, std::span<float> output, std::size_t channels,
             std::uint32_t radius) {
    check_channels(channels);
    const std::size_t width = std::min(input.size(), output.size()) / channels;
    if (width == 0) {
        return;
    }
    // A plain copy returns the exact values, where the running sum would add rounding.
    if (radius == 0) {
        std::copy_n(input.begin(), width * channels, output.begin());
        return;
    }
    const auto w = static_cast<std::int64_t>(width);
    // Widened to 64 bits so that 2 * r + 1 and the positions around a pixel cannot overflow.
    const std::int64_t r = radius;
    switch (channels) {
        case 1:
            return box_pixels<1>(input.data(), output.data(), w, r);
        case 2:
            return box_pixels<2>(input.data(), output.data(), w, r);
        case 3:
            return box_pixels<3>(input.data(), output.data(), w, r);
        default:
            return box_pixels<4>(input.data(), output.data(), w, r);
    }
}

void transpose_pixels(const float* in, std::uint64_t width, std::uint64_t height, std::size_t ch, float* out) {
    // Square tiles, so that the pixels read down a column of the input and those written along a
    // row of the output both stay in a core's cache until their lines are used whole: walked
    // pixel by pixel, every read of a column touched a line of its own.
    constexpr std::uint64_t kTile = 32;
    // Work is split by output rows, which are input columns, so no two blocks write the same row.
    // A width of 70 gives three tiles, the last holding rows 64 to 69.
    const std::uint64_t tiles_down = (width + kTile - 1) / kTile;
    for_row_blocks(tiles_down, [&](std::uint64_t begin, std::uint64_t end) {
        for (std::uint64_t t = begin; t < end; ++t) {
            const std::uint64_t y0 = t * kTile, y1 = std::min(width, y0 + kTile);
            for (std::uint64_t x0 = 0; x0 < height; x0 += kTile) {
                const std::uint64_t x1 = std::min(height, x0 + kTile);
                for (std::uint64_t y = y0; y < y1; ++y) {
                    float* dst = out + (y * height + x0) * ch;
                    const float* src = in + (x0 * width + y) * ch;
                    // The destination advances one pixel along its row while the source drops one
                    // whole input row.
                    for (std::uint64_t x = x0; x < x1; ++x, dst += ch, src += width * ch) {
                        std::copy_n(src, ch, dst);
                    }
                }
            }
        }
    });
}

LinearFrame transposed(const LinearFrame& frame) {
    check(frame);
    // The storage is requested for overwriting, so its contents cannot be relied on until
    // transpose_pixels has written every pixel.
    LinearFrame out = convert::frame_to_overwrite(frame.height, frame.width, frame.channels);
    transpose_pixels(frame.pixels.data(), frame.width, frame.height, static_cast<std::size_t>(frame.channels),
                     out.pixels.data());
    return out;
}

void gaussian_blur(LinearFrame& frame, float sigma) {
    check(frame);
    if (!(sigma >= 0.3f) || frame.width == 0 || frame.height == 0) {
        return;
    }
    const std::size_t ch = static_cast<std::size_t>(frame.channels);
    if (sigma <= 8.0f) {
        const std::vector<float> kernel = gaussian_kernel(sigma);
        separable_pass(frame, [&](std::span<const float> in, std::span<float> out) {
            convolve_row(in, out, ch, kernel);
        });
        return;
    }
    // Box averages commute, so the three boxes may run as three passes along each row and then
    // three down each column: the same blur as one box after another, each along rows and then
    // columns, up to rounding, with one transpose there and back instead of three.
    const std::array<std::uint32_t, 3> radii = gaussian_box_radii(sigma);
    // The scratch is captured by value and the lambda is mutable, so the copy rows_pass makes for
    // each block owns its own buffer; captured by reference, blocks would overwrite each other's
    // rows.
    separable_pass(frame, [&radii, ch, between = std::vector<float>()](std::span<const float> in,
                                                                       std::span<float> out) mutable {
        box_row(in, out, ch, radii[0]);
        for (std::size_t k = 1; k < radii.size(); ++k) {
            // box_row cannot work in place, so the last result is moved aside before the next box;
            // assign reuses the capacity from earlier rows.
            between.assign(out.begin(), out.end());
            box_row(between, out, ch, radii[k]);
        }
    });
}

void box_blur(LinearFrame& frame, std::uint32_t radius) {
    check(frame);
    if (radius == 0 || frame.width == 0 || frame.height == 0) {
        return;
    }
    const std::size_t ch = static_cast<std::size_t>(frame.channels);
    separable_pass(frame,
                   [&](std::span<const float> in, std::span<float> out) { box_row(in, out, ch, radius); });
}

}  // namespace raster_core::blend
