/*
 * Turns path elements into segments that carry their own start point, and evaluates positions,
 * derivatives, lengths and tangents on them. The subpath splitter walks the elements with a
 * current point, opening a subpath when drawing begins without one and adding a closing line where
 * the ends differ. Curve lengths come from recursive halving, and tangents from the derivative
 * with the chord as fallback.
 */
#include "geometry/segment.h"

#include <cmath>

namespace geometry {

namespace {

Point lerp(Point a, Point b, double t) { return a + (b - a) * t; }

double length(Point v) { return std::hypot(v.x, v.y); }

// De Casteljau halves of a curve.
void split_half(const Segment& s, Segment& left, Segment& right) {
    left.kind = right.kind = s.kind;
    if (s.kind == ElementKind::QuadTo) {
        // The midpoint m is the curve's point at t = 0.5; it ends one half and starts the other,
        // so the halves join exactly.
        Point m01 = lerp(s.p[0], s.p[1], 0.5), m12 = lerp(s.p[1], s.p[2], 0.5), m = lerp(m01, m12, 0.5);
        left.p = {s.p[0], m01, m, {}};
        right.p = {m, m12, s.p[2], {}};
        return;
    }
    Point m01 = lerp(s.p[0], s.p[1], 0.5), m12 = lerp(s.p[1], s.p[2], 0.5), m23 = lerp(s.p[2], s.p[3], 0.5);
    Point a = lerp(m01, m12, 0.5), b = lerp(m12, m23, 0.5), m = lerp(a, b, 0.5);
    left.p = {s.p[0], m01, a, m};
    right.p = {m, b, m23, s.p[3]};
}

double curve_length(const Segment& s, double accuracy, int depth) {
    // This is both the curve's degree and the index of its end point. The blend below becomes
    // (2·chord + polygon) / 3 for a quadratic and (chord + polygon) / 2 for a cubic.
    int n = s.kind == ElementKind::QuadTo ? 2 : 3;
    double chord = length(s.p[n] - s.p[0]);
    double polygon = 0;
    for (int i = 0; i < n; ++i)
        polygon += length(s.p[i + 1] - s.p[i]);
    // The true length lies between the chord and the control polygon; this blend of the two is
    // exact to fourth order for small pieces.
    if (!(polygon - chord > accuracy) || depth >= 16)
        return (2 * chord + (n - 1) * polygon) / (n + 1);
    // A NaN difference ends the recursion above, and the depth limit allows at most 65536 pieces.
    // Each half gets half the accuracy, so the shares add up to the caller's value.
    Segment left, right;
    split_half(s, left, right);
    return curve_length(left, accuracy * 0.5, depth + 1) + curve_length(right, accuracy * 0.5, depth + 1);
}

}  // namespace

Segment Segment::from_element(Point from, const PathElement& element) {
    Segment s;
    s.kind = element.kind;
    s.p[0] = from;
    auto pts = element.used_points();
    // Slot 0 holds the start point, so the element's points shift up by one.
    for (size_t i = 0; i < pts.size(); ++i)
        s.p[i + 1] = pts[i];
    return s;
}

Point Segment::end() const {
    switch (kind) {
    case ElementKind::QuadTo: return p[2];
    case ElementKind::CubicTo: return p[3];
    default: return p[1];
    }
}

Point Segment::point_at(double t) const {
    double u = 1 - t;
    switch (kind) {
    case ElementKind::QuadTo: return p[0] * (u * u) + p[1] * (2 * u * t) + p[2] * (t * t);
    case ElementKind::CubicTo:
        return p[0] * (u * u * u) + p[1] * (3 * u * u * t) + p[2] * (3 * u * t * t) + p[3] * (t * t * t);
    default: return lerp(p[0], p[1], t);
    }
}

Point Segment::derivative_at(double t) const {
    double u = 1 - t;
    switch (kind) {
    case ElementKind::QuadTo: return (p[1] - p[0]) * (2 * u) + (p[2] - p[1]) * (2 * t);
    case ElementKind::CubicTo:
        return (p[1] - p[0]) * (3 * u * u) + (p[2] - p[1]) * (6 * u * t) + (p[3] - p[2]) * (3 * t * t);
    default: return p[1] - p[0];
    }
}

std::vector<Subpath> split_subpaths(std::span<const PathElement> path) {
    std::vector<Subpath> out;
    // Kept apart from has_point: after a close no subpath is open, but the current point is still
    // valid.
    bool open = false;  // the last subpath of `out` still takes segments
    bool has_point = false;
    Point current{}, start{};
    auto close_current = [&] {
        Subpath& sub = out.back();
        // The comparison is exact, so a path already back at its start gets no zero-length closing
        // line.
        if (sub.end() != sub.start)
            sub.segments.push_back(Segment::line(sub.end(), sub.start));
        sub.closed = true;
        open = false;
        current = sub.start;
    };
    for (const PathElement& element : path) {
        if (element.kind == ElementKind::MoveTo) {
            start = current = element.points[0];
            has_point = true;
            out.push_back({start, {}, false});
            open = true;
            continue;
        }
        if (element.kind == ElementKind::Close) {
            // A close with nothing open, such as a second one in a row, is dropped.
            if (open)
                close_current();
            continue;
        }
        if (!open) {
            // After a close, drawing resumes at the closed subpath's start. With no point yet, the
            // element's own first point is used, so an opening line to (1, 1) becomes a segment
            // from (1, 1) to (1, 1).
            start = has_point ? current : element.points[0];
            out.push_back({start, {}, false});
            open = true;
            current = start;
            has_point = true;
        }
        // The segment must be built before current advances, since current is its start.
        out.back().segments.push_back(Segment::from_element(current, element));
        current = element.used_points().back();
    }
    return out;
}

double arc_length(const Segment& segment, double accuracy) {
    if (segment.kind != ElementKind::QuadTo && segment.kind != ElementKind::CubicTo)
        return length(segment.p[1] - segment.p[0]);
    // The negated test also replaces NaN, and the floor keeps a zero or negative accuracy from
    // forcing the deepest split.
    if (!(accuracy > 1e-12))
        accuracy = 1e-12;
    return curve_length(segment, accuracy, 0);
}

Point segment_tangent(const Segment& segment, double t) {
    // The derivative vanishes where control points coincide, so a length near zero is not divided
    // by. NaN fails both length tests as well and ends at the x direction, so callers get a unit
    // vector.
    Point d = segment.derivative_at(t);
    double len = length(d);
    if (len > 1e-12)
        return d * (1 / len);
    d = segment.end() - segment.start();
    len = length(d);
    if (len > 1e-12)
        return d * (1 / len);
    return {1, 0};
}

}  // namespace geometry
