#pragma once

#include <cstdint>
#include <limits>

namespace common {

// a + b, or the largest value when the sum does not fit: running totals of sizes stop at the top
// instead of wrapping round to small numbers.
constexpr uint64_t saturating_add(uint64_t a, uint64_t b) {
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

}  // namespace common
