#include "geometry/arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace geometry {

namespace {

// Arcs are bounded like flattened curves: an absurd radius or tolerance cannot ask for more.
constexpr int kMaxArcCurves = 16384;

}  // namespace

int arc_curve_count(double radius, double tolerance, double sweep) {
    double per_turn = std::pow(1.1163 * std::fabs(radius) / tolerance, 1.0 / 6.0);
    // An unusable radius or tolerance cannot be met by any count: take the fewest curves.
    if (!std::isfinite(per_turn) || per_turn < 3.999999)
        per_turn = 3.999999;
    double n = std::ceil(per_turn * std::fabs(sweep) / (2 * std::numbers::pi));
    if (!(n >= 1))
        return 1;
    if (n >= kMaxArcCurves)
        return kMaxArcCurves;
    return static_cast<int>(n);
}

void append_arc(Path& path, Point centre, double rx, double ry, double start, double sweep, double tolerance) {
    int n = arc_curve_count(std::max(std::fabs(rx), std::fabs(ry)), tolerance, sweep);
    double step = sweep / n;
    double handle = 4.0 / 3.0 * std::tan(step / 4);
    double angle = start;
    auto at = [&](double a) { return Point{centre.x + rx * std::cos(a), centre.y + ry * std::sin(a)}; };
    auto tangent = [&](double a) { return Point{-rx * std::sin(a), ry * std::cos(a)}; };
    for (int i = 0; i < n; ++i) {
        double next = start + step * (i + 1);
        Point p0 = at(angle), p3 = at(next);
        path.push_back(PathElement::cubic_to(p0 + tangent(angle) * handle, p3 - tangent(next) * handle, p3));
        angle = next;
    }
}

}  // namespace geometry
