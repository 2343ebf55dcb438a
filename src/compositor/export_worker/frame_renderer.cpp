#include "compositor/export_worker/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "logging/log.h"
#include "raster-core/convert/frame_recycling.h"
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

void fill_pictures(const model::FramePlan& plan);

void fill_layer(const model::PlanLayer& layer) {
    for (const model::PlanSample& sample : layer.samples) {
        if (const auto* pixels = std::get_if<model::plan::Pixels>(&sample.source)) {
            raster_core::convert::fill_if_pending(pixels->picture);
        } else if (const auto* comp = std::get_if<model::plan::Comp>(&sample.source); comp && comp->plan) {
            fill_pictures(*comp->plan);
        } else if (const auto* transition = std::get_if<model::plan::Transition>(&sample.source)) {
            if (transition->from) fill_pictures(*transition->from);
            if (transition->to) fill_pictures(*transition->to);
        }
    }
    if (layer.matte) fill_layer(layer.matte->layer);
}

// Makes the samples of every picture of the plan that has none yet.
void fill_pictures(const model::FramePlan& plan) {
    for (const model::PlanLayer& layer : plan.layers) fill_layer(layer);
}

// The 8-bit bytes of the picture a plan shows as it is over its whole frame: one opaque decoded
// picture of the frame's size, unmoved, at full opacity, alone, without masks or effects. Drawn, it
// would come out as those bytes to the bit (each sample, from the sRGB decoding table, encodes
// back to its byte), so it is not drawn. Null for any other plan.
std::shared_ptr<const std::vector<std::uint8_t>> shown_as_decoded(const model::FramePlan& plan) {
    if (plan.layers.size() != 1) return nullptr;
    if (plan.background && !std::all_of(plan.background->begin(), plan.background->end(),
                                         [](float v) { return std::isfinite(v); }))
        return nullptr;
    const model::PlanLayer& layer = plan.layers.front();
    if (layer.adjustment || layer.matte || layer.blend != 1 || layer.samples.size() != 1) return nullptr;
    const model::PlanSample& sample = layer.samples.front();
    if (!sample.masks.empty() || !sample.effects.empty() || sample.opacity != 1.0f || sample.matrix != frame::kIdentity)
        return nullptr;
    const auto* pixels = std::get_if<model::plan::Pixels>(&sample.source);
    if (!pixels || !pixels->picture) return nullptr;
    const raster_core::frame::LinearFrame& picture = *pixels->picture;
    if (picture.width != plan.width || picture.height != plan.height || pixels->width != static_cast<double>(picture.width) ||
        pixels->height != static_cast<double>(picture.height))
        return nullptr;
    auto bytes = raster_core::convert::bytes_of_pending(pixels->picture);
    if (!bytes || bytes->size() < std::uint64_t{plan.width} * plan.height * 4) return nullptr;
    return bytes;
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
        if (plan) {
            if (auto decoded = shown_as_decoded(*plan)) {
                const std::size_t size = std::size_t{plan->width} * plan->height * 4;
                storage.resize(size);
                std::memcpy(storage.data(), decoded->data(), size);
                return storage;
            }
            fill_pictures(*plan);
        }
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
