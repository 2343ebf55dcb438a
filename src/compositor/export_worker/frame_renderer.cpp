#include "compositor/export_worker/frame_renderer.h"

#include <algorithm>

#include "logging/log.h"
#include "raster-core/convert/srgb.h"

namespace compositor::export_worker {

namespace {

constexpr std::string_view kExportTarget = "tavel_app::export";
constexpr std::uint64_t kLargestSide = 16'384;

cpu::CompositorParts with_budget(cpu::CompositorParts parts, std::uint64_t budget) {
    parts.cache_budget = budget;
    return parts;
}

std::optional<std::vector<std::uint8_t>> draw_on_processor(cpu::CpuCompositor& processor, const model::FramePlan& plan,
                                                           std::vector<std::uint8_t> storage) {
    const frame::SharedFrame picture = processor.render(plan);
    if (!picture) return std::nullopt;
    // The draw threads already keep the processors busy side by side.
    return raster_core::convert::to_bgra8(*picture, std::move(storage), raster_core::convert::Rows::CallingThread);
}

// The frame on the card: its bytes, or the text of the failure.
std::variant<std::vector<std::uint8_t>, std::string> draw_on_gpu(gpu::walk::GpuCompositor& gpu,
                                                                  const model::FramePlan& plan,
                                                                  std::vector<std::uint8_t>& storage) {
    const auto failure = [&]() -> std::optional<std::string> {
        if (auto lost = ::gpu::device::device_lost_reason(gpu.device())) {
            gpu.take_error();
            return "the graphics card stopped working (" + *lost + ")";
        }
        return gpu.take_error();
    };
    const gpu::backend::GpuFrame image = gpu.render(plan);
    if (auto error = failure()) return *error;
    const raster_core::frame::LinearFrame picture = gpu::backend::download_frame(gpu, image);
    // The read-back can fail too: its zeros are no frame.
    if (auto error = failure()) return *error;
    return raster_core::convert::to_bgra8(picture, std::move(storage), raster_core::convert::Rows::CallingThread);
}

}  // namespace

std::shared_ptr<const ::gpu::device::GpuDevice> export_device(bool allow_software_device) {
    const auto& made = ::gpu::device::GpuDevice::shared();
    const auto* device = std::get_if<std::shared_ptr<::gpu::device::GpuDevice>>(&made);
    if (device == nullptr || !*device) return nullptr;
    if ((*device)->info().kind == ::gpu::device::DeviceKind::Cpu && !allow_software_device) return nullptr;
    return *device;
}

FrameRenderer::FrameRenderer(bool use_gpu, cpu::CompositorParts parts, std::uint64_t cache_budget,
                             bool allow_software_device)
    : FrameRenderer(use_gpu ? export_device(allow_software_device) : nullptr, std::move(parts), cache_budget) {}

FrameRenderer::FrameRenderer(std::shared_ptr<const ::gpu::device::GpuDevice> device, cpu::CompositorParts parts,
                             std::uint64_t cache_budget)
    : parts_(std::move(parts)), cache_budget_(cache_budget) {
    if (device) gpu_ = std::make_unique<gpu::walk::GpuCompositor>(std::move(device), parts_);
}

cpu::CpuCompositor& FrameRenderer::processor() {
    if (!cpu_) cpu_.emplace(with_budget(parts_, cache_budget_));
    return *cpu_;
}

void FrameRenderer::give_up_gpu() {
    gpu_.reset();
    cpu_.reset();
    cpu_.emplace(with_budget(parts_, cache_budget_));
}

std::optional<std::vector<std::uint8_t>> draw_export_frame(FrameRenderer& renderer, const model::Composition& comp,
                                                           double t, std::vector<std::uint8_t> storage) {
    // A draw thread must outlive any one frame: a failed allocation or a kernel that throws
    // costs that frame only.
    try {
        std::uint64_t evaluations = 0;
        auto plan = model::Composition::resolve_at(comp, t, 0, evaluations);
        if (gpu::walk::GpuCompositor* gpu = renderer.gpu()) {
            std::optional<std::string> failure;
            if (!plan && plan.error().kind() != animation::CompositorError::Kind::TooLarge) {
                failure = plan.error().message();
            } else if (!plan) {
                return std::nullopt;
            } else if (std::max(plan->width, plan->height) > std::min<std::uint64_t>(gpu->device().max_texture_side(), kLargestSide)) {
                return draw_on_processor(renderer.processor(), *plan, std::move(storage));
            } else {
                try {
                    auto drawn = draw_on_gpu(*gpu, *plan, storage);
                    if (auto* bytes = std::get_if<std::vector<std::uint8_t>>(&drawn)) return std::move(*bytes);
                    failure = std::get<std::string>(drawn);
                } catch (const std::exception& e) {
                    failure = e.what();
                }
            }
            gpu->cache().clear();
            gpu->masks().clear();
            logging::log(logging::Level::Warn, kExportTarget,
                         "the graphics card could not draw an export frame, the processor will: {}", *failure);
            renderer.give_up_gpu();
        }
        if (!plan) return std::nullopt;
        return draw_on_processor(renderer.processor(), *plan, std::move(storage));
    } catch (...) {
        return std::nullopt;
    }
}

}  // namespace compositor::export_worker
