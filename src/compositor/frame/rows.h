#pragma once

#include <atomic>
#include <bit>
#include <cstdint>
#include <span>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "raster-core/frame/linear_frame.h"

namespace compositor::frame {

// Runs row(y) for y in begin..end on the data-parallel pool and returns when all are done. Each
// call writes only its own row, so results never depend on the split or the thread count.
template <typename Row>
void for_rows(std::uint64_t begin, std::uint64_t end, const Row& row) {
    if (begin >= end) {
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(begin, end),
                      [&](const tbb::blocked_range<std::uint64_t>& range) {
                          for (std::uint64_t y = range.begin(); y < range.end(); ++y) {
                              row(y);
                          }
                      });
}

template <typename Row>
void for_rows(std::uint64_t rows, const Row& row) {
    for_rows(0, rows, row);
}

// Whether every pixel of a four-channel row is plain opaque: alpha exactly 1 and no value NaN or
// -0. Source-over onto a finite colour gives such a pixel back bit for bit, and so does placing it
// unmoved at opacity 1.
inline bool plain_opaque_row(std::span<const float> row) {
    std::uint32_t bad = 0;
    for (std::size_t i = 0; i + 3 < row.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            const auto bits = std::bit_cast<std::uint32_t>(row[i + c]);
            bad |= static_cast<std::uint32_t>((bits & 0x7FFFFFFFu) > 0x7F800000u) |
                   static_cast<std::uint32_t>(bits == 0x80000000u);
        }
        bad |= static_cast<std::uint32_t>(std::bit_cast<std::uint32_t>(row[i + 3]) != 0x3F800000u);
    }
    return bad == 0;
}

// Whether row(y) holds for every y in 0..rows, asked on the data-parallel pool; rows not yet
// asked are skipped once one fails.
template <typename Row>
bool every_row(std::uint64_t rows, const Row& row) {
    std::atomic<bool> failed{false};
    for_rows(rows, [&](std::uint64_t y) {
        if (!failed.load(std::memory_order_relaxed) && !row(y)) {
            failed.store(true, std::memory_order_relaxed);
        }
    });
    return !failed.load();
}

// Whether every pixel of a four-channel frame is plain opaque, the rows asked on the pool.
inline bool every_row_plain_opaque(const raster_core::frame::LinearFrame& frame) {
    const std::size_t row = static_cast<std::size_t>(frame.width) * 4;
    return every_row(frame.height, [&](std::uint64_t y) { return plain_opaque_row({frame.pixels.data() + y * row, row}); });
}

}  // namespace compositor::frame
