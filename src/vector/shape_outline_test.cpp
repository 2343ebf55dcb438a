/*
 * Checks the outline builders through shape_to_path and node_outline. Element lists are first
 * compared as strings of letters, which pins down the structure of each shape, and later tests
 * look at single coordinates where limits, handles or directions matter. Points are read by index,
 * so those checks depend on the order in which the builders emit elements: points[2] of a cubic is
 * its end. Exact comparison is used where the arithmetic gives exact results and a small tolerance
 * where sines, roots or κ come in.
 */
#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "geometry/arc.h"
#include "vector/shape_outline.h"

namespace vector {
namespace {

using geometry::ElementKind;
constexpr double kPi = std::numbers::pi;

// The kinds of a list as letters: M move, L line, Q quadratic, C cubic, Z close.
std::string kinds(const Path& path) {
    std::string out;
    // The enumerator's value indexes the letters, so the string has to follow the numbering of
    // ElementKind.
    for (const auto& e : path)
        out += "MLQCZ"[static_cast<int>(e.kind)];
    return out;
}

RectangleShape rect(double x0, double y0, double x1, double y1, double radius = 0,
                    CornerStyle style = CornerStyle::Round) {
    RectangleShape r;
    r.p0 = {x0, y0};
    r.p1 = {x1, y1};
    for (auto& c : r.corners)
        c = {radius, style};
    return r;
}

TEST(ShapeToPath, ElementListsOfEveryKind) {
    // The fields are set by position: centre, radius, rotation, corner radius, sides. Here 2 is
    // the corner radius and 5 the number of sides.
    PolygonShape rounded_pentagon{{0, 0}, 10, 0, 2, 5};
    SpiralShape spiral{{0, 0}, 10, 0.8, 3, true};
    // A sharp corner adds one line and a round one a line and a cubic, except that the first
    // corner's line is the opening move. A lone round top-right corner therefore gives M, L and C
    // for the first two corners, then two lines and the close.
    struct Case {
        const char* name;
        ShapeGeometry geometry;
        std::string kinds;
    } cases[] = {
        {"sharp rectangle", rect(0, 0, 10, 5), "MLLLZ"},
        {"round rectangle", rect(0, 0, 10, 5, 1), "MCLCLCLCZ"},
        {"chamfered rectangle", rect(0, 0, 10, 5, 1, CornerStyle::Chamfer), "MLLLLLLLZ"},
        {"one round corner", RectangleShape{{Corner{0}, Corner{2}, Corner{0}, Corner{0}}, {0, 0}, {10, 5}}, "MLCLLZ"},
        {"triangle from 0 sides", PolygonShape{{0, 0}, 10, 0, 0, 0}, "MLLZ"},
        {"triangle from 2 sides", PolygonShape{{0, 0}, 10, 0, 0, 2}, "MLLZ"},
        {"rounded pentagon", rounded_pentagon, "MCLCLCLCLCZ"},
        {"star", StarShape{{0, 0}, 10, 4, 0, 5}, "MLLLLLLLLLZ"},
        {"line", LineShape{{0, 0}, {5, 5}}, "ML"},
        {"open quarter arc", QuarterArcShape{{0, 0}, {10, 10}, 0, false}, "MC"},
        {"closed quarter arc", QuarterArcShape{{0, 0}, {10, 10}, 1, true}, "MCLZ"},
        {"spiral", spiral, "MCCC"},
        {"spiral of 0 turns", SpiralShape{{0, 0}, 10, 0.8, 0, false}, "MC"},
        {"small ellipse", EllipseShape{std::nullopt, {0, 0}, {10, 20}}, "MCCCC"},
        {"quarter pie", EllipseShape{EllipseArc{0, kPi / 2}, {0, 0}, {10, 20}}, "MLCZ"},
        {"arc of 2π is a full ellipse", EllipseShape{EllipseArc{0, 2 * kPi}, {0, 0}, {10, 20}}, "MCCCC"},
        {"arc of 1e-9 is a full ellipse", EllipseShape{EllipseArc{1, 1 + 1e-10}, {0, 0}, {10, 20}}, "MCCCC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kinds(shape_to_path(c.geometry)), c.kinds) << c.name;
}

TEST(ShapeToPath, RectangleRadiusIsLimitedToHalfTheShorterSide) {
    // Corners may be given in any order; only the top-left corner is rounded here.
    RectangleShape r{{Corner{50}, Corner{0}, Corner{0}, Corner{0}}, {100, 40}, {0, 0}};
    // The sides are 100 and 40, so the radius of 50 is cut to 20, and the path starts on the left
    // edge 20 below the corner.
    Path p = shape_to_path(r);
    ASSERT_EQ(kinds(p), "MCLLLZ");
    EXPECT_EQ(p[0].points[0], (Point{0, 20}));
    EXPECT_EQ(p[1].points[2], (Point{20, 0}));
    // Round corners put their handles κ·r towards the corner point.
    EXPECT_NEAR(p[1].points[0].y, 20 - kKappa * 20, 1e-12);
    // The first handle slides along the left edge, so its x is exactly 0.
    EXPECT_EQ(p[1].points[0].x, 0);
}

TEST(ShapeToPath, InvertedCornerIsConcaveAroundTheCorner) {
    RectangleShape r = rect(0, 0, 10, 10, 4, CornerStyle::InvertedRound);
    Path p = shape_to_path(r);
    const auto& cubic = p[1];  // top-left: from (0, 4) to (4, 0) around (0, 0)
    // The handle leaves (0, 4) horizontally, into the rectangle; an ordinary round corner would
    // send it up towards (0, 0).
    EXPECT_EQ(cubic.points[0], (Point{4 * kKappa, 4}));
    EXPECT_EQ(cubic.points[1], (Point{4, 4 * kKappa}));
    EXPECT_EQ(cubic.points[2], (Point{4, 0}));
}

TEST(ShapeToPath, PolygonAndStarVertices) {
    // 5000 sides are over the limit of 1000.
    Path big = shape_to_path(PolygonShape{{0, 0}, 10, 0, 0, 5000});
    EXPECT_EQ(big.size(), 1000u + 1);  // 1000 vertices and the close
    Path star = shape_to_path(StarShape{{50, 50}, 10, 4, 0, 5});
    EXPECT_NEAR(star[0].points[0].x, 50, 1e-12);
    EXPECT_NEAR(star[0].points[0].y, 40, 1e-12);  // straight above the centre
    // Element 1 is the first inner vertex, hence the inner radius of 4.
    EXPECT_NEAR(std::hypot(star[1].points[0].x - 50, star[1].points[0].y - 50), 4, 1e-12);
    // A rounded square's cuts are at the corner radius from each vertex, and its arcs are
    // circles of that radius.
    Path sq = shape_to_path(PolygonShape{{0, 0}, std::sqrt(2.0) * 10, kPi / 4, 2, 4});
    // The first vertex sits at -π/2 + π/4 at a distance of 10√2, which is (10, -10), so the sides
    // are 20 long. The cut of 2 is well below half a side and is not shortened.
    Point cut = sq[0].points[0], v{10, -10};
    EXPECT_NEAR(std::hypot(cut.x - v.x, cut.y - v.y), 2, 1e-9);
    EXPECT_NEAR(std::hypot(sq[1].points[0].x - cut.x, sq[1].points[0].y - cut.y), 2 * kKappa, 1e-9);
}

TEST(ShapeToPath, EllipseCurveCountsFollowTheArcRule) {
    for (double size : {10.0, 1000.0, 1e6}) {
        Path p = shape_to_path(EllipseShape{std::nullopt, {0, 0}, {size, size / 2}});
        // Repeats the tolerance rule of the ellipse builder and has to change with it. Sizes 10
        // and 1000 use the floor of 0.01, while 1e6 gives 1.
        double t = std::max(size * 1e-6, 0.01);
        size_t expected = static_cast<size_t>(geometry::arc_curve_count(size / 2, t, 2 * kPi));
        EXPECT_EQ(p.size(), expected + 1) << size;
        // The last curve must come back to the rightmost point, where the outline began.
        EXPECT_NEAR(p.back().points[2].x, size, 1e-9 * size);
    }
    // Infinite sizes take the largest tolerance: a bounded list.
    Path inf = shape_to_path(EllipseShape{std::nullopt, {0, 0}, {INFINITY, 1}});
    // One move and four curves.
    EXPECT_EQ(inf.size(), 5u);
}

TEST(ShapeToPath, SpiralDecayLimits) {
    struct Case {
        double decay;
        double used;
    } cases[] = {{2.0, 0.999}, {0.0, 0.05}, {NAN, 0.8}, {0.5, 0.5}};
    // Two quarter turns multiply the radius by the decay twice, so 0.5 ends at a radius of 25 and
    // NaN, replaced by 0.8, at 64.
    for (const auto& c : cases) {
        Path p = shape_to_path(SpiralShape{{0, 0}, 100, c.decay, 2, true});
        Point end = p.back().points[2];
        EXPECT_NEAR(std::hypot(end.x, end.y), 100 * c.used * c.used, 1e-9) << c.decay;
    }
    // Clockwise on screen (y down) turns from +x towards +y.
    Path cw = shape_to_path(SpiralShape{{0, 0}, 10, 0.5, 1, true});
    EXPECT_NEAR(cw[1].points[2].y, 5, 1e-12);
    Path ccw = shape_to_path(SpiralShape{{0, 0}, 10, 0.5, 1, false});
    EXPECT_NEAR(ccw[1].points[2].y, -5, 1e-12);
    EXPECT_EQ(shape_to_path(SpiralShape{{0, 0}, 10, 0.5, 5000, false}).size(), 1001u);
}

TEST(NodeOutline, OnlyPathsShapesAndPictures) {
    SceneNode node;
    node.payload = PictureNode{{}, 1, 2, 3, 4};
    auto pic = node_outline(node);
    ASSERT_TRUE(pic);
    EXPECT_EQ(kinds(pic->first), "MLLLZ");
    // EvenOdd is not the default, so the check below shows that the rule comes from the node.
    node.payload = PathNode{{PathElement::move_to({0, 0})}, {}, FillRule::EvenOdd};
    EXPECT_EQ(node_outline(node)->second, FillRule::EvenOdd);
    node.payload = ShapeNode{{}, LineShape{}};
    EXPECT_EQ(node_outline(node)->second, FillRule::NonZero);
    // The list needs elements of one type, so each payload is wrapped in the node's variant first.
    for (auto payload : {decltype(node.payload){FolderNode{}}, decltype(node.payload){GroupNode{}},
                         decltype(node.payload){TextNode{}}, decltype(node.payload){SymbolUseNode{}}}) {
        node.payload = payload;
        EXPECT_FALSE(node_outline(node));
    }
}

}  // namespace
}  // namespace vector
