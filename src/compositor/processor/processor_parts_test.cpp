#include "compositor/processor/processor_parts.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>

#include "compositor/frame/shared_frame.h"
#include "compositor/kernels/core/kernel_math.h"
#include "raster-core/convert/frame_recycling.h"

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

std::chrono::steady_clock::time_point far_ahead() {
    return std::chrono::steady_clock::now() + 4 * raster_core::convert::kKeptIdleRelease;
}

// Gives every piece of kept frame storage back, as after an idle spell.
void empty_kept_storage() {
    const raster_core::convert::KeptClock previous = raster_core::convert::set_kept_clock(&far_ahead);
    raster_core::convert::release_idle_storage();
    raster_core::convert::set_kept_clock(previous);
}

TEST(ProcessorParts, AFrameDrawnInKeptStorageIsTheFrameDrawnInFreshStorage) {
    // Three layers as an edit often has them: an opaque picture, a blurred one drawn at half size,
    // and a colour-corrected one screened at half opacity. Each frame is over 1 MiB, so the walk's
    // frames and the kernels' buffers come from kept storage when there is some.
    constexpr std::uint32_t kW = 320, kH = 240;
    const auto picture = [&](std::uint32_t seed, bool opaque) {
        raster_core::frame::LinearFrame f = raster_core::frame::LinearFrame::zeroed(kW, kH, 4);
        for (std::size_t i = 0; i < f.pixels.size(); i += 4) {
            const float a = opaque ? 1.0f : static_cast<float>((i / 4 * 7 + seed) % 11) / 10.0f;
            for (std::size_t c = 0; c < 3; ++c) f.pixels[i + c] = a * static_cast<float>((i / 4 * (c + 3) + seed) % 13) / 12.0f;
            f.pixels[i + 3] = a;
        }
        return frame::share(std::move(f));
    };
    const std::array<frame::SharedFrame, 3> pictures = {picture(1, true), picture(2, false), picture(3, false)};
    model::FramePlan p = plan_of(kW, kH);
    p.background = model::Colour{0, 0, 0, 1};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        model::PlanSample s;
        model::ContentId id{};
        id[0] = static_cast<std::uint8_t>(i + 1);
        s.source = plan::Pixels{id, kW, kH, pictures[i]};
        model::PlanLayer l;
        l.samples.push_back(std::move(s));
        p.layers.push_back(std::move(l));
    }
    p.layers[1].samples[0].matrix = {0.5, 0, 0, 0.5, kW / 4.0, kH / 4.0};
    p.layers[1].samples[0].effects = {effects::BlurSettings{8}};
    p.layers[2].samples[0].effects = {effects::ColorCorrectSettings{0.3f, 0, 0, 5, 20, 20}};
    p.layers[2].samples[0].opacity = 0.5f;
    p.layers[2].blend = 9;  // screen
    const auto draw = [&] { return cpu::CpuCompositor(processor_parts()).render(p); };

    empty_kept_storage();
    const frame::SharedFrame fresh = draw();
    // Storage of every size from a little under the picture's to twice it, full of NaN: each frame
    // and buffer the walk asks for finds some that serves it, one that leaves a sample unwritten
    // shows it.
    empty_kept_storage();
    for (double values = kW * kH * 4 * 0.9; values < kW * kH * 4 * 2.2; values *= 1.1) {
        raster_core::convert::recycle_pixels(
            std::vector<float>(static_cast<std::size_t>(values), std::numeric_limits<float>::quiet_NaN()));
    }
    const frame::SharedFrame kept = draw();
    ASSERT_EQ(kept->pixels.size(), fresh->pixels.size());
    for (std::size_t i = 0; i < fresh->pixels.size(); ++i) {
        ASSERT_EQ(std::bit_cast<std::uint32_t>(kept->pixels[i]), std::bit_cast<std::uint32_t>(fresh->pixels[i])) << i;
    }
    EXPECT_FALSE(std::isnan(fresh->pixels[fresh->index(kW / 2, kH / 2)]));
}

}  // namespace
}  // namespace compositor::processor
