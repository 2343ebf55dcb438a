/*
 * Lays out a fixed three-paragraph title in two columns around a circle and compares the resulting
 * glyph positions with a pinned text file. title() and frame() build the input, layout_text turns
 * it into lines, and draw() and positions() both read that one result. The text comparison decides
 * the test; the PNG is there to be looked at, and its pixels are not compared. Lines, columns and
 * glyph positions are pinned to two decimals, so a change in fonts or hyphenation that moves a
 * glyph by a visible hundredth fails the test.
 */
#include <cairo.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "text/fonts/test_fonts.h"
#include "text/layout/layout.h"

namespace text::layout {
namespace {

using geometry::PathElement;
using model::TextRun;
using model::TextStyle;

// A two-column title with everything at once: drop cap, justification, hyphenation, a tab with
// a leader, an exclusion and Latin mixed with Arabic.
std::vector<TextRun> title() {
    TextStyle body{.family = "DejaVu Serif", .locale = "en", .size = 13};
    TextStyle arabic{.family = "Noto Sans Arabic", .size = 13};
    TextRun first;
    first.style.align = model::kJustifyLastLeft;
    first.style.auto_hyphenate = 1;
    first.style.hyphenate_capitalized = 1;
    first.style.line_height_mode = 1;
    first.style.line_height = 17;
    first.style.drop_cap = 1;
    first.style.drop_cap_lines = 3;
    first.style.drop_cap_chars = 1;
    first.style.space_after = 8;
    first.style.widow_lines = 2;
    // The three push_text calls alternate between two styles, so the paragraph gets three spans.
    // The spaces around the Arabic belong to the Latin text.
    first.push_text(
        "Typography in motion pictures demands extraordinary attention: characters, "
        "hyphenation, justification and international text like ",
        body);
    first.push_text(
        "\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9 \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7",
        arabic);
    first.push_text(
        " must flow around obstacles, through columns and across languages without "
        "embarrassing rivers, widows or orphans appearing anywhere.",
        body);
    TextRun tabs;
    tabs.style.line_height_mode = 1;
    tabs.style.line_height = 17;
    // Leader, alignment and position, in that order. The alignment here is a character instead of
    // a named constant such as kTabCentre.
    tabs.style.tabs = {{'.', '.', 250}};
    tabs.push_text("Running time\t1:42.50", body);
    TextRun underlined;
    underlined.style.line_height_mode = 1;
    underlined.style.line_height = 17;
    // Differs from body only in the underline. That is enough to give "care" its own span, since
    // push_text merges neighbouring text only when the styles are equal.
    TextStyle line = body;
    line.underline = 1;
    underlined.push_text("Directed with ", body);
    underlined.push_text("care", line);
    return {first, tabs, underlined};
}

model::TextFrame frame() {
    geometry::Path circle;
    // k is the usual handle length for drawing a quarter circle as one cubic, here about 24.9. The
    // circle covers x 95 to 185 and y 75 to 165, wholly within the left column, so only lines
    // there have to make way.
    double cx = 140, cy = 120, r = 45, k = 0.5523 * r;
    circle = {PathElement::move_to({cx + r, cy}),
              PathElement::cubic_to({cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}),
              PathElement::cubic_to({cx - k, cy + r}, {cx - r, cy + k}, {cx - r, cy}),
              PathElement::cubic_to({cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}),
              PathElement::cubic_to({cx + k, cy - r}, {cx + r, cy - k}, {cx + r, cy}),
              PathElement::close()};
    return model::TextFrame{
        .shape = model::FrameRect{10, 10, 590, 200}, .exclusions = {circle}, .column_gap = 20, .columns = 2};
}

// Returns void because ASSERT_EQ needs that. A failure in here ends draw() alone, and the calling
// test goes on to compare positions.
void draw(const TextLayout& layout, const model::TextFrame& f, const std::string& png) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 340);
    cairo_t* cr = cairo_create(surface);
    // A new ARGB32 surface is fully transparent, so it is painted white before anything else.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.9);
    // Handles just the element kinds that the circle from frame() needs. Close can be passed over
    // because cairo_fill closes open subpaths itself; an exclusion with straight edges would need
    // a LineTo case as well.
    for (const auto& path : f.exclusions) {
        for (const auto& e : path) {
            if (e.kind == geometry::ElementKind::MoveTo)
                cairo_move_to(cr, e.points[0].x, e.points[0].y);
            else if (e.kind == geometry::ElementKind::CubicTo)
                cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
        }
        cairo_fill(cr);
    }
    // Everything from here on is black: the colours stored in runs and decorations are not used.
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const auto& line : layout.lines) {
        for (const auto& run : line.glyph_runs) {
            // Turns font units into pixels. With 1000 units per em and size 13, s is 0.013, and a
            // point 700 units up lies 9.1 pixels above the baseline.
            double s = run.size / run.font->units_per_em;
            double shear = run.font->skew ? std::tan(*run.font->skew * M_PI / 180) : 0;
            for (const auto& g : run.glyphs) {
                if (g.glyph == 0xFFFFFFFF)
                    continue;
                fonts::OutlinePen pen;
                // The vertical scale is negative because font outlines have y pointing up while
                // cairo's y points down. The shear term leans the glyph by the skew angle, given
                // in degrees, and g.x and g.y put its origin on the baseline.
                pen.transform = geometry::Affine{s * run.horizontal_scale, 0, s * shear, -s, g.x, g.y};
                run.font->face->draw_outline(g.glyph, pen);
                for (const auto& e : pen.elements) {
                    const auto& p = e.points;
                    switch (e.kind) {
                        case geometry::ElementKind::MoveTo:
                            cairo_move_to(cr, p[0].x, p[0].y);
                            break;
                        case geometry::ElementKind::LineTo:
                            cairo_line_to(cr, p[0].x, p[0].y);
                            break;
                        // Cairo has no quadratic curve, so it is raised to the equal cubic: each
                        // control point lies two thirds of the way from an end point to the
                        // quadratic's control. From 0 to 6 with control 3, the cubic controls are
                        // 2 and 4. The start is not part of the element, so it is read from
                        // cairo's current point.
                        case geometry::ElementKind::QuadTo: {
                            double x0, y0;
                            cairo_get_current_point(cr, &x0, &y0);
                            cairo_curve_to(cr, x0 + 2.0 / 3 * (p[0].x - x0), y0 + 2.0 / 3 * (p[0].y - y0),
                                           p[1].x + 2.0 / 3 * (p[0].x - p[1].x),
                                           p[1].y + 2.0 / 3 * (p[0].y - p[1].y), p[1].x, p[1].y);
                            break;
                        }
                        case geometry::ElementKind::CubicTo:
                            cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
                            break;
                        case geometry::ElementKind::Close:
                            cairo_close_path(cr);
                            break;
                    }
                }
                // Filled once per glyph: all contours of a glyph must share one path for its holes
                // to stay open, while neighbouring glyphs must not affect each other's winding.
                cairo_fill(cr);
            }
        }
        for (const auto& d : line.decorations) {
            // d.y is the middle of the bar, so half the thickness is taken off to get the top
            // edge: y 50 and thickness 2 cover 49 to 51.
            cairo_rectangle(cr, d.x0, d.y - d.thickness / 2, d.x1 - d.x0, d.thickness);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// Writes one line of text per laid line and one per glyph, as glyph, cluster, x and y. Fixed
// notation with two decimals hides smaller rounding differences. Carets and decorations are left
// out, so a moved underline shows up in the PNG alone.
std::string positions(const TextLayout& layout) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    for (const auto& line : layout.lines) {
        out << "line " << line.paragraph << " " << line.start << " " << line.content_end << " col "
            << line.column << " base " << line.baseline << (line.hyphenated ? " hyphen" : "") << "\n";
        for (const auto& run : line.glyph_runs)
            for (const auto& g : run.glyphs)
                out << "  " << g.glyph << " " << g.cluster << " " << g.x << " " << g.y << "\n";
    }
    return out.str();
}

TEST(Title, DrawnFromOutlinesWithPinnedPositions) {
    auto& ctx = fonts::testing::test_context(ZVP_TEST_OUTPUT);
    auto runs = title();
    auto f = frame();
    TextLayout layout = layout_text(runs, f, ctx, model::default_hyphenation_context(), {});
    // Stops here if text was left over, since the positions of a cut-off title would not be worth
    // comparing.
    ASSERT_EQ(layout.overflowed, 0u);
    draw(layout, f, std::string(ZVP_TEST_OUTPUT) + "/title.png");

    // Makes sure the title still exercises hyphenation, the second column and right-to-left runs,
    // so that new pinned positions cannot quietly lose one of them.
    bool hyphenated = false, second_column = false, arabic = false;
    for (const auto& line : layout.lines) {
        hyphenated = hyphenated || line.hyphenated;
        second_column = second_column || line.column == 1;
        for (const auto& run : line.glyph_runs)
            arabic = arabic || run.rtl;
    }
    EXPECT_TRUE(hyphenated && second_column && arabic);

    std::string got = positions(layout);
    // Written before the comparison, so the new positions are on disk when it fails. The temporary
    // stream is closed at the end of this statement.
    std::ofstream(std::string(ZVP_TEST_OUTPUT) + "/title-positions.txt") << got;
    std::ifstream pinned(ZVP_TESTDATA "/title-positions.txt");
    ASSERT_TRUE(pinned) << "missing pinned positions";
    std::string want((std::istreambuf_iterator<char>(pinned)), {});
    EXPECT_EQ(got, want) << "compare " ZVP_TEST_OUTPUT
                            "/title.png and title-positions.txt with the pinned ones";
}

}  // namespace
}  // namespace text::layout
