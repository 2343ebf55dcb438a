#pragma once

#include <array>
#include <cstddef>
#include <variant>
#include <vector>

namespace compositor::animation {

struct Vec2 {
    double x = 0;
    double y = 0;
    bool operator==(const Vec2&) const = default;
};

// A vertex of a bezier mask outline; the tangents are relative to the point.
struct MaskVertex {
    Vec2 point;
    Vec2 in_tangent;
    Vec2 out_tangent;
    bool operator==(const MaskVertex&) const = default;
};

struct MaskPath {
    std::vector<MaskVertex> vertices;
    bool closed = false;
    bool operator==(const MaskPath&) const = default;
};

// Straight, sRGB-encoded red, green, blue, alpha.
using Rgba = std::array<double, 4>;

// The value a key holds, in one of the shapes an animated setting can have: one number, a point,
// a colour, a list of curve points or a mask path. The animation works on its numbers (parts):
// x, y for points; r, g, b, a for colours; x0, y0, x1, y1, ... for curve points; six a vertex
// (point, in tangent, out tangent) for mask paths.
using KeyValue = std::variant<double, Vec2, Rgba, std::vector<Vec2>, MaskPath>;

std::size_t part_count(const KeyValue& value);
std::vector<double> value_parts(const KeyValue& value);

}  // namespace compositor::animation
