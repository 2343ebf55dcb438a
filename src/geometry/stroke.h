#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/path.h"

namespace geometry {

enum class LineCap : uint8_t { Butt, Round, Square };
enum class LineJoin : uint8_t { Miter, Round, Bevel };

struct StrokeStyle {
    double width = 1;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    double miter_limit = 4;
    std::vector<double> dashes{};  // dash and gap lengths alternating; empty for a solid stroke
    double dash_offset = 0;
};

// A stroke whose dashes would make more pieces than this is drawn solid: at that density the
// pattern cannot be seen, and the work stays bounded.
inline constexpr uint64_t kMaxDashPieces = 200000;

// The most elements one stroke expands into (about 56 MB); polygons beyond it are left out, so a
// hostile stroke cannot take the memory of the process.
inline constexpr size_t kMaxStrokeElements = 1'000'000;

// The area a stroke covers, as closed polygons (move, lines, close) that all turn the same way, so
// that filling them with the non-zero rule paints their union: a band per straight piece of the
// path flattened at `tolerance`, a join at every corner, caps at the ends of open subpaths and of
// dashes. The dash offset is taken modulo the pattern's length; a dash list with a negative or
// non-finite value or a zero sum strokes solid. Empty when the width is not a positive finite
// number. Polygons with a point that is not finite, and those past kMaxStrokeElements, are left
// out.
Path stroke_expand(std::span<const PathElement> path, const StrokeStyle& style, double tolerance);

}  // namespace geometry
