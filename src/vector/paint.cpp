/*
 * Draws a path by walking its fill and stroke operations in order and turning each into calls on
 * the canvas's raster. For an operation that is not skipped, draw_path sets the transform and
 * blend, has prepare_paint load the colour source, and draws only if that returned true. The
 * raster keeps its settings between calls, so one operation's fill rule or paint stays until the
 * next replaces it. Strokes the raster cannot draw itself become filled outlines from stroke_band,
 * or a layer trimmed to the shape. Freeform paints and pattern tiles are turned into pictures
 * first, and tiles are cached in the canvas's shared state.
 */
#include <algorithm>
#include <atomic>
#include <cmath>

#include "geometry/bounds.h"
#include "geometry/flatten.h"
#include "logging/log.h"
#include "vector/drawing.h"
#include "vector/stroke_outline.h"

namespace vector {

namespace {

// Small, busy paths are flattened before the rasteriser sees them: it is cheaper to draw 200 lines
// into a 16-pixel box than 200 curves.
constexpr size_t kPreflattenElements = 200;
constexpr double kPreflattenPixels = 16;

// The drawing cuts an aligned stroke exactly only while the polygon work stays near what the
// rasteriser's own stroke of the path costs; past this many overlapping edge pairs (a few tens of
// milliseconds), the rasteriser's stroke of twice the width cut to the shape paints the same band
// within a level inside and within its own antialiasing along the edges, at the cost of a stroke.
constexpr uint64_t kDrawingPairBudget = 100'000;

}  // namespace

// The element count is tested first, so paths under 200 elements skip the box calculation.
Path drawing_path(std::span<const PathElement> elements, const Affine& transform) {
    if (elements.size() < kPreflattenElements)
        return Path(elements.begin(), elements.end());
    // A curve stays inside its control points, so this box may overstate the drawn size but not
    // understate it; a large path is not flattened by mistake.
    geometry::Rect device = geometry::mapped_box(geometry::control_box(elements), transform);
    double w = device.width(), h = device.height();
    // Comparisons with NaN are false, so NaN sizes are named here to count as small.
    bool small = (w <= kPreflattenPixels && h <= kPreflattenPixels) || std::isnan(w) || std::isnan(h);
    if (!small)
        return Path(elements.begin(), elements.end());
    // The root of the determinant is the mean scale of the two axes. A quarter of a device pixel
    // is divided by it to get path units: at scale 0.1 the tolerance is 2.5. The floor of 1e-12
    // avoids dividing by zero when the transform is singular.
    double scale = std::sqrt(std::fabs(transform.determinant()));
    return geometry::flattened(elements, 0.25 / std::max(scale, 1e-12));
}

// One cell per device pixel, held to 2..512: 1000 units at scale 1 give 512, and 1 unit gives 2.
// NaN fails the first comparison and gives 2, so the cast receives a value in range.
uint32_t freeform_cells(double extent, double scale) {
    double n = std::ceil(scale * extent);
    return static_cast<uint32_t>(n >= 2 ? (n <= 512 ? n : 512) : 2);
}

namespace {

// NaN fails the first comparison and becomes 0.
float unit_float(float v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }

// Maps 0..1 to a byte with rounding, so 0.5 becomes 127.5 and then 128. The negated test sends NaN
// to 0 along with negatives.
uint8_t sample_byte(double v) {
    if (!(v >= 0))
        return 0;
    if (v > 1)
        return 255;
    return static_cast<uint8_t>(std::clamp(std::round(255 * v), 0.0, 255.0));
}

// For a radial gradient, start is the centre and the distance to end is the radius: (0,0) to (3,4)
// gives 5. Without a focal point the centre serves as one.
bool prepare_gradient(Raster& raster, const ScenePaint::Gradient& g, float opacity) {
    std::vector<Raster::Stop> stops = gradient_stops(g.stops, opacity);
    if (g.radial) {
        Point focal = g.focal ? g.focal_point : g.start;
        double radius = std::hypot(g.end.x - g.start.x, g.end.y - g.start.y);
        return raster.set_radial_gradient(focal, g.start, radius, stops, g.extend, g.transform);
    }
    return raster.set_linear_gradient(g.start, g.end, stops, g.extend, g.transform);
}

// Samples the colour field over the path's bounding box and lays the result over it as a picture.
// The path supplies the box and nothing else, so callers choose which area the colours span.
bool prepare_freeform(Raster& raster, const ScenePaint::Freeform& f, float opacity, std::span<const PathElement> path,
                      const Affine& transform) {
    if (f.points.empty() || path.empty())
        return false;
    auto box = geometry::bounding_box(path);
    if (!box || !(box->width() > 0) || !(box->height() > 0))
        return false;
    double s = std::sqrt(std::fabs(transform.determinant()));
    uint32_t columns = freeform_cells(box->width(), s), rows = freeform_cells(box->height(), s);
    auto samples = freeform_samples(f.points, box->x0, box->y0, box->width(), box->height(), columns, rows);
    // The samples' colours are not multiplied by their alpha, hence false; draw_picture passes
    // true for pixels that are.
    auto picture = RasterPicture::from_rgba(samples, columns, rows, false);
    if (!picture)
        return false;
    // Maps the cell grid onto the box: cell 0 starts at x0 and the end of the last column lands on
    // the far edge.
    Affine lay{box->width() / columns, 0, 0, box->height() / rows, box->x0, box->y0};
    return raster.set_picture(*picture, PictureExtend::Pad, std::min(opacity, 1.0f), lay);
}

// Renders the pattern's box once into a tile picture for each pixel size and repeats it. The
// transform decides the tile's resolution here; it is left out of the final layout because
// draw_path has already set it on the raster.
bool prepare_pattern(VectorCanvas& canvas, const ScenePaint::Pattern& p, float opacity, const Affine& transform) {
    const auto& patterns = canvas.scene().patterns;
    auto it = std::find_if(patterns.begin(), patterns.end(), [&](const auto& q) { return q && q->id == p.pattern_id; });
    if (it == patterns.end())
        return false;
    const ScenePattern& pattern = **it;
    // The two corners may come in either order. The negated tests below also reject NaN sizes.
    double min_x = std::min(pattern.x0, pattern.x1), min_y = std::min(pattern.y0, pattern.y1);
    double tile_w = std::max(pattern.x0, pattern.x1) - min_x, tile_h = std::max(pattern.y0, pattern.y1) - min_y;
    if (!(tile_w > 1e-9) || !(tile_h > 1e-9) || !std::isfinite(tile_w) || !std::isfinite(tile_h))
        return false;
    Affine t = transform * p.transform;
    double s = std::sqrt(std::fabs(t.determinant()));
    auto pixels = [&](double extent) {
        double n = std::ceil(s * extent);
        // The cap of 2048 keeps the cast within 16 bits: a 4-unit tile at scale 1000 asks for 4000
        // pixels and gets 2048.
        return static_cast<uint16_t>(n >= 1 ? (n <= 2048 ? n : 2048) : 1);
    };
    uint16_t pw = pixels(tile_w), ph = pixels(tile_h);
    CanvasShared& shared = canvas.shared_mut();
    CanvasShared::PatternKey key{pattern.id, pw, ph};
    std::shared_ptr<const RasterPicture> tile;
    if (auto cached = shared.pattern_cache.find(key); cached != shared.pattern_cache.end()) {
        tile = cached->second;
    } else {
        // A cache hit costs nothing; a miss is charged for the pattern's children before any are
        // drawn.
        if (!canvas.charge_expansion(pattern.children.size()))
            return false;
        // Added before the comparison, and saturating so that the sum cannot wrap back under the
        // limit. A refused tile stays counted, so later misses are refused too while cached tiles
        // still work.
        shared.pattern_pixels = saturating_add(shared.pattern_pixels, static_cast<uint64_t>(pw) * ph);
        if (shared.pattern_pixels > kMaxPatternPixels)
            return false;
        // A refusal here is what ends a pattern that paints with itself: its tile enters the cache
        // only once drawn, so the nested use misses the cache and comes back to this point.
        auto sub = canvas.child_canvas(pw, ph);
        if (!sub)
            return false;
        // Applied right to left: the box's corner moves to 0, then the box is stretched to the
        // tile. With a box from 10 to 14 and 8 pixels, x = 12 lands on pixel 4.
        Affine tile_transform = Affine::scale(pw / tile_w, ph / tile_h) * Affine::translate(-min_x, -min_y);
        for (const auto& child : pattern.children)
            if (child)
                sub->draw_node(*child, tile_transform, 1);
        tile = std::move(*sub).render_to_picture();
        shared.pattern_cache.emplace(key, tile);
    }
    // Undoes tile_transform, from tile pixels back to pattern units, then applies the pattern's
    // own transform.
    Affine lay = p.transform * Affine::translate(min_x, min_y) * Affine::scale(tile_w / pw, tile_h / ph);
    return canvas.raster().set_picture(*tile, PictureExtend::Repeat, std::min(opacity, 1.0f), lay);
}

}  // namespace

std::vector<Raster::Stop> gradient_stops(std::span<const GradientStop> stops, float opacity) {
    std::vector<GradientStop> sorted(stops.begin(), stops.end());
    for (auto& s : sorted)
        s.offset = std::clamp(s.offset, 0.0f, 1.0f);
    // The sort is stable so that two stops at one offset, a hard edge, keep their order.
    // strong_order also ranks NaN, which clamp lets through and a plain less-than would not order
    // consistently.
    std::stable_sort(sorted.begin(), sorted.end(), [](const GradientStop& a, const GradientStop& b) {
        return std::strong_order(a.offset, b.offset) < 0;
    });
    std::vector<Raster::Stop> out;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const auto& s = sorted[i];
        out.push_back({s.offset, s.r, s.g, s.b, s.a});
        // The last stop has no neighbour to lean towards, and a midpoint within 0.001 of half is
        // already what plain interpolation gives.
        if (i + 1 == sorted.size() || !(std::fabs(s.midpoint - 0.5f) > 0.001f))
            continue;
        const auto& n = sorted[i + 1];
        // A shifted midpoint becomes an extra stop with the average colour. Between offsets 0.2
        // and 0.8, a midpoint of 0.25 puts it at 0.35.
        double m = std::clamp(static_cast<double>(s.midpoint), 0.05, 0.95);
        out.push_back({s.offset + (n.offset - s.offset) * m, (s.r + n.r) / 2, (s.g + n.g) / 2, (s.b + n.b) / 2,
                       (s.a + n.a) / 2});
    }
    // No stops means opaque black. It is added before the opacity step, so opacity 0.5 gives alpha
    // 0.5.
    if (out.empty())
        out.push_back({0, 0, 0, 0, 1});
    for (auto& s : out)
        s.a = unit_float(s.a * opacity);
    return out;
}

// Each cell's colour is the average of the points' colours, weighted by the inverse square of
// their distance from the cell's centre. The result is rows of RGBA bytes; cells that gather no
// weight stay transparent.
std::vector<uint8_t> freeform_samples(std::span<const FreeformPoint> points, double x0, double y0, double width,
                                      double height, uint32_t columns, uint32_t rows) {
    std::vector<uint8_t> out(static_cast<size_t>(columns) * rows * 4);
    for (uint32_t j = 0; j < rows; ++j) {
        double y = y0 + (j + 0.5) / rows * height;
        for (uint32_t i = 0; i < columns; ++i) {
            double x = x0 + (i + 0.5) / columns * width;
            double r = 0, g = 0, b = 0, a = 0, total = 0;
            const FreeformPoint* exact = nullptr;
            for (const auto& p : points) {
                double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
                // At the point itself the weight would grow without bound, so its colour is taken
                // as it is.
                if (d2 < 1e-12) {
                    exact = &p;
                    break;
                }
                // Spread is held to 0..4, with NaN as 0. The added 0.25 keeps a point of spread 0
                // in play; at equal distance, spread 4 weighs 17 times as much.
                double spread = p.spread >= 0 ? (p.spread <= 4 ? p.spread : 4) : 0;
                double w = (spread + 0.25) / d2;
                r += w * p.r;
                g += w * p.g;
                b += w * p.b;
                a += w * p.a;
                total += w;
            }
            uint8_t* o = out.data() + (static_cast<size_t>(j) * columns + i) * 4;
            if (exact) {
                o[0] = sample_byte(exact->r);
                o[1] = sample_byte(exact->g);
                o[2] = sample_byte(exact->b);
                o[3] = sample_byte(exact->a);
            } else if (total > 0) {
                o[0] = sample_byte(r / total);
                o[1] = sample_byte(g / total);
                o[2] = sample_byte(b / total);
                o[3] = sample_byte(a / total);
            }
        }
    }
    return out;
}

// The raster's own stroke is centred, has one width and carries no markers; a stroke that departs
// from this must be drawn as a filled outline.
bool needs_outline(const PaintOp::Stroke& op) {
    return op.align != StrokeAlign::Centre || op.start_marker.present() || op.end_marker.present() ||
           profile_changes_width(op);
}

// Loads the paint into the raster without drawing. On false the caller must skip its draw, as the
// raster may still hold an earlier paint.
bool prepare_paint(VectorCanvas& canvas, const ScenePaint& paint, float opacity, std::span<const PathElement> path,
                   const Affine& transform) {
    // Written as a negation so that a NaN opacity is refused as well.
    if (!(opacity > 0))
        return false;
    Raster& raster = canvas.raster();
    return std::visit(
        [&](const auto& p) -> bool {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, ScenePaint::Solid>) {
                raster.set_solid(p.color.r, p.color.g, p.color.b, unit_float(p.color.a * opacity));
                return true;
            } else if constexpr (std::is_same_v<T, ScenePaint::Gradient>) {
                return prepare_gradient(raster, p, opacity);
            } else if constexpr (std::is_same_v<T, ScenePaint::Freeform>) {
                return prepare_freeform(raster, p, opacity, path, transform);
            } else {
                return prepare_pattern(canvas, p, opacity, transform);
            }
        },
        paint.value);
}

void draw_path(VectorCanvas& canvas, std::span<const PathElement> elements, FillRule fill_rule,
               std::span<const PaintOp> ops, const Affine& transform) {
    Raster& raster = canvas.raster();
    // Shared by the operations below, while stroke_band works from the original elements.
    Path path = drawing_path(elements, transform);
    for (const auto& op : ops) {
        if (const auto* fill = std::get_if<PaintOp::Fill>(&op.value)) {
            if (!fill->enabled)
                continue;
            // Set again for each operation, because an outlined stroke before this one leaves the
            // non-zero rule behind.
            raster.set_transform(transform);
            raster.set_fill_rule(fill_rule);
            raster.set_blend(fill->blend);
            if (prepare_paint(canvas, fill->paint, fill->opacity, path, transform))
                raster.fill(path);
            continue;
        }
        const auto& stroke = std::get<PaintOp::Stroke>(op.value);
        if (!stroke.enabled || !(stroke.width > 0))
            continue;
        raster.set_transform(transform);
        raster.set_blend(stroke.blend);
        if (!needs_outline(stroke)) {
            raster.set_stroke(stroke_style(stroke, path));
            if (prepare_paint(canvas, stroke.paint, stroke.opacity, path, transform))
                raster.stroke(path);
            continue;
        }
        StrokeBand band = stroke_band(elements, fill_rule, stroke, true, kDrawingPairBudget);
        if (band.cut_to_shape) {
            draw_band_cut_to_shape(canvas, band.outline, path, fill_rule, stroke, transform);
            continue;
        }
        // Pieces of the outline may overlap, and even-odd would turn the overlaps into holes. The
        // outline is also passed as the paint's path, so a freeform spans the band and not just
        // the shape.
        raster.set_fill_rule(FillRule::NonZero);
        if (prepare_paint(canvas, stroke.paint, stroke.opacity, band.outline, transform))
            raster.fill(band.outline);
    }
    raster.set_blend(SceneBlend::Normal);
}

void draw_band_cut_to_shape(VectorCanvas& canvas, std::span<const PathElement> body,
                            std::span<const PathElement> shape, FillRule fill_rule, const PaintOp::Stroke& stroke,
                            const Affine& transform) {
    // The exchange lets one caller through per process, even with several threads drawing.
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        logging::log(logging::Level::Warn, "vector::stroke",
                     "vector: an aligned stroke is too detailed to cut exactly; the rasteriser cuts it to "
                     "the shape instead");
    Raster& raster = canvas.raster();
    raster.set_transform(transform);
    // The cut must trim the stroke and leave what lies beneath alone, so both happen in a layer.
    // The stroke's blend belongs to the layer; inside it is Normal, or it would apply twice.
    raster.push_layer(stroke.blend, 1, nullptr);
    raster.set_blend(SceneBlend::Normal);
    if (!profile_changes_width(stroke)) {
        // The rasteriser's own stroke at twice the width: filled as one outline, its coverage has
        // no seams, where the many overlapping pieces of an expanded body lose a few levels along
        // every place two of them meet.
        geometry::StrokeStyle doubled = stroke_style(stroke, shape);
        // Half of a centred stroke lies on each side of the path: width 6 becomes 12, and the cut
        // leaves 6 on the wanted side.
        doubled.width *= 2;
        raster.set_stroke(doubled);
        // A freeform paint spans the band's box, as it does on an exact band.
        if (prepare_paint(canvas, stroke.paint, stroke.opacity, body.empty() ? shape : body, transform))
            raster.stroke(shape);
    } else {
        raster.set_fill_rule(FillRule::NonZero);
        if (prepare_paint(canvas, stroke.paint, stroke.opacity, body, transform))
            raster.fill(body);
    }
    raster.set_transform(transform);
    // The cut follows the shape's own fill rule, which the branch above may have replaced with
    // non-zero.
    raster.set_fill_rule(fill_rule);
    raster.cut_to(shape, stroke.align == StrokeAlign::Inside);
    raster.pop_layer();
}

}  // namespace vector
