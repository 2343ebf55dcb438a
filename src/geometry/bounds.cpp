/*
 * Computes axis-aligned boxes by feeding points into a running minimum and maximum for each axis.
 * The control box takes the stored points, the mapped box four transformed corners, and the exact
 * box the subpath starts, segment ends and interior turning points of curves. An axis that
 * received no number stays inverted (+inf to -inf), which is how the callers detect it and turn it
 * into zeros, NaN or no box.
 */
#include "geometry/bounds.h"

#include <cmath>
#include <limits>

#include "geometry/segment.h"

namespace geometry {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Extent {
    double x0 = kInf, y0 = kInf, x1 = -kInf, y1 = -kInf;

    // The axes are tracked apart, so a point with one NaN coordinate still counts on the other
    // axis.
    void add(Point p) {
        if (!std::isnan(p.x)) {
            x0 = std::fmin(x0, p.x);
            x1 = std::fmax(x1, p.x);
        }
        if (!std::isnan(p.y)) {
            y0 = std::fmin(y0, p.y);
            y1 = std::fmax(y1, p.y);
        }
    }
    bool any() const { return x0 <= x1 || y0 <= y1; }
    Rect rect() const {
        Rect r;
        if (x0 <= x1) {
            r.x0 = x0;
            r.x1 = x1;
        }
        if (y0 <= y1) {
            r.y0 = y0;
            r.y1 = y1;
        }
        return r;
    }
};

// Parameters in (0, 1) where one coordinate of the curve's derivative is zero. `c` holds the
// coordinate's control values.
template <typename Add>
void coordinate_extremes(const Segment& s, double c0, double c1, double c2, double c3, Add add) {
    auto take = [&](double t) {
        if (t > 0 && t < 1)
            add(s.point_at(t));
    };
    if (s.kind == ElementKind::QuadTo) {
        // For values 0, -10, 0 the denominator is 20 and t = 10 / 20 = 0.5. Zero means a constant
        // derivative, so there is no turning point inside.
        double denom = c0 - 2 * c1 + c2;
        if (denom != 0)
            take((c0 - c1) / denom);
        return;
    }
    // Derivative / 3 = a·t² + b·t + c.
    double a = -c0 + 3 * c1 - 3 * c2 + c3;
    double b = 2 * (c0 - 2 * c1 + c2);
    double c = c1 - c0;
    // A negligible cubic term would make the division by 2a blow up, so the derivative is solved
    // as the line b·t + c.
    if (std::fabs(a) < 1e-12 * (std::fabs(b) + std::fabs(c))) {
        if (b != 0)
            take(-c / b);
        return;
    }
    // A NaN discriminant passes the test below, but its roots then fail the range check in take.
    double disc = b * b - 4 * a * c;
    if (disc < 0)
        return;
    double root = std::sqrt(disc);
    take((-b + root) / (2 * a));
    take((-b - root) / (2 * a));
}

}  // namespace

Rect control_box(std::span<const PathElement> path) {
    Extent extent;
    for (const auto& element : path)
        for (Point p : element.used_points())
            extent.add(p);
    return extent.rect();
}

Rect mapped_box(const Rect& rect, const Affine& affine) {
    Extent extent;
    for (Point corner : {Point{rect.x0, rect.y0}, Point{rect.x1, rect.y0}, Point{rect.x1, rect.y1}, Point{rect.x0, rect.y1}})
        extent.add(affine.apply(corner));
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    Rect out{nan, nan, nan, nan};
    if (extent.x0 <= extent.x1) {
        out.x0 = extent.x0;
        out.x1 = extent.x1;
    }
    if (extent.y0 <= extent.y1) {
        out.y0 = extent.y0;
        out.y1 = extent.y1;
    }
    return out;
}

std::optional<Rect> bounding_box(std::span<const PathElement> path) {
    Extent extent;
    for (const Subpath& sub : split_subpaths(path)) {
        extent.add(sub.start);
        for (const Segment& s : sub.segments) {
            extent.add(s.end());
            if (s.kind != ElementKind::QuadTo && s.kind != ElementKind::CubicTo)
                continue;
            auto add = [&](Point p) { extent.add(p); };
            // A turning point lies on the curve, so adding both its coordinates cannot make the
            // box too large.
            coordinate_extremes(s, s.p[0].x, s.p[1].x, s.p[2].x, s.p[3].x, add);
            coordinate_extremes(s, s.p[0].y, s.p[1].y, s.p[2].y, s.p[3].y, add);
        }
    }
    if (!extent.any())
        return std::nullopt;
    return extent.rect();
}

}  // namespace geometry
