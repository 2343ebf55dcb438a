#pragma once

// The drawing steps of the canvas, used by each other inside this module.

#include <memory>
#include <optional>
#include <span>

#include "vector/canvas.h"
#include "vector/raster.h"

namespace vector {

// The 8-bit luminance mask of a node's mask source, or none when it is over budget or too deeply
// nested.
std::shared_ptr<const LayerMask> make_node_mask(VectorCanvas& canvas, const SceneMask& mask, const Affine& transform,
                                                uint32_t depth);

void draw_path(VectorCanvas& canvas, std::span<const PathElement> elements, FillRule fill_rule,
               std::span<const PaintOp> ops, const Affine& transform);

// An aligned stroke whose exact band would pass the polygon operations' budget: its body of
// twice the width drawn in a layer of its own and cut there to the inside or the outside of the
// shape's fill. The body is the rasteriser's stroke of `shape` at twice the width, or the given
// outline of the body when a width profile shapes it. Logged once per process.
void draw_band_cut_to_shape(VectorCanvas& canvas, std::span<const PathElement> body,
                            std::span<const PathElement> shape, FillRule fill_rule, const PaintOp::Stroke& stroke,
                            const Affine& transform);

// The path a fill or native stroke draws: a list of 200 or more elements that covers at most 16 × 16
// device pixels is flattened to a quarter pixel first.
Path drawing_path(std::span<const PathElement> elements, const Affine& transform);

// Samples of a freeform gradient along one side of its box: ⌈scale × extent⌉ within 2..512.
uint32_t freeform_cells(double extent, double scale);

// Sets the rasteriser's paint for one operation; false when nothing is to be drawn for it.
bool prepare_paint(VectorCanvas& canvas, const ScenePaint& paint, float opacity, std::span<const PathElement> path,
                   const Affine& transform);

void draw_picture(VectorCanvas& canvas, const PictureNode& picture, const Affine& transform);

// A one-device-pixel dark line along a path given in device space.
void stroke_hairline(VectorCanvas& canvas, std::span<const PathElement> device_path);

// The gradient's stop list for the rasteriser: offsets clamped and sorted, midpoints expanded,
// alpha multiplied by the opacity.
std::vector<Raster::Stop> gradient_stops(std::span<const GradientStop> stops, float opacity);

// Whether a stroke has to be drawn as a filled outline rather than by the rasteriser's stroker.
bool needs_outline(const PaintOp::Stroke& op);

// The freeform gradient's straight RGBA8 samples over a box (columns × rows).
std::vector<uint8_t> freeform_samples(std::span<const FreeformPoint> points, double x0, double y0, double width,
                                      double height, uint32_t columns, uint32_t rows);

// Luminance of a row of premultiplied ARGB32 pixels: 0.2126 R + 0.7152 G + 0.0722 B, rounded half
// away from zero, inverted on request.
void luma_row(std::span<const uint32_t> argb, std::span<uint8_t> out, bool invert);

}  // namespace vector
