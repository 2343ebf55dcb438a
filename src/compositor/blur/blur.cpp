#include "compositor/blur/blur.h"

#include <algorithm>
#include <span>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/blocked_range2d.h>
#include <oneapi/tbb/parallel_for.h>

#include "common/fatal.h"
#include "raster-core/blend/blur.h"

// The passes give exactly the serial blur's values: every output value is the same sequence of
// multiplies and adds in the same order, only the loops are turned so that they run along whole
// rows (vectorised) instead of along one pixel's taps, and the vertical pass reads columns in
// place of transposing twice. Contraction stays off, so the wider units change no rounding.
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define ZVP_BLUR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZVP_BLUR_CLONES
#endif

namespace compositor::blur {
namespace {

using std::size_t;

void check(const LinearFrame& frame) {
    if (!frame.consistent()) {
        common::fatal("a frame holds width × height × channels values");
    }
}

// out[i] = Σ_t in[i + t·step] · w[t], added in tap order from 0. Eight vectors of outputs stay in
// registers while every tap is added.
ZVP_BLUR_CLONES
void taps_along(const float* __restrict in, float* __restrict out, size_t n, size_t step,
                const float* __restrict w, size_t taps) {
    constexpr size_t kBlock = 32;
    size_t b = 0;
    for (; b + kBlock <= n; b += kBlock) {
        float acc[kBlock];
        // 0 + x, as the serial sum starts: a product of -0 becomes +0 there too.
        for (size_t i = 0; i < kBlock; ++i) acc[i] = 0.0f + in[b + i] * w[0];
        for (size_t t = 1; t < taps; ++t) {
            const float wt = w[t];
            const float* __restrict s = in + b + t * step;
            for (size_t i = 0; i < kBlock; ++i) acc[i] += s[i] * wt;
        }
        for (size_t i = 0; i < kBlock; ++i) out[b + i] = acc[i];
    }
    for (; b < n; ++b) {
        float acc = 0;
        for (size_t t = 0; t < taps; ++t) acc += in[b + t * step] * w[t];
        out[b] = acc;
    }
}

// out[i] = Σ_t rows[t][i] · w[t], added in tap order from 0; each source row is read in one run.
ZVP_BLUR_CLONES
void taps_across(const float* const* rows, float* out, size_t n, const float* w, size_t taps) {
    std::fill(out, out + n, 0.0f);
    for (size_t t = 0; t < taps; ++t) {
        const float wt = w[t];
        const float* src = rows[t];
        for (size_t i = 0; i < n; ++i) {
            out[i] += src[i] * wt;
        }
    }
}

ZVP_BLUR_CLONES
void running_step(float* sum, float* out, const float* enter, const float* leave, size_t n, float count) {
    for (size_t i = 0; i < n; ++i) {
        out[i] = sum[i] / count;
        sum[i] += enter[i] - leave[i];
    }
}

constexpr size_t kPiece = 1024;

// Every row convolved with the kernel, edges held: the row is copied with r edge pixels repeated
// on each side, so every tap reads a plain shifted run.
void convolve_rows(LinearFrame& frame, const std::vector<float>& kernel) {
    const size_t ch = static_cast<size_t>(frame.channels);
    const size_t width = static_cast<size_t>(frame.width);
    const size_t row_len = width * ch;
    const size_t r = kernel.size() / 2;
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, frame.height),
                      [&](const tbb::blocked_range<std::uint64_t>& rows) {
                          std::vector<float> padded((width + 2 * r) * ch);
                          for (std::uint64_t y = rows.begin(); y < rows.end(); ++y) {
                              float* row = frame.pixels.data() + y * row_len;
                              for (size_t i = 0; i < r; ++i) {
                                  std::copy_n(row, ch, padded.data() + i * ch);
                                  std::copy_n(row + row_len - ch, ch, padded.data() + (r + width + i) * ch);
                              }
                              std::copy_n(row, row_len, padded.data() + r * ch);
                              // In pieces that stay in the first-level cache while every tap is added.
                              for (size_t b = 0; b < row_len; b += kPiece) {
                                  taps_along(padded.data() + b, row + b, std::min(kPiece, row_len - b), ch,
                                             kernel.data(), kernel.size());
                              }
                          }
                      });
}

// Strips of columns a task works on: narrow enough that the rows a strip reads stay in cache.
constexpr size_t kStrip = 512;

// The output of a column pass: every value is written, so the buffer is only sized, and one
// buffer serves all passes of a blur (fresh gigabyte-sized buffers would fault in every page).
void prepare(std::vector<float>& scratch, size_t size) {
    if (scratch.size() != size) {
        scratch.assign(size, 0.0f);
    }
}

// Every column convolved with the kernel, edges held; the result is swapped into the frame.
void convolve_columns(LinearFrame& frame, const std::vector<float>& kernel, std::vector<float>& scratch) {
    const size_t row_len = static_cast<size_t>(frame.width * frame.channels);
    const std::int64_t height = static_cast<std::int64_t>(frame.height);
    const std::int64_t r = static_cast<std::int64_t>(kernel.size() / 2);
    prepare(scratch, frame.pixels.size());
    tbb::parallel_for(
        tbb::blocked_range2d<std::int64_t, size_t>(0, height, 32, 0, row_len, kStrip),
        [&](const tbb::blocked_range2d<std::int64_t, size_t>& tile) {
            const size_t c0 = tile.cols().begin();
            const size_t n = tile.cols().end() - c0;
            std::vector<const float*> rows(kernel.size());
            for (std::int64_t y = tile.rows().begin(); y < tile.rows().end(); ++y) {
                for (std::int64_t t = 0; t <= 2 * r; ++t) {
                    const std::int64_t sy = std::clamp<std::int64_t>(y + t - r, 0, height - 1);
                    rows[static_cast<size_t>(t)] = frame.pixels.data() + static_cast<size_t>(sy) * row_len + c0;
                }
                taps_across(rows.data(), scratch.data() + static_cast<size_t>(y) * row_len + c0, n, kernel.data(),
                            kernel.size());
            }
        });
    frame.pixels.swap(scratch);
}

void box_rows(LinearFrame& frame, std::uint32_t radius) {
    const size_t ch = static_cast<size_t>(frame.channels);
    const size_t row_len = static_cast<size_t>(frame.width) * ch;
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, frame.height),
                      [&](const tbb::blocked_range<std::uint64_t>& rows) {
                          std::vector<float> input(row_len);
                          for (std::uint64_t y = rows.begin(); y < rows.end(); ++y) {
                              const std::span<float> row(frame.pixels.data() + y * row_len, row_len);
                              std::copy(row.begin(), row.end(), input.begin());
                              raster_core::blend::box_row(input, row, ch, radius);
                          }
                      });
}

// The running box average down every column, edges held, swapped into the frame; strips of
// columns run in parallel, each keeping its own running sums.
void box_columns(LinearFrame& frame, std::uint32_t radius, std::vector<float>& scratch) {
    const size_t row_len = static_cast<size_t>(frame.width * frame.channels);
    const std::int64_t height = static_cast<std::int64_t>(frame.height);
    const std::int64_t r = radius;
    const float count = static_cast<float>(2 * r + 1);
    prepare(scratch, frame.pixels.size());
    const auto row = [&](std::int64_t y, size_t c0) {
        return frame.pixels.data() + static_cast<size_t>(std::clamp<std::int64_t>(y, 0, height - 1)) * row_len + c0;
    };
    tbb::parallel_for(tbb::blocked_range<size_t>(0, row_len, kStrip), [&](const tbb::blocked_range<size_t>& cols) {
        const size_t c0 = cols.begin();
        const size_t n = cols.end() - c0;
        std::vector<float> sum(n, 0.0f);
        for (std::int64_t i = -r; i <= r; ++i) {
            const float* p = row(i, c0);
            for (size_t k = 0; k < n; ++k) sum[k] += p[k];
        }
        for (std::int64_t y = 0; y < height; ++y) {
            running_step(sum.data(), scratch.data() + static_cast<size_t>(y) * row_len + c0, row(y + r + 1, c0),
                         row(y - r, c0), n, count);
        }
    });
    frame.pixels.swap(scratch);
}

template <std::size_t CH>
void transpose_tile(const LinearFrame& in, LinearFrame& out, const tbb::blocked_range2d<std::uint64_t>& tile) {
    for (std::uint64_t y = tile.rows().begin(); y < tile.rows().end(); ++y) {
        float* dst = out.pixels.data() + out.index(tile.cols().begin(), y);
        const float* src = in.pixels.data() + in.index(y, tile.cols().begin());
        const std::size_t stride = static_cast<std::size_t>(in.width) * CH;
        for (std::uint64_t x = tile.cols().begin(); x < tile.cols().end(); ++x, dst += CH, src += stride) {
            std::copy_n(src, CH, dst);
        }
    }
}

}  // namespace

LinearFrame transposed(const LinearFrame& frame) {
    check(frame);
    LinearFrame out = LinearFrame::zeroed(frame.height, frame.width, frame.channels);
    // Square tiles keep both the rows read and the rows written in cache.
    constexpr std::uint64_t kTile = 64;
    tbb::parallel_for(tbb::blocked_range2d<std::uint64_t>(0, out.height, kTile, 0, out.width, kTile),
                      [&](const tbb::blocked_range2d<std::uint64_t>& tile) {
                          switch (frame.channels) {
                              case 1:
                                  return transpose_tile<1>(frame, out, tile);
                              case 2:
                                  return transpose_tile<2>(frame, out, tile);
                              case 3:
                                  return transpose_tile<3>(frame, out, tile);
                              default:
                                  return transpose_tile<4>(frame, out, tile);
                          }
                      });
    return out;
}

void gaussian_blur(LinearFrame& frame, float sigma) {
    check(frame);
    if (!(sigma >= 0.3f) || frame.width == 0 || frame.height == 0) {
        return;
    }
    std::vector<float> scratch;
    if (sigma <= 8.0f) {
        const std::vector<float> kernel = raster_core::blend::gaussian_kernel(sigma);
        convolve_rows(frame, kernel);
        convolve_columns(frame, kernel, scratch);
        return;
    }
    for (const std::uint32_t r : raster_core::blend::gaussian_box_radii(sigma)) {
        if (r > 0) {
            box_rows(frame, r);
            box_columns(frame, r, scratch);
        }
    }
}

void box_blur(LinearFrame& frame, std::uint32_t radius) {
    check(frame);
    if (radius == 0 || frame.width == 0 || frame.height == 0) {
        return;
    }
    std::vector<float> scratch;
    box_rows(frame, radius);
    box_columns(frame, radius, scratch);
}

}  // namespace compositor::blur
