#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "compositor/animation/value.h"
#include "compositor/frame/affine.h"

namespace compositor::mask {

using Point = std::array<double, 2>;

struct PathElement {
    enum class Kind : std::uint8_t { Move, Line, Cubic, Close };
    Kind kind = Kind::Move;
    // Move and Line use points[0]; Cubic uses the two controls and the end point in order.
    std::array<Point, 3> points{};
    bool operator==(const PathElement&) const = default;
};

using Path = std::vector<PathElement>;

// The outline as a path: a move to the first vertex, then to each next vertex (and back to the
// first when closed) a line when the tangents between are all exactly zero, else a cubic through
// position + out tangent and next position + in tangent; closed outlines end with a close.
Path mask_to_path(std::span<const animation::MaskVertex> vertices, bool closed);

// The path itself when its image under the map has a finite bounding box within ±1e7 on both
// axes; otherwise an empty path (the mask then covers nothing).
Path checked_mask_path(Path path, const frame::Affine& map);

// The path with every point mapped.
Path mapped(const Path& path, const frame::Affine& map);

}  // namespace compositor::mask
