#pragma once

#include <functional>
#include <span>

#include "geometry/path.h"

namespace geometry {

// The most straight pieces one curve is cut into, whatever the tolerance asks: bounds the work a
// huge curve or a tiny tolerance can cause.
inline constexpr int kMaxPiecesPerCurve = 16384;

// Replaces every quadratic and cubic by lines that stay within `tolerance` of the curve (up to
// kMaxPiecesPerCurve pieces a curve); moves, lines and closes pass through unchanged. A tolerance
// that is not a positive number is taken as the smallest positive double.
void flatten(std::span<const PathElement> path, double tolerance, const std::function<void(const PathElement&)>& sink);

Path flattened(std::span<const PathElement> path, double tolerance);

// How many equal-parameter lines keep a curve of this segment within `tolerance`.
int flatten_piece_count(ElementKind kind, std::span<const Point> points, double tolerance);

}  // namespace geometry
