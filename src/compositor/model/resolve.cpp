/*
 * Turns an animated composition into a FramePlan of plain values for one time.
 * Composition::resolve_at checks the limits and hands each visible layer to Layer::resolve_at,
 * which takes one sample, or several across the shutter for motion blur, and then resolves the
 * matte. Layer::sample_at evaluates matrix, masks, effects, source and opacity, and calls
 * Composition::resolve_at again for nested compositions and transitions. The evaluation counter is
 * shared by reference through that recursion, so it bounds the work of the whole tree. The first
 * error ends the resolution and is passed up.
 */
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>

#include "common/truncate.h"
#include "compositor/frame/memory_guard.h"
#include "compositor/model/plan.h"

namespace compositor::model {
namespace {

constexpr double kDegrees = 0.017453292519943295;

using Context = ResolveContext;

double finite_or_zero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// Non-finite input turns into 0 before clamping, since std::clamp would let NaN through. Infinity
// therefore gives 0 and not hi.
float clamped(double v, double lo, double hi) {
    return static_cast<float>(std::clamp(finite_or_zero(v), lo, hi));
}

// Scales, then rotates, then moves so that the anchor lands on the position. With scale 2, no
// rotation, anchor (10, 0) and position (100, 50), the x shift is 100 − 20 = 80, and the anchor
// maps to 2 × 10 + 80 = 100.
frame::Affine local_matrix(const Layer& layer, double u) {
    const animation::Vec2 anchor = layer.anchor.value_at(u);
    const animation::Vec2 position = layer.position.value_at(u);
    const animation::Vec2 scale = layer.scale.value_at(u);
    const double theta = layer.rotation.value_at(u) * kDegrees;
    const double cos = std::cos(theta), sin = std::sin(theta);
    const double a = cos * scale.x, b = sin * scale.x, c = -sin * scale.y, d = cos * scale.y;
    return {a, b, c, d, position.x - (a * anchor.x + c * anchor.y), position.y - (b * anchor.x + d * anchor.y)};
}

const Layer* find_layer(const Composition& comp, std::uint64_t id) {
    for (const Layer& l : comp.layers) {
        if (l.id == id) {
            return &l;
        }
    }
    return nullptr;
}

// The layer's own matrix with its parents' on the left, nearest parent first; a loop, a missing
// parent or the 64th ancestor ends the chain.
frame::Affine layer_matrix(const Context& ctx, const Layer& layer, double s) {
    frame::Affine m = local_matrix(layer, s - layer.offset);
    std::vector<std::uint64_t> visited{layer.id};
    const Layer* current = &layer;
    while (current->parent) {
        const std::uint64_t p = *current->parent;
        // The list starts with the layer itself, hence the + 1: up to 64 parents are applied. When
        // the chain stops, the matrices gathered so far still count.
        if (std::find(visited.begin(), visited.end(), p) != visited.end() || visited.size() >= kMaxParents + 1) {
            break;
        }
        const Layer* parent = find_layer(ctx.comp, p);
        if (parent == nullptr) {
            break;
        }
        // Each parent is evaluated at its own local time, so s must be composition time and not
        // the child's time.
        m = frame::compose(local_matrix(*parent, s - parent->offset), m);
        visited.push_back(p);
        current = parent;
    }
    return m;
}

// Maps layer time u to source time. A time remap replaces speed and reverse entirely. A speed that
// is not finite or is nearly zero counts as 1, which keeps the division finite. At u = 3 and speed
// 2, t is 1.5; reversed from 10 it becomes 8.5, and without a base −1.5.
double source_time(const Layer& layer, double u, double reversed_from, bool has_reverse_base) {
    if (layer.time_remap) {
        return layer.time_remap->value_at(u);
    }
    const double speed = std::isfinite(layer.speed) && std::fabs(layer.speed) > 0.000001 ? layer.speed : 1.0;
    const double t = u / speed;
    if (layer.reverse == 1) {
        return has_reverse_base ? reversed_from - t : -t;
    }
    return t;
}

std::uint64_t round_to_count(double v) {
    if (std::isnan(v) || v <= 0) {
        return 0;
    }
    const double r = std::round(v);
    // 1.8e19 lies just below 2^64, so larger values are replaced before the cast, which would be
    // undefined for them.
    return r >= 1.8e19 ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(r);
}

TextSpec text_spec(const AnimatedText& t, double u) {
    TextSpec out;
    // The cut comes before the count, so the visible fraction applies to the text that is kept.
    out.text = common::truncate_chars(t.text, kMaxTextChars);
    const auto count = static_cast<double>(std::count_if(out.text.begin(), out.text.end(), [](char c) {
        // Every character but a line feed, counted by its first byte.
        return c != '\n' && (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    const double fraction = t.visible.value_at(u);
    // Ten characters at 0.25 give 2.5, which rounds to 3. A fraction that is not finite shows the
    // whole text.
    out.visible_chars = std::isfinite(fraction) ? round_to_count(count * std::clamp(fraction, 0.0, 1.0))
                                                : static_cast<std::uint64_t>(count);
    out.size = clamped(t.size.value_at(u), 0, 4096);
    out.tracking = clamped(t.tracking.value_at(u), -1000, 10000);
    if (t.leading) {
        out.has_leading = true;
        out.leading = clamped(*t.leading, 0, 10000);
    }
    out.weight = std::clamp<std::uint16_t>(t.weight, 100, 1000);
    out.italic = t.italic;
    out.align = t.align;
    out.family = t.family;
    // A box width that is zero, negative or not finite is treated as no box.
    if (t.has_box_width && std::isfinite(t.box_width) && t.box_width > 0) {
        out.has_box_width = true;
        out.box_width = std::min(t.box_width, 1'000'000.0);
    }
    out.fill = t.fill.linear_premultiplied_at(u);
    if (t.outline) {
        out.has_outline = true;
        out.outline_color = t.outline->first.linear_premultiplied_at(u);
        out.outline_width = clamped(t.outline->second.value_at(u), 0, 1000);
    }
    if (t.background) {
        out.has_background = true;
        out.background_color = t.background->first.linear_premultiplied_at(u);
        out.background_padding = clamped(t.background->second, 0, 1000);
    }
    return out;
}

}  // namespace

// Takes composition time s and derives layer time u from it. The matrix gets s because each parent
// subtracts its own offset; the other properties are read at u.
std::expected<PlanSample, CompositorError> Layer::sample_at(const Context& ctx, const Layer& layer, double s) {
    const double u = s - layer.offset;
    PlanSample out;
    out.matrix = layer_matrix(ctx, layer, s);
    out.masks = animation::masks_at(layer.masks, u);
    for (const LayerEffect& e : layer.effects) {
        if (e.enabled == 1) {
            out.effects.push_back(effects::EffectOp::resolve_at(e.effect, u));
        }
    }
    // Passes the same counter on and goes one level deeper, so nested plans use up the same limits
    // as their parent.
    const auto resolve_nested = [&](const Composition& comp, double time) -> std::expected<std::unique_ptr<FramePlan>, CompositorError> {
        auto plan = Composition::resolve_at(comp, time, ctx.depth + 1, ctx.evaluations);
        if (!plan) {
            return std::unexpected(std::move(plan.error()));
        }
        return std::make_unique<FramePlan>(std::move(*plan));
    };
    struct Visit {
        const Context& ctx;
        const Layer& layer;
        // Refers to the sample being built. Shapes and text read its matrix for their raster
        // scale, so the matrix must be set before the visit.
        const PlanSample& sample;
        double u;
        const decltype(resolve_nested)& nested;

        std::expected<LayerSource, CompositorError> operator()(const NoSource&) const { return plan::None{}; }
        std::expected<LayerSource, CompositorError> operator()(const SolidSource& s) const {
            return plan::Solid{s.width, s.height, s.linear ? *s.linear : s.color.linear_premultiplied_at(u)};
        }
        std::expected<LayerSource, CompositorError> operator()(const PixelsSource& s) const {
            if (!s.picture) {
                return plan::None{};
            }
            return plan::Pixels{s.id, static_cast<double>(s.picture->width), static_cast<double>(s.picture->height),
                                s.picture};
        }
        std::expected<LayerSource, CompositorError> operator()(const ProviderSource& s) const {
            if (!s.provider) {
                return plan::None{};
            }
            const auto [w, h] = s.provider->size();
            const std::optional<double> duration = s.provider->duration();
            // Without a known duration there is no end to count back from, so reversed time runs
            // down from 0. A provider with no frame for this time yields an empty source, not an
            // error.
            auto picture = s.provider->frame_at(source_time(layer, u, duration.value_or(0), duration.has_value()));
            if (!picture || !picture->pixels) {
                return plan::None{};
            }
            // The size is the one the provider declares, which need not equal the pixel size of
            // the frame it returned.
            return plan::Pixels{picture->content_hash, static_cast<double>(w), static_cast<double>(h),
                                std::move(picture->pixels)};
        }
        std::expected<LayerSource, CompositorError> operator()(const ShapesSource& s) const {
            return plan::Shapes{s.id, s.viewport, raster_scale(sample.matrix), s.scene};
        }
        std::expected<LayerSource, CompositorError> operator()(const TextSource& s) const {
            return plan::Text{raster_scale(sample.matrix), text_spec(s.text, u)};
        }
        std::expected<LayerSource, CompositorError> operator()(const CompSource& s) const {
            if (!s.comp) {
                return plan::None{};
            }
            auto plan = nested(*s.comp, source_time(layer, u, s.comp->duration, true));
            if (!plan) {
                return std::unexpected(std::move(plan.error()));
            }
            return plan::Comp{std::move(*plan)};
        }
        std::expected<LayerSource, CompositorError> operator()(const TransitionSource& s) const {
            if (!s.from || !s.to) {
                return plan::None{};
            }
            const double progress = s.progress.value_at(u);
            // Both sides are resolved at the same source time; progress is animated separately and
            // does not shift it.
            const double time = source_time(layer, u, 0, false);
            auto from = nested(*s.from, time);
            if (!from) {
                return std::unexpected(std::move(from.error()));
            }
            auto to = nested(*s.to, time);
            if (!to) {
                return std::unexpected(std::move(to.error()));
            }
            return plan::Transition{std::isfinite(progress) ? static_cast<float>(std::clamp(progress, 0.0, 1.0)) : 0.0f,
                                    std::move(*from), std::move(*to), s.transition};
        }
    };
    auto source = std::visit(Visit{ctx, layer, out, u, resolve_nested}, layer.source);
    if (!source) {
        return std::unexpected(std::move(source.error()));
    }
    out.source = std::move(*source);
    out.opacity = clamped(layer.opacity.value_at(u), 0, 1);
    return out;
}

namespace {

std::vector<double> sample_times(const Composition& comp, const Layer& layer, double t) {
    // A NaN shutter angle fails the comparison and turns blur off, leaving the single sample at t.
    const bool blur = layer.motion_blur != 0 && std::isfinite(comp.frame_rate) && comp.frame_rate > 0 &&
                      comp.shutter_angle > 0;
    if (!blur) {
        return {t};
    }
    const std::uint32_t n = std::clamp<std::uint32_t>(comp.motion_blur_samples, 2, 64);
    const double a = std::min(comp.shutter_angle, 720.0) / 360.0;
    const double p = std::isfinite(comp.shutter_phase) ? std::clamp(comp.shutter_phase, -720.0, 720.0) / 360.0 : 0.0;
    std::vector<double> times;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Samples sit in the middle of n equal slices of the open shutter. With angle 180, phase
        // −90 and n = 2, a is 0.5 and p is −0.25, giving offsets of −0.125 and +0.125 frames,
        // centred on t.
        times.push_back(((static_cast<double>(i) + 0.5) * a / static_cast<double>(n) + p) / comp.frame_rate + t);
    }
    return times;
}

}  // namespace

std::expected<PlanLayer, CompositorError> Layer::resolve_at(const Context& ctx, const Layer& layer, double t,
                                                            std::uint32_t matte_depth) {
    if (layer.effects.size() > kMaxLayerEntries || layer.masks.size() > kMaxLayerEntries) {
        return std::unexpected(CompositorError::invalid("a layer has too many effects or masks"));
    }
    PlanLayer out;
    // The end is exclusive, so a layer ending at 5 and another starting at 5 never both show. The
    // test uses t alone; motion-blur samples may fall slightly outside the range.
    if (layer.start <= t && t < layer.end) {
        for (double s : sample_times(ctx.comp, layer, t)) {
            // Tested before each sample, so mattes and nested compositions draw on the same
            // budget.
            if (ctx.evaluations >= kMaxEvaluations) {
                return std::unexpected(CompositorError::invalid("the composition is too complex"));
            }
            ++ctx.evaluations;
            auto sample = sample_at(ctx, layer, s);
            if (!sample) {
                return std::unexpected(std::move(sample.error()));
            }
            out.samples.push_back(std::move(*sample));
        }
    }
    // The depth limit also ends matte loops, such as two layers that use each other: at depth 4
    // the matte is simply dropped.
    if (layer.matte_mode != kNoMatte && matte_depth < kMaxMatteDepth) {
        // Numbers 4 to 254 are treated as 3, so the cast stays within the modes.
        const auto mode = static_cast<MatteMode>(std::min<std::uint8_t>(layer.matte_mode, 3));
        const Layer* source = find_layer(ctx.comp, layer.matte_layer);
        out.matte = std::make_unique<Matte>();
        out.matte->mode = mode;
        // A missing source or a layer naming itself still gets a matte, but one without samples.
        // The source's enabled flag is not looked at, so a disabled layer can serve as a matte.
        if (source != nullptr && layer.matte_layer != layer.id) {
            auto matte = resolve_at(ctx, *source, t, matte_depth + 1);
            if (!matte) {
                return std::unexpected(std::move(matte.error()));
            }
            out.matte->layer = std::move(*matte);
        }
    }
    out.adjustment = layer.adjustment != 0;
    out.blend = layer.blend;
    return out;
}

Colour linear_premultiplied(const std::array<double, 4>& straight_srgb) {
    return AnimatedColor(straight_srgb).linear_premultiplied_at(0);
}

double raster_scale(const frame::Affine& m) {
    const double c0 = std::sqrt(m[0] * m[0] + m[1] * m[1]);
    const double c1 = std::sqrt(m[2] * m[2] + m[3] * m[3]);
    // A NaN column is ignored in favour of the other; if both are NaN, the test below returns 1.
    const double longer = std::isnan(c0) ? c1 : std::isnan(c1) ? c0 : std::max(c0, c1);
    if (!(longer > 0) || !std::isfinite(longer)) {
        return 1.0;
    }
    // Steps of a quarter power of two let nearby scales share one value: 2.9 and 3 both round to
    // 2^1.5, about 2.83.
    return std::clamp(std::exp2(std::round(4.0 * std::log2(longer)) / 4.0), 1.0 / 64.0, 64.0);
}

std::expected<FramePlan, CompositorError> Composition::resolve_at(const Composition& comp, double t,
                                                                  std::uint32_t depth, std::uint64_t& evaluations) {
    // Also stops a composition that contains itself, which would otherwise recurse without end.
    if (depth > kMaxNesting) {
        return std::unexpected(CompositorError::nested_too_deeply());
    }
    if (comp.width == 0 || comp.width > kMaxSide || comp.height == 0 || comp.height > kMaxSide) {
        return std::unexpected(CompositorError::too_large(comp.width, comp.height));
    }
    // Drawing holds the picture, a layer's canvas, its placed source and a kernel's scratch at once.
    const std::uint64_t canvas = frame::picture_bytes(comp.width, comp.height);
    // Asks for the largest value when four times the size would wrap round to a small number.
    if (!frame::memory_allows(canvas > UINT64_MAX / 4 ? UINT64_MAX : canvas * 4)) {
        return std::unexpected(CompositorError::too_large(comp.width, comp.height));
    }
    if (comp.layers.size() > kMaxLayers) {
        return std::unexpected(CompositorError::invalid("the composition has too many layers"));
    }
    const Context ctx{comp, evaluations, depth};
    FramePlan plan;
    plan.width = comp.width;
    plan.height = comp.height;
    for (const Layer& layer : comp.layers) {
        // Layers outside their range are dropped here and cost no evaluation. Layer::resolve_at
        // repeats the range test because matte sources reach it without passing this loop.
        if (layer.enabled == 0 || !(layer.start <= t && t < layer.end)) {
            continue;
        }
        auto resolved = Layer::resolve_at(ctx, layer, t, 0);
        if (!resolved) {
            return std::unexpected(std::move(resolved.error()));
        }
        plan.layers.push_back(std::move(*resolved));
    }
    if (comp.background) {
        plan.background = linear_premultiplied(*comp.background);
    }
    return plan;
}

}  // namespace compositor::model
