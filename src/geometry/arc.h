#pragma once

#include "geometry/path.h"

namespace geometry {

// How many cubic curves approximate an arc of `sweep` radians on a circle of radius `radius` within
// `tolerance`: ⌈max((1.1163·radius/tolerance)^(1/6), 3.999999) · |sweep| / 2π⌉, at least 1 (a full
// circle takes at least 4). A ratio radius/tolerance that is not finite counts as small.
int arc_curve_count(double radius, double tolerance, double sweep);

// Appends an elliptical arc (centre, radii rx and ry along the axes, from `start` radians over
// `sweep` radians, y growing downwards) as arc_curve_count(max(rx, ry), tolerance, sweep) cubic
// curves of equal sweep. The arc's first point is the current point the caller has placed.
void append_arc(Path& path, Point centre, double rx, double ry, double start, double sweep, double tolerance);

}  // namespace geometry
