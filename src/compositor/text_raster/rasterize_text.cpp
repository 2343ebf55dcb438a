/*
 * Lays out text, gathers the outlines of the revealed glyphs into one path, and paints background,
 * outline and fill into a linear frame. The text is split at line feeds, and each piece becomes
 * one paragraph whose index leads back to its character count. Layout sees the full text and
 * hiding happens per glyph afterwards, so a reveal does not reflow the lines. The path stays in
 * layer units until its bounds are known; these fix the capped scale, the frame size and the
 * origin, and then the path is mapped to pixels.
 */
#include "compositor/text_raster/rasterize_text.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include <cairo.h>

#include "compositor/frame/shared_frame.h"
#include "compositor/mask/rasterise.h"
#include "compositor/shapes/rasterize_shapes.h"
#include "text/layout/layout.h"

namespace compositor::text_raster {
namespace {

namespace tm = text::model;
using mask::PathElement;

constexpr std::uint64_t kMaxSide = 16'384;

// One paragraph of the source text. The running start lets a glyph's place inside its paragraph be
// compared with a visible count that spans the whole text.
struct Line {
    std::string text;
    std::uint64_t start = 0;  // characters of the earlier lines, line feeds not counted
};

// UTF-8 bytes of the form 10xxxxxx continue a character; counting the other bytes therefore counts
// code points.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Turns a byte offset into a character count. In the three bytes C3 A9 61 ("éa") offset 2 gives 1,
// because A9 is a continuation. An offset past the end counts the whole string.
std::uint64_t scalars_before(std::string_view s, std::uint64_t byte) {
    std::uint64_t n = 0;
    for (std::uint64_t i = 0; i < std::min<std::uint64_t>(byte, s.size()); ++i) n += is_continuation(s[i]) ? 0 : 1;
    return n;
}

// Starts with one line, so empty text still yields a paragraph, and a final line feed yields an
// empty last one. For "ab\ncd" the starts are 0 and 2, as the feed is not counted.
std::vector<Line> split_lines(const std::string& text) {
    std::vector<Line> lines(1);
    std::uint64_t count = 0;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back({{}, count});
            continue;
        }
        lines.back().text.push_back(c);
        if (!is_continuation(static_cast<unsigned char>(c))) ++count;
    }
    return lines;
}

tm::TextRun run_of(const model::TextSpec& spec, const Line& line) {
    tm::TextRun run;
    run.text = line.text;
    tm::TextStyle style;
    style.family = spec.family;
    style.weight = spec.weight;
    style.width = 100;
    style.slant = spec.italic ? 1 : 0;
    style.size = spec.size;
    style.tracking = spec.tracking;
    // One style span covers the paragraph; its length is in bytes, not characters.
    run.spans.push_back({std::move(style), line.text.size()});
    tm::ParagraphStyle& p = run.style;
    if (spec.has_leading) {
        p.line_height_mode = 1;
        p.line_height = spec.leading;
    } else {
        p.line_height_mode = 0;
        p.line_height = 1.2f;
    }
    p.auto_hyphenate = spec.has_box_width ? 1 : 0;
    p.hyphenate_capitalized = 1;
    p.first_fit = spec.has_box_width ? 0 : 1;
    const std::uint8_t left = tm::kAlignLeft;
    // Layout aligns only inside a box. Without one the run stays left-aligned and rasterize_text
    // shifts the lines itself, so passing the alignment here as well would apply it twice. Values
    // above 2 are held at 2.
    p.align = spec.has_box_width ? static_cast<std::uint8_t>(left + std::min<std::uint8_t>(spec.align, 2)) : left;
    return run;
}

// Appends a glyph outline (font-unit pen already mapped to layer units), quadratics as cubics.
void append(mask::Path& out, const geometry::Path& elements) {
    // The pen position is tracked because a quadratic needs its start point, which the element
    // does not carry.
    std::array<double, 2> current{0, 0};
    for (const geometry::PathElement& e : elements) {
        const auto& p = e.points;
        switch (e.kind) {
            case geometry::ElementKind::MoveTo:
                current = {p[0].x, p[0].y};
                out.push_back({PathElement::Kind::Move, {current}});
                break;
            case geometry::ElementKind::LineTo:
                current = {p[0].x, p[0].y};
                out.push_back({PathElement::Kind::Line, {current}});
                break;
            case geometry::ElementKind::QuadTo: {
                // Each cubic control lies two thirds of the way from an end to the quadratic's
                // control: ends 0 and 6 with control 3 give 2 and 4. The old position must be read
                // before current moves to the new end.
                const std::array<double, 2> c1{current[0] + 2.0 / 3 * (p[0].x - current[0]), current[1] + 2.0 / 3 * (p[0].y - current[1])};
                const std::array<double, 2> c2{p[1].x + 2.0 / 3 * (p[0].x - p[1].x), p[1].y + 2.0 / 3 * (p[0].y - p[1].y)};
                current = {p[1].x, p[1].y};
                out.push_back({PathElement::Kind::Cubic, {c1, c2, current}});
                break;
            }
            case geometry::ElementKind::CubicTo:
                current = {p[2].x, p[2].y};
                out.push_back({PathElement::Kind::Cubic, {{{p[0].x, p[0].y}, {p[1].x, p[1].y}, current}}});
                break;
            case geometry::ElementKind::Close: out.push_back({PathElement::Kind::Close, {}}); break;
        }
    }
}

// Starts inside out, so the first point sets all four sides, and a box that got no point still has
// x0 > x1. The initialisers read x0, so it must stay declared first.
struct Box {
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    void add(const std::array<double, 2>& p) {
        x0 = std::min(x0, p[0]);
        y0 = std::min(y0, p[1]);
        x1 = std::max(x1, p[0]);
        y1 = std::max(y1, p[1]);
    }
};

// Coverage of the path stroked with round joins and caps, in opaque white: alpha / 255.
std::vector<float> stroke_coverage(const mask::Path& path, std::uint64_t w, std::uint64_t h, double width) {
    // If cairo cannot make the surface, this zero coverage is returned and the outline is left out
    // while the rest of the text is still painted.
    std::vector<float> out(w * h, 0.0f);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return out;
    }
    cairo_t* cr = cairo_create(surface);
    for (const PathElement& e : path) {
        const auto& p = e.points;
        switch (e.kind) {
            case PathElement::Kind::Move: cairo_move_to(cr, p[0][0], p[0][1]); break;
            case PathElement::Kind::Line: cairo_line_to(cr, p[0][0], p[0][1]); break;
            case PathElement::Kind::Cubic: cairo_curve_to(cr, p[0][0], p[0][1], p[1][0], p[1][1], p[2][0], p[2][1]); break;
            case PathElement::Kind::Close: cairo_close_path(cr); break;
        }
    }
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_miter_limit(cr, 4);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_stroke(cr);
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are stepped by cairo's stride, which may be wider than w · 4. ARGB32 is a native-endian
    // word, which puts alpha in byte 3 on little-endian machines.
    for (std::uint64_t y = 0; y < h; ++y)
        for (std::uint64_t x = 0; x < w; ++x) out[y * w + x] = static_cast<float>(data[y * stride + x * 4 + 3]) / 255.0f;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return out;
}

// Source-over with coverage q, where c is taken as premultiplied. White at q = 0.5 over
// half-opaque black (0, 0, 0, 0.5) gives colour 0.5 and alpha 0.5 · 0.5 + 0.5 = 0.75. Zero or NaN
// coverage leaves the pixel alone.
void paint(raster_core::frame::LinearFrame& f, std::uint64_t i, float q, const model::Colour& c) {
    if (!(q > 0)) return;
    float* p = f.pixels.data() + i * 4;
    const float keep = 1.0f - q * c[3];
    for (int k = 0; k < 4; ++k) p[k] = p[k] * keep + q * c[k];
}

}  // namespace

std::unique_ptr<cpu::FontCollection> load_text_fonts() {
    return std::make_unique<TextFonts>(text::fonts::load_system_font_collection());
}

std::optional<cache::PlacedFrame> rasterize_text(const model::TextSpec& spec, double raster_scale,
                                                 text::fonts::FontContext& fonts) {
    const std::vector<Line> lines = split_lines(spec.text);
    std::vector<tm::TextRun> runs;
    runs.reserve(lines.size());
    // Runs are pushed in the order of lines, so a laid line's paragraph number can index lines
    // later.
    for (const Line& line : lines) runs.push_back(run_of(spec, line));
    tm::TextFrame frame;
    if (spec.has_box_width) {
        // A width below one unit is raised to 1; the great height leaves room for wrapped lines.
        // Without a box the great width takes that role, so in practice lines break at line feeds.
        frame.shape = tm::FrameRect{0, 0, std::max(spec.box_width, 1.0), 1'000'000};
    } else {
        frame.shape = tm::FrameRect{0, 0, 1'000'000, 0};
        frame.grow = 1;
    }
    text::layout::TextLayout layout =
        text::layout::layout_text(runs, frame, fonts, tm::default_hyphenation_context(), tm::ParagraphStart{});
    if (layout.lines.empty()) return std::nullopt;

    // Without a box the first baseline is moved to y = 0; with one, the box keeps its own origin.
    const float up = spec.has_box_width ? 0.0f : -layout.lines.front().ascent;
    mask::Path path;
    Box box;
    for (const text::layout::LaidLine& line : layout.lines) {
        float dx = 0;
        if (!spec.has_box_width) {
            float left = line.x, right = line.x;
            // The extent comes from the carets, taking the smaller and larger of both ends; a line
            // without carets counts as having no width at its x.
            if (!line.carets.empty()) {
                left = std::numeric_limits<float>::infinity();
                right = -left;
                for (const auto& c : line.carets) {
                    left = std::min({left, c.x0, c.x1});
                    right = std::max({right, c.x0, c.x1});
                }
            }
            const float width = right - left;
            // Puts the line's left end, middle or right end on x = 0. For carets from 2 to 12 the
            // shift is −2, −7 or −12.
            dx = -left - (spec.align == 1 ? width * 0.5f : spec.align == 2 ? width : 0.0f);
        }
        const std::size_t paragraph = std::min<std::size_t>(line.paragraph, lines.size() - 1);
        const Line& source = lines[paragraph];
        for (const text::layout::GlyphRun& run : line.glyph_runs) {
            if (!run.font || !run.font->face) continue;
            // Font units to layer units: size 40 at 2000 units per em gives 0.02.
            const double k = run.size / run.font->units_per_em;
            const double t = run.font->skew ? std::tan(*run.font->skew * M_PI / 180) : 0.0;
            for (const text::layout::PositionedGlyph& g : run.glyphs) {
                if (g.glyph == 0xFFFFFFFF) continue;
                // With "ab\ncd" and 3 visible characters, c has index 2 + 0 and is drawn, while d
                // has index 3 and is skipped.
                if (source.start + scalars_before(source.text, g.cluster) >= spec.visible_chars) continue;
                text::fonts::OutlinePen pen;
                // Font outlines have y pointing up and the layer has it pointing down, hence −k.
                // The skew term shifts x in proportion to height, so a negative angle leans glyphs
                // to the right.
                pen.transform = geometry::Affine{run.horizontal_scale * k, 0, -t * k, -k, g.x + dx, g.y + up};
                run.font->face->draw_outline(g.glyph, pen);
                const std::size_t before = path.size();
                append(path, pen.elements);
                // Only the elements just appended are measured. Curve control points count too; a
                // cubic stays within the hull of its points, so the box may be loose but does not
                // cut a curve.
                for (std::size_t i = before; i < path.size(); ++i) {
                    const int n = path[i].kind == PathElement::Kind::Cubic ? 3 : path[i].kind == PathElement::Kind::Close ? 0 : 1;
                    for (int j = 0; j < n; ++j) box.add(path[i].points[j]);
                }
            }
        }
    }
    // This comes before any painting, so text with no visible glyph gives no background either.
    if (path.empty() || !(box.x0 <= box.x1)) return std::nullopt;

    // A stroke is centred on its path, so only half its width reaches outside the glyph.
    const double half_outline = spec.has_outline && spec.outline_width > 0 ? spec.outline_width * 0.5 : 0.0;
    const double grow = half_outline + (spec.has_background ? spec.background_padding : 0.0);
    const double x0 = std::floor(box.x0 - grow), y0 = std::floor(box.y0 - grow);
    const double x1 = std::ceil(box.x1 + grow), y1 = std::ceil(box.y1 + grow);
    // The bounds are widened to whole units plus one more at the right and bottom. A box from 2.3
    // to 10.6 grown by 2 runs from 0 to 13 and gets a width of 14.
    const double w = x1 + 1 - x0, h = y1 + 1 - y0;
    const double s = shapes::capped_scale(w, h, raster_scale);
    const double fw = std::ceil(w * s), fh = std::ceil(h * s);
    if (!(fw >= 1 && fh >= 1) || fw > kMaxSide || fh > kMaxSide) return std::nullopt;
    const auto W = static_cast<std::uint64_t>(fw), H = static_cast<std::uint64_t>(fh);
    const frame::Affine to_pixels{s, 0, 0, s, -s * x0, -s * y0};
    const mask::Path mapped = mask::mapped(path, to_pixels);

    raster_core::frame::LinearFrame out = raster_core::frame::LinearFrame::zeroed(W, H, 4);
    if (spec.has_background) {
        for (std::uint64_t i = 0; i < W * H; ++i) paint(out, i, 1.0f, spec.background_color);
    }
    if (spec.has_outline && spec.outline_width > 0) {
        // The path is already in pixels, so the stroke width must be scaled by s as well.
        const std::vector<float> stroke = stroke_coverage(mapped, W, H, spec.outline_width * s);
        for (std::uint64_t i = 0; i < W * H; ++i) paint(out, i, stroke[i], spec.outline_color);
    }
    const raster_core::frame::LinearFrame fill = mask::rasterise_path(W, H, mapped, frame::kIdentity, 0);
    // The fill is painted last and covers the inner half of the stroke. The coverage must hold one
    // value per pixel; with another size the fill is skipped, which keeps the indexing in range.
    if (fill.pixels.size() == W * H) {
        for (std::uint64_t i = 0; i < W * H; ++i) paint(out, i, fill.pixels[i], spec.fill);
    }
    // The origin is in layer units, not pixels, and goes with the scale actually used.
    return cache::PlacedFrame{frame::share(std::move(out)), x0, y0, s};
}

}  // namespace compositor::text_raster
