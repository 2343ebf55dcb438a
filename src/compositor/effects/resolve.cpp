/*
 * Turns an animated effect into plain settings for one moment. EffectOp::resolve_at visits the
 * stored form, overload resolution picks the matching resolve function, and that function samples
 * each source at t through the small helpers at the top, which fold, limit or convert the value.
 * The settings record it returns becomes an EffectOp, whose kind follows from the record's type. A
 * separate table answers AnimatedEffect::kind without sampling anything, so it must name the same
 * kind that the form's resolve overload produces. Nothing is kept between calls: each result
 * depends only on the form and t.
 */
#include <algorithm>
#include <cmath>

#include "compositor/effects/animated_effect.h"
#include "compositor/effects/effect_op.h"

namespace compositor::effects {

namespace {

// Replaces NaN and both infinities with 0 so that the arithmetic after it stays defined; finite
// values pass unchanged.
double finite_or_zero(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// Not finite gives 0, then clamped to lo..hi. Also used for turns that must not be folded.
float clamp(const AnimatedScalar& s, double t, double lo, double hi) {
    return s.clamped_at(t, lo, hi);
}

// Folded into one turn: 0 to below 360 (a tiny negative value may round up to 360).
float angle(const AnimatedScalar& s, double t) {
    // Made finite first because fmod of an infinity is NaN, which would slip past the sign test
    // below.
    const double v = finite_or_zero(s.value_at(t));
    double r = std::fmod(v, 360.0);
    // fmod keeps the sign of its input, so negative angles need one more turn: 725 gives 5
    // directly, while -90 stays -90 and becomes 270 here.
    if (r < 0) {
        r += 360.0;
    }
    return static_cast<float>(r);
}

Point point(const AnimatedPoint& p, double t) {
    return p.clamped_at(t);
}

// For colours that are blended as light: the result is linear and already multiplied by its alpha,
// so a consumer must not multiply by alpha again.
Rgba linear(const AnimatedColor& c, double t) {
    return c.linear_premultiplied_at(t);
}

// For colours used as stored, without alpha: keys, tone map colours, the photo filter and the
// paint looks.
Rgb stored(const AnimatedColor& c, double t) {
    return c.rgb_at(t);
}

Curve curve(const AnimatedPointList& list, double t) {
    return list.curve_at(t);
}

// Passes absence through, so a channel without a curve does not gain one by being resolved.
std::optional<Curve> curve(const std::optional<AnimatedPointList>& list, double t) {
    if (!list) {
        return std::nullopt;
    }
    return list->curve_at(t);
}

// Turns the fixed-size array into the vector that ToneMapSettings uses for either count, keeping
// the colour order.
template <std::size_t N>
std::vector<Rgb> stored_colors(const std::array<AnimatedColor, N>& colors, double t) {
    std::vector<Rgb> out;
    out.reserve(N);
    for (const AnimatedColor& c : colors) {
        out.push_back(stored(c, t));
    }
    return out;
}

// As in the overloads below, the settings record converts implicitly to EffectOp, and its type
// alone decides the kind.
EffectOp resolve(const AnimatedBlur& e, double t) {
    return BlurSettings{clamp(e.radius, t, 0, 1000)};
}

EffectOp resolve(const AnimatedDirectionalBlur& e, double t) {
    return DirectionalBlurSettings{angle(e.angle, t), clamp(e.length, t, 0, 1000)};
}

// Hue is the only setting folded here, since it is circular: 370 becomes 10. The rest stop at
// their limits, so a contrast of 130 becomes 100.
EffectOp resolve(const AnimatedColorCorrect& e, double t) {
    return ColorCorrectSettings{
        .exposure = clamp(e.exposure, t, -10, 10),
        .temperature = clamp(e.temperature, t, -100, 100),
        .tint = clamp(e.tint, t, -100, 100),
        .brightness = clamp(e.brightness, t, -100, 100),
        .contrast = clamp(e.contrast, t, -100, 100),
        .saturation = clamp(e.saturation, t, -100, 100),
        .hue = angle(e.hue, t),
        .gamma = clamp(e.gamma, t, 0.1, 10),
    };
}

EffectOp resolve(const AnimatedLevels& e, double t) {
    return LevelsSettings{
        .input_black = clamp(e.input_black, t, 0, 1),
        .input_white = clamp(e.input_white, t, 0, 1),
        .gamma = clamp(e.gamma, t, 0.1, 10),
        .output_black = clamp(e.output_black, t, 0, 1),
        .output_white = clamp(e.output_white, t, 0, 1),
    };
}

EffectOp resolve(const AnimatedCurves& e, double t) {
    return CurvesSettings{curve(e.master, t), curve(e.red, t), curve(e.green, t), curve(e.blue, t)};
}

// The colour carries its own alpha, already multiplied in, and opacity stays a separate factor
// beside it.
EffectOp resolve(const AnimatedDropShadow& e, double t) {
    return DropShadowSettings{
        .color = linear(e.color, t),
        .opacity = clamp(e.opacity, t, 0, 1),
        .direction = angle(e.direction, t),
        .distance = clamp(e.distance, t, 0, 1000),
        .softness = clamp(e.softness, t, 0, 1000),
    };
}

// The colour is sampled only when use_color is set. Otherwise the setting is absent, so two glows
// that differ only in an unused colour compare equal.
EffectOp resolve(const AnimatedGlow& e, double t) {
    return GlowSettings{
        .threshold = clamp(e.threshold, t, 0, 1),
        .radius = clamp(e.radius, t, 0, 1000),
        .intensity = clamp(e.intensity, t, 0, 5),
        .color = e.use_color ? std::optional<Rgba>(linear(e.color, t)) : std::nullopt,
    };
}

EffectOp resolve(const AnimatedSharpen& e, double t) {
    return SharpenSettings{clamp(e.amount, t, 0, 5), clamp(e.radius, t, 0, 100)};
}

EffectOp resolve(const AnimatedChromaKey& e, double t) {
    return ChromaKeySettings{
        .key = stored(e.key, t),
        .tolerance = clamp(e.tolerance, t, 0, 1),
        .softness = clamp(e.softness, t, 0, 1),
        .spill = clamp(e.spill, t, 0, 1),
    };
}

// Copies the shared pointer, so resolving for every frame costs no table copy; only amount varies
// with t.
EffectOp resolve(const AnimatedLut& e, double t) {
    return LutSettings{
        .id = e.id,
        .amount = clamp(e.amount, t, 0, 1),
        .perceptual = e.perceptual,
        .table = e.table,
    };
}

EffectOp resolve(const AnimatedFill& e, double t) {
    return FillSettings{linear(e.color, t), clamp(e.opacity, t, 0, 1)};
}

EffectOp resolve(const AnimatedMosaic& e, double t) {
    return MosaicSettings{clamp(e.size, t, 1, 1000)};
}

// A source that is not finite counts as 0 and is then raised to the lower limit, so the result is
// 2 levels, not 0. The same holds for every clamp whose range starts above 0.
EffectOp resolve(const AnimatedPosterize& e, double t) {
    return PosterizeSettings{clamp(e.levels, t, 2, 255)};
}

EffectOp resolve(const AnimatedFindEdges& e, double t) {
    return FindEdgesSettings{clamp(e.amount, t, 0, 20)};
}

EffectOp resolve(const AnimatedNoise& e, double t) {
    return NoiseSettings{clamp(e.amount, t, 0, 1), e.color, e.seed};
}

EffectOp resolve(const AnimatedBlackWhite& e, double t) {
    return BlackWhiteSettings{clamp(e.amount, t, 0, 1)};
}

EffectOp resolve(const AnimatedSepia& e, double t) {
    return SepiaSettings{clamp(e.amount, t, 0, 1)};
}

EffectOp resolve(const AnimatedInvert& e, double t) {
    return InvertSettings{clamp(e.amount, t, 0, 1)};
}

EffectOp resolve(const AnimatedColorize& e, double t) {
    return ColorizeSettings{angle(e.hue, t), clamp(e.amount, t, 0, 1)};
}

EffectOp resolve(const AnimatedLumaKey& e, double t) {
    return LumaKeySettings{clamp(e.threshold, t, 0, 1), clamp(e.softness, t, 0, 1), e.invert};
}

// The angle is clamped, not folded, because whole turns matter to a twirl: folding would reduce
// 720 to 0 and remove the effect. The limit of 36000 allows 100 turns either way.
EffectOp resolve(const AnimatedTwirl& e, double t) {
    return TwirlSettings{clamp(e.angle, t, -36000, 36000), clamp(e.radius, t, 0, 4000), point(e.center, t)};
}

EffectOp resolve(const AnimatedBulge& e, double t) {
    return BulgeSettings{clamp(e.amount, t, -1, 1), clamp(e.radius, t, 0, 4000), point(e.center, t)};
}

EffectOp resolve(const AnimatedMirror& e, double t) {
    return MirrorSettings{point(e.center, t), angle(e.angle, t)};
}

EffectOp resolve(const AnimatedVignette& e, double t) {
    return VignetteSettings{clamp(e.amount, t, 0, 1), clamp(e.size, t, 0.05, 4)};
}

EffectOp resolve(const AnimatedLetterbox& e, double t) {
    return LetterboxSettings{clamp(e.height, t, 0, 0.5)};
}

EffectOp resolve(const AnimatedBlurArea& e, double t) {
    Point size = point(e.size, t);
    // A side is a length, so it gets a lower limit of 0 that an ordinary position does not need: a
    // side of -20 becomes 0.
    for (float& side : size) {
        side = std::clamp(side, 0.0f, 100000.0f);
    }
    return BlurAreaSettings{point(e.center, t), size, clamp(e.block, t, 1, 1000)};
}

EffectOp resolve(const AnimatedTone& e, double t) {
    return ToneSettings{
        .highlights = clamp(e.highlights, t, -1, 1),
        .shadows = clamp(e.shadows, t, -1, 1),
        .whites = clamp(e.whites, t, -1, 1),
        .blacks = clamp(e.blacks, t, -1, 1),
        .vibrance = clamp(e.vibrance, t, -1, 1),
        .faded = clamp(e.faded, t, 0, 1),
    };
}

EffectOp resolve(const AnimatedRadialBlur& e, double t) {
    return RadialBlurSettings{clamp(e.amount, t, 0, 1), point(e.center, t), e.zoom};
}

EffectOp resolve(const AnimatedBoxBlur& e, double t) {
    return BoxBlurSettings{clamp(e.radius, t, 0, 1000)};
}

EffectOp resolve(const AnimatedToneMap2& e, double t) {
    return ToneMapSettings{stored_colors(e.colors, t), clamp(e.amount, t, 0, 1)};
}

EffectOp resolve(const AnimatedToneMap3& e, double t) {
    return ToneMapSettings{stored_colors(e.colors, t), clamp(e.amount, t, 0, 1)};
}

EffectOp resolve(const AnimatedPhotoFilter& e, double t) {
    return PhotoFilterSettings{stored(e.color, t), clamp(e.density, t, 0, 1)};
}

EffectOp resolve(const AnimatedMotionTile& e, double t) {
    return MotionTileSettings{clamp(e.width, t, 1, 5), clamp(e.height, t, 1, 5), e.mirror};
}

EffectOp resolve(const AnimatedOutline& e, double t) {
    return OutlineSettings{linear(e.color, t), clamp(e.width, t, 0, 200)};
}

// speed x t reduced to one cycle; speed is in cycles per second.
float wave_phase(const AnimatedScalar& speed, double t) {
    // Multiplied in double because t can be large and only the fraction of a cycle is kept. The
    // finite check covers the product as well, since t itself may not be finite. Speed is sampled
    // at t and multiplied by all of t, so no running sum from earlier moments is needed.
    const double cycles = finite_or_zero(static_cast<double>(clamp(speed, t, -100, 100)) * t);
    double r = std::fmod(cycles, 1.0);
    // Brings backward motion into the same cycle: a speed of -0.75 at t = 3 gives -2.25 cycles,
    // remainder -0.25, phase 0.75. With +0.75 the phase is 0.25.
    if (r < 0) {
        r += 1.0;
    }
    return static_cast<float>(r);
}

EffectOp resolve(const AnimatedWaveWarp& e, double t) {
    return WaveWarpSettings{
        .height = clamp(e.height, t, -1000, 1000),
        .width = clamp(e.width, t, 1, 10000),
        .direction = angle(e.direction, t),
        .phase = wave_phase(e.speed, t),
    };
}

EffectOp resolve(const AnimatedTurbulence& e, double t) {
    return TurbulenceSettings{
        .amount = clamp(e.amount, t, 0, 1000),
        .size = clamp(e.size, t, 1, 10000),
        .evolution = clamp(e.evolution, t, -100000, 100000),
        .seed = e.seed,
    };
}

EffectOp resolve(const AnimatedOffset& e, double t) {
    return OffsetSettings{point(e.shift, t)};
}

// The whole list goes through one helper in the animation module, which returns the pins in their
// resolved form.
EffectOp resolve(const AnimatedPuppet& e, double t) {
    return PuppetSettings{animation::puppet_pins_at(e.pins, t)};
}

EffectOp resolve(const AnimatedCornerPin& e, double t) {
    CornerPinSettings out;
    for (std::size_t i = 0; i < out.corners.size(); ++i) {
        out.corners[i] = point(e.corners[i], t);
    }
    return out;
}

// Rotation is clamped rather than folded, so a turn past 360 keeps its full value, for example 450
// instead of 90.
EffectOp resolve(const AnimatedReposition& e, double t) {
    return RepositionSettings{
        .anchor = point(e.anchor, t),
        .position = point(e.position, t),
        .scale = clamp(e.scale, t, 0, 100),
        .rotation = clamp(e.rotation, t, -36000, 36000),
        .opacity = clamp(e.opacity, t, 0, 1),
    };
}

// The look is wrapped in Paint, so the kind is Paint and the variant index inside it becomes the
// look tag; the other three paint overloads do the same.
EffectOp resolve(const AnimatedPaintRamp& e, double t) {
    return Paint{PaintRamp{
        .start = point(e.start, t),
        .end = point(e.end, t),
        .from = stored(e.from, t),
        .to = stored(e.to, t),
        .radial = e.radial,
    }};
}

EffectOp resolve(const AnimatedPaintFourCorners& e, double t) {
    PaintFourCorners out;
    for (std::size_t i = 0; i < out.colors.size(); ++i) {
        out.colors[i] = stored(e.colors[i], t);
    }
    return Paint{out};
}

// Octaves are clamped to 1..10 before rounding, so the value cast to unsigned is a whole number
// from 1 to 10; casting a negative or oversized float would be undefined.
EffectOp resolve(const AnimatedPaintNoise& e, double t) {
    return Paint{PaintNoise{
        .size = clamp(e.size, t, 1, 10000),
        .contrast = clamp(e.contrast, t, 0, 4),
        .brightness = clamp(e.brightness, t, -1, 1),
        .octaves = static_cast<uint32_t>(std::round(clamp(e.octaves, t, 1, 10))),
        .evolution = clamp(e.evolution, t, -100000, 100000),
        .seed = e.seed,
    }};
}

EffectOp resolve(const AnimatedPaintCheckers& e, double t) {
    return Paint{PaintCheckers{clamp(e.size, t, 1, 10000), stored(e.a, t), stored(e.b, t)}};
}

// Spread is clamped while direction is folded: a spread of 360 means the full circle, and folding
// would turn it into 0. The layer time travels with the settings, so two moments compare unequal
// even when every other number is the same.
EffectOp resolve(const AnimatedParticles& e, double t) {
    return ParticlesSettings{
        .rate = clamp(e.rate, t, 0, 1000),
        .life = clamp(e.life, t, 0.01, 30),
        .producer = point(e.producer, t),
        .velocity = clamp(e.velocity, t, 0, 10000),
        .spread = clamp(e.spread, t, 0, 360),
        .direction = angle(e.direction, t),
        .gravity = clamp(e.gravity, t, -10000, 10000),
        .size = clamp(e.size, t, 0.5, 500),
        .color = linear(e.color, t),
        .end_color = linear(e.end_color, t),
        .seed = e.seed,
        .time = finite_or_zero(t),
    };
}

// The frame rate is a plain double, so it is checked here by hand. A rate that is not finite falls
// back to 30, which needs its own test because std::clamp returns NaN unchanged; 0 becomes 1 and
// 500 becomes 240.
EffectOp resolve(const AnimatedTimecode& e, double t) {
    return TimecodeSettings{
        .size = clamp(e.size, t, 4, 1000),
        .position = point(e.position, t),
        .color = linear(e.color, t),
        .fps = std::isfinite(e.fps) ? static_cast<float>(std::clamp(e.fps, 1.0, 240.0)) : 30.0f,
        .time = finite_or_zero(t),
    };
}

EffectOp resolve(const AnimatedLensFlare& e, double t) {
    // Alpha is dropped only after it has been multiplied in, so transparency survives as a dimmer
    // colour: pure red at half alpha gives 0.5, 0, 0.
    const Rgba c = linear(e.color, t);
    return LensFlareSettings{point(e.center, t), clamp(e.brightness, t, 0, 3), {c[0], c[1], c[2]}};
}

EffectOp resolve(const AnimatedChoker& e, double t) {
    return ChokerSettings{clamp(e.amount, t, -100, 100)};
}

EffectOp resolve(const AnimatedBevel& e, double t) {
    return BevelSettings{clamp(e.thickness, t, 0, 200), angle(e.angle, t), clamp(e.intensity, t, 0, 1)};
}

EffectOp resolve(const AnimatedMedian& e, double t) {
    return MedianSettings{clamp(e.radius, t, 0, 10)};
}

EffectOp resolve(const AnimatedDenoise& e, double t) {
    return DenoiseSettings{clamp(e.amount, t, 0, 1)};
}

// Serves all three timing forms. The number in the template only makes them distinct types, so
// each keeps its own place in the form variant.
template <unsigned Variant>
EffectOp resolve(const AnimatedTiming<Variant>&, double) {
    return TimingSettings{};
}

// All three wipe overloads wrap their shape in Wipe and limit completion to 0..1, so an animation
// that overshoots its end stays fully wiped.
EffectOp resolve(const AnimatedWipeLinear& e, double t) {
    return Wipe{WipeLinear{clamp(e.completion, t, 0, 1), angle(e.angle, t), clamp(e.feather, t, 0, 1000)}};
}

EffectOp resolve(const AnimatedWipeRadial& e, double t) {
    return Wipe{WipeRadial{clamp(e.completion, t, 0, 1), angle(e.start, t), point(e.center, t)}};
}

EffectOp resolve(const AnimatedWipeBlocks& e, double t) {
    return Wipe{WipeBlocks{clamp(e.completion, t, 0, 1), clamp(e.block, t, 1, 1000), e.seed}};
}

// The kind of each form, in form order.
constexpr std::array<EffectKind, kAnimatedEffectFormCount> kFormKinds = [] {
    std::array<EffectKind, kAnimatedEffectFormCount> kinds{};
    // Forms 0 to 28, from blur to box blur, have the same number as their kind. From here on the
    // two orders part, because several forms share a kind.
    for (std::size_t form = 0; form <= 28; ++form) {
        kinds[form] = static_cast<EffectKind>(form);
    }
    // Continues at form 29 and must follow the order of AnimatedEffect::Form, with a shared kind
    // repeated once per form. Puppet comes before CornerPin here, the reverse of their order in
    // EffectKind, so these entries cannot be computed by a fixed offset.
    const EffectKind rest[] = {
        EffectKind::ToneMap,  EffectKind::ToneMap,   EffectKind::PhotoFilter, EffectKind::MotionTile,
        EffectKind::Outline,  EffectKind::WaveWarp,  EffectKind::Turbulence,  EffectKind::Offset,
        EffectKind::Puppet,   EffectKind::CornerPin, EffectKind::Reposition,  EffectKind::Paint,
        EffectKind::Paint,    EffectKind::Paint,     EffectKind::Paint,       EffectKind::Particles,
        EffectKind::Timecode, EffectKind::LensFlare, EffectKind::Choker,      EffectKind::Bevel,
        EffectKind::Median,   EffectKind::Denoise,   EffectKind::Timing,      EffectKind::Timing,
        EffectKind::Timing,   EffectKind::Wipe,      EffectKind::Wipe,        EffectKind::Wipe,
    };
    constexpr std::size_t kRest = sizeof(rest) / sizeof(rest[0]);
    // 29 direct entries plus 28 listed ones make 57. A new form that is not listed fails here
    // instead of silently taking the zero value, which is Blur.
    static_assert(29 + kRest == kAnimatedEffectFormCount);
    for (std::size_t i = 0; i < kRest; ++i) {
        kinds[29 + i] = rest[i];
    }
    return kinds;
}();

}  // namespace

// Looks the kind up by form number without a time or any sampling. It must give the same answer as
// resolve_at(...).kind(), so change the table and the resolve overload together.
EffectKind AnimatedEffect::kind() const {
    return kFormKinds[form_.index()];
}

EffectOp EffectOp::resolve_at(const AnimatedEffect& effect, double t) {
    // The visit instantiates the call for every alternative, so a form without a resolve overload
    // fails to compile. The overloads sit in an unnamed namespace, where argument-dependent lookup
    // does not find them, so they have to be declared above this line.
    return std::visit([t](const auto& form) { return resolve(form, t); }, effect.form());
}

}  // namespace compositor::effects
