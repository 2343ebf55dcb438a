#include "compositor/mask/rasterise.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <cairo.h>

namespace compositor::mask {
namespace {

using Kind = PathElement::Kind;

constexpr std::uint64_t kMaxSide = 16'384;
// Cairo keeps coordinates in 24.8 fixed point (about ±8.4 million); paths that reach past this
// are flattened and clipped on our side first.
constexpr double kCairoReach = 4'000'000.0;
// Stroke half-widths beyond this are taken as this: the canvas diagonal is far smaller.
constexpr double kMaxExpansion = 1'000'000.0;

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;
using Context = std::unique_ptr<cairo_t, ContextFree>;

using Polyline = std::vector<Point>;

// A subpath after flattening: its points and whether it was closed.
struct Flat {
    Polyline points;
    bool closed = false;
};

struct Rect {
    double x0, y0, x1, y1;
    bool outside(const Point& lo, const Point& hi) const {
        return hi[0] < x0 || lo[0] > x1 || hi[1] < y0 || lo[1] > y1;
    }
};

void flatten_cubic(const Point& p0, const Point& p1, const Point& p2, const Point& p3, const Rect& keep, int depth,
                   Polyline& out) {
    const Point lo{std::min({p0[0], p1[0], p2[0], p3[0]}), std::min({p0[1], p1[1], p2[1], p3[1]})};
    const Point hi{std::max({p0[0], p1[0], p2[0], p3[0]}), std::max({p0[1], p1[1], p2[1], p3[1]})};
    // A piece whose hull misses the kept area can stand as its chord: the loop of curve and chord
    // winds around no point of that area.
    const double flat = std::max({std::fabs(p0[0] - 2 * p1[0] + p2[0]), std::fabs(p0[1] - 2 * p1[1] + p2[1]),
                                  std::fabs(p1[0] - 2 * p2[0] + p3[0]), std::fabs(p1[1] - 2 * p2[1] + p3[1])});
    if (depth >= 24 || keep.outside(lo, hi) || flat <= 0.05) {
        out.push_back(p3);
        return;
    }
    const auto mid = [](const Point& a, const Point& b) { return Point{(a[0] + b[0]) / 2, (a[1] + b[1]) / 2}; };
    const Point a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3);
    const Point d = mid(a, b), e = mid(b, c), m = mid(d, e);
    flatten_cubic(p0, a, d, m, keep, depth + 1, out);
    flatten_cubic(m, e, c, p3, keep, depth + 1, out);
}

std::vector<Flat> flatten(const Path& path, const Rect& keep) {
    std::vector<Flat> out;
    for (const PathElement& e : path) {
        switch (e.kind) {
            case Kind::Move:
                out.push_back({{e.points[0]}, false});
                break;
            case Kind::Line:
                if (out.empty()) out.push_back({{e.points[0]}, false});
                out.back().points.push_back(e.points[0]);
                break;
            case Kind::Cubic:
                if (out.empty()) out.push_back({{e.points[0]}, false});
                flatten_cubic(out.back().points.back(), e.points[0], e.points[1], e.points[2], keep, 0,
                              out.back().points);
                break;
            case Kind::Close:
                if (!out.empty()) out.back().closed = true;
                break;
        }
    }
    return out;
}

// Sutherland–Hodgman against the rectangle: for every point inside it the winding number of the
// clipped polygon equals that of the original, so the non-zero fill there is unchanged.
Polyline clip_polygon(Polyline poly, const Rect& r) {
    const auto clip_edge = [](const Polyline& in, auto inside, auto cross) {
        Polyline out;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const Point& a = in[i];
            const Point& b = in[(i + 1) % in.size()];
            if (inside(a)) {
                out.push_back(a);
                if (!inside(b)) out.push_back(cross(a, b));
            } else if (inside(b)) {
                out.push_back(cross(a, b));
            }
        }
        return out;
    };
    const auto at_x = [](double x) {
        return [x](const Point& a, const Point& b) {
            const double t = (x - a[0]) / (b[0] - a[0]);
            return Point{x, a[1] + (b[1] - a[1]) * t};
        };
    };
    const auto at_y = [](double y) {
        return [y](const Point& a, const Point& b) {
            const double t = (y - a[1]) / (b[1] - a[1]);
            return Point{a[0] + (b[0] - a[0]) * t, y};
        };
    };
    poly = clip_edge(poly, [&](const Point& p) { return p[0] >= r.x0; }, at_x(r.x0));
    poly = clip_edge(poly, [&](const Point& p) { return p[0] <= r.x1; }, at_x(r.x1));
    poly = clip_edge(poly, [&](const Point& p) { return p[1] >= r.y0; }, at_y(r.y0));
    poly = clip_edge(poly, [&](const Point& p) { return p[1] <= r.y1; }, at_y(r.y1));
    return poly;
}

// Liang–Barsky: the part of segment a-b inside the rectangle, if any.
bool clip_segment(Point& a, Point& b, const Rect& r) {
    double t0 = 0, t1 = 1;
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    for (const auto& [p, q] : {std::array<double, 2>{-dx, a[0] - r.x0}, {dx, r.x1 - a[0]}, {-dy, a[1] - r.y0},
                               {dy, r.y1 - a[1]}}) {
        if (p == 0) {
            if (q < 0) return false;
            continue;
        }
        const double t = q / p;
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    const Point start{a[0] + t0 * dx, a[1] + t0 * dy};
    b = {a[0] + t1 * dx, a[1] + t1 * dy};
    a = start;
    return true;
}

void add_path(cairo_t* cr, const Path& path) {
    for (const PathElement& e : path) {
        switch (e.kind) {
            case Kind::Move:
                cairo_move_to(cr, e.points[0][0], e.points[0][1]);
                break;
            case Kind::Line:
                cairo_line_to(cr, e.points[0][0], e.points[0][1]);
                break;
            case Kind::Cubic:
                cairo_curve_to(cr, e.points[0][0], e.points[0][1], e.points[1][0], e.points[1][1], e.points[2][0],
                               e.points[2][1]);
                break;
            case Kind::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

bool within_cairo_reach(const Path& path) {
    for (const PathElement& e : path) {
        for (const Point& p : e.points) {
            if (!(std::fabs(p[0]) <= kCairoReach && std::fabs(p[1]) <= kCairoReach)) {
                return false;
            }
        }
    }
    return true;
}

// What is drawn: either the mapped path as it is, or, for outlines reaching past Cairo's range,
// its flattened subpaths clipped to the canvas widened by more than the stroke.
struct Outline {
    const Path* direct = nullptr;
    std::vector<Flat> far;
    Rect keep{};
};

void add_fill(cairo_t* cr, const Outline& o) {
    if (o.direct != nullptr) {
        return add_path(cr, *o.direct);
    }
    for (const Flat& f : o.far) {
        const Polyline poly = clip_polygon(f.points, o.keep);
        if (poly.size() < 3) continue;
        cairo_move_to(cr, poly[0][0], poly[0][1]);
        for (std::size_t i = 1; i < poly.size(); ++i) cairo_line_to(cr, poly[i][0], poly[i][1]);
        cairo_close_path(cr);
    }
}

void add_stroke(cairo_t* cr, const Outline& o) {
    if (o.direct != nullptr) {
        return add_path(cr, *o.direct);
    }
    // Clip points lie on the widened border, so the caps drawn there stay off the canvas; a round
    // cap where two pieces meet is the round join they would have had.
    for (const Flat& f : o.far) {
        const std::size_t n = f.points.size();
        const std::size_t segments = f.closed ? n : n - 1;
        bool open = false;
        Point pen{};
        for (std::size_t i = 0; i < segments && n >= 1; ++i) {
            Point a = f.points[i], b = f.points[(i + 1) % n];
            if (!clip_segment(a, b, o.keep)) {
                open = false;
                continue;
            }
            if (!open || a != pen) cairo_move_to(cr, a[0], a[1]);
            cairo_line_to(cr, b[0], b[1]);
            pen = b;
            open = b == f.points[(i + 1) % n];
        }
        if (n == 1) {
            cairo_move_to(cr, f.points[0][0], f.points[0][1]);
            cairo_close_path(cr);
        }
    }
}

void set_stroke(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_miter_limit(cr, 4.0);
    cairo_set_dash(cr, nullptr, 0, 0);
}

Surface make_surface(std::uint64_t w, std::uint64_t h) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(w), static_cast<int>(h)));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    return s;
}

Context make_context(cairo_surface_t* s) {
    Context cr(cairo_create(s));
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    cairo_set_source_rgba(cr.get(), 1, 1, 1, 1);
    cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_WINDING);
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_DEFAULT);
    return cr;
}

// Coverage of the surface into out, each value combined with the existing one.
template <typename Combine>
void read_coverage(cairo_surface_t* s, LinearFrame& out, const Combine& combine) {
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (std::uint64_t y = 0; y < out.height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        float* o = out.pixels.data() + y * out.width;
        for (std::uint64_t x = 0; x < out.width; ++x) {
            o[x] = combine(o[x], static_cast<float>(row[x]) / 255.0f);
        }
    }
}

}  // namespace

LinearFrame rasterise_path(std::uint64_t width, std::uint64_t height, const Path& path, const frame::Affine& map,
                           double expansion) {
    LinearFrame out = LinearFrame::zeroed(std::min(width, kMaxSide), std::min(height, kMaxSide), 1);
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || path.empty()) {
        return out;
    }
    Surface surface = make_surface(width, height);
    if (!surface) {
        return out;
    }
    Context cr = make_context(surface.get());
    if (!cr) {
        return out;
    }
    // The path is mapped here and drawn untransformed: an affine maps a cubic's control points
    // exactly, and Cairo never sees a matrix it cannot invert.
    const Path device = mapped(path, map);
    const double e = std::isnan(expansion) ? 0.0 : std::clamp(expansion, -kMaxExpansion, kMaxExpansion);
    Outline outline;
    if (within_cairo_reach(device)) {
        outline.direct = &device;
    } else {
        const double margin = std::fabs(e) + 4.0;
        outline.keep = {-margin, -margin, static_cast<double>(width) + margin, static_cast<double>(height) + margin};
        outline.far = flatten(device, outline.keep);
    }
    add_fill(cr.get(), outline);
    cairo_fill(cr.get());
    if (e > 0) {
        set_stroke(cr.get(), 2 * e);
        add_stroke(cr.get(), outline);
        cairo_stroke(cr.get());
    }
    read_coverage(surface.get(), out, [](float, float v) { return v; });
    if (e < 0) {
        Surface band = make_surface(width, height);
        Context bcr = band ? make_context(band.get()) : nullptr;
        if (!bcr) {
            return out;
        }
        set_stroke(bcr.get(), -2 * e);
        add_stroke(bcr.get(), outline);
        cairo_stroke(bcr.get());
        read_coverage(band.get(), out, [](float v, float s) { return v * (1.0f - s); });
    }
    return out;
}

}  // namespace compositor::mask
