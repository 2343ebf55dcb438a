/*
 * Renders small pictures that show what the catalogue's effects do. EffectPreviews::next walks the
 * catalogue; effect_preview builds an effect with its default settings, and render_effect_preview
 * applies it to a drawn sample picture and composites the result. In between, preview_setup
 * strengthens or replaces settings so that the effect shows at this size, and replaces timing
 * effects with extra layers. Failures travel upward as nullopt, and next skips the effect
 * concerned.
 */
#include "tavel_app/render/previews/previews.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "compositor/cpu/cpu_compositor.h"
#include "compositor/processor/processor_parts.h"
#include "raster-core/convert/srgb.h"
#include "document/clip.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"
#include "tavel_app/render/effect_ops/effect_ops.h"
#include "tavel_app/render/keyframes/keyframes.h"

namespace tavel_app::render::previews {

namespace {

namespace fx = compositor::effects;
using compositor::animation::AnimatedPoint;
using compositor::animation::AnimatedPuppetPin;
using compositor::animation::AnimatedScalar;
using compositor::animation::Vec2;
using compositor::model::Composition;
using compositor::model::Layer;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Looks at the size of the value at time 0, so -5 passes a minimum of 4. A value that is too small
// is replaced by the positive constant, and its keyframes go with it.
void at_least(AnimatedScalar& value, double least) {
    if (std::fabs(value.value_at(0)) < least) {
        value = least;
    }
}

// True for an empty list too, so an effect without pins also gets the sample pins.
bool pins_at_rest(const std::vector<AnimatedPuppetPin>& pins) {
    return std::ranges::all_of(pins, [](const AnimatedPuppetPin& pin) { return pin.to.value_at(0) == pin.from; });
}

}  // namespace

// Rewrites the effects for the thumbnail and reports what the caller must do itself: draw a trail,
// or shrink the main layer for tiling. Effect types without a branch below pass through unchanged.
PreviewSetup preview_setup(std::vector<LayerEffect> effects) {
    PreviewSetup out;
    for (LayerEffect& entry : effects) {
        bool keep = true;
        // A separate form that the visitor may change; it is moved into a new effect afterwards.
        fx::AnimatedEffect::Form form = entry.effect.form();
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, fx::AnimatedBlur> || std::is_same_v<E, fx::AnimatedBoxBlur>) {
                    at_least(e.radius, 2.5);
                } else if constexpr (std::is_same_v<E, fx::AnimatedDropShadow>) {
                    at_least(e.distance, 4);
                    e.softness = 2.0;
                    at_least(e.opacity, 0.8);
                } else if constexpr (std::is_same_v<E, fx::AnimatedMosaic>) {
                    at_least(e.size, 6);
                } else if constexpr (std::is_same_v<E, fx::AnimatedBlurArea>) {
                    // Measured in pixels of the 82 × 46 sample: (0.47 × 82, 0.64 × 46) is the
                    // middle of the striped block in sample_picture, and the size is large enough
                    // to cover it. Moving that block means moving this area.
                    e.center = Vec2{38.54, 29.44};
                    e.size = Vec2{24.6, 20.7};
                    at_least(e.block, 5);
                } else if constexpr (std::is_same_v<E, fx::AnimatedTone>) {
                    e.highlights = -0.8;
                    e.shadows = 0.9;
                } else if constexpr (std::is_same_v<E, fx::AnimatedMotionTile>) {
                    at_least(e.width, 3);
                    at_least(e.height, 3);
                    // Makes render_effect_preview draw the main layer at one third of its size,
                    // which goes with the minimum of 3 set here.
                    out.tiled = true;
                } else if constexpr (std::is_same_v<E, fx::AnimatedOutline>) {
                    at_least(e.width, 2);
                } else if constexpr (std::is_same_v<E, fx::AnimatedOffset>) {
                    e.shift = Vec2{16.4, 13.8};
                } else if constexpr (std::is_same_v<E, fx::AnimatedPuppet>) {
                    // Pins that already move are kept. Otherwise the first pin holds its place
                    // while the other two are dragged, for example from (69.7, 36.8) to (77.9,
                    // 23.0).
                    if (pins_at_rest(e.pins)) {
                        e.pins = {AnimatedPuppetPin{{12.3, 9.2}, Vec2{12.3, 9.2}},
                                  AnimatedPuppetPin{{69.7, 36.8}, Vec2{77.9, 23.0}},
                                  AnimatedPuppetPin{{12.3, 36.8}, Vec2{24.6, 43.7}}};
                    }
                } else if constexpr (std::is_same_v<E, fx::AnimatedCornerPin>) {
                    // The order is top left, top right, bottom left, bottom right, row by row,
                    // unlike the corners of rectangle_mask, which go around the outline.
                    e.corners = {AnimatedPoint(Vec2{9.84, 6.9}), AnimatedPoint(Vec2{69.7, 0.92}),
                                 AnimatedPoint(Vec2{1.64, 42.32}), AnimatedPoint(Vec2{77.9, 36.8})};
                } else if constexpr (std::is_same_v<E, fx::AnimatedReposition>) {
                    e.scale = 0.7;
                    e.rotation = 14.0;
                } else if constexpr (std::is_same_v<E, fx::AnimatedChoker>) {
                    e.amount = 4.0;
                } else if constexpr (std::is_same_v<E, fx::AnimatedMedian>) {
                    at_least(e.radius, 2);
                } else if constexpr (std::is_same_v<E, fx::AnimatedTiming<0>>) {
                    // A timing effect is left out of the kept list, and the trail flag stands in
                    // for it. If both kinds occur, the later one decides the trail.
                    keep = false;
                    out.trail = Trail::Fading;
                } else if constexpr (std::is_same_v<E, fx::AnimatedTiming<1>>) {
                    keep = false;
                    out.trail = Trail::Solid;
                } else if constexpr (std::is_same_v<E, fx::AnimatedWipeLinear> ||
                                     std::is_same_v<E, fx::AnimatedWipeRadial> ||
                                     std::is_same_v<E, fx::AnimatedWipeBlocks>) {
                    // Holds the wipe partway, so both the picture and the wiped part can be seen.
                    // A larger completion is kept.
                    at_least(e.completion, 0.45);
                }
            },
            form);
        if (keep) {
            out.kept.push_back(LayerEffect{fx::AnimatedEffect(std::move(form)), 1});
        }
    }
    return out;
}

namespace {

// Converts the sample to linear light with colour multiplied by alpha. Alpha is not
// display-encoded, so it is divided by 255 and does not go through the table. Gives nothing if
// hashing fails.
std::optional<raster_core::convert::HashedFrame> linear_sample() {
    const std::vector<std::uint8_t> bytes = sample_picture();
    const auto& table = raster_core::convert::srgb_to_linear_table();
    LinearFrame frame = LinearFrame::zeroed(kSampleWidth, kSampleHeight, 4);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const float a = static_cast<float>(bytes[i + 3]) / 255.0f;
        frame.pixels[i] = table[bytes[i]] * a;
        frame.pixels[i + 1] = table[bytes[i + 1]] * a;
        frame.pixels[i + 2] = table[bytes[i + 2]] * a;
        frame.pixels[i + 3] = a;
    }
    auto hashed = raster_core::convert::content_hash(std::move(frame));
    if (!hashed) {
        return std::nullopt;
    }
    return std::move(*hashed);
}

}  // namespace

// Draws the scene by formula as RGBA bytes, row by row from the top. Ground, disc or sky is chosen
// first; the green rectangle and the striped block are then painted over whatever is there.
std::vector<std::uint8_t> sample_picture() {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kSampleWidth) * kSampleHeight * 4);
    for (std::uint32_t j = 0; j < kSampleHeight; ++j) {
        for (std::uint32_t i = 0; i < kSampleWidth; ++i) {
            const float v = static_cast<float>(j) / 46.0f;
            const float u = static_cast<float>(i) / 82.0f;
            const float d = std::sqrt((u - 0.72f) * (u - 0.72f) + (v - 0.28f) * (v - 0.28f) * 3.2f);
            float r = 0;
            float g = 0;
            float b = 0;
            // v grows downward, so this is the area below a wavy horizon that stays between 0.50
            // and 0.74 of the height.
            if (v > 0.62f + 0.08f * std::sin(9.0f * u) + 0.04f * std::cos(23.0f * u)) {
                const float t = std::sin(120.0f * u) * std::cos(90.0f * v) * 0.5f + 0.5f;
                r = 0.18f + 0.1f * t;
                g = 0.42f + 0.15f * t;
                b = 0.16f;
            } else if (d < 0.09f) {
                r = 1.0f;
                g = 0.85f;
                b = 0.35f;
            } else {
                r = 0.25f + 0.55f * v;
                g = 0.45f + 0.25f * v;
                b = 0.85f - 0.35f * v;
            }
            if (u >= 0.06f && u < 0.26f && v >= 0.18f && v < 0.5f) {
                r = 0.0f;
                g = 0.85f;
                b = 0.1f;
            }
            if (u >= 0.38f && u < 0.56f && v >= 0.5f && v < 0.78f) {
                // Stripes alternate with the parity of k and are 82 / 60, about 1.4, pixels wide.
                // Column 32 gives 23 and is light; columns 33 and 34 both give 24 and are red.
                const auto k = static_cast<int>(60.0f * u);
                if (k % 2 == 1) {
                    r = 0.95f;
                    g = 0.95f;
                    b = 0.92f;
                } else {
                    r = 0.85f;
                    g = 0.12f;
                    b = 0.12f;
                }
            }
            // Rounds to the nearest step instead of cutting off: 0.85 × 255 = 216.75 becomes 217.
            const auto byte = [](float c) {
                return static_cast<std::uint8_t>(std::clamp(std::round(std::clamp(c, 0.0f, 1.0f) * 255.0f), 0.0f, 255.0f));
            };
            const std::size_t at = (static_cast<std::size_t>(j) * kSampleWidth + i) * 4;
            bytes[at] = byte(r);
            bytes[at + 1] = byte(g);
            bytes[at + 2] = byte(b);
            bytes[at + 3] = 255;
        }
    }
    return bytes;
}

// The anchor is the middle of the 82 × 46 sample and lands on (48 + dx, 27), so with dx 0 the
// picture's top left corner is at (7, 4). The endless time span keeps the layer present at
// whatever time is rendered.
Layer preview_layer(std::uint64_t id, const raster_core::convert::HashedFrame& sample, double dx, double opacity) {
    Layer layer;
    layer.id = id;
    layer.source = compositor::model::PixelsSource{sample.pixels, sample.content_hash};
    layer.anchor = Vec2{41, 23};
    layer.position = Vec2{48 + dx, 27};
    layer.scale = Vec2{1, 1};
    layer.rotation = 0.0;
    layer.opacity = opacity;
    layer.start = -kInfinity;
    layer.end = kInfinity;
    layer.offset = 0;
    layer.blend = 1;
    return layer;
}

std::optional<LinearFrame> render_effect_preview(std::vector<LayerEffect> effects, std::vector<AnimatedMask> masks,
                                                 double time) {
    const auto sample = linear_sample();
    if (!sample) {
        return std::nullopt;
    }
    PreviewSetup adjusted = preview_setup(std::move(effects));
    Composition comp;
    comp.frame_rate = 30;
    comp.duration = 10;
    comp.width = kPreviewWidth;
    comp.height = kPreviewHeight;
    // The trail is two plain copies placed to the left, added before the main layer, which moves 8
    // to the right. Effects and masks go on the main layer alone. A fading trail uses opacity 0.25
    // and 0.5; a solid one uses 1 for both.
    if (adjusted.trail != Trail::None) {
        const bool fading = adjusted.trail == Trail::Fading;
        comp.layers.push_back(preview_layer(10, *sample, -16, fading ? 0.25 : 1));
        comp.layers.push_back(preview_layer(11, *sample, -8, fading ? 0.5 : 1));
    }
    Layer main = preview_layer(1, *sample, adjusted.trail != Trail::None ? 8 : 0, 1);
    main.effects = std::move(adjusted.kept);
    main.masks = std::move(masks);
    if (adjusted.tiled) {
        main.scale = Vec2{1.0 / 3.0, 1.0 / 3.0};
    }
    comp.layers.push_back(std::move(main));

    std::uint64_t evaluations = 0;
    const auto plan = Composition::resolve_at(comp, time, 0, evaluations);
    // Checked before rendering, so a failed or oversized plan ends here without starting the
    // compositor.
    if (!plan || plan->width > compositor::model::kMaxSide || plan->height > compositor::model::kMaxSide) {
        return std::nullopt;
    }
    compositor::cpu::CpuCompositor compositor(compositor::processor::processor_parts());
    return LinearFrame(*compositor.render(*plan, 0));
}

// Gives nothing for an id that the catalogue does not know.
std::optional<LinearFrame> effect_preview(std::string_view id) {
    const catalogue::EffectSpec* spec = catalogue::effect_spec(id);
    if (!spec) {
        return std::nullopt;
    }
    document::Effect effect;
    effect.kind = std::string(id);
    effect.enabled = true;
    effect.params = catalogue::default_effect_params(spec->settings);
    document::Clip clip;
    clip.effects = document::make_shared_list(std::vector<document::Effect>{std::move(effect)});
    std::vector<LayerEffect> ops;
    std::vector<AnimatedMask> masks;
    // Fills ops and masks. The time of one second here matches the 1.0 passed to
    // render_effect_preview below, so both steps look at the same moment.
    effect_ops::build_effect_ops(*clip.effects, document::time::Rational::integer(1), kSampleWidth, kSampleHeight,
                                 82.0 / 1920.0, ops, masks);
    return render_effect_preview(std::move(ops), std::move(masks), 1.0);
}

std::optional<PreviewItem> EffectPreviews::next() {
    const auto list = catalogue::effect_catalogue();
    while (position_ < list.size()) {
        // The position moves on before rendering, so an effect that fails is passed over and not
        // tried again on the next call. The result is nullopt only at the end of the list.
        const catalogue::EffectSpec& spec = list[position_++];
        std::optional<LinearFrame> frame;
        if (spec.id == "remove_bg") {
            // The people model is not run for a thumbnail: a cut-out rectangle stands for it.
            const std::array<Vec2, 4> corners = {Vec2{29.52, 21.16}, Vec2{47.56, 21.16}, Vec2{47.56, 46},
                                                 Vec2{29.52, 46}};
            // No effect is applied, just the mask. Its corners lie a little outside the striped
            // block at the left, top and right and reach down to the sample's bottom edge.
            frame = render_effect_preview({}, {keyframes::rectangle_mask(corners)}, 0.0);
        } else {
            frame = effect_preview(spec.id);
        }
        if (!frame) {
            continue;
        }
        std::vector<std::uint8_t> pixels = raster_core::convert::to_bgra8(*frame);
        // The consumer gets width and height with the bytes, so a buffer that is not exactly four
        // bytes per pixel is skipped.
        if (pixels.size() != frame->width * frame->height * 4) {
            continue;
        }
        return PreviewItem{spec.id, std::move(pixels), static_cast<std::uint32_t>(frame->width),
                           static_cast<std::uint32_t>(frame->height)};
    }
    return std::nullopt;
}

// Runs until next gives nothing, so the items keep catalogue order and failed effects are absent;
// do not match items to the catalogue by index.
std::vector<PreviewItem> collect_effect_previews() {
    std::vector<PreviewItem> items;
    EffectPreviews previews;
    while (auto item = previews.next()) {
        items.push_back(std::move(*item));
    }
    return items;
}

}  // namespace tavel_app::render::previews
