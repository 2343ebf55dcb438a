#pragma once

#include <cstdint>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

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

}  // namespace compositor::frame
