/*
 * Checks path painting from both ends: helpers such as drawing_path, gradient_stops and
 * freeform_samples are called directly for exact values, and small scenes are rendered so that
 * single pixels can be read back. The pattern tests draw on a VectorCanvas themselves, since they
 * also inspect its tile cache and its counters. Pixels are compared as RGBA with the colour
 * already multiplied by alpha.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "vector/drawing.h"
#include "vector/test_support.h"

namespace vector {
namespace {

using test::pixel;
using test::render;
using test::scene_of;
using test::with;
using Px = std::array<uint8_t, 4>;

// Builds exactly the requested number of elements for counts of 2 or more: one move, the curves,
// one close. The control points fill a box of the given size, so both limits of drawing_path can
// be approached one at a time.
Path wiggle(size_t elements, double size) {
    Path p{PathElement::move_to({0, 0})};
    for (size_t i = 1; i + 1 < elements; ++i)
        p.push_back(PathElement::cubic_to({size, 0}, {size, size}, {double(i % 2) * size, size}));
    p.push_back(PathElement::close());
    return p;
}

TEST(DrawPath, PreflatteningOfSmallBusyPaths) {
    auto curves = [](const Path& p) {
        return std::count_if(p.begin(), p.end(), [](const PathElement& e) { return e.kind == geometry::ElementKind::CubicTo; });
    };
    EXPECT_GT(curves(drawing_path(wiggle(199, 16), Affine::identity())), 0) << "199 elements are drawn as they are";
    // 200 elements in a box of exactly 16 pixels meet both limits, which are inclusive. The move
    // and the close must survive the flattening.
    Path flat = drawing_path(wiggle(200, 16), Affine::identity());
    EXPECT_EQ(curves(flat), 0);
    EXPECT_EQ(flat.front().kind, geometry::ElementKind::MoveTo);
    EXPECT_EQ(flat.back().kind, geometry::ElementKind::Close);
    // One side over the limit is enough to keep the curves, although the height still fits.
    EXPECT_GT(curves(drawing_path(wiggle(200, 16), Affine::scale(1.1, 1))), 0) << "17.6 pixels wide";
    // 160 units at scale 0.1 are 16 pixels: the size that counts is the one on the device.
    EXPECT_EQ(curves(drawing_path(wiggle(200, 160), Affine::scale(0.1, 0.1))), 0);
}

// Three operations that must leave no trace. The disabled fill and the zero-width stroke are
// skipped by draw_path itself, while the transparent fill gets as far as prepare_paint, which
// refuses opacity 0.
TEST(DrawPath, SkippedOperations) {
    PaintOp disabled = test::solid_fill(1, 0, 0);
    std::get<PaintOp::Fill>(disabled.value).enabled = false;
    PaintOp::Stroke zero = test::solid_stroke(0, 1, 0, 0);
    PaintOp transparent = test::solid_fill(1, 0, 0);
    std::get<PaintOp::Fill>(transparent.value).opacity = 0;
    auto node = test::path_node(test::rect_path(2, 2, 8, 8), {disabled, PaintOp{zero}, transparent});
    PixelPicture p = render(scene_of({node}), 10, 10);
    EXPECT_TRUE(std::all_of(p.pixels.begin(), p.pixels.end(), [](uint8_t b) { return b == 0; }));
}

TEST(DrawPath, OpsApplyInOrderWithTheirOwnBlend) {
    PaintOp::Stroke stroke = test::solid_stroke(2, 0, 0, 1);
    PaintOp multiply = test::solid_fill(0.5f, 1, 1, 1, SceneBlend::Multiply);
    // The stroke of width 2 covers rows 1 and 2 along the top edge. Had the red fill come after
    // it, row 2 would show halved red and not blue.
    auto node = test::path_node(test::rect_path(2, 2, 18, 18), {test::solid_fill(1, 0, 0), PaintOp{stroke}, multiply});
    PixelPicture p = render(scene_of({node}), 20, 20);
    // Red 255 times 0.5 is 127.5, stored as 128.
    EXPECT_EQ(pixel(p, 10, 10), (Px{128, 0, 0, 255}));
    EXPECT_EQ(pixel(p, 10, 2), (Px{0, 0, 255, 255}));  // the stroke's inner half, multiplied by (0.5, 1, 1)
}

// Checks the choice made by needs_outline, then renders an inside stroke on two nested squares
// under both fill rules.
TEST(DrawPath, WhichStrokesAreOutlined) {
    struct Case {
        const char* name;
        std::function<void(PaintOp::Stroke&)> change;
        bool outlined;
    } cases[] = {
        {"plain", [](PaintOp::Stroke&) {}, false},
        {"profile of ones", [](PaintOp::Stroke& s) { s.width_profile = std::vector<WidthPoint>{{0, 1}, {1, 1 + 1e-10}}; }, false},
        {"profile of 1.5", [](PaintOp::Stroke& s) { s.width_profile = std::vector<WidthPoint>{{0, 1}, {1, 1.5}}; }, true},
        {"inside", [](PaintOp::Stroke& s) { s.align = StrokeAlign::Inside; }, true},
        {"end marker", [](PaintOp::Stroke& s) { s.end_marker = {MarkerKind::Diamond, 1}; }, true},
    };
    for (const auto& c : cases) {
        PaintOp::Stroke s = test::solid_stroke(2);
        c.change(s);
        EXPECT_EQ(needs_outline(s), c.outlined) << c.name;
    }
    // An inside stroke keeps to the path's own fill rule: with even-odd the inner square is a
    // hole, so its band lies on the ring's side only.
    Path two = test::rect_path(2, 2, 58, 58);
    Path inner = test::rect_path(24, 24, 36, 36);
    two.insert(two.end(), inner.begin(), inner.end());
    PaintOp::Stroke inside = test::solid_stroke(6, 0, 0, 1);
    inside.align = StrokeAlign::Inside;
    struct Probe {
        int x;
        // Row 30 crosses the outer band (2 to 8), bare ground at 14, and the band outside the
        // inner square (18 to 24). Under non-zero the inner square is filled as well, so its edges
        // carry bands on that side too; 6 from each edge cover its 12 units, and 27 and 30 are
        // painted. Under even-odd it is a hole and stays empty.
        uint8_t even_odd, non_zero;
    } probes[] = {{4, 255, 255}, {14, 0, 0}, {20, 255, 255}, {27, 0, 255}, {30, 0, 255}};
    PixelPicture eo = render(scene_of({test::path_node(two, {PaintOp{inside}}, FillRule::EvenOdd)}), 60, 60);
    PixelPicture nz = render(scene_of({test::path_node(two, {PaintOp{inside}}, FillRule::NonZero)}), 60, 60);
    for (const auto& probe : probes) {
        EXPECT_EQ(pixel(eo, probe.x, 30)[3], probe.even_odd) << probe.x;
        EXPECT_EQ(pixel(nz, probe.x, 30)[3], probe.non_zero) << probe.x;
    }
}

TEST(PreparePaint, GradientStops) {
    // The input lists r, g, b, a, offset and then an optional midpoint, whereas the expected stops
    // begin with the offset.
    struct Case {
        const char* name;
        std::vector<GradientStop> stops;
        float opacity;
        std::vector<Raster::Stop> expected;
    } cases[] = {
        {"sorted", {{1, 0, 0, 1, 0.8f}, {0, 0, 1, 1, 0.2f}}, 1, {{0.2f, 0, 0, 1, 1}, {0.8f, 1, 0, 0, 1}}},
        {"clamped", {{1, 0, 0, 1, 2}, {0, 0, 1, 1, -1}}, 1, {{0, 0, 0, 1, 1}, {1, 1, 0, 0, 1}}},
        {"midpoint", {{1, 0, 0, 1, 0, 0.25f}, {0, 0, 1, 1, 1}}, 1,
         {{0, 1, 0, 0, 1}, {0.25, 0.5, 0, 0.5, 1}, {1, 0, 0, 1, 1}}},
        {"midpoint limited", {{1, 0, 0, 1, 0, 0.999f}, {0, 0, 1, 1, 1}}, 1,
         {{0, 1, 0, 0, 1}, {0.95, 0.5, 0, 0.5, 1}, {1, 0, 0, 1, 1}}},
        {"near half adds nothing", {{1, 0, 0, 1, 0, 0.5005f}, {0, 0, 1, 1, 1, 0.1f}}, 1,
         {{0, 1, 0, 0, 1}, {1, 0, 0, 1, 1}}},
        {"no stops", {}, 0.5f, {{0, 0, 0, 0, 0.5f}}},
        {"equal offsets keep their order", {{1, 0, 0, 1, 0.5f}, {0, 1, 0, 1, 0.5f}}, 1,
         {{0.5, 1, 0, 0, 1}, {0.5, 0, 1, 0, 1}}},
    };
    for (const auto& c : cases) {
        auto got = gradient_stops(c.stops, c.opacity);
        // An assertion that ends the test, because the loop below indexes both lists by the same
        // count.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            // Offsets go through interpolation and get a tolerance; the colours here are whole
            // numbers or halves, which floats hold exactly.
            EXPECT_NEAR(got[i].offset, c.expected[i].offset, 1e-6) << c.name << i;
            EXPECT_EQ(got[i].r, c.expected[i].r) << c.name << i;
            EXPECT_EQ(got[i].g, c.expected[i].g) << c.name << i;
            EXPECT_EQ(got[i].b, c.expected[i].b) << c.name << i;
            EXPECT_EQ(got[i].a, c.expected[i].a) << c.name << i;
        }
    }
}

// Wraps a path in a node with a single fill, for tests where only the paint matters.
NodeRef painted(Path path, ScenePaint paint, float opacity = 1) {
    PaintOp::Fill fill;
    fill.paint = std::move(paint);
    fill.opacity = opacity;
    return test::path_node(std::move(path), {PaintOp{fill}});
}

TEST(PreparePaint, Freeform) {
    // With a single point the weight cancels out in the average, so the whole square takes its
    // colour at any distance.
    ScenePaint one{ScenePaint::Freeform{{FreeformPoint{3, 3, 0, 1, 0, 1, 0}}}};
    PixelPicture p = render(scene_of({painted(test::rect_path(0, 0, 10, 10), one)}), 10, 10);
    for (int y = 0; y < 10; y += 3)
        for (int x = 0; x < 10; x += 3)
            EXPECT_EQ(pixel(p, x, y), (Px{0, 255, 0, 255})) << x << "," << y;
    // Two points: each side is nearer its own colour; the spread widens a point's reach.
    ScenePaint two{ScenePaint::Freeform{{FreeformPoint{0, 5, 1, 0, 0, 1, 0}, FreeformPoint{20, 5, 0, 0, 1, 1, 0}}}};
    p = render(scene_of({painted(test::rect_path(0, 0, 20, 10), two)}), 20, 10);
    // The centre of pixel (2, 5) has squared distances 6.5 and 306.5 to the two points, so red is
    // about 250; the blue check mirrors it.
    EXPECT_GT(pixel(p, 2, 5)[0], 200);
    EXPECT_GT(pixel(p, 17, 5)[2], 200);
    // Two by two cells over a 20 by 10 box put the first centre at a quarter of each side.
    auto samples = freeform_samples(std::get<ScenePaint::Freeform>(two.value).points, 0, 0, 20, 10, 2, 2);
    // The first sample, at (5, 2.5), weighs the points by the inverse of their squared distances.
    EXPECT_EQ(samples[0], 225);  // 255 × 231.25 / 262.5
    // The other point's share: 255 × 31.25 / 262.5 is 30.4. Both points are opaque, so alpha stays
    // full.
    EXPECT_EQ(samples[2], 30);
    EXPECT_EQ(samples[3], 255);
    EXPECT_EQ(freeform_cells(1000, 1), 512u);
    EXPECT_EQ(freeform_cells(1, 1), 2u);
    EXPECT_EQ(freeform_cells(NAN, 1), 2u);
    // No points, or a path without area, paints nothing.
    ScenePaint none{ScenePaint::Freeform{}};
    // The second node's line has a box of zero height, which prepare_freeform rejects before
    // sampling.
    p = render(scene_of({painted(test::rect_path(0, 0, 10, 10), none),
                         painted({PathElement::move_to({0, 5}), PathElement::line_to({10, 5})}, one)}),
               10, 10);
    EXPECT_TRUE(std::all_of(p.pixels.begin(), p.pixels.end(), [](uint8_t b) { return b == 0; }));
}

// Makes a scene whose pattern 4 is a tile of the given width and height 4, with a red 2 by 2
// square in its corner. At width 4 a quarter of the tile is red and the rest transparent; width 0
// makes a tile that cannot be drawn.
std::shared_ptr<VectorScene> pattern_scene(double tile_width) {
    auto pattern = std::make_shared<ScenePattern>();
    pattern->id = 4;
    pattern->x0 = 0;
    pattern->x1 = tile_width;
    pattern->y1 = 4;
    pattern->children = {test::rect_node(0, 0, 2, 2, 1, 0, 0)};
    auto scene = scene_of({});
    scene->patterns.push_back(pattern);
    return scene;
}

TEST(PreparePaint, PatternTilesAreCachedPerPixelSize) {
    auto scene = pattern_scene(4);
    ScenePaint paint{ScenePaint::Pattern{Affine::identity(), 4}};
    auto a = painted(test::rect_path(0, 0, 16, 16), paint);
    // Moving a node leaves the scale alone, so a and b ask for the same 4 by 4 tile; the node
    // scaled by 2 needs one of 8 by 8.
    auto b = with(a, [](SceneNode& n) { n.transform = Affine::translate(16, 0); });
    auto doubled = with(a, [](SceneNode& n) { n.transform = Affine{2, 0, 0, 2, 0, 16}; });
    VectorCanvas canvas(scene, 32, 48);
    for (const auto& node : {a, b})
        canvas.draw_node(*node, Affine::identity(), 0);
    EXPECT_EQ(canvas.shared().pattern_cache.size(), 1u);
    // One tile of 4 × 4 pixels, and one child charged: the second node added nothing to either
    // count.
    EXPECT_EQ(canvas.shared().pattern_pixels, 16u);
    EXPECT_EQ(canvas.expansion_count(), 1u);
    canvas.draw_node(*doubled, Affine::identity(), 0);
    EXPECT_EQ(canvas.shared().pattern_cache.size(), 2u);
    EXPECT_TRUE(canvas.shared().pattern_cache.contains({4, 8, 8}));
    // Rendering consumes the canvas, so the cache and the counters are read before this.
    PixelPicture p = std::move(canvas).render_to_pixels();
    EXPECT_EQ(pixel(p, 1, 1), (Px{255, 0, 0, 255}));
    EXPECT_EQ(pixel(p, 3, 1)[3], 0);
    EXPECT_EQ(pixel(p, 17, 5), (Px{255, 0, 0, 255}));  // the second node repeats the tile
    EXPECT_EQ(pixel(p, 2, 18), (Px{255, 0, 0, 255}));  // doubled: the red quarter is 4 pixels wide
    EXPECT_EQ(pixel(p, 5, 18)[3], 0);

    VectorCanvas zoomed(scene, 8, 8);
    // 4 units at scale 1000 would need 4000 pixels; the key shows the side held at 2048.
    zoomed.draw_node(*with(a, [](SceneNode& n) { n.transform = Affine::scale(1000, 1000); }), Affine::identity(), 0);
    EXPECT_TRUE(zoomed.shared().pattern_cache.contains({4, 2048, 2048}));
}

TEST(PreparePaint, PatternsThatCannotBeMade) {
    ScenePaint paint{ScenePaint::Pattern{Affine::identity(), 4}};
    ScenePaint unknown{ScenePaint::Pattern{Affine::identity(), 5}};
    // This one passes the size checks. Its determinant is 0, so the tile is 1 by 1 pixel, and the
    // transform that would lay it out has no inverse.
    ScenePaint singular{ScenePaint::Pattern{Affine::scale(0, 1), 4}};
    for (auto [name, scene, p] : {std::tuple{"zero-width tile", pattern_scene(0), paint},
                                  {"unknown id", pattern_scene(4), unknown},
                                  {"singular transform", pattern_scene(4), singular}}) {
        scene->roots = {painted(test::rect_path(0, 0, 16, 16), p)};
        PixelPicture px = render(scene, 16, 16);
        EXPECT_TRUE(std::all_of(px.pixels.begin(), px.pixels.end(), [](uint8_t b) { return b == 0; })) << name;
    }
    // A pattern whose tile uses the pattern itself stops at the nesting limit.
    auto scene = pattern_scene(4);
    // A copy is changed and put in place of the original. It has two children, the red square and
    // a square painted with pattern 4, which is the pattern itself.
    auto self = std::make_shared<ScenePattern>(*scene->patterns[0]);
    self->children.push_back(painted(test::rect_path(0, 0, 4, 4), paint, 0.5f));
    scene->patterns[0] = self;
    VectorCanvas canvas(scene, 16, 16);
    // Each level charges 2 children and misses the cache, because the tile is stored only after
    // its children are drawn.
    canvas.draw_node(*painted(test::rect_path(0, 0, 16, 16), paint), Affine::identity(), 0);
    // Tiles are charged on canvases of levels 0 to 4; the last one is refused its sub-canvas.
    EXPECT_EQ(canvas.expansion_count(), 2u * 5);
}

}  // namespace
}  // namespace vector

namespace vector {
namespace {

// Opacity must reach a paint that is laid down as a picture, whether the path is then filled or
// stroked.
TEST(PreparePaint, PicturePaintsKeepTheirOpacityForFillsAndStrokes) {
    ScenePaint green{ScenePaint::Freeform{{FreeformPoint{3, 3, 0, 1, 0, 1, 0}}}};
    PaintOp::Fill fill;
    fill.paint = green;
    fill.opacity = 0.5f;
    PaintOp::Stroke stroke = test::solid_stroke(4);
    // The freeform is sampled over the path's box, while half of this stroke lies outside it; the
    // picture's edge colour is carried on to there.
    stroke.paint = green;
    stroke.opacity = 0.5f;
    auto filled = test::path_node(test::rect_path(0, 0, 10, 10), {PaintOp{fill}});
    auto stroked = test::path_node(test::rect_path(20, 2, 30, 12), {PaintOp{stroke}});
    PixelPicture p = test::render(test::scene_of({filled, stroked}), 40, 20);
    // Half of 255 rounds to 128, and green equals alpha because the colour is multiplied by it.
    EXPECT_EQ(test::pixel(p, 5, 5), (std::array<uint8_t, 4>{0, 128, 0, 128}));
    // The stroke of width 4 along y = 2 covers rows 0 to 3, so this pixel has full coverage. Row 7
    // below lies inside the unfilled square.
    EXPECT_EQ(test::pixel(p, 25, 2), (std::array<uint8_t, 4>{0, 128, 0, 128}));
    EXPECT_EQ(test::pixel(p, 25, 7)[3], 0);
}

}  // namespace
}  // namespace vector
