/*
 * Turns mask vertices into path elements, maps paths through an affine, and rejects paths that
 * land too far out. Building comes first and works in the mask's own coordinates. The check maps a
 * temporary copy and measures it, but hands back the unmapped path, so whoever draws it has to
 * apply the same map again.
 */
#include "compositor/mask/path.h"

#include <cmath>

namespace compositor::mask {
namespace {

using Kind = PathElement::Kind;

Point add(const animation::Vec2& p, const animation::Vec2& d) {
    return {p.x + d.x, p.y + d.y};
}

// -0 counts as zero; NaN does not.
bool is_zero(const animation::Vec2& v) {
    return v.x == 0.0 && v.y == 0.0;
}

int point_count(Kind kind) {
    return kind == Kind::Cubic ? 3 : kind == Kind::Close ? 0 : 1;
}

// Calls keep(v) for the end value and each extreme inside (0, 1) of one coordinate of a cubic.
template <typename Keep>
void cubic_extremes(double p0, double p1, double p2, double p3, const Keep& keep) {
    // The start value is not reported: the caller has already kept it as the end of the element
    // before.
    keep(p3);
    // The derivative's roots: a·t² + b·t + c = 0.
    const double a = -p0 + 3 * p1 - 3 * p2 + p3;
    // All three coefficients are the true derivative's divided by 3, which leaves the roots
    // unchanged.
    const double b = 2 * (p0 - 2 * p1 + p2);
    const double c = p1 - p0;
    const auto at = [&](double t) {
        const double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    };
    const auto root = [&](double t) {
        // The ends are excluded, and a NaN root fails both comparisons.
        if (t > 0 && t < 1) {
            keep(at(t));
        }
    };
    // The quadratic formula would divide by almost zero here, so the linear equation is solved
    // instead. Values 0, 12, 12, 0 give a = 0, b = −24, c = 12 and a root at t = 0.5, where the
    // curve reaches 9. The 1e-300 lets a constant coordinate take this branch too.
    if (std::fabs(a) < 1e-12 * (std::fabs(b) + std::fabs(c) + 1e-300)) {
        if (b != 0) {
            root(-c / b);
        }
        return;
    }
    const double disc = b * b - 4 * a * c;
    if (disc >= 0) {
        const double sq = std::sqrt(disc);
        root((-b + sq) / (2 * a));
        root((-b - sq) / (2 * a));
    } else if (!std::isfinite(disc)) {
        // Not finite anywhere: let the end and control values decide.
        keep(p1);
        keep(p2);
    }
}

}  // namespace

Path mask_to_path(std::span<const animation::MaskVertex> vertices, bool closed) {
    Path path;
    if (vertices.empty()) {
        return path;
    }
    const auto segment = [&](const animation::MaskVertex& from, const animation::MaskVertex& to) {
        // A NaN tangent is not zero, so it produces a cubic and stays visible to the later bounds
        // check.
        if (is_zero(from.out_tangent) && is_zero(to.in_tangent)) {
            path.push_back({Kind::Line, {Point{to.point.x, to.point.y}}});
        } else {
            path.push_back({Kind::Cubic,
                            {add(from.point, from.out_tangent), add(to.point, to.in_tangent),
                             Point{to.point.x, to.point.y}}});
        }
    };
    path.push_back({Kind::Move, {Point{vertices[0].point.x, vertices[0].point.y}}});
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        segment(vertices[i - 1], vertices[i]);
    }
    if (closed) {
        // The closing edge is written out because it may be curved, and Close carries no points.
        segment(vertices.back(), vertices.front());
        path.push_back({Kind::Close, {}});
    }
    return path;
}

Path mapped(const Path& path, const frame::Affine& map) {
    Path out = path;
    for (PathElement& e : out) {
        // Unused slots stay as they were, zero in paths from mask_to_path; the rasteriser's range
        // test reads all three.
        for (int i = 0; i < point_count(e.kind); ++i) {
            e.points[static_cast<std::size_t>(i)] = frame::apply(map, e.points[static_cast<std::size_t>(i)][0],
                                                                 e.points[static_cast<std::size_t>(i)][1]);
        }
    }
    return out;
}

Path checked_mask_path(Path path, const frame::Affine& map) {
    constexpr double kBound = 1e7;
    bool inside = true;
    // NaN and infinity fail this comparison, so they reject the path as well. The bound itself is
    // already outside.
    const auto keep = [&](double v) { inside = inside && std::fabs(v) < kBound; };
    // The tight bounding box of the mapped path: end points and the extremes of every curve.
    Point last{0, 0};
    for (const PathElement& e : mapped(path, map)) {
        if (e.kind == Kind::Cubic) {
            // Each axis is a separate one-dimensional cubic, x first and then y.
            for (std::size_t k = 0; k < 2; ++k) {
                cubic_extremes(last[k], e.points[0][k], e.points[1][k], e.points[2][k], keep);
            }
            last = e.points[2];
        } else if (e.kind != Kind::Close) {
            keep(e.points[0][0]);
            keep(e.points[0][1]);
            last = e.points[0];
        }
    }
    if (!inside) {
        return {};
    }
    return path;
}

}  // namespace compositor::mask
