/*
 * Removes part of a picture as completion goes from 0 to 1, by a straight edge, a sweep around a
 * centre, or scattered blocks. wipe_rows turns the settings into eight floats once per picture,
 * and wipe_kept reads them to give the kept fraction at a pixel centre. apply_wipe multiplies the
 * pixels by that fraction, so the slot layout must stay the same in both functions.
 */
#include "compositor/kernels/reveal/wipe.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace compositor::kernels::reveal {
namespace {

float completion_of(const effects::Wipe& w) {
    return std::visit([](const auto& s) { return core::clampf(s.completion, 0, 1); }, w.shape);
}

// The radial wipe's factor, 0 or 1, where it is certain without the exact arc tangent: from an
// angle within 0.001 degrees of it, with margins wider than every rounding of the exact steps.
// -1 where it is not (near the centre, the start, the sweeping edge, or for positions or angles
// that are not finite).
int radial_kept_for_sure(float dx, float dy, float start, float completion) {
    const double across = dx, up = -static_cast<double>(dy);
    const double ax = std::fabs(up), ay = std::fabs(across);
    const double big = std::max(ax, ay);
    // Written as a negated test so that values that are not numbers also give -1.
    if (!(big >= 1.0 && big < 1e15 && start >= 0.0f && start < 360.0f)) return -1;
    const double t = std::min(ax, ay) / big, t2 = t * t;
    double a = t * (0.9998660 + t2 * (-0.3302995 + t2 * (0.1801410 + t2 * (-0.0851330 + t2 * 0.0208351))));
    // The polynomial covers only ratios from 0 to 1, so these steps unfold the angle: straight
    // down gives 0, then 180 degrees.
    if (ay > ax) a = 1.5707963267948966 - a;
    if (up < 0) a = 3.141592653589793 - a;
    if (across < 0) a = -a;
    double rel = a * 57.29577951308232 - start;  // above -540
    if (rel < 0) rel += 360.0;
    if (rel < 0) rel += 360.0;
    constexpr double kMargin = 0.01;  // degrees
    // Close to the start a tiny error could wrap the angle between 0 and 360 and flip the answer.
    if (!(rel > kMargin && rel < 360.0 - kMargin)) return -1;
    // Pixels per degree at this radius, about 1.75 at radius 100.
    const double arc = std::max(std::sqrt(across * across + up * up), 1.0) * (3.141592653589793 / 180.0);
    const double sweep = static_cast<double>(completion * 360.0f);
    const double tolerance = 2e-3 + 1e-3 * arc;
    if ((rel + kMargin - sweep) * arc + 0.5 < -tolerance) return 0;
    if ((rel - kMargin - sweep) * arc + 0.5 > 1.0 + tolerance) return 1;
    return -1;
}

}  // namespace

WipeRows wipe_rows(const effects::Wipe& wipe, const EffectContext& ctx, std::uint64_t width, std::uint64_t height) {
    // Only the dimensions are filled in; no pixels are needed to place the content box.
    LinearFrame sizes;
    sizes.width = width;
    sizes.height = height;
    const core::ContentBox box = core::content_box(ctx, sizes);
    const auto left = static_cast<float>(box.x), top = static_cast<float>(box.y);
    const auto bw = static_cast<float>(box.width), bh = static_cast<float>(box.height);
    const float c = completion_of(wipe);
    // Slots 0 and 1 hold the shape's index and the completion; the meaning of the rest depends on
    // the shape.
    WipeRows r{static_cast<float>(wipe.shape.index()), c, 0, 0, 0, 0, 0, 0};
    if (const auto* lin = std::get_if<effects::WipeLinear>(&wipe.shape)) {
        const float theta = lin->angle * 0.017453292f;
        const float cs = std::cos(theta), sn = std::sin(theta);
        // At least 1, because wipe_kept divides by it.
        const float f = std::fmax(static_cast<float>(static_cast<double>(lin->feather) * ctx.scale), 1.0f);
        const float hw = bw * 0.5f, hh = bh * 0.5f;
        // Half the box's extent along the wipe direction.
        const float h = std::fabs(cs * hw) + std::fabs(sn * hh);
        // The ramp starts a full feather before the box at completion 0 and at its far side at 1.
        // With h 50 and feather 10 it runs from -60 to 50, and half way it covers -5 to 5.
        r[2] = (2.0f * h + f) * c + (-h - f);
        r[3] = f;
        r[4] = left + hw;
        r[5] = top + hh;
        r[6] = cs;
        r[7] = sn;
    } else if (const auto* rad = std::get_if<effects::WipeRadial>(&wipe.shape)) {
        float a = std::fmod(rad->start, 360.0f);
        if (a < 0) a += 360.0f;
        r[2] = a;
        r[4] = core::to_pixel_x(ctx, rad->center[0]);
        r[5] = core::to_pixel_y(ctx, rad->center[1]);
    } else if (const auto* blocks = std::get_if<effects::WipeBlocks>(&wipe.shape)) {
        r[2] = std::fmax(static_cast<float>(static_cast<double>(blocks->block) * ctx.scale), 1.0f);
        // Carries the seed's bits, not its value, since a float cannot hold every 32-bit integer
        // exactly; wipe_kept casts them back.
        r[3] = std::bit_cast<float>(blocks->seed);
        r[4] = left;
        r[5] = top;
    }
    return r;
}

float wipe_kept(const WipeRows& r, float px, float py) {
    const float c = r[1];
    // Settles both ends exactly; at completion 0 the radial formula would still give 0.5 along the
    // start angle.
    if (c >= 1) return 0;
    if (c <= 0) return 1;
    const auto mode = static_cast<std::uint32_t>(r[0]);
    if (mode == 0) {
        const float along = (px - r[4]) * r[6] + (py - r[5]) * r[7];
        const float f = core::maxf((along - r[2]) / r[3], 0.0f);
        return f < 1 ? f : 1.0f;
    }
    if (mode == 1) {
        const float dx = px - r[4], dy = py - r[5];
        if (const int sure = radial_kept_for_sure(dx, dy, r[2], c); sure >= 0) return static_cast<float>(sure);
        // Zero degrees points up and angles grow clockwise, as y runs downwards.
        const float deg = std::atan2(dx, -dy) * 57.29578f;
        // fmod leaves a number under its divisor as it is, and maxf is fmax, both without the call.
        const float turned = deg - r[2];
        float rel = std::fabs(turned) < 360.0f ? turned : std::fmod(turned, 360.0f);
        if (rel < 0) rel += 360.0f;
        const float arc = core::maxf(std::sqrt(dx * dx + dy * dy), 1.0f) * 3.1415927f / 180.0f;
        // Gives the edge a one-pixel ramp: 0.5 on the edge itself, 1 half a pixel beyond it.
        const float f = core::maxf((rel - c * 360.0f) * arc + 0.5f, 0.0f);
        return f < 1 ? f : 1.0f;
    }
    const std::int32_t i = core::to_i32(std::floor((px - r[4]) / r[2]));
    const std::int32_t j = core::to_i32(std::floor((py - r[5]) / r[2]));
    // The hash does not depend on completion, so a block that has gone stays gone as completion
    // rises.
    return c > core::hash01(i, j, std::bit_cast<std::uint32_t>(r[3])) ? 0.0f : 1.0f;
}

void apply_wipe(const effects::Wipe& wipe, LinearFrame& picture, const EffectContext& ctx) {
    if (!(completion_of(wipe) > 0) || core::is_empty(picture)) return;
    const WipeRows rows = wipe_rows(wipe, ctx, picture.width, picture.height);
    const std::uint64_t w = picture.width;
    core::each_row(picture, [&](std::uint64_t y, float* row) {
        const float py = static_cast<float>(y) + 0.5f;
        for (std::uint64_t x = 0; x < w; ++x) {
            const float k = wipe_kept(rows, static_cast<float>(x) + 0.5f, py);
            if (k == 1.0f) continue;
            // Alpha is scaled along with the colours, which keeps their ratio.
            for (int c = 0; c < 4; ++c) row[x * 4 + c] *= k;
        }
    });
}

}  // namespace compositor::kernels::reveal
