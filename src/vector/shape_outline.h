#pragma once

#include <optional>
#include <utility>

#include "vector/scene.h"

namespace vector {

// The handle length of a cubic that approximates a quarter circle of radius 1.
inline constexpr double kKappa = 0.5522847498307935;

// The outline of a parametric shape in node space. Never fails: unusable numbers give an unusable
// but bounded list.
Path shape_to_path(const ShapeGeometry& geometry);

// The outline a clip group clips with: a path's own elements and rule, a shape's outline or a
// picture's rectangle (non-zero); none for the other kinds. The node's transform is not applied.
std::optional<std::pair<Path, FillRule>> node_outline(const SceneNode& node);

}  // namespace vector
