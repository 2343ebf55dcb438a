#pragma once

#include <array>

namespace compositor::frame {

// Six numbers a, b, c, d, e, f mapping (x, y) to (a·x + c·y + e, b·x + d·y + f).
using Affine = std::array<double, 6>;

inline constexpr Affine kIdentity{1, 0, 0, 1, 0, 0};

// first applied after second: the map x -> first(second(x)).
constexpr Affine compose(const Affine& first, const Affine& second) {
    const auto& [a1, b1, c1, d1, e1, f1] = first;
    const auto& [a2, b2, c2, d2, e2, f2] = second;
    return {a1 * a2 + c1 * b2, b1 * a2 + d1 * b2, a1 * c2 + c1 * d2,
            b1 * c2 + d1 * d2, a1 * e2 + c1 * f2 + e1, b1 * e2 + d1 * f2 + f1};
}

constexpr std::array<double, 2> apply(const Affine& m, double x, double y) {
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

}  // namespace compositor::frame
