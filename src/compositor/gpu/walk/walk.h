#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>

#include "compositor/cache/render_cache.h"
#include "compositor/cpu/cpu_compositor.h"
#include "compositor/gpu/backend/backend.h"
#include "compositor/mask/path.h"
#include "compositor/model/plan.h"
#include "raster-core/adjust/tone_table.h"

namespace compositor::gpu::walk {

using backend::GpuFrame;
using PlacedImage = cache::Placed<GpuFrame>;
using ImageCache = cache::RenderCache<PlacedImage>;

inline constexpr uint64_t kMaskBudget = 268'435'456;
inline constexpr uint64_t kLargestStoredMask = 83'886'080;
inline constexpr size_t kLutTables = 16;

// What a GPU image costs in a cache: eight bytes a pixel.
uint64_t image_bytes(const GpuFrame& frame);

// Feathered mask images by their outline in target pixels, within a byte budget; one above 80 MiB
// is drawn for its frame only.
class MaskCache {
  public:
    std::optional<GpuFrame> get(const cache::Key& key, uint64_t t);
    void insert(const cache::Key& key, GpuFrame image, uint64_t t);
    uint64_t next_use() { return ++uses_; }
    void clear();
    size_t size() const { return entries_.size(); }
    uint64_t total() const { return total_; }

  private:
    struct Entry {
        GpuFrame image;
        uint64_t size = 0;
        uint64_t last_use = 0;
    };
    std::unordered_map<cache::Key, Entry, cache::KeyHash> entries_;
    uint64_t total_ = 0;
    uint64_t uses_ = 0;
};

// The key of a mask image: the target size, the outline in target pixels, the map, the expansion
// and the feather in pixels.
cache::Key mask_cache_key(uint64_t width, uint64_t height, const mask::Path& outline_in_pixels,
                          const frame::Affine& map, double expansion, double feather_sigma);

// Draws frame plans on the graphics card, step for step as the processor walk does; sources,
// masks and the text and shapes are made on the processor and uploaded. A failure on the card is
// the back end's pending error; the walk goes on with the images it has.
class GpuCompositor : public backend::GpuCompositor {
  public:
    GpuCompositor(std::shared_ptr<const ::gpu::device::GpuDevice> device, cpu::CompositorParts parts);
    ~GpuCompositor();

    GpuFrame render(const model::FramePlan& plan, uint32_t depth = 0);
    std::optional<GpuFrame> draw_layer_samples(std::span<const model::PlanSample> samples, const model::Matte* matte,
                                               uint64_t width, uint64_t height, uint32_t depth);
    GpuFrame draw_sample(const model::PlanSample& sample, uint64_t width, uint64_t height, uint32_t depth);
    GpuFrame draw_masks(std::span<const animation::Mask> masks, uint64_t width, uint64_t height,
                        const frame::Affine& map, double scale);
    // Replaces the image by the effect's result; an empty image or a kind's skip rule leaves it.
    void apply_effect(GpuFrame& image, const effects::EffectOp& effect, const cpu::EffectContext& context);
    // Unchanged for sigma below 0.3 or not a number; exact up to 8, three box blurs above.
    GpuFrame gaussian_blur(const GpuFrame& frame, float sigma);

    // The cube table of a look-up table, kept for up to 16 tables.
    VkBuffer lut_table(const effects::LutSettings& lut);

    ImageCache& cache() { return cache_; }
    MaskCache& masks() { return masks_; }
    size_t lut_tables() const { return luts_.size(); }

  private:
    GpuFrame draw_sample_with(const model::PlanSample& sample, uint64_t width, uint64_t height, uint32_t depth,
                              bool with_effects, float opacity);
    std::optional<PlacedImage> draw_source(const model::LayerSource& source, uint32_t depth);
    GpuFrame draw_adjustment(const model::PlanLayer& layer, GpuFrame result, uint64_t width, uint64_t height,
                             uint32_t depth);
    GpuFrame transparent(uint64_t width, uint64_t height);
    GpuFrame transition(const model::CompositeTransition& t, float progress, const GpuFrame& from, const GpuFrame& to);
    GpuFrame transform(const GpuFrame& picture, uint64_t width, uint64_t height, frame::Affine map, float opacity);
    // The effect's passes; nothing when a table they need could not be made.
    std::optional<GpuFrame> effect_passes(const GpuFrame& image, const effects::EffectOp& effect,
                                          const cpu::EffectContext& context);
    cpu::FontCollection* fonts();
    GpuFrame pixelate(const GpuFrame& image, int64_t origin_x, int64_t origin_y, int64_t cell, std::array<int64_t, 4> area);
    std::optional<GpuFrame> tone(const GpuFrame& image, const raster_core::adjust::Lut& lut);
    GpuFrame warp(const GpuFrame& image, const cpu::EffectContext& ctx, const effects::Point& centre, float radius,
                  int kind, const std::array<float, 4>& shape);
    GpuFrame project(const GpuFrame& image, const std::array<std::array<float, 4>, 3>& map);
    GpuFrame stylize(const GpuFrame& image, std::initializer_list<std::array<float, 4>> rows);

    cpu::CompositorParts parts_;
    ImageCache cache_;
    MaskCache masks_;
    std::map<effects::ContentId, HostBuffer> luts_;
    std::unique_ptr<cpu::FontCollection> fonts_;
    bool fonts_loaded_ = false;
};

}  // namespace compositor::gpu::walk
