/*
 * Gathers what a compositor needs to draw: the kernel table, a set of rasterisers and the cache
 * budget. The defaults are assigned first, because the entries set after them would otherwise be
 * overwritten.
 */
#include "compositor/processor/processor_parts.h"

#include "compositor/kernels/dispatch/kernel_table.h"
#include "compositor/shapes/rasterize_shapes.h"
#include "compositor/text_raster/rasterize_text.h"
#include "compositor/transition/transition.h"

namespace compositor::processor {

cpu::CompositorParts processor_parts(std::uint64_t cache_budget) {
    cpu::CompositorParts parts;
    parts.kernels = kernels::dispatch::processor_kernels();
    parts.rasterisers = cpu::default_rasterisers();
    parts.rasterisers.transition = [](const model::CompositeTransition& t, float progress, const frame::SharedFrame& from,
                                      const frame::SharedFrame& to) -> frame::SharedFrame {
        // With either side missing there is nothing to mix, so the outgoing frame is returned as
        // it is, even when it is the null one.
        if (!from || !to) return from;
        return frame::share(transition::render_transition(t, *from, *to, progress));
    };
    parts.rasterisers.shapes = [](const model::plan::Shapes& s, cpu::FontCollection*) -> std::optional<cache::PlacedFrame> {
        if (!s.scene) return std::nullopt;
        return shapes::rasterize_shapes(*s.scene, s.viewport, s.raster_scale);
    };
    parts.rasterisers.load_fonts = [] { return text_raster::load_text_fonts(); };
    parts.rasterisers.text = [](const model::plan::Text& t, cpu::FontCollection* fonts) -> std::optional<cache::PlacedFrame> {
        // The cast gives null for a null collection as well as for one of another type; in both
        // cases no text is drawn.
        auto* text_fonts = dynamic_cast<text_raster::TextFonts*>(fonts);
        if (!text_fonts) return std::nullopt;
        return text_raster::rasterize_text(t.spec, t.raster_scale, text_fonts->context());
    };
    parts.cache_budget = cache_budget;
    return parts;
}

}  // namespace compositor::processor
