/*
 * Draws paths, gradients, pictures, layers and clips with Cairo into one ARGB32 image. Callers set
 * transform, blend and paint first; fill and stroke then pass the path through send_path, which
 * refuses an unusable transform or point before Cairo sees it. This matters because a Cairo
 * context that has met an error draws nothing more. Layers and clips both save state on Cairo's
 * single stack, so they must be popped in the reverse order of their pushes, and all of them
 * before finish hands the surface over.
 */
#include "vector/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>
#include <tbb/parallel_for.h>

#include "common/fatal.h"

namespace vector {

namespace {

// NaN fails the first comparison and becomes 0.
double unit_value(double v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }

bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Cairo's error state is permanent and a singular matrix triggers it, so this is asked before a
// matrix reaches the context. The determinant doesn't involve e and f, hence their own checks.
bool invertible(const Affine& m) {
    double det = m.determinant();
    return det != 0 && std::isfinite(det) && std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) &&
           std::isfinite(m.d) && std::isfinite(m.e) && std::isfinite(m.f);
}

cairo_matrix_t to_cairo(const Affine& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.e, m.f);
    return c;
}

cairo_operator_t to_operator(SceneBlend blend) {
    switch (blend) {
    case SceneBlend::Normal: return CAIRO_OPERATOR_OVER;
    case SceneBlend::Darken: return CAIRO_OPERATOR_DARKEN;
    case SceneBlend::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case SceneBlend::ColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
    case SceneBlend::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case SceneBlend::Screen: return CAIRO_OPERATOR_SCREEN;
    case SceneBlend::ColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
    case SceneBlend::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case SceneBlend::SoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
    case SceneBlend::HardLight: return CAIRO_OPERATOR_HARD_LIGHT;
    case SceneBlend::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case SceneBlend::Exclusion: return CAIRO_OPERATOR_EXCLUSION;
    case SceneBlend::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case SceneBlend::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case SceneBlend::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case SceneBlend::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    }
    // Reached only by a value outside the enumeration; the switch has no default so that the
    // compiler can point out an unhandled blend.
    return CAIRO_OPERATOR_OVER;
}

cairo_extend_t to_extend(uint8_t extend) {
    switch (extend) {
    case 1: return CAIRO_EXTEND_REPEAT;
    case 2: return CAIRO_EXTEND_REFLECT;
    default: return CAIRO_EXTEND_PAD;
    }
}

void add_stops(cairo_pattern_t* pattern, std::span<const Raster::Stop> stops) {
    for (const auto& s : stops)
        cairo_pattern_add_color_stop_rgba(pattern, unit_value(s.offset), unit_value(s.r), unit_value(s.g),
                                          unit_value(s.b), unit_value(s.a));
}

}  // namespace

// Copies the pixels into a new Cairo surface. Returns null for an empty picture, a side above
// 32,767 (the most a Cairo image surface takes), too few bytes, or a surface that can't be
// created.
std::shared_ptr<const RasterPicture> RasterPicture::from_rgba(std::span<const uint8_t> rgba, uint32_t width,
                                                              uint32_t height, bool premultiplied) {
    if (width == 0 || height == 0 || width > 32767 || height > 32767 ||
        rgba.size() < static_cast<size_t>(width) * height * 4)
        return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or
    // it may go on using stale contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // The stride is in bytes and may exceed width * 4, so target rows are found by it while the
    // source rows are packed.
    int stride = cairo_image_surface_get_stride(surface);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = rgba.data() + static_cast<size_t>(y) * width * 4;
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t r = src[4 * x], g = src[4 * x + 1], b = src[4 * x + 2], a = src[4 * x + 3];
            if (!premultiplied) {
                // Adding 127 rounds to the nearest: 200 at alpha 128 is (25,600 + 127) / 255 =
                // 100.
                r = (r * a + 127) / 255;
                g = (g * a + 127) / 255;
                b = (b * a + 127) / 255;
            }
            // Cairo takes each pixel as a native 32-bit number with alpha on top. The minimum
            // enforces the premultiplied rule that no colour exceeds alpha, for input that claims
            // to be premultiplied but isn't: 200 at alpha 100 is stored as 100.
            row[x] = a << 24 | std::min(r, a) << 16 | std::min(g, a) << 8 | std::min(b, a);
        }
    }
    cairo_surface_mark_dirty(surface);
    // The new object owns the surface from here and destroys it in its destructor.
    return std::make_shared<const RasterPicture>(surface);
}

RasterPicture::~RasterPicture() { cairo_surface_destroy(surface_); }
uint32_t RasterPicture::width() const { return static_cast<uint32_t>(cairo_image_surface_get_width(surface_)); }
uint32_t RasterPicture::height() const { return static_cast<uint32_t>(cairo_image_surface_get_height(surface_)); }

Raster::Raster(uint16_t width, uint16_t height) : width_(width), height_(height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cr_ = cairo_create(surface_);
    // Measured in device pixels, so curves stay this accurate under any scale.
    cairo_set_tolerance(cr_, 0.1);
}

// After finish both pointers are null and there is nothing left to free.
Raster::~Raster() {
    if (cr_)
        cairo_destroy(cr_);
    if (surface_)
        cairo_surface_destroy(surface_);
}

// A refused transform leaves the previous matrix in Cairo; it is the flag that makes send_path
// turn drawing away until a good one arrives.
bool Raster::set_transform(const Affine& transform) {
    transform_ok_ = invertible(transform);
    if (transform_ok_) {
        cairo_matrix_t m = to_cairo(transform);
        cairo_set_matrix(cr_, &m);
    }
    return transform_ok_;
}

void Raster::set_fill_rule(FillRule rule) {
    cairo_set_fill_rule(cr_, rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void Raster::set_blend(SceneBlend blend) { cairo_set_operator(cr_, to_operator(blend)); }

// Replaces numbers Cairo can't use: a bad width becomes 0, which draws nothing, and a miter limit
// below 1 or NaN becomes 1.
void Raster::set_stroke(const geometry::StrokeStyle& style) {
    cairo_set_line_width(cr_, std::isfinite(style.width) && style.width > 0 ? style.width : 0);
    cairo_set_line_cap(cr_, style.cap == geometry::LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : style.cap == geometry::LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                                     : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, style.join == geometry::LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : style.join == geometry::LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                                       : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr_, style.miter_limit >= 1 ? std::min(style.miter_limit, 500.0) : 1);
    double sum = 0;
    // Cairo goes into its error state on a negative dash or on dashes that are all zero. One
    // unusable entry therefore drops the whole pattern and the line is drawn solid.
    bool usable = !style.dashes.empty();
    for (double d : style.dashes) {
        usable = usable && std::isfinite(d) && d >= 0;
        sum += d;
    }
    if (usable && sum > 0 && std::isfinite(sum))
        cairo_set_dash(cr_, style.dashes.data(), static_cast<int>(style.dashes.size()),
                       std::isfinite(style.dash_offset) ? std::fmod(style.dash_offset, sum) : 0);
    else
        cairo_set_dash(cr_, nullptr, 0, 0);
}

void Raster::set_solid(float r, float g, float b, float a) {
    // A solid colour carries its alpha in the source, so an alpha left by an earlier picture paint
    // must not apply as well.
    opacity_ = 1;
    cairo_set_source_rgba(cr_, unit_value(r), unit_value(g), unit_value(b), unit_value(a));
}

// Takes over the caller's reference to the pattern and releases it on every route; Cairo holds its
// own once the source is set. On false the previous source is still in place, so the caller should
// leave the drawing out.
bool Raster::set_pattern(cairo_pattern_t* pattern, const Affine& paint_transform) {
    opacity_ = 1;
    bool ok = invertible(paint_transform) && cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        // Cairo's pattern matrix leads from user space to the pattern, the opposite of
        // paint_transform, hence the inversion. A paint scaled by 2 gets a matrix of 0.5, so user
        // x 100 samples paint x 50.
        cairo_matrix_t m = to_cairo(paint_transform);
        if (cairo_matrix_invert(&m) == CAIRO_STATUS_SUCCESS) {
            cairo_pattern_set_matrix(pattern, &m);
            ok = cairo_pattern_status(pattern) == CAIRO_STATUS_SUCCESS;
        } else {
            ok = false;
        }
    }
    if (ok)
        cairo_set_source(cr_, pattern);
    cairo_pattern_destroy(pattern);
    return ok;
}

bool Raster::set_linear_gradient(Point from, Point to, std::span<const Stop> stops, uint8_t extend,
                                 const Affine& paint_transform) {
    if (!finite(from) || !finite(to))
        return false;
    // Created only after the checks, so the early return has nothing to release. set_pattern gives
    // the reference up, so stops and extend must be set before it.
    cairo_pattern_t* p = cairo_pattern_create_linear(from.x, from.y, to.x, to.y);
    add_stops(p, stops);
    cairo_pattern_set_extend(p, to_extend(extend));
    return set_pattern(p, paint_transform);
}

bool Raster::set_radial_gradient(Point focal, Point centre, double radius, std::span<const Stop> stops,
                                 uint8_t extend, const Affine& paint_transform) {
    if (!finite(focal) || !finite(centre) || !std::isfinite(radius))
        return false;
    // The inner circle has radius 0 at the focal point, so offset 0 lies there and offset 1 on the
    // outer circle.
    cairo_pattern_t* p = cairo_pattern_create_radial(focal.x, focal.y, 0, centre.x, centre.y, radius);
    add_stops(p, stops);
    cairo_pattern_set_extend(p, to_extend(extend));
    return set_pattern(p, paint_transform);
}

bool Raster::set_picture(const RasterPicture& picture, PictureExtend extend, double alpha,
                         const Affine& paint_transform) {
    cairo_pattern_t* p = cairo_pattern_create_for_surface(picture.surface());
    cairo_pattern_set_extend(p, extend == PictureExtend::Repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, CAIRO_FILTER_GOOD);
    bool ok = set_pattern(p, paint_transform);
    // Must follow set_pattern, which resets it to 1. A surface pattern has no alpha of its own, so
    // fill and stroke apply this one and set it back to 1 afterwards; a translucent picture paint
    // is therefore set anew for each drawing.
    opacity_ = unit_value(alpha);
    return ok;
}

bool Raster::send_path(std::span<const PathElement> path) {
    if (!transform_ok_)
        return false;
    // The whole path is checked before any of it is sent, so one bad point leaves out the path and
    // not just its tail.
    for (const auto& e : path)
        for (Point p : e.used_points())
            if (!finite(p))
                return false;
    cairo_new_path(cr_);
    // Mirrors Cairo's own current point and subpath start, which the conversion of quadratic
    // curves needs.
    Point current{}, start{};
    bool has_point = false;
    for (const auto& e : path) {
        const auto& p = e.points;
        switch (e.kind) {
        case geometry::ElementKind::MoveTo:
            cairo_move_to(cr_, p[0].x, p[0].y);
            current = start = p[0];
            has_point = true;
            break;
        case geometry::ElementKind::LineTo:
            cairo_line_to(cr_, p[0].x, p[0].y);
            // Without a current point Cairo treats a line as a move, so this point starts the
            // subpath.
            if (!has_point)
                start = p[0];
            current = p[0];
            has_point = true;
            break;
        case geometry::ElementKind::QuadTo: {
            // The conversion below needs a starting point, so a curve that comes first starts at
            // its own control point.
            if (!has_point) {
                cairo_move_to(cr_, p[0].x, p[0].y);
                current = start = p[0];
                has_point = true;
            }
            // Cairo has only cubic curves. Each cubic control point lies two thirds of the way
            // from an end to the quadratic one: from (0,0) by (3,3) to (6,0) they are (2,2) and
            // (4,2).
            Point c1 = current + (p[0] - current) * (2.0 / 3.0), c2 = p[1] + (p[0] - p[1]) * (2.0 / 3.0);
            cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, p[1].x, p[1].y);
            current = p[1];
            break;
        }
        case geometry::ElementKind::CubicTo:
            if (!has_point) {
                start = p[0];
                has_point = true;
            }
            cairo_curve_to(cr_, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
            current = p[2];
            break;
        case geometry::ElementKind::Close:
            if (has_point)
                cairo_close_path(cr_);
            // Closing returns to the subpath's start, and a following element without a move
            // continues from there.
            current = start;
            break;
        }
    }
    return true;
}

void Raster::fill(std::span<const PathElement> path) {
    if (!send_path(path))
        return;
    // cairo_fill can't take a separate alpha, so the path becomes a temporary clip and the picture
    // is painted through it. The save and restore keep that clip from affecting later drawing.
    if (opacity_ < 1) {
        cairo_save(cr_);
        cairo_clip(cr_);
        cairo_paint_with_alpha(cr_, opacity_);
        cairo_restore(cr_);
        opacity_ = 1;
        return;
    }
    cairo_fill(cr_);
}

void Raster::stroke(std::span<const PathElement> path) {
    // Taken and reset before the path is checked, so a refused stroke doesn't pass its alpha on to
    // the next drawing.
    double opacity = opacity_;
    opacity_ = 1;
    if (!send_path(path))
        return;
    if (opacity >= 1) {
        cairo_stroke(cr_);
        return;
    }
    // A picture paint's alpha: the stroke goes through a group painted at that alpha with the
    // operation's blend.
    cairo_operator_t blend = cairo_get_operator(cr_);
    cairo_push_group(cr_);
    // Inside the empty group the stroke is drawn plainly; the blend should act only once, when the
    // group meets what lies below. Afterwards the group is the source, so the next drawing needs
    // its paint set again.
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_stroke(cr_);
    cairo_pop_group_to_source(cr_);
    cairo_set_operator(cr_, blend);
    cairo_paint_with_alpha(cr_, opacity);
}

void Raster::fill_rect(double x0, double y0, double x1, double y1) {
    PathElement rect[] = {PathElement::move_to({x0, y0}), PathElement::line_to({x1, y0}),
                          PathElement::line_to({x1, y1}), PathElement::line_to({x0, y1}), PathElement::close()};
    // Going through fill keeps the transform check and the picture alpha. Swapped corners only
    // reverse the winding, which fills the same area.
    fill(rect);
}

void Raster::push_layer(SceneBlend blend, double opacity, std::shared_ptr<const LayerMask> mask) {
    // The group also saves Cairo's state, so settings made inside the layer are undone when it is
    // popped. Its entry in layers_ must stay paired with it.
    cairo_push_group(cr_);
    layers_.push_back({blend, unit_value(opacity), std::move(mask)});
}

void Raster::pop_layer() {
    if (layers_.empty())
        common::fatal("a vector layer is popped only after it was pushed");
    Layer layer = std::move(layers_.back());
    layers_.pop_back();
    // The finished group becomes the source while the transform from before the push is in force,
    // which fixes its place. Only then is the matrix reset, because the mask is laid out in device
    // pixels. The caller is left with an identity transform, the layer's blend and the group as
    // source, and must set its own again.
    cairo_pop_group_to_source(cr_);
    cairo_identity_matrix(cr_);
    transform_ok_ = true;
    cairo_set_operator(cr_, to_operator(layer.blend));
    if (!layer.mask) {
        cairo_paint_with_alpha(cr_, layer.opacity);
        return;
    }
    // The opacity is folded into the mask's bytes.
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, static_cast<int>(layer.mask->width));
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(layer.mask->width),
                                                     static_cast<int>(layer.mask->height));
    // If the mask surface can't be made, the layer is left out rather than drawn unmasked.
    if (cairo_surface_status(a8) == CAIRO_STATUS_SUCCESS && stride == cairo_image_surface_get_stride(a8)) {
        cairo_surface_flush(a8);
        unsigned char* data = cairo_image_surface_get_data(a8);
        // One lookup replaces a multiplication for each pixel: at opacity 0.5 a mask byte of 255
        // becomes 128 and 128 becomes 64.
        uint8_t table[256];
        for (int v = 0; v < 256; ++v)
            table[v] = static_cast<uint8_t>(std::lround(v * layer.opacity));
        const LayerMask& mask = *layer.mask;
        // Rows can run in parallel because each writes only its own stretch of the target and the
        // table is only read. The mask must hold width times height bytes.
        tbb::parallel_for(size_t{0}, size_t{mask.height}, [&](size_t y) {
            const uint8_t* src = mask.values.data() + y * mask.width;
            unsigned char* dst = data + y * static_cast<size_t>(stride);
            for (uint32_t x = 0; x < mask.width; ++x)
                dst[x] = table[src[x]];
        });
        cairo_surface_mark_dirty(a8);
        cairo_mask_surface(cr_, a8, 0, 0);
    }
    cairo_surface_destroy(a8);
}

void Raster::cut_to(std::span<const PathElement> path, bool keep_inside) {
    cairo_save(cr_);
    // Both operators reach beyond the path: inside keeps, outside clears, or the reverse.
    cairo_set_operator(cr_, keep_inside ? CAIRO_OPERATOR_DEST_IN : CAIRO_OPERATOR_DEST_OUT);
    // Opaque black, so that only the path's coverage decides: a half-covered edge pixel keeps half
    // of what it held. If the path is refused nothing is cut, and the restore brings back the
    // caller's operator and paint.
    cairo_set_source_rgba(cr_, 0, 0, 0, 1);
    if (send_path(path))
        cairo_fill(cr_);
    cairo_restore(cr_);
}

void Raster::push_clip(std::span<const PathElement> path) {
    // Saved before clipping because Cairo can only narrow a clip; restoring is the way back to the
    // wider one.
    cairo_save(cr_);
    // A clip outline that cannot be drawn hides what it clips.
    bool applied = send_path(path);
    // Clipping to an empty path leaves nothing visible. The depth is counted in this case too,
    // since the state was saved and still needs its pop.
    if (!applied)
        cairo_new_path(cr_);
    cairo_clip(cr_);
    ++clip_depth_;
}

void Raster::pop_clip() {
    if (clip_depth_ == 0)
        common::fatal("a vector clip is popped only after it was pushed");
    --clip_depth_;
    // Blend, stroke and paint set since the push are undone along with the clip.
    cairo_restore(cr_);
    // The restored transform is the one the clip was pushed under, which was usable or the clip
    // was not applied; either way the next drawing step sets its own.
}

cairo_surface_t* Raster::finish() {
    if (!layers_.empty() || clip_depth_ != 0)
        common::fatal("every vector layer is popped before the pixels are read");
    // The context goes first, then the flush completes any pending drawing so the pixels can be
    // read. The caller now owns the surface and has to destroy it; clearing surface_ keeps the
    // destructor from doing so.
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_flush(surface_);
    cairo_surface_t* s = surface_;
    surface_ = nullptr;
    return s;
}

}  // namespace vector
