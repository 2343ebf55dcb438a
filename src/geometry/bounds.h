#pragma once

#include <optional>
#include <span>

#include "geometry/path.h"

namespace geometry {

struct Rect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
    bool operator==(const Rect&) const = default;
};

// The smallest and largest x and y over every point of every element, control points included (a
// quick, conservative box). Coordinates that are not numbers are ignored; an axis without any
// number, as in an empty list, spans 0..0.
Rect control_box(std::span<const PathElement> path);

// The exact bounding box of the drawn curves (their extremes, not their control points), or none
// for a list without points. Coordinates that are not numbers are ignored.
std::optional<Rect> bounding_box(std::span<const PathElement> path);

// The box of a rectangle's four corners mapped by an affine. Coordinates that are not numbers are
// ignored; an axis where every coordinate is not a number spans NaN..NaN.
Rect mapped_box(const Rect& rect, const Affine& affine);

}  // namespace geometry
