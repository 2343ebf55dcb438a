#include "compositor/blur/blur.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>
#include <memory>
#include <optional>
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

// out[i] = Σ_t source(t)[i] · w[t] for a block of outputs and a kernel whose weight t equals
// weight 2r - t, in the serial sum's order: from 0 (a sum of -0 terms gives +0 there too), each
// pair of sources the same distance from the centre added before its one multiply, pairs from
// the outermost in, then the centre. The short tail takes the same sums one value at a time.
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

// Rows of the column pass made together: out[m][i] = Σ_t rows[t + m][i] · w[t] for m below kRows.
constexpr size_t kRows = 4;

// Sixteen values of each of the four rows, from value b on: each source row's two vectors are read
// once for all four sums they are a tap of (row j is tap j - m of output m), and each sum still
// adds its terms in tap order, from 0. Needs at least kRows taps.
[[gnu::always_inline]] inline void four_rows(const float* const* rows, float* const* out, size_t b,
                                             const float* __restrict weights, size_t taps) {
    // Taken as new for each block: the weights of the first and last rows, held in registers from
    // one block to the next, left too few for the sums of the loop.
    const float* w = weights;
    asm("" : "+r"(w));
    const auto at = [&](size_t j) { return reinterpret_cast<const LanesAt*>(rows[j] + b); };
    Lanes a0 = {}, b0 = {}, a1 = {}, b1 = {}, a2 = {}, b2 = {}, a3 = {}, b3 = {};
    Lanes u = at(0)[0], v = at(0)[1];
    a0 += u * w[0], b0 += v * w[0];
    u = at(1)[0], v = at(1)[1];
    a0 += u * w[1], b0 += v * w[1], a1 += u * w[0], b1 += v * w[0];
    u = at(2)[0], v = at(2)[1];
    a0 += u * w[2], b0 += v * w[2], a1 += u * w[1], b1 += v * w[1];
    a2 += u * w[0], b2 += v * w[0];
#pragma GCC unroll 1
    for (size_t j = 3; j < taps; ++j) {
        u = at(j)[0], v = at(j)[1];
        const float w0 = w[j], w1 = w[j - 1], w2 = w[j - 2], w3 = w[j - 3];
        a0 += u * w0, b0 += v * w0;
        a1 += u * w1, b1 += v * w1;
        a2 += u * w2, b2 += v * w2;
        a3 += u * w3, b3 += v * w3;
    }
    const size_t t = taps;
    u = at(t)[0], v = at(t)[1];
    a1 += u * w[t - 1], b1 += v * w[t - 1], a2 += u * w[t - 2], b2 += v * w[t - 2];
    a3 += u * w[t - 3], b3 += v * w[t - 3];
    u = at(t + 1)[0], v = at(t + 1)[1];
    a2 += u * w[t - 1], b2 += v * w[t - 1], a3 += u * w[t - 2], b3 += v * w[t - 2];
    u = at(t + 2)[0], v = at(t + 2)[1];
    a3 += u * w[t - 1], b3 += v * w[t - 1];
    const Lanes sums[kRows][2] = {{a0, b0}, {a1, b1}, {a2, b2}, {a3, b3}};
    for (size_t m = 0; m < kRows; ++m) {
        for (size_t k = 0; k < 2; ++k) *reinterpret_cast<LanesAt*>(out[m] + b + k * kLanes) = sums[m][k];
    }
}

// The rest block by block, so that the rows' runs of a block that the next output row reads again
// are still in the first-level cache (a window's whole rows are not).
ZVP_BLUR_CLONES
void taps_across_rows(const float* const* rows, float* const* out, size_t n, const float* __restrict w, size_t taps) {
    size_t b = 0;
    for (; taps >= kRows && b + 2 * kLanes <= n; b += 2 * kLanes) four_rows(rows, out, b, w, taps);
    for (; b < n; b += kBlock) {
        const size_t len = std::min(kBlock, n - b);
        for (size_t m = 0; m < kRows; ++m) {
            tap_sums([&](size_t t) { return rows[t + m] + b; }, out[m] + b, len, w, taps);
        }
    }
}

ZVP_BLUR_CLONES
void running_step(float* __restrict sum, float* __restrict out, const float* enter, const float* leave, size_t n, float count) {
    for (size_t i = 0; i < n; ++i) {
        out[i] = sum[i] / count;
        sum[i] += enter[i] - leave[i];
    }
}

constexpr size_t kPiece = 1024;

// Every row convolved with the kernel, edges held, into the frame. make(y, to) writes row y of the
// picture to blur (the frame's own row, or one made as it is needed) into a copy of the row with r
// edge pixels repeated on each side, so every tap reads a plain shifted run; ahead(y) is where
// the values it reads for row y lie, row_len of them.
template <typename MakeRow, typename Ahead>
void convolve_rows(const PixelRows& frame, const std::vector<float>& kernel, const MakeRow& make, const Ahead& ahead) {
    const size_t ch = static_cast<size_t>(frame.channels);
    const size_t width = static_cast<size_t>(frame.width);
    const size_t row_len = width * ch;
    const size_t r = kernel.size() / 2;
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, frame.height),
                      [&](const tbb::blocked_range<std::uint64_t>& rows) {
                          // Every value is written before it is read: the row, then its edges.
                          const auto padded = std::make_unique_for_overwrite<float[]>((width + 2 * r) * ch);
                          float* inside = padded.get() + r * ch;
                          for (std::uint64_t y = rows.begin(); y < rows.end(); ++y) {
                              make(y, inside);
                              for (size_t i = 0; i < r; ++i) {
                                  std::copy_n(inside, ch, padded.get() + i * ch);
                                  std::copy_n(inside + row_len - ch, ch, padded.get() + (r + width + i) * ch);
                              }
                              float* row = frame.pixels + y * row_len;
                              // In pieces that stay in the first-level cache while every tap is added.
                              // Meanwhile the next row is fetched piece by piece, so that reading
                              // it overlaps the arithmetic instead of waiting before it.
                              const char* next =
                                  y + 1 < frame.height ? reinterpret_cast<const char*>(ahead(y + 1)) : nullptr;
                              for (size_t b = 0; b < row_len; b += kPiece) {
                                  const size_t len = std::min(kPiece, row_len - b);
                                  if (next != nullptr) {
                                      for (size_t at = 0; at < len * sizeof(float); at += 64) {
                                          __builtin_prefetch(next + b * sizeof(float) + at, 0, 2);
                                      }
                                  }
                                  taps_along(padded.get() + b, row + b, len, ch, kernel.data(), kernel.size());
                              }
                          }
                      });
}

// Strips of columns a task works on, in whole blocks of the tap loops: narrow enough that the
// rows of a strip's window stay in the near caches, and enough of them that every thread
// has a fair share of a 1080p frame.
constexpr size_t kStrip = 256;

// A column pass runs down a strip of columns in place. It reads its taps from a window of copies
// of the rows it needs, each row copied in when it enters the window, before the row is
// overwritten: no buffer of the frame's size is needed (the first touch of one costs more than
// the pass, as every page faults). The copies sit side by side, an odd number of cache lines
// apart: rows a frame's width apart, or a power of two apart, would fall into the same few sets
// of the first-level cache and evict one another while the taps are read.
class Window {
  public:
    // Enough room for rows up to `span` apart of a frame `height` rows tall.
    Window(std::uint64_t span, std::uint64_t height, size_t n)
        : slots_(static_cast<size_t>(std::min<std::uint64_t>(span, height - 1) + 1)),
          pitch_(((n + 15) / 16 | 1) * 16),
          rows_(std::make_unique_for_overwrite<float[]>(slots_ * pitch_)) {}

    float* at(std::int64_t y) const { return rows_.get() + static_cast<size_t>(y) % slots_ * pitch_; }

    // The copy of each slot in turn, twice over: rows y, y + 1, ... y + slots - 1 are the run
    // from entry y % slots on.
    std::vector<const float*> twice_round() const {
        std::vector<const float*> slots(2 * slots_);
        for (size_t i = 0; i < slots.size(); ++i) slots[i] = rows_.get() + i % slots_ * pitch_;
        return slots;
    }
    size_t slots() const { return slots_; }

  private:
    size_t slots_, pitch_;
    std::unique_ptr<float[]> rows_;
};

// The part of each row of a frame that a strip of columns covers.
class StripRows {
  public:
    StripRows(const PixelRows& frame, size_t c0, size_t n)
        : frame_(frame), row_len_(static_cast<size_t>(frame.width * frame.channels)), c0_(c0), n_(n) {}

    float* at(std::int64_t y) const { return frame_.pixels + static_cast<size_t>(y) * row_len_ + c0_; }

    // Copies row y out, and asks for a row a few steps further down: each row of a strip is a
    // short piece on a page of its own, which the processor does not fetch ahead by itself.
    void copy(std::int64_t y, float* to) const {
        std::copy_n(at(y), n_, to);
        ask_ahead(at(y), static_cast<std::uint64_t>(y), frame_.height, row_len_, n_);
    }

  private:
    const PixelRows& frame_;
    size_t row_len_, c0_, n_;
};

// Rows a band of a strip has at least, where the strips are cut into bands.
constexpr std::int64_t kBand = 256;

template <typename Strip>
void each_strip(const PixelRows& frame, size_t bands, const Strip& strip) {
    const size_t row_len = static_cast<size_t>(frame.width * frame.channels);
    const size_t strips = (row_len + kStrip - 1) / kStrip;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, strips * bands, 1), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i < range.end(); ++i) {
            const size_t s = i / bands;
            strip(s * kStrip, std::min(kStrip, row_len - s * kStrip), i % bands);
        }
    });
}

// A strip's piece of the row pass worked out from the source row by row, as convolve_rows does
// it for the whole row: the strip's run of the row with r edge pixels repeated on each side, the
// same taps over it.
class RowPassPieces {
  public:
    RowPassPieces(const float* source, const PixelRows& frame, const std::vector<float>& kernel, size_t c0, size_t n)
        : source_(source),
          kernel_(kernel),
          height_(static_cast<std::int64_t>(frame.height)),
          ch_(static_cast<size_t>(frame.channels)),
          row_len_(static_cast<size_t>(frame.width) * ch_),
          c0_(c0),
          n_(n),
          pad_(kernel.size() / 2 * ch_),
          run_(n + 2 * pad_) {
        // Of the run, the values before the row's first pixel, and those from its last pixel on.
        before_ = std::min(run_.size(), pad_ > c0 ? pad_ - c0 : 0);
        inside_end_ = std::clamp(row_len_ + pad_ - c0, before_, run_.size());
    }

    void make(std::int64_t y, float* to) {
        const float* row = source_ + static_cast<size_t>(y) * row_len_;
        // Run index j is value c0 + j - pad of the row, its channel (c0 + j) % ch as pad is whole pixels.
        for (size_t j = 0; j < before_; ++j) run_[j] = row[(c0_ + j) % ch_];
        std::copy(row + (c0_ + before_ - pad_), row + (c0_ + inside_end_ - pad_), run_.data() + before_);
        for (size_t j = inside_end_; j < run_.size(); ++j) run_[j] = row[row_len_ - ch_ + (c0_ + j) % ch_];
        const size_t lo = c0_ + before_ - pad_, hi = c0_ + inside_end_ - pad_;
        ask_ahead(row + lo, static_cast<std::uint64_t>(y), static_cast<std::uint64_t>(height_), row_len_, hi - lo);
        taps_along(run_.data(), to, n_, ch_, kernel_.data(), kernel_.size());
    }

  private:
    const float* source_;
    const std::vector<float>& kernel_;
    std::int64_t height_;
    size_t ch_, row_len_, c0_, n_, pad_;
    std::vector<float> run_;
    size_t before_ = 0, inside_end_ = 0;
};

// Every column convolved with the kernel, edges held, into the frame or handed on. The rows it
// convolves are the frame's, or (with a source) the row pass of the source's, made as they are
// needed: then the frame is not used at all.
void convolve_columns(const PixelRows& frame, const std::vector<float>& kernel, const BlurredPieces* pieces,
                      const float* source) {
    const std::int64_t height = static_cast<std::int64_t>(frame.height);
    const std::int64_t r = static_cast<std::int64_t>(kernel.size() / 2);
    // Made from the source or handed on (the frame is then only read), a strip's rows may also be
    // cut into bands that run apart, each taking the r rows above it again: enough tasks that a
    // thread held up elsewhere on a busy machine leaves little of the frame to the others at the end.
    const std::int64_t bands =
        source != nullptr || pieces != nullptr ? std::max<std::int64_t>(1, height / kBand) : 1;
    each_strip(frame, static_cast<size_t>(bands), [&](size_t c0, size_t n, size_t band) {
        const std::int64_t y0 = height * static_cast<std::int64_t>(band) / bands;
        const std::int64_t y1 = height * static_cast<std::int64_t>(band + 1) / bands;
        const StripRows strip(frame, c0, n);
        std::optional<RowPassPieces> row_pass;
        if (source != nullptr) row_pass.emplace(source, frame, kernel, c0, n);
        const auto enter = [&](std::int64_t y, float* to) {
            if (row_pass) {
                row_pass->make(y, to);
            } else {
                strip.copy(y, to);
            }
        };
        constexpr std::int64_t together = static_cast<std::int64_t>(kRows);
        const Window window(static_cast<std::uint64_t>(2 * r + together - 1), frame.height, n);
        std::int64_t entered = std::max<std::int64_t>(0, y0 - r);
        const auto enter_to = [&](std::int64_t last) {
            for (; entered <= std::min(last, height - 1); ++entered) enter(entered, window.at(entered));
        };
        enter_to(y0 + r - 1);
        std::vector<const float*> rows(kernel.size());
        // Away from the top and bottom the taps' rows are one run of the ring (the window then
        // holds exactly 2r + kRows rows).
        const std::vector<const float*> ring = window.twice_round();
        std::vector<float> piece(pieces != nullptr ? n * kRows : 0);
        for (std::int64_t y = y0; y < y1; ++y) {
            if (y >= r && y + together <= y1 && y + together - 1 + r < height) {
                enter_to(y + together - 1 + r);
                float* out[kRows];
                for (size_t m = 0; m < kRows; ++m) {
                    out[m] = pieces == nullptr ? strip.at(y + static_cast<std::int64_t>(m)) : piece.data() + m * n;
                }
                taps_across_rows(ring.data() + static_cast<size_t>(y - r) % window.slots(), out, n, kernel.data(),
                                 kernel.size());
                for (size_t m = 0; pieces != nullptr && m < kRows; ++m) {
                    (*pieces)(static_cast<std::uint64_t>(y) + m, c0, n, out[m]);
                }
                y += together - 1;
                continue;
            }
            enter_to(y + r);
            const float* const* taps = rows.data();
            if (y >= r && y + r < height) {
                taps = ring.data() + static_cast<size_t>(y - r) % window.slots();
            } else {
                for (std::int64_t t = 0; t <= 2 * r; ++t) {
                    rows[static_cast<size_t>(t)] = window.at(std::clamp<std::int64_t>(y + t - r, 0, height - 1));
                }
            }
            if (pieces == nullptr) {
                taps_across(taps, strip.at(y), n, kernel.data(), kernel.size());
                continue;
            }
            taps_across(taps, piece.data(), n, kernel.data(), kernel.size());
            (*pieces)(static_cast<std::uint64_t>(y), c0, n, piece.data());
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

// The row boxes of the radii in turn (radius 0 leaves a row as it is) of `source` (the frame's
// own pixels, or a picture of its size) into the frame, each group of rows going through all of
// them while it sits in the caches.
void box_rows(const float* source, const PixelRows& frame, std::span<const std::uint32_t> radii) {
    const size_t ch = static_cast<size_t>(frame.channels);
    const size_t row_len = static_cast<size_t>(frame.width) * ch;
    std::vector<std::uint32_t> passes;
    std::copy_if(radii.begin(), radii.end(), std::back_inserter(passes), [](std::uint32_t r) { return r > 0; });
    if (passes.empty()) {
        if (source != frame.pixels) {
            tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, frame.height), [&](const auto& rows) {
                std::copy(source + rows.begin() * row_len, source + rows.end() * row_len, frame.pixels + rows.begin() * row_len);
            });
        }
        return;
    }
    const std::uint64_t groups = (frame.height + kGroup - 1) / kGroup;
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, groups), [&](const tbb::blocked_range<std::uint64_t>& range) {
        // Two buffers the passes write and read in turn: the first reads the frame and the last
        // writes it. A single pass reads a copy, as it cannot read the rows it writes.
        const size_t group_len = row_len * kGroup;
        const std::unique_ptr<float[]> buffers[2] = {std::make_unique_for_overwrite<float[]>(group_len),
                                                     std::make_unique_for_overwrite<float[]>(group_len)};
        for (std::uint64_t group = range.begin(); group < range.end(); ++group) {
            const std::uint64_t y0 = group * kGroup;
            const size_t rows = static_cast<size_t>(std::min<std::uint64_t>(kGroup, frame.height - y0));
            float* first = frame.pixels + y0 * row_len;
            const float* source_first = source + y0 * row_len;
            const bool copy_first = passes.size() == 1 && source == frame.pixels;
            if (copy_first) std::copy_n(first, row_len * rows, buffers[1].get());
            for (size_t k = 0; k < passes.size(); ++k) {
                const float* from = k > 0 ? buffers[(k - 1) % 2].get() : copy_first ? buffers[1].get() : source_first;
                float* to = k + 1 == passes.size() ? first : buffers[k % 2].get();
                if (ch == 4 && rows == kGroup) {
                    const float* in[kGroup];
                    float* out[kGroup];
                    for (size_t g = 0; g < kGroup; ++g) {
                        in[g] = from + g * row_len;
                        out[g] = to + g * row_len;
                    }
                    box_group(in, out, static_cast<std::int64_t>(frame.width), passes[k]);
                    continue;
                }
                for (size_t g = 0; g < rows; ++g) {
                    raster_core::blend::box_row(std::span<const float>(from + g * row_len, row_len),
                                                std::span<float>(to + g * row_len, row_len), ch, passes[k]);
                }
            }
        }
    });
}

// The running box average down a strip of columns, edges held, as one link of a chain: it takes
// its input rows in order into a window of its own and gives its output rows in order, each a
// few rows after it has taken them. A chain of them runs the column boxes of a large blur in one
// sweep down the strip, each box a few rows behind the one before it. The sums start at the
// column's first pixel, as the serial pass's do.
class ColumnBox {
  public:
    ColumnBox(std::int64_t height, std::int64_t r, size_t n)
        : height_(height),
          r_(r),
          n_(n),
          window_(static_cast<std::uint64_t>(2 * r + 1), static_cast<std::uint64_t>(height), n),
          sum_(n, 0.0f) {}

    // Whether the next output row needs an input row that has not been taken yet.
    bool wants() const { return taken_ <= std::min(given_ + r_ + 1, height_ - 1); }
    // Where the next input row goes; the caller fills it, then calls took().
    float* next() const { return window_.at(taken_); }
    std::int64_t next_row() const { return taken_; }
    void took() { ++taken_; }

    // The next output row, once wants() is false.
    void give(float* out) {
        if (given_ == 0) {
            for (std::int64_t i = -r_; i <= r_; ++i) {
                const float* p = window_.at(clamped(i));
                for (size_t k = 0; k < n_; ++k) sum_[k] += p[k];
            }
        }
        running_step(sum_.data(), out, window_.at(clamped(given_ + r_ + 1)), window_.at(clamped(given_ - r_)), n_,
                     static_cast<float>(2 * r_ + 1));
        ++given_;
    }

  private:
    std::int64_t clamped(std::int64_t y) const { return std::clamp<std::int64_t>(y, 0, height_ - 1); }

    std::int64_t height_, r_;
    size_t n_;
    Window window_;
    std::vector<float> sum_;
    std::int64_t taken_ = 0, given_ = 0;
};

// The column boxes of the radii in turn (radius 0 leaves a column as it is), into the frame or
// handed on; strips of columns run in parallel, each sweeping down its rows once through the chain.
void box_columns(const PixelRows& frame, std::span<const std::uint32_t> radii, const BlurredPieces* pieces) {
    const std::int64_t height = static_cast<std::int64_t>(frame.height);
    each_strip(frame, 1, [&](size_t c0, size_t n, size_t) {
        const StripRows strip(frame, c0, n);
        std::vector<ColumnBox> chain;
        chain.reserve(radii.size());
        for (const std::uint32_t r : radii) {
            if (r > 0) chain.emplace_back(height, r, n);
        }
        if (chain.empty()) {
            for (std::int64_t y = 0; pieces != nullptr && y < height; ++y) {
                (*pieces)(static_cast<std::uint64_t>(y), c0, n, strip.at(y));
            }
            return;
        }
        // Link k's next output into `out`, taking the rows it needs from link k - 1 (link 0
        // from the frame). A row of the frame is copied in before the last link overwrites it.
        const auto give = [&](const auto& self, size_t k, float* out) -> void {
            ColumnBox& box = chain[k];
            while (box.wants()) {
                if (k == 0) {
                    strip.copy(box.next_row(), box.next());
                } else {
                    self(self, k - 1, box.next());
                }
                box.took();
            }
            box.give(out);
        };
        std::vector<float> piece(pieces != nullptr ? n : 0);
        for (std::int64_t y = 0; y < height; ++y) {
            if (pieces == nullptr) {
                give(give, chain.size() - 1, strip.at(y));
                continue;
            }
            give(give, chain.size() - 1, piece.data());
            (*pieces)(static_cast<std::uint64_t>(y), c0, n, piece.data());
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

namespace {

// The blur of `source` handed on from the last pass, or (source being the frame's own pixels)
// stored in the frame.
void blur_from(const float* source, const PixelRows& frame, float sigma, const BlurredPieces* pieces) {
    if (sigma <= 8.0f) {
        const std::vector<float> kernel = raster_core::blend::gaussian_kernel(sigma);
        // Handed on, each strip of columns works out the rows it needs itself, and the frame
        // is neither written nor read.
        if (pieces != nullptr) {
            convolve_columns(frame, kernel, pieces, source);
            return;
        }
        const size_t row_len = static_cast<size_t>(frame.width * frame.channels);
        const auto row = [&](std::uint64_t y) { return frame.pixels + y * row_len; };
        convolve_rows(
            frame, kernel, [&](std::uint64_t y, float* to) { std::copy_n(row(y), row_len, to); }, row);
        convolve_columns(frame, kernel, nullptr, nullptr);
        return;
    }
    // The three row boxes, then the three column boxes: two sweeps over the frame instead of six,
    // in the serial blur's order.
    const std::array<std::uint32_t, 3> radii = raster_core::blend::gaussian_box_radii(sigma);
    box_rows(source, frame, radii);
    box_columns(frame, radii, pieces);
}

void check_channels(const PixelRows& frame) {
    if (frame.channels < 1 || frame.channels > 4) {
        common::fatal("a pixel has 1 to 4 channels");
    }
}

}  // namespace

void gaussian_blur(PixelRows frame, float sigma) {
    check_channels(frame);
    if (!(sigma >= 0.3f) || frame.width == 0 || frame.height == 0) {
        return;
    }
    blur_from(frame.pixels, frame, sigma, nullptr);
}

void gaussian_blur(const float* source, PixelRows buffer, float sigma, const BlurredPieces& pieces) {
    check_channels(buffer);
    if (buffer.width == 0 || buffer.height == 0) {
        return;
    }
    if (!(sigma >= 0.3f)) {
        const std::uint64_t row_len = buffer.width * buffer.channels;
        tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, buffer.height), [&](const auto& rows) {
            for (std::uint64_t y = rows.begin(); y < rows.end(); ++y) pieces(y, 0, row_len, source + y * row_len);
        });
        return;
    }
    blur_from(source, buffer, sigma, &pieces);
}

void gaussian_blur(const MadeRows& source, PixelRows buffer, float sigma, const BlurredPieces& pieces) {
    check_channels(buffer);
    if (buffer.width == 0 || buffer.height == 0) {
        return;
    }
    const size_t row_len = static_cast<size_t>(buffer.width * buffer.channels);
    const auto row = [&](std::uint64_t y) { return buffer.pixels + y * row_len; };
    // Every row made into the buffer, and handed on as it is when there is no blur.
    const auto make_all = [&](bool hand_on) {
        tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, buffer.height), [&](const auto& rows) {
            for (std::uint64_t y = rows.begin(); y < rows.end(); ++y) {
                source.make(y, row(y));
                if (hand_on) pieces(y, 0, row_len, row(y));
            }
        });
    };
    if (!(sigma >= 0.3f)) {
        make_all(true);
        return;
    }
    if (sigma <= 8.0f) {
        const std::vector<float> kernel = raster_core::blend::gaussian_kernel(sigma);
        convolve_rows(buffer, kernel, source.make, [&](std::uint64_t y) {
            return source.from != nullptr ? source.from + y * row_len : nullptr;
        });
        convolve_columns(buffer, kernel, &pieces, nullptr);
        return;
    }
    make_all(false);
    blur_from(buffer.pixels, buffer, sigma, &pieces);
}

void gaussian_blur(LinearFrame& frame, float sigma) {
    gaussian_blur(rows_of(frame), sigma);
}

void box_blur(LinearFrame& frame, std::uint32_t radius) {
    const PixelRows rows = rows_of(frame);
    if (radius == 0 || frame.width == 0 || frame.height == 0) {
        return;
    }
    box_rows(rows.pixels, rows, std::span(&radius, 1));
    box_columns(rows, std::span(&radius, 1), nullptr);
}

}  // namespace compositor::blur
