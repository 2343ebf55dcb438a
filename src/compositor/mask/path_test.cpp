/*
 * Checks which elements an outline turns into, and which mapped paths survive the bounds check.
 * Most cases compare only the sequence of kinds; coordinates are compared where the closing edge
 * or the control points matter.
 */
#include "compositor/mask/path.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace compositor::mask {
namespace {

using animation::MaskVertex;
using Kind = PathElement::Kind;

MaskVertex v(double x, double y, animation::Vec2 in = {}, animation::Vec2 out = {}) {
    return {{x, y}, in, out};
}

std::vector<Kind> kinds(const Path& p) {
    std::vector<Kind> k;
    for (const auto& e : p) k.push_back(e.kind);
    return k;
}

TEST(MaskToPath, LinesCubicsAndClosing) {
    // No vertices means no elements at all, not a lone Close.
    EXPECT_TRUE(mask_to_path({}, true).empty());
    const std::vector<MaskVertex> open{v(0, 0), v(5, 0)};
    EXPECT_EQ(kinds(mask_to_path(open, false)), (std::vector<Kind>{Kind::Move, Kind::Line}));

    const std::vector<MaskVertex> square{v(0, 0), v(4, 0), v(4, 4), v(0, 4)};
    const Path closed = mask_to_path(square, true);
    EXPECT_EQ(kinds(closed), (std::vector<Kind>{Kind::Move, Kind::Line, Kind::Line, Kind::Line, Kind::Line, Kind::Close}));
    // The fourth line returns to the first vertex before the Close.
    EXPECT_EQ(closed[4].points[0], (Point{0, 0}));

    // -0 counts as zero; NaN makes a cubic; controls are position + tangent.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<MaskVertex> curved{v(0, 0, {}, {-0.0, 0}), v(10, 0, {0, nan}), v(10, 10, {-2, 0})};
    // Only the NaN makes the first segment a cubic, as the −0 alone would leave a line. In the
    // second, one nonzero tangent is enough, and the zero one puts its control on the vertex (10,
    // 0).
    const Path p = mask_to_path(curved, false);
    EXPECT_EQ(kinds(p), (std::vector<Kind>{Kind::Move, Kind::Cubic, Kind::Cubic}));
    EXPECT_EQ(p[2].points[0], (Point{10, 0}));
    EXPECT_EQ(p[2].points[1], (Point{8, 10}));
    EXPECT_EQ(p[2].points[2], (Point{10, 10}));

    const std::vector<MaskVertex> one{v(3, 3)};
    // A single closed vertex gets a line to itself.
    EXPECT_EQ(kinds(mask_to_path(one, true)), (std::vector<Kind>{Kind::Move, Kind::Line, Kind::Close}));
}

TEST(CheckedMaskPath, DropsPathsMappedPastTheBound) {
    const std::vector<MaskVertex> square{v(0, 0), v(4, 0), v(4, 4), v(0, 4)};
    const Path p = mask_to_path(square, true);
    EXPECT_EQ(checked_mask_path(p, {1, 0, 0, 1, 0, 0}), p) << "returned unmapped";
    EXPECT_TRUE(checked_mask_path(p, {1e9, 0, 0, 1e9, 0, 0}).empty());
    EXPECT_TRUE(checked_mask_path(p, {1, 0, 0, 1, std::nan(""), 0}).empty());
    // The far corner lands at 4 · 2e6 = 8e6, still under 1e7.
    EXPECT_EQ(checked_mask_path(p, {2e6, 0, 0, 2e6, 0, 0}), p);
    // The tight box of a curve counts, not its control points.
    const std::vector<MaskVertex> bulge{v(0, 0, {}, {0, 1.2e7}), v(1, 0, {0, 1.2e7})};
    // The controls lie at 1.2e7 but the curve peaks at 0.75 of that, 9e6, so both the move and the
    // cubic are kept.
    EXPECT_EQ(checked_mask_path(mask_to_path(bulge, false), {1, 0, 0, 1, 0, 0}).size(), 2u);
}

}  // namespace
}  // namespace compositor::mask
