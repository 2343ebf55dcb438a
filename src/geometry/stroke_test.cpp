#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geometry/stroke.h"

namespace geometry {
namespace {

// Sum of the signed areas of the closed polygons of an outline; every polygon must be closed.
double polygon_area_sum(const Path& outline, int* polygons = nullptr) {
    double total = 0;
    std::vector<Point> pts;
    int count = 0;
    for (const auto& e : outline) {
        if (e.kind == ElementKind::MoveTo || e.kind == ElementKind::LineTo) {
            pts.push_back(e.points[0]);
            EXPECT_TRUE(std::isfinite(e.points[0].x) && std::isfinite(e.points[0].y));
        } else {
            EXPECT_EQ(e.kind, ElementKind::Close);
            double a = 0;
            for (size_t i = 0; i < pts.size(); ++i)
                a += cross(pts[i], pts[(i + 1) % pts.size()]);
            EXPECT_GT(a, 0) << "every polygon turns the same way";
            total += a / 2;
            pts.clear();
            ++count;
        }
    }
    EXPECT_TRUE(pts.empty()) << "the last polygon is closed";
    if (polygons)
        *polygons = count;
    return total;
}

Path line(Point a, Point b) { return {PathElement::move_to(a), PathElement::line_to(b)}; }

TEST(StrokeExpand, CapsOfAStraightLine) {
    struct Case {
        LineCap cap;
        double area;
    } cases[] = {
        {LineCap::Butt, 100 * 4},
        {LineCap::Square, 100 * 4 + 2 * 2 * 4},
        {LineCap::Round, 100 * 4 + std::numbers::pi * 4},  // two half discs overlap nothing
    };
    for (const auto& c : cases) {
        StrokeStyle style{.width = 4, .cap = c.cap};
        EXPECT_NEAR(polygon_area_sum(stroke_expand(line({0, 0}, {100, 0}), style, 0.001)), c.area, 0.01)
            << int(c.cap);
    }
}

TEST(StrokeExpand, JoinsOfARightAngle) {
    Path corner{PathElement::move_to({0, 0}), PathElement::line_to({10, 0}), PathElement::line_to({10, 10})};
    double bands = 2 * 10 * 2;
    struct Case {
        LineJoin join;
        double miter_limit;
        double extra;
    } cases[] = {
        {LineJoin::Bevel, 4, 0.5},
        {LineJoin::Miter, 4, 1},         // a square of the half width
        {LineJoin::Miter, 1.4, 0.5},     // √2 is above the limit: bevelled
        {LineJoin::Round, 4, std::numbers::pi / 4},
    };
    for (const auto& c : cases) {
        StrokeStyle style{.width = 2, .join = c.join, .miter_limit = c.miter_limit};
        EXPECT_NEAR(polygon_area_sum(stroke_expand(corner, style, 0.0001)), bands + c.extra, 0.01) << int(c.join);
    }
}

TEST(StrokeExpand, DashesWithOffsetModuloPattern) {
    StrokeStyle style{.width = 2, .dashes = {10, 5}, .dash_offset = 15 * 3 + 12};
    int polygons = 0;
    // Offset 12 into (10 on, 5 off): 3 off, then on 10, off 5 ... over 40 units: on at 3..13, 18..28, 33..40.
    double area = polygon_area_sum(stroke_expand(line({0, 0}, {40, 0}), style, 0.01), &polygons);
    EXPECT_EQ(polygons, 3);
    EXPECT_NEAR(area, (10 + 10 + 7) * 2, 1e-9);
    style.dash_offset = -3;  // same as 12
    EXPECT_NEAR(polygon_area_sum(stroke_expand(line({0, 0}, {40, 0}), style, 0.01)), area, 1e-9);
}

TEST(StrokeExpand, ClosedDashedLoopJoinsItsEnds) {
    Path square{PathElement::move_to({0, 0}), PathElement::line_to({10, 0}), PathElement::line_to({10, 10}),
                PathElement::line_to({0, 10}), PathElement::close()};
    // 40 around: on 0..15, off 15..25, on 25..40 joins the first dash across the start corner.
    StrokeStyle style{.width = 1, .join = LineJoin::Bevel, .dashes = {15, 10}};
    auto out = stroke_expand(square, style, 0.01);
    int polygons = 0;
    polygon_area_sum(out, &polygons);
    // Bands of four edge pieces; joins at (10, 0), (0, 10) and across the start corner (0, 0); butt
    // caps draw nothing.
    EXPECT_EQ(polygons, 7);
}

TEST(StrokeExpand, DegenerateAndHostileInput) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    StrokeStyle round{.width = 2, .cap = LineCap::Round};
    EXPECT_NEAR(polygon_area_sum(stroke_expand(line({5, 5}, {5, 5}), round, 0.001)), std::numbers::pi, 0.01);
    StrokeStyle butt{.width = 2};
    EXPECT_TRUE(stroke_expand(line({5, 5}, {5, 5}), butt, 0.01).empty());
    for (double w : {0.0, -1.0, inf, std::nan("")}) {
        StrokeStyle s{.width = w};
        EXPECT_TRUE(stroke_expand(line({0, 0}, {1, 0}), s, 0.01).empty());
    }
    Path wild{PathElement::move_to({0, 0}), PathElement::line_to({inf, 1}), PathElement::line_to({std::nan(""), 2}),
              PathElement::line_to({1e300, -1e300}), PathElement::line_to({3, 3})};
    polygon_area_sum(stroke_expand(wild, StrokeStyle{.width = 1e200, .join = LineJoin::Round}, 0.01));
    // A pattern too fine to see over a long line is stroked solid instead of cut a billion times.
    StrokeStyle fine{.width = 1, .dashes = {1e-6, 1e-6}};
    int polygons = 0;
    polygon_area_sum(stroke_expand(line({0, 0}, {1e6, 0}), fine, 0.01), &polygons);
    EXPECT_EQ(polygons, 1);
}

}  // namespace
}  // namespace geometry
