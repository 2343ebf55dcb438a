/*
 * Checks the scale caps, the cases that give no frame, and the conversion and placement of pixels.
 * The helpers build small scenes from solid rectangles, so the expected colours and edges can be
 * worked out by hand. An empty scene and an empty viewport are kept apart: the first still gives a
 * frame, the second gives none.
 */
#include "compositor/shapes/rasterize_shapes.h"

#include <cmath>

#include <gtest/gtest.h>

namespace compositor::shapes {
namespace {

// Builds a closed four-corner path with one solid fill, in scene units; the scale and the viewport
// offset come in later, through the base transform.
vector::NodeRef rect(double x0, double y0, double x1, double y1, float r, float g, float b, float a = 1) {
    using geometry::PathElement;
    auto node = std::make_shared<vector::SceneNode>();
    vector::PaintOp::Fill fill;
    fill.paint.value = vector::ScenePaint::Solid{{r, g, b, a}};
    node->payload = vector::PathNode{{PathElement::move_to({x0, y0}), PathElement::line_to({x1, y0}),
                                      PathElement::line_to({x1, y1}), PathElement::line_to({x0, y1}), PathElement::close()},
                                     {vector::PaintOp{fill}}};
    return node;
}

VectorShapeScene scene_of(std::vector<vector::NodeRef> roots) {
    auto scene = std::make_shared<vector::VectorScene>();
    scene->roots = std::move(roots);
    return VectorShapeScene(scene);
}

TEST(RasterizeShapes, ScaleCaps) {
    struct Case {
        std::array<double, 4> viewport;
        double scale;
        std::uint64_t width, height;
    };
    // In the second case the width cap gives 16384 / 20000 = 0.8192, and the height 8.192 rounds
    // up to 9. The third case passes the side limits and is cut by the pixel count.
    for (const Case& c : {Case{{0, 0, 100, 50}, 2, 200, 100}, Case{{0, 0, 20000, 10}, 1, 16384, 9},
                          Case{{0, 0, 16000, 16000}, 1, 8192, 8192}}) {
        const double w = c.viewport[2] - c.viewport[0], h = c.viewport[3] - c.viewport[1];
        const double s = capped_scale(w, h, c.scale);
        EXPECT_EQ(static_cast<std::uint64_t>(std::ceil(w * s)), c.width);
        EXPECT_EQ(static_cast<std::uint64_t>(std::ceil(h * s)), c.height);
    }
    EXPECT_DOUBLE_EQ(capped_scale(20000, 10, 1), 0.8192);
    // A scene without roots is not "nothing": the viewport has a size, so a frame is returned.
    const auto small = rasterize_shapes(scene_of({}), {0, 0, 100, 50}, 2);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->frame->width, 200u);
    EXPECT_EQ(small->frame->height, 100u);
    EXPECT_EQ(small->scale, 2);
}

TEST(RasterizeShapes, NothingToDraw) {
    const VectorShapeScene s = scene_of({rect(0, 0, 10, 10, 1, 0, 0)});
    // No width, a NaN corner and a zero scale all end at the same size check, since none of them
    // gives a side of at least one pixel.
    EXPECT_FALSE(rasterize_shapes(s, {5, 0, 5, 10}, 1));
    EXPECT_FALSE(rasterize_shapes(s, {0, 0, std::nan(""), 10}, 1));
    EXPECT_FALSE(rasterize_shapes(s, {0, 0, 10, 10}, 0));
    EXPECT_FALSE(rasterize_shapes(model::ShapeScene(), {0, 0, 10, 10}, 1));  // not a vector scene
}

TEST(RasterizeShapes, PixelsBecomeLinearPremultipliedFromTheViewportCorner) {
    const std::uint8_t half_red[4] = {128, 0, 0, 128};
    // Dividing 128 by its own alpha gives full red, which the curve leaves at 1, so the result
    // equals the alpha.
    const auto c = linear_from_rgba8(half_red);
    EXPECT_FLOAT_EQ(c[3], 128.0f / 255);
    EXPECT_FLOAT_EQ(c[0], 128.0f / 255);
    EXPECT_EQ(c[1], 0.0f);

    // A blue square from (10, 10) to (20, 20) seen through the viewport (10, 10)–(30, 30) at scale 2.
    const auto drawn = rasterize_shapes(scene_of({rect(10, 10, 20, 20, 0, 0, 1)}), {10, 10, 30, 30}, 2);
    ASSERT_TRUE(drawn);
    const auto& f = *drawn->frame;
    EXPECT_EQ(f.width, 40u);
    // Pixel 5 has its centre at 10 + 5.5 / 2 = 12.75, inside the square. Pixel 25 lies at 22.75,
    // past the edge at 20, and stays empty.
    EXPECT_FLOAT_EQ(f.pixels[f.index(5, 5) + 2], 1.0f);
    EXPECT_FLOAT_EQ(f.pixels[f.index(5, 5) + 3], 1.0f);
    EXPECT_EQ(f.pixels[f.index(25, 5) + 3], 0.0f);
}

}  // namespace
}  // namespace compositor::shapes
