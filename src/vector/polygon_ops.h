#pragma once

#include <optional>
#include <span>

#include "vector/scene.h"

namespace vector {

enum class PolygonOp : uint8_t { Intersection, Difference };

// The polygon operations take time that grows with the square of how much the input overlaps
// itself (a wide stroke along a dense path): input with more pairs of edges that may cross than
// this, or whose edges a scan line meets too often, is refused. The budget holds the densest
// parametric shape (a star of 1,000 points with a thin aligned stroke); callers have a cheaper
// way for what lies beyond it.
inline constexpr uint64_t kMaxOverlappingPairs = 4'000'000;
inline constexpr double kMaxSweepWork = 5e7;

// A boolean operation on areas given as element lists: `subject` filled with its rule, combined
// with `clip` filled with its rule. Curves are flattened at `tolerance`; the result is closed
// polygons (move, lines, close) to be filled with the non-zero rule. Coordinates are rounded to a
// grid far finer than the tolerance. None when the work would pass the budget above (with
// `max_pairs` in place of kMaxOverlappingPairs); empty when the input is unusable.
std::optional<Path> polygon_boolean(PolygonOp op, std::span<const PathElement> subject, FillRule subject_rule,
                                    std::span<const PathElement> clip, FillRule clip_rule, double tolerance,
                                    uint64_t max_pairs = kMaxOverlappingPairs);

}  // namespace vector
