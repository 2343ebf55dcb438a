/*
 * Draws a frame plan by walking its layers in order and blending the canvas of each onto a running
 * result. A sample passes from draw_source through prepare_sample, which adds masks and effects,
 * and is then placed into a canvas; a layer with several samples averages them before its matte is
 * applied. Nested plans and transitions come back into render one level deeper. Finished plans,
 * text, shapes, transitions and, when asked, pixels pictures share one cache, so a frame in hand
 * may also be held there.
 */
#include "compositor/cpu/cpu_compositor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "compositor/describe/describe.h"
#include "compositor/frame/compose.h"
#include "compositor/frame/memory_guard.h"
#include "compositor/frame/placement.h"
#include "compositor/mask/rasterise.h"

namespace compositor::cpu {
namespace {

using model::FramePlan;
using model::PlanLayer;
using model::PlanSample;
namespace plan = model::plan;

// The top plan has depth 0, so a plan at depth 16 is still drawn and one at 17 is blank.
constexpr std::uint32_t kMaxDepth = 16;
constexpr std::uint64_t kMaxSide = 16'384;
constexpr double kMaxBorderedPixels = 16'777'216;

// A number that names no blend mode is drawn as Normal, so it cannot fail a render.
raster_core::blend::BlendMode blend_of(std::uint8_t number) {
    return raster_core::blend::BlendMode::from_number(number).value_or(raster_core::blend::BlendMode::Normal);
}

}  // namespace

// Solves (w + 2n)(h + 2n) = 4096² for n. For 4000 × 4000 the root is 8192, and (8192 - 8000) / 4
// gives 48. A picture already over the limit gives a negative value, which becomes 0.
std::uint64_t effect_border_limit(std::uint64_t width, std::uint64_t height) {
    const double w = static_cast<double>(width), h = static_cast<double>(height);
    const double ideal = std::floor(std::max(0.0, (std::sqrt((w - h) * (w - h) + 67'108'864.0) - w - h) / 4.0));
    std::uint64_t n = static_cast<std::uint64_t>(ideal);
    // The root is a rounded double, so n can come out too large; this steps it back until the
    // bordered picture fits.
    while (n > 0 && (w + 2.0 * static_cast<double>(n)) * (h + 2.0 * static_cast<double>(n)) > kMaxBorderedPixels) {
        --n;
    }
    return n;
}

Rasterisers default_rasterisers() {
    Rasterisers r;
    r.load_fonts = [] { return std::unique_ptr<FontCollection>(); };
    r.text = [](const plan::Text&, FontCollection*) { return std::optional<PlacedFrame>(); };
    r.shapes = [](const plan::Shapes&, FontCollection*) { return std::optional<PlacedFrame>(); };
    r.transition = [](const model::CompositeTransition&, float, const SharedFrame& from, const SharedFrame&) {
        return from;
    };
    return r;
}

CpuCompositor::CpuCompositor() : CpuCompositor(CompositorParts{}) {}

// The budget is read from parts_, since the parameter has been moved from by then. This relies on
// parts_ being declared before cache_.
CpuCompositor::CpuCompositor(CompositorParts parts) : parts_(std::move(parts)), cache_(parts_.cache_budget) {}

// The flag, not the pointer, records that loading was tried: a loader may give null, and testing
// the pointer would run it again for each text or shape drawn.
FontCollection* CpuCompositor::fonts() {
    if (!fonts_loaded_) {
        fonts_ = parts_.rasterisers.load_fonts ? parts_.rasterisers.load_fonts() : nullptr;
        fonts_loaded_ = true;
    }
    return fonts_.get();
}

SharedFrame CpuCompositor::render(const FramePlan& p, std::uint32_t depth) {
    if (depth > kMaxDepth) {
        return frame::transparent(p.width, p.height);
    }
    const cache::Key key = describe::plan_cache_key(p);
    // The hit is this call's own copy of the entry, so moving the frame handle out of it leaves
    // the cache's entry whole.
    if (auto hit = cache_.get(key)) {
        return std::move(hit->frame);
    }
    const model::Colour background = p.background.value_or(model::Colour{});
    // The background frame is made only when a step needs it; the first drawn layer is
    // composited onto it in the layer's own canvas instead.
    SharedFrame result;
    for (const PlanLayer& layer : p.layers) {
        // An adjustment works on the picture below it, so if nothing has been drawn yet the
        // background has to be made now.
        if (layer.adjustment) {
            result = draw_adjustment(layer, result ? std::move(result) : frame::filled(p.width, p.height, background),
                                     p.width, p.height, depth);
            continue;
        }
        // The layer's canvas lives only until it is blended.
        if (auto drawn = draw_layer_samples(layer.samples, layer.matte.get(), p.width, p.height, depth)) {
            if (result) {
                frame::blend_onto(result, std::move(*drawn), blend_of(layer.blend));
            } else {
                result = frame::blend_onto_filled(std::move(*drawn), p.width, p.height, background,
                                                  blend_of(layer.blend));
            }
        }
    }
    // Reached when the plan has no layers or none of them had samples.
    if (!result) {
        result = frame::filled(p.width, p.height, background);
    }
    // The cache and the caller share this frame. One larger than the whole budget is not kept but
    // is still returned.
    cache_.insert(key, PlacedFrame{result, 0, 0, 1}, cache::frame_bytes(*result));
    return result;
}

// Runs the first sample's effects over a copy of the whole frame, then mixes that copy with the
// original by coverage and opacity. Coverage comes from the sample's source, or from white cut by
// its masks, and then from the matte; with none of these the opacity alone decides.
SharedFrame CpuCompositor::draw_adjustment(const PlanLayer& layer, SharedFrame result, std::uint64_t width,
                                           std::uint64_t height, std::uint32_t depth) {
    if (layer.samples.empty()) {
        return result;
    }
    const PlanSample& s = layer.samples.front();
    // Written as a negated comparison so that a NaN opacity also leaves the frame unchanged.
    if (s.effects.empty() || !(s.opacity > 0.0f)) {
        return result;
    }
    std::optional<SharedFrame> coverage;
    if (!std::holds_alternative<plan::None>(s.source)) {
        // Effects are off and opacity is 1 here because both are applied to the frame further
        // down; used here as well, they would count twice.
        coverage = draw_sample_with(s, width, height, depth, false, 1.0f);
    } else if (!s.masks.empty() || layer.matte) {
        coverage = frame::filled(width, height, {1, 1, 1, 1});
        if (!s.masks.empty()) {
            // The mask is budgeted at a quarter of a four-channel picture. If it is refused, the
            // frame goes back unadjusted.
            if (!frame::memory_allows_or_log(frame::picture_bytes(width, height) / 4, "adjustment layer's mask")) {
                return result;
            }
            // The square root of the determinant is the matrix's mean scale: stretching by 2 and
            // by 8 gives √16 = 4. A value that is not finite becomes 0. These masks are drawn in
            // frame space, through the sample's matrix.
            const double det = std::sqrt(std::fabs(s.matrix[0] * s.matrix[3] - s.matrix[1] * s.matrix[2]));
            const LinearFrame m =
                mask::render_masks(s.masks, width, height, s.matrix, std::isfinite(det) ? det : 0.0);
            frame::multiply_by_coverage(*coverage, m);
        }
    }
    if (coverage && layer.matte) {
        // The depth stays the same because a matte is not a nested plan. A matte layer without
        // samples counts as fully transparent.
        const std::optional<SharedFrame> m = draw_layer_samples(layer.matte->layer.samples,
                                                                layer.matte->layer.matte.get(), width, height, depth);
        frame::apply_matte(*coverage, m ? **m : *frame::transparent(width, height), layer.matte->mode);
    }
    // The effects need a copy because the mix below still reads the untouched frame.
    LinearFrame processed = frame::copy_of(*result);
    const EffectContext whole{0, 0, 0, 0, 0, 0, 1};
    for (const effects::EffectOp& op : s.effects) {
        effect_kernel_of(parts_.kernels, op).apply(op, processed, whole);
    }
    return frame::mix_adjustment(*result, processed, coverage ? coverage->get() : nullptr, s.opacity);
}

std::optional<SharedFrame> CpuCompositor::draw_layer_samples(std::span<const PlanSample> samples,
                                                             const model::Matte* matte, std::uint64_t width,
                                                             std::uint64_t height, std::uint32_t depth) {
    if (samples.empty()) {
        return std::nullopt;
    }
    SharedFrame out;
    // A lone sample needs no sum, so its canvas is used directly.
    if (samples.size() == 1) {
        out = draw_sample(samples.front(), width, height, depth);
    } else {
        // Every sample has the same weight, one float 1/n; each canvas is dropped once added.
        const float weight = 1.0f / static_cast<float>(samples.size());
        LinearFrame sum = LinearFrame::zeroed(width, height, 4);
        for (const PlanSample& s : samples) {
            frame::accumulate_weighted(sum, *draw_sample(s, width, height, depth), weight);
        }
        out = frame::share(std::move(sum));
    }
    if (matte != nullptr) {
        const std::optional<SharedFrame> m =
            draw_layer_samples(matte->layer.samples, matte->layer.matte.get(), width, height, depth);
        frame::apply_matte(out, m ? **m : *frame::transparent(width, height), matte->mode);
    }
    return out;
}

SharedFrame CpuCompositor::draw_sample(const PlanSample& sample, std::uint64_t width, std::uint64_t height,
                                       std::uint32_t depth) {
    return draw_sample_with(sample, width, height, depth, true, sample.opacity);
}

// Yields a source's picture with its origin and scale, or nothing, which the callers turn into a
// transparent sample. Nested plans are cached by render under their own key; solids are filled
// anew each time.
std::optional<PlacedFrame> CpuCompositor::draw_source(const model::LayerSource& source, std::uint32_t depth) {
    return std::visit(
        [&](const auto& s) -> std::optional<PlacedFrame> {
            using S = std::remove_cvref_t<decltype(s)>;
            if constexpr (std::is_same_v<S, plan::None>) {
                return std::nullopt;
            } else if constexpr (std::is_same_v<S, plan::Solid>) {
                // The sides are checked first, so the memory guard is asked about at most 16,384 ×
                // 16,384 pixels.
                if (s.width == 0 || s.width > kMaxSide || s.height == 0 || s.height > kMaxSide ||
                    !frame::memory_allows_or_log(frame::picture_bytes(s.width, s.height), "colour layer")) {
                    return std::nullopt;
                }
                return PlacedFrame{frame::filled(s.width, s.height, s.color), 0, 0, 1};
            } else if constexpr (std::is_same_v<S, plan::Pixels>) {
                if (!s.picture) {
                    return std::nullopt;
                }
                // A picture 40 pixels wide declared as 20 units gives scale 2. The height plays no
                // part, and a declared width of 0 gives 1.
                const double scale = s.width > 0 ? static_cast<double>(s.picture->width) / s.width : 1.0;
                if (!parts_.cache_pictures) {
                    return PlacedFrame{s.picture, 0, 0, scale};
                }
                // The key is made from the id alone, so two different pictures must not share an
                // id within one compositor.
                const cache::Key key = describe::pixels_cache_key(s.id);
                if (auto hit = cache_.get(key)) {
                    // The same picture may be declared at another width elsewhere, so the stored
                    // scale is replaced by this source's own.
                    hit->scale = scale;
                    return hit;
                }
                cache_.insert(key, PlacedFrame{s.picture, 0, 0, scale}, cache::frame_bytes(*s.picture));
                return PlacedFrame{s.picture, 0, 0, scale};
            } else if constexpr (std::is_same_v<S, plan::Comp>) {
                return PlacedFrame{render(*s.plan, depth + 1), 0, 0, 1};
            } else {
                constexpr bool is_transition = std::is_same_v<S, plan::Transition>;
                const cache::Key key = describe::source_cache_key(is_transition ? "transition" : "raster", source);
                // Looked up before any drawing, so a hit skips the font load or the rendering of
                // both transition plans.
                if (auto hit = cache_.get(key)) {
                    return hit;
                }
                std::optional<PlacedFrame> drawn;
                if constexpr (is_transition) {
                    const SharedFrame from = render(*s.from, depth + 1);
                    const SharedFrame to = render(*s.to, depth + 1);
                    SharedFrame mixed = parts_.rasterisers.transition(s.transition, s.progress, from, to);
                    if (mixed) drawn = PlacedFrame{std::move(mixed), 0, 0, 1};
                } else if constexpr (std::is_same_v<S, plan::Text>) {
                    FontCollection* f = fonts();
                    drawn = parts_.rasterisers.text(s, f);
                } else {
                    FontCollection* f = fonts();
                    drawn = parts_.rasterisers.shapes(s, f);
                }
                // A failed drawing is not cached, so the next request tries again.
                if (!drawn || !drawn->frame) {
                    return std::nullopt;
                }
                cache_.insert(key, *drawn, cache::frame_bytes(*drawn->frame));
                return drawn;
            }
        },
        source);
}

// Masks come before effects, so a blur also softens the masked edge. The returned map takes pixels
// of the final, perhaps bordered, picture straight to the canvas.
std::optional<CpuCompositor::Prepared> CpuCompositor::prepare_sample(const PlanSample& sample, std::uint32_t depth,
                                                                     bool with_effects) {
    std::optional<PlacedFrame> placed = draw_source(sample.source, depth);
    if (!placed || !placed->frame || placed->frame->channels != 4) {
        return std::nullopt;
    }
    SharedFrame picture = std::move(placed->frame);
    const double s = placed->scale;
    double ox = placed->origin_x;
    double oy = placed->origin_y;
    // A layer point x lands on pixel (x - ox) × s: with origin 1 and scale 2, x = 4 is at pixel 6.
    if (!sample.masks.empty()) {
        if (!frame::memory_allows_or_log(frame::picture_bytes(picture->width, picture->height) / 4, "layer's mask")) {
            return std::nullopt;
        }
        // Masks are measured in source pixels: layer units × s.
        const LinearFrame coverage =
            mask::render_masks(sample.masks, picture->width, picture->height, {s, 0, 0, s, -ox * s, -oy * s}, s);
        frame::multiply_by_coverage(picture, coverage);
    }
    if (with_effects && !sample.effects.empty()) {
        // The first four values describe the content in layer units and stay as they are; frame_x
        // and frame_y follow the border added below.
        EffectContext ctx{ox, oy, static_cast<double>(picture->width) / s, static_cast<double>(picture->height) / s,
                          ox, oy, s};
        std::uint64_t margins = 0;
        for (const effects::EffectOp& op : sample.effects) {
            const std::uint64_t m = effect_kernel_of(parts_.kernels, op).margin(op, ctx);
            // The sum stops at the largest value instead of wrapping round to a small border.
            margins = m > std::numeric_limits<std::uint64_t>::max() - margins ? std::numeric_limits<std::uint64_t>::max()
                                                                               : margins + m;
        }
        const std::uint64_t pad = std::min(margins, effect_border_limit(picture->width, picture->height));
        if (pad > 0) {
            if (!frame::memory_allows_or_log(frame::picture_bytes(picture->width + 2 * pad, picture->height + 2 * pad),
                                             "layer with its effects' margins")) {
                return std::nullopt;
            }
            picture = frame::share(frame::pad_frame(*picture, pad));
            // The border is counted in pixels and the origin in layer units: 3 pixels at scale 2
            // move the origin by 1.5, so the content stays in place.
            ox -= static_cast<double>(pad) / s;
            oy -= static_cast<double>(pad) / s;
            ctx.frame_x = ox;
            ctx.frame_y = oy;
        }
        // The picture may be the very frame that the plan or the cache holds, so the writable one
        // comes from make_mut.
        LinearFrame& f = frame::make_mut(picture);
        for (const effects::EffectOp& op : sample.effects) {
            effect_kernel_of(parts_.kernels, op).apply(op, f, ctx);
        }
    }
    const auto& [a, b, c, d, e, f] = sample.matrix;
    // A pixel p lies at layer position p / s + origin, and the sample's matrix is folded into
    // that. With a = 1, s = 2, ox = -1.5 and e = 5, pixel 3 goes to 1.5 + 3.5 = 5, where layer
    // position 0 belongs.
    return Prepared{std::move(picture), {a / s, b / s, c / s, d / s, a * ox + c * oy + e, b * ox + d * oy + f}};
}

SharedFrame CpuCompositor::draw_sample_with(const PlanSample& sample, std::uint64_t width, std::uint64_t height,
                                            std::uint32_t depth, bool with_effects, float opacity) {
    std::optional<Prepared> prepared = prepare_sample(sample, depth, with_effects);
    if (!prepared) {
        return frame::transparent(width, height);
    }
    return frame::transform_into_canvas(std::move(prepared->picture), width, height, prepared->map, opacity);
}

frame::CanvasPart CpuCompositor::draw_sample_part(const PlanSample& sample, std::uint64_t width, std::uint64_t height,
                                                  std::uint32_t depth) {
    std::optional<Prepared> prepared = prepare_sample(sample, depth, true);
    // Nothing to draw gives an empty 0 × 0 part here, where draw_sample gives a full transparent
    // canvas.
    if (!prepared) {
        return {frame::transparent(0, 0), 0, 0};
    }
    return frame::transform_into_part(std::move(prepared->picture), width, height, prepared->map, sample.opacity);
}

}  // namespace compositor::cpu
