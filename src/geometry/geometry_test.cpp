/*
 * Checks the geometry functions against results that can be worked out by hand: box extremes,
 * chord distances on a circle, subpath splitting, lengths, tangents and arc curve counts. Other
 * cases feed in NaN, empty paths and enormous coordinates to pin down the fallbacks and caps. Each
 * test builds its own input, so they can run in any order.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "geometry/arc.h"
#include "geometry/bounds.h"
#include "geometry/flatten.h"
#include "geometry/segment.h"

namespace geometry {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The arc runs from (r, 0) to (0, r). The move is needed because append_arc adds curves only and
// relies on the point already placed.
Path quarter_circle(double r) {
    Path p{PathElement::move_to({r, 0})};
    append_arc(p, {0, 0}, r, r, 0, std::numbers::pi / 2, 0.001);
    return p;
}

TEST(Affine, ProductAppliesRightFactorFirst) {
    Affine s = Affine::scale(2, 3), t = Affine::translate(10, 20);
    // Scaling first gives (2, 3), then the shift gives (12, 23). The other order shifts to (11,
    // 21) and scales to (22, 63).
    EXPECT_EQ((t * s).apply({1, 1}), (Point{12, 23}));
    EXPECT_EQ((s * t).apply({1, 1}), (Point{22, 63}));
}

TEST(Bounds, ControlBoxIgnoresNaNAndEmptyIsZero) {
    EXPECT_EQ(control_box({}), (Rect{0, 0, 0, 0}));
    // The NaN x of the move does not discard its y of 5, and the NaN y of the first control does
    // not discard its x of -3, which sets the left edge.
    Path p{PathElement::move_to({kNaN, 5}), PathElement::cubic_to({-3, kNaN}, {7, 9}, {1, 2})};
    EXPECT_EQ(control_box(p), (Rect{-3, 2, 7, 9}));
}

TEST(Bounds, ExactBoxFollowsCurveExtremesNotControls) {
    Path p{PathElement::move_to({0, 0}), PathElement::cubic_to({0, 10}, {10, 10}, {10, 0})};
    auto box = bounding_box(p);
    ASSERT_TRUE(box);
    // At t = 0.5 the two controls at y = 10 weigh 3/8 each, so the top is 7.5 and not 10.
    EXPECT_DOUBLE_EQ(box->y1, 7.5);
    EXPECT_DOUBLE_EQ(box->x1, 10);
    Path q{PathElement::move_to({0, 0}), PathElement::quad_to({5, -10}, {10, 0})};
    EXPECT_DOUBLE_EQ(bounding_box(q)->y0, -5);
    // A lone close opens no subpath, so there is no point to bound and the result is empty instead
    // of a zero box.
    EXPECT_FALSE(bounding_box(Path{PathElement::close()}));
}

TEST(Flatten, StaysWithinToleranceAndKeepsMovesAndCloses) {
    Path circle = quarter_circle(100);
    circle.push_back(PathElement::close());
    for (double tol : {1.0, 0.25, 0.01}) {
        Path flat = flattened(circle, tol);
        EXPECT_EQ(flat.front().kind, ElementKind::MoveTo);
        EXPECT_EQ(flat.back().kind, ElementKind::Close);
        Point prev = flat.front().points[0];
        // The bounds skip the leading move and the final close, leaving just the chords.
        for (size_t i = 1; i + 1 < flat.size(); ++i) {
            ASSERT_EQ(flat[i].kind, ElementKind::LineTo);
            Point cur = flat[i].points[0];
            Point mid = (prev + cur) * 0.5;
            // Every chord's middle lies within the tolerance of the circle of radius 100.
            EXPECT_LE(100 - std::hypot(mid.x, mid.y), tol * 1.05) << tol;
            prev = cur;
        }
        EXPECT_NEAR(prev.x, 0, 1e-12);
        // The end point is passed through unsampled, so y is exact; x is 100·cos(π/2), which is
        // tiny but not zero in doubles.
        EXPECT_EQ(prev.y, 100);
    }
}

TEST(Flatten, HostileCurvesStayBounded) {
    // The NaN control makes both second differences of the cubic NaN, so it becomes one line. The
    // quadratic asks for about 8.4e8 pieces and stops at the cap.
    Path p{PathElement::move_to({0, 0}), PathElement::cubic_to({1e300, -1e300}, {kNaN, 1}, {2, 2}),
           PathElement::quad_to({1e9, 1e9}, {0, 0})};
    Path flat = flattened(p, 1e-9);
    EXPECT_LE(flat.size(), 2u * kMaxPiecesPerCurve + 1);
    // A NaN tolerance becomes the smallest positive double, which hits the same cap and so gives
    // the same size.
    EXPECT_EQ(flattened(p, kNaN).size(), flat.size());
}

TEST(Subpaths, DrawingBeforeMoveAndAfterCloseStartSubpaths) {
    Path p{PathElement::line_to({1, 1}), PathElement::line_to({2, 1}), PathElement::close(),
           PathElement::line_to({5, 5}), PathElement::move_to({9, 9})};
    auto subs = split_subpaths(p);
    ASSERT_EQ(subs.size(), 3u);
    EXPECT_EQ(subs[0].start, (Point{1, 1}));
    EXPECT_TRUE(subs[0].closed);
    ASSERT_EQ(subs[0].segments.size(), 3u);  // the degenerate first line, the line, the closing line
    // The close moved the current point back to (1, 1), so the line to (5, 5) starts there.
    EXPECT_EQ(subs[1].start, (Point{1, 1}));
    EXPECT_FALSE(subs[1].closed);
    // A move with nothing drawn after it still yields a subpath, without segments.
    EXPECT_TRUE(subs[2].segments.empty());
}

TEST(ArcLength, LinesExactCurvesClose) {
    EXPECT_DOUBLE_EQ(arc_length(Segment::line({0, 0}, {3, 4}), 1), 5);
    auto subs = split_subpaths(quarter_circle(10));
    double len = 0;
    for (const auto& s : subs[0].segments)
        len += arc_length(s, 1e-6);
    EXPECT_NEAR(len, 5 * std::numbers::pi, 2e-3);  // the cubic itself differs from the arc by ~3e-4 r
    // The controls are evenly spaced on a line, so chord and polygon are both 3 and no splitting
    // takes place.
    Segment straight{ElementKind::CubicTo, {Point{0, 0}, {1, 0}, {2, 0}, {3, 0}}};
    EXPECT_NEAR(arc_length(straight, 1e-9), 3, 1e-9);
}

TEST(Tangent, FallsBackToChordThenX) {
    // The first two points coincide, so the derivative at 0 vanishes and the chord (5, 5) gives
    // the direction.
    Segment cusp{ElementKind::CubicTo, {Point{0, 0}, {0, 0}, {5, 5}, {5, 5}}};
    Point t0 = segment_tangent(cusp, 0);
    EXPECT_NEAR(t0.x, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(t0.y, std::sqrt(0.5), 1e-12);
    EXPECT_EQ(segment_tangent(Segment::line({2, 2}, {2, 2}), 0.5), (Point{1, 0}));
    EXPECT_EQ(segment_tangent(Segment::line({0, 0}, {0, -3}), 0.5), (Point{0, -1}));
}

TEST(Arc, CurveCountRule) {
    // With tolerance 0.01, radius 30 gives a root of about 3.87, raised to 3.999999, so a quarter
    // turn needs one curve. Radius 100 gives about 4.73, and a quarter of that rounds up to 2.
    struct Case {
        double r, t, sweep;
        int n;
    } cases[] = {
        {1, 0.01, 2 * std::numbers::pi, 4},       // small circles: 3.999999 per turn, at least 4
        {1e6, 0.01, 2 * std::numbers::pi, 0},     // set below: the sixth-root term rules
        {30, 0.01, std::numbers::pi / 2, 1},
        {100, 0.01, std::numbers::pi / 2, 2},
        {1, 0.01, 1e-9, 1},
        {kNaN, 0.01, 1, 1},
    };
    cases[1].n = static_cast<int>(std::ceil(std::pow(1.1163 * 1e6 / 0.01, 1.0 / 6.0)));
    for (const auto& c : cases)
        EXPECT_EQ(arc_curve_count(c.r, c.t, c.sweep), c.n) << c.r << " " << c.sweep;
    // The ratio overflows to infinity and falls back to the fewest curves per turn, yet the huge
    // sweep still reaches the cap.
    EXPECT_LE(arc_curve_count(1e300, 1e-300, 1e300), 16384);
}

TEST(Arc, CubicsLieOnTheEllipse) {
    Path p{PathElement::move_to({30, 0})};
    append_arc(p, {0, 0}, 30, 10, 0, 2 * std::numbers::pi, 0.01);
    // One move plus four cubics, the minimum for a full turn.
    ASSERT_EQ(p.size(), 5u);
    EXPECT_NEAR(p.back().points[2].x, 30, 1e-9);
    // The middle of the first quarter's cubic is within 3e-4 of the unit ellipse.
    Segment s{ElementKind::CubicTo, {p[0].points[0], p[1].points[0], p[1].points[1], p[1].points[2]}};
    Point m = s.point_at(0.5);
    // Dividing by the radii maps the ellipse to the unit circle, where a point on the curve has
    // distance 1.
    EXPECT_NEAR(std::hypot(m.x / 30, m.y / 10), 1, 3e-4);
}

}  // namespace
}  // namespace geometry
