/*
 * Checks how an effect with time-dependent settings becomes a plain EffectOp at one moment. The
 * first tests pin the names and numbers of kinds, looks and shapes, and run each stored form
 * through the resolution to see which kind it ends in. The resolution tests then build a stored
 * form, pass it with a time to EffectOp::resolve_at and compare the settings that come out. Many
 * feed in NaN, infinities or numbers beyond the bounds, so the expected values record how each
 * setting is bounded, wrapped, rounded or replaced.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "compositor/effects/animated_effect.h"
#include "compositor/effects/effect_op.h"

namespace compositor::effects {
namespace {

using animation::Animation;
using animation::AnimationKey;
using Stored = animation::Rgba;  // straight, sRGB-encoded, as animated colours hold it
using animation::Vec2;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A copy, so that results of temporaries can be kept.
template <class T>
T settings_of(const EffectOp& op) {
    // The settings are copied out of the op, so a caller may pass a temporary one. A wrong kind is
    // recorded as a failure without stopping the test, and default settings are returned so that
    // later comparisons never read through a null pointer.
    const T* settings = op.get_if<T>();
    EXPECT_NE(settings, nullptr) << op.kind_name();
    return settings ? *settings : T{};
}

// Runs check once for each index, in ascending order, as a fold over the comma operator evaluates
// left to right. Each form is made from empty braces, so every alternative of AnimatedEffect::Form
// must allow that.
template <std::size_t... I>
void check_every_form(std::index_sequence<I...>,
                      const std::function<void(std::size_t, AnimatedEffect)>& check) {
    (check(I, AnimatedEffect(std::variant_alternative_t<I, AnimatedEffect::Form>{})), ...);
}

TEST(EffectOp, KindAndNames) {
    std::set<std::string_view> names;
    for (std::size_t k = 0; k < kEffectKindCount; ++k) {
        names.insert(kind_name(static_cast<EffectKind>(k)));
    }
    // A set drops duplicates, so two kinds sharing a name would leave it smaller than the number
    // of kinds.
    EXPECT_EQ(names.size(), kEffectKindCount);

    // The numbers are pinned along with the names: a kind inserted just before Wipe would move it
    // from 48 to 49 and fail here.
    const struct {
        EffectKind kind;
        std::size_t number;
        std::string_view name;
    } cases[] = {
        {EffectKind::Blur, 0, "blur"},
        {EffectKind::DirectionalBlur, 1, "directional-blur"},
        {EffectKind::BlackWhite, 15, "black-white"},
        {EffectKind::BlurArea, 25, "blur-area"},
        {EffectKind::BoxBlur, 28, "box-blur"},
        {EffectKind::ToneMap, 29, "tone-map"},
        {EffectKind::CornerPin, 36, "corner-pin"},
        {EffectKind::Puppet, 37, "puppet"},
        {EffectKind::Paint, 39, "paint"},
        {EffectKind::LensFlare, 42, "lens-flare"},
        {EffectKind::Timing, 47, "timing"},
        {EffectKind::Wipe, 48, "wipe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::size_t>(c.kind), c.number);
        EXPECT_EQ(kind_name(c.kind), c.name);
    }
    EXPECT_EQ(look_name(PaintLook::FourCorners), "four-corners");
    EXPECT_EQ(look_name(PaintLook::Checkers), "checkers");
    EXPECT_EQ(shape_name(WipeShape::Radial), "radial");
    EXPECT_EQ(shape_name(WipeShape::Blocks), "blocks");

    const EffectOp op = Paint{PaintNoise{}};
    EXPECT_EQ(op.kind(), EffectKind::Paint);
    EXPECT_EQ(op.kind_name(), "paint");
    EXPECT_EQ(settings_of<Paint>(op).look_tag(), PaintLook::Noise);
    // std::get throws when the op holds another kind, where settings_of records a failure and goes
    // on.
    EXPECT_EQ(std::get<Wipe>(EffectOp(Wipe{WipeBlocks{}}).settings()).shape_tag(), WipeShape::Blocks);
    EXPECT_EQ(EffectOp(TimingSettings{}), EffectOp(TimingSettings{}));
    // Both hold 0.5, so only the kind tells them apart.
    EXPECT_NE(EffectOp(BlackWhiteSettings{0.5f}), EffectOp(SepiaSettings{0.5f}));
}

// Form numbers and kind numbers are separate sequences with no fixed offset between them: Puppet
// is form 37 and kind 37, while CornerPin is form 38 and kind 36. Several forms can also end in
// one kind, as forms 40 to 43 do in Paint, where the look tags 0 to 3 tell them apart.
TEST(AnimatedEffect, EveryFormResolvesToItsKind) {
    const struct {
        std::size_t form;
        EffectKind kind;
        int tag;  // look or shape, -1 when the kind has none
    } expected[] = {
        {0, EffectKind::Blur, -1},        {28, EffectKind::BoxBlur, -1},     {29, EffectKind::ToneMap, -1},
        {30, EffectKind::ToneMap, -1},    {31, EffectKind::PhotoFilter, -1}, {35, EffectKind::Turbulence, -1},
        {36, EffectKind::Offset, -1},     {37, EffectKind::Puppet, -1},      {38, EffectKind::CornerPin, -1},
        {39, EffectKind::Reposition, -1}, {40, EffectKind::Paint, 0},        {41, EffectKind::Paint, 1},
        {42, EffectKind::Paint, 2},       {43, EffectKind::Paint, 3},        {44, EffectKind::Particles, -1},
        {47, EffectKind::Choker, -1},     {50, EffectKind::Denoise, -1},     {51, EffectKind::Timing, -1},
        {52, EffectKind::Timing, -1},     {53, EffectKind::Timing, -1},      {54, EffectKind::Wipe, 0},
        {55, EffectKind::Wipe, 1},        {56, EffectKind::Wipe, 2},
    };
    // Collects the table rows that were reached. Without it, a row whose form number lies past the
    // last form would be skipped unnoticed; a form listed twice also leaves the set smaller than
    // the table.
    std::set<std::size_t> checked;
    check_every_form(std::make_index_sequence<kAnimatedEffectFormCount>{},
                     [&](std::size_t form, AnimatedEffect effect) {
                         EXPECT_EQ(effect.form_number(), form);
                         const EffectOp op = EffectOp::resolve_at(effect, 0);
                         // Applies to every form, in the table or not: the kind reported before
                         // resolving must be the kind of the result.
                         EXPECT_EQ(op.kind(), effect.kind()) << "form " << form;
                         for (const auto& e : expected) {
                             if (e.form != form) {
                                 continue;
                             }
                             checked.insert(form);
                             EXPECT_EQ(op.kind(), e.kind) << "form " << form;
                             // Tags are compared for Paint and Wipe alone, so the -1 of the other
                             // rows is never read.
                             if (const auto* paint = op.get_if<Paint>()) {
                                 EXPECT_EQ(static_cast<int>(paint->look_tag()), e.tag);
                             }
                             if (const auto* wipe = op.get_if<Wipe>()) {
                                 EXPECT_EQ(static_cast<int>(wipe->shape_tag()), e.tag);
                             }
                         }
                     });
    EXPECT_EQ(checked.size(), std::size(expected));
}

// One setting read through the resolution, with a fixed stored value.
struct ScalarCase {
    const char* label;
    // make puts the stored number into one setting of a form, and read takes that setting from the
    // resolved op.
    std::function<AnimatedEffect(double)> make;
    std::function<float(const EffectOp&)> read;
    double stored;
    float expected;
};

TEST(EffectOpResolve, NumbersAreMadeFiniteAndBounded) {
    const auto blur = [](double v) { return AnimatedEffect(AnimatedBlur{v}); };
    const auto blur_radius = [](const EffectOp& op) { return settings_of<BlurSettings>(op).radius; };
    const auto gamma = [](double v) {
        AnimatedColorCorrect e;
        e.gamma = v;
        return AnimatedEffect(e);
    };
    const auto cc_gamma = [](const EffectOp& op) { return settings_of<ColorCorrectSettings>(op).gamma; };
    // A hue is wrapped into one turn: 725 less two turns is 5, -30 plus one turn is 330, and 360
    // comes back as 0.
    const auto hue = [](double v) {
        AnimatedColorCorrect e;
        e.hue = v;
        return AnimatedEffect(e);
    };
    const auto cc_hue = [](const EffectOp& op) { return settings_of<ColorCorrectSettings>(op).hue; };
    const auto colorize = [](double v) { return AnimatedEffect(AnimatedColorize{v, 1.0}); };
    const auto colorize_hue = [](const EffectOp& op) { return settings_of<ColorizeSettings>(op).hue; };
    // The twirl angle is bounded, not wrapped, because whole turns change the picture: 725 stays
    // 725, while 50000 stops at 36000, a hundred turns.
    const auto twirl = [](double v) { return AnimatedEffect(AnimatedTwirl{v, 10.0, Vec2{}}); };
    const auto twirl_angle = [](const EffectOp& op) { return settings_of<TwirlSettings>(op).angle; };
    // Spread is bounded at a full turn, so 400 gives 360; wrapping would shrink it to 40.
    const auto spread = [](double v) {
        AnimatedParticles e;
        e.spread = v;
        return AnimatedEffect(e);
    };
    const auto particle_spread = [](const EffectOp& op) { return settings_of<ParticlesSettings>(op).spread; };
    // Direction is wrapped instead, so the same 400 gives 40.
    const auto direction = [](double v) {
        AnimatedParticles e;
        e.direction = v;
        return AnimatedEffect(e);
    };
    const auto particle_direction = [](const EffectOp& op) {
        return settings_of<ParticlesSettings>(op).direction;
    };
    // Octaves resolve to a whole number from 1 to 10: 3.5 becomes 4, 2.4 becomes 2 and 99 becomes
    // 10. The reader's cast to float loses nothing in that range.
    const auto octaves = [](double v) {
        AnimatedPaintNoise e;
        e.octaves = v;
        return AnimatedEffect(e);
    };
    const auto noise_octaves = [](const EffectOp& op) {
        return static_cast<float>(std::get<PaintNoise>(settings_of<Paint>(op).look).octaves);
    };
    // A rotation keeps its whole turns, so 720 is not reduced to 0.
    const auto reposition_rotation = [](double v) {
        AnimatedReposition e;
        e.rotation = v;
        return AnimatedEffect(e);
    };
    const auto rotation = [](const EffectOp& op) { return settings_of<RepositionSettings>(op).rotation; };
    // The start angle wraps like a hue: -90 gives 270.
    const auto wipe_start = [](double v) { return AnimatedEffect(AnimatedWipeRadial{0.5, v, Vec2{}}); };
    const auto start = [](const EffectOp& op) {
        return std::get<WipeRadial>(settings_of<Wipe>(op).shape).start;
    };

    // NaN does not give 0 everywhere: gamma expects 0.1, mosaic size 1, levels 2 and octaves 1,
    // the low end of ranges that leave 0 out.
    const ScalarCase cases[] = {
        {"blur NaN", blur, blur_radius, kNaN, 0},
        {"blur 5000", blur, blur_radius, 5000, 1000},
        {"blur -infinity", blur, blur_radius, -kInf, 0},
        {"gamma NaN", gamma, cc_gamma, kNaN, 0.1f},
        {"gamma 20", gamma, cc_gamma, 20, 10},
        {"mosaic NaN", [](double v) { return AnimatedEffect(AnimatedMosaic{v}); },
         [](const EffectOp& op) { return settings_of<MosaicSettings>(op).size; }, kNaN, 1},
        {"posterize NaN", [](double v) { return AnimatedEffect(AnimatedPosterize{v}); },
         [](const EffectOp& op) { return settings_of<PosterizeSettings>(op).levels; }, kNaN, 2},
        {"hue 725", hue, cc_hue, 725, 5},
        {"hue -30", hue, cc_hue, -30, 330},
        {"hue NaN", hue, cc_hue, kNaN, 0},
        {"hue infinity", hue, cc_hue, kInf, 0},
        {"hue -720", hue, cc_hue, -720, 0},
        {"colorize hue 360", colorize, colorize_hue, 360, 0},
        {"twirl 725", twirl, twirl_angle, 725, 725},
        {"twirl 50000", twirl, twirl_angle, 50000, 36000},
        {"twirl -50000", twirl, twirl_angle, -50000, -36000},
        {"rotation 720", reposition_rotation, rotation, 720, 720},
        {"spread 400", spread, particle_spread, 400, 360},
        {"direction 400", direction, particle_direction, 400, 40},
        {"octaves 3.5", octaves, noise_octaves, 3.5, 4},
        {"octaves 2.4", octaves, noise_octaves, 2.4, 2},
        {"octaves NaN", octaves, noise_octaves, kNaN, 1},
        {"octaves 99", octaves, noise_octaves, 99, 10},
        {"wipe start -90", wipe_start, start, -90, 270},
    };
    for (const ScalarCase& c : cases) {
        // The comparison is exact, hence 0.1f and not 0.1 for gamma. The resolved op is a
        // temporary that lives until the full expression ends, long enough for read.
        EXPECT_EQ(c.read(EffectOp::resolve_at(c.make(c.stored), 1.0)), c.expected) << c.label;
    }
}

// The bound is applied after interpolation. Between 0 at time 0 and 2000 at time 2, time 0.5 gives
// 500 and time 1.5 gives 1500, then held to 1000. Bounding the keys first would give 250 and 750.
TEST(EffectOpResolve, KeyedSettingsAreReadAtTheTime) {
    AnimationKey a;
    a.time = 0;
    a.value = 0.0;
    AnimationKey b;
    b.time = 2;
    b.value = 2000.0;
    auto radius = Animation::from_keys({a, b});
    // Asserted, not just expected, because the value is dereferenced next.
    ASSERT_TRUE(radius.has_value());
    const AnimatedEffect blur = AnimatedBlur{*radius};
    EXPECT_EQ(settings_of<BlurSettings>(EffectOp::resolve_at(blur, 0.5)).radius, 500);
    EXPECT_EQ(settings_of<BlurSettings>(EffectOp::resolve_at(blur, 1.5)).radius, 1000);
}

TEST(EffectOpResolve, TimecodeRate) {
    // A rate that is not finite falls back to 30, even infinity, while finite rates are held
    // between 1 and 240.
    const struct {
        double stored;
        float expected;
    } cases[] = {{kNaN, 30}, {kInf, 30}, {1000, 240}, {0.5, 1}, {29.97, 29.97f}};
    for (const auto& c : cases) {
        AnimatedTimecode e;
        // Below the smallest size, so 4 is expected.
        e.size = 2.0;
        e.fps = c.stored;
        const auto& timecode = settings_of<TimecodeSettings>(EffectOp::resolve_at(e, 4.25));
        EXPECT_EQ(timecode.fps, c.expected) << c.stored;
        EXPECT_EQ(timecode.size, 4);
        EXPECT_EQ(timecode.time, 4.25);
    }
}

TEST(EffectOpResolve, WavePhase) {
    const struct {
        double speed;
        double t;
        float expected;
    } cases[] = {
        {0.5, 3, 0.5f},      {-0.25, 1, 0.75f}, {2, 1, 0},          {kNaN, 3, 0},
        {1000, 0.013, 0.3f}, {0.5, kInf, 0},    {-0.5, 0.5, 0.75f},
    };
    for (const auto& c : cases) {
        AnimatedWaveWarp e;
        e.speed = c.speed;
        const float phase = settings_of<WaveWarpSettings>(EffectOp::resolve_at(e, c.t)).phase;
        EXPECT_NEAR(phase, c.expected, 1e-6) << c.speed << " at " << c.t;
        EXPECT_GE(phase, 0);
        // The upper limit includes 1, since a fraction just below it can round up to 1 as a float.
        EXPECT_LE(phase, 1);
    }
}

TEST(EffectOpResolve, TimeIsCarriedAndMadeFinite) {
    EXPECT_EQ(settings_of<ParticlesSettings>(EffectOp::resolve_at(AnimatedParticles{}, 2.5)).time, 2.5);
    EXPECT_EQ(settings_of<ParticlesSettings>(EffectOp::resolve_at(AnimatedParticles{}, kNaN)).time, 0);
    EXPECT_EQ(settings_of<TimecodeSettings>(EffectOp::resolve_at(AnimatedTimecode{}, -kInf)).time, 0);
}

TEST(EffectOpResolve, Curves) {
    using animation::AnimatedPointList;
    // The NaN point is dropped, and the single point left is too few for a curve, so the master
    // falls back to the identity.
    const std::vector<Vec2> one_point{{0.5, 0.5}, {kNaN, 1}};
    // Of two points at the same x the first is kept, and (1.5, -1) is clamped to (1, 0), which
    // leaves two points.
    const std::vector<Vec2> red{{0.5, 0.2}, {0.5, 0.9}, {1.5, -1}};
    const Curve identity{{0, 0}, {1, 1}};

    const auto& bare =
        settings_of<CurvesSettings>(EffectOp::resolve_at(AnimatedCurves{one_point, {}, {}, {}}, 0));
    EXPECT_EQ(bare.master, identity);
    EXPECT_FALSE(bare.red.has_value());
    EXPECT_FALSE(bare.green.has_value());
    EXPECT_FALSE(bare.blue.has_value());

    const auto& with_red = settings_of<CurvesSettings>(
        EffectOp::resolve_at(AnimatedCurves{{}, AnimatedPointList(red), std::nullopt, std::nullopt}, 0));
    EXPECT_EQ(with_red.master, identity);
    ASSERT_TRUE(with_red.red.has_value());
    EXPECT_EQ(*with_red.red, (Curve{{0.5f, 0.2f}, {1, 0}}));
    EXPECT_FALSE(with_red.green.has_value());
}

TEST(EffectOpResolve, Colors) {
    const Stored half_red{1, 0, 0, 0.5};

    AnimatedGlow glow;
    // White reads 1 before and after sRGB decoding, so the expected 0.5 shows the multiplication
    // by alpha alone. The colour is absent until use_color is set.
    glow.color = Stored{1, 1, 1, 0.5};
    EXPECT_FALSE(settings_of<GlowSettings>(EffectOp::resolve_at(glow, 0)).color.has_value());
    glow.use_color = true;
    EXPECT_EQ(settings_of<GlowSettings>(EffectOp::resolve_at(glow, 0)).color, (Rgba{0.5f, 0.5f, 0.5f, 0.5f}));

    AnimatedLensFlare flare;
    flare.color = half_red;
    // The result has no alpha channel, so the alpha of 0.5 survives only as the halved red.
    EXPECT_EQ(settings_of<LensFlareSettings>(EffectOp::resolve_at(flare, 0)).color, (Rgb{0.5f, 0, 0}));

    // Stored colours are clamped but not decoded, and their alpha is dropped.
    AnimatedChromaKey key;
    // Decoding would turn 0.5 into about 0.21, and multiplying by the alpha of 0 would turn the
    // whole key black.
    key.key = Stored{0.5, 2, kNaN, 0};
    EXPECT_EQ(settings_of<ChromaKeySettings>(EffectOp::resolve_at(key, 0)).key, (Rgb{0.5f, 1, 0}));

    const AnimatedToneMap3 tone_map{{Stored{0, 0, 0, 1}, Stored{0.5, 0.5, 0.5, 1}, Stored{1, 0.2, -1, 1}},
                                    3.0};
    const auto& resolved = settings_of<ToneMapSettings>(EffectOp::resolve_at(tone_map, 0));
    EXPECT_EQ(resolved.colors, (std::vector<Rgb>{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 0.2f, 0}}));
    EXPECT_EQ(resolved.amount, 1);
    // Both tone map forms share one settings type; the length of the list tells two colours from
    // three.
    EXPECT_EQ(settings_of<ToneMapSettings>(EffectOp::resolve_at(AnimatedToneMap2{}, 0)).colors.size(), 2u);

    AnimatedPaintFourCorners corners;
    // Alpha 0 must not darken this corner.
    corners.colors[3] = Stored{0.25, 0.5, 0.75, 0};
    const PaintFourCorners painted =
        std::get<PaintFourCorners>(settings_of<Paint>(EffectOp::resolve_at(corners, 0)).look);
    EXPECT_EQ(painted.colors[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(painted.colors[3], (Rgb{0.25f, 0.5f, 0.75f}));
}

TEST(EffectOpResolve, Points) {
    AnimatedBlurArea area;
    // Each component is treated on its own: the NaN x becomes 0 while y is held to 1e6. A size has
    // 0 as its lower bound, unlike a position, which may be negative.
    area.center = Vec2{kNaN, 2e6};
    area.size = Vec2{-5, 2e5};
    const auto& resolved = settings_of<BlurAreaSettings>(EffectOp::resolve_at(area, 0));
    EXPECT_EQ(resolved.center, (Point{0, 1e6f}));
    EXPECT_EQ(resolved.size, (Point{0, 100000}));
    EXPECT_EQ(resolved.block, 1);

    AnimatedCornerPin pin;
    // Infinity becomes 0 and not the bound of 1e6, whereas the finite -2e6 is held to -1e6.
    pin.corners = {Vec2{1, 2}, Vec2{3, 4}, Vec2{5, 6}, Vec2{-2e6, kInf}};
    EXPECT_EQ(settings_of<CornerPinSettings>(EffectOp::resolve_at(pin, 0)).corners,
              (std::array<Point, 4>{Point{1, 2}, Point{3, 4}, Point{5, 6}, Point{-1e6f, 0}}));
}

TEST(EffectOpResolve, PuppetPins) {
    AnimatedPuppet puppet;
    // Five pins more than are kept. The first 15 survive in order, so the last one is i = 14, with
    // its target y of 5e6 held to 1e6.
    for (int i = 0; i < 20; ++i) {
        puppet.pins.push_back({Vec2{double(i), 0}, animation::AnimatedPoint(Vec2{double(i), 5e6})});
    }
    // Binding a reference to a member of the returned temporary keeps the whole settings object
    // alive to the end of the scope.
    const auto& pins = settings_of<PuppetSettings>(EffectOp::resolve_at(puppet, 0)).pins;
    ASSERT_EQ(pins.size(), 15u);
    EXPECT_EQ(pins[14], (PuppetPin{14, 0, 14, 1e6f}));
}

TEST(EffectOpResolve, CopiedFields) {
    // A null table with its own holder count stands for a loaded table.
    const std::shared_ptr<const color_core::lut::CubeLut> table(
        static_cast<const color_core::lut::CubeLut*>(nullptr), [](const color_core::lut::CubeLut*) {});
    AnimatedLut lut;
    lut.id[0] = 7;
    lut.table = table;
    lut.amount = 1.5;
    lut.perceptual = true;
    const EffectOp op = EffectOp::resolve_at(lut, 0);
    // Read in place and not through settings_of, whose copy would hold the table too and raise the
    // count checked below to 4.
    const LutSettings& resolved = *op.get_if<LutSettings>();
    EXPECT_EQ(resolved.id, lut.id);
    EXPECT_EQ(resolved.amount, 1);
    EXPECT_TRUE(resolved.perceptual);
    EXPECT_EQ(table.use_count(), 3);  // the form, the resolved copy and this one

    // Only the id names the table.
    LutSettings other = resolved;
    other.table = nullptr;
    EXPECT_EQ(EffectOp(other), op);
    other.id[1] = 1;
    EXPECT_NE(EffectOp(other), op);

    const auto& noise = settings_of<NoiseSettings>(EffectOp::resolve_at(AnimatedNoise{0.5, true, 99}, 0));
    EXPECT_EQ(noise, (NoiseSettings{0.5f, true, 99}));
    // The first two numbers are held to their ranges, 2.0 down to 1 and 0.0 up to 1, while the 5
    // is copied as it is.
    const WipeBlocks blocks = std::get<WipeBlocks>(
        settings_of<Wipe>(EffectOp::resolve_at(AnimatedWipeBlocks{2.0, 0.0, 5}, 0)).shape);
    EXPECT_EQ(blocks, (WipeBlocks{1, 1, 5}));
}

}  // namespace
}  // namespace compositor::effects
