#include <algorithm>
#include <cmath>

#include "compositor/gpu/walk/walk.h"
#include "compositor/kernels/core/kernel_math.h"

namespace compositor::gpu::walk {
namespace {

using Row = std::array<float, 4>;
using kernels::core::round_count;

float pixels(double length, const cpu::EffectContext& ctx) { return static_cast<float>(length * ctx.scale); }


}  // namespace

std::optional<GpuFrame> GpuCompositor::effect_passes(const GpuFrame& image, const effects::EffectOp& effect,
                                                     const cpu::EffectContext& ctx) {
    using K = effects::EffectKind;
    const auto& settings = effect.settings();
    switch (effect.kind()) {
        case K::Blur:
            return gaussian_blur(image, pixels(std::get<effects::BlurSettings>(settings).radius, ctx));
        case K::BoxBlur: {
            const uint64_t r = round_count(double(std::get<effects::BoxBlurSettings>(settings).radius) * ctx.scale);
            if (r == 0) return image;
            const uint32_t radius = uint32_t(std::min<uint64_t>(r, UINT32_MAX));
            return box_blur_pass(box_blur_pass(image, radius, true), radius, false);
        }
        default:
            return std::nullopt;
    }
}

}  // namespace compositor::gpu::walk
