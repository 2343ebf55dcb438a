#include "compositor/export_worker/frame_renderer.h"

#include "raster-core/convert/srgb.h"

namespace compositor::export_worker {

namespace {

cpu::CompositorParts with_budget(cpu::CompositorParts parts, std::uint64_t budget) {
    parts.cache_budget = budget;
    return parts;
}

}  // namespace

FrameRenderer::FrameRenderer(bool, cpu::CompositorParts parts, std::uint64_t cache_budget)
    : cpu_(with_budget(std::move(parts), cache_budget)) {}

std::optional<std::vector<std::uint8_t>> draw_export_frame(FrameRenderer& renderer, const model::Composition& comp,
                                                           double t, std::vector<std::uint8_t> storage) {
    // A draw thread must outlive any one frame: a failed allocation or a kernel that throws
    // costs that frame only.
    try {
        std::uint64_t evaluations = 0;
        auto plan = model::Composition::resolve_at(comp, t, 0, evaluations);
        if (!plan) return std::nullopt;
        const frame::SharedFrame picture = renderer.processor().render(*plan);
        if (!picture) return std::nullopt;
        // The draw threads already keep the processors busy side by side.
        return raster_core::convert::to_bgra8(*picture, std::move(storage), raster_core::convert::Rows::CallingThread);
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace compositor::export_worker
