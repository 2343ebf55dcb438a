#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "compositor/cpu/cpu_compositor.h"
#include "compositor/gpu/walk/walk.h"
#include "compositor/model/composition.h"

namespace compositor::export_worker {

// The render cache of a draw thread's processor compositor unless its export gives it a share of
// a budget of its own.
inline constexpr std::uint64_t kRendererCacheBudget = 1'073'741'824;

// The device an export draws on: the process-wide one, made on first need, unless there is none
// or it is a software renderer (which runs its shaders on the processors the processor
// compositor would use anyway) and software devices are not allowed.
std::shared_ptr<const ::gpu::device::GpuDevice> export_device(bool allow_software_device = false);

// What an export draw thread draws with: the graphics card, with a processor compositor made
// beside it for frames larger than the card holds, or the processor alone. It moves from the card
// to the processor at most once, never back.
class FrameRenderer {
  public:
    // use_gpu asks for the graphics card; without a device the renderer takes processor mode.
    FrameRenderer(bool use_gpu, cpu::CompositorParts parts, std::uint64_t cache_budget = kRendererCacheBudget,
                  bool allow_software_device = false);
    // On this device (null: processor mode).
    FrameRenderer(std::shared_ptr<const ::gpu::device::GpuDevice> device, cpu::CompositorParts parts,
                  std::uint64_t cache_budget = kRendererCacheBudget);
    bool on_processor() const { return gpu_ == nullptr; }
    // The processor compositor, made on first need.
    cpu::CpuCompositor& processor();
    // The card's compositor, or null in processor mode.
    gpu::walk::GpuCompositor* gpu() { return gpu_.get(); }
    // Drops the card for the rest of the run: a fresh processor compositor draws from now on.
    void give_up_gpu();

  private:
    cpu::CompositorParts parts_;
    std::uint64_t cache_budget_;
    std::unique_ptr<gpu::walk::GpuCompositor> gpu_;
    std::optional<cpu::CpuCompositor> cpu_;
};

// The plan drawn as the processor compositor would draw it, to the bit, when its lowest layer is
// a decoded opaque picture shown as it is over the whole frame and every layer above it is drawn
// source-over with one canvas: outside the box the upper layers' canvases reach, the frame is that
// picture's 8-bit bytes, and only the box is composed in floats (those of the lowest picture made
// there from its bytes). Nothing for any other plan, the storage left as it is; else written into
// the storage, taken.
std::optional<std::vector<std::uint8_t>> drawn_over_decoded(cpu::CpuCompositor& processor, const model::FramePlan& plan,
                                                           std::vector<std::uint8_t>& storage);

// The frame at time t in seconds as straight 8-bit sRGB in blue, green, red, alpha order, rows
// top to bottom; nothing when it cannot be drawn (a composition that does not resolve, a failure
// while drawing). The bytes are written into the storage given, whatever it held. On the card, a
// frame larger than it holds is drawn on the processor; any failure on the card (a pass, the
// read-back, a lost device) is logged once, the renderer gives the card up and the frame is drawn
// again on the processor.
std::optional<std::vector<std::uint8_t>> draw_export_frame(FrameRenderer& renderer, const model::Composition& comp,
                                                           double t, std::vector<std::uint8_t> storage = {});

}  // namespace compositor::export_worker
