/*
 * Describes an effect before a moment is picked: one plain struct per effect form, and a wrapper
 * class whose variant holds exactly one of them. A form converts implicitly to AnimatedEffect;
 * EffectOp::resolve_at then visits the variant and samples the form at a time t to get plain
 * settings. None of these structs checks its values, so numbers outside a setting's range can sit
 * here until that step. A form's position in the variant is its number, and the kind table in
 * resolve.cpp is laid out by the same positions, so the order must be kept in both places.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "compositor/animation/animated.h"
#include "compositor/effects/effect_op.h"

namespace compositor::effects {

// The animated forms of the effects inside a layer: one animated source per setting, plain fields
// copied as they are. Each form resolves to one EffectOp kind; the ranges are applied then.
using animation::AnimatedColor;
using animation::AnimatedPoint;
using animation::AnimatedPointList;
using animation::AnimatedPuppetPin;
using animation::AnimatedScalar;

struct AnimatedBlur {
    AnimatedScalar radius;
};

struct AnimatedDirectionalBlur {
    AnimatedScalar angle;
    AnimatedScalar length;
};

struct AnimatedColorCorrect {
    AnimatedScalar exposure;
    AnimatedScalar temperature;
    AnimatedScalar tint;
    AnimatedScalar brightness;
    AnimatedScalar contrast;
    AnimatedScalar saturation;
    AnimatedScalar hue;
    // Starts at 1 to match ColorCorrectSettings. A source that gives 0 does not mean neutral: it
    // resolves to 0.1, the lower limit.
    AnimatedScalar gamma{1.0};
};

// Both white settings and gamma start at 1, mirroring the defaults of LevelsSettings; a change to
// one side's defaults needs the same change on the other.
struct AnimatedLevels {
    AnimatedScalar input_black;
    AnimatedScalar input_white{1.0};
    AnimatedScalar gamma{1.0};
    AnimatedScalar output_black;
    AnimatedScalar output_white{1.0};
};

// The master curve is always present, while a channel without a curve stays without one after
// resolving, so "no curve" remains distinct from a curve that happens to change nothing.
struct AnimatedCurves {
    AnimatedPointList master;
    std::optional<AnimatedPointList> red;
    std::optional<AnimatedPointList> green;
    std::optional<AnimatedPointList> blue;
};

struct AnimatedDropShadow {
    AnimatedColor color;
    AnimatedScalar opacity;
    AnimatedScalar direction;
    AnimatedScalar distance;
    AnimatedScalar softness;
};

struct AnimatedGlow {
    AnimatedScalar threshold;
    AnimatedScalar radius;
    AnimatedScalar intensity;
    AnimatedColor color;
    bool use_color = false;  // off: the glow keeps the picture's own colours, whatever `color` holds
};

struct AnimatedSharpen {
    AnimatedScalar amount;
    AnimatedScalar radius;
};

struct AnimatedChromaKey {
    AnimatedColor key;
    AnimatedScalar tolerance;
    AnimatedScalar softness;
    AnimatedScalar spill;
};

struct AnimatedLut {
    ContentId id{};
    // Resolving copies the pointer and not the table, so each resolved effect shares ownership and
    // keeps the table alive. LutSettings compares by id alone, so id and table must be set as a
    // matching pair.
    std::shared_ptr<const color_core::lut::CubeLut> table;
    AnimatedScalar amount;
    bool perceptual = false;
};

struct AnimatedFill {
    AnimatedColor color;
    AnimatedScalar opacity;
};

struct AnimatedMosaic {
    AnimatedScalar size;
};

struct AnimatedPosterize {
    AnimatedScalar levels;
};

struct AnimatedFindEdges {
    AnimatedScalar amount;
};

struct AnimatedNoise {
    AnimatedScalar amount;
    bool color = false;
    // A plain number that resolves unchanged at every t, so the seed does not vary from one moment
    // to the next.
    uint32_t seed = 0;
};

struct AnimatedBlackWhite {
    AnimatedScalar amount;
};

struct AnimatedSepia {
    AnimatedScalar amount;
};

struct AnimatedInvert {
    AnimatedScalar amount;
};

struct AnimatedColorize {
    AnimatedScalar hue;
    AnimatedScalar amount;
};

struct AnimatedLumaKey {
    AnimatedScalar threshold;
    AnimatedScalar softness;
    bool invert = false;
};

struct AnimatedTwirl {
    // May run past one turn: resolving limits it to -36000..36000 rather than folding it, so 720
    // stays 720.
    AnimatedScalar angle;
    AnimatedScalar radius;
    AnimatedPoint center;
};

struct AnimatedBulge {
    AnimatedScalar amount;
    AnimatedScalar radius;
    AnimatedPoint center;
};

struct AnimatedMirror {
    AnimatedPoint center;
    AnimatedScalar angle;
};

struct AnimatedVignette {
    AnimatedScalar amount;
    AnimatedScalar size;
};

struct AnimatedLetterbox {
    AnimatedScalar height;
};

struct AnimatedBlurArea {
    AnimatedPoint center;
    // Width and height in one point source. Resolving cuts each side to 0..100000 on top of the
    // limits that points get.
    AnimatedPoint size;
    AnimatedScalar block;
};

struct AnimatedTone {
    AnimatedScalar highlights;
    AnimatedScalar shadows;
    AnimatedScalar whites;
    AnimatedScalar blacks;
    AnimatedScalar vibrance;
    AnimatedScalar faded;
};

struct AnimatedRadialBlur {
    AnimatedScalar amount;
    AnimatedPoint center;
    bool zoom = false;
};

struct AnimatedBoxBlur {
    AnimatedScalar radius;
};

struct AnimatedToneMap2 {
    // The number of colours is part of the type, which is why two and three colours are separate
    // forms. Both resolve to ToneMapSettings, whose vector then has two or three entries.
    std::array<AnimatedColor, 2> colors;
    AnimatedScalar amount;
};

struct AnimatedToneMap3 {
    std::array<AnimatedColor, 3> colors;
    AnimatedScalar amount;
};

struct AnimatedPhotoFilter {
    AnimatedColor color;
    AnimatedScalar density;
};

struct AnimatedMotionTile {
    AnimatedScalar width;
    AnimatedScalar height;
    bool mirror = false;
};

struct AnimatedOutline {
    AnimatedColor color;
    AnimatedScalar width;
};

struct AnimatedWaveWarp {
    AnimatedScalar height;
    AnimatedScalar width;
    AnimatedScalar direction;
    AnimatedScalar speed;  // cycles per second; the phase at t is speed x t
};

struct AnimatedTurbulence {
    AnimatedScalar amount;
    AnimatedScalar size;
    // Limited to -100000..100000 and not folded, so it can keep growing over a long animation
    // instead of jumping back.
    AnimatedScalar evolution;
    uint32_t seed = 0;
};

struct AnimatedOffset {
    AnimatedPoint shift;
};

struct AnimatedPuppet {
    // Resolved as a whole list by animation::puppet_pins_at, not pin by pin in this module;
    // PuppetSettings expects at most 15 pins.
    std::vector<AnimatedPuppetPin> pins;
};

struct AnimatedCornerPin {
    // Resolved index by index, so the order given here is the order in CornerPinSettings.
    std::array<AnimatedPoint, 4> corners;
};

struct AnimatedReposition {
    AnimatedPoint anchor;
    AnimatedPoint position;
    AnimatedScalar scale{1.0};
    AnimatedScalar rotation;
    AnimatedScalar opacity{1.0};
};

// One of four paint forms that share EffectKind::Paint. After resolving, they are told apart by
// Paint::look_tag, not by the kind.
struct AnimatedPaintRamp {
    AnimatedPoint start;
    AnimatedPoint end;
    AnimatedColor from;
    AnimatedColor to;
    bool radial = false;
};

struct AnimatedPaintFourCorners {
    // Copied by index into PaintFourCorners, so the order must be top-left, top-right,
    // bottom-left, bottom-right.
    std::array<AnimatedColor, 4> colors;
};

struct AnimatedPaintNoise {
    AnimatedScalar size;
    AnimatedScalar contrast;
    AnimatedScalar brightness;
    // Animated as a fraction although the setting is a whole number; resolving limits it to 1..10
    // and rounds, so 2.4 gives 2 and 2.5 gives 3.
    AnimatedScalar octaves;
    AnimatedScalar evolution;
    uint32_t seed = 0;
};

struct AnimatedPaintCheckers {
    AnimatedScalar size;
    AnimatedColor a;
    AnimatedColor b;
};

struct AnimatedParticles {
    AnimatedScalar rate;
    AnimatedScalar life;
    AnimatedPoint producer;
    AnimatedScalar velocity;
    AnimatedScalar spread;
    AnimatedScalar direction;
    AnimatedScalar gravity;
    AnimatedScalar size;
    AnimatedColor color;
    AnimatedColor end_color;
    uint32_t seed = 0;
};

struct AnimatedTimecode {
    AnimatedScalar size;
    AnimatedPoint position;
    AnimatedColor color;
    double fps = 30;  // fixed, not animated
};

struct AnimatedLensFlare {
    AnimatedPoint center;
    AnimatedScalar brightness;
    AnimatedColor color;
};

struct AnimatedChoker {
    AnimatedScalar amount;
};

struct AnimatedBevel {
    AnimatedScalar thickness;
    AnimatedScalar angle;
    AnimatedScalar intensity;
};

struct AnimatedMedian {
    AnimatedScalar radius;
};

struct AnimatedDenoise {
    AnimatedScalar amount;
};

// The three timing forms carry nothing the picture needs; each resolves to "timing".
template <unsigned Variant>
struct AnimatedTiming {};

// One of three wipe forms that share EffectKind::Wipe; Wipe::shape_tag tells them apart after
// resolving.
struct AnimatedWipeLinear {
    AnimatedScalar completion;
    AnimatedScalar angle;
    AnimatedScalar feather;
};

struct AnimatedWipeRadial {
    AnimatedScalar completion;
    AnimatedScalar start;
    AnimatedPoint center;
};

struct AnimatedWipeBlocks {
    AnimatedScalar completion;
    AnimatedScalar block;
    uint32_t seed = 0;
};

// Eight more than kEffectKindCount: tone map has one extra form, paint three, timing two and wipe
// two. It also sizes the form-to-kind table in resolve.cpp.
inline constexpr std::size_t kAnimatedEffectFormCount = 57;

// An effect of a layer in animated form. Copies share the keyed animations.
class AnimatedEffect {
  public:
    // In form order: the alternative's index is the form number.
    using Form = std::variant<
        AnimatedBlur, AnimatedDirectionalBlur, AnimatedColorCorrect, AnimatedLevels, AnimatedCurves,
        AnimatedDropShadow, AnimatedGlow, AnimatedSharpen, AnimatedChromaKey, AnimatedLut, AnimatedFill,
        AnimatedMosaic, AnimatedPosterize, AnimatedFindEdges, AnimatedNoise, AnimatedBlackWhite,
        AnimatedSepia, AnimatedInvert, AnimatedColorize, AnimatedLumaKey, AnimatedTwirl, AnimatedBulge,
        AnimatedMirror, AnimatedVignette, AnimatedLetterbox, AnimatedBlurArea, AnimatedTone,
        AnimatedRadialBlur, AnimatedBoxBlur, AnimatedToneMap2, AnimatedToneMap3, AnimatedPhotoFilter,
        AnimatedMotionTile, AnimatedOutline, AnimatedWaveWarp, AnimatedTurbulence, AnimatedOffset,
        AnimatedPuppet, AnimatedCornerPin, AnimatedReposition, AnimatedPaintRamp, AnimatedPaintFourCorners,
        AnimatedPaintNoise, AnimatedPaintCheckers, AnimatedParticles, AnimatedTimecode, AnimatedLensFlare,
        AnimatedChoker, AnimatedBevel, AnimatedMedian, AnimatedDenoise, AnimatedTiming<0>, AnimatedTiming<1>,
        AnimatedTiming<2>, AnimatedWipeLinear, AnimatedWipeRadial, AnimatedWipeBlocks>;
    // Catches a form added or removed without updating the count. It cannot catch two forms that
    // swapped places, which would shift their numbers and kinds.
    static_assert(std::variant_size_v<Form> == kAnimatedEffectFormCount);

    // Accepts whatever the variant can be built from, moving from temporaries. The second
    // condition keeps AnimatedEffect itself out of this template, so copies and moves go through
    // the implicit constructors.
    template <class T>
    requires(std::is_constructible_v<Form, T&&> && !std::is_same_v<std::remove_cvref_t<T>, AnimatedEffect>)
        AnimatedEffect(T&& form)  // NOLINT(google-explicit-constructor): an effect is its form
        : form_(std::forward<T>(form)) {}

    // The reference points into this object and must not outlive it.
    const Form& form() const { return form_; }
    // Not interchangeable with an EffectKind: the three-colour tone map is form 30, while kind 30
    // is PhotoFilter. Use kind() for the mapping.
    std::size_t form_number() const { return form_.index(); }
    // The kind the form resolves to.
    EffectKind kind() const;

  private:
    Form form_;
};

}  // namespace compositor::effects
