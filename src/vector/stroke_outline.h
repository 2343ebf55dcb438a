#pragma once

#include <span>

#include "geometry/stroke.h"
#include "vector/polygon_ops.h"
#include "vector/scene.h"

namespace vector {

// The rasteriser's stroke for a stroke operation: the width (at least 0), caps, join, the miter
// limit within 1..500, and the dashes when they are usable (every value finite and not negative,
// a sum above max(width, 0.001) × 0.001), an odd list being used twice over.
geometry::StrokeStyle stroke_style(const PaintOp::Stroke& op, std::span<const PathElement> path);

// The area of a stroke as closed polygons to be filled with the non-zero rule, for strokes the
// rasteriser cannot draw itself: aligned inside or outside a closed shape, with a width profile, or
// with end markers. Empty when the width is not a positive finite number, or the path is empty or
// has a point beyond ±1e9 or not finite.
Path stroke_outline(std::span<const PathElement> path, FillRule fill_rule, const PaintOp::Stroke& op);

// The outline as the drawing takes it. When the exact band of an aligned stroke would pass the
// polygon operations' budget (`max_pairs` overlapping edge pairs, see polygon_ops.h), or
// `exact_cut` is off, the outline is the stroke body at twice the width and `cut_to_shape` is
// set: the drawing then cuts it to the inside or the outside of the path's fill itself.
struct StrokeBand {
    Path outline;
    bool cut_to_shape = false;
};
StrokeBand stroke_band(std::span<const PathElement> path, FillRule fill_rule, const PaintOp::Stroke& op,
                       bool exact_cut = true, uint64_t max_pairs = kMaxOverlappingPairs);

// Whether the width profile has a factor that differs from 1 (by 1e-9 or more).
bool profile_changes_width(const PaintOp::Stroke& op);

// A marker's outline pointing along `direction` with its attachment point at `at`.
Path place_marker(Point at, Point direction, double size, MarkerKind kind, double stroke_width);

}  // namespace vector
