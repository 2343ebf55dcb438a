#pragma once

// Small scene builders and pixel helpers for this module's tests.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "vector/canvas.h"

namespace vector::test {

Path rect_path(double x0, double y0, double x1, double y1);

PaintOp solid_fill(float r, float g, float b, float a = 1, SceneBlend blend = SceneBlend::Normal);
PaintOp::Stroke solid_stroke(double width, float r = 0, float g = 0, float b = 0);

NodeRef path_node(Path elements, std::vector<PaintOp> ops, FillRule rule = FillRule::NonZero);
NodeRef rect_node(double x0, double y0, double x1, double y1, float r, float g, float b, float a = 1);
NodeRef with(NodeRef node, const std::function<void(SceneNode&)>& change);
NodeRef group(std::vector<NodeRef> children);

std::shared_ptr<VectorScene> scene_of(std::vector<NodeRef> roots);

// Draws every root at depth 0 under the identity and gives the pixels.
PixelPicture render(const std::shared_ptr<const VectorScene>& scene, uint16_t width, uint16_t height,
                    const PictureDecoder* decoder = nullptr);

std::array<uint8_t, 4> pixel(const PixelPicture& picture, int x, int y);

// A PNG file read with Cairo into premultiplied RGBA, or none when it cannot be read.
std::optional<PixelPicture> read_png(const std::filesystem::path& path);

// Renders SVG text with rsvg-convert at the given size; none, with the reason in `why`, when the
// tool fails.
std::optional<PixelPicture> render_svg(const std::string& name, const std::string& svg, int width, int height,
                                       std::string& why);

// How many pixels differ by more than `threshold` in any channel.
size_t differing_pixels(const PixelPicture& a, const PixelPicture& b, int threshold);

}  // namespace vector::test
