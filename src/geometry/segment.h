#pragma once

#include <array>
#include <span>
#include <vector>

#include "geometry/path.h"

namespace geometry {

// One drawn piece of a path with its start point: a line (p[0], p[1]), a quadratic (p[0..2]) or a
// cubic (p[0..3]).
struct Segment {
    ElementKind kind = ElementKind::LineTo;
    std::array<Point, 4> p{};

    static Segment line(Point a, Point b) { return {ElementKind::LineTo, {a, b}}; }
    // The drawing element `element` (line, quadratic or cubic) starting at `from`.
    static Segment from_element(Point from, const PathElement& element);
    Point start() const { return p[0]; }
    Point end() const;
    Point point_at(double t) const;
    Point derivative_at(double t) const;
};

// A subpath: its start point, its segments in order, and whether it was closed. A closed subpath
// whose last point differs from its start ends with the closing line as its last segment.
struct Subpath {
    Point start;
    std::vector<Segment> segments;
    bool closed = false;

    Point end() const { return segments.empty() ? start : segments.back().end(); }
};

// The subpaths of an element list, in order. A move followed by nothing drawn still gives a
// subpath (without segments); so does a close right after a move.
std::vector<Subpath> split_subpaths(std::span<const PathElement> path);

// The length of a segment, exact for lines, within about `accuracy` for curves.
double arc_length(const Segment& segment, double accuracy);

// The unit tangent at t: the derivative's direction, else the direction from the segment's start to
// its end, else (1, 0).
Point segment_tangent(const Segment& segment, double t);

}  // namespace geometry
