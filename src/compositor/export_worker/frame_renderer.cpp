#include "compositor/export_worker/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "compositor/frame/compose.h"
#include "logging/log.h"
#include "raster-core/convert/frame_recycling.h"
#include "raster-core/convert/srgb.h"

namespace compositor::export_worker {

namespace {

constexpr std::string_view kExportTarget = "tavel_app::export";
constexpr std::uint64_t kLargestSide = 16'384;

// An export's processor compositor: of the budget given, keeping no decoded picture.
cpu::CompositorParts for_export(cpu::CompositorParts parts, std::uint64_t budget) {
    parts.cache_budget = budget;
    parts.cache_pictures = false;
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

// The 8-bit bytes of the plan's lowest layer when it is one opaque decoded picture of the frame's
// size, unmoved, at full opacity, without masks or effects, over a finite background (which it
// hides). Drawn, it comes out as those bytes to the bit: each sample, from the sRGB decoding
// table, encodes back to its byte. Null for any other plan.
std::shared_ptr<const std::vector<std::uint8_t>> decoded_backdrop(const model::FramePlan& plan) {
    if (plan.layers.empty()) return nullptr;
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

// The bytes of a plan that shows its decoded backdrop alone: drawn, they would come out the same,
// so they are not drawn.
std::shared_ptr<const std::vector<std::uint8_t>> shown_as_decoded(const model::FramePlan& plan) {
    return plan.layers.size() == 1 ? decoded_backdrop(plan) : nullptr;
}

std::vector<std::uint8_t> copied_into(const std::vector<std::uint8_t>& bytes, std::size_t size,
                                      std::vector<std::uint8_t> storage) {
    storage.resize(size);
    std::memcpy(storage.data(), bytes.data(), size);
    return storage;
}

using raster_core::blend::BlendMode;

BlendMode blend_of(const model::PlanLayer& layer) {
    return BlendMode::from_number(layer.blend).value_or(BlendMode::Normal);
}

// A layer source-over the picture below, one canvas drawn: outside what its canvas reaches, the
// picture below stays as it is, bit for bit (a pixel of alpha 0 keeps the one below).
bool drawn_over(const model::PlanLayer& layer) {
    const BlendMode mode = blend_of(layer);
    return !layer.adjustment && !layer.matte && layer.samples.size() <= 1 &&
           (mode == BlendMode::Normal || mode == BlendMode::PassThrough);
}

// Canvas part `part` within a transparent frame of the box at (x, y), w × h, that holds it.
frame::SharedFrame widened(const frame::CanvasPart& part, std::uint64_t x, std::uint64_t y, std::uint64_t w,
                           std::uint64_t h) {
    if (part.x == x && part.y == y && part.frame->width == w && part.frame->height == h) return part.frame;
    raster_core::frame::LinearFrame wide = raster_core::convert::frame_to_overwrite(w, h, 4);
    std::fill(wide.pixels.begin(), wide.pixels.end(), 0.0f);
    const std::size_t row = static_cast<std::size_t>(part.frame->width) * 4;
    for (std::uint64_t j = 0; j < part.frame->height; ++j)
        std::memcpy(wide.pixels.data() + wide.index(part.x - x, part.y - y + j), part.frame->pixels.data() + j * row,
                    row * sizeof(float));
    return frame::share(std::move(wide));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> drawn_over_decoded(cpu::CpuCompositor& processor, const model::FramePlan& plan,
                                                           std::vector<std::uint8_t>& storage) {
    if (plan.layers.size() < 2 || !std::all_of(plan.layers.begin() + 1, plan.layers.end(), drawn_over)) return std::nullopt;
    const auto backdrop = decoded_backdrop(plan);
    if (!backdrop) return std::nullopt;
    const std::size_t size = std::size_t{plan.width} * plan.height * 4;
    std::vector<std::pair<frame::CanvasPart, BlendMode>> parts;
    std::uint64_t x0 = plan.width, y0 = plan.height, x1 = 0, y1 = 0;
    for (auto layer = plan.layers.begin() + 1; layer != plan.layers.end(); ++layer) {
        if (layer->samples.empty()) continue;
        fill_layer(*layer);
        frame::CanvasPart part = processor.draw_sample_part(layer->samples.front(), plan.width, plan.height, 0);
        if (part.frame->width == 0 || part.frame->height == 0) continue;
        x0 = std::min(x0, part.x);
        y0 = std::min(y0, part.y);
        x1 = std::max(x1, part.x + part.frame->width);
        y1 = std::max(y1, part.y + part.frame->height);
        parts.emplace_back(std::move(part), blend_of(*layer));
    }
    std::vector<std::uint8_t> out = copied_into(*backdrop, size, std::move(storage));
    if (parts.empty()) return out;
    // The backdrop's floats over the box alone, as its pictures' fill makes them from its bytes.
    const std::uint64_t w = x1 - x0, h = y1 - y0;
    raster_core::frame::LinearFrame area = raster_core::convert::frame_to_overwrite(w, h, 4);
    const auto& table = raster_core::convert::srgb_to_linear_table();
    for (std::uint64_t j = 0; j < h; ++j) {
        const std::uint8_t* b = backdrop->data() + ((y0 + j) * plan.width + x0) * 4;
        float* o = area.pixels.data() + area.index(0, j);
        for (std::uint64_t i = 0; i < w; ++i, b += 4, o += 4) {
            o[0] = table[b[2]];
            o[1] = table[b[1]];
            o[2] = table[b[0]];
            o[3] = 1.0f;
        }
    }
    frame::SharedFrame result = frame::share(std::move(area));
    for (auto& [part, mode] : parts) {
        frame::blend_onto(result, widened(part, x0, y0, w, h), mode);
        part.frame.reset();
    }
    thread_local std::vector<std::uint8_t> bytes;
    bytes = raster_core::convert::to_bgra8(*result, std::move(bytes), raster_core::convert::Rows::CallingThread);
    for (std::uint64_t j = 0; j < h; ++j)
        std::memcpy(out.data() + ((y0 + j) * plan.width + x0) * 4, bytes.data() + j * w * 4, w * 4);
    return out;
}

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
    if (!cpu_) cpu_.emplace(for_export(parts_, cache_budget_));
    return *cpu_;
}

void FrameRenderer::give_up_gpu() {
    gpu_.reset();
    cpu_.reset();
    cpu_.emplace(for_export(parts_, cache_budget_));
}

std::optional<std::vector<std::uint8_t>> draw_export_frame(FrameRenderer& renderer, const model::Composition& comp,
                                                           double t, std::vector<std::uint8_t> storage) {
    // A draw thread must outlive any one frame: a failed allocation or a kernel that throws
    // costs that frame only.
    try {
        std::uint64_t evaluations = 0;
        auto plan = model::Composition::resolve_at(comp, t, 0, evaluations);
        if (plan) {
            if (auto decoded = shown_as_decoded(*plan))
                return copied_into(*decoded, std::size_t{plan->width} * plan->height * 4, std::move(storage));
            // The card composes whole frames of its own: only the processor's output is known here.
            if (renderer.on_processor()) {
                if (auto drawn = drawn_over_decoded(renderer.processor(), *plan, storage)) return drawn;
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
