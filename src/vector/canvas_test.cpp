/*
 * Checks how scene nodes turn into pixels, mostly by drawing small scenes and comparing a few
 * sampled pixels or the canvas's shared counters. Whole scenes go through render, while tests that
 * need a chosen depth, a preloaded budget or the counters build a VectorCanvas and call draw_node
 * on it. Rendering consumes that canvas through std::move, so the counters are read first.
 * Expected values come from alpha arithmetic, from a computed ring area, or from a second
 * implementation of the blend formulas kept here. The last test feeds in non-finite and huge
 * numbers and asks that drawing ends.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "vector/drawing.h"
#include "vector/shape_outline.h"
#include "vector/stroke_outline.h"
#include "vector/test_support.h"

namespace vector {
namespace {

using test::pixel;
using test::rect_node;
using test::render;
using test::scene_of;
using test::with;
using Px = std::array<uint8_t, 4>;

// Opaque red from 2 to 8 on both axes, so on a 10 × 10 canvas the sample at (5, 5) lies well
// inside it and away from antialiased edges.
NodeRef red_square() { return rect_node(2, 2, 8, 8, 1, 0, 0); }

TEST(VectorCanvas, EmptyAndInvisibleScenesAreTransparent) {
    // draw_node returns on an invisible node before it touches the raster, so the picture keeps
    // its full size, 10 × 7 × 4 = 280 bytes, with each byte zero.
    auto scene = scene_of({with(red_square(), [](SceneNode& n) { n.visible = false; })});
    PixelPicture p = render(scene, 10, 7);
    EXPECT_EQ(p.width, 10);
    EXPECT_EQ(p.height, 7);
    ASSERT_EQ(p.pixels.size(), 10u * 7 * 4);
    EXPECT_TRUE(std::all_of(p.pixels.begin(), p.pixels.end(), [](uint8_t b) { return b == 0; }));
    // A zero width gives an empty pixel buffer even though the height is 5 and the scene has
    // something to draw.
    EXPECT_TRUE(render(scene_of({red_square()}), 0, 5).pixels.empty());
}

TEST(VectorCanvas, PixelsArePremultipliedRgba) {
    // The red half-transparent square gives 0.5 × 255 = 127.5, rounded to 128, in both red and
    // alpha, since colour is stored multiplied by alpha. The opaque blue one lies on top from x =
    // 5, so no red is left at x = 7.
    auto scene = scene_of({rect_node(0, 0, 10, 10, 1, 0, 0, 0.5f), rect_node(5, 0, 10, 10, 0, 0, 1)});
    PixelPicture p = render(scene, 10, 10);
    EXPECT_EQ(pixel(p, 2, 2), (Px{128, 0, 0, 128}));
    EXPECT_EQ(pixel(p, 7, 2), (Px{0, 0, 255, 255}));
}

TEST(VectorCanvas, SubCanvasNestingAndSharedCounters) {
    VectorCanvas root(scene_of({}), 4, 4);
    std::optional<VectorCanvas> level = root.child_canvas(4, 4);
    // The root is at level 0, so its child reports 1. The fourth pass checks level 4 and then asks
    // it for a child, which leaves the optional empty for the check after the loop.
    for (uint32_t expected = 1; expected <= 4; ++expected) {
        ASSERT_TRUE(level) << expected;
        EXPECT_EQ(level->nesting_level(), expected);
        level = level->child_canvas(2, 2);
    }
    EXPECT_FALSE(level) << "a canvas at level 4 makes no sub-canvas";
    // The siblings and the root see one set of counters: what is charged through a shows up in b
    // and in root. The budgets rely on this, because masks are drawn on sub-canvases and would
    // otherwise each start from zero.
    auto a = root.child_canvas(4, 4), b = root.child_canvas(4, 4);
    a->charge_expansion(7);
    a->shared_mut().mask_pixels += 5;
    EXPECT_EQ(b->expansion_count(), 7u);
    EXPECT_EQ(root.shared().mask_pixels, 5u);
}

TEST(DrawNode, DepthLimit) {
    auto scene = scene_of({});
    // Depth 64 is the last one drawn, as draw_node refuses only depths greater than its limit. The
    // depth is passed in directly, which avoids building 64 nested groups.
    for (auto [depth, drawn] : {std::pair{64u, true}, {65u, false}}) {
        VectorCanvas canvas(scene, 10, 10);
        canvas.draw_node(*red_square(), Affine::identity(), depth);
        EXPECT_EQ(pixel(std::move(canvas).render_to_pixels(), 5, 5)[3], drawn ? 255 : 0) << depth;
    }
    // A group at depth 64 draws, but its children would be at 65.
    VectorCanvas canvas(scene, 10, 10);
    // draw_children hands its children depth + 1, so the square arrives at 65 and is refused
    // although the group itself was accepted.
    canvas.draw_node(*test::group({red_square()}), Affine::identity(), 64);
    EXPECT_EQ(pixel(std::move(canvas).render_to_pixels(), 5, 5)[3], 0);
}

TEST(DrawNode, FolderDimmingAndOpacityLayers) {
    auto folder = std::make_shared<SceneNode>();
    // The true marks the folder as dimmed, which halves its opacity: the opaque red child ends at
    // 128 in red and alpha.
    folder->payload = FolderNode{{red_square()}, true};
    EXPECT_EQ(pixel(render(scene_of({folder}), 10, 10), 5, 5), (Px{128, 0, 0, 128}));
    // Opacity applies to the layer as a whole: overlapping children do not show through each other.
    auto half = with(test::group({rect_node(0, 0, 6, 10, 1, 0, 0), rect_node(4, 0, 10, 10, 0, 0, 1)}),
                     [](SceneNode& n) { n.opacity = 0.5f; });
    PixelPicture p = render(scene_of({half}), 10, 10);
    // x = 5 is in the overlap from 4 to 6. Blue hides red inside the layer and the result is then
    // halved; halving each child separately would leave red showing and an alpha near 0.75 × 255.
    EXPECT_EQ(pixel(p, 5, 5), (Px{0, 0, 128, 128}));
    EXPECT_EQ(pixel(p, 1, 5), (Px{128, 0, 0, 128}));
}

TEST(DrawNode, CullingSkipsNodeAndMask) {
    // The mask serves as a probe for culling: draw_node charges mask pixels just after the culling
    // test, so a counter above zero means the node got past it. That works even for nodes whose
    // visible pixels would miss the canvas.
    auto masked = [](NodeRef node) {
        return with(node, [](SceneNode& n) { n.mask = SceneMask{test::rect_node(0, 0, 100, 100, 1, 1, 1), false, true}; });
    };
    auto stroked = [&](double x0, PaintOp::Stroke stroke) {
        return masked(test::path_node(test::rect_path(x0, 0, x0 + 5, 5), {PaintOp{stroke}}));
    };
    // A centred stroke of 10 reaches 5 to each side and the padding is four times that, 20.
    // Culling adds one more pixel, so a box starting at 119 reaches 119 - 21 = 98 and is kept on a
    // canvas 100 wide, while one at 122 reaches 101 and is culled.
    PaintOp::Stroke centre = test::solid_stroke(10);
    PaintOp::Stroke marked = centre;
    // A marker counts as 4 × 10 = 40 before the same factor of four, giving 160. The box at 258
    // then reaches 258 - 161 = 97, inside the canvas.
    marked.start_marker = {MarkerKind::TriangleArrow, 1};
    PaintOp::Stroke disabled = centre;
    disabled.enabled = false;
    struct Case {
        const char* name;
        NodeRef node;
        bool drawn;
    } cases[] = {
        {"far outside", masked(rect_node(500, 500, 510, 510, 1, 0, 0)), false},
        {"stroke of 10 pads by 20", stroked(100 + 19, centre), true},
        {"beyond the padding", stroked(100 + 22, centre), false},
        {"a marker pads by 160", stroked(100 + 158, marked), true},
        {"disabled strokes do not pad", stroked(100 + 5, disabled), false},
        {"scaled past 1e8 pixels", with(masked(red_square()), [](SceneNode& n) { n.transform = Affine::scale(1e8, 1); }),
         false},
        {"not a number", with(masked(red_square()), [](SceneNode& n) { n.transform = Affine::scale(NAN, NAN); }),
         false},
    };
    // A new canvas per case keeps the counter at zero to begin with, so one case's mask cannot
    // make the next look drawn.
    for (const auto& c : cases) {
        VectorCanvas canvas(scene_of({}), 100, 100);
        canvas.draw_node(*c.node, Affine::identity(), 0);
        EXPECT_EQ(canvas.shared().mask_pixels > 0, c.drawn) << c.name;
    }
}

TEST(DrawNode, Masks) {
    // The black square is opaque but has luminance 0. On a clipped mask, which starts out black,
    // it would change nothing; on an unclipped one, which starts out white, it hides what it
    // covers.
    NodeRef white_left = rect_node(0, 0, 5, 10, 1, 1, 1);
    NodeRef black_left = rect_node(0, 0, 5, 10, 0, 0, 0);
    NodeRef nothing = test::group({});
    struct Case {
        const char* name;
        NodeRef source;
        bool clip, invert;
        uint8_t left, right;  // alpha at x = 2 and x = 7
    } cases[] = {
        {"clipped, source draws nothing", nothing, true, false, 0, 0},
        {"unclipped, source draws nothing", nothing, false, false, 255, 255},
        {"unclipped inverted", nothing, false, true, 0, 0},
        {"clipped white half", white_left, true, false, 255, 0},
        {"unclipped black half", black_left, false, false, 0, 255},
        {"clipped inverted white half", white_left, true, true, 0, 255},
    };
    // The node is opaque red over the whole canvas, so its alpha is the mask value itself.
    // Inversion comes last: clipped with a white left half gives 255 and 0, which inverted become
    // 0 and 255.
    for (const auto& c : cases) {
        auto node = with(rect_node(0, 0, 10, 10, 1, 0, 0),
                         [&](SceneNode& n) { n.mask = SceneMask{c.source, c.invert, c.clip}; });
        PixelPicture p = render(scene_of({node}), 10, 10);
        EXPECT_EQ(pixel(p, 2, 5)[3], c.left) << c.name;
        EXPECT_EQ(pixel(p, 7, 5)[3], c.right) << c.name;
    }
    // Opacity is folded into the mask; a grey source lets its luminance through.
    auto grey = with(rect_node(0, 0, 10, 10, 1, 0, 0), [](SceneNode& n) {
        n.opacity = 0.5f;
        n.mask = SceneMask{rect_node(0, 0, 10, 10, 0.5f, 0.5f, 0.5f), false, true};
    });
    // Half opacity times a mask of about half gives 0.5 × 0.5 × 255 = 63.75. The tolerance of 1
    // absorbs the rounding of the grey, the mask and the layer.
    EXPECT_NEAR(pixel(render(scene_of({grey}), 10, 10), 5, 5)[3], 64, 1);
}

TEST(DrawNode, LumaOfPremultipliedBytes) {
    struct Case {
        Px rgba;
        uint8_t value;
    } cases[] = {
        {{255, 255, 255, 255}, 255}, {{0, 0, 0, 0}, 0}, {{255, 0, 0, 255}, 54}, {{0, 255, 0, 255}, 182},
        {{0, 0, 255, 255}, 18},  // 18.411
        {{10, 10, 10, 10}, 10},
    };
    for (const auto& c : cases) {
        // luma_row reads 32-bit words with alpha in the top byte, then red, green and blue, so the
        // RGBA test colour is repacked in that order.
        uint32_t argb[] = {uint32_t(c.rgba[3]) << 24 | uint32_t(c.rgba[0]) << 16 | uint32_t(c.rgba[1]) << 8 | c.rgba[2]};
        uint8_t plain[1], inverted[1];
        luma_row(argb, plain, false);
        luma_row(argb, inverted, true);
        EXPECT_EQ(plain[0], c.value);
        // The inverted value is taken from the rounded byte, so the two results add up to exactly
        // 255: blue gives 18 and 237, not a separate rounding of 255 - 18.411.
        EXPECT_EQ(inverted[0], 255 - c.value);
    }
}

// Samples `at` at equal steps of t from 0 up to, but not including, 2π. The closing element joins
// the last point to the first, so the start is not repeated as a point of its own.
Path closed_polyline(size_t points, const std::function<Point(double)>& at) {
    Path path;
    for (size_t i = 0; i < points; ++i) {
        Point p = at(2 * M_PI * double(i) / double(points));
        path.push_back(i ? PathElement::line_to(p) : PathElement::move_to(p));
    }
    path.push_back(PathElement::close());
    return path;
}

// Counts pixels with any alpha at all. The walk starts at byte 3, the alpha of the first pixel,
// and advances one four-byte pixel at a time.
size_t inked(const PixelPicture& p) {
    size_t n = 0;
    for (size_t i = 3; i < p.pixels.size(); i += 4)
        n += p.pixels[i] > 0;
    return n;
}

// An aligned stroke on a detailed shape is always drawn: exactly while the polygon work is within
// its budget, else as the body of twice the width cut to the shape by the rasteriser, which
// matches the exact band within one level away from its edges.
TEST(DrawNode, AlignedStrokesOnDetailedShapesAreDrawn) {
    auto stroked = [](Path path, double width, StrokeAlign align) {
        PaintOp::Stroke op = test::solid_stroke(width, 1, 0, 0);
        op.align = align;
        return scene_of({test::path_node(std::move(path), {PaintOp{op}})});
    };
    Path circle = closed_polyline(10000, [](double t) { return Point{64 + 50 * std::cos(t), 64 + 50 * std::sin(t)}; });
    Path star = shape_to_path(StarShape{{64, 64}, 60, 40, 0, 1000});
    Path lissajous =
        closed_polyline(10000, [](double t) { return Point{64 + 55 * std::sin(3 * t + M_PI / 2), 64 + 55 * std::sin(2 * t)}; });
    // `least` is a floor below the area the band should cover, so a stroke that vanishes or loses
    // large pieces fails. For the circle, the ring from 44 to 50 covers π × (2500 - 1936) ≈ 1772
    // pixels, against a floor of 1500.
    struct Case {
        const char* name;
        const Path* path;
        double width;
        StrokeAlign align;
        size_t least;
    } cases[] = {
        {"circle inside", &circle, 6, StrokeAlign::Inside, 1500},
        {"star inside", &star, 3, StrokeAlign::Inside, 1000},
        {"lissajous inside", &lissajous, 3, StrokeAlign::Inside, 1000},
        {"lissajous outside", &lissajous, 3, StrokeAlign::Outside, 1000},
    };
    for (const auto& c : cases)
        EXPECT_GT(inked(render(stroked(*c.path, c.width, c.align), 128, 128)), c.least) << c.name;

    // A star this small goes through the ordinary node drawing for the reference picture, while
    // the second picture is built by calling stroke_band and the cutting step directly.
    Path rough = shape_to_path(StarShape{{64, 64}, 60, 30, 0, 12});
    for (StrokeAlign align : {StrokeAlign::Inside, StrokeAlign::Outside}) {
        PaintOp::Stroke op = test::solid_stroke(5, 1, 0, 0);
        op.align = align;
        PixelPicture exact = render(stroked(rough, 5, align), 128, 128);
        StrokeBand body = stroke_band(rough, FillRule::NonZero, op, false);
        // Without a body marked for cutting, the call to draw_band_cut_to_shape below would
        // compare something other than the cut route, so the test stops here.
        ASSERT_TRUE(body.cut_to_shape);
        VectorCanvas canvas(scene_of({}), 128, 128);
        draw_band_cut_to_shape(canvas, body.outline, rough, FillRule::NonZero, op, Affine::identity());
        PixelPicture band = std::move(canvas).render_to_pixels();
        size_t compared = 0;
        for (int y = 1; y < 127; ++y)
            for (int x = 1; x < 127; ++x) {
                // A pixel is compared only if its eight neighbours in the reference have the same
                // alpha. Next to an edge the two routes may antialias differently. The loops run
                // from 1 to 126 so that these neighbours stay inside the 128 × 128 picture.
                bool uniform = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        uniform = uniform && pixel(exact, x + dx, y + dy)[3] == pixel(exact, x, y)[3];
                if (!uniform)
                    continue;
                ++compared;
                for (int k = 0; k < 4; ++k)
                    EXPECT_LE(std::abs(int(pixel(exact, x, y)[k]) - int(pixel(band, x, y)[k])), 1)
                        << int(align) << " at " << x << "," << y;
            }
        // Guards against an empty comparison: of 126 × 126 = 15876 candidates, more than 10000
        // must have qualified.
        EXPECT_GT(compared, 10000u);
    }
}

// The area of the ring r0 <= |p - (cx, cy)| <= r1 inside the pixel (x, y), summed over thin
// columns from the circles' exact heights.
double ring_coverage(int x, int y, double cx, double cy, double r0, double r1) {
    constexpr int kColumns = 256;
    // Height of the part of a circle of radius r that lies within the pixel's row, in the column
    // dx from the centre. A column beyond the radius, or a circle that misses the row, gives 0, so
    // the square root never sees a negative number.
    auto inside = [&](double dx, double r) {
        if (std::fabs(dx) >= r)
            return 0.0;
        double h = std::sqrt(r * r - dx * dx);
        return std::max(0.0, std::min(y + 1.0, cy + h) - std::max(double(y), cy - h));
    };
    double area = 0;
    // Each column is sampled at its middle, and the ring is the outer disc minus the inner one.
    // For pixel (64, 18) with radii 44 and 50 about (64, 64), the outer disc fills the row and the
    // inner one starts just below y = 20, so the area is 1.
    for (int k = 0; k < kColumns; ++k) {
        double dx = x + (k + 0.5) / kColumns - cx;
        area += (inside(dx, r1) - inside(dx, r0)) / kColumns;
    }
    return area;
}

// Past the polygon budget, an aligned stroke on a 10,000-point circle is the ring the exact band
// is: full inside, with no seams where the pieces of its body meet, and within the rasteriser's
// own antialiasing of the ring along its edges.
TEST(DrawNode, CutBandHasNoSeams) {
    Path circle = closed_polyline(10000, [](double t) { return Point{64 + 50 * std::cos(t), 64 + 50 * std::sin(t)}; });
    for (StrokeAlign align : {StrokeAlign::Inside, StrokeAlign::Outside}) {
        PaintOp::Stroke op = test::solid_stroke(6, 1, 0, 0);
        op.align = align;
        StrokeBand body = stroke_band(circle, FillRule::NonZero, op, false);
        ASSERT_TRUE(body.cut_to_shape);
        VectorCanvas canvas(scene_of({}), 128, 128);
        draw_band_cut_to_shape(canvas, body.outline, circle, FillRule::NonZero, op, Affine::identity());
        PixelPicture band = std::move(canvas).render_to_pixels();
        // The circle has radius 50, so a width of 6 gives the ring 44 to 50 on the inside and 50
        // to 56 on the outside.
        double r0 = align == StrokeAlign::Inside ? 44 : 50;
        size_t interior = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                double want = 255 * ring_coverage(x, y, 64, 64, r0, r0 + 6);
                int got = pixel(band, x, y)[3];
                // Fully covered pixels may be one level short at most, so a faint seam between
                // pieces shows up as a failure. The rest, edge pixels and those outside the ring,
                // get a tolerance of 8 levels.
                if (want > 254.9) {
                    ++interior;
                    EXPECT_GE(got, 254) << int(align) << " inside the band at " << x << "," << y;
                } else {
                    EXPECT_LE(std::fabs(got - want), 8) << int(align) << " at " << x << "," << y;
                }
            }
        EXPECT_GT(interior, 1000u);
    }
}

TEST(DrawNode, MaskBudgetAndMasksInsideMasks) {
    // Each mask source is itself masked: the nesting stops at four canvases, and every level's
    // mask is charged.
    NodeRef node = rect_node(0, 0, 10, 10, 1, 1, 1);
    // Ten masks are nested, but each is drawn on a sub-canvas one level deeper. The nodes at
    // levels 0 to 4 each charge a mask, five in total; at level 4 no further canvas can be made
    // and that node is left out. The mask of level 3 is then black, which hides its node, and so
    // on outwards to the root.
    for (int i = 0; i < 10; ++i)
        node = with(rect_node(0, 0, 10, 10, 1, 1, 1), [&](SceneNode& n) { n.mask = SceneMask{node, false, true}; });
    VectorCanvas canvas(scene_of({}), 10, 10);
    canvas.draw_node(*node, Affine::identity(), 0);
    EXPECT_EQ(canvas.shared().mask_pixels, 5 * kMinMaskCost);
    EXPECT_EQ(pixel(std::move(canvas).render_to_pixels(), 5, 5)[3], 0) << "the innermost mask could not be made";
    // The mask pixel total may reach its limit but not pass it; a node whose mask would pass it is
    // left out.
    VectorCanvas full(scene_of({}), 10, 10);
    // Leaves room for exactly two more masks at the minimum cost, as these 10 × 10 canvases are
    // charged.
    full.shared_mut().mask_pixels = kMaxMaskPixels - 2 * kMinMaskCost;
    auto masked = with(rect_node(0, 0, 10, 10, 1, 1, 1), [](SceneNode& n) { n.mask = SceneMask{nullptr, false, false}; });
    // With no source and no clipping the mask is plain white, so it costs budget without changing
    // pixels. Two half-opaque layers give 0.5 + 0.5 × 0.5 = 0.75, or 191. The third, at full
    // opacity, would make 255 if it were drawn.
    full.draw_node(*with(masked, [](SceneNode& n) { n.opacity = 0.5f; }), Affine::identity(), 0);
    full.draw_node(*with(masked, [](SceneNode& n) { n.opacity = 0.5f; }), Affine::identity(), 0);
    full.draw_node(*masked, Affine::identity(), 0);
    // The refused mask is still counted, because the charge is added before the limit is tested.
    EXPECT_EQ(full.shared().mask_pixels, kMaxMaskPixels + kMinMaskCost);
    EXPECT_NEAR(pixel(std::move(full).render_to_pixels(), 5, 5)[3], 191, 1) << "two half layers, the third left out";
}

TEST(DrawNode, OpacityZeroStillCostsItsMask) {
    // The mask is made before the opacity is looked at, so a node that ends up fully transparent
    // uses budget like a visible one. A shortcut for zero opacity would change which later nodes
    // fit the budget.
    auto node = with(red_square(), [](SceneNode& n) {
        n.opacity = 0;
        n.mask = SceneMask{nullptr, false, false};
    });
    VectorCanvas canvas(scene_of({}), 10, 10);
    canvas.draw_node(*node, Affine::identity(), 0);
    EXPECT_EQ(canvas.shared().mask_pixels, kMinMaskCost);
    EXPECT_EQ(pixel(std::move(canvas).render_to_pixels(), 5, 5)[3], 0);
}

TEST(DrawNode, ClipGroups) {
    auto clip = std::make_shared<SceneNode>();
    // The group's red child covers the whole canvas and the clip its left half, so alpha on either
    // side shows where the clip fell.
    clip->payload = ClipGroupNode{{rect_node(0, 0, 10, 10, 1, 0, 0)}, rect_node(0, 0, 5, 10, 0, 0, 0)};
    // The clip node's own transform counts; its visibility and paint do not.
    auto shifted = with(clip, [](SceneNode& n) {
        auto& payload = std::get<ClipGroupNode>(n.payload);
        payload.clip = with(payload.clip, [](SceneNode& c) {
            c.transform = Affine::translate(5, 0);
            c.visible = false;
        });
    });
    // A group has no outline to clip with. The children are then drawn unclipped rather than
    // dropped, hence 255 on both sides.
    auto by_group = with(clip, [](SceneNode& n) { std::get<ClipGroupNode>(n.payload).clip = test::group({}); });
    struct Case {
        const char* name;
        NodeRef node;
        uint8_t left, right;
    } cases[] = {{"clipped", clip, 255, 0}, {"moved clip", shifted, 0, 255}, {"group clip", by_group, 255, 255}};
    for (const auto& c : cases) {
        PixelPicture p = render(scene_of({c.node}), 10, 10);
        EXPECT_EQ(pixel(p, 2, 5)[3], c.left) << c.name;
        EXPECT_EQ(pixel(p, 7, 5)[3], c.right) << c.name;
    }
}

TEST(DrawNode, SymbolUsesAreBoundedByTheExpansionCounter) {
    auto symbol = std::make_shared<SceneSymbol>();
    symbol->id = 9;
    // The charge is the number of children, visible or not. Hidden ones make the symbol expensive
    // to count but cheap to draw, and the single visible child marks the left half, or the right
    // half for the shifted use.
    symbol->children.assign(60'000, with(red_square(), [](SceneNode& n) { n.visible = false; }));
    symbol->children[0] = rect_node(0, 0, 5, 10, 1, 0, 0);
    auto scene = scene_of({});
    scene->symbols.push_back(symbol);
    auto use = std::make_shared<SceneNode>();
    use->payload = SymbolUseNode{9};
    auto second = with(use, [](SceneNode& n) { n.transform = Affine::translate(5, 0); });
    auto unknown = with(use, [](SceneNode& n) { n.payload = SymbolUseNode{10}; });
    scene->roots = {unknown, use, second};
    VectorCanvas canvas(scene, 10, 10);
    // An unknown id returns before charging, so the counter stays at zero.
    canvas.draw_node(*unknown, Affine::identity(), 0);
    EXPECT_EQ(canvas.expansion_count(), 0u);
    canvas.draw_node(*use, Affine::identity(), 0);
    // The first use brings the total to 60,000 and is drawn. The second brings it to 120,000 and
    // is refused, yet its charge stays on the counter, as with masks.
    canvas.draw_node(*second, Affine::identity(), 0);
    EXPECT_EQ(canvas.expansion_count(), 120'000u);
    PixelPicture p = std::move(canvas).render_to_pixels();
    EXPECT_EQ(pixel(p, 2, 5)[3], 255);
    EXPECT_EQ(pixel(p, 7, 5)[3], 0) << "the second use passes the limit";
}

TEST(DrawNode, SymbolUsingItselfFinishes) {
    auto scene = std::make_shared<VectorScene>();
    auto use = std::make_shared<SceneNode>();
    use->payload = SymbolUseNode{1};
    auto symbol = std::make_shared<SceneSymbol>();
    symbol->id = 1;
    // Each use contains two more, so the depth limit alone would allow growth like 2 to the power
    // of the depth. Each use also charges 3 children, and the expansion counter ends the recursion
    // long before that. The rectangle's alpha of 0.01 is about 3 levels, enough to show that some
    // uses were drawn.
    symbol->children = {use, use, rect_node(0, 0, 10, 10, 0, 1, 0, 0.01f)};
    scene->symbols.push_back(symbol);
    scene->roots = {use};
    PixelPicture p = render(scene, 10, 10);
    EXPECT_GT(pixel(p, 5, 5)[3], 0);
}

// The W3C compositing formulas on 8-bit premultiplied colours, for a source of alpha `as` over an
// opaque backdrop.
struct Rgb {
    double r, g, b;
};
// These weights belong to the blend formulas and differ from those of luma_row, so the two are not
// interchangeable.
double lum(Rgb c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }
// Pulls channels outside 0..1 towards the luminance, which stays the same. For {1.2, 0.5, 0.2} the
// luminance is 0.677, and red becomes 0.677 + 0.523 × 0.323 / 0.523 = 1. The extremes are read
// once from the input, so each channel is scaled by the same factors.
Rgb clip_color(Rgb c) {
    double l = lum(c), n = std::min({c.r, c.g, c.b}), x = std::max({c.r, c.g, c.b});
    auto f = [&](double v) {
        if (n < 0)
            v = l + (v - l) * l / (l - n);
        if (x > 1)
            v = l + (v - l) * (1 - l) / (x - l);
        return v;
    };
    return {f(c.r), f(c.g), f(c.b)};
}
// Shifts the channels equally, which keeps their differences, and then brings the result back into
// range.
Rgb set_lum(Rgb c, double l) {
    double d = l - lum(c);
    return clip_color({c.r + d, c.g + d, c.b + d});
}
double sat(Rgb c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }
// Sorts pointers into the local copy rather than the values, so each channel stays in its place.
// {0.2, 0.6, 0.9} with s = 0.7 becomes {0, 0.4, 0.7}.
Rgb set_sat(Rgb c, double s) {
    double* v[3] = {&c.r, &c.g, &c.b};
    std::sort(v, v + 3, [](double* a, double* b) { return *a < *b; });
    // The middle channel has to be set first, as it needs the old minimum and maximum. A grey has
    // no spread to scale, and taking the other branch avoids dividing by zero.
    if (*v[2] > *v[0]) {
        *v[1] = (*v[1] - *v[0]) * s / (*v[2] - *v[0]);
        *v[2] = s;
    } else {
        *v[1] = *v[2] = 0;
    }
    *v[0] = 0;
    return c;
}
double separable(SceneBlend mode, double b, double s) {
    switch (mode) {
    case SceneBlend::Normal: return s;
    case SceneBlend::Multiply: return b * s;
    case SceneBlend::Screen: return b + s - b * s;
    // Overlay is hard light with the arguments exchanged: b = 0.8 and s = 0.2 become screen of 0.2
    // and 0.6, which is 0.68.
    case SceneBlend::Overlay: return separable(SceneBlend::HardLight, s, b);
    case SceneBlend::Darken: return std::min(b, s);
    case SceneBlend::Lighten: return std::max(b, s);
    // The order of the tests matters: a black backdrop stays black even under a full source, and s
    // = 1 is settled before the division by 1 - s. ColorBurn mirrors this with a white backdrop
    // and s = 0.
    case SceneBlend::ColorDodge: return b == 0 ? 0 : s >= 1 ? 1 : std::min(1.0, b / (1 - s));
    case SceneBlend::ColorBurn: return b >= 1 ? 1 : s <= 0 ? 0 : 1 - std::min(1.0, (1 - b) / s);
    case SceneBlend::HardLight: return s <= 0.5 ? b * 2 * s : separable(SceneBlend::Screen, b, 2 * s - 1);
    case SceneBlend::SoftLight: {
        if (s <= 0.5)
            return b - (1 - 2 * s) * b * (1 - b);
        // The two branches meet at b = 0.25, where both give 0.5, so there is no jump.
        double d = b <= 0.25 ? ((16 * b - 12) * b + 4) * b : std::sqrt(b);
        return b + (2 * s - 1) * (d - b);
    }
    case SceneBlend::Difference: return std::fabs(b - s);
    case SceneBlend::Exclusion: return b + s - 2 * b * s;
    default: return s;
    }
}
// For the four modes mixing whole colours the argument order carries the meaning: Hue takes the
// source's hue with the backdrop's saturation and luminosity, and Luminosity keeps the backdrop's
// colour but the source's luminance. The rest work channel by channel.
Rgb blend(SceneBlend mode, Rgb b, Rgb s) {
    switch (mode) {
    case SceneBlend::Hue: return set_lum(set_sat(s, sat(b)), lum(b));
    case SceneBlend::Saturation: return set_lum(set_sat(b, sat(s)), lum(b));
    case SceneBlend::Color: return set_lum(s, lum(b));
    case SceneBlend::Luminosity: return set_lum(b, lum(s));
    default: return {separable(mode, b.r, s.r), separable(mode, b.g, s.g), separable(mode, b.b, s.b)};
    }
}

TEST(DrawNode, SixteenBlendModesOfTwoSquares) {
    const Rgb backdrop{0.8, 0.3, 0.1}, source{0.2, 0.6, 0.9};
    const double as = 0.6;
    // The cast relies on the sixteen modes having the values 0 to 15.
    for (int m = 0; m < 16; ++m) {
        auto mode = static_cast<SceneBlend>(m);
        auto top = with(rect_node(4, 0, 10, 10, float(source.r), float(source.g), float(source.b), float(as)),
                        [&](SceneNode& n) { n.blend = mode; });
        auto bottom = rect_node(0, 0, 8, 10, float(backdrop.r), float(backdrop.g), float(backdrop.b));
        PixelPicture p = render(scene_of({bottom, top}), 10, 10);
        Rgb mixed = blend(mode, backdrop, source);
        // With an opaque backdrop, the source's alpha weighs the blended colour against the
        // untouched backdrop. Multiply in red gives 0.4 × 0.8 + 0.6 × 0.16 = 0.416, or about 106.
        // x = 6 is in the overlap from 4 to 8, and x = 9 has the source alone.
        double expected[3] = {(1 - as) * backdrop.r + as * mixed.r, (1 - as) * backdrop.g + as * mixed.g,
                              (1 - as) * backdrop.b + as * mixed.b};
        Px got = pixel(p, 6, 5);
        EXPECT_EQ(got[3], 255);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], expected[c] * 255, 2.0) << "mode " << m << " channel " << c;
        // Where only the source lies, every mode composes source-over onto nothing.
        EXPECT_NEAR(pixel(p, 9, 5)[2], source.b * as * 255, 1.0) << m;
    }
}

}  // namespace
}  // namespace vector

namespace vector {
namespace {

TEST(DrawNode, HostileNumbersFinish) {
    constexpr double inf = INFINITY, nan = NAN, huge = 1e300;
    // The plain red fill comes before the operation under test, so each odd geometry goes through
    // filling as well as through that operation.
    auto shape = [](ShapeGeometry g, PaintOp op) {
        auto n = std::make_shared<SceneNode>();
        n->payload = ShapeNode{{test::solid_fill(1, 0, 0), std::move(op)}, std::move(g)};
        return NodeRef(n);
    };
    PaintOp::Stroke wide = test::solid_stroke(1e200);
    PaintOp::Stroke marked = test::solid_stroke(3);
    marked.end_marker = {MarkerKind::Circle, nan};
    marked.width_profile = std::vector<WidthPoint>{{0, inf}, {nan, 2}};
    PaintOp::Stroke dashed = test::solid_stroke(2);
    // Dashes this short would cut any visible outline into an astronomical number of pieces if
    // each were generated.
    dashed.dashes = {1e-300, 1e-300};
    dashed.dash_offset = inf;
    ScenePaint::Gradient g;
    g.radial = true;
    g.end = {nan, huge};
    g.transform = {nan, 0, 0, 1, 0, 0};
    PaintOp::Fill gradient_fill;
    gradient_fill.paint.value = g;
    std::vector<NodeRef> roots = {
        shape(EllipseShape{std::nullopt, {-huge, -huge}, {huge, huge}}, PaintOp{wide}),
        shape(EllipseShape{EllipseArc{nan, inf}, {0, 0}, {50, 50}}, PaintOp{marked}),
        shape(RectangleShape{{Corner{nan}, Corner{inf}, Corner{-1}, Corner{huge}}, {nan, 0}, {40, inf}}, PaintOp{dashed}),
        shape(PolygonShape{{10, 10}, huge, nan, inf, 0xFFFFFFFF}, PaintOp{marked}),
        shape(SpiralShape{{20, 20}, 1e12, nan, 0xFFFFFFFF, true}, PaintOp{wide}),
        shape(StarShape{{nan, nan}, inf, -inf, 0, 7}, PaintOp{gradient_fill}),
        test::path_node({PathElement::move_to({0, 0}), PathElement::cubic_to({1e200, -1e200}, {nan, 5}, {30, 30})},
                        {PaintOp{marked}, PaintOp{gradient_fill}}),
        with(test::rect_node(0, 0, 10, 10, 0, 1, 0), [](SceneNode& n) { n.transform = {huge, huge, huge, huge, 0, 0}; }),
        with(test::rect_node(0, 0, 10, 10, 0, 1, 0), [](SceneNode& n) { n.transform = {0, 0, 0, 0, 5, 5}; }),
        test::rect_node(30, 30, 40, 40, 0, 0, 1),
    };
    // The blue square is the last root, so it is reached only when each node before it has
    // finished, and it draws correctly only if they left the canvas usable.
    PixelPicture p = render(scene_of(roots), 64, 64);
    EXPECT_EQ(pixel(p, 35, 35)[2], 255) << "the well-formed node still draws";
}

}  // namespace
}  // namespace vector
