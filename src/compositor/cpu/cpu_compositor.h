#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "compositor/cache/render_cache.h"
#include "compositor/cpu/effect_kernel.h"
#include "compositor/frame/placement.h"
#include "compositor/frame/shared_frame.h"
#include "compositor/model/plan.h"

namespace compositor::cpu {

using cache::PlacedFrame;
using frame::SharedFrame;

// The fonts a text or shapes rasteriser draws with; made once per compositor, on first need.
class FontCollection {
  public:
    virtual ~FontCollection() = default;
};

// The drawing of the sources that are not plain pictures. A rasteriser that yields nothing makes
// its sample transparent.
struct Rasterisers {
    std::function<std::unique_ptr<FontCollection>()> load_fonts;
    std::function<std::optional<PlacedFrame>(const model::plan::Text&, FontCollection*)> text;
    std::function<std::optional<PlacedFrame>(const model::plan::Shapes&, FontCollection*)> shapes;
    // The mixed picture of a transition from its two drawn plans.
    std::function<SharedFrame(const model::CompositeTransition&, float progress, const SharedFrame& from,
                              const SharedFrame& to)>
        transition;
};

// Until the text, shapes and transition drawing are plugged in: no fonts, no text or shape
// pictures, and a transition shows its "from" picture.
Rasterisers default_rasterisers();

struct CompositorParts {
    EffectKernelTable kernels = effect_kernels();
    Rasterisers rasterisers = default_rasterisers();
    std::uint64_t cache_budget = cache::kDefaultBudget;
    // Whether the cache keeps the pictures of pixels sources. A hit gives back a picture of the
    // same content, so on the processor it saves no work; it only keeps the picture alive, which
    // the program monitor wants for a picture drawn again and an export does not: there each
    // decoded picture serves one frame, and kept it holds its floats away from later frames.
    bool cache_pictures = true;
};

// The widest transparent border an effect may get around a w × h picture: the bordered picture
// stays within 16,777,216 pixels (4096²).
std::uint64_t effect_border_limit(std::uint64_t width, std::uint64_t height);

// Draws frame plans on the processor. One thread uses a compositor at a time; an owner shared by
// several threads keeps it behind a lock.
class CpuCompositor {
  public:
    CpuCompositor();
    explicit CpuCompositor(CompositorParts parts);

    // A four-channel frame of the plan's size. Plans nested more than 16 levels below the top are
    // transparent. Never fails: what cannot be drawn is transparent.
    SharedFrame render(const model::FramePlan& plan, std::uint32_t depth = 0);

    // The canvas-sized average of the samples with the matte applied; nothing without samples.
    std::optional<SharedFrame> draw_layer_samples(std::span<const model::PlanSample> samples,
                                                  const model::Matte* matte, std::uint64_t width,
                                                  std::uint64_t height, std::uint32_t depth);

    // One sample drawn into a canvas: source, masks, effects, placement and opacity.
    SharedFrame draw_sample(const model::PlanSample& sample, std::uint64_t width, std::uint64_t height,
                            std::uint32_t depth);

    // The part of draw_sample's canvas the sample can reach (see frame::transform_into_part): the
    // same values there, transparent everywhere else.
    frame::CanvasPart draw_sample_part(const model::PlanSample& sample, std::uint64_t width, std::uint64_t height,
                                       std::uint32_t depth);

    const cache::FrameCache& cache() const { return cache_; }
    // Its render cache's budget from now on; what no longer fits leaves, least recently used first.
    void set_cache_budget(std::uint64_t budget) { cache_.set_budget(budget); }

  private:
    // A sample's source with its masks and effects applied, and the map that places it.
    struct Prepared {
        SharedFrame picture;
        frame::Affine map;
    };
    std::optional<Prepared> prepare_sample(const model::PlanSample& sample, std::uint32_t depth, bool with_effects);
    SharedFrame draw_sample_with(const model::PlanSample& sample, std::uint64_t width, std::uint64_t height,
                                 std::uint32_t depth, bool with_effects, float opacity);
    std::optional<PlacedFrame> draw_source(const model::LayerSource& source, std::uint32_t depth);
    FontCollection* fonts();
    SharedFrame draw_adjustment(const model::PlanLayer& layer, SharedFrame result, std::uint64_t width,
                                std::uint64_t height, std::uint32_t depth);

    CompositorParts parts_;
    cache::FrameCache cache_;
    std::unique_ptr<FontCollection> fonts_;
    bool fonts_loaded_ = false;
};

}  // namespace compositor::cpu
