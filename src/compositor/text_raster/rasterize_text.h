#pragma once

#include <memory>
#include <optional>

#include "compositor/cache/render_cache.h"
#include "compositor/cpu/cpu_compositor.h"
#include "compositor/model/plan.h"
#include "text/fonts/font_context.h"

namespace compositor::text_raster {

// The fonts of one compositor, made on its first text or shapes source.
class TextFonts final : public cpu::FontCollection {
  public:
    explicit TextFonts(std::unique_ptr<text::fonts::FontContext> context) : context_(std::move(context)) {}
    text::fonts::FontContext& context() { return *context_; }

  private:
    std::unique_ptr<text::fonts::FontContext> context_;
};

// The system's fonts.
std::unique_ptr<cpu::FontCollection> load_text_fonts();

// The visible glyphs of the text with their background, outline and fill, placed in layer units;
// nothing when no glyph is drawn or the raster has no pixels.
std::optional<cache::PlacedFrame> rasterize_text(const model::TextSpec& spec, double raster_scale,
                                                 text::fonts::FontContext& fonts);

}  // namespace compositor::text_raster
