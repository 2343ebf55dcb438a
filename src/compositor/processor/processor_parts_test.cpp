#include "compositor/processor/processor_parts.h"

#include <gtest/gtest.h>

#include "compositor/kernels/core/kernel_math.h"

namespace compositor::processor {
namespace {

namespace plan = model::plan;

model::PlanLayer solid_layer(std::uint32_t w, std::uint32_t h, model::Colour colour, std::vector<effects::EffectOp> fx = {}) {
    model::PlanSample s;
    s.source = plan::Solid{w, h, colour};
    s.effects = std::move(fx);
    model::PlanLayer l;
    l.samples.push_back(std::move(s));
    return l;
}

model::FramePlan plan_of(std::uint32_t w, std::uint32_t h) {
    model::FramePlan p;
    p.width = w;
    p.height = h;
    return p;
}

TEST(ProcessorParts, EffectsAndTransitionsAreDrawn) {
    model::FramePlan p = plan_of(12, 8);
    p.layers.push_back(solid_layer(12, 8, {0.2f, 0.4f, 0.6f, 1}, {effects::InvertSettings{1}}));
    cpu::CpuCompositor c(processor_parts());
    const frame::SharedFrame out = c.render(p);
    const float want = kernels::core::to_linear(1 - kernels::core::to_srgb(0.2f));
    EXPECT_NEAR(out->pixels[0], want, 1e-5f);

    // A cross-dissolve of two solids halfway.
    model::FramePlan t = plan_of(4, 4);
    model::PlanSample s;
    plan::Transition tr;
    tr.progress = 0.25f;
    tr.from = std::make_unique<model::FramePlan>(plan_of(4, 4));
    tr.from->layers.push_back(solid_layer(4, 4, {1, 0, 0, 1}));
    tr.to = std::make_unique<model::FramePlan>(plan_of(4, 4));
    tr.to->layers.push_back(solid_layer(4, 4, {0, 0, 1, 1}));
    s.source = std::move(tr);
    model::PlanLayer l;
    l.samples.push_back(std::move(s));
    t.layers.push_back(std::move(l));
    const frame::SharedFrame mixed = c.render(t);
    EXPECT_FLOAT_EQ(mixed->pixels[0], 0.75f);
    EXPECT_FLOAT_EQ(mixed->pixels[2], 0.25f);
}

TEST(ProcessorParts, ABlurReachesIntoTheBorderAroundTheLayer) {
    // A 4 × 4 solid in the middle of a 20 × 20 picture: the blur's margin lets it spread outside.
    model::FramePlan p = plan_of(20, 20);
    model::PlanLayer l = solid_layer(4, 4, {1, 1, 1, 1}, {effects::BlurSettings{1.5f}});
    l.samples[0].matrix = {1, 0, 0, 1, 8, 8};
    p.layers.push_back(std::move(l));
    cpu::CpuCompositor c(processor_parts());
    const frame::SharedFrame out = c.render(p);
    EXPECT_GT(out->pixels[out->index(6, 9) + 3], 0.0f);
    EXPECT_LT(out->pixels[out->index(9, 9) + 3], 1.0f);
    EXPECT_EQ(out->pixels[out->index(0, 0) + 3], 0.0f);
}

TEST(ProcessorParts, EachMotionBlurSampleIsBlurredBeforeTheAverage) {
    // Each sample is drawn at twice its size: a blur measured in the source's pixels reaches
    // twice as far on the canvas as one applied to the averaged canvas would.
    model::FramePlan p = plan_of(40, 20);
    model::PlanLayer l = solid_layer(4, 4, {1, 1, 1, 1}, {effects::BlurSettings{1}});
    l.samples.push_back(std::move(solid_layer(4, 4, {1, 1, 1, 1}, {effects::BlurSettings{1}}).samples[0]));
    l.samples[0].matrix = {2, 0, 0, 2, 4, 4};
    l.samples[1].matrix = {2, 0, 0, 2, 22, 4};
    cpu::CpuCompositor c(processor_parts());
    const frame::SharedFrame a = c.draw_sample(l.samples[0], 40, 20, 0);
    const frame::SharedFrame b = c.draw_sample(l.samples[1], 40, 20, 0);
    p.layers.push_back(std::move(l));
    const frame::SharedFrame out = c.render(p);
    for (std::size_t i = 0; i < out->pixels.size(); ++i) {
        ASSERT_FLOAT_EQ(out->pixels[i], 0.0f + a->pixels[i] * 0.5f + b->pixels[i] * 0.5f) << i;
    }
    // 3.5 canvas pixels outside the first sample: beyond the 3-pixel reach of a σ 1 canvas blur.
    EXPECT_GT(out->pixels[out->index(0, 8) + 3], 0.01f);
}

}  // namespace
}  // namespace compositor::processor
