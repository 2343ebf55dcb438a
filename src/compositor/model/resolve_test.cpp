/*
 * Checks how a composition is resolved into a frame plan at one time: sample times, matrices,
 * mattes, clamped values and limits. Each test builds layers that keep their defaults except for
 * the fields under test, resolves them through a small helper, and reads the plan or the error
 * text. Where source time matters, a provider notes each time it is asked for, so a test sees both
 * the value and the number of requests.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "compositor/model/plan.h"

namespace compositor::model {
namespace {

// Records the source times it is asked for and answers with one tiny picture.
class RecordingProvider : public FrameProvider {
  public:
    explicit RecordingProvider(std::optional<double> duration = std::nullopt) : duration_(duration) {}
    std::pair<std::uint32_t, std::uint32_t> size() const override { return {4, 2}; }
    std::optional<double> duration() const override { return duration_; }
    // The 1 × 1 frame differs from the 4 × 2 that size() reports, so a test can tell which of the
    // two the plan took its dimensions from.
    std::optional<raster_core::convert::HashedFrame> frame_at(double t) const override {
        times.push_back(t);
        return raster_core::convert::content_hash(raster_core::frame::LinearFrame::zeroed(1, 1, 4)).value();
    }
    // Mutable because frame_at is const, yet has to note the request.
    mutable std::vector<double> times;

  private:
    std::optional<double> duration_;
};

Layer layer_with_id(std::uint64_t id) {
    Layer l;
    l.id = id;
    return l;
}

Composition comp_of(std::vector<Layer> layers) {
    Composition c;
    c.width = 16;
    c.height = 9;
    c.frame_rate = 24;
    c.layers = std::move(layers);
    return c;
}

// The counter starts at zero on each call, so nothing counted in one resolution carries over into
// the next.
std::expected<FramePlan, CompositorError> resolve(const Composition& c, double t = 0) {
    std::uint64_t counter = 0;
    return Composition::resolve_at(c, t, 0, counter);
}

TEST(Resolve, MotionBlurSampleTimes) {
    struct Case {
        const char* name;
        double angle, phase, rate;
        std::uint32_t samples;
        std::vector<double> offsets;  // from t
    };
    std::vector<double> sixteen;
    // A 180° shutter is open for half a frame, so sample i sits at (i + 0.5) / 32 of a frame; the
    // -90° phase moves it back a quarter. For i = 0 that is (0.015625 - 0.25) / 24 = -15/1536 s,
    // and the sixteen times lie symmetrically about t.
    for (int i = 0; i < 16; ++i) sixteen.push_back(((i + 0.5) / 32 - 0.25) / 24);
    const double nan = std::nan("");
    // A shutter angle that is zero, negative or NaN, or a rate that is zero, infinite or NaN,
    // leaves one sample at t itself. A request for one sample still gives two, at the middles of
    // the two halves of the open time: 0.025 s and 0.075 s for a full frame at 10 fps.
    const std::vector<Case> cases = {
        {"180°, -90°, 16 at 24 fps", 180, -90, 24, 16, sixteen},
        {"samples 1 take 2", 360, 0, 10, 1, {0.25 * 1 / 10, 0.75 * 1 / 10}},
        {"angle 0", 0, 0, 24, 16, {0}},
        {"angle negative", -5, 0, 24, 16, {0}},
        {"angle NaN", nan, 0, 24, 16, {0}},
        {"rate 0", 180, 0, 0, 16, {0}},
        {"rate infinite", 180, 0, INFINITY, 16, {0}},
        {"rate NaN", 180, 0, nan, 16, {0}},
    };
    for (const Case& c : cases) {
        // A new provider per case, so its list holds the times of this resolution alone.
        auto provider = std::make_shared<RecordingProvider>();
        Layer l = layer_with_id(1);
        l.motion_blur = 1;
        l.source = ProviderSource{provider};
        Composition comp = comp_of({l});
        comp.shutter_angle = c.angle;
        comp.shutter_phase = c.phase;
        comp.frame_rate = c.rate;
        comp.motion_blur_samples = c.samples;
        auto plan = resolve(comp, 2.0);
        ASSERT_TRUE(plan) << c.name;
        ASSERT_EQ(plan->layers[0].samples.size(), c.offsets.size()) << c.name;
        ASSERT_EQ(provider->times.size(), c.offsets.size());
        for (std::size_t i = 0; i < c.offsets.size(); ++i) {
            EXPECT_NEAR(provider->times[i], 2.0 + c.offsets[i], 1e-12) << c.name << " " << i;
        }
    }
    EXPECT_DOUBLE_EQ(sixteen.front(), -15.0 / 1536);
    EXPECT_DOUBLE_EQ(sixteen.back(), 15.0 / 1536);
}

TEST(Resolve, SourceTimesFollowSpeedReverseAndRemap) {
    struct Case {
        double speed;
        std::uint8_t reverse;
        std::optional<double> duration;
        double expected;  // at composition time 3 with offset 1 (layer time 2)
    };
    // Layer time is divided by speed: 2 / 2 = 1. A speed of zero, or one as near to it as
    // 0.0000005, counts as 1 and leaves 2. Reverse subtracts from the duration, 10 - 2 = 8, and
    // from zero when the provider gives none, hence -2.
    for (const Case& c : {Case{2, 0, {}, 1}, Case{0, 0, {}, 2}, Case{0.0000005, 0, {}, 2}, Case{1, 1, 10.0, 8},
                          Case{1, 1, {}, -2}}) {
        auto provider = std::make_shared<RecordingProvider>(c.duration);
        Layer l = layer_with_id(1);
        l.offset = 1;
        l.speed = c.speed;
        l.reverse = c.reverse;
        l.source = ProviderSource{provider};
        ASSERT_TRUE(resolve(comp_of({l}), 3.0));
        // Comparing the whole list also proves that the frame was requested exactly once.
        EXPECT_EQ(provider->times, std::vector<double>{c.expected}) << c.speed;
    }
    auto provider = std::make_shared<RecordingProvider>();
    Layer l = layer_with_id(1);
    // A remap gives the source time directly: 7.5 arrives unchanged although the layer is reversed
    // too.
    l.time_remap = AnimatedScalar(7.5);
    l.reverse = 1;
    l.source = ProviderSource{provider};
    auto plan = resolve(comp_of({l}), 3.0);
    ASSERT_TRUE(plan);
    EXPECT_EQ(provider->times, std::vector<double>{7.5});
    const auto* pixels = std::get_if<plan::Pixels>(&plan->layers[0].samples[0].source);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->width, 4.0) << "the provider's size, not the frame's";
}

TEST(Resolve, MatricesAndParentChains) {
    Layer l = layer_with_id(1);
    l.rotation = AnimatedScalar(90);
    l.scale = AnimatedPoint(animation::Vec2{2, 1});
    l.anchor = AnimatedPoint(animation::Vec2{1, 1});
    l.position = AnimatedPoint(animation::Vec2{10, 20});
    auto plan = resolve(comp_of({l}));
    ASSERT_TRUE(plan);
    // Scale applies before rotation: the x axis, doubled and then turned by 90°, becomes (0, 2),
    // and the y axis becomes (-1, 0). The zeros are compared with a tolerance because the cosine
    // of 90° is not exactly zero in floating point.
    const frame::Affine m = plan->layers[0].samples[0].matrix;
    EXPECT_NEAR(m[0], 0, 1e-15);
    EXPECT_DOUBLE_EQ(m[1], 2);
    EXPECT_DOUBLE_EQ(m[2], -1);
    EXPECT_NEAR(m[3], 0, 1e-15);
    EXPECT_DOUBLE_EQ(frame::apply(m, 1, 1)[0], 10) << "the anchor lands on the position";
    EXPECT_DOUBLE_EQ(frame::apply(m, 1, 1)[1], 20);

    // A chain of 70 parents, each moving by one unit: the nearest 64 apply. Parents are disabled
    // and out of range; only their transforms count.
    std::vector<Layer> layers;
    for (std::uint64_t id = 1; id <= 71; ++id) {
        Layer p = layer_with_id(id);
        if (id < 71) p.parent = id + 1;
        if (id > 1) {
            p.position = AnimatedPoint(animation::Vec2{1, 0});
            p.enabled = 0;
            p.end = -1;
        }
        layers.push_back(p);
    }
    plan = resolve(comp_of(layers));
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->layers.size(), 1u);
    EXPECT_EQ(plan->layers[0].samples[0].matrix[4], 64);

    // A loop ends the chain; a missing parent too; duplicate ids take the first.
    Layer a = layer_with_id(1), b = layer_with_id(2), c = layer_with_id(2), d = layer_with_id(3);
    // Layers 1 and 2 are each other's parent, so each walk stops on coming back to its start: both
    // end at 5, one step of b. Had id 2 matched c instead, the first would be at 100.
    a.parent = 2;
    b.parent = 1;
    b.position = AnimatedPoint(animation::Vec2{5, 0});
    c.position = AnimatedPoint(animation::Vec2{100, 0});
    d.parent = 99;
    plan = resolve(comp_of({a, b, c, d}));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->layers[0].samples[0].matrix[4], 5);
    EXPECT_EQ(plan->layers[1].samples[0].matrix[4], 5);
    EXPECT_EQ(plan->layers[3].samples[0].matrix[4], 0);
}

TEST(Resolve, TimeRangesAndMattes) {
    Layer drawn = layer_with_id(1);
    drawn.matte_mode = 2;
    drawn.matte_layer = 2;
    Layer matte = layer_with_id(2);
    matte.enabled = 0;  // a disabled matte layer still serves
    Layer self = layer_with_id(3);
    self.matte_mode = 0;
    self.matte_layer = 3;
    Layer missing = layer_with_id(4);
    missing.matte_mode = 1;
    missing.matte_layer = 77;
    Layer late = layer_with_id(5);
    late.start = 0;
    late.end = 1;
    Layer uses_late = layer_with_id(6);
    uses_late.matte_mode = 3;
    uses_late.matte_layer = 5;
    // At time 1 the late layer has already ended, since its end of 1 is exclusive. The plan keeps
    // drawn, self, missing and uses_late, in that order.
    auto plan = resolve(comp_of({drawn, matte, self, missing, late, uses_late}), 1.0);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->layers.size(), 4u) << "disabled and ended layers are absent";
    ASSERT_TRUE(plan->layers[0].matte);
    EXPECT_EQ(plan->layers[0].matte->mode, MatteMode::Luma);
    EXPECT_EQ(plan->layers[0].matte->layer.samples.size(), 1u);
    // A matte that names its own layer, a missing id or a layer outside its time range is kept
    // with no samples instead of being dropped, so the layer does not turn into an unmatted one.
    for (std::size_t i : {1u, 2u, 3u}) {
        ASSERT_TRUE(plan->layers[i].matte);
        EXPECT_TRUE(plan->layers[i].matte->layer.samples.empty()) << i;
        EXPECT_EQ(plan->layers[i].matte->layer.blend, 1);
    }
    EXPECT_EQ(plan->layers[3].matte->mode, MatteMode::LumaInverted);

    plan = resolve(comp_of({late}), 0.0);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->layers.size(), 1u) << "t = start is inside";
    // A NaN time lies inside no range, so nothing is drawn.
    plan = resolve(comp_of({late}), std::nan(""));
    EXPECT_TRUE(plan->layers.empty());

    // Mattes nest at most four levels below a drawn layer.
    std::vector<Layer> chain;
    // Seven links are more than the limit, so it is the limit that ends the nesting and not the
    // missing layer 8.
    for (std::uint64_t id = 1; id <= 7; ++id) {
        Layer l = layer_with_id(id);
        l.matte_mode = 0;
        l.matte_layer = id + 1;
        chain.push_back(l);
    }
    plan = resolve(comp_of({chain}));
    int depth = 0;
    for (const PlanLayer* l = &plan->layers[0]; l->matte; l = &l->matte->layer) ++depth;
    EXPECT_EQ(depth, 4);
}

TEST(Resolve, RasterScaleTextAndColours) {
    // A scale of 3 becomes 2^1.5, about 2.83. Tiny scales stop at 1/64, an all-zero matrix gives
    // 1, and a NaN in one axis leaves the other axis to decide.
    EXPECT_DOUBLE_EQ(raster_scale({3, 0, 0, 3, 0, 0}), std::pow(2.0, 1.5));
    EXPECT_DOUBLE_EQ(raster_scale({0.001, 0, 0, 0.001, 0, 0}), 1.0 / 64);
    EXPECT_DOUBLE_EQ(raster_scale({0, 0, 0, 0, 0, 0}), 1.0);
    EXPECT_DOUBLE_EQ(raster_scale({std::nan(""), 0, 0, 2, 0, 0}), 2.0);

    Layer l = layer_with_id(1);
    AnimatedText text;
    text.text = "abc\nde";
    text.visible = AnimatedScalar(0.5);
    text.size = AnimatedScalar(1e9);
    text.weight = 50;
    text.leading = INFINITY;
    text.has_box_width = true;
    text.box_width = 5e6;
    text.fill = AnimatedColor(animation::Rgba{1, 0.5, 2, 0.5});
    l.source = TextSource{text};
    auto plan = resolve(comp_of({l}));
    ASSERT_TRUE(plan);
    // This refers into the plan, so the checks on it must come before plan is assigned again
    // below.
    const auto& spec = std::get<plan::Text>(plan->layers[0].samples[0].source).spec;
    EXPECT_EQ(spec.visible_chars, 3u);
    EXPECT_EQ(spec.size, 4096.0f);
    EXPECT_EQ(spec.weight, 100);
    EXPECT_TRUE(spec.has_leading);
    // An infinite leading becomes 0 but still counts as set.
    EXPECT_EQ(spec.leading, 0.0f);
    EXPECT_EQ(spec.box_width, 1e6);
    // Colours are clamped to 1, made linear and multiplied by alpha: the blue of 2 becomes 1 × 0.5
    // = 0.5, while the green of 0.5 goes through the sRGB curve first.
    EXPECT_FLOAT_EQ(spec.fill[0], 0.5f);
    EXPECT_FLOAT_EQ(spec.fill[1], 0.5f * std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_FLOAT_EQ(spec.fill[2], 0.5f);
    EXPECT_FLOAT_EQ(spec.fill[3], 0.5f);

    Composition c = comp_of({});
    c.background = std::array<double, 4>{0.04045, NAN, 1, 1};
    plan = resolve(c);
    // 0.04045 is the upper end of the straight part of the sRGB curve, so it is only divided by
    // 12.92. A NaN channel becomes 0.
    EXPECT_FLOAT_EQ((*plan->background)[0], 0.04045f / 12.92f);
    EXPECT_EQ((*plan->background)[1], 0.0f);
}

TEST(Resolve, LimitsGiveTheirTexts) {
    const auto text_of = [](const Composition& c) {
        auto plan = resolve(c);
        return plan ? std::string("ok") : to_string(plan.error());
    };
    Composition wide = comp_of({});
    wide.width = 16'385;
    EXPECT_EQ(text_of(wide), "the picture is too large (16385 x 9 pixels)");
    wide.width = 0;
    EXPECT_EQ(text_of(wide), "the picture is too large (0 x 9 pixels)");

    EXPECT_EQ(text_of(comp_of(std::vector<Layer>(10'000))), "ok");
    EXPECT_EQ(text_of(comp_of(std::vector<Layer>(10'001))),
              "the composition is invalid: the composition has too many layers");

    Layer many = layer_with_id(1);
    // Effects and masks are counted separately: 64 of each pass together, and a 65th mask alone
    // fails.
    many.effects.assign(64, LayerEffect{effects::AnimatedBlur{}});
    many.masks.assign(64, AnimatedMask{});
    EXPECT_EQ(text_of(comp_of({many})), "ok");
    many.masks.push_back(AnimatedMask{});
    many.end = -5;  // checked before the time range
    many.matte_mode = 0;
    Layer refers = layer_with_id(2);
    refers.matte_mode = 0;
    refers.matte_layer = 1;
    EXPECT_EQ(text_of(comp_of({refers, many})), "the composition is invalid: a layer has too many effects or masks");

    // 16 nested levels resolve; the 17th fails the whole resolution.
    const auto nest = [](int levels) {
        // Starts from an empty composition and wraps it once per level, so nest(16) is 17
        // compositions, the outermost included.
        auto inner = std::make_shared<Composition>(comp_of({}));
        for (int i = 0; i < levels; ++i) {
            Layer l = layer_with_id(1);
            l.source = CompSource{inner};
            inner = std::make_shared<Composition>(comp_of({l}));
        }
        return *inner;
    };
    EXPECT_EQ(text_of(nest(16)), "ok");
    EXPECT_EQ(text_of(nest(17)), "compositions are nested too deeply");

    // 6250 layers of 16 samples are the 100,000 evaluations allowed; one more is too many.
    Layer blurred = layer_with_id(1);
    blurred.motion_blur = 1;
    std::vector<Layer> layers(6250, blurred);
    EXPECT_EQ(text_of(comp_of(layers)), "ok");
    // This layer has no motion blur and adds a single evaluation, making 100,001.
    layers.push_back(layer_with_id(2));
    EXPECT_EQ(text_of(comp_of(layers)), "the composition is invalid: the composition is too complex");
}

}  // namespace
}  // namespace compositor::model
