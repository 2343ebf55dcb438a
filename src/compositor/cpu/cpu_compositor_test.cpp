/*
 * Tests the compositor by rendering small plans and comparing them with independent references: a
 * plain per-pixel walk, frames worked out by hand, or a second render made another way. The
 * helpers at the top build repeatable pictures and one-layer plans, and recording kernels show
 * what the effects were given. Many checks ask for equal bytes or for the same frame object,
 * because sharing and caching are part of what is tested. Where a cached plan would hide the
 * behaviour in question, the test uses a fresh compositor.
 */
#include "compositor/cpu/cpu_compositor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>
#include <oneapi/tbb/global_control.h>

#include "compositor/animation/animation.h"
#include "compositor/frame/compose.h"
#include "compositor/frame/memory_guard.h"

namespace compositor::cpu {
namespace {

using model::FramePlan;
using model::PlanLayer;
using model::PlanSample;
namespace plan = model::plan;

// A repeatable picture with premultiplied colours. Alpha runs from 0 to 1 in tenths, and each
// colour is alpha times a factor of at most 1, so no colour exceeds its alpha. The seed shifts the
// alpha pattern.
frame::SharedFrame picture(std::uint64_t w, std::uint64_t h, std::uint32_t seed) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::uint64_t y = 0; y < h; ++y) {
        for (std::uint64_t x = 0; x < w; ++x) {
            float* p = f.pixels.data() + f.index(x, y);
            const float a = static_cast<float>((x * 7 + y * 13 + seed) % 11) / 10.0f;
            p[0] = a * static_cast<float>(x % 5) / 4.0f;
            p[1] = a * static_cast<float>(y % 3) / 2.0f;
            p[2] = a * 0.5f;
            p[3] = a;
        }
    }
    return frame::share(std::move(f));
}

// Alpha exactly 1 everywhere, colours in 0..1 with zeros; with signed_zero one value is -0.
frame::SharedFrame opaque_picture(std::uint64_t w, std::uint64_t h, bool signed_zero) {
    LinearFrame f = LinearFrame::zeroed(w, h, 4);
    for (std::size_t i = 0; i < f.pixels.size(); ++i) {
        f.pixels[i] = i % 4 == 3 ? 1.0f : static_cast<float>(i % 9) / 8.0f;
    }
    if (signed_zero) {
        // This touches the first channel of the middle pixel and leaves its alpha at 1.
        f.pixels[f.index(w / 2, h / 2)] = -0.0f;
    }
    return frame::share(std::move(f));
}

// The compositor finds pixels pictures in its cache by this id, so different pictures drawn by one
// compositor need different numbers.
model::ContentId id_of(std::uint8_t n) {
    model::ContentId id{};
    id[0] = n;
    return id;
}

PlanSample pixels_sample(frame::SharedFrame pic, std::uint8_t id, frame::Affine m, float opacity = 1) {
    PlanSample s;
    // The declared size equals the picture's own, which makes the scale 1. Braced initialisers run
    // from left to right, so both sizes are read before pic is moved from.
    s.source = plan::Pixels{id_of(id), double(pic->width), double(pic->height), std::move(pic)};
    s.matrix = m;
    s.opacity = opacity;
    return s;
}

PlanLayer layer_of(PlanSample s, std::uint8_t blend = 1) {
    PlanLayer l;
    l.samples.push_back(std::move(s));
    l.blend = blend;
    return l;
}

// With no background set, the plan starts out transparent.
FramePlan plan_of(std::uint32_t w, std::uint32_t h) {
    FramePlan p;
    p.width = w;
    p.height = h;
    return p;
}

// The plain reference: every canvas pixel centre mapped back, bilinear between source pixel
// centres with transparency outside, scaled by the opacity, laid over the result (source-over).
void reference_place_over(LinearFrame& result, const LinearFrame& src, const frame::Affine& m, float opacity) {
    // The inverse mapping divides by the determinant, so the matrix must be invertible.
    const double det = m[0] * m[3] - m[1] * m[2];
    const auto px = [&](long i, long j, int c) -> double {
        if (i < 0 || j < 0 || i >= long(src.width) || j >= long(src.height)) return 0;
        return src.pixels[src.index(std::uint64_t(i), std::uint64_t(j)) + c];
    };
    for (std::uint64_t y = 0; y < result.height; ++y) {
        for (std::uint64_t x = 0; x < result.width; ++x) {
            const double cx = x + 0.5 - m[4], cy = y + 0.5 - m[5];
            // The inverse matrix gives a position in the source, and taking off 0.5 turns it into
            // an index between pixel centres. Under the identity, x = 3 has its centre at 3.5 and
            // maps back to exactly 3.
            const double sx = (m[3] * cx - m[2] * cy) / det - 0.5, sy = (-m[1] * cx + m[0] * cy) / det - 0.5;
            // Rounding goes down, not towards zero: -0.25 has to become index -1, so that the edge
            // pixel blends with the transparency outside.
            const long i = long(std::floor(sx)), j = long(std::floor(sy));
            const double fx = sx - i, fy = sy - j;
            double s[4];
            for (int c = 0; c < 4; ++c) {
                const double top = px(i, j, c) + (px(i + 1, j, c) - px(i, j, c)) * fx;
                const double bottom = px(i, j + 1, c) + (px(i + 1, j + 1, c) - px(i, j + 1, c)) * fx;
                // Opacity scales all four channels because the colours are premultiplied.
                s[c] = (top + (bottom - top) * fy) * opacity;
            }
            float* d = result.pixels.data() + result.index(x, y);
            const double inv = 1 - s[3];
            for (int c = 0; c < 4; ++c) d[c] = float(s[c] + d[c] * inv);
        }
    }
}

// A size mismatch fails the test, yet the loop must not run past the shorter frame, hence the min.
double worst_difference(const LinearFrame& a, const LinearFrame& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    double worst = 0;
    for (std::size_t i = 0; i < std::min(a.pixels.size(), b.pixels.size()); ++i) {
        worst = std::max(worst, double(std::fabs(a.pixels[i] - b.pixels[i])));
    }
    return worst;
}

// The order is a, b, c, d, e, f with x' = a·x + c·y + e and y' = b·x + d·y + f. At 90 degrees and
// scale 1 the point (1, 0) goes to (0, 1), which is downwards in the frame.
frame::Affine rotation_scale(double degrees, double scale, double e, double f) {
    const double t = degrees * std::numbers::pi / 180;
    return {std::cos(t) * scale, std::sin(t) * scale, -std::sin(t) * scale, std::cos(t) * scale, e, f};
}

// Puts a turned picture, a half-opaque solid and a nested plan over a translucent background, so
// that placement, opacity and nesting are checked together against the reference.
TEST(CpuCompositor, TransformedPixelsSolidAndNestedLayersMatchAPlainWalk) {
    const frame::SharedFrame a = picture(13, 9, 1);
    const frame::SharedFrame b = picture(7, 11, 5);
    const frame::Affine ma = rotation_scale(30, 1.3, 6.25, -1.5);
    // Enlarged and turned: a shrinking map also filters the source first (placement's own tests).
    const frame::Affine mb = rotation_scale(-75, 1.2, 14.4, 9.1);
    const frame::Affine mn = rotation_scale(12, 1.05, 3.3, 2.2);
    const frame::Affine ms = {1, 0, 0, 1, 2, 3};

    FramePlan nested = plan_of(20, 16);
    nested.layers.push_back(layer_of(pixels_sample(b, 2, mb, 0.8f)));
    FramePlan top = plan_of(24, 18);
    top.background = model::Colour{0.1f, 0.05f, 0.0f, 0.5f};
    top.layers.push_back(layer_of(pixels_sample(a, 1, ma)));
    PlanSample solid;
    solid.source = plan::Solid{5, 4, {0.2f, 0.3f, 0.1f, 0.6f}};
    solid.matrix = ms;
    solid.opacity = 0.5f;
    top.layers.push_back(layer_of(std::move(solid)));
    PlanSample comp;
    comp.source = plan::Comp{std::make_unique<FramePlan>(std::move(nested))};
    comp.matrix = mn;
    top.layers.push_back(layer_of(std::move(comp)));

    // The nested plan is first drawn into its own 20 × 16 canvas and then placed as a picture.
    // Placing its content directly in the outer frame would miss the clipping at the nested
    // frame's edge.
    LinearFrame expected_nested = LinearFrame::zeroed(20, 16, 4);
    reference_place_over(expected_nested, *b, mb, 0.8f);
    LinearFrame expected = *frame::filled(24, 18, {0.1f, 0.05f, 0.0f, 0.5f});
    reference_place_over(expected, *a, ma, 1.0f);
    reference_place_over(expected, *frame::filled(5, 4, {0.2f, 0.3f, 0.1f, 0.6f}), ms, 0.5f);
    reference_place_over(expected, expected_nested, mn, 1.0f);

    CpuCompositor compositor;
    const frame::SharedFrame out = compositor.render(top);
    // The reference computes in doubles and rounds once per layer, so the two agree closely but
    // not bit for bit.
    EXPECT_LT(worst_difference(*out, expected), 2e-5);
}

TEST(CpuCompositor, BackgroundsPassThroughAndTheCache) {
    CpuCompositor c;
    FramePlan bg = plan_of(3, 2);
    bg.background = model::Colour{0.5f, 0.25f, 0, 0.5f};
    EXPECT_EQ(*c.render(bg), *frame::filled(3, 2, {0.5f, 0.25f, 0, 0.5f}));
    EXPECT_EQ(*c.render(plan_of(3, 2)), *frame::transparent(3, 2));

    const auto two_layers = [](std::uint8_t blend) {
        FramePlan p = plan_of(9, 7);
        p.layers.push_back(layer_of(pixels_sample(picture(9, 7, 1), 1, frame::kIdentity), blend));
        p.layers.push_back(layer_of(pixels_sample(picture(9, 7, 3), 2, {1, 0, 0, 1, 0.5, 0}), blend));
        return p;
    };
    // The two blend numbers must give the same picture.
    EXPECT_EQ(*c.render(two_layers(0)), *c.render(two_layers(1)));

    const FramePlan p = two_layers(9);
    const frame::SharedFrame first = c.render(p);
    // Compares the frame pointers: a second drawing would have equal pixels but would be another
    // object.
    EXPECT_EQ(c.render(p).get(), first.get()) << "the second draw comes from the cache";
}

// A compositor told not to keep pictures lets a pixels source's picture go with its plan, and
// draws it the same.
TEST(CpuCompositor, PicturesOfPixelsSourcesAreKeptOnlyWhenAsked) {
    const frame::Affine moved{0.75, 0, 0, 0.75, 1.5, 0.25};
    // The baseline comes from a default compositor, which keeps pictures; both settings below must
    // draw exactly the same.
    const frame::SharedFrame kept_drawing = CpuCompositor().draw_sample(pixels_sample(picture(9, 7, 4), 1, moved), 9, 7, 0);
    for (const bool keep : {true, false}) {
        CompositorParts parts;
        parts.cache_pictures = keep;
        CpuCompositor c(parts);
        // Weak pointers watch the pictures without keeping them alive. After the inner block the
        // test's own handles are gone, so the compositor's cache is what may still hold them.
        std::weak_ptr<const LinearFrame> shown;
        std::weak_ptr<const LinearFrame> shown_in_part;
        {
            frame::SharedFrame pic = picture(9, 7, 4);
            shown = pic;
            EXPECT_EQ(*c.draw_sample(pixels_sample(pic, 1, moved), 9, 7, 0), *kept_drawing) << keep;
            // The content is the same but the id is 2, so draw_sample_part makes its own cache
            // entry instead of finding the first picture.
            frame::SharedFrame other = picture(9, 7, 4);
            shown_in_part = other;
            EXPECT_NE(c.draw_sample_part(pixels_sample(other, 2, moved), 9, 7, 0).frame->width, 0u) << keep;
        }
        EXPECT_EQ(shown.expired(), !keep);
        EXPECT_EQ(shown_in_part.expired(), !keep);
    }
}

TEST(CpuCompositor, FirstLayersOnTheirOwnCanvasDrawTheSame) {
    // The walk with the background made first and every layer blended onto it, as a reference for
    // the walk that composites the first layer in its own canvas.
    const auto walked = [](const FramePlan& p) {
        // Draws the samples through the compositor but blends them here one after another, so the
        // two walks differ in how the first layer meets the background.
        CpuCompositor c;
        SharedFrame result = frame::filled(p.width, p.height, p.background.value_or(model::Colour{}));
        for (const PlanLayer& l : p.layers) {
            frame::blend_onto(result, *c.draw_sample(l.samples.front(), p.width, p.height, 0),
                              raster_core::blend::BlendMode::from_number(l.blend).value());
        }
        return result;
    };
    // The backgrounds are none, opaque black and a translucent colour, so the first layer lands on
    // alpha 0, 1 and 0.5.
    for (const std::optional<model::Colour>& background :
         {std::optional<model::Colour>{}, std::optional<model::Colour>{model::Colour{0, 0, 0, 1}},
          std::optional<model::Colour>{model::Colour{0.2f, 0.1f, 0.0f, 0.5f}}}) {
        for (const std::uint8_t first_blend : {std::uint8_t{1}, std::uint8_t{4}, std::uint8_t{2}}) {
            // A picture with transparency, one plain opaque, and one opaque but for a -0.
            for (const SharedFrame& first :
                 {picture(40, 30, 1), opaque_picture(40, 30, false), opaque_picture(40, 30, true)}) {
                FramePlan p = plan_of(40, 30);
                p.background = background;
                p.layers.push_back(layer_of(pixels_sample(first, 1, frame::kIdentity), first_blend));
                p.layers.push_back(
                    layer_of(pixels_sample(picture(17, 9, 3), 2, rotation_scale(20, 1.2, 5.5, 3)), 9));
                const SharedFrame expected = walked(p);
                CpuCompositor c;
                const SharedFrame drawn = c.render(p);
                ASSERT_EQ(drawn->pixels.size(), expected->pixels.size());
                // Comparing bytes tells -0 from +0, which a comparison of floats would treat as
                // equal.
                EXPECT_EQ(std::memcmp(drawn->pixels.data(), expected->pixels.data(),
                                      drawn->pixels.size() * sizeof(float)),
                          0);
                EXPECT_EQ(c.cache().size(), 3u) << "the plan and both pictures";
            }
        }
    }
}

// An opaque layer in Normal mode at the identity hides the background fully, so the compositor can
// hand back the picture's own frame. It must not when that would change a bit: -0 + 0.1 × 0 is +0.
TEST(CpuCompositor, APlainOpaquePictureDrawnAsItIsIsTheResultItself) {
    for (const bool signed_zero : {false, true}) {
        const SharedFrame pic = opaque_picture(40, 30, signed_zero);
        FramePlan p = plan_of(40, 30);
        p.background = model::Colour{0.2f, 0.1f, 0.0f, 1.0f};
        p.layers.push_back(layer_of(pixels_sample(pic, 1, frame::kIdentity)));
        CpuCompositor c;
        const SharedFrame drawn = c.render(p);
        // The pointers are compared, which shows whether the frame was shared or copied.
        EXPECT_EQ(drawn == pic, !signed_zero) << "a -0 plus the background's zero is +0: that one is copied";
        SharedFrame expected = frame::filled(40, 30, *p.background);
        frame::blend_onto(expected, *pic, raster_core::blend::BlendMode::Normal);
        EXPECT_EQ(std::memcmp(drawn->pixels.data(), expected->pixels.data(), drawn->pixels.size() * sizeof(float)), 0);
    }
}

// The work may be split among threads in any way, but the bytes must not depend on the split. The
// plan mixes an enlarged picture with a turned, shrunken one that has a feathered mask, which
// brings filtering, masks and blending into the comparison.
TEST(CpuCompositor, SameBytesWithOneThreadAndWithAll) {
    const auto make = [] {
        FramePlan p = plan_of(301, 203);
        p.layers.push_back(layer_of(pixels_sample(picture(250, 180, 2), 1, rotation_scale(10, 1.1, 20.5, 3))));
        PlanSample masked = pixels_sample(picture(120, 90, 4), 2, rotation_scale(-40, 0.3, 150, 100), 0.9f);
        animation::Mask m;
        m.vertices = {{{10, 10}, {}, {30, 0}}, {{100, 20}, {}, {}}, {{60, 80}, {-20, 0}, {}}};
        m.closed = true;
        m.feather = 6;
        m.opacity = 1;
        masked.masks = {m};
        p.layers.push_back(layer_of(std::move(masked), 14));
        return p;
    };
    std::vector<float> one, all;
    {
        // The limit holds while this object lives, so the enclosing block lifts it before the
        // second render.
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, 1);
        one = CpuCompositor().render(make())->pixels;
    }
    all = CpuCompositor().render(make())->pixels;
    ASSERT_EQ(one.size(), all.size());
    EXPECT_EQ(std::memcmp(one.data(), all.data(), one.size() * sizeof(float)), 0);
}

TEST(CpuCompositor, NestingSixteenLevelsIsDrawnTheSeventeenthIsBlank) {
    const auto nest = [](int levels) {
        auto inner = std::make_unique<FramePlan>(plan_of(4, 4));
        inner->background = model::Colour{1, 1, 1, 1};
        // Wraps from the inside out: each round puts the plan so far into a new outer one. After
        // 16 rounds the white plan sits at depth 16, the last that render accepts.
        for (int i = 0; i < levels; ++i) {
            auto outer = std::make_unique<FramePlan>(plan_of(4, 4));
            PlanSample s;
            s.source = plan::Comp{std::move(inner)};
            outer->layers.push_back(layer_of(std::move(s)));
            inner = std::move(outer);
        }
        return inner;
    };
    // Fresh compositors: the key of a plan does not hold its depth, so one drawn higher up would
    // be found in the cache.
    EXPECT_EQ(*CpuCompositor().render(*nest(16)), *frame::filled(4, 4, {1, 1, 1, 1}));
    EXPECT_EQ(*CpuCompositor().render(*nest(17)), *frame::transparent(4, 4));
}

// Builds a white 3 × 3 bar that jumps between sample times, then compares the render with a sum
// worked out by hand.
TEST(CpuCompositor, MotionBlurAveragesSixteenWholePixelBarsWithTheFloatWeight) {
    // Keys at the exact sample times, held, each on a whole pixel.
    model::Composition comp;
    comp.width = 40;
    comp.height = 3;
    comp.frame_rate = 24;
    const double t = 1.0;
    std::vector<animation::AnimationKey> keys;
    std::vector<double> xs;
    for (int i = 0; i < 16; ++i) {
        // The sixteen times spread over half a frame around t: the first is 0.234375 of a frame
        // before it and the last the same distance after it.
        const double ti = ((i + 0.5) * 0.5 / 16 + -0.25) / 24 + t;
        // The steps are uneven whole pixels: 2, 3, 4, 8, 9 and so on up to 32. Neighbouring bars
        // overlap, and the last one ends at column 35 of 40, so none is clipped.
        xs.push_back(2.0 + i * 2 - (i % 3));
        animation::AnimationKey k;
        k.time = ti;
        k.value = animation::Vec2{xs.back(), 0};
        k.out_interpolation = animation::KeyInterpolation::Hold;
        k.in_interpolation = animation::KeyInterpolation::Hold;
        keys.push_back(k);
    }
    model::Layer bar;
    bar.motion_blur = 1;
    bar.position = animation::Animation::build(std::move(keys)).value();
    bar.source = model::SolidSource{3, 3, animation::AnimatedColor(animation::Rgba{1, 1, 1, 1})};
    comp.layers.push_back(std::move(bar));
    std::uint64_t counter = 0;
    auto p = model::Composition::resolve_at(comp, t, 0, counter);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->layers[0].samples.size(), 16u);

    std::vector<float> expected(40 * 3 * 4, 0.0f);
    // 1/16 is exact in a float, and so are sums of a few of them, which is why the final check can
    // ask for equal vectors and not just close ones.
    const float w = 1.0f / 16.0f;
    for (double x0 : xs) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 40; ++x) {
                const float v = x >= x0 && x < x0 + 3 ? 1.0f : 0.0f;
                for (int c = 0; c < 4; ++c) expected[(y * 40 + x) * 4 + c] += v * w;
            }
    }
    CpuCompositor c;
    EXPECT_EQ(c.render(*p)->pixels, expected);
}

// Test kernels: invert (1 − value on colour channels, premultiplied-safe for opaque pixels) and
// a recorder of what each application received.
struct Recorded {
    effects::EffectKind kind;
    std::uint64_t width, height;
    EffectContext context;
};

// Replaces the blur and invert kernels with ones that write to log. They hold it by reference, so
// it has to outlive any compositor made from these parts.
CompositorParts recording_parts(std::vector<Recorded>& log, std::uint64_t blur_margin = 0) {
    CompositorParts parts;
    auto& blur = parts.kernels[static_cast<std::size_t>(effects::EffectKind::Blur)];
    // The blur asks for the border the test chose and leaves the pixels alone, so a change in the
    // frame's size comes from the compositor.
    blur.margin = [blur_margin](const effects::EffectOp&, const EffectContext&) { return blur_margin; };
    blur.apply = [&log](const effects::EffectOp& op, LinearFrame& f, const EffectContext& ctx) {
        log.push_back({op.kind(), f.width, f.height, ctx});
    };
    auto& invert = parts.kernels[static_cast<std::size_t>(effects::EffectKind::Invert)];
    invert.apply = [&log](const effects::EffectOp& op, LinearFrame& f, const EffectContext& ctx) {
        log.push_back({op.kind(), f.width, f.height, ctx});
        for (std::size_t i = 0; i < f.pixels.size(); ++i) {
            // The index i + 3 - i % 4 is the alpha of the same pixel: for i = 5 it is 7.
            // Subtracting from alpha keeps the colour premultiplied, and with alpha 1 it is 1 -
            // value.
            if (i % 4 != 3) f.pixels[i] = f.pixels[i + 3 - i % 4] - f.pixels[i];
        }
    };
    return parts;
}

TEST(CpuCompositor, EffectsGetTheirContextAndTheCappedBorderInOrder) {
    std::vector<Recorded> log;
    CpuCompositor c(recording_parts(log, 3));
    // A 40-pixel-wide picture declared 20 units wide: scale 2, margins in picture pixels.
    PlanSample s = pixels_sample(picture(40, 10, 1), 1, {1, 0, 0, 1, 5, 5});
    // Changing the width alone is enough, since the scale is taken from the width.
    std::get<plan::Pixels>(s.source).width = 20;
    // The timing effect keeps its own kernel, which does not write to the log, so two entries are
    // expected from three effects.
    s.effects = {effects::InvertSettings{1}, effects::BlurSettings{1}, effects::TimingSettings{}};
    FramePlan p = plan_of(50, 30);
    p.layers.push_back(layer_of(std::move(s)));
    c.render(p);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, effects::EffectKind::Invert);
    EXPECT_EQ(log[1].kind, effects::EffectKind::Blur);
    // The invert runs first but sees the blur's border too: the margins are added up and the
    // picture is padded once, before the first kernel runs.
    for (const Recorded& r : log) {
        EXPECT_EQ(r.width, 46u);
        EXPECT_EQ(r.height, 16u);
        // The content stays 20 × 5 units at 0, while the frame starts 3 pixels, or 1.5 units,
        // further out at scale 2.
        EXPECT_EQ(r.context, (EffectContext{0, 0, 20, 5, -1.5, -1.5, 2}));
    }
    // 4000 + 2 × 48 is exactly 4096.
    EXPECT_EQ(effect_border_limit(4000, 4000), 48u);
    EXPECT_EQ(effect_border_limit(4096, 4096), 0u);
    // 1 + 2 × 2047 is 4095; one step more would give 4097 a side, over the limit.
    EXPECT_EQ(effect_border_limit(1, 1), 2047u);
    // For a long, thin picture the result must be the largest that fits: n stays within the limit
    // and n + 1 does not.
    const std::uint64_t n = effect_border_limit(5000, 7);
    EXPECT_LE((5000 + 2 * n) * (7 + 2 * n), 16'777'216u);
    EXPECT_GT((5000 + 2 * n + 2) * (7 + 2 * n + 2), 16'777'216u);
}

TEST(CpuCompositor, AFiveHundredPixelMarginOnA4000SquareSourceGetsTheCappedBorder) {
    // A cleared picture with one opaque corner pixel needs no fill and the canvas is tiny: only
    // the source and its bordered copy are large.
    LinearFrame big = LinearFrame::zeroed(4000, 4000, 4);
    // Fills the four values of the top-left pixel, which marks where the content begins.
    std::fill_n(big.pixels.begin(), 4, 1.0f);
    std::vector<Recorded> log;
    CpuCompositor c(recording_parts(log, 500));
    PlanSample s = pixels_sample(frame::share(std::move(big)), 1, frame::kIdentity);
    s.effects = {effects::BlurSettings{1}};
    FramePlan p = plan_of(2, 2);
    p.layers.push_back(layer_of(std::move(s)));
    const frame::SharedFrame out = c.render(p);
    ASSERT_EQ(log.size(), 1u);
    // The blur asked for 500 pixels but got 48 on each side, the most that keeps a 4000-pixel
    // square within 4096 × 4096.
    EXPECT_EQ(log[0].width, 4096u);
    EXPECT_EQ(log[0].height, 4096u);
    EXPECT_EQ(log[0].context, (EffectContext{0, 0, 4000, 4000, -48, -48, 1}));
    // The bordered picture is placed back where its content was: the corner pixel stays put.
    EXPECT_EQ(out->pixels[3], 1.0f);
    EXPECT_EQ(out->pixels[out->index(1, 1) + 3], 0.0f);
}

// Goes through the ways an adjustment layer limits its effect: opacity, a placed source, a matte
// and masks. The effect is an invert over a flat opaque colour, so a red of 0.25 reads 0.75 where
// the layer acts and 0.25 where it does not.
TEST(CpuCompositor, AdjustmentLayersFollowTheirRules) {
    const frame::SharedFrame opaque = frame::filled(6, 4, {0.25f, 0.5f, 0.75f, 1});
    const auto base_plan = [&] {
        FramePlan p = plan_of(6, 4);
        p.layers.push_back(layer_of(pixels_sample(opaque, 1, frame::kIdentity)));
        return p;
    };
    const auto adjustment = [](PlanSample s) {
        PlanLayer l = layer_of(std::move(s));
        l.adjustment = true;
        return l;
    };
    const auto invert_sample = [](float opacity) {
        PlanSample s;
        s.effects = {effects::InvertSettings{1}};
        s.opacity = opacity;
        return s;
    };
    std::vector<Recorded> log;

    // Opacity 0 or no effects: nothing changes and no kernel runs.
    for (float opacity : {0.0f, 1.0f}) {
        // The first round has an effect at opacity 0, the second full opacity without effects.
        PlanSample s = invert_sample(opacity);
        if (opacity > 0) s.effects.clear();
        FramePlan p = base_plan();
        p.layers.push_back(adjustment(std::move(s)));
        EXPECT_EQ(*CpuCompositor(recording_parts(log)).render(p), *opaque);
    }
    EXPECT_TRUE(log.empty());

    // No source, masks or matte: the whole frame, mixed by the opacity alone, with the whole-frame
    // context.
    FramePlan p = base_plan();
    p.layers.push_back(adjustment(invert_sample(0.5f)));
    frame::SharedFrame out = CpuCompositor(recording_parts(log)).render(p);
    // Red 0.25 inverts to 0.75, and half of each gives 0.5. Green is 0.5 before and after, so it
    // does not move.
    EXPECT_FLOAT_EQ(out->pixels[0], 0.5f);
    EXPECT_FLOAT_EQ(out->pixels[1], 0.5f);
    EXPECT_FLOAT_EQ(out->pixels[3], 1.0f);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].context, (EffectContext{0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(log[0].width, 6u);

    // With a source: only where the placed source is opaque; later samples are ignored.
    PlanSample first = invert_sample(1);
    // The solid is 2 wide and moved right by 1, so it covers columns 1 and 2.
    first.source = plan::Solid{2, 4, {1, 1, 1, 1}};
    first.matrix = {1, 0, 0, 1, 1, 0};
    PlanLayer two = adjustment(std::move(first));
    // This sample would cover the whole frame; were it used, columns 0 and 3 to 5 would be
    // inverted as well.
    PlanSample second = invert_sample(1);
    second.source = plan::Solid{6, 4, {1, 1, 1, 1}};
    two.samples.push_back(std::move(second));
    p = base_plan();
    p.layers.push_back(std::move(two));
    out = CpuCompositor(recording_parts(log)).render(p);
    for (std::uint64_t x = 0; x < 6; ++x) {
        const bool inside = x == 1 || x == 2;
        EXPECT_FLOAT_EQ(out->pixels[out->index(x, 1)], inside ? 0.75f : 0.25f) << x;
    }

    // A matte without masks or source: a white coverage through the matte.
    PlanLayer matted = adjustment(invert_sample(1));
    matted.matte = std::make_unique<model::Matte>();
    matted.matte->mode = frame::MatteMode::Alpha;
    PlanSample m;
    // The matte is 3 columns wide, so column 2 is the last one inverted and column 3 keeps its
    // colour.
    m.source = plan::Solid{3, 4, {1, 1, 1, 1}};
    matted.matte->layer.samples.push_back(std::move(m));
    p = base_plan();
    p.layers.push_back(std::move(matted));
    out = CpuCompositor(recording_parts(log)).render(p);
    EXPECT_FLOAT_EQ(out->pixels[out->index(2, 0)], 0.75f);
    EXPECT_FLOAT_EQ(out->pixels[out->index(3, 0)], 0.25f);

    // Masks in frame space: a rectangle over the left half.
    PlanSample masked = invert_sample(1);
    animation::Mask left;
    // The rectangle ends at x = 3, so columns 2 and 3 lie on either side of its edge.
    left.vertices = {{{0, 0}, {}, {}}, {{3, 0}, {}, {}}, {{3, 4}, {}, {}}, {{0, 4}, {}, {}}};
    left.closed = true;
    left.opacity = 1;
    masked.masks = {left};
    p = base_plan();
    p.layers.push_back(adjustment(std::move(masked)));
    out = CpuCompositor(recording_parts(log)).render(p);
    EXPECT_FLOAT_EQ(out->pixels[out->index(2, 3)], 0.75f);
    EXPECT_FLOAT_EQ(out->pixels[out->index(3, 3)], 0.25f);
}

TEST(CpuCompositor, MattesMasksAndSourcesThatYieldNothing) {
    // Alpha matte from the left half; the matte layer's own samples are drawn, not its blend.
    FramePlan p = plan_of(4, 2);
    PlanLayer l = layer_of(pixels_sample(frame::filled(4, 2, {1, 1, 1, 1}), 1, frame::kIdentity));
    l.matte = std::make_unique<model::Matte>();
    // The mode is inverted: the opaque matte over columns 0 and 1 clears the layer there, and the
    // layer stays where the matte is empty.
    l.matte->mode = frame::MatteMode::AlphaInverted;
    PlanSample ms;
    ms.source = plan::Solid{2, 2, {0, 0, 0, 1}};
    l.matte->layer.samples.push_back(std::move(ms));
    l.matte->layer.blend = 20;
    p.layers.push_back(std::move(l));
    CpuCompositor c;
    const frame::SharedFrame out = c.render(p);
    EXPECT_EQ(out->pixels[out->index(1, 0) + 3], 0.0f);
    EXPECT_EQ(out->pixels[out->index(2, 0) + 3], 1.0f);

    // A mask on a scaled pixels source is measured in the picture's pixels.
    // (Clear of the shrink's blur at the mask's edge.)
    FramePlan mp = plan_of(16, 16);
    PlanSample s = pixels_sample(frame::filled(32, 32, {1, 1, 1, 1}), 3, frame::kIdentity);
    // 32 pixels declared as 16 units give scale 2, so the 8-unit square covers 16 picture pixels
    // and 8 canvas columns. Column 4 would fall outside if the mask's units were taken for picture
    // pixels.
    std::get<plan::Pixels>(s.source).width = 16;
    animation::Mask square;
    square.vertices = {{{0, 0}, {}, {}}, {{8, 0}, {}, {}}, {{8, 8}, {}, {}}, {{0, 8}, {}, {}}};
    square.closed = true;
    square.opacity = 1;
    s.masks = {square};
    mp.layers.push_back(layer_of(std::move(s)));
    const frame::SharedFrame masked = c.render(mp);
    EXPECT_NEAR(masked->pixels[masked->index(4, 4) + 3], 1.0f, 1e-3);
    EXPECT_NEAR(masked->pixels[masked->index(11, 4) + 3], 0.0f, 1e-3);

    // Solids of side 0 or above 16,384, text and shapes without a rasteriser: transparent.
    FramePlan empty = plan_of(3, 3);
    for (int kind = 0; kind < 4; ++kind) {
        PlanSample e;
        if (kind == 0) e.source = plan::Solid{0, 3, {1, 1, 1, 1}};
        // One pixel over the side limit but only one pixel high, so its size in memory is not what
        // rules it out.
        if (kind == 1) e.source = plan::Solid{16'385, 1, {1, 1, 1, 1}};
        if (kind == 2) e.source = plan::Text{};
        if (kind == 3) e.source = plan::Shapes{};
        empty.layers.push_back(layer_of(std::move(e)));
    }
    EXPECT_EQ(*c.render(empty), *frame::transparent(3, 3));
}

// Draws the same text in two plans and counts the calls to the rasteriser and the font loader.
TEST(CpuCompositor, RastersAreMadeOncePerCompositorAndTransitionsShowFrom) {
    int text_calls = 0, font_loads = 0;
    CompositorParts parts;
    parts.rasterisers.load_fonts = [&] {
        ++font_loads;
        return std::make_unique<FontCollection>();
    };
    parts.rasterisers.text = [&](const plan::Text&, FontCollection* fonts) -> std::optional<PlacedFrame> {
        ++text_calls;
        EXPECT_NE(fonts, nullptr);
        return PlacedFrame{frame::filled(2, 2, {1, 0, 0, 1}), 1, 1, 1};
    };
    CpuCompositor c(std::move(parts));
    // Only the matrix differs between the rounds. The plans therefore have to be drawn separately,
    // but the text's raster does not depend on its placement and comes from the cache the second
    // time.
    for (double x : {0.0, 1.0}) {
        FramePlan p = plan_of(4, 4);
        PlanSample s;
        plan::Text text;
        text.spec.text = "hi";
        s.source = std::move(text);
        s.matrix = {1, 0, 0, 1, x, 0};
        p.layers.push_back(layer_of(std::move(s)));
        const frame::SharedFrame out = c.render(p);
        // Placed at its origin (1, 1) in layer units.
        EXPECT_EQ(out->pixels[out->index(1 + std::uint64_t(x), 1)], 1.0f);
        EXPECT_EQ(out->pixels[out->index(0, 0) + 3], 0.0f);
    }
    EXPECT_EQ(text_calls, 1);
    EXPECT_EQ(font_loads, 1);

    FramePlan from = plan_of(2, 2), to = plan_of(2, 2);
    // The default transition ignores the progress, so even at 0.5 the result is pure green with no
    // blue mixed in.
    from.background = model::Colour{0, 1, 0, 1};
    to.background = model::Colour{0, 0, 1, 1};
    PlanSample t;
    t.source = plan::Transition{0.5f, std::make_unique<FramePlan>(std::move(from)),
                                std::make_unique<FramePlan>(std::move(to)), {}};
    FramePlan p = plan_of(2, 2);
    p.layers.push_back(layer_of(std::move(t)));
    EXPECT_EQ(*CpuCompositor().render(p), *frame::filled(2, 2, {0, 1, 0, 1}));
}


// The machine as the guard sees it: 1 GiB available.
std::optional<std::uint64_t> one_gibibyte() {
    return std::uint64_t{1} << 30;
}

TEST(CpuCompositor, PicturesBeyondTheMemoryAreRefusedBeforeTheyAreMade) {
    // The source outlasts this test's objects, so the last line puts the previous one back;
    // otherwise later tests would be measured against 1 GiB.
    const frame::AvailableMemory previous = frame::set_available_memory_source(&one_gibibyte);
    const auto solid = [](std::uint32_t w, std::uint32_t h) {
        model::Layer layer;
        layer.source = model::SolidSource{w, h, animation::AnimatedColor(animation::Rgba{1, 0, 0, 1})};
        return layer;
    };
    std::uint64_t evaluations = 0;
    model::Composition huge;
    huge.width = huge.height = 16'384;
    huge.layers.push_back(solid(16'384, 16'384));
    // A frame of 16,384 × 16,384 pixels at 16 bytes each is 4 GiB, so the plan is refused while it
    // is being resolved, before any drawing.
    const auto refused = model::Composition::resolve_at(huge, 0, 0, evaluations);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), animation::CompositorError::Kind::TooLarge);

    // A 1080p frame is drawn; a layer that alone would take 4 GiB is left out of it.
    model::Composition hd;
    hd.width = 1920;
    hd.height = 1080;
    hd.background = std::array<double, 4>{0, 0, 1, 1};
    hd.layers.push_back(solid(960, 540));
    // This layer is on top and would turn the whole frame red if it were drawn, so the blue pixel
    // checked below shows that it was left out.
    hd.layers.push_back(solid(16'384, 16'384));
    const auto plan = model::Composition::resolve_at(hd, 0, 0, evaluations);
    // Resolving succeeds because the frame itself takes only about 33 MB. The oversized solid is
    // turned away later, in draw_source, and its sample becomes transparent.
    ASSERT_TRUE(plan);
    CpuCompositor compositor;
    const frame::SharedFrame drawn = compositor.render(*plan);
    EXPECT_EQ(drawn->pixels[drawn->index(100, 100)], 1.0f);       // the small red layer at the corner
    EXPECT_EQ(drawn->pixels[drawn->index(1500, 900) + 2], 1.0f);  // blue background where only the large one was
    frame::set_available_memory_source(previous);
}

}  // namespace
}  // namespace compositor::cpu
