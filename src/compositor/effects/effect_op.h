#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "compositor/animation/animated.h"

namespace color_core::lut {
class CubeLut;
}

namespace compositor::effects {

// Resolved settings are plain values that hold for one moment. Numbers are f32; colours in RGBA are
// linear light, premultiplied; RGB colours are as stored (sRGB-encoded, 0..1) unless a field says
// otherwise. Fields are in the order the composition description writes them.
using Point = std::array<float, 2>;
using Rgb = std::array<float, 3>;
using Rgba = std::array<float, 4>;
// 2 to 64 points inside 0..1, x ascending.
using Curve = std::vector<Point>;
// The digest that names a shared table.
using ContentId = std::array<uint8_t, 32>;
using animation::PuppetPin;

struct BlurSettings {
    float radius = 0;
    bool operator==(const BlurSettings&) const = default;
};

struct DirectionalBlurSettings {
    float angle = 0;  // degrees, 0 to below 360
    float length = 0;
    bool operator==(const DirectionalBlurSettings&) const = default;
};

struct ColorCorrectSettings {
    float exposure = 0;
    float temperature = 0;
    float tint = 0;
    float brightness = 0;
    float contrast = 0;
    float saturation = 0;
    float hue = 0;  // degrees, 0 to below 360
    float gamma = 1;
    bool operator==(const ColorCorrectSettings&) const = default;
};

struct LevelsSettings {
    float input_black = 0;
    float input_white = 1;
    float gamma = 1;
    float output_black = 0;
    float output_white = 1;
    bool operator==(const LevelsSettings&) const = default;
};

struct CurvesSettings {
    Curve master;
    // An absent channel curve means the channel has no curve of its own.
    std::optional<Curve> red{};
    std::optional<Curve> green{};
    std::optional<Curve> blue{};
    bool operator==(const CurvesSettings&) const = default;
};

struct DropShadowSettings {
    Rgba color{};
    float opacity = 0;
    float direction = 0;  // degrees, 0 to below 360
    float distance = 0;
    float softness = 0;
    bool operator==(const DropShadowSettings&) const = default;
};

struct GlowSettings {
    float threshold = 0;
    float radius = 0;
    float intensity = 0;
    // Absent: the glow keeps the picture's own colours.
    std::optional<Rgba> color{};
    bool operator==(const GlowSettings&) const = default;
};

struct SharpenSettings {
    float amount = 0;
    float radius = 0;
    bool operator==(const SharpenSettings&) const = default;
};

struct ChromaKeySettings {
    Rgb key{};
    float tolerance = 0;
    float softness = 0;
    float spill = 0;
    bool operator==(const ChromaKeySettings&) const = default;
};

struct LutSettings {
    ContentId id{};
    float amount = 0;
    bool perceptual = false;  // look up sRGB-encoded rather than linear values
    // The loaded table, shared and read-only; the id stands for it, so equality ignores it.
    std::shared_ptr<const color_core::lut::CubeLut> table;
    bool operator==(const LutSettings& other) const {
        return id == other.id && amount == other.amount && perceptual == other.perceptual;
    }
};

struct FillSettings {
    Rgba color{};
    float opacity = 0;
    bool operator==(const FillSettings&) const = default;
};

struct MosaicSettings {
    float size = 1;
    bool operator==(const MosaicSettings&) const = default;
};

struct PosterizeSettings {
    float levels = 2;
    bool operator==(const PosterizeSettings&) const = default;
};

struct FindEdgesSettings {
    float amount = 0;
    bool operator==(const FindEdgesSettings&) const = default;
};

struct NoiseSettings {
    float amount = 0;
    bool color = false;  // coloured grain instead of grey grain
    uint32_t seed = 0;
    bool operator==(const NoiseSettings&) const = default;
};

struct BlackWhiteSettings {
    float amount = 0;
    bool operator==(const BlackWhiteSettings&) const = default;
};

struct SepiaSettings {
    float amount = 0;
    bool operator==(const SepiaSettings&) const = default;
};

struct InvertSettings {
    float amount = 0;
    bool operator==(const InvertSettings&) const = default;
};

struct ColorizeSettings {
    float hue = 0;  // degrees, 0 to below 360
    float amount = 0;
    bool operator==(const ColorizeSettings&) const = default;
};

struct LumaKeySettings {
    float threshold = 0;
    float softness = 0;
    bool invert = false;  // key out the bright side instead of the dark side
    bool operator==(const LumaKeySettings&) const = default;
};

struct TwirlSettings {
    float angle = 0;  // degrees, not reduced to one turn
    float radius = 0;
    Point center{};
    bool operator==(const TwirlSettings&) const = default;
};

struct BulgeSettings {
    float amount = 0;  // the sign gives the direction
    float radius = 0;
    Point center{};
    bool operator==(const BulgeSettings&) const = default;
};

struct MirrorSettings {
    Point center{};   // a point on the mirror line
    float angle = 0;  // of the line, degrees, 0 to below 360
    bool operator==(const MirrorSettings&) const = default;
};

struct VignetteSettings {
    float amount = 0;
    float size = 1;
    bool operator==(const VignetteSettings&) const = default;
};

struct LetterboxSettings {
    float height = 0;  // share of the frame height covered by each bar
    bool operator==(const LetterboxSettings&) const = default;
};

struct BlurAreaSettings {
    Point center{};
    Point size{};  // width, height of the hidden box
    float block = 1;
    bool operator==(const BlurAreaSettings&) const = default;
};

struct ToneSettings {
    float highlights = 0;
    float shadows = 0;
    float whites = 0;
    float blacks = 0;
    float vibrance = 0;
    float faded = 0;
    bool operator==(const ToneSettings&) const = default;
};

struct RadialBlurSettings {
    float amount = 0;
    Point center{};
    bool zoom = false;  // zoom blur instead of spin blur
    bool operator==(const RadialBlurSettings&) const = default;
};

struct BoxBlurSettings {
    float radius = 0;
    bool operator==(const BoxBlurSettings&) const = default;
};

struct ToneMapSettings {
    std::vector<Rgb> colors;  // two or three, laid onto the brightness range
    float amount = 0;
    bool operator==(const ToneMapSettings&) const = default;
};

struct PhotoFilterSettings {
    Rgb color{};
    float density = 0;
    bool operator==(const PhotoFilterSettings&) const = default;
};

struct MotionTileSettings {
    float width = 1;   // tiles across
    float height = 1;  // tiles down
    bool mirror = false;
    bool operator==(const MotionTileSettings&) const = default;
};

struct OutlineSettings {
    Rgba color{};
    float width = 0;
    bool operator==(const OutlineSettings&) const = default;
};

struct WaveWarpSettings {
    float height = 0;  // amplitude; negative reverses
    float width = 1;   // wavelength
    float direction = 0;
    float phase = 0;  // position in the cycle, 0..1
    bool operator==(const WaveWarpSettings&) const = default;
};

struct TurbulenceSettings {
    float amount = 0;
    float size = 1;
    float evolution = 0;
    uint32_t seed = 0;
    bool operator==(const TurbulenceSettings&) const = default;
};

struct OffsetSettings {
    Point shift{};
    bool operator==(const OffsetSettings&) const = default;
};

struct CornerPinSettings {
    std::array<Point, 4> corners{};
    bool operator==(const CornerPinSettings&) const = default;
};

struct PuppetSettings {
    std::vector<PuppetPin> pins;  // at most 15
    bool operator==(const PuppetSettings&) const = default;
};

struct RepositionSettings {
    Point anchor{};
    Point position{};
    float scale = 1;
    float rotation = 0;  // degrees, not reduced to one turn
    float opacity = 1;
    bool operator==(const RepositionSettings&) const = default;
};

enum class PaintLook : uint8_t { Ramp = 0, FourCorners = 1, Noise = 2, Checkers = 3 };

struct PaintRamp {
    Point start{};
    Point end{};
    Rgb from{};
    Rgb to{};
    bool radial = false;  // distance from the start instead of the position along start-to-end
    bool operator==(const PaintRamp&) const = default;
};

struct PaintFourCorners {
    // Top-left, top-right, bottom-left, bottom-right of the content box.
    std::array<Rgb, 4> colors{};
    bool operator==(const PaintFourCorners&) const = default;
};

struct PaintNoise {
    float size = 1;
    float contrast = 0;
    float brightness = 0;
    uint32_t octaves = 1;
    float evolution = 0;
    uint32_t seed = 0;
    bool operator==(const PaintNoise&) const = default;
};

struct PaintCheckers {
    float size = 1;
    Rgb a{};
    Rgb b{};
    bool operator==(const PaintCheckers&) const = default;
};

// The settings of "paint": one of four looks, in look order.
struct Paint {
    std::variant<PaintRamp, PaintFourCorners, PaintNoise, PaintCheckers> look;
    PaintLook look_tag() const { return static_cast<PaintLook>(look.index()); }
    bool operator==(const Paint&) const = default;
};

struct ParticlesSettings {
    float rate = 0;  // particles per second
    float life = 1;  // seconds
    Point producer{};
    float velocity = 0;
    float spread = 0;  // degrees, 0 to 360
    float direction = 0;
    float gravity = 0;
    float size = 1;
    Rgba color{};      // at birth
    Rgba end_color{};  // at death
    uint32_t seed = 0;
    double time = 0;  // seconds on the layer's own clock
    bool operator==(const ParticlesSettings&) const = default;
};

struct TimecodeSettings {
    float size = 4;
    Point position{};
    Rgba color{};
    float fps = 30;
    double time = 0;
    bool operator==(const TimecodeSettings&) const = default;
};

struct LensFlareSettings {
    Point center{};
    float brightness = 0;
    Rgb color{};  // linear and premultiplied, alpha dropped
    bool operator==(const LensFlareSettings&) const = default;
};

struct ChokerSettings {
    float amount = 0;  // positive shrinks the alpha edge inward, negative grows it
    bool operator==(const ChokerSettings&) const = default;
};

struct BevelSettings {
    float thickness = 0;
    float angle = 0;  // of the light, degrees, 0 to below 360
    float intensity = 0;
    bool operator==(const BevelSettings&) const = default;
};

struct MedianSettings {
    float radius = 0;
    bool operator==(const MedianSettings&) const = default;
};

struct DenoiseSettings {
    float amount = 0;
    bool operator==(const DenoiseSettings&) const = default;
};

// Changes timing, not pixels.
struct TimingSettings {
    bool operator==(const TimingSettings&) const = default;
};

enum class WipeShape : uint8_t { Linear = 0, Radial = 1, Blocks = 2 };

struct WipeLinear {
    float completion = 0;  // 0 nothing wiped, 1 all
    float angle = 0;
    float feather = 0;
    bool operator==(const WipeLinear&) const = default;
};

struct WipeRadial {
    float completion = 0;
    float start = 0;  // where the sweep begins, degrees
    Point center{};
    bool operator==(const WipeRadial&) const = default;
};

struct WipeBlocks {
    float completion = 0;
    float block = 1;
    uint32_t seed = 0;
    bool operator==(const WipeBlocks&) const = default;
};

// The settings of "wipe": one of three shapes, in shape order.
struct Wipe {
    std::variant<WipeLinear, WipeRadial, WipeBlocks> shape;
    WipeShape shape_tag() const { return static_cast<WipeShape>(shape.index()); }
    bool operator==(const Wipe&) const = default;
};

// The kind numbers index the dispatch tables of both render walks; the order is fixed.
enum class EffectKind : uint8_t {
    Blur,
    DirectionalBlur,
    ColorCorrect,
    Levels,
    Curves,
    DropShadow,
    Glow,
    Sharpen,
    ChromaKey,
    Lut,
    Fill,
    Mosaic,
    Posterize,
    FindEdges,
    Noise,
    BlackWhite,
    Sepia,
    Invert,
    Colorize,
    LumaKey,
    Twirl,
    Bulge,
    Mirror,
    Vignette,
    Letterbox,
    BlurArea,
    Tone,
    RadialBlur,
    BoxBlur,
    ToneMap,
    PhotoFilter,
    MotionTile,
    Outline,
    WaveWarp,
    Turbulence,
    Offset,
    CornerPin,
    Puppet,
    Reposition,
    Paint,
    Particles,
    Timecode,
    LensFlare,
    Choker,
    Bevel,
    Median,
    Denoise,
    Timing,
    Wipe,
};

inline constexpr std::size_t kEffectKindCount = 49;

// The "kind" value of the composition description, e.g. "directional-blur".
std::string_view kind_name(EffectKind kind);
// "ramp", "four-corners", "noise", "checkers".
std::string_view look_name(PaintLook look);
// "linear", "radial", "blocks".
std::string_view shape_name(WipeShape shape);

class AnimatedEffect;

// One picture effect with its settings for one moment. Copies are deep, except the shared table of
// "lut".
class EffectOp {
  public:
    // In kind order: the alternative's index is the kind number.
    using Settings =
        std::variant<BlurSettings, DirectionalBlurSettings, ColorCorrectSettings, LevelsSettings,
                     CurvesSettings, DropShadowSettings, GlowSettings, SharpenSettings, ChromaKeySettings,
                     LutSettings, FillSettings, MosaicSettings, PosterizeSettings, FindEdgesSettings,
                     NoiseSettings, BlackWhiteSettings, SepiaSettings, InvertSettings, ColorizeSettings,
                     LumaKeySettings, TwirlSettings, BulgeSettings, MirrorSettings, VignetteSettings,
                     LetterboxSettings, BlurAreaSettings, ToneSettings, RadialBlurSettings, BoxBlurSettings,
                     ToneMapSettings, PhotoFilterSettings, MotionTileSettings, OutlineSettings,
                     WaveWarpSettings, TurbulenceSettings, OffsetSettings, CornerPinSettings, PuppetSettings,
                     RepositionSettings, Paint, ParticlesSettings, TimecodeSettings, LensFlareSettings,
                     ChokerSettings, BevelSettings, MedianSettings, DenoiseSettings, TimingSettings, Wipe>;
    static_assert(std::variant_size_v<Settings> == kEffectKindCount);

    template <class T>
    requires(std::is_constructible_v<Settings, T&&> && !std::is_same_v<std::remove_cvref_t<T>, EffectOp>)
        EffectOp(T&& settings)  // NOLINT(google-explicit-constructor): an effect is its settings record
        : settings_(std::forward<T>(settings)) {}

    // The effect at time t (seconds on the layer's own clock): every number finite and within its
    // setting's range, every angle folded into one turn, every colour converted for its kernel.
    static EffectOp resolve_at(const AnimatedEffect& effect, double t);

    EffectKind kind() const { return static_cast<EffectKind>(settings_.index()); }
    std::string_view kind_name() const { return effects::kind_name(kind()); }
    const Settings& settings() const { return settings_; }
    template <class T>
    const T* get_if() const {
        return std::get_if<T>(&settings_);
    }

    bool operator==(const EffectOp&) const = default;

  private:
    Settings settings_;
};

}  // namespace compositor::effects
