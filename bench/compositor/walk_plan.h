/*
 * Generates repeatable test pictures and a plan that stacks them as layers. make_frame computes
 * each pixel from its position and the seed, and walk_plan wraps the shared frames it is given as
 * the pixel sources of its layers. It reads pictures 0 to 4 without checking the size, so the
 * vector must hold at least five frames.
 */
#pragma once

// The 1080p frames and the frame plan the compositor benchmarks draw: four placed pictures under
// feathered masks in four modes, the last with a luma matte.
#include <cmath>
#include <cstdint>
#include <vector>

#include "compositor/frame/shared_frame.h"
#include "compositor/model/plan.h"
#include "raster-core/blend/blend.h"

namespace bench::walk {

using compositor::frame::LinearFrame;
using compositor::frame::SharedFrame;
using raster_core::blend::BlendMode;

inline constexpr std::uint64_t kWidth = 1920;
inline constexpr std::uint64_t kHeight = 1080;
// Four float channels take 16 bytes a pixel, so one frame is 1920 × 1080 × 16 = 33,177,600 bytes.
inline constexpr std::size_t kFrameBytes = kWidth * kHeight * 16;
inline constexpr BlendMode kModes[] = {BlendMode::Normal, BlendMode::Multiply, BlendMode::Screen, BlendMode::SoftLight};

inline LinearFrame make_frame(std::uint32_t seed, bool opaque = false) {
    LinearFrame f = LinearFrame::zeroed(kWidth, kHeight, 4);
    for (std::uint64_t y = 0; y < kHeight; ++y) {
        for (std::uint64_t x = 0; x < kWidth; ++x) {
            float* p = f.pixels.data() + f.index(x, y);
            const float h = raster_core::blend::hash01(static_cast<int>(x), static_cast<int>(y), seed);
            // Unless opaque is set, a hash below 0.1 makes the pixel fully transparent and a
            // higher one becomes its alpha. Colour is stored multiplied by alpha: h = 0.5 at x =
            // 960 gives red 0.5 × 960 / 1920 = 0.25.
            const float a = opaque ? 1.0f : (h < 0.1f ? 0.0f : h);
            p[0] = a * static_cast<float>(x) / kWidth;
            p[1] = a * static_cast<float>(y) / kHeight;
            p[2] = a * h;
            p[3] = a;
        }
    }
    return f;
}

// Four pictures placed with a small turn and scale, each under a feathered elliptical mask, the
// last with a luma matte from a fifth picture, in the four modes.
inline compositor::model::FramePlan walk_plan(const std::vector<SharedFrame>& pictures) {
    using namespace compositor::model;
    FramePlan plan;
    plan.width = kWidth;
    plan.height = kHeight;
    plan.background = Colour{0, 0, 0, 1};
    const double k = 0.5522847498;
    for (int i = 0; i < 4; ++i) {
        PlanSample s;
        ContentId id{};
        // The first byte keeps the sources apart: 1 to 4 here, 9 for the matte below.
        id[0] = static_cast<std::uint8_t>(i + 1);
        s.source = plan::Pixels{id, double(kWidth), double(kHeight), pictures[i]};
        // For i = 3 this turns by 0.08 radians, scales by 1.01 and shifts by (62.5, 0.25).
        const double t = (i + 1) * 0.02, sc = 0.95 + 0.02 * i;
        s.matrix = {std::cos(t) * sc, std::sin(t) * sc, -std::sin(t) * sc, std::cos(t) * sc, 40.0 + i * 7.5, 10.0 - i * 3.25};
        const double cx = 960, cy = 540, rx = 700 - i * 50, ry = 400 - i * 30;
        compositor::animation::Mask m;
        // The vertices run top, right, bottom, left. Each holds its point, then the handle back
        // towards the previous vertex and the handle on towards the next, both relative to the
        // point. The handles are k times the radius, about 386.6 for rx = 700, which rounds the
        // four curves into an ellipse.
        m.vertices = {{{cx, cy - ry}, {-k * rx, 0}, {k * rx, 0}},
                      {{cx + rx, cy}, {0, -k * ry}, {0, k * ry}},
                      {{cx, cy + ry}, {k * rx, 0}, {-k * rx, 0}},
                      {{cx - rx, cy}, {0, k * ry}, {0, -k * ry}}};
        m.closed = true;
        m.feather = 20;
        m.opacity = 1;
        s.masks = {m};
        PlanLayer l;
        l.samples.push_back(std::move(s));
        l.blend = kModes[i].number();
        if (i == 3) {
            l.matte = std::make_unique<Matte>();
            l.matte->mode = compositor::frame::MatteMode::Luma;
            PlanSample ms;
            ContentId mid{};
            mid[0] = 9;
            ms.source = plan::Pixels{mid, double(kWidth), double(kHeight), pictures[4]};
            l.matte->layer.samples.push_back(std::move(ms));
        }
        plan.layers.push_back(std::move(l));
    }
    return plan;
}

}  // namespace bench::walk
