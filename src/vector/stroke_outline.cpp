/*
 * Turns a stroke operation into an outline that can be filled with the non-zero rule. stroke_band
 * checks the input, derives a tolerance and splits the path; the body then comes from
 * geometry::stroke_expand or, when a width profile really varies the width, from bands sampled
 * along each subpath. Strokes aligned inside or outside are built at double width and cut by the
 * shape, or handed back uncut with a flag. Other strokes get markers at the ends of their open
 * subpaths. Polygons added here are turned to positive area, so that overlapping pieces add up
 * instead of cancelling.
 */
#include "vector/stroke_outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/bounds.h"
#include "geometry/flatten.h"
#include "geometry/segment.h"
#include "vector/polygon_ops.h"

namespace vector {

namespace {

using geometry::Segment;
using geometry::Subpath;

// std::clamp keeps a NaN; these limits must not.
double limit(double v, double lo, double hi) { return v >= lo ? (v <= hi ? v : hi) : lo; }

// Width factors by position along a subpath, linear between entries and constant beyond the first
// and last. Without usable entries the factor is 1.
class WidthProfile {
public:
    explicit WidthProfile(const std::vector<WidthPoint>& entries) {
        // A NaN position would break the ordering that the sort and the binary search rely on.
        for (const auto& e : entries)
            if (std::isfinite(e.position) && std::isfinite(e.factor))
                entries_.push_back(e);
        // Stability lets two entries at one position describe a step: with (0, 1), (0.5, 1), (0.5,
        // 3), (1, 3) the factor is 1 just below 0.5 and 3 from there on.
        std::stable_sort(entries_.begin(), entries_.end(),
                         [](const WidthPoint& a, const WidthPoint& b) { return a.position < b.position; });
    }

    double factor_at(double f) const {
        if (entries_.empty())
            return 1;
        double factor;
        if (!(f > entries_.front().position)) {
            factor = entries_.front().factor;
        } else if (f >= entries_.back().position) {
            factor = entries_.back().factor;
        } else {
            // The branches above leave f strictly between the first and last positions, so next is
            // neither the beginning nor the end and both neighbours exist. Entries (0, 1) and (1,
            // 3) give 1.5 at f = 0.25.
            auto next = std::upper_bound(entries_.begin(), entries_.end(), f,
                                         [](double v, const WidthPoint& e) { return v < e.position; });
            const WidthPoint& b = *next;
            const WidthPoint& a = *(next - 1);
            double span = b.position - a.position;
            factor = span > 0 ? a.factor + (b.factor - a.factor) * (f - a.position) / span : b.factor;
        }
        // A negative factor would swap the two sides of the band, so it becomes 0.
        return std::max(factor, 0.0);
    }

private:
    std::vector<WidthPoint> entries_;
};

// Cumulative arc length along a segment, so that a length can be turned into a parameter.
struct LengthTable {
    // Parallel lists that both start at 0. The lengths never decrease for finite points, which the
    // binary search in param_at needs.
    std::vector<double> params, lengths;

    LengthTable(const Segment& s, double tolerance) {
        // One piece is enough for a line, whose length grows evenly with the parameter.
        int pieces = 1;
        if (s.kind == geometry::ElementKind::QuadTo || s.kind == geometry::ElementKind::CubicTo)
            pieces = std::min(geometry::flatten_piece_count(
                                  s.kind, {s.p.data(), s.kind == geometry::ElementKind::QuadTo ? 3u : 4u}, tolerance),
                              4096);
        params.reserve(pieces + 1);
        lengths.reserve(pieces + 1);
        params.push_back(0);
        lengths.push_back(0);
        Point prev = s.start();
        for (int i = 1; i <= pieces; ++i) {
            double t = static_cast<double>(i) / pieces;
            Point p = s.point_at(t);
            params.push_back(t);
            lengths.push_back(lengths.back() + std::hypot(p.x - prev.x, p.y - prev.y));
            prev = p;
        }
    }

    // The parameter at a fraction 0..1 of this segment's length.
    double param_at(double fraction) const {
        double target = fraction * lengths.back();
        // Finds the first entry at or past the target and interpolates from the one before. With
        // lengths 0, 3, 4 and params 0, 0.5, 1, a fraction of 0.5 means a target of 2, two thirds
        // into the first piece, so the parameter is about 0.333.
        auto it = std::lower_bound(lengths.begin(), lengths.end(), target);
        if (it == lengths.begin())
            return 0;
        if (it == lengths.end())
            return 1;
        size_t i = static_cast<size_t>(it - lengths.begin());
        double span = lengths[i] - lengths[i - 1];
        double u = span > 0 ? (target - lengths[i - 1]) / span : 0;
        return params[i - 1] + (params[i] - params[i - 1]) * u;
    }
};

// The sum is twice the enclosed area. Callers use only its sign, its relative size and whether it
// is zero or finite, so it is not halved.
double signed_area(const std::vector<Point>& pts) {
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i)
        area += geometry::cross(pts[i], pts[(i + 1) % pts.size()]);
    return area;
}

// A polygon with a point that is not finite (a huge width factor) is left out.
void push_polygon(Path& out, const std::vector<Point>& pts) {
    // Fewer than three points enclose nothing and are left out too.
    if (pts.size() < 3 ||
        !std::all_of(pts.begin(), pts.end(), [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }))
        return;
    out.push_back(PathElement::move_to(pts[0]));
    for (size_t i = 1; i < pts.size(); ++i)
        out.push_back(PathElement::line_to(pts[i]));
    out.push_back(PathElement::close());
}

// Samples one subpath at even steps of arc length, offsets each sample to both sides by the
// profiled half width and adds the resulting band to out. Caps, joins and dashes play no part on
// this route.
void profiled_subpath(Path& out, const Subpath& sub, const WidthProfile& profile, double working_width, double t) {
    // Reserves for the worst case, 4097 samples on each of two sides and two closes, before any
    // work is done. A subpath that might not fit is left out whole.
    if (out.size() + 2 * (4096 + 1) + 2 > geometry::kMaxStrokeElements)
        return;
    std::vector<double> lengths;
    double len = 0;
    for (const auto& s : sub.segments) {
        lengths.push_back(geometry::arc_length(s, t * 0.1));
        len += lengths.back();
    }
    // Subpaths of no length have no direction to offset from; NaN and infinite lengths end here
    // too.
    if (!(len > 1e-9) || !std::isfinite(len))
        return;
    // One step per 20 tolerances: a length of 100 at a tolerance of 0.05 gives 100 steps. The
    // limit is applied before the conversion to int, which a huge value would overflow.
    double wanted = std::ceil(len / (20 * t));
    int n = static_cast<int>(limit(wanted, 16, 4096));
    std::vector<Point> left, right;
    left.reserve(n + 1);
    right.reserve(n + 1);
    size_t seg = 0;
    double seg_start = 0;
    std::optional<LengthTable> table;
    for (int k = 0; k <= n; ++k) {
        double at = len * k / n;
        // Moves on to the segment that holds this distance. The last segment is never left, even
        // if rounding puts the distance past the summed lengths, and the table is dropped because
        // it belongs to the previous segment.
        while (seg + 1 < sub.segments.size() && at > seg_start + lengths[seg]) {
            seg_start += lengths[seg];
            ++seg;
            table.reset();
        }
        const Segment& s = sub.segments[seg];
        double fraction = lengths[seg] > 0 ? std::clamp((at - seg_start) / lengths[seg], 0.0, 1.0) : 0;
        double u = fraction;
        if (s.kind == geometry::ElementKind::QuadTo || s.kind == geometry::ElementKind::CubicTo) {
            if (!table)
                table.emplace(s, t * 0.1);
            // Equal steps in a curve's parameter are not equal steps in length, so the fraction
            // has to go through the table.
            u = table->param_at(fraction);
        }
        Point p = s.point_at(u);
        Point tangent = geometry::segment_tangent(s, u);
        // The profile runs over the whole subpath, not over the single segment.
        double half = working_width * 0.5 * profile.factor_at(std::min(static_cast<double>(k) / n, 1.0));
        Point normal{tangent.y, -tangent.x};
        left.push_back(p + normal * half);
        right.push_back(p - normal * half);
    }
    // For an open subpath, left followed by the reversed right walks once round the band. For a
    // closed one the two rings now wind opposite ways, which leaves the inner one as a hole under
    // the non-zero rule.
    std::reverse(right.begin(), right.end());
    // Turned so that the band winds the way the rest of the outline does (positive area).
    if (sub.closed) {
        double l = signed_area(left), r = signed_area(right);
        // The ring with the larger area decides. Both are reversed together so that they keep
        // opposite directions and the hole survives.
        if ((std::fabs(l) >= std::fabs(r) ? l : r) < 0) {
            std::reverse(left.begin(), left.end());
            std::reverse(right.begin(), right.end());
        }
        push_polygon(out, left);
        push_polygon(out, right);
    } else {
        left.insert(left.end(), right.begin(), right.end());
        if (signed_area(left) < 0)
            std::reverse(left.begin(), left.end());
        push_polygon(out, left);
    }
}

// Builds a marker in its own space, where the origin is the end of the path and +x points away
// from it. L is the overall scale: a stroke width of 2 at size 1 gives 6. The floor of 0.5 on m
// keeps markers on hairlines visible in size.
Path marker_space_outline(MarkerKind kind, double size, double stroke_width) {
    double m = std::max(stroke_width, 0.5);
    double L = 3 * m * limit(size, 0.1, 20);
    auto poly = [](std::initializer_list<Point> pts) {
        Path out;
        for (Point p : pts)
            out.push_back(out.empty() ? PathElement::move_to(p) : PathElement::line_to(p));
        out.push_back(PathElement::close());
        return out;
    };
    switch (kind) {
    case MarkerKind::TriangleArrow: return poly({{L, 0}, {0, -L / 2}, {0, L / 2}});
    case MarkerKind::OpenArrow:
        return poly({{L, 0}, {0, -L / 2}, {0, -L / 2 + m}, {L - 1.8 * m, 0}, {0, L / 2 - m}, {0, L / 2}});
    case MarkerKind::Circle: {
        double r = 0.4 * L;
        int count = 4;
        double handle = 0.551915024494;
        // Four curves serve radii up to about 51. Beyond that the count grows with the sixth root
        // of the radius, so r = 100 takes five, each with a handle of 4/3 * tan(18°), about 0.433
        // of the radius.
        if (!(r / 0.01 < 5099.959200326397)) {
            count = static_cast<int>(limit(std::ceil(std::pow(1.1163 * r / 0.01, 1.0 / 6.0)), 4, 1024));
            handle = 4.0 / 3.0 * std::tan(std::numbers::pi / (2 * count));
        }
        // Centred one radius out, so the circle touches the end of the path.
        Point c{r, 0};
        auto at = [&](double a) { return c + Point{std::cos(a), std::sin(a)} * r; };
        auto tangent = [&](double a) { return Point{-std::sin(a), std::cos(a)} * (r * handle); };
        Path out{PathElement::move_to(at(0))};
        for (int i = 0; i < count; ++i) {
            double a0 = 2 * std::numbers::pi * i / count, a1 = 2 * std::numbers::pi * (i + 1) / count;
            out.push_back(PathElement::cubic_to(at(a0) + tangent(a0), at(a1) - tangent(a1), at(a1)));
        }
        out.push_back(PathElement::close());
        return out;
    }
    case MarkerKind::Square: return poly({{0, -0.4 * L}, {0.8 * L, -0.4 * L}, {0.8 * L, 0.4 * L}, {0, 0.4 * L}});
    case MarkerKind::Bar: {
        // The bar is as thick as the stroke itself, without the floor of 0.5, and straddles the
        // end of the path.
        double w = stroke_width;
        return poly({{-w / 2, -L / 2}, {w / 2, -L / 2}, {w / 2, L / 2}, {-w / 2, L / 2}});
    }
    case MarkerKind::Diamond: return poly({{L, 0}, {0.5 * L, -0.4 * L}, {0, 0}, {0.5 * L, 0.4 * L}});
    case MarkerKind::None: break;
    }
    return {};
}

// Appends a marker outline (one closed subpath) flattened, turned the way the stroke body turns.
void append_positive(Path& out, const Path& marker, double tolerance) {
    // Counts the elements first, so that a marker over the limit is dropped whole before anything
    // is flattened. current is tracked because a cubic stores only its last three control points.
    size_t pieces = 0;
    geometry::Point current{};
    for (const auto& e : marker) {
        if (e.kind == geometry::ElementKind::CubicTo)
            pieces += geometry::flatten_piece_count(e.kind, std::array{current, e.points[0], e.points[1], e.points[2]},
                                                    tolerance);
        else
            ++pieces;
        if (e.kind != geometry::ElementKind::Close)
            current = e.used_points().back();
    }
    if (out.size() + pieces + 1 > geometry::kMaxStrokeElements)
        return;
    Path flat = geometry::flattened(marker, tolerance);
    std::vector<Point> pts;
    // Once flattened, each remaining element has its end in points[0].
    for (const auto& e : flat)
        if (e.kind != geometry::ElementKind::Close)
            pts.push_back(e.points[0]);
    // push_polygon closes the ring itself, so a repeated first point would only add an edge of no
    // length.
    if (pts.size() >= 2 && pts.back() == pts.front())
        pts.pop_back();
    double area = signed_area(pts);
    // An area of zero gives no direction to turn by and nothing to fill.
    if (!std::isfinite(area) || area == 0)
        return;
    if (area < 0)
        std::reverse(pts.begin(), pts.end());
    push_polygon(out, pts);
}

// Picks the flattening tolerance: a ten-thousandth of the larger box side, at most a twentieth of
// the stroke width and never below 1e-4. A box of 200 gives 0.02, but a width of 0.1 brings that
// down to 0.005. An empty or non-finite box starts from 0.01.
double outline_tolerance(std::span<const PathElement> path, double width) {
    geometry::Rect box = geometry::control_box(path);
    double s = std::max(box.width(), box.height());
    double t = std::isnormal(s) && s > 0 ? std::clamp(s * 1e-4, 1e-4, 0.05) : 0.01;
    t = std::min(t, width * 0.05);
    return std::max(t, 1e-4);
}

// The negated tests reject NaN and infinities along with coordinates beyond 1e9 either way.
bool usable_path(std::span<const PathElement> path) {
    for (const auto& e : path)
        for (Point p : e.used_points())
            if (!(std::fabs(p.x) <= 1e9) || !(std::fabs(p.y) <= 1e9))
                return false;
    return true;
}

}  // namespace

// A profile whose factors are all about 1 does not count, so such a stroke keeps its caps, joins
// and dashes. A NaN factor does not count either.
bool profile_changes_width(const PaintOp::Stroke& op) {
    if (!op.width_profile)
        return false;
    return std::any_of(op.width_profile->begin(), op.width_profile->end(),
                       [](const WidthPoint& w) { return std::fabs(w.factor - 1) >= 1e-9; });
}

geometry::StrokeStyle stroke_style(const PaintOp::Stroke& op, std::span<const PathElement>) {
    geometry::StrokeStyle style;
    style.width = std::max(op.width, 0.0);
    // std::max returns its first argument when that is NaN, so the line above does not catch it.
    if (std::isnan(op.width))
        style.width = 0;
    // The cast relies on both enums using the same numbers. Values above 2 become 2.
    style.cap = static_cast<geometry::LineCap>(std::min<uint8_t>(static_cast<uint8_t>(op.cap), 2));
    style.join = static_cast<geometry::LineJoin>(std::min<uint8_t>(static_cast<uint8_t>(op.join), 2));
    style.miter_limit = limit(op.miter_limit, 1, 500);
    style.dash_offset = op.dash_offset;
    if (op.dashes.empty())
        return style;
    double sum = 0;
    for (double d : op.dashes) {
        // A single negative or non-finite entry makes the whole line solid.
        if (!std::isfinite(d) || d < 0)
            return style;
        sum += d;
    }
    // A pattern that is tiny against the width would mean a vast number of dashes, so it is drawn
    // solid as well. At a width of 10 the lengths must add up to more than 0.01.
    if (!(sum > std::max(style.width, 0.001) * 0.001))
        return style;
    style.dashes = op.dashes;
    // An odd list is doubled so that dashes and gaps still alternate when it repeats: 5, 2, 1
    // becomes 5, 2, 1, 5, 2, 1.
    if (op.dashes.size() % 2 == 1)
        style.dashes.insert(style.dashes.end(), op.dashes.begin(), op.dashes.end());
    return style;
}

// Turns the marker's +x axis to the direction and moves its origin to at. Only the angle of the
// direction matters, not its length, so (0, 1) puts an arrow's tip at L below the end.
Path place_marker(Point at, Point direction, double size, MarkerKind kind, double stroke_width) {
    Path outline = marker_space_outline(kind, size, stroke_width);
    double angle = std::atan2(direction.y, direction.x);
    double c = std::cos(angle), s = std::sin(angle);
    return geometry::transformed(outline, Affine{c, s, -s, c, at.x, at.y});
}

Path stroke_outline(std::span<const PathElement> path, FillRule fill_rule, const PaintOp::Stroke& op) {
    StrokeBand band = stroke_band(path, fill_rule, op);
    // A band that still has to be cut would be wrong as a finished outline, so the result is
    // empty; callers who can clip use stroke_band.
    return band.cut_to_shape ? Path{} : std::move(band.outline);
}

StrokeBand stroke_band(std::span<const PathElement> path, FillRule fill_rule, const PaintOp::Stroke& op,
                       bool exact_cut, uint64_t max_pairs) {
    StrokeBand none;
    if (!(op.width > 0) || !std::isfinite(op.width) || path.empty() || !usable_path(path))
        return none;
    double t = outline_tolerance(path, op.width);
    std::vector<Subpath> subs = geometry::split_subpaths(path);
    // One open subpath is enough to make the whole stroke centred, since inside and outside need a
    // closed shape.
    bool all_closed = !subs.empty() && std::all_of(subs.begin(), subs.end(), [](const Subpath& s) { return s.closed; });
    bool aligned = all_closed && op.align != StrokeAlign::Centre;
    // Half of a centred band lies on each side of the path, so a width of 4 is built as 8 and the
    // cut leaves 4 on the wanted side.
    double working = aligned ? op.width * 2 : op.width;

    Path body;
    if (profile_changes_width(op)) {
        WidthProfile profile(*op.width_profile);
        for (const auto& sub : subs)
            profiled_subpath(body, sub, profile, working, t);
    } else {
        geometry::StrokeStyle style = stroke_style(op, path);
        // Replaces the plain width only after stroke_style has judged the dashes against it.
        style.width = working;
        body = geometry::stroke_expand(path, style, t);
    }

    if (aligned) {
        PolygonOp bool_op = op.align == StrokeAlign::Inside ? PolygonOp::Intersection : PolygonOp::Difference;
        // polygon_boolean may return no result. The uncut body then goes out with the flag set,
        // just as when no exact cut was asked for, and the caller has to limit it to the inside or
        // outside of the shape.
        if (exact_cut)
            if (auto cut = polygon_boolean(bool_op, body, FillRule::NonZero, path, fill_rule, t, max_pairs))
                return {std::move(*cut), false};
        return {std::move(body), true};
    }

    // Every piece of the body turns the same way; markers are turned to match, so that the non-zero
    // fill of the list paints the union of body and markers. Resolving the overlaps with the
    // polygon operations would paint the same pixels at a cost that grows with their square.
    for (const auto& sub : subs) {
        if (sub.closed || sub.segments.empty())
            continue;
        if (op.start_marker.present()) {
            // The tangent at the start runs into the path, so it is negated to make the marker
            // point outwards. At the end it already does.
            Point d = geometry::segment_tangent(sub.segments.front(), 0);
            append_positive(body, place_marker(sub.start, d * -1, op.start_marker.size, op.start_marker.kind, op.width), t);
        }
        if (op.end_marker.present()) {
            Point d = geometry::segment_tangent(sub.segments.back(), 1);
            append_positive(body, place_marker(sub.end(), d, op.end_marker.size, op.end_marker.kind, op.width), t);
        }
    }
    return {std::move(body), false};
}

}  // namespace vector
