#include "compositor/blur/blur.h"

#include <algorithm>
#include <cstring>
#include <memory>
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

// Eight floats as one vector, so the sums of a block stay in registers over all taps (written as
// plain loops, the compiler keeps them in memory or versions the loop for aliasing). Each lane is
// the same multiply and add as the serial sum; the default build does them as two halves.
using Lanes = float __attribute__((vector_size(32)));
// The same, read from and written to any float position.
using LanesAt = float __attribute__((vector_size(32), aligned(4), may_alias));
constexpr size_t kLanes = 8;
constexpr size_t kVectors = 8;
constexpr size_t kBlock = kLanes * kVectors;

// out[i] = Σ_t source(t)[i] · w[t] for a block of outputs, added in tap order from 0 (0 + x first,
// as the serial sum starts: a product of -0 becomes +0 there too); the short tail takes the same
// sums one value at a time.
template <typename Source>
[[gnu::always_inline]] inline void tap_sums(const Source& source, float* __restrict out, size_t n,
                                            const float* __restrict w, size_t taps) {
    size_t b = 0;
    for (; b + kBlock <= n; b += kBlock) {
        Lanes acc[kVectors];
        const auto* first = reinterpret_cast<const LanesAt*>(source(0) + b);
        for (size_t k = 0; k < kVectors; ++k) acc[k] = 0.0f + first[k] * w[0];
        for (size_t t = 1; t < taps; ++t) {
            const float wt = w[t];
            const auto* v = reinterpret_cast<const LanesAt*>(source(t) + b);
            for (size_t k = 0; k < kVectors; ++k) acc[k] += v[k] * wt;
        }
        auto* to = reinterpret_cast<LanesAt*>(out + b);
        for (size_t k = 0; k < kVectors; ++k) to[k] = acc[k];
    }
    for (; b < n; ++b) {
        float acc = 0;
        for (size_t t = 0; t < taps; ++t) acc += source(t)[b] * w[t];
        out[b] = acc;
    }
}

// out[i] = Σ_t in[i + t·step] · w[t].
ZVP_BLUR_CLONES
void taps_along(const float* __restrict in, float* __restrict out, size_t n, size_t step,
                const float* __restrict w, size_t taps) {
    tap_sums([&](size_t t) { return in + t * step; }, out, n, w, taps);
}

// out[i] = Σ_t rows[t][i] · w[t].
ZVP_BLUR_CLONES
void taps_across(const float* const* rows, float* __restrict out, size_t n, const float* __restrict w, size_t taps) {
    tap_sums([&](size_t t) { return rows[t]; }, out, n, w, taps);
}

ZVP_BLUR_CLONES
void running_step(float* __restrict sum, float* __restrict out, const float* enter, const float* leave, size_t n, float count) {
    for (size_t i = 0; i < n; ++i) {
        out[i] = sum[i] / count;
        sum[i] += enter[i] - leave[i];
    }
}

constexpr size_t kPiece = 1024;

// Every row convolved with the kernel, edges held: the row is copied with r edge pixels repeated
// on each side, so every tap reads a plain shifted run.
void convolve_rows(const PixelRows& frame, const std::vector<float>& kernel) {
    const size_t ch = static_cast<size_t>(frame.channels);
    const size_t width = static_cast<size_t>(frame.width);
    const size_t row_len = width * ch;
    const size_t r = kernel.size() / 2;
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, frame.height),
                      [&](const tbb::blocked_range<std::uint64_t>& rows) {
                          std::vector<float> padded((width + 2 * r) * ch);
                          for (std::uint64_t y = rows.begin(); y < rows.end(); ++y) {
                              float* row = frame.pixels + y * row_len;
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

// Strips of columns a task works on, in whole blocks of the tap loops: narrow enough that the
// rows of a strip's window stay in the near caches, and enough of them that every thread
// has a fair share of a 1080p frame.
constexpr size_t kStrip = 256;

// A column pass runs down a strip of columns in place. It reads its taps from a window of copies
// of the original rows, each row copied in when it enters the window, before the row is
// overwritten: no buffer of the frame's size is needed (the first touch of one costs more than
// the pass, as every page faults), and the copies sit side by side, where rows a frame's width
// apart would fall into the same few cache sets.
class RowWindow {
  public:
    // Enough room for rows up to `span` apart.
    RowWindow(const PixelRows& frame, std::uint64_t span, size_t c0, size_t n)
        : frame_(frame),
          row_len_(static_cast<size_t>(frame.width * frame.channels)),
          c0_(c0),
          n_(n),
          slots_(static_cast<size_t>(std::min<std::uint64_t>(span, frame.height - 1) + 1)),
          copies_(std::make_unique_for_overwrite<float[]>(slots_ * n)) {}

    // Copies row y in, and asks for a row a few steps further down: each row of a strip is a
    // short piece on a page of its own, which the processor does not fetch ahead by itself.
    void take(std::int64_t y) {
        std::copy_n(in_frame(y), n_, slot(y));
        if (y + kAhead < static_cast<std::int64_t>(frame_.height)) {
            const char* next = reinterpret_cast<const char*>(in_frame(y + kAhead));
            for (size_t b = 0; b < n_ * sizeof(float); b += 64) __builtin_prefetch(next + b);
        }
    }
    const float* at(std::int64_t y) const { return slot(y); }
    float* in_frame(std::int64_t y) const { return frame_.pixels + static_cast<size_t>(y) * row_len_ + c0_; }

  private:
    static constexpr std::int64_t kAhead = 6;

    float* slot(std::int64_t y) const { return copies_.get() + static_cast<size_t>(y) % slots_ * n_; }

    const PixelRows& frame_;
    size_t row_len_, c0_, n_, slots_;
    std::unique_ptr<float[]> copies_;
};

template <typename Strip>
void each_strip(const PixelRows& frame, const Strip& strip) {
    const size_t row_len = static_cast<size_t>(frame.width * frame.channels);
    const size_t strips = (row_len + kStrip - 1) / kStrip;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, strips, 1), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t s = range.begin(); s < range.end(); ++s) {
            strip(s * kStrip, std::min(kStrip, row_len - s * kStrip));
        }
    });
}

// Every column convolved with the kernel, edges held.
void convolve_columns(const PixelRows& frame, const std::vector<float>& kernel) {
    const std::int64_t height = static_cast<std::int64_t>(frame.height);
    const std::int64_t r = static_cast<std::int64_t>(kernel.size() / 2);
    each_strip(frame, [&](size_t c0, size_t n) {
        RowWindow window(frame, static_cast<std::uint64_t>(2 * r), c0, n);
        for (std::int64_t y = 0; y < std::min(r, height); ++y) window.take(y);
        std::vector<const float*> rows(kernel.size());
        for (std::int64_t y = 0; y < height; ++y) {
            if (y + r < height) window.take(y + r);
            for (std::int64_t t = 0; t <= 2 * r; ++t) {
                rows[static_cast<size_t>(t)] = window.at(std::clamp<std::int64_t>(y + t - r, 0, height - 1));
            }
            taps_across(rows.data(), window.in_frame(y), n, kernel.data(), kernel.size());
        }
    });
}

// The running box average along a group of rows of four-channel pixels, each row as the serial
// pass does it (the sums start at 0, then out = sum / count; sum += enter − leave). One row waits
// on each add of its sums; the rows of a group are independent, so their adds overlap.
constexpr size_t kGroup = 8;

// One four-channel pixel as a vector.
using Pixel = float __attribute__((vector_size(16)));
using PixelAt = float __attribute__((vector_size(16), aligned(4), may_alias));

ZVP_BLUR_CLONES
void box_group(const float* const* in, float* const* out, std::int64_t width, std::int64_t r) {
    const std::int64_t last = width - 1;
    const float count = static_cast<float>(2 * r + 1);
    const auto at = [](const float* row, std::int64_t i) { return *reinterpret_cast<const PixelAt*>(row + i * 4); };
    Pixel sum[kGroup] = {};
    for (std::int64_t i = -r; i <= r; ++i) {
        const std::int64_t p = std::clamp<std::int64_t>(i, 0, last);
        for (size_t g = 0; g < kGroup; ++g) sum[g] += at(in[g], p);
    }
    for (std::int64_t x = 0; x <= last; ++x) {
        const std::int64_t enter = std::clamp<std::int64_t>(x + r + 1, 0, last);
        const std::int64_t leave = std::clamp<std::int64_t>(x - r, 0, last);
        for (size_t g = 0; g < kGroup; ++g) {
            *reinterpret_cast<PixelAt*>(out[g] + x * 4) = sum[g] / count;
            sum[g] += at(in[g], enter) - at(in[g], leave);
        }
    }
}

void box_rows(const PixelRows& frame, std::uint32_t radius) {
    const size_t ch = static_cast<size_t>(frame.channels);
    const size_t row_len = static_cast<size_t>(frame.width) * ch;
    const std::uint64_t groups = (frame.height + kGroup - 1) / kGroup;
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, groups), [&](const tbb::blocked_range<std::uint64_t>& range) {
        std::vector<float> input(row_len * kGroup);
        for (std::uint64_t group = range.begin(); group < range.end(); ++group) {
            const std::uint64_t y0 = group * kGroup;
            float* first = frame.pixels + y0 * row_len;
            if (ch == 4 && y0 + kGroup <= frame.height) {
                std::copy_n(first, row_len * kGroup, input.data());
                const float* in[kGroup];
                float* out[kGroup];
                for (size_t g = 0; g < kGroup; ++g) {
                    in[g] = input.data() + g * row_len;
                    out[g] = first + g * row_len;
                }
                box_group(in, out, static_cast<std::int64_t>(frame.width), radius);
                continue;
            }
            for (std::uint64_t y = y0; y < std::min<std::uint64_t>(y0 + kGroup, frame.height); ++y) {
                const std::span<float> row(frame.pixels + y * row_len, row_len);
                std::copy(row.begin(), row.end(), input.begin());
                raster_core::blend::box_row(std::span<const float>(input.data(), row_len), row, ch, radius);
            }
        }
    });
}

// The running box average down every column, edges held; strips of columns run in parallel,
// each keeping its own running sums.
void box_columns(const PixelRows& frame, std::uint32_t radius) {
    const std::int64_t height = static_cast<std::int64_t>(frame.height);
    const std::int64_t r = radius;
    const float count = static_cast<float>(2 * r + 1);
    const auto clamped = [&](std::int64_t y) { return std::clamp<std::int64_t>(y, 0, height - 1); };
    each_strip(frame, [&](size_t c0, size_t n) {
        RowWindow window(frame, static_cast<std::uint64_t>(2 * r + 1), c0, n);
        std::vector<float> sum(n, 0.0f);
        for (std::int64_t i = -r; i <= r; ++i) {
            const float* p = window.in_frame(clamped(i));
            for (size_t k = 0; k < n; ++k) sum[k] += p[k];
        }
        for (std::int64_t y = 0; y <= std::min(r, height - 1); ++y) window.take(y);
        for (std::int64_t y = 0; y < height; ++y) {
            if (y + r + 1 < height) window.take(y + r + 1);
            running_step(sum.data(), window.in_frame(y), window.at(clamped(y + r + 1)), window.at(clamped(y - r)), n,
                         count);
        }
    });
}

PixelRows rows_of(LinearFrame& frame) {
    check(frame);
    return {frame.pixels.data(), frame.width, frame.height, frame.channels};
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

void gaussian_blur(PixelRows frame, float sigma) {
    if (frame.channels < 1 || frame.channels > 4) {
        common::fatal("a pixel has 1 to 4 channels");
    }
    if (!(sigma >= 0.3f) || frame.width == 0 || frame.height == 0) {
        return;
    }
    if (sigma <= 8.0f) {
        const std::vector<float> kernel = raster_core::blend::gaussian_kernel(sigma);
        convolve_rows(frame, kernel);
        convolve_columns(frame, kernel);
        return;
    }
    for (const std::uint32_t r : raster_core::blend::gaussian_box_radii(sigma)) {
        if (r > 0) {
            box_rows(frame, r);
            box_columns(frame, r);
        }
    }
}

void gaussian_blur(LinearFrame& frame, float sigma) {
    gaussian_blur(rows_of(frame), sigma);
}

void box_blur(LinearFrame& frame, std::uint32_t radius) {
    const PixelRows rows = rows_of(frame);
    if (radius == 0 || frame.width == 0 || frame.height == 0) {
        return;
    }
    box_rows(rows, radius);
    box_columns(rows, radius);
}

}  // namespace compositor::blur
