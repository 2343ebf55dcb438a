/*
 * Turns a path into polygons that cover its stroke. The path is flattened into polylines, these
 * are cut into dashes when the style has a usable pattern, and each polyline is drawn as separate
 * bands, joins and caps. The pieces may overlap, and no union is computed here; that works because
 * Emitter gives its polygons one turning direction. Emitter also holds the element limit and drops
 * degenerate polygons, so the drawing functions pass their corners on without checks of their own.
 */
#include "geometry/stroke.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/flatten.h"
#include "geometry/segment.h"

namespace geometry {

namespace {

double length(Point v) { return std::hypot(v.x, v.y); }
// A zero length falls back to (1, 0), so callers get a direction even when both ends of an edge
// coincide; a NaN length fails the test and takes the same way.
Point unit(Point v) {
    double len = length(v);
    return len > 0 ? v * (1 / len) : Point{1, 0};
}
Point left_normal(Point d) { return {-d.y, d.x}; }

// With closed set, the edge from the last point back to the first is implied: n points have n
// edges, against n - 1 when open. The start is therefore not repeated at the end.
struct Polyline {
    std::vector<Point> points;
    bool closed = false;
    Point direction{1, 0};  // for a piece of one point: the way the path went there
};

class Emitter {
public:
    Emitter(Path& out, double tolerance) : out_(out), tolerance_(tolerance) {}

    void polygon(std::span<const Point> pts) {
        if (pts.size() < 3 || out_.size() + pts.size() + 1 > kMaxStrokeElements)
            return;
        // Twice the signed area by the shoelace sum. Its sign picks the output order, and a NaN or
        // infinite coordinate makes it non-finite, which drops the polygon; so does a product that
        // overflows.
        double area = 0;
        for (size_t i = 0; i < pts.size(); ++i)
            area += cross(pts[i], pts[(i + 1) % pts.size()]);
        if (!std::isfinite(area) || area == 0)
            return;
        out_.push_back(PathElement::move_to(area > 0 ? pts.front() : pts.back()));
        if (area > 0) {
            for (size_t i = 1; i < pts.size(); ++i)
                out_.push_back(PathElement::line_to(pts[i]));
        } else {
            for (size_t i = pts.size() - 1; i-- > 0;)
                out_.push_back(PathElement::line_to(pts[i]));
        }
        out_.push_back(PathElement::close());
    }

    // A wedge of a circle: the centre, then the arc from `from_angle` over `sweep` radians.
    void wedge(Point centre, double radius, double from_angle, double sweep) {
        if (full())
            return;
        int steps = arc_steps(radius, std::fabs(sweep));
        scratch_.clear();
        scratch_.push_back(centre);
        for (int i = 0; i <= steps; ++i) {
            double a = from_angle + sweep * i / steps;
            scratch_.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
        }
        polygon(scratch_);
    }

    double tolerance() const { return tolerance_; }
    bool full() const { return out_.size() >= kMaxStrokeElements; }

private:
    int arc_steps(double radius, double sweep) const {
        if (!(radius > tolerance_))
            return std::max(1, static_cast<int>(std::ceil(sweep / (std::numbers::pi / 2))));
        // A chord over the angle s leaves a gap of radius * (1 - cos(s / 2)) to the arc; setting
        // that to the tolerance gives the step. Radius 1 and tolerance 0.01 give about 0.283
        // radians, so a half circle takes 12 steps.
        double step = 2 * std::acos(1 - tolerance_ / radius);
        double n = std::ceil(sweep / step);
        // Clamped while still a double: for a huge radius the step can round to 0 and n become
        // infinite, which an int could not hold.
        return static_cast<int>(std::clamp(n, 1.0, 1024.0));
    }

    Path& out_;
    double tolerance_;
    std::vector<Point> scratch_;
};

std::vector<Polyline> flatten_subpaths(std::span<const PathElement> path, double tolerance) {
    std::vector<Polyline> out;
    for (const Subpath& sub : split_subpaths(path)) {
        Polyline line;
        line.closed = sub.closed;
        // Drops a point equal to the one before it, so that no edge of zero length, which would
        // have no direction, leaves this function.
        auto add = [&](Point p) {
            if (line.points.empty() || line.points.back() != p)
                line.points.push_back(p);
        };
        add(sub.start);
        for (const Segment& s : sub.segments) {
            if (s.kind == ElementKind::QuadTo || s.kind == ElementKind::CubicTo) {
                int pieces = flatten_piece_count(s.kind, {s.p.data(), s.kind == ElementKind::QuadTo ? 3u : 4u},
                                                 tolerance);
                for (int i = 1; i < pieces; ++i)
                    add(s.point_at(static_cast<double>(i) / pieces));
            }
            add(s.end());
            if (!sub.segments.empty() && line.points.size() == 1)
                line.direction = segment_tangent(s, 0);
        }
        if (line.closed && line.points.size() > 1 && line.points.back() == line.points.front())
            line.points.pop_back();
        out.push_back(std::move(line));
    }
    return out;
}

bool usable_dashes(const StrokeStyle& style, double& total) {
    total = 0;
    if (style.dashes.empty())
        return false;
    for (double d : style.dashes) {
        if (!std::isfinite(d) || d < 0)
            return false;
        total += d;
    }
    return std::isfinite(total) && total > 0;
}

double polyline_length(const Polyline& line) {
    double len = 0;
    size_t n = line.points.size();
    size_t edges = line.closed ? n : n - 1;
    for (size_t i = 0; i < edges && n > 1; ++i)
        len += length(line.points[(i + 1) % n] - line.points[i]);
    return len;
}

// Cuts the polylines into the dashes of the pattern; the pattern restarts on every subpath.
std::vector<Polyline> dash(const std::vector<Polyline>& lines, const StrokeStyle& style, double total) {
    const auto& dashes = style.dashes;
    double offset = std::fmod(style.dash_offset, total);
    if (!std::isfinite(offset))
        offset = 0;
    // fmod keeps the sign of the offset, so -3 over a pattern of 15 arrives as -3 and becomes 12.
    if (offset < 0)
        offset += total;
    std::vector<Polyline> out;
    for (const Polyline& line : lines) {
        size_t index = 0;
        double remaining = dashes[0];
        double skip = offset;
        // Spends the offset on whole entries. With {10, 5} and 12, the 10 is used up, 2 fall
        // inside the 5, and the line starts in a gap with 3 left. The guard bounds the loop should
        // rounding keep the skip too large.
        for (size_t guard = 0; guard < 2 * dashes.size() && skip >= remaining; ++guard) {
            skip -= remaining;
            index = (index + 1) % dashes.size();
            remaining = dashes[index];
        }
        remaining -= skip;
        bool on = index % 2 == 0;
        size_t n = line.points.size();
        if (n < 2) {
            if (on && n == 1)
                out.push_back(line);
            continue;
        }
        size_t first_piece = out.size();
        bool starts_on = on;
        Polyline piece;
        if (on)
            piece.points.push_back(line.points[0]);
        size_t edges = line.closed ? n : n - 1;
        for (size_t i = 0; i < edges; ++i) {
            Point a = line.points[i], b = line.points[(i + 1) % n];
            double len = length(b - a);
            Point dir = unit(b - a);
            double pos = 0;
            while (len - pos > remaining) {
                pos += remaining;
                Point q = a + (b - a) * (pos / len);
                if (on) {
                    piece.points.push_back(q);
                    piece.direction = dir;
                    out.push_back(std::move(piece));
                    piece = {};
                } else {
                    piece.points = {q};
                    piece.direction = dir;
                }
                // Flipped, not derived from the index, so a list of odd length still alternates:
                // {3} gives 3 on, 3 off.
                on = !on;
                index = (index + 1) % dashes.size();
                remaining = dashes[index];
            }
            remaining -= len - pos;
            if (on && piece.points.back() != b)
                piece.points.push_back(b);
        }
        if (on) {
            // A closed subpath that is dashed at both its start and its end joins the two dashes.
            if (line.closed && starts_on && out.size() > first_piece) {
                Polyline& head = out[first_piece];
                // The last piece ends on the start point, which is also the head's first point;
                // starting at 1 avoids doubling it. The joined dash takes the head's place in the
                // list.
                for (size_t i = 1; i < head.points.size(); ++i)
                    piece.points.push_back(head.points[i]);
                head = std::move(piece);
            } else if (line.closed && starts_on) {
                // No cut was made anywhere on the loop, so it stays closed and gets joins
                // throughout instead of caps.
                piece.closed = true;
                if (piece.points.size() > 1 && piece.points.back() == piece.points.front())
                    piece.points.pop_back();
                out.push_back(std::move(piece));
            } else {
                out.push_back(std::move(piece));
            }
        }
    }
    return out;
}

void join(Emitter& emit, const StrokeStyle& style, double hw, Point v, Point d0, Point d1) {
    double turn = cross(d0, d1);
    double along = std::clamp(dot(d0, d1), -1.0, 1.0);
    // A straight continuation leaves no gap. A full reversal also has turn 0, but its along is -1
    // and it goes on.
    if (turn == 0 && along > 0)
        return;
    double side = turn > 0 ? -1 : 1;  // the outer side of the corner
    Point n0 = left_normal(d0) * side, n1 = left_normal(d1) * side;
    Point a = v + n0 * hw, b = v + n1 * hw;
    double theta = std::acos(along);
    // A corner this slight needs only its triangle: the arc or tip beyond it is within tolerance.
    bool slight = hw * (1 - std::cos(theta / 2)) <= emit.tolerance() * 0.5;
    if (style.join == LineJoin::Round && !slight) {
        // d0 - d1 points to the outer side, so the cross product tells which way the arc runs. For
        // (1, 0) then (0, 1), n0 is (0, -1), outer is (1, -1), the product is 1 and the arc goes
        // from -90 to 0 degrees.
        Point outer = d0 - d1;
        double sweep = cross(n0, outer) >= 0 ? theta : -theta;
        emit.wedge(v, hw, std::atan2(n0.y, n0.x), sweep);
        return;
    }
    // The miter's length over the stroke's width is 1 / cos(theta / 2), whose square is 2 / (1 +
    // along); the test compares that with the squared limit without dividing. A reversal, where 1
    // + along is 0, fails it and does not reach the division for the tip.
    if (style.join == LineJoin::Miter && !slight && 2 <= style.miter_limit * style.miter_limit * (1 + along)) {
        Point tip = v + (n0 + n1) * (hw / (1 + along));
        Point quad[] = {v, a, tip, b};
        emit.polygon(quad);
        return;
    }
    Point tri[] = {v, a, b};
    emit.polygon(tri);
}

void cap(Emitter& emit, const StrokeStyle& style, double hw, Point p, Point outward) {
    Point n = left_normal(outward) * hw;
    if (style.cap == LineCap::Round) {
        // The normal lies a quarter turn ahead of outward, so sweeping by minus pi passes through
        // outward rather than back over the line.
        emit.wedge(p, hw, std::atan2(n.y, n.x), -std::numbers::pi);
    } else if (style.cap == LineCap::Square) {
        Point ext = outward * hw;
        Point box[] = {p + n, p + n + ext, p - n + ext, p - n};
        emit.polygon(box);
    }
}

void stroke_polyline(Emitter& emit, const StrokeStyle& style, double hw, const Polyline& line) {
    const auto& pts = line.points;
    size_t n = pts.size();
    if (n == 0)
        return;
    if (n == 1) {
        if (style.cap == LineCap::Round) {
            emit.wedge(pts[0], hw, 0, 2 * std::numbers::pi);
        } else if (style.cap == LineCap::Square) {
            Point d = line.direction * hw, nn = left_normal(line.direction) * hw;
            Point box[] = {pts[0] - d + nn, pts[0] + d + nn, pts[0] + d - nn, pts[0] - d - nn};
            emit.polygon(box);
        }
        return;
    }
    size_t edges = line.closed ? n : n - 1;
    for (size_t i = 0; i < edges; ++i) {
        Point a = pts[i], b = pts[(i + 1) % n];
        Point nn = left_normal(unit(b - a)) * hw;
        Point band[] = {a + nn, b + nn, b - nn, a - nn};
        emit.polygon(band);
    }
    auto direction = [&](size_t i) { return unit(pts[(i + 1) % n] - pts[i]); };
    if (line.closed) {
        for (size_t i = 0; i < n; ++i)
            join(emit, style, hw, pts[i], direction((i + n - 1) % n), direction(i));
    } else {
        for (size_t i = 1; i + 1 < n; ++i)
            join(emit, style, hw, pts[i], direction(i - 1), direction(i));
        cap(emit, style, hw, pts[0], direction(0) * -1);
        cap(emit, style, hw, pts[n - 1], direction(n - 2));
    }
}

}  // namespace

Path stroke_expand(std::span<const PathElement> path, const StrokeStyle& style, double tolerance) {
    Path out;
    if (!(style.width > 0) || !std::isfinite(style.width))
        return out;
    if (!(tolerance > 0) || !std::isfinite(tolerance))
        tolerance = 0.01;
    double hw = style.width * 0.5;
    std::vector<Polyline> lines = flatten_subpaths(path, tolerance);
    double total = 0;
    if (usable_dashes(style, total)) {
        double path_length = 0;
        for (const Polyline& line : lines)
            path_length += polyline_length(line);
        // The count is estimated before cutting, gaps included: 1e6 units over two entries summing
        // to 2e-6 give 1e12. An infinite or NaN length fails the comparison too, so such a path is
        // stroked solid.
        double pieces = path_length / total * static_cast<double>(style.dashes.size());
        if (pieces <= static_cast<double>(kMaxDashPieces))
            lines = dash(lines, style, total);
    }
    Emitter emit(out, tolerance);
    for (const Polyline& line : lines) {
        if (emit.full())
            break;
        stroke_polyline(emit, style, hw, line);
    }
    return out;
}

}  // namespace geometry
