/*
 * Builds the outlines of parametric shapes as path elements in node space, where y grows
 * downwards. shape_to_path picks a builder by the geometry's variant type, and node_outline reuses
 * it when a node's outline is wanted together with a fill rule. The builders share no state and
 * return a new Path; side, point and turn counts are limited before their loops run, so the lists
 * stay bounded. Several tests are written negated, as in !(r > 0), so that a NaN takes the branch
 * for unusable values.
 */
#include "vector/shape_outline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "geometry/arc.h"

namespace vector {

namespace {

using geometry::PathElement;
constexpr double kPi = std::numbers::pi;

// A coordinate that is not a number takes the other corner's value.
void sort_corners(Point p0, Point p1, double& x0, double& y0, double& x1, double& y1) {
    // This must run before the min and max below, whose result with one NaN depends on argument
    // order. If both corners are NaN on an axis, that axis stays NaN.
    if (std::isnan(p0.x))
        p0.x = p1.x;
    if (std::isnan(p1.x))
        p1.x = p0.x;
    if (std::isnan(p0.y))
        p0.y = p1.y;
    if (std::isnan(p1.y))
        p1.y = p0.y;
    x0 = std::min(p0.x, p1.x);
    x1 = std::max(p0.x, p1.x);
    y0 = std::min(p0.y, p1.y);
    y1 = std::max(p0.y, p1.y);
}

Path rectangle(const RectangleShape& shape) {
    double x0, y0, x1, y1;
    sort_corners(shape.p0, shape.p1, x0, y0, x1, y1);
    Path out;
    // Zero, negative and NaN radii count as sharp.
    bool all_sharp = std::all_of(shape.corners.begin(), shape.corners.end(),
                                 [](const Corner& c) { return !(c.radius > 0); });
    if (all_sharp) {
        out = {PathElement::move_to({x0, y0}), PathElement::line_to({x1, y0}), PathElement::line_to({x1, y1}),
               PathElement::line_to({x0, y1}), PathElement::close()};
        return out;
    }
    // Half the shorter side is the largest radius at which two neighbouring cuts still do not
    // overlap: a 100 by 40 rectangle allows 20. A flat rectangle gives 0, which makes its corners
    // sharp.
    double limit = std::min(x1 - x0, y1 - y0) / 2;
    struct Resolved {
        Point corner, first, second;
        double r;
        CornerStyle style;
    };
    std::array<Resolved, 4> corners;
    const Point at[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Per corner, the way along the edge it is reached by and the way along the edge it leaves by.
    const Point in_dir[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    const Point out_dir[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int i = 0; i < 4; ++i) {
        double r = shape.corners[i].radius;
        r = r > 0 ? std::min(r, limit) : 0;
        if (!(r > 0))
            r = 0;
        // first is where the outline leaves the incoming edge and second where it meets the
        // outgoing one. For the top-left corner at (0, 0) with r = 20 these are (0, 20) and (20,
        // 0).
        corners[i] = {at[i], at[i] - in_dir[i] * r, at[i] + out_dir[i] * r, r, shape.corners[i].style};
    }
    // Expects the path to stand at c.first already. A sharp corner adds nothing, because first,
    // second and corner are then the same point.
    auto join = [&](const Resolved& c) {
        if (!(c.r > 0))
            return;
        switch (c.style) {
        case CornerStyle::InvertedRound:
            // The handles point away from the corner, which makes a quarter circle centred on the
            // corner itself, cut into the rectangle. The default case points them at the corner
            // and bulges outwards.
            out.push_back(PathElement::cubic_to(c.first + (c.second - c.corner) * kKappa,
                                                c.second + (c.first - c.corner) * kKappa, c.second));
            break;
        case CornerStyle::Chamfer: out.push_back(PathElement::line_to(c.second)); break;
        default:
            out.push_back(PathElement::cubic_to(c.first + (c.corner - c.first) * kKappa,
                                                c.second + (c.corner - c.second) * kKappa, c.second));
            break;
        }
    };
    out.push_back(PathElement::move_to(corners[0].first));
    join(corners[0]);
    for (int i = 1; i < 4; ++i) {
        out.push_back(PathElement::line_to(corners[i].first));
        join(corners[i]);
    }
    // The start lies on the left edge at the top-left cut, so the close draws that edge.
    out.push_back(PathElement::close());
    return out;
}

Path ellipse(const EllipseShape& shape) {
    double x0, y0, x1, y1;
    sort_corners(shape.p0, shape.p1, x0, y0, x1, y1);
    double w = x1 - x0, h = y1 - y0;
    Point c{(x0 + x1) / 2, (y0 + y1) / 2};
    double rx = w / 2, ry = h / 2;
    double size = std::max(w, h);
    // The tolerance grows with the size, so a huge ellipse does not need ever more curves. An
    // infinite or NaN size takes the largest double, which keeps the curve count bounded.
    double tolerance = std::isfinite(size) ? std::max(size * 1e-6, 0.01) : std::numeric_limits<double>::max();
    Path out;
    if (shape.arc) {
        double diff = std::fabs(shape.arc->end - shape.arc->start);
        // Angles that nearly coincide, span a full turn or more, or are NaN fall through to the
        // whole ellipse.
        if (diff > 1e-9 && diff < 6.283185306179586) {
            double start = shape.arc->start;
            // The pie runs from start towards larger angles, so a negative difference is wrapped:
            // start π and end π/2 give a sweep of 3π/2.
            double sweep = std::fmod(shape.arc->end - start, 2 * kPi);
            if (sweep < 0)
                sweep += 2 * kPi;
            out.push_back(PathElement::move_to(c));
            out.push_back(PathElement::line_to({c.x + rx * std::cos(start), c.y + ry * std::sin(start)}));
            geometry::append_arc(out, c, rx, ry, start, sweep, tolerance);
            out.push_back(PathElement::close());
            return out;
        }
    }
    out.push_back(PathElement::move_to({c.x + rx, c.y}));
    geometry::append_arc(out, c, rx, ry, 0, 2 * kPi, tolerance);
    return out;
}

Point unit(Point v) {
    double len = std::hypot(v.x, v.y);
    return len > 0 ? v * (1 / len) : Point{0, 0};
}

Path polygon(const PolygonShape& shape) {
    // The lower limit also keeps n from being 0, which is divided by below.
    uint32_t n = std::clamp<uint32_t>(shape.sides, 3, 1000);
    std::vector<Point> v(n);
    for (uint32_t k = 0; k < n; ++k) {
        // The quarter turn taken off puts vertex 0 straight above the centre when the rotation is
        // 0.
        double theta = 2 * kPi * k / n + shape.rotation - kPi / 2;
        v[k] = shape.centre + Point{std::cos(theta), std::sin(theta)} * shape.radius;
    }
    Path out;
    double rho = shape.corner_radius;
    if (!(rho > 0)) {
        out.push_back(PathElement::move_to(v[0]));
        for (uint32_t k = 1; k < n; ++k)
            out.push_back(PathElement::line_to(v[k]));
        out.push_back(PathElement::close());
        return out;
    }
    for (uint32_t k = 0; k < n; ++k) {
        Point here = v[k], prev = v[(k + n - 1) % n], next = v[(k + 1) % n];
        Point e1 = prev - here, e2 = next - here;
        double l1 = std::hypot(e1.x, e1.y), l2 = std::hypot(e2.x, e2.y);
        // phi is the interior angle. The clamp keeps rounding from pushing the cosine outside
        // acos's domain; an edge of length 0 gives NaN, which the negated test for sharp catches.
        double phi = std::acos(std::clamp(geometry::dot(e1, e2) / (l1 * l2), -1.0, 1.0));
        double tan_half = std::tan(phi / 2);
        bool sharp = !(tan_half >= 1e-9) || !(std::min(l1, l2) >= 1e-12);
        if (sharp) {
            out.push_back(k == 0 ? PathElement::move_to(here) : PathElement::line_to(here));
            continue;
        }
        Point u1 = unit(e1), u2 = unit(e2);
        // The cut lies where a circle of radius rho touches both edges, at most halfway along the
        // shorter edge so that neighbouring cuts do not cross. A square has phi = π/2 and tan_half
        // = 1, so d equals rho while it fits.
        double d = std::min(rho / tan_half, std::min(l1, l2) / 2);
        Point a = here + u1 * d, b = here + u2 * d;
        // The arc turns by π - phi and its radius is d * tan_half, which is below rho once d was
        // capped. A square corner with d = 2 gets a handle of about 0.5523 * 2 = 1.105.
        double handle = 4.0 / 3.0 * std::tan((kPi - phi) / 4) * d * tan_half;
        out.push_back(k == 0 ? PathElement::move_to(a) : PathElement::line_to(a));
        out.push_back(PathElement::cubic_to(a - u1 * handle, b - u2 * handle, b));
    }
    out.push_back(PathElement::close());
    return out;
}

Path star(const StarShape& shape) {
    uint32_t n = std::clamp<uint32_t>(shape.points, 3, 1000);
    Path out;
    // Outer and inner vertices alternate, beginning with an outer one, so five points make ten
    // vertices 36 degrees apart.
    for (uint32_t k = 0; k < 2 * n; ++k) {
        double theta = kPi * k / n + shape.rotation - kPi / 2;
        double r = k % 2 == 0 ? shape.outer_radius : shape.inner_radius;
        Point p = shape.centre + Point{std::cos(theta), std::sin(theta)} * r;
        out.push_back(k == 0 ? PathElement::move_to(p) : PathElement::line_to(p));
    }
    out.push_back(PathElement::close());
    return out;
}

Path quarter_arc(const QuarterArcShape& shape) {
    Point s = shape.start, e = shape.end;
    bool one = shape.corner == 1;
    // The curve bulges towards q, where the axis-parallel tangents at both ends meet. Any corner
    // value other than 1 takes the second choice.
    Point q = one ? Point{e.x, s.y} : Point{s.x, e.y};
    Path out{PathElement::move_to(s), PathElement::cubic_to(s + (q - s) * kKappa, e + (q - e) * kKappa, e)};
    if (shape.closed) {
        // The corner opposite q is the centre of the quarter ellipse, so closing through it makes
        // a pie. From (0, 0) to (10, 10) with corner 1, q is (10, 0) and the centre (0, 10).
        out.push_back(PathElement::line_to(one ? Point{s.x, e.y} : Point{e.x, s.y}));
        out.push_back(PathElement::close());
    }
    return out;
}

Path spiral(const SpiralShape& shape) {
    uint32_t turns = shape.quarter_turns == 0 ? 1 : std::min<uint32_t>(shape.quarter_turns, 1000);
    // std::clamp would let a NaN through, hence the test before it. Staying below 1 makes the
    // radius shrink with every turn.
    double decay = std::isfinite(shape.decay) ? std::clamp(shape.decay, 0.05, 0.999) : 0.8;
    double sign = shape.clockwise ? 1 : -1;
    const double h = 4.0 / 3.0 * std::tan(kPi / 8);
    auto tangent = [&](double angle) { return Point{-std::sin(angle), std::cos(angle)} * sign; };
    double angle = 0, r = shape.start_radius;
    Point current = shape.centre + Point{r, 0};
    Path out{PathElement::move_to(current)};
    for (uint32_t i = 0; i < turns; ++i) {
        double next_angle = angle + sign * kPi / 2;
        double next_r = r * decay;
        Point end = shape.centre + Point{std::cos(next_angle), std::sin(next_angle)} * next_r;
        // The first handle is scaled by the mean of the old and new radius, the second by the new
        // radius. With r = 10 and decay 0.5 they are about 4.14 and 2.76 long.
        Point c1 = current + tangent(angle) * ((1 + decay) / 2 * h * r);
        Point c2 = end - tangent(next_angle) * (decay * h * r);
        out.push_back(PathElement::cubic_to(c1, c2, end));
        current = end;
        angle = next_angle;
        r = next_r;
    }
    return out;
}

// Each alternative of ShapeGeometry needs an overload here, or std::visit does not compile.
struct ShapeVisitor {
    Path operator()(const RectangleShape& s) const { return rectangle(s); }
    Path operator()(const EllipseShape& s) const { return ellipse(s); }
    Path operator()(const PolygonShape& s) const { return polygon(s); }
    Path operator()(const StarShape& s) const { return star(s); }
    Path operator()(const LineShape& s) const { return {PathElement::move_to(s.start), PathElement::line_to(s.end)}; }
    Path operator()(const QuarterArcShape& s) const { return quarter_arc(s); }
    Path operator()(const SpiralShape& s) const { return spiral(s); }
};

}  // namespace

Path shape_to_path(const ShapeGeometry& geometry) { return std::visit(ShapeVisitor{}, geometry); }

std::optional<std::pair<Path, FillRule>> node_outline(const SceneNode& node) {
    if (const auto* path = std::get_if<PathNode>(&node.payload))
        return std::pair{path->elements, path->fill_rule};
    if (const auto* shape = std::get_if<ShapeNode>(&node.payload))
        return std::pair{shape_to_path(shape->geometry), FillRule::NonZero};
    if (const auto* picture = std::get_if<PictureNode>(&node.payload)) {
        const auto& p = *picture;
        // The corners are not sorted. A mirrored picture only reverses the winding, which the
        // non-zero rule fills alike.
        Path rect{PathElement::move_to({p.x0, p.y0}), PathElement::line_to({p.x1, p.y0}),
                  PathElement::line_to({p.x1, p.y1}), PathElement::line_to({p.x0, p.y1}), PathElement::close()};
        return std::pair{std::move(rect), FillRule::NonZero};
    }
    return std::nullopt;
}

}  // namespace vector
