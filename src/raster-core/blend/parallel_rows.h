#pragma once

#include <cstdint>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace raster_core::blend {

// Runs rows(begin, end) over blocks of the rows 0..count on the data-parallel pool. Every row is
// computed the same way whatever the block it falls in, so results never depend on the threads.
template <typename Rows>
void for_row_blocks(std::uint64_t count, const Rows& rows) {
    if (count == 0) {
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::uint64_t>(0, count),
                      [&](const tbb::blocked_range<std::uint64_t>& r) { rows(r.begin(), r.end()); });
}

}  // namespace raster_core::blend
