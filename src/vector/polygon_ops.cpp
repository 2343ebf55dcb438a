/*
 * Intersects or subtracts two filled areas with Clipper, which works on integers. Both paths are
 * flattened to polygons, checked for finite coordinates and measured against the work budget, then
 * rounded to one shared grid, combined, and scaled back into a path. The finite check has to come
 * before the budget, whose sort needs comparable numbers. Callers must tell the two kinds of
 * nothing apart: no value means too much work, an empty path means no area or unusable input.
 */
#include "vector/polygon_ops.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <clipper.hpp>

#include "geometry/flatten.h"
#include "geometry/segment.h"

namespace vector {

namespace {

using Polygons = std::vector<std::vector<Point>>;

// After flattening, the segment ends alone describe the outline. Open subpaths are treated as
// closed, as filling does, and one with fewer than three points encloses nothing and is dropped.
Polygons to_polygons(std::span<const PathElement> path, double tolerance) {
    Polygons out;
    for (const auto& sub : geometry::split_subpaths(geometry::flattened(path, tolerance))) {
        std::vector<Point> poly{sub.start};
        for (const auto& s : sub.segments)
            poly.push_back(s.end());
        if (poly.size() >= 3)
            out.push_back(std::move(poly));
    }
    return out;
}

// Taken over both sets, since they must share one scale; 0 when there are no points.
double largest_coordinate(const Polygons& a, const Polygons& b) {
    double m = 0;
    for (const auto* set : {&a, &b})
        for (const auto& poly : *set)
            for (Point p : poly)
                m = std::max({m, std::fabs(p.x), std::fabs(p.y)});
    return m;
}

ClipperLib::Paths to_integer(const Polygons& polys, double scale) {
    constexpr double kLimit = 1e18;
    ClipperLib::Paths out;
    out.reserve(polys.size());
    for (const auto& poly : polys) {
        ClipperLib::Path path;
        path.reserve(poly.size());
        for (Point p : poly) {
            // The scale already aims to keep values within 1e18; the clamp catches what rounding
            // in the product adds, so that llround stays inside 64 bits.
            double x = std::clamp(p.x * scale, -kLimit, kLimit), y = std::clamp(p.y * scale, -kLimit, kLimit);
            path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(x)),
                              static_cast<ClipperLib::cInt>(std::llround(y)));
        }
        out.push_back(std::move(path));
    }
    return out;
}

ClipperLib::PolyFillType fill_type(FillRule rule) {
    return rule == FillRule::EvenOdd ? ClipperLib::pftEvenOdd : ClipperLib::pftNonZero;
}

// A cheap bound on the polygon operations' work, which follows how many edges cross: pairs of
// edges whose boxes overlap, counted with a sweep along x that stops at the budget; and the edges
// times the edges a scan line meets on average.
bool within_budget(const Polygons& a, const Polygons& b, uint64_t max_pairs) {
    struct Box {
        double x0, x1, y0, y1;
    };
    std::vector<Box> boxes;
    double y_min = INFINITY, y_max = -INFINITY;
    for (const auto* set : {&a, &b})
        for (const auto& poly : *set)
            for (size_t i = 0; i < poly.size(); ++i) {
                // The modulo adds the edge from the last point back to the first.
                Point p = poly[i], q = poly[(i + 1) % poly.size()];
                boxes.push_back({std::min(p.x, q.x), std::max(p.x, q.x), std::min(p.y, q.y), std::max(p.y, q.y)});
                y_min = std::min(y_min, p.y);
                y_max = std::max(y_max, p.y);
            }
    double edges = static_cast<double>(boxes.size());
    // With no edges this is minus infinity, so the sweep check is skipped and empty input passes.
    double height = y_max - y_min;
    if (height > 0) {
        // The sum of edge heights over the total height is how many edges a horizontal line meets
        // on average. 1,000 edges of full height give 1,000 * 1,000 = 1e6, within the 5e7 limit;
        // 10,000 of them give 1e8 and are refused.
        double crossed = 0;
        for (const auto& box : boxes)
            crossed += (box.y1 - box.y0) / height;
        if (edges * crossed > kMaxSweepWork)
            return false;
    }
    // Ordering by left side lets the inner loop stop at the first box that starts beyond the
    // current one's right side.
    std::sort(boxes.begin(), boxes.end(), [](const Box& p, const Box& q) { return p.x0 < q.x0; });
    // Each edge meets its two neighbours in its polygon; only further meetings count.
    uint64_t allowed = 2 * boxes.size() + max_pairs, pairs = 0, looked = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size() && boxes[j].x0 <= boxes[i].x1; ++j) {
            // Bounds the check's own time when many boxes overlap in x but not in y, which the
            // pair count alone would never notice.
            if (++looked > 20 * allowed)
                return false;
            if (boxes[j].y0 <= boxes[i].y1 && boxes[i].y0 <= boxes[j].y1 && ++pairs > allowed)
                return false;
        }
    return true;
}

bool finite(const Polygons& polys) {
    for (const auto& poly : polys)
        for (Point p : poly)
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return false;
    return true;
}

}  // namespace

std::optional<Path> polygon_boolean(PolygonOp op, std::span<const PathElement> subject, FillRule subject_rule,
                                    std::span<const PathElement> clip, FillRule clip_rule, double tolerance,
                                    uint64_t max_pairs) {
    // Written as a negation so that NaN also falls back to 0.01.
    if (!(tolerance > 0) || !std::isfinite(tolerance))
        tolerance = 0.01;
    Polygons a = to_polygons(subject, tolerance);
    Polygons b = to_polygons(clip, tolerance);
    Path out;
    if (!finite(a) || !finite(b))
        return out;
    if (!within_budget(a, b, max_pairs))
        return std::nullopt;
    // A grid 256 steps to the tolerance, made coarser where the coordinates would leave the range
    // Clipper computes exactly in.
    double largest = largest_coordinate(a, b);
    // At a tolerance of 0.01 this is 25,600 steps to the unit. The cap below takes over once a
    // coordinate passes about 3.9e13.
    double scale = 256 / tolerance;
    if (largest > 0)
        scale = std::min(scale, 1e18 / largest);
    if (!(scale > 0))
        return out;
    ClipperLib::Paths solution;
    try {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(to_integer(a, scale), ClipperLib::ptSubject, true);
        clipper.AddPaths(to_integer(b, scale), ClipperLib::ptClip, true);
        ClipperLib::ClipType type =
            op == PolygonOp::Intersection ? ClipperLib::ctIntersection : ClipperLib::ctDifference;
        // The fill rules go in the order subject, clip. A failed run gives an empty path, as does
        // an exception.
        if (!clipper.Execute(type, solution, fill_type(subject_rule), fill_type(clip_rule)))
            return out;
    } catch (const std::exception&) {
        return out;
    }
    double inverse = 1 / scale;
    for (const auto& poly : solution) {
        if (poly.size() < 3)
            continue;
        // Holes come back as polygons of their own, wound against their outer contour, which is
        // why the result has to be filled with the non-zero rule.
        for (size_t i = 0; i < poly.size(); ++i) {
            Point p{static_cast<double>(poly[i].X) * inverse, static_cast<double>(poly[i].Y) * inverse};
            out.push_back(i == 0 ? PathElement::move_to(p) : PathElement::line_to(p));
        }
        out.push_back(PathElement::close());
    }
    return out;
}

}  // namespace vector
