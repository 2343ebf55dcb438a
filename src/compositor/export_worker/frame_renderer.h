#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "compositor/cpu/cpu_compositor.h"
#include "compositor/model/composition.h"

namespace compositor::export_worker {

// The render cache of a draw thread's processor compositor unless its export gives it a share of
// a budget of its own.
inline constexpr std::uint64_t kRendererCacheBudget = 1'073'741'824;

// What an export draw thread draws with. There is no graphics device yet, so every renderer is
// in processor mode: its own processor compositor with a render cache of `cache_budget` bytes.
class FrameRenderer {
  public:
    // use_gpu asks for the graphics card; without a device the renderer takes processor mode.
    FrameRenderer(bool use_gpu, cpu::CompositorParts parts, std::uint64_t cache_budget = kRendererCacheBudget);
    bool on_processor() const { return true; }
    cpu::CpuCompositor& processor() { return cpu_; }

  private:
    cpu::CpuCompositor cpu_;
};

// The frame at time t in seconds as straight 8-bit sRGB in blue, green, red, alpha order, rows
// top to bottom; nothing when it cannot be drawn (a composition that does not resolve, a failure
// while drawing). The bytes are written into the storage given, whatever it held.
std::optional<std::vector<std::uint8_t>> draw_export_frame(FrameRenderer& renderer, const model::Composition& comp,
                                                           double t, std::vector<std::uint8_t> storage = {});

}  // namespace compositor::export_worker
