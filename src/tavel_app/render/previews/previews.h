#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "compositor/animation/mask.h"
#include "compositor/model/composition.h"
#include "raster-core/convert/content_hash.h"
#include "raster-core/frame/linear_frame.h"

namespace tavel_app::render::previews {

using compositor::animation::AnimatedMask;
using compositor::model::LayerEffect;
using raster_core::frame::LinearFrame;

inline constexpr std::uint32_t kSampleWidth = 82;
inline constexpr std::uint32_t kSampleHeight = 46;
inline constexpr std::uint32_t kPreviewWidth = 96;
inline constexpr std::uint32_t kPreviewHeight = 54;

// The built-in landscape the thumbnails show: 82 × 46 straight sRGB bytes, red, green, blue,
// alpha, rows top to bottom, fully opaque.
std::vector<std::uint8_t> sample_picture();

// One layer of the preview composition: the sample centred at (48 + dx, 27).
compositor::model::Layer preview_layer(std::uint64_t id, const raster_core::convert::HashedFrame& sample, double dx,
                                       double opacity);

enum class Trail { None, Fading, Solid };

// The effects as a thumbnail draws them: settings too small to show at 82 × 46 raised, fixed
// placements for the area effects, and the timing effects taken out as a motion trail.
struct PreviewSetup {
    std::vector<LayerEffect> kept;
    Trail trail = Trail::None;
    bool tiled = false;  // the main layer is drawn at a third of its size
};
PreviewSetup preview_setup(std::vector<LayerEffect> effects);

// The sample drawn through the effects and masks in a transparent 96 × 54 frame at `time`, with
// the settings that would not show at this size raised; nothing when it cannot be drawn.
std::optional<LinearFrame> render_effect_preview(std::vector<LayerEffect> effects, std::vector<AnimatedMask> masks,
                                                 double time);

// The thumbnail of one catalogue effect with its default settings; nothing for an unknown id.
std::optional<LinearFrame> effect_preview(std::string_view id);

// One thumbnail for the browser: blue, green, red, alpha bytes, rows top to bottom.
struct PreviewItem {
    std::string_view id;
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The thumbnails of the browsable catalogue, in its order, one per call; an effect whose
// thumbnail cannot be drawn is left out.
class EffectPreviews {
  public:
    std::optional<PreviewItem> next();

  private:
    std::size_t position_ = 0;
};

// Every thumbnail, walked once on the calling thread.
std::vector<PreviewItem> collect_effect_previews();

}  // namespace tavel_app::render::previews
