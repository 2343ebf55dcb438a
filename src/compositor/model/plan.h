#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "compositor/animation/mask.h"
#include "compositor/effects/effect_op.h"
#include "compositor/frame/affine.h"
#include "compositor/model/composition.h"

namespace compositor::model {

using Colour = std::array<float, 4>;  // linear light, premultiplied

// A text source at one time; members in the order of its description.
struct TextSpec {
    bool has_box_width = false;
    double box_width = 0;
    std::string text;
    std::string family;
    bool has_leading = false;
    float leading = 0;
    bool has_outline = false;
    Colour outline_color{};
    float outline_width = 0;
    bool has_background = false;
    Colour background_color{};
    float background_padding = 0;
    Colour fill{};
    std::uint64_t visible_chars = 0;
    float size = 0;
    float tracking = 0;
    std::uint16_t weight = 400;
    bool italic = false;
    std::uint8_t align = 0;
};

namespace plan {

struct None {};

struct Solid {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Colour color{};
};

struct Pixels {
    ContentId id{};
    double width = 0;  // declared size in source units
    double height = 0;
    SharedFrame picture;
};

struct Shapes {
    ContentId id{};
    std::array<double, 4> viewport{};
    double raster_scale = 1;
    std::shared_ptr<const ShapeScene> scene;
};

struct Text {
    double raster_scale = 1;
    TextSpec spec;
};

struct Comp {
    std::unique_ptr<FramePlan> plan;
};

struct Transition {
    float progress = 0;
    std::unique_ptr<FramePlan> from;
    std::unique_ptr<FramePlan> to;
    CompositeTransition transition;
};

}  // namespace plan

// In kind order: none, solid, pixels, shapes, text, comp, transition.
using LayerSource = std::variant<plan::None, plan::Solid, plan::Pixels, plan::Shapes, plan::Text, plan::Comp,
                                 plan::Transition>;

// One motion-blur sub-frame of a layer.
struct PlanSample {
    std::vector<animation::Mask> masks;
    std::vector<effects::EffectOp> effects;
    LayerSource source;
    frame::Affine matrix = frame::kIdentity;  // layer units to composition pixels
    float opacity = 1;
};

struct Matte;

struct PlanLayer {
    std::vector<PlanSample> samples;  // empty when the time lies outside the layer
    std::unique_ptr<Matte> matte;
    bool adjustment = false;
    std::uint8_t blend = 1;
};

struct Matte {
    PlanLayer layer;
    MatteMode mode = MatteMode::Alpha;
};

struct FramePlan {
    std::vector<PlanLayer> layers;
    std::optional<Colour> background;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The colour rule: non-finite channels 0, clamped to 0..1, red, green and blue decoded from sRGB,
// then premultiplied.
Colour linear_premultiplied(const std::array<double, 4>& straight_srgb);

// 2^(round(4·log2 m) / 4) within 1/64..64 for m the longer matrix column; 1 when m is 0 or not
// finite.
double raster_scale(const frame::Affine& m);

}  // namespace compositor::model
