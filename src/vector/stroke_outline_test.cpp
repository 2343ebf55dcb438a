/*
 * Measures stroke outlines as geometry and as pixels: signed areas and bounding boxes are held
 * against values worked out by hand, and rendered coverage against Cairo's own stroke of the same
 * path. The tests start from a plain stroke, change the fields under test and pass it to the
 * outline functions. The area helper doubles as a validity check, so some tests call it and drop
 * its result. The coverage helper sends both the source path and the finished outline through the
 * same Cairo path builder, which leaves the stroking itself as the only difference.
 */
#include <cmath>
#include <numbers>

#include <cairo.h>
#include <gtest/gtest.h>

#include "geometry/bounds.h"
#include "vector/shape_outline.h"
#include "vector/stroke_outline.h"
#include "vector/test_support.h"

namespace vector {
namespace {

using geometry::ElementKind;

// Signed area of an outline's polygons (holes count negative); checks that every polygon is
// closed and every point finite.
double outline_area(const Path& outline) {
    // Sums the shoelace formula over each polygon as its Close arrives. The sign is dropped only
    // from the total, so a hole wound against its outer ring is subtracted whichever way the ring
    // itself runs.
    double total = 0;
    std::vector<Point> pts;
    for (const auto& e : outline) {
        if (e.kind == ElementKind::Close) {
            for (size_t i = 0; i < pts.size(); ++i)
                total += geometry::cross(pts[i], pts[(i + 1) % pts.size()]) / 2;
            pts.clear();
            continue;
        }
        // A MoveTo may come only when no polygon is open, and anything else before the Close must
        // be a LineTo. A curve left in the outline would therefore fail here instead of being
        // measured by its first control point.
        EXPECT_TRUE(e.kind == ElementKind::MoveTo ? pts.empty() : e.kind == ElementKind::LineTo);
        EXPECT_TRUE(std::isfinite(e.points[0].x) && std::isfinite(e.points[0].y));
        pts.push_back(e.points[0]);
    }
    EXPECT_TRUE(pts.empty()) << "the outline ends closed";
    return std::fabs(total);
}

// Returns void because FAIL() expands to a plain return. That return leaves only this helper, so
// the calling test continues with the failure recorded.
void add_path(cairo_t* cr, const Path& path) {
    for (const auto& e : path) {
        const auto& p = e.points;
        switch (e.kind) {
        case ElementKind::MoveTo: cairo_move_to(cr, p[0].x, p[0].y); break;
        case ElementKind::LineTo: cairo_line_to(cr, p[0].x, p[0].y); break;
        case ElementKind::CubicTo: cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        case ElementKind::Close: cairo_close_path(cr); break;
        default: FAIL() << "no quadratics in these fixtures";
        }
    }
}

// Alpha coverage of the path stroked by Cairo (`native`) or of `outline` filled non-zero.
std::vector<uint8_t> coverage(const Path& path, const geometry::StrokeStyle* native, int size) {
    // The surface starts fully transparent and a new context paints opaque black, so in the A8
    // format each byte is the coverage of its pixel, 0 to 255.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, size, size);
    cairo_t* cr = cairo_create(s);
    add_path(cr, path);
    if (native) {
        cairo_set_line_width(cr, native->width);
        // The casts need the cap and join enums to number their values as Cairo does: butt, round,
        // square and miter, round, bevel, from 0.
        cairo_set_line_cap(cr, static_cast<cairo_line_cap_t>(native->cap));
        cairo_set_line_join(cr, static_cast<cairo_line_join_t>(native->join));
        cairo_set_miter_limit(cr, native->miter_limit);
        if (!native->dashes.empty())
            cairo_set_dash(cr, native->dashes.data(), static_cast<int>(native->dashes.size()), native->dash_offset);
        cairo_stroke(cr);
    } else {
        // Pieces of an outline may overlap, such as a join over two segments. With the winding
        // rule pieces wound the same way paint their union, whereas even-odd would punch holes
        // where two of them meet.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
    }
    cairo_surface_flush(s);
    std::vector<uint8_t> out;
    // Cairo may pad its rows, so the offset of a row uses the stride. The copy is packed to
    // exactly size × size bytes, which lets two results be compared index by index.
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            out.push_back(cairo_image_surface_get_data(s)[y * stride + x]);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return out;
}

TEST(StrokeStyle, DashesAndMiterLimit) {
    // An empty `used` means that the dashes are rejected and the stroke is solid. The failure
    // message prints the first dash, so a case needs at least one.
    struct Case {
        std::vector<double> dashes;
        double width;
        std::vector<double> used;
    } cases[] = {
        {{3, 4, 5}, 1, {3, 4, 5, 3, 4, 5}},
        {{3, 4}, 1, {3, 4}},
        {{0.0005, 0.0004}, 1, {}},      // the sum is not above 1 × 0.001: solid
        {{0.0006, 0.0005}, 1, {0.0006, 0.0005}},
        {{1e-7, 1e-7}, 0, {}},          // widths below 0.001 count as 0.001
        {{3, -1}, 1, {}},
        {{3, NAN}, 1, {}},
        {{0, 0}, 1, {}},
    };
    for (const auto& c : cases) {
        PaintOp::Stroke op = test::solid_stroke(c.width);
        op.dashes = c.dashes;
        EXPECT_EQ(stroke_style(op, {}).dashes, c.used) << c.dashes.size() << " " << c.dashes[0];
    }
    // NaN has its own case because it compares false with both limits, so an ordinary clamp to
    // 1..500 would let it through. The lower limit is expected for it.
    for (auto [given, used] : {std::pair{0.0, 1.0}, {1000.0, 500.0}, {NAN, 1.0}, {7.0, 7.0}}) {
        PaintOp::Stroke op = test::solid_stroke(1);
        op.miter_limit = given;
        EXPECT_EQ(stroke_style(op, {}).miter_limit, used);
    }
    PaintOp::Stroke negative = test::solid_stroke(-3);
    EXPECT_EQ(stroke_style(negative, {}).width, 0);
}

TEST(StrokeOutline, CentreOutlineMatchesTheRasterisersStroke) {
    Path zigzag{PathElement::move_to({20, 150}), PathElement::line_to({60, 40}), PathElement::line_to({100, 150}),
                PathElement::line_to({140, 60}), PathElement::cubic_to({180, 20}, {200, 190}, {150, 180})};
    Path closed = test::rect_path(40, 40, 160, 140);
    // Inserted before the fourth element, between (160, 140) and (40, 140), the point (100, 120)
    // notches that side. The closed path then has an inward corner as well as outward ones.
    closed.insert(closed.begin() + 3, PathElement::line_to({100, 120}));
    struct Case {
        const Path* path;
        StrokeCap cap;
        StrokeJoin join;
        std::vector<double> dashes;
        double offset;
    } cases[] = {
        {&zigzag, StrokeCap::Butt, StrokeJoin::Miter, {}, 0},
        {&zigzag, StrokeCap::Round, StrokeJoin::Round, {}, 0},
        {&zigzag, StrokeCap::Square, StrokeJoin::Bevel, {}, 0},
        {&zigzag, StrokeCap::Round, StrokeJoin::Miter, {30, 12}, 7},
        {&zigzag, StrokeCap::Square, StrokeJoin::Round, {25, 10, 5}, -40},
        {&closed, StrokeCap::Butt, StrokeJoin::Miter, {}, 0},
        {&closed, StrokeCap::Butt, StrokeJoin::Round, {40, 15}, 20},
    };
    // The dashed cases cover awkward starts. The list 25, 10, 5 is used twice over and so repeats
    // after 80, and an offset of -40 starts half a period in, inside a gap. On the closed path an
    // offset of 20 starts midway through a dash of 40.
    for (const auto& c : cases) {
        PaintOp::Stroke op = test::solid_stroke(12);
        op.cap = c.cap;
        op.join = c.join;
        op.dashes = c.dashes;
        op.dash_offset = c.offset;
        Path outline = stroke_outline(*c.path, FillRule::NonZero, op);
        // Called only for its checks that polygons are closed and points finite.
        outline_area(outline);
        geometry::StrokeStyle native = stroke_style(op, *c.path);
        auto expected = coverage(*c.path, &native, 220);
        auto got = coverage(outline, nullptr, 220);
        size_t stroke_pixels = 0, differing = 0;
        for (size_t i = 0; i < expected.size(); ++i) {
            // Counts pixels touched by either picture, so stroke missing from one side still
            // enlarges the base of the percentage.
            stroke_pixels += expected[i] > 0 || got[i] > 0;
            // A quarter of full coverage is allowed per pixel, since the two ways of drawing may
            // round antialiased edges differently.
            differing += std::abs(int(expected[i]) - int(got[i])) > 64;
        }
        // Without this, two blank pictures would pass, with 0 differing pixels out of 0.
        EXPECT_GT(stroke_pixels, 1000u);
        EXPECT_LE(differing, stroke_pixels / 100) << "cap " << int(c.cap) << " join " << int(c.join)
                                                   << " dashes " << c.dashes.size();
    }
}

// With a width of 10 the outside band has area 120 × 80 - 6000 = 3600 and the inside band 6000 -
// 80 × 40 = 2800. The outside figure relies on sharp corners: round ones would lose about 86, well
// over the 1% tolerance of 36.
TEST(StrokeOutline, InsideAndOutsideBandsOfAClosedRectangle) {
    Path rect = test::rect_path(0, 0, 100, 60);
    const double w = 10;
    struct Case {
        StrokeAlign align;
        double area;
        geometry::Rect box;
    } cases[] = {
        {StrokeAlign::Outside, (100 + 2 * w) * (60 + 2 * w) - 100 * 60, {-w, -w, 100 + w, 60 + w}},
        {StrokeAlign::Inside, 100 * 60 - (100 - 2 * w) * (60 - 2 * w), {0, 0, 100, 60}},
    };
    for (const auto& c : cases) {
        PaintOp::Stroke op = test::solid_stroke(w);
        op.align = c.align;
        Path outline = stroke_outline(rect, FillRule::EvenOdd, op);
        EXPECT_NEAR(outline_area(outline), c.area, c.area * 0.01) << int(c.align);
        auto box = geometry::bounding_box(outline);
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->x0, c.box.x0, 0.01);
        EXPECT_NEAR(box->y1, c.box.y1, 0.01);
    }
    // A wide aligned stroke along a dense outline overlaps itself everywhere; resolving that would
    // take minutes, so the body of twice the width is handed on for the drawing to cut.
    Path star = shape_to_path(StarShape{{0, 0}, 1000, 900, 0, 1000});
    PaintOp::Stroke wide = test::solid_stroke(500);
    wide.align = StrokeAlign::Inside;
    // A bare Path has no way to say that a cut is still to be made, so this function gives nothing
    // here, while stroke_band returns the uncut body together with the flag.
    EXPECT_TRUE(stroke_outline(star, FillRule::NonZero, wide).empty());
    StrokeBand band = stroke_band(star, FillRule::NonZero, wide);
    EXPECT_TRUE(band.cut_to_shape);
    EXPECT_FALSE(band.outline.empty());
    // On an open path the alignment does not apply: a centre stroke of the same width.
    Path open{PathElement::move_to({0, 0}), PathElement::line_to({100, 0})};
    PaintOp::Stroke inside = test::solid_stroke(w);
    inside.align = StrokeAlign::Inside;
    EXPECT_NEAR(outline_area(stroke_outline(open, FillRule::NonZero, inside)), 100 * w, 0.5);
}

TEST(StrokeOutline, WidthProfileWidensAlongTheLength) {
    Path line{PathElement::move_to({0, 0}), PathElement::line_to({100, 0})};
    PaintOp::Stroke op = test::solid_stroke(2);
    op.cap = StrokeCap::Round;  // ignored: profiled ends are cut square
    // The points are out of order and one position is NaN. The expected shape needs them sorted by
    // position and the NaN point dropped, so that its factor 9 has no effect.
    op.width_profile = std::vector<WidthPoint>{{1, 3}, {NAN, 9}, {0, 1}};
    Path outline = stroke_outline(line, FillRule::NonZero, op);
    // From width 2 to width 6: a trapezoid of area 100 × (2 + 6) / 2.
    EXPECT_NEAR(outline_area(outline), 400, 0.5);
    auto box = geometry::bounding_box(outline);
    EXPECT_NEAR(box->x0, 0, 1e-6);
    // A round cap at this end would reach x = 103, so the box also shows that the cap was ignored.
    EXPECT_NEAR(box->x1, 100, 1e-6);
    EXPECT_NEAR(box->y1, 3, 1e-6);
    // A factor so large that the band's points overflow leaves the band out rather than giving
    // points that are not finite.
    PaintOp::Stroke huge = op;
    // 10 × 1e308 is beyond the largest double and becomes infinite. The finiteness check inside
    // outline_area is the whole assertion here.
    huge.width = 10;
    huge.width_profile = std::vector<WidthPoint>{{0, 1}, {1, 1e308}};
    outline_area(stroke_outline(line, FillRule::NonZero, huge));
    // Factors all 1 within 1e-9 leave the stroke unprofiled (round caps show).
    op.width_profile = std::vector<WidthPoint>{{0, 1}, {1, 1 + 1e-10}};
    // The body has area 100 × 2 and the two half-circle caps of radius 1 add π. The tolerance
    // leaves room for arcs made of straight pieces.
    EXPECT_NEAR(outline_area(stroke_outline(line, FillRule::NonZero, op)), 200 + std::numbers::pi, 0.05);
}

TEST(StrokeOutline, MarkersPointAwayFromThePath) {
    Path line{PathElement::move_to({0, 0}), PathElement::line_to({100, 0})};
    struct Case {
        double width;
        double length;
        double base;
    } cases[] = {{2, 6, 6}, {0.2, 1.5, 1.5}};
    // At size 1 the arrow is three times the stroke width long, 6 for a width of 2. A width of 0.2
    // would give 0.6 by that rule, but 1.5 is expected, so thin strokes keep a minimum marker
    // size.
    for (const auto& c : cases) {
        Path arrow = place_marker({100, 0}, {1, 0}, 1, MarkerKind::TriangleArrow, c.width);
        auto box = geometry::bounding_box(arrow);
        EXPECT_NEAR(box->width(), c.length, 1e-12);
        EXPECT_NEAR(box->height(), c.base, 1e-12);
        // The marker starts at its attachment point and extends beyond the end of the line.
        EXPECT_NEAR(box->x1, 100 + c.length, 1e-12);
    }
    PaintOp::Stroke op = test::solid_stroke(2);
    op.start_marker = {MarkerKind::Square, 1};
    op.end_marker = {MarkerKind::Circle, 2};
    auto box = geometry::bounding_box(stroke_outline(line, FillRule::NonZero, op));
    // The start square reaches 0.8 L = 4.8 back; the end circle 0.8 L = 9.6 on.
    EXPECT_NEAR(box->x0, -4.8, 0.01);
    EXPECT_NEAR(box->x1, 109.6, 0.01);
    // The circle sets the height: it is 9.6 across, so its radius is 4.8.
    EXPECT_NEAR(box->y1, 4.8, 0.01);
    // Body and markers all wind one way, so the non-zero fill paints their union.
    Path marked = stroke_outline(line, FillRule::NonZero, op);
    std::vector<Point> pts;
    for (const auto& e : marked) {
        if (e.kind != ElementKind::Close) {
            pts.push_back(e.points[0]);
            continue;
        }
        // The sign is kept for each polygon, unlike in outline_area, because opposite windings
        // would cancel where body and marker overlap. Only the sign matters, so the halving is
        // left out.
        double area = 0;
        for (size_t i = 0; i < pts.size(); ++i)
            area += geometry::cross(pts[i], pts[(i + 1) % pts.size()]);
        EXPECT_GT(area, 0);
        pts.clear();
    }
    // Closed subpaths get no markers.
    EXPECT_NEAR(geometry::bounding_box(stroke_outline(test::rect_path(0, 0, 10, 10), FillRule::NonZero, op))->x0,
                -1, 0.01);
}

TEST(StrokeOutline, UnusableInputGivesNothing) {
    Path line{PathElement::move_to({0, 0}), PathElement::line_to({100, 0})};
    // The casts give the braced list a single element type, as INFINITY and NAN are float
    // constants.
    for (double w : {0.0, -1.0, double(INFINITY), double(NAN)})
        EXPECT_TRUE(stroke_outline(line, FillRule::NonZero, test::solid_stroke(w)).empty());
    EXPECT_TRUE(stroke_outline({}, FillRule::NonZero, test::solid_stroke(1)).empty());
    // 1e9 + 1 is exactly representable as a double, so this point really lies just past the limit.
    Path far{PathElement::move_to({0, 0}), PathElement::line_to({1e9 + 1, 0})};
    Path nan{PathElement::move_to({0, 0}), PathElement::line_to({NAN, 0})};
    EXPECT_TRUE(stroke_outline(far, FillRule::NonZero, test::solid_stroke(1)).empty());
    EXPECT_TRUE(stroke_outline(nan, FillRule::NonZero, test::solid_stroke(1)).empty());
    // At the limits the outline is still made, with finite points.
    Path edge{PathElement::move_to({-1e9, -1e9}), PathElement::line_to({1e9, 1e9})};
    PaintOp::Stroke huge = test::solid_stroke(1e12);
    huge.end_marker = {MarkerKind::OpenArrow, 20};
    // An empty outline would measure 0, so a positive area shows that one was made, and the helper
    // checks that its points are finite.
    EXPECT_GT(outline_area(stroke_outline(edge, FillRule::NonZero, huge)), 0);
}

}  // namespace
}  // namespace vector
