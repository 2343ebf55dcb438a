#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "compositor/animation/animated.h"
#include "compositor/animation/compositor_error.h"
#include "compositor/animation/mask.h"
#include "compositor/effects/animated_effect.h"
#include "compositor/frame/compose.h"
#include "compositor/frame/shared_frame.h"
#include "hash/blake3.h"
#include "raster-core/convert/content_hash.h"

namespace compositor::model {

using animation::AnimatedColor;
using animation::AnimatedMask;
using animation::AnimatedPoint;
using animation::AnimatedScalar;
using animation::CompositorError;
using frame::MatteMode;
using frame::SharedFrame;
using ContentId = hash::Digest;

struct Composition;
struct FramePlan;
struct PlanLayer;
struct PlanSample;

// One resolution call tree: the composition being resolved, the evaluation counter shared by
// every level and the nesting depth (0 at the top).
struct ResolveContext {
    const Composition& comp;
    std::uint64_t& evaluations;
    std::uint32_t depth;
};

// Where a layer's pictures come from when they are not placed as pixels: asked for its size, its
// duration and a frame at each source time.
class FrameProvider {
  public:
    virtual ~FrameProvider() = default;
    virtual std::pair<std::uint32_t, std::uint32_t> size() const = 0;
    virtual std::optional<double> duration() const = 0;
    virtual std::optional<raster_core::convert::HashedFrame> frame_at(double source_time) const = 0;
};

// The node tree of a shapes source, drawn by the shapes rasteriser; the compositor only carries it.
class ShapeScene {
  public:
    virtual ~ShapeScene() = default;
};

struct NoSource {};

struct SolidSource {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    AnimatedColor color;  // straight sRGB-encoded
    // A pixel already in linear premultiplied light, drawn in place of the colour when given
    // (a colour whose channels were converted without clamping).
    std::optional<std::array<float, 4>> linear{};
};

struct PixelsSource {
    SharedFrame picture;
    ContentId id{};
};

struct ProviderSource {
    std::shared_ptr<const FrameProvider> provider;
};

struct ShapesSource {
    std::shared_ptr<const ShapeScene> scene;
    ContentId id{};
    std::array<double, 4> viewport{};  // x0, y0, x1, y1 in scene units
};

struct AnimatedText {
    std::optional<double> leading;  // absent: 1.2 times the size
    std::string family;
    AnimatedScalar size;
    AnimatedScalar tracking;
    std::uint16_t weight = 400;
    bool italic = false;
    std::uint8_t align = 0;  // 0 left, 1 center, 2 right
    bool has_box_width = false;
    double box_width = 0;
    AnimatedColor fill;
    std::optional<std::pair<AnimatedColor, AnimatedScalar>> outline;  // colour and width
    std::optional<std::pair<AnimatedColor, double>> background;       // colour and padding
    std::string text;                                                  // lines split by line feeds
    AnimatedScalar visible{1.0};
};

struct TextSource {
    AnimatedText text;
};

struct CompSource {
    std::shared_ptr<const Composition> comp;
};

enum class TransitionKind : std::uint8_t { CrossDissolve, DipToColor, Wipe, Push, Slide, Iris, Zoom };
enum class TransitionDirection : std::uint8_t { Left, Right, Up, Down };

// Not animated: dip-to-colour takes the four values as its colour; wipe the first as its angle in
// degrees and the second as its feather; iris the first as its feather.
struct CompositeTransition {
    TransitionKind kind = TransitionKind::CrossDissolve;
    TransitionDirection direction = TransitionDirection::Left;
    std::array<double, 4> values{};
    bool operator==(const CompositeTransition&) const = default;
};

struct TransitionSource {
    AnimatedScalar progress;
    CompositeTransition transition;
    std::shared_ptr<const Composition> from;
    std::shared_ptr<const Composition> to;
};

// In kind order: none, solid, pixels, frame provider, shapes, text, comp, transition.
using AnimatedSource = std::variant<NoSource, SolidSource, PixelsSource, ProviderSource, ShapesSource, TextSource,
                                    CompSource, TransitionSource>;

struct LayerEffect {
    effects::AnimatedEffect effect;
    std::uint8_t enabled = 1;  // only 1 counts as enabled
};

inline constexpr std::uint8_t kNoMatte = 255;

struct Layer {
    std::optional<std::uint64_t> parent;
    std::string name;
    std::vector<AnimatedMask> masks;
    std::vector<LayerEffect> effects;
    AnimatedPoint anchor;
    AnimatedPoint position;
    AnimatedPoint scale{animation::Vec2{1, 1}};
    AnimatedScalar rotation;  // degrees, positive turning x toward y
    AnimatedScalar opacity{1.0};
    std::optional<AnimatedScalar> time_remap;
    double speed = 1;
    std::uint8_t reverse = 0;
    AnimatedSource source;
    std::uint64_t matte_layer = 0;
    std::uint8_t matte_mode = kNoMatte;  // MatteMode 0..3, or 255
    std::uint64_t id = 0;
    double start = -std::numeric_limits<double>::infinity();
    double end = std::numeric_limits<double>::infinity();
    double offset = 0;
    std::uint8_t adjustment = 0;
    std::uint8_t motion_blur = 0;
    std::uint8_t enabled = 1;
    std::uint8_t blend = 1;  // BlendMode number

    // The layer at composition time t: its samples when t lies in its range, its matte (matte
    // depth 0 for the composition's own layers), its flags.
    static std::expected<PlanLayer, CompositorError> resolve_at(const ResolveContext& ctx, const Layer& layer,
                                                                double t, std::uint32_t matte_depth);
    // One sample at composition time s.
    static std::expected<PlanSample, CompositorError> sample_at(const ResolveContext& ctx, const Layer& layer,
                                                                double s);
};

// An animated picture: held by shared handle so nested and transition sources share it; never
// changed once handed over.
struct Composition {
    std::optional<std::array<double, 4>> background{};  // straight sRGB RGBA
    std::vector<Layer> layers;                        // bottom first
    double frame_rate = 0;
    double duration = 1'000'000;
    double shutter_angle = 180;
    double shutter_phase = -90;
    std::uint32_t motion_blur_samples = 16;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // The plan of this composition at time t. Outside callers pass depth 0 and a counter of 0;
    // nested compositions and transitions share the counter.
    static std::expected<FramePlan, CompositorError> resolve_at(const Composition& comp, double t,
                                                                std::uint32_t depth, std::uint64_t& evaluations);
};

// The limits resolution enforces.
inline constexpr std::uint32_t kMaxSide = 16'384;
inline constexpr std::size_t kMaxLayers = 10'000;
inline constexpr std::size_t kMaxLayerEntries = 64;  // masks, and effects, of one layer
inline constexpr std::uint32_t kMaxNesting = 16;
inline constexpr std::uint64_t kMaxEvaluations = 100'000;
inline constexpr std::size_t kMaxParents = 64;
inline constexpr std::uint32_t kMaxMatteDepth = 4;
inline constexpr std::size_t kMaxTextChars = 20'000;

}  // namespace compositor::model
