// Vector drawing on a 1920x1080 canvas: a scene of 10,000 paths (solid and gradient fills, plain
// and dashed strokes, group layers at partial opacity and a few masked nodes) drawn through the
// canvas, beside the same primitives drawn straight with Cairo; and the outline of a
// 10,000-segment stroke with an end marker, filled, beside Cairo's own stroke of the same path; and
// inside strokes on detailed shapes (at 128x128, and a 10,000-point circle at 1080p) beside a native
// stroke of twice the width clipped to the path; the goal is within 3x that baseline.
// Figures are milliseconds per frame; x_cairo is the ratio to the straight Cairo baseline.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "vector/canvas.h"
#include "vector/shape_outline.h"
#include "vector/stroke_outline.h"

namespace {

using namespace vector;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPaths = 10'000;
constexpr int kGroupSize = 100;  // every group of 100 paths is one layer at opacity 0.8
constexpr int kMaskEvery = 500;  // every 500th path is masked by an ellipse

enum class Paint : uint8_t { Solid, Linear, Radial, Stroke, Dashed };

struct Primitive {
    Path path;
    Paint paint;
    Color color;
    Point a, b;  // gradient ends
    bool masked;
};

std::vector<Primitive> make_primitives() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), size(4, 60), unit(0, 1);
    std::vector<Primitive> out;
    for (int i = 0; i < kPaths; ++i) {
        Point c{x(rng), y(rng)};
        double s = size(rng);
        ShapeGeometry geometry;
        switch (i % 3) {
        case 0: {
            RectangleShape r;
            r.p0 = c;
            r.p1 = c + Point{s, s * 0.7};
            for (auto& corner : r.corners)
                corner.radius = s * 0.2;
            geometry = r;
            break;
        }
        case 1: geometry = EllipseShape{std::nullopt, c, c + Point{s, s * 0.6}}; break;
        default: geometry = StarShape{c, s / 2, s / 4, 0, 5}; break;
        }
        int p = i % 20;
        Paint paint = p < 12 ? Paint::Solid : p < 15 ? Paint::Linear : p < 16 ? Paint::Radial : p < 19 ? Paint::Stroke : Paint::Dashed;
        Color color{float(unit(rng)), float(unit(rng)), float(unit(rng)), float(0.5 + unit(rng) / 2)};
        out.push_back({shape_to_path(geometry), paint, color, c, c + Point{s, s}, i % kMaskEvery == 0});
    }
    return out;
}

const std::vector<double> kDashes = {6, 3};

PaintOp op_of(const Primitive& p) {
    PaintOp op;
    if (p.paint == Paint::Stroke || p.paint == Paint::Dashed) {
        auto& stroke = op.value.emplace<PaintOp::Stroke>();
        stroke.paint.value.emplace<ScenePaint::Solid>().color = p.color;
        stroke.width = 3;
        stroke.join = StrokeJoin::Round;
        if (p.paint == Paint::Dashed)
            stroke.dashes = kDashes;
        return op;
    }
    auto& fill = op.value.emplace<PaintOp::Fill>();
    if (p.paint == Paint::Solid) {
        fill.paint.value.emplace<ScenePaint::Solid>().color = p.color;
        return op;
    }
    auto& g = fill.paint.value.emplace<ScenePaint::Gradient>();
    g.radial = p.paint == Paint::Radial;
    g.start = p.a;
    g.end = p.b;
    g.stops = {{p.color.r, p.color.g, p.color.b, 1, 0}, {0, 0, 0, 0.5f, 1}};
    return op;
}

std::shared_ptr<const VectorScene> make_scene(const std::vector<Primitive>& prims) {
    auto scene = std::make_shared<VectorScene>();
    for (int g = 0; g < kPaths / kGroupSize; ++g) {
        auto group = std::make_shared<SceneNode>();
        GroupNode payload;
        for (int i = g * kGroupSize; i < (g + 1) * kGroupSize; ++i) {
            const Primitive& p = prims[i];
            auto node = std::make_shared<SceneNode>();
            node->payload = PathNode{p.path, {op_of(p)}, FillRule::NonZero};
            if (p.masked) {
                auto source = std::make_shared<SceneNode>();
                PaintOp::Fill white;
                white.paint.value = ScenePaint::Solid{{1, 1, 1, 1}};
                source->payload = ShapeNode{{PaintOp{white}}, EllipseShape{std::nullopt, p.a - Point{40, 40}, p.b + Point{40, 40}}};
                node->mask = SceneMask{source, false, true};
            }
            payload.children.push_back(node);
        }
        group->payload = std::move(payload);
        group->opacity = 0.8f;
        scene->roots.push_back(group);
    }
    return scene;
}

void add_path(cairo_t* cr, const Path& path) {
    for (const auto& e : path) {
        const auto& q = e.points;
        switch (e.kind) {
        case geometry::ElementKind::MoveTo: cairo_move_to(cr, q[0].x, q[0].y); break;
        case geometry::ElementKind::LineTo: cairo_line_to(cr, q[0].x, q[0].y); break;
        case geometry::ElementKind::CubicTo: cairo_curve_to(cr, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y); break;
        case geometry::ElementKind::Close: cairo_close_path(cr); break;
        default: break;
        }
    }
}

void draw_straight(cairo_t* cr, const Primitive& p) {
    add_path(cr, p.path);
    if (p.paint == Paint::Stroke || p.paint == Paint::Dashed) {
        cairo_set_source_rgba(cr, p.color.r, p.color.g, p.color.b, p.color.a);
        cairo_set_line_width(cr, 3);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_dash(cr, p.paint == Paint::Dashed ? kDashes.data() : nullptr, p.paint == Paint::Dashed ? 2 : 0, 0);
        cairo_stroke(cr);
        return;
    }
    if (p.paint == Paint::Solid) {
        cairo_set_source_rgba(cr, p.color.r, p.color.g, p.color.b, p.color.a);
        cairo_fill(cr);
        return;
    }
    cairo_pattern_t* g = p.paint == Paint::Linear
                             ? cairo_pattern_create_linear(p.a.x, p.a.y, p.b.x, p.b.y)
                             : cairo_pattern_create_radial(p.a.x, p.a.y, 0, p.a.x, p.a.y,
                                                           std::hypot(p.b.x - p.a.x, p.b.y - p.a.y));
    cairo_pattern_add_color_stop_rgba(g, 0, p.color.r, p.color.g, p.color.b, 1);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.5);
    cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
}

// The same primitives straight onto a Cairo surface: groups as Cairo groups, masks as an A8
// surface with the ellipse drawn into it.
void render_straight(const std::vector<Primitive>& prims) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    for (int g = 0; g < kPaths / kGroupSize; ++g) {
        cairo_push_group(cr);
        for (int i = g * kGroupSize; i < (g + 1) * kGroupSize; ++i) {
            const Primitive& p = prims[i];
            if (!p.masked) {
                draw_straight(cr, p);
                continue;
            }
            cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, kWidth, kHeight);
            cairo_t* mc = cairo_create(mask);
            Path ellipse = shape_to_path(EllipseShape{std::nullopt, p.a - Point{40, 40}, p.b + Point{40, 40}});
            add_path(mc, ellipse);
            cairo_fill(mc);
            cairo_destroy(mc);
            cairo_push_group(cr);
            draw_straight(cr, p);
            cairo_pop_group_to_source(cr);
            cairo_mask_surface(cr, mask, 0, 0);
            cairo_surface_destroy(mask);
        }
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.8);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    cairo_surface_destroy(surface);
}

void render_canvas(const std::shared_ptr<const VectorScene>& scene) {
    VectorCanvas canvas(scene, kWidth, kHeight);
    for (const auto& root : scene->roots)
        canvas.draw_node(*root, Affine::identity(), 0);
    PixelPicture pixels = std::move(canvas).render_to_pixels();
    benchmark::DoNotOptimize(pixels.pixels.data());
}

Path long_path() {
    Path p{PathElement::move_to({10, 540})};
    for (int i = 1; i <= 10'000; ++i) {
        double x = 10 + i * 0.19;
        double y = 540 + 400 * std::sin(i * 0.003) + (i % 2 ? 12 : -12);
        p.push_back(PathElement::line_to({x, y}));
    }
    return p;
}

PaintOp::Stroke long_stroke() {
    PaintOp::Stroke s;
    s.paint.value = ScenePaint::Solid{{0, 0, 0, 1}};
    s.width = 3;
    s.join = StrokeJoin::Round;
    s.cap = StrokeCap::Round;
    s.end_marker = {MarkerKind::TriangleArrow, 1};
    return s;
}

void stroke_native(const Path& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    add_path(cr, path);
    cairo_set_line_width(cr, 3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void stroke_outlined(const Path& path, const PaintOp::Stroke& op) {
    Path outline = stroke_outline(path, FillRule::NonZero, op);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    add_path(cr, outline);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

double best_ms(const std::function<void()>& run, int passes) {
    double best = 1e30;
    for (int i = 0; i < passes; ++i) {
        auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double g_scene_baseline_ms = 0;
double g_stroke_baseline_ms = 0;

void report(benchmark::State& state, double seconds, double baseline_ms, const char* ms_name,
            const char* ratio_name) {
    double ms = seconds * 1000 / static_cast<double>(state.iterations());
    state.counters[ms_name] = ms;
    state.counters[ratio_name] = ms / baseline_ms;
}

template <typename Run>
void timed(benchmark::State& state, double baseline_ms, const Run& run, const char* ms_name = "ms/frame",
           const char* ratio_name = "x_cairo") {
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        run();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    report(state, seconds, baseline_ms, ms_name, ratio_name);
}

const std::vector<Primitive>& primitives() {
    static const std::vector<Primitive> prims = make_primitives();
    return prims;
}

void BM_SceneThroughCanvas(benchmark::State& state) {
    static const auto scene = make_scene(primitives());
    timed(state, g_scene_baseline_ms, [&] { render_canvas(scene); });
}
BENCHMARK(BM_SceneThroughCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneStraightCairo(benchmark::State& state) {
    timed(state, g_scene_baseline_ms, [&] { render_straight(primitives()); });
}
BENCHMARK(BM_SceneStraightCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrokeOutlineFilled(benchmark::State& state) {
    static const Path path = long_path();
    static const PaintOp::Stroke op = long_stroke();
    timed(state, g_stroke_baseline_ms, [&] { stroke_outlined(path, op); });
}
BENCHMARK(BM_StrokeOutlineFilled)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StrokeNativeCairo(benchmark::State& state) {
    static const Path path = long_path();
    timed(state, g_stroke_baseline_ms, [&] { stroke_native(path); });
}
BENCHMARK(BM_StrokeNativeCairo)->Unit(benchmark::kMillisecond)->UseRealTime();

// Inside strokes on detailed closed shapes in a 128x128 canvas (the 1,000-point star at width 3
// and a 10,000-point circle at width 6) beside Cairo's native stroke of twice the width clipped
// to the same path; x_clipped is the ratio to that baseline.
Path detailed_star() {
    return shape_to_path(StarShape{{64, 64}, 60, 40, 0, 1000});
}
Path detailed_circle() {
    Path p;
    for (int i = 0; i < 10'000; ++i) {
        double t = 2 * M_PI * i / 10'000;
        Point q{64 + 50 * std::cos(t), 64 + 50 * std::sin(t)};
        p.push_back(i ? PathElement::line_to(q) : PathElement::move_to(q));
    }
    p.push_back(PathElement::close());
    return p;
}

void inside_through_canvas(const Path& path, double width, int canvas_width = 128, int canvas_height = 128) {
    PaintOp::Stroke op;
    op.paint.value = ScenePaint::Solid{{1, 0, 0, 1}};
    op.width = width;
    op.align = StrokeAlign::Inside;
    auto node = std::make_shared<SceneNode>();
    node->payload = PathNode{path, {PaintOp{op}}, FillRule::NonZero};
    auto scene = std::make_shared<VectorScene>();
    scene->roots = {node};
    VectorCanvas canvas(scene, uint16_t(canvas_width), uint16_t(canvas_height));
    canvas.draw_node(*node, Affine::identity(), 0);
    benchmark::DoNotOptimize(std::move(canvas).render_to_pixels().pixels.size());
}

void native_clipped(const Path& path, double width, int canvas_width = 128, int canvas_height = 128) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas_width, canvas_height);
    cairo_t* cr = cairo_create(surface);
    add_path(cr, path);
    cairo_clip(cr);
    add_path(cr, path);
    cairo_set_line_width(cr, 2 * width);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

double g_star_baseline_ms = 0;
double g_circle_baseline_ms = 0;

void BM_InsideStrokeStar1000(benchmark::State& state) {
    static const Path path = detailed_star();
    timed(state, g_star_baseline_ms, [&] { inside_through_canvas(path, 3); }, "ms", "x_clipped");
}
BENCHMARK(BM_InsideStrokeStar1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InsideStrokeCircle10k(benchmark::State& state) {
    static const Path path = detailed_circle();
    timed(state, g_circle_baseline_ms, [&] { inside_through_canvas(path, 6); }, "ms", "x_clipped");
}
BENCHMARK(BM_InsideStrokeCircle10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 10,000-point circle at 1080p (radius 500) with a 6-px inside stroke.
Path detailed_circle_1080p() {
    Path p;
    for (int i = 0; i < 10'000; ++i) {
        double t = 2 * M_PI * i / 10'000;
        Point q{960 + 500 * std::cos(t), 540 + 500 * std::sin(t)};
        p.push_back(i ? PathElement::line_to(q) : PathElement::move_to(q));
    }
    p.push_back(PathElement::close());
    return p;
}

double g_circle_1080p_baseline_ms = 0;

void BM_InsideStrokeCircle10k1080p(benchmark::State& state) {
    static const Path path = detailed_circle_1080p();
    timed(state, g_circle_1080p_baseline_ms, [&] { inside_through_canvas(path, 6, kWidth, kHeight); }, "ms",
          "x_clipped");
}
BENCHMARK(BM_InsideStrokeCircle10k1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    g_scene_baseline_ms = best_ms([] { render_straight(primitives()); }, 3);
    Path path = long_path();
    g_stroke_baseline_ms = best_ms([&] { stroke_native(path); }, 5);
    Path star = detailed_star(), circle = detailed_circle();
    g_star_baseline_ms = best_ms([&] { native_clipped(star, 3); }, 5);
    g_circle_baseline_ms = best_ms([&] { native_clipped(circle, 6); }, 5);
    Path circle_1080p = detailed_circle_1080p();
    g_circle_1080p_baseline_ms = best_ms([&] { native_clipped(circle_1080p, 6, kWidth, kHeight); }, 5);
    std::printf("baseline: %d paths straight with Cairo at %dx%d: %.1f ms/frame; Cairo's stroke of a "
                "10,000-segment path: %.2f ms; native strokes of twice the width clipped to the path at "
                "128x128: star %.2f ms, circle %.2f ms; the circle at 1080p: %.2f ms\n",
                kPaths, kWidth, kHeight, g_scene_baseline_ms, g_stroke_baseline_ms, g_star_baseline_ms,
                g_circle_baseline_ms, g_circle_1080p_baseline_ms);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
