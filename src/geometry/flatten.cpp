/*
 * Turns curves into lines and hands each resulting element to a sink while walking the path. The
 * number of pieces comes from the second differences of the control points, and the curve is then
 * sampled at equal parameter steps from the current point tracked across elements. The collecting
 * variant gathers that stream into a new path.
 */
#include "geometry/flatten.h"

#include <cmath>

#include "geometry/segment.h"

namespace geometry {

namespace {

double length(Point v) { return std::hypot(v.x, v.y); }

}  // namespace

int flatten_piece_count(ElementKind kind, std::span<const Point> p, double tolerance) {
    // The negated test also catches NaN. A straight, evenly spaced curve still gives 0 / tolerance
    // = 0 and so one piece.
    if (!(tolerance > 0))
        tolerance = 4.9e-324;
    // The largest second difference bounds how far a chord of a piece strays from the curve.
    double n;
    if (kind == ElementKind::QuadTo) {
        // For (0,0), (5,-10), (10,0) the second difference has length 20; with tolerance 0.05 that
        // gives sqrt(5 / 0.05) = 10 pieces.
        n = std::sqrt(0.25 * length(p[0] - p[1] * 2 + p[2]) / tolerance);
    } else if (kind == ElementKind::CubicTo) {
        double dd = std::fmax(length(p[0] - p[1] * 2 + p[2]), length(p[1] - p[2] * 2 + p[3]));
        n = std::sqrt(0.75 * dd / tolerance);
    } else {
        return 1;
    }
    if (!(n >= 1))  // also NaN
        return 1;
    // The cap is tested before the cast because converting an infinite or oversized double to int
    // is undefined.
    if (n >= kMaxPiecesPerCurve)
        return kMaxPiecesPerCurve;
    return static_cast<int>(std::ceil(n));
}

void flatten(std::span<const PathElement> path, double tolerance, const std::function<void(const PathElement&)>& sink) {
    Point current{}, start{};
    bool has_point = false;
    for (const PathElement& element : path) {
        switch (element.kind) {
        case ElementKind::MoveTo:
            start = current = element.points[0];
            has_point = true;
            sink(element);
            break;
        case ElementKind::Close:
            current = start;
            sink(element);
            break;
        case ElementKind::LineTo:
            if (!has_point) {
                start = element.points[0];
                has_point = true;
            }
            current = element.points[0];
            sink(element);
            break;
        case ElementKind::QuadTo:
        case ElementKind::CubicTo: {
            if (!has_point) {
                // The move must come first: otherwise the first sample, a point inside the curve,
                // would be read as the subpath's start.
                start = current = element.points[0];
                has_point = true;
                sink(PathElement::move_to(current));
            }
            Segment s = Segment::from_element(current, element);
            auto pts = element.used_points();
            int n = flatten_piece_count(element.kind, {s.p.data(), pts.size() + 1}, tolerance);
            for (int i = 1; i < n; ++i)
                sink(PathElement::line_to(s.point_at(static_cast<double>(i) / n)));
            // The end is copied from the element instead of evaluated, so rounding cannot open a
            // gap before the next element.
            sink(PathElement::line_to(pts.back()));
            current = pts.back();
            break;
        }
        }
    }
}

Path flattened(std::span<const PathElement> path, double tolerance) {
    Path out;
    out.reserve(path.size());
    flatten(path, tolerance, [&](const PathElement& element) { out.push_back(element); });
    return out;
}

}  // namespace geometry
