/*
 * Draws the same plans with the processor's compositor and the graphics card's and compares the
 * results as 8-bit pixels. Small helpers build pictures, samples, layers and plans; most tests
 * collect named rows of plans and hand them to check_rows, which uses new compositors for each
 * row. The remaining tests look at what a picture alone cannot show, such as the number of passes,
 * cache sizes and dispatch grids. They all need the shared test device, except the one on dispatch
 * sizes.
 */
#include "compositor/gpu/walk/walk.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "gpu/device/test_device.h"

#include "color-core/lut/cube_lut.h"
#include "compositor/blur/blur.h"
#include "compositor/gpu/transfer/transfer.h"
#include "compositor/processor/processor_parts.h"
#include "compositor/shapes/rasterize_shapes.h"
#include "raster-core/convert/srgb.h"

namespace compositor::gpu::walk {
namespace {

using model::FramePlan;
using model::PlanLayer;
using model::PlanSample;
using raster_core::frame::LinearFrame;
namespace plan = model::plan;
namespace fx = effects;

// The size of the fixture pictures and of the default canvas, so an unmoved sample covers the
// canvas exactly.
constexpr uint32_t kW = 256, kH = 144;

using ::gpu::device::test_device;

// Smooth colour ramps with a soft-edged hole and a few hard edges, alpha from 0 to 1.
frame::SharedFrame fixture(uint64_t w, uint64_t h, uint32_t seed) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (uint64_t y = 0; y < h; ++y) {
        for (uint64_t x = 0; x < w; ++x) {
            const float u = float(x) / float(w), v = float(y) / float(h);
            const float d = std::hypot(u - 0.5f, v - 0.5f);
            // Alpha is 0 up to a distance of 0.075 from the centre and reaches 1 at 0.325, which
            // gives the hole its soft edge.
            float a = std::clamp(d * 4.0f - 0.3f, 0.0f, 1.0f);
            // Makes some of the 32-pixel tiles opaque, which puts hard edges into the soft ramp.
            // The seed moves them, so two fixtures laid over each other have edges in different
            // places.
            if ((x / 32 + y / 32 + seed) % 5 == 0) a = 1.0f;
            float* p = f.pixels.data() + f.index(x, y);
            // Colours are multiplied by alpha, as the walks expect; odd and even seeds run the red
            // ramp in opposite directions, so that layers differ clearly.
            p[0] = a * (seed % 2 ? u : 1 - u);
            p[1] = a * v;
            p[2] = a * (0.5f + 0.5f * std::sin(float(x + seed * 17) * 0.05f));
            p[3] = a;
        }
    }
    // Values the card stores exactly: both walks start from the same picture.
    for (float& v : f.pixels) v = transfer::half_to_float(transfer::float_to_half(v));
    return frame::share(std::move(f));
}

// The caches find a picture by its id, so two different pictures in one plan must not get the same
// number.
model::ContentId id_of(uint8_t n) {
    model::ContentId id{};
    id[0] = n;
    return id;
}

// The seed is both the picture and its id, so samples with one seed share one upload. The declared
// size equals the pixel size, which makes the source scale 1.
PlanSample pixels_sample(uint32_t seed, frame::Affine m = frame::kIdentity, float opacity = 1) {
    PlanSample s;
    auto pic = fixture(kW, kH, seed);
    s.source = plan::Pixels{id_of(uint8_t(seed)), double(kW), double(kH), std::move(pic)};
    s.matrix = m;
    s.opacity = opacity;
    return s;
}

// The blend is a plain number, as in a plan, so a test can also pass one that no mode has.
PlanLayer layer_of(PlanSample s, uint8_t blend = 1) {
    PlanLayer l;
    l.samples.push_back(std::move(s));
    l.blend = blend;
    return l;
}

FramePlan plan_of(uint32_t w = kW, uint32_t h = kH) {
    FramePlan p;
    p.width = w;
    p.height = h;
    return p;
}

// Builds the outline clockwise from the top left with zero tangents, so the sides are straight.
// The corners are in layer units and may reach past the picture.
animation::Mask square_mask(double x0, double y0, double x1, double y1, animation::MaskMode mode, float feather = 0,
                            float expansion = 0, bool inverted = false) {
    animation::Mask m;
    m.closed = true;
    for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}) {
        m.vertices.push_back({{x, y}, {0, 0}, {0, 0}});
    }
    m.opacity = 1;
    m.feather = feather;
    m.expansion = expansion;
    m.inverted = inverted;
    m.mode = mode;
    return m;
}

// Holds a function instead of a finished plan, so the plan is built inside check_rows, where the
// row's name is already part of any failure message.
struct Row {
    std::string name;
    std::function<FramePlan()> make;
    bool threshold = false;  // hard decisions on a value: a few pixels may fall on the other side
};

struct Difference {
    uint64_t beyond = 0;  // pixels with a channel more than 2 levels off
    int largest = 0;
};

// Takes a pixel's worst channel as its difference. A difference of 2 levels is still accepted,
// since the card stores half precision and the processor full floats; 3 or more counts as beyond.
Difference compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    Difference d;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int worst = 0;
        // A pixel left fully transparent shows no colour, whatever its colour bytes say.
        if (a[i + 3] == 0 && b[i + 3] == 0) continue;
        for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(a[i + k]) - int(b[i + k])));
        d.largest = std::max(d.largest, worst);
        if (worst > 2) ++d.beyond;
    }
    return d;
}

// Renders each row on both sides and requires that no pixel is beyond the tolerance, except in
// threshold rows. A missing device stops the check at once, since nothing could be compared.
void check_rows(const std::vector<Row>& rows) {
    auto device = test_device();
    ASSERT_TRUE(device);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh compositors for every row: the caches never carry one row's picture into another.
        cpu::CpuCompositor processor(processor::processor_parts());
        GpuCompositor gpu(device, processor::processor_parts());
        const FramePlan p = row.make();
        const frame::SharedFrame expected = processor.render(p);
        const LinearFrame drawn = backend::download_frame(gpu, gpu.render(p));
        // Failures on the card do not stop the walk, so they must be asked for; otherwise a failed
        // pass would show up only as a wrong picture, or not at all.
        EXPECT_EQ(gpu.pending_error(), std::nullopt);
        const auto a = raster_core::convert::to_bgra8(*expected);
        const auto b = raster_core::convert::to_bgra8(drawn);
        // compare stops at the shorter picture, so a wrong size would pass unnoticed without this.
        ASSERT_EQ(a.size(), b.size());
        const Difference d = compare(a, b);
        // One pixel in a thousand: 36 of the 36,864 pixels of a 256 × 144 canvas.
        const uint64_t allowed = row.threshold ? uint64_t(p.width) * p.height / 1000 : 0;
        EXPECT_LE(d.beyond, allowed) << "largest difference " << d.largest;
    }
}

// Modes that choose by comparing two values (and saturation, which divides by a colour's spread):
// half-precision inputs put a few near-ties on the other side.
bool threshold_mode(raster_core::blend::BlendMode mode) {
    using M = raster_core::blend::BlendMode;
    return mode == M::Dissolve || mode == M::HardMix || mode == M::DarkerColor || mode == M::LighterColor ||
           mode == M::Saturation;
}

// Each mode blends over a half-transparent background and a picture with its own alpha, so the
// alpha rules are tested along with the colours. The upper layer is turned, enlarged and at
// opacity 0.8.
TEST(GpuWalk, BlendModesMatchTheProcessor) {
    std::vector<Row> rows;
    rows.push_back({"a number past the last mode", [] {
                        FramePlan p = plan_of();
                        p.layers.push_back(layer_of(pixels_sample(1)));
                        // No mode has the number 40, and both walks must then blend as normal.
                        p.layers.push_back(layer_of(pixels_sample(2, {1, 0, 0, 1, 9, 4}), 40));
                        return p;
                    }});
    for (const auto mode : raster_core::blend::BlendMode::ALL) {
        rows.push_back({std::string(mode.name()),
                        [mode] {
                            FramePlan p = plan_of();
                            p.background = model::Colour{0.05f, 0.1f, 0.2f, 0.5f};
                            p.layers.push_back(layer_of(pixels_sample(1)));
                            p.layers.push_back(layer_of(pixels_sample(2, {1.1, 0.1, -0.1, 1.1, 20, 5}, 0.8f), mode.number()));
                            return p;
                        },
                        threshold_mode(mode)});
    }
    check_rows(rows);
}

// Covers the walk around the blend: placement and shrinking, masks, mattes, an adjustment layer,
// motion blur, rasterised sources and nesting.
TEST(GpuWalk, PlacementMasksMattesAndLayersMatchTheProcessor) {
    using animation::MaskMode;
    std::vector<Row> rows;
    // Takes the unfiltered branch of transform, because the matrix is a pure shift by 17 and −9.
    rows.push_back({"whole-pixel offset", [] {
                        FramePlan p = plan_of();
                        p.layers.push_back(layer_of(pixels_sample(3, {1, 0, 0, 1, 17, -9})));
                        return p;
                    }});
    // Enlarged by about 1.36 and turned, so the picture is sampled between its pixels, and at
    // opacity 0.7.
    rows.push_back({"rotated and enlarged", [] {
                        FramePlan p = plan_of();
                        p.layers.push_back(layer_of(pixels_sample(3, {1.3, 0.4, -0.4, 1.3, 30, -20}, 0.7f)));
                        return p;
                    }});
    rows.push_back({"half size", [] {
                        FramePlan p = plan_of();
                        p.layers.push_back(layer_of(pixels_sample(4, {0.5, 0, 0, 0.5, 40, 30})));
                        return p;
                    }});
    // Shrinks the halving alone leaves to the blur, on one axis or both, turned too, and a
    // squeeze with a stretch.
    for (const auto& [name, m] : std::vector<std::pair<std::string, frame::Affine>>{
             {"scale 0.7", {0.7, 0, 0, 0.7, 20, 10}},
             {"scale 0.4", {0.4, 0, 0, 0.4, 60, 30}},
             {"scale 0.4 by 0.7, turned", {0.38, 0.12, -0.2, 0.66, 70, 5}},
             {"squeezed 0.3 and stretched 1.4", {0.3, 0, 0, 1.4, 90, -40}},
             {"scale 0.05", {0.05, 0, 0, 0.05, 100, 60}},
             {"half size shifted a quarter pixel", {0.5, 0, 0, 0.5, 40.25, 30.75}},
             {"scale 0.99", {0.99, 0, 0, 0.99, 3.5, 2}}}) {
        rows.push_back({name, [m] {
                            FramePlan p = plan_of();
                            p.layers.push_back(layer_of(pixels_sample(4, m)));
                            return p;
                        }});
    }
    rows.push_back({"masks in every mode, feathered and expanded", [] {
                        FramePlan p = plan_of();
                        PlanSample s = pixels_sample(5);
                        // The list starts with Add, so coverage begins at zero. The others then
                        // cut, limit and flip what is there; a feather of 20 gives sigma 10, which
                        // takes the box blurs, while 6 gives sigma 3 and the exact kernel.
                        s.masks = {square_mask(20, 10, 200, 120, MaskMode::Add, 6),
                                   square_mask(60, 40, 120, 90, MaskMode::Subtract, 0, 3),
                                   square_mask(0, 0, 180, 144, MaskMode::Intersect, 20),
                                   square_mask(100, 20, 240, 60, MaskMode::Difference, 0, -2, true)};
                        p.layers.push_back(layer_of(std::move(s)));
                        return p;
                    }});
    for (const auto mode : {frame::MatteMode::Alpha, frame::MatteMode::AlphaInverted, frame::MatteMode::Luma,
                            frame::MatteMode::LumaInverted}) {
        rows.push_back({"matte " + std::to_string(int(mode)), [mode] {
                            FramePlan p = plan_of();
                            PlanLayer l = layer_of(pixels_sample(6));
                            l.matte = std::make_unique<model::Matte>();
                            // The matte's picture is shifted by 10 pixels, so the canvas has a
                            // strip where the matte is empty and its inverted modes differ most
                            // from the plain ones.
                            l.matte->layer = layer_of(pixels_sample(7, {1, 0, 0, 1, 10, 0}));
                            l.matte->mode = mode;
                            p.layers.push_back(std::move(l));
                            return p;
                        }});
    }
    rows.push_back({"adjustment layer with a mask", [] {
                        FramePlan p = plan_of();
                        p.layers.push_back(layer_of(pixels_sample(8)));
                        // The sample gets no source, so its coverage comes from the mask alone;
                        // the inverted colours must stay inside the mask and mix in at 0.8.
                        PlanSample s;
                        s.masks = {square_mask(30, 20, 180, 110, MaskMode::Add, 10)};
                        s.effects = {fx::InvertSettings{1.0f}};
                        s.opacity = 0.8f;
                        PlanLayer adj = layer_of(std::move(s));
                        adj.adjustment = true;
                        p.layers.push_back(std::move(adj));
                        return p;
                    }});
    rows.push_back({"16 motion-blur samples", [] {
                        FramePlan p = plan_of();
                        PlanLayer l;
                        // Even samples move by whole pixels and odd ones by half pixels, so copied
                        // and filtered placements meet in one average. They share one id and so
                        // one upload.
                        for (int i = 0; i < 16; ++i) l.samples.push_back(pixels_sample(9, {1, 0, 0, 1, i * 1.5, i * 0.5}));
                        p.layers.push_back(std::move(l));
                        return p;
                    }});
    rows.push_back({"text and shapes", [] {
                        FramePlan p = plan_of();
                        PlanSample text;
                        model::TextSpec spec;
                        spec.text = "Zorvik 42";
                        spec.family = "DejaVu Sans";
                        spec.size = 40;
                        spec.fill = {1, 0.5f, 0.25f, 1};
                        // Far more than the nine characters of the text, so the whole text is
                        // shown.
                        spec.visible_chars = 1000;
                        text.source = plan::Text{1, spec};
                        text.matrix = {1, 0, 0, 1, 20, 30};
                        p.layers.push_back(layer_of(std::move(text)));
                        using geometry::PathElement;
                        auto node = std::make_shared<vector::SceneNode>();
                        vector::PaintOp::Fill fill;
                        fill.paint.value = vector::ScenePaint::Solid{{0.2f, 0.8f, 0.4f, 0.7f}};
                        node->payload = vector::PathNode{{PathElement::move_to({10, 10}), PathElement::line_to({90, 20}),
                                                          PathElement::line_to({60, 70}), PathElement::close()},
                                                         {vector::PaintOp{fill}}};
                        auto scene = std::make_shared<vector::VectorScene>();
                        scene->roots = {node};
                        PlanSample shapes;
                        // The triangle lies inside the 100 × 80 bounds, so nothing of it is cut
                        // off.
                        shapes.source = plan::Shapes{id_of(40), {0, 0, 100, 80}, 1,
                                                     std::make_shared<shapes::VectorShapeScene>(scene)};
                        shapes.matrix = {1, 0, 0, 1, 140, 40};
                        p.layers.push_back(layer_of(std::move(shapes)));
                        return p;
                    }});
    // Sits on both sides of the depth limit. With 16 wrappers the innermost plan is drawn at depth
    // 16 and still shows; with 17 it is past the limit, and both walks must leave the canvas
    // empty.
    for (const uint32_t depth : {16u, 17u}) {
        rows.push_back({"nested " + std::to_string(depth), [depth] {
                            FramePlan inner = plan_of();
                            inner.layers.push_back(layer_of(pixels_sample(10)));
                            for (uint32_t i = 0; i < depth; ++i) {
                                FramePlan outer = plan_of();
                                PlanSample s;
                                // Moves the plan into a wrapper and then takes the wrapper as the
                                // new inner plan, so each turn adds one level.
                                s.source = plan::Comp{std::make_unique<FramePlan>(std::move(inner))};
                                outer.layers.push_back(layer_of(std::move(s)));
                                inner = std::move(outer);
                            }
                            return inner;
                        }});
    }
    check_rows(rows);
}

// Runs each listed kind at progress 0.3, where both pictures have a part in the result and a swap
// of the two would show.
TEST(GpuWalk, TransitionsMatchTheProcessor) {
    using model::TransitionKind;
    std::vector<Row> rows;
    // The four numbers mean different things for each kind: a colour for the dip, angle and
    // feather for the wipe, feather for the iris. The kinds with empty braces read none here.
    const std::pair<TransitionKind, std::array<double, 4>> kinds[] = {
        {TransitionKind::CrossDissolve, {}},        {TransitionKind::DipToColor, {0.9, 0.3, 0.1, 1}},
        {TransitionKind::Wipe, {30, 12, 0, 0}},     {TransitionKind::Push, {}},
        {TransitionKind::Slide, {}},                {TransitionKind::Iris, {8, 0, 0, 0}},
        {TransitionKind::Zoom, {}}};
    for (const auto& [kind, values] : kinds) {
        rows.push_back({"transition " + std::to_string(int(kind)),
                        [kind, values] {
                            FramePlan from = plan_of(), to = plan_of();
                            from.layers.push_back(layer_of(pixels_sample(11)));
                            to.layers.push_back(layer_of(pixels_sample(12)));
                            plan::Transition t;
                            t.progress = 0.3f;
                            t.from = std::make_unique<FramePlan>(std::move(from));
                            t.to = std::make_unique<FramePlan>(std::move(to));
                            // The direction matters only to push and slide; the other kinds ignore
                            // it.
                            t.transition = {kind, model::TransitionDirection::Right, values};
                            PlanSample s;
                            s.source = std::move(t);
                            FramePlan p = plan_of();
                            p.layers.push_back(layer_of(std::move(s)));
                            return p;
                        },
                        kind == TransitionKind::Wipe || kind == TransitionKind::Iris});
    }
    // The second picture is 128 × 72, so the two cannot be blended and both walks must show the
    // first alone, even at progress 0.5.
    rows.push_back({"pictures of different sizes show the first", [] {
                        FramePlan from = plan_of(), to = plan_of(128, 72);
                        from.layers.push_back(layer_of(pixels_sample(11)));
                        to.layers.push_back(layer_of(pixels_sample(12)));
                        plan::Transition t;
                        t.progress = 0.5f;
                        t.from = std::make_unique<FramePlan>(std::move(from));
                        t.to = std::make_unique<FramePlan>(std::move(to));
                        t.transition = {TransitionKind::CrossDissolve, model::TransitionDirection::Left, {}};
                        PlanSample s;
                        s.source = std::move(t);
                        FramePlan p = plan_of();
                        p.layers.push_back(layer_of(std::move(s)));
                        return p;
                    }});
    check_rows(rows);
}

// Picks the settings type by its position in the variant and value-initialises it, which gives
// that kind's defaults.
template <size_t I>
fx::EffectOp default_effect() {
    return fx::EffectOp(fx::EffectOp::Settings(std::in_place_index<I>));
}

// Expands over the index sequence, one effect for each position, so a kind added to the variant is
// tested without a new line here.
template <size_t... I>
std::vector<fx::EffectOp> every_default(std::index_sequence<I...>) {
    return {default_effect<I>()...};
}

// A layer drawn with one effect, placed a little off the canvas corner and scaled, so that the
// effect sees a frame origin, a scale and the margins the walk adds.
FramePlan effect_plan(const fx::EffectOp& op) {
    FramePlan p = plan_of();
    p.background = model::Colour{0.1f, 0.1f, 0.1f, 1};
    // The layer starts at −24, −12 and is enlarged by 1.25, so its top left corner lies off the
    // canvas and the effect's pixel grid does not match the canvas grid.
    PlanSample s = pixels_sample(13, {1.25, 0, 0, 1.25, -24, -12});
    s.effects = {op};
    p.layers.push_back(layer_of(std::move(s)));
    return p;
}

// These kinds decide in steps, by cell, by key or by level, so a tiny difference in a value can
// flip a whole pixel. They get the small allowance in check_rows.
bool threshold_kind(fx::EffectKind k) {
    using K = fx::EffectKind;
    switch (k) {
        case K::Posterize: case K::Mosaic: case K::BlurArea: case K::ChromaKey: case K::LumaKey:
        case K::Timecode: case K::Particles: case K::Wipe: case K::Noise: return true;
        default: return false;
    }
}

// Defaults may leave a picture nearly unchanged, so this proves mainly that each kind is handled
// on the card at all; the next list of settings tests the mathematics.
TEST(GpuWalk, EveryEffectKindWithItsDefaultsMatchesTheProcessor) {
    std::vector<Row> rows;
    for (const fx::EffectOp& op : every_default(std::make_index_sequence<fx::kEffectKindCount>())) {
        rows.push_back({std::string(fx::kind_name(op.kind())), [op] { return effect_plan(op); }, threshold_kind(op.kind())});
    }
    check_rows(rows);
}

// A 3 × 3 × 3 cube that bends every channel, its id from the seed.
fx::LutSettings cube_lut(uint8_t seed, float amount, bool perceptual) {
    // Writes the table as .cube text and parses it, so the test uses the same path as a real file.
    // Red changes fastest, as the format demands, which is why it is the inner loop.
    std::string text = "LUT_3D_SIZE 3\n";
    for (int b = 0; b < 3; ++b) {
        for (int g = 0; g < 3; ++g) {
            for (int r = 0; r < 3; ++r) {
                // Powers keep 0 and 1 in place and lift the middle: for seed 1 the red value at
                // 0.5 becomes 0.5 to the power 0.61, about 0.655. A different exponent for each
                // channel reveals swapped channels.
                const auto bend = [&](int v, int k) { return std::pow(v / 2.0, 0.6 + 0.1 * k + 0.01 * seed); };
                text += std::to_string(bend(r, 0)) + " " + std::to_string(bend(g, 1) * 0.9) + " " + std::to_string(bend(b, 2)) + "\n";
            }
        }
    }
    auto parsed = color_core::lut::parse_cube_lut(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // An EXPECT, since googletest's ASSERT needs a function that returns nothing. If parsing
    // fails, the settings go out without a table and the test has already failed.
    EXPECT_TRUE(parsed.has_value());
    fx::LutSettings s;
    s.id = id_of(seed);
    s.amount = amount;
    s.perceptual = perceptual;
    if (parsed) s.table = std::make_shared<const color_core::lut::CubeLut>(std::move(*parsed));
    return s;
}

// The cache is not trimmed one by one: when a new id meets sixteen stored tables, all of them go
// and the new one is alone.
TEST(GpuWalk, ASeventeenthLookUpTableEmptiesTheTableCache) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device, processor::processor_parts());
    for (uint8_t i = 1; i <= 16; ++i) EXPECT_NE(gpu.lut_table(cube_lut(i, 1, false)), VK_NULL_HANDLE);
    EXPECT_EQ(gpu.lut_tables(), 16u);
    // An id already stored must neither add a table nor empty the cache, and must give the same
    // buffer each time.
    const VkBuffer again = gpu.lut_table(cube_lut(3, 1, false));
    EXPECT_EQ(gpu.lut_tables(), 16u);
    EXPECT_EQ(gpu.lut_table(cube_lut(3, 1, false)), again);
    EXPECT_NE(gpu.lut_table(cube_lut(17, 1, false)), VK_NULL_HANDLE);
    EXPECT_EQ(gpu.lut_tables(), 1u);
}

// Uses settings away from the defaults, often several for one kind, to reach both sides of a
// branch: small and large blur, positive and negative bulge and choker, glow with and without a
// colour of its own.
TEST(GpuWalk, EffectSettingsMatchTheProcessor) {
    std::vector<fx::EffectOp> ops = {
        fx::BlurSettings{3.0f},
        fx::BlurSettings{14.0f},
        fx::BoxBlurSettings{4.0f},
        fx::PosterizeSettings{5},
        fx::BlackWhiteSettings{0.7f},
        fx::SepiaSettings{0.8f},
        fx::InvertSettings{0.6f},
        fx::ColorizeSettings{200, 0.7f},
        fx::LumaKeySettings{0.3f, 0.2f, true},
        fx::NoiseSettings{0.6f, true, 77},
        fx::VignetteSettings{0.8f, 0.7f},
        fx::ToneSettings{0.3f, -0.2f, 0.4f, 0.1f, 0.5f, 0.2f},
        fx::ToneMapSettings{{{0.1f, 0.0f, 0.3f}, {0.9f, 0.5f, 0.2f}, {1.0f, 1.0f, 0.8f}}, 0.9f},
        fx::PhotoFilterSettings{{1.0f, 0.6f, 0.2f}, 0.5f},
        fx::MosaicSettings{7},
        fx::BlurAreaSettings{{100, 60}, {90, 50}, 6},
        fx::FindEdgesSettings{6},
        fx::FillSettings{{0.2f, 0.4f, 0.1f, 0.8f}, 0.6f},
        fx::LetterboxSettings{0.2f},
        fx::ColorCorrectSettings{0.3f, 20, -10, 15, 30, -20, 40, 1.3f},
        fx::ColorCorrectSettings{-0.5f, 0, 0, -10, -40, 60, 0, 0.8f},
        fx::LevelsSettings{0.1f, 0.85f, 1.4f, 0.05f, 0.95f},
        fx::CurvesSettings{{{0, 0.1f}, {0.5f, 0.6f}, {1, 0.9f}}, fx::Curve{{0, 0}, {0.3f, 0.5f}, {1, 1}}, std::nullopt,
                           fx::Curve{{0, 0.2f}, {1, 0.8f}}},
        fx::ChromaKeySettings{{0.1f, 0.6f, 0.3f}, 0.3f, 0.2f, 0.5f},
        cube_lut(1, 0.8f, false),
        cube_lut(2, 1.0f, true),
        fx::DropShadowSettings{{0.1f, 0.0f, 0.2f, 0.9f}, 0.8f, 135, 9, 6},
        fx::GlowSettings{0.4f, 5, 0.8f, std::nullopt},
        fx::GlowSettings{0.3f, 12, 1.2f, fx::Rgba{0.5f, 0.4f, 0.1f, 0.6f}},
        fx::SharpenSettings{1.5f, 2},
        fx::DirectionalBlurSettings{30, 14},
        fx::TwirlSettings{120, 60, {120, 70}},
        fx::BulgeSettings{0.6f, 50, {100, 60}},
        fx::BulgeSettings{-0.5f, 40, {150, 80}},
        fx::MirrorSettings{{128, 72}, 30},
        fx::RadialBlurSettings{0.4f, {120, 60}, true},
        fx::RadialBlurSettings{0.3f, {100, 80}, false},
        fx::WaveWarpSettings{8, 40, 30, 0.25f},
        fx::MotionTileSettings{2.5f, 1.5f, true},
        fx::MotionTileSettings{1.7f, 3, false},
        fx::OffsetSettings{{60, 100}},
        fx::CornerPinSettings{{fx::Point{10, 5}, fx::Point{230, 20}, fx::Point{0, 140}, fx::Point{250, 120}}},
        fx::RepositionSettings{{128, 72}, {110, 80}, 0.8f, 20, 0.9f},
        fx::PuppetSettings{{{30, 30, 40, 35}, {200, 100, 190, 90}, {120, 60, 120, 60}}},
        fx::OutlineSettings{{0.9f, 0.8f, 0.1f, 1.0f}, 4},
        fx::ChokerSettings{3},
        fx::ChokerSettings{-2},
        fx::BevelSettings{6, 135, 0.7f},
        fx::MedianSettings{1},
        fx::MedianSettings{3},
        fx::DenoiseSettings{0.6f},
        fx::TurbulenceSettings{6, 20, 0.4f, 9},
        fx::Paint{fx::PaintRamp{{20, 10}, {200, 120}, {0.9f, 0.1f, 0.2f}, {0.1f, 0.3f, 0.9f}, false}},
        fx::Paint{fx::PaintRamp{{120, 70}, {200, 120}, {0.9f, 0.8f, 0.2f}, {0.1f, 0.3f, 0.4f}, true}},
        fx::Paint{fx::PaintFourCorners{{fx::Rgb{1, 0, 0}, fx::Rgb{0, 1, 0}, fx::Rgb{0, 0, 1}, fx::Rgb{1, 1, 0}}}},
        fx::Paint{fx::PaintNoise{12, 1.5f, 0.1f, 3, 0.7f, 5}},
        fx::Paint{fx::PaintCheckers{9, {0.9f, 0.9f, 0.9f}, {0.2f, 0.3f, 0.1f}}},
        fx::LensFlareSettings{{80, 40}, 1.2f, {1.0f, 0.8f, 0.5f}},
        fx::ParticlesSettings{40, 1.5f, {120, 70}, 60, 90, 30, 20, 3, {1, 0.5f, 0.2f, 1}, {0.1f, 0.1f, 0.5f, 0.2f}, 3, 1.25},
        fx::TimecodeSettings{14, {120, 60}, {1, 1, 1, 1}, 25, 3725.6},
        fx::Wipe{fx::WipeLinear{0.4f, 30, 12}},
        fx::Wipe{fx::WipeRadial{0.6f, 37, {120, 70}}},
        fx::Wipe{fx::WipeBlocks{0.5f, 12, 4}},
    };
    std::vector<Row> rows;
    for (const fx::EffectOp& op : ops) {
        // Captures the effect by value, because the function runs later, from check_rows.
        rows.push_back({std::string(fx::kind_name(op.kind())), [op] { return effect_plan(op); }, threshold_kind(op.kind())});
    }
    check_rows(rows);
}

// Both back ends add the same samples of the directional blur: within a level of each other along
// and near the axes and off them, short and long.
TEST(GpuWalk, DirectionalBlurIsWithinALevelOfTheProcessor) {
    auto device = test_device();
    ASSERT_TRUE(device);
    // The angles lie on an axis, just beside one and well off both. The length of 400 is more than
    // the canvas is wide, so many samples fall outside the picture.
    for (const auto& [angle, length] : std::vector<std::pair<float, float>>{
             {0, 16}, {0.02f, 92}, {30, 16}, {45, 92}, {90, 40}, {-30, 400}}) {
        SCOPED_TRACE(std::to_string(angle) + " degrees, length " + std::to_string(length));
        cpu::CpuCompositor processor(processor::processor_parts());
        GpuCompositor gpu(device, processor::processor_parts());
        const FramePlan p = effect_plan(fx::DirectionalBlurSettings{angle, length});
        const auto a = raster_core::convert::to_bgra8(*processor.render(p));
        const auto b = raster_core::convert::to_bgra8(backend::download_frame(gpu, gpu.render(p)));
        ASSERT_EQ(a.size(), b.size());
        // Stricter than check_rows: the largest difference of the whole picture may be one level,
        // where rows allow two.
        EXPECT_LE(compare(a, b).largest, 1);
    }
}

}  // namespace
}  // namespace compositor::gpu::walk

namespace compositor::gpu::walk {
namespace {

// Opaque, with values in steps of 1/64 and 1/32, which half precision holds exactly. The upload
// therefore changes nothing and exact comparisons are possible.
LinearFrame ramp_frame(uint64_t w, uint64_t h) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (uint64_t y = 0; y < h; ++y) {
        for (uint64_t x = 0; x < w; ++x) {
            float* p = f.pixels.data() + f.index(x, y);
            p[0] = float((x * 3 + y) % 64) / 64.0f;
            p[1] = float(y % 32) / 32.0f;
            p[2] = 0.25f;
            p[3] = 1.0f;
        }
    }
    return f;
}

// Checks the sigma limits by counting passes as well as by comparing with the processor's blur,
// because a wrong branch could still give a very similar picture.
TEST(GpuBlur, SigmaRulesAndHeldEdges) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device, processor::processor_parts());
    const GpuFrame image = gpu.upload(ramp_frame(40, 24));
    // Below 0.3 or not a number: the image itself.
    for (const float sigma : {0.29f, std::nanf("")}) {
        const uint64_t before = gpu.passes_pending();
        // The same image handle and not just equal pixels: no copy is made and no pass is
        // recorded.
        EXPECT_EQ(gpu.gaussian_blur(image, sigma).image, image.image) << sigma;
        EXPECT_EQ(gpu.passes_pending(), before);
    }
    // The exact kernel up to 8 (two passes), three box blurs of two passes each above.
    for (const auto& [sigma, passes] : {std::pair{0.3f, 2u}, {8.0f, 2u}, {8.0001f, 6u}}) {
        // The counter is read right before the blur, as the uploads and downloads around it may
        // change the number of waiting passes.
        const uint64_t before = gpu.passes_pending();
        const GpuFrame blurred = gpu.gaussian_blur(image, sigma);
        EXPECT_EQ(gpu.passes_pending() - before, passes) << sigma;
        LinearFrame expected = ramp_frame(40, 24);
        compositor::blur::gaussian_blur(expected, sigma);
        const LinearFrame got = backend::download_frame(gpu, blurred);
        float largest = 0;
        for (size_t i = 0; i < got.pixels.size(); ++i) largest = std::max(largest, std::fabs(got.pixels[i] - expected.pixels[i]));
        // 0.002 is about half of one 8-bit level, so the two blurs look the same once the picture
        // is converted.
        EXPECT_LT(largest, 2e-3f) << sigma;
    }
    // One pixel wide, blurred along its rows: clamped reads see only itself.
    LinearFrame column = ramp_frame(1, 20);
    const GpuFrame tall = gpu.upload(column);
    // Every read to the left and right is held at the one column, so the average is the pixel
    // itself. The values must come back exactly, not merely close.
    EXPECT_EQ(backend::download_frame(gpu, gpu.box_blur_pass(tall, 5, true)), column);
    EXPECT_EQ(gpu.pending_error(), std::nullopt);
}

// A line is cut into segments of 128 pixels, and 64 invocations make one group. A grid side may
// hold at most 65,535 groups here; 131,072 groups are just more than two such rows, so three are
// needed.
TEST(GpuBlur, BoxDispatchCoversEveryLineAndSegment) {
    // 16,384 lines of 128 segments: 2,097,152 invocations in 32,768 groups, one grid row.
    EXPECT_EQ(backend::box_dispatch(16'384, 16'384, true), (backend::BoxDispatch{32'768, 1}));
    // 128 segments of 65,536 lines would need 131,072 groups: a second grid dimension.
    EXPECT_EQ(backend::box_dispatch(16'384, 65'536, true), (backend::BoxDispatch{65'535, 3}));
    EXPECT_EQ(backend::box_dispatch(1, 1, false), (backend::BoxDispatch{1, 1}));
    EXPECT_EQ(backend::box_dispatch(129, 2, true), (backend::BoxDispatch{1, 1}));  // 2 lines × 2 segments
}

// The pass count shows that a strong reduction goes through the halving steps, and exact pixels
// show that a whole-pixel shift goes round the filter.
TEST(GpuWalkEdges, MinifiedPicturesAreHalvedAndWholePixelShiftsCopied) {
    auto device = test_device();
    ASSERT_TRUE(device);
    {
        // 4000 × 300 at 10 %: both sides halved three times (0.2, 0.4, 0.8), then averaged by area
        // down to 400 × 30, one axis at a time.
        GpuCompositor gpu(device, processor::processor_parts());
        FramePlan p = plan_of(400, 30);
        PlanSample s;
        // A solid colour stays the same under any averaging, so a wrong sum of weights in one of
        // the steps would show as a changed value.
        s.source = plan::Solid{4000, 300, {0.5f, 0.25f, 0.125f, 1}};
        s.matrix = {0.1, 0, 0, 0.1, 0, 0};
        p.layers.push_back(layer_of(std::move(s)));
        // Blank, solid, three halves, two area passes, the placement, the composite.
        gpu.render(p);
        EXPECT_EQ(gpu.passes_pending(), 9u);
        // The second render of the same plan is answered from the plan cache, so the download
        // reads the picture whose passes were counted above.
        const LinearFrame out = backend::download_frame(gpu, gpu.render(p));
        EXPECT_NEAR(out.pixels[out.index(200, 15) + 0], 0.5f, 1e-3f);
    }
    {
        GpuCompositor gpu(device, processor::processor_parts());
        FramePlan p = plan_of(64, 48);
        // Moves the picture 5 right and 3 up, so canvas pixel (x + 5, y) must hold source pixel
        // (x, y + 3).
        p.layers.push_back(layer_of(pixels_sample(20, {1, 0, 0, 1, 5, -3})));
        const LinearFrame out = backend::download_frame(gpu, gpu.render(p));
        const auto& source = std::get<plan::Pixels>(p.layers[0].samples[0].source).picture;
        // The ranges stop at 50 × 40 so that x + 5 and y + 3 stay inside the 64 × 48 canvas.
        for (uint64_t y = 0; y < 40; ++y) {
            for (uint64_t x = 0; x < 50; ++x) {
                for (int k = 0; k < 4; ++k) {
                    // Exact equality is fair because the fixture already holds half-precision
                    // values and the layer lies alone on an empty background. ASSERT stops at the
                    // first wrong pixel instead of printing thousands.
                    ASSERT_EQ(out.pixels[out.index(x + 5, y) + k], source->pixels[source->index(x, y + 3) + k]) << x << "," << y;
                }
            }
        }
    }
}

// Draws one mask twice and then at a large size, and tells a cache hit from a new drawing by
// submissions and passes.
TEST(GpuWalkEdges, MasksAreCachedUnlessLarge) {
    auto device = test_device();
    ASSERT_TRUE(device);
    GpuCompositor gpu(device, processor::processor_parts());
    // The feather of 4 gives sigma 2, so a mask that was drawn again would add blur passes to the
    // count.
    const std::vector<animation::Mask> masks{square_mask(5, 5, 50, 40, animation::MaskMode::Add, 4)};
    gpu.draw_masks(masks, 64, 48, frame::kIdentity, 1);
    EXPECT_EQ(gpu.masks().size(), 1u);
    const uint64_t passes = gpu.passes_pending();
    // The same outline in target pixels: taken from the cache, no upload and no feathering.
    const uint64_t submissions = gpu.submissions();
    gpu.draw_masks(masks, 64, 48, frame::kIdentity, 1);
    EXPECT_EQ(gpu.submissions(), submissions);
    EXPECT_EQ(gpu.passes_pending() - passes, 2u);  // the start and the one combination
    // 4000 × 3000 × 8 bytes is above the 80 MiB a stored mask may have.
    gpu.draw_masks(masks, 4000, 3000, frame::kIdentity, 1);
    // Still one entry: the large mask was drawn but not stored, and it did not push out the small
    // one.
    EXPECT_EQ(gpu.masks().size(), 1u);
    EXPECT_EQ(gpu.pending_error(), std::nullopt);
}

}  // namespace
}  // namespace compositor::gpu::walk
