/*
 * Turns a clip's stored effects into compositor operations and masks for one local time.
 * build_effect_ops walks the list and looks each kind up in the catalogue; one_effect then picks
 * the conversion by id, reads the settings through a Reader and appends to the caller's lists.
 * Some settings are handed on as animated values, while those read with Reader::v are fixed at t,
 * so a result belongs to the t it was built for. Colour tables come from two process-wide caches,
 * each behind its own mutex, and are shared by pointer.
 */
#include "tavel_app/render/effect_ops/effect_ops.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "compositor/settings/param_animation.h"
#include "compositor/settings/param_value.h"
#include "hash/blake3.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"
#include "tavel_app/render/looks/color_look.h"

namespace tavel_app::render::effect_ops {

namespace {

namespace fx = compositor::effects;
using catalogue::EffectSpec;
using compositor::animation::AnimatedColor;
using compositor::animation::AnimatedPoint;
using compositor::animation::AnimatedPointList;
using compositor::animation::AnimatedScalar;
using compositor::animation::MaskMode;
using compositor::animation::MaskPath;
using compositor::animation::MaskVertex;
using compositor::animation::Rgba;
using compositor::animation::Vec2;
using document::time::Rational;
using LutPtr = std::shared_ptr<const color_core::lut::CubeLut>;

// Compared with > before an insert, so a cache of 32 still takes one more entry and a cache of 33
// is emptied first.
constexpr std::size_t kMaxCubeTables = 32;

// Maps a text's length and digest to its table; the text itself is not kept. A null table marks a
// text that did not parse. The mutex guards both the map and the counter.
struct CubeCache {
    std::mutex mutex;
    std::map<std::pair<std::size_t, hash::Digest>, LutPtr> tables;
    std::uint64_t parses = 0;
};

// A function-local static is built on first use, and the language makes that first use
// thread-safe.
CubeCache& cube_cache() {
    static CubeCache cache;
    return cache;
}

// Indexed directly by look number. Slot 0 stays empty because look_lut turns 0 away before it
// reaches the array.
struct LookCache {
    std::mutex mutex;
    std::array<LutPtr, 9> tables;
};

LookCache& look_cache() {
    static LookCache cache;
    return cache;
}

// Gives the fully saturated colour of a hue in degrees. The circle is cut into six sectors of 60
// degrees; in each, one channel is 1, one is 0, and f ramps the third up or down. Hue 30 gives x =
// 0.5, sector 0 and f = 0.5, so {1, 0.5, 0}.
std::array<double, 3> hue_colour(double h) {
    double hp = std::fmod(h, 360.0);
    // fmod keeps the sign of its first argument, so -30 stays -30 and has to become 330 before the
    // sectors are worked out.
    if (hp < 0) {
        hp += 360.0;
    }
    const double x = hp / 60.0;
    const double sector = std::floor(x);
    const double f = 1.0 - std::fabs(std::fmod(x, 2.0) - 1.0);
    switch (static_cast<int>(sector)) {
        case 0:
            return {1, f, 0};
        case 1:
            return {f, 1, 0};
        case 2:
            return {0, 1, f};
        case 3:
            return {0, f, 1};
        case 4:
            return {f, 0, 1};
        // Sector 5, and also 6: a tiny negative hue can round up to exactly 360, where f is 0 and
        // the result is red, as for hue 0.
        default:
            return {1, 0, f};
    }
}

// The alpha can be overridden despite the name: the sparkles effect passes 0 to get a fully
// transparent end colour.
Rgba opaque(const std::array<double, 3>& c, double alpha = 1.0) {
    return {c[0], c[1], c[2], alpha};
}

// Reads one effect's settings through its catalogue entry at one time.
struct Reader {
    // Both maps are held by reference, so a Reader must not outlive the effect and the catalogue
    // entry it was made from.
    const EffectSpec& spec;
    const document::ParamMap& params;
    Rational t;

    // Hands the setting on as an animated value with the conversion applied to it. It does not use
    // t, so the operation can still be resolved at another time.
    AnimatedScalar a(std::string_view name, const compositor::settings::Conversion& conversion) const {
        return compositor::settings::param_scalar_animation(spec.settings, params, name, conversion);
    }
    AnimatedScalar a(std::string_view name) const {
        return a(name, [](double v) { return v; });
    }
    AnimatedScalar fraction(std::string_view name) const {
        return a(name, [](double v) { return v / 100; });
    }
    // Angles have their own reader, which lets a keyed angle keep its full turns: a key of 1000
    // degrees on a twirl still reads 1000.
    AnimatedScalar d(std::string_view name) const {
        return compositor::settings::param_angle_animation(spec.settings, params, name);
    }
    // Reads a plain number at t, clamped to the described range. A name the entry does not
    // describe gives 0, so a misspelt name shows up as a zero and not as an error.
    double v(std::string_view name) const {
        const auto* p = catalogue::find_param(spec.settings, name);
        return p ? compositor::settings::param_value_clamped(params, *p, t) : 0.0;
    }
};

void push(std::vector<LayerEffect>& ops, fx::AnimatedEffect effect) {
    ops.push_back(LayerEffect{std::move(effect), 1});
}

// Builds a closed path of four vertices from the top, clockwise on a picture whose y grows
// downwards. The settings are percentages: x and y place the centre, and width and height are full
// extents, hence the halving. Everything is read with v, so the mask is fixed at t and a moving
// ellipse needs a new build for each time.
AnimatedMask ellipse_mask(const Reader& r, double w, double h, double shorter) {
    const double cx = r.v("x") / 100 * w;
    const double cy = r.v("y") / 100 * h;
    const double rx = r.v("width") / 100 * w / 2;
    const double ry = r.v("height") / 100 * h / 2;
    // Length of the curve handles as a share of the radius; with it four cubic curves come very
    // close to a true ellipse. The handles are offsets from their vertex, not positions in the
    // picture.
    constexpr double k = 0.55228474983079345;
    MaskPath path;
    path.closed = true;
    path.vertices = {
        MaskVertex{{cx, cy - ry}, {-k * rx, 0}, {k * rx, 0}},
        MaskVertex{{cx + rx, cy}, {0, -k * ry}, {0, k * ry}},
        MaskVertex{{cx, cy + ry}, {k * rx, 0}, {-k * rx, 0}},
        MaskVertex{{cx - rx, cy}, {0, k * ry}, {0, -k * ry}},
    };
    // The feather is a percentage of the shorter side, so it keeps its proportion when the picture
    // is resized. The invert setting is a number and counts as on from 0.5.
    return AnimatedMask{.path = std::move(path), .feather = shorter * r.v("softness") / 100, .opacity = 1.0,
                        .expansion = 0.0, .inverted = r.v("invert") >= 0.5, .mode = MaskMode::Add};
}

// Appends up to four operations in a fixed order: tone, vignette, colour correction, sharpen. Only
// the colour correction is added unconditionally. The others depend on values at t, so the number
// of operations can differ from one time to another when settings are keyed.
void color_basic(const Reader& r, double scale, std::vector<LayerEffect>& ops) {
    const bool toned = std::ranges::any_of(std::array{"highlights", "shadows", "whites", "blacks", "vibrance", "faded"},
                                           [&](const char* n) { return r.v(n) != 0; });
    if (toned) {
        push(ops, fx::AnimatedTone{r.fraction("highlights"), r.fraction("shadows"), r.fraction("whites"),
                                   r.fraction("blacks"), r.fraction("vibrance"), r.fraction("faded")});
    }
    if (r.v("vignette") > 0) {
        push(ops, fx::AnimatedVignette{r.fraction("vignette"), 1.0});
    }
    // Saturation is stored around 100 and the operation works around 0, so 100 becomes 0 and
    // leaves the colours as they are.
    push(ops, fx::AnimatedColorCorrect{.exposure = r.a("exposure"),
                                       .temperature = r.a("temperature"),
                                       .tint = r.a("tint"),
                                       .brightness = 0.0,
                                       .contrast = r.a("contrast"),
                                       .saturation = r.a("saturation", [](double v) { return v - 100; }),
                                       .hue = 0.0,
                                       .gamma = 1.0});
    // A sharpness of 20 gives the amount 0.4. The radius follows the render scale but stops at
    // 0.5: a scale of 0.25 would give 0.375 and is raised.
    if (r.v("sharpness") > 0) {
        push(ops, fx::AnimatedSharpen{r.a("sharpness", [](double v) { return v / 50; }), std::max(1.5 * scale, 0.5)});
    }
}

// The table must not be null, since its id is read here; callers test the pointer first.
void add_lut(const Reader& r, LutPtr table, std::vector<LayerEffect>& ops) {
    fx::AnimatedLut lut;
    // The id has to be taken before the next line moves the pointer away.
    lut.id = table->content_id();
    lut.table = std::move(table);
    lut.amount = r.fraction("amount");
    lut.perceptual = true;
    push(ops, std::move(lut));
}

// Translates one enabled effect. Percentages of position and size are turned into pixels of the w
// by h picture, and lengths stored in pixels are multiplied by s. An id without a branch falls
// through and adds nothing.
void one_effect(const document::Effect& effect, const EffectSpec& spec, Rational t, double w, double h,
                double s, std::vector<LayerEffect>& ops, std::vector<AnimatedMask>& masks) {
    const Reader r{spec, effect.params, t};
    const double ts = t.to_seconds();
    // When the height is NaN the width stands in as the shorter side.
    const double shorter = std::isnan(h) ? w : std::min(w, h);
    const Vec2 centre{w / 2, h / 2};
    // Turns two percentage settings into a fixed point in picture pixels, read at t.
    const auto at = [&](std::string_view x, std::string_view y) {
        return AnimatedPoint(Vec2{r.v(x) / 100 * w, r.v(y) / 100 * h});
    };
    // Keeps a scaled size from falling below one pixel: a size of 24 at scale 0.02 would be 0.48
    // and becomes 1.
    const auto scaled_at_least_1 = [&](std::string_view name) {
        return r.a(name, [s](double v) { return std::max(v * s, 1.0); });
    };
    const std::string_view id = spec.id;

    if (id == "blur.gaussian") {
        // The radius is a share of the width, which already reflects the render size, so s is not
        // applied as well. The default strength of 10 on 1920 pixels gives 0.1 * 0.03 * 1920 =
        // 5.76.
        push(ops, fx::AnimatedBlur{r.a("strength", [w](double v) { return v / 100 * 0.03 * w; })});
    } else if (id == "blur.motion") {
        // The direction is fixed at t, while the length stays animated.
        push(ops, fx::AnimatedDirectionalBlur{r.v("angle"), r.a("strength", [w](double v) { return v / 100 * 0.06 * w; })});
    } else if (id == "blur.area") {
        push(ops, fx::AnimatedBlurArea{at("x", "y"), AnimatedPoint(Vec2{r.v("width") / 100 * w, r.v("height") / 100 * h}),
                                       scaled_at_least_1("pixel")});
    } else if (id == "sharpen") {
        push(ops, fx::AnimatedSharpen{r.a("amount", [](double v) { return v / 60; }), std::max(1.5 * s, 0.5)});
    } else if (id == "black_white") {
        push(ops, fx::AnimatedBlackWhite{1.0});
    } else if (id == "sepia") {
        push(ops, fx::AnimatedSepia{r.fraction("strength")});
    } else if (id == "colorize") {
        push(ops, fx::AnimatedColorize{r.d("hue"), r.fraction("strength")});
    } else if (id == "brightness") {
        push(ops, fx::AnimatedColorCorrect{.exposure = 0.0, .temperature = 0.0, .tint = 0.0,
                                           .brightness = r.a("brightness"), .contrast = r.a("contrast"),
                                           .saturation = 0.0, .hue = 0.0, .gamma = 1.0});
    } else if (id == "invert") {
        push(ops, fx::AnimatedInvert{1.0});
    } else if (id == "posterize") {
        push(ops, fx::AnimatedPosterize{r.a("steps")});
    } else if (id == "mosaic") {
        push(ops, fx::AnimatedMosaic{scaled_at_least_1("size")});
    } else if (id == "glow") {
        fx::AnimatedGlow glow;
        glow.threshold = 0.6;
        glow.radius = r.a("radius", [s](double v) { return v * s; });
        glow.intensity = r.a("strength", [](double v) { return v / 100 * 2; });
        glow.use_color = false;
        push(ops, std::move(glow));
    } else if (id == "edges") {
        push(ops, fx::AnimatedFindEdges{r.a("strength")});
    } else if (id == "noise") {
        // The seed steps 30 times per second of local time, so the grain changes as the clip
        // plays: 2.51 s gives 75.3 and the seed 75. Clamping comes before the cast because
        // converting an out-of-range double to an integer is undefined; times before 0 give seed
        // 0. NaN passes through clamp, so it is caught separately.
        const double seed = std::clamp(ts * 30, 0.0, 4'294'967'295.0);
        push(ops, fx::AnimatedNoise{r.fraction("strength"), false,
                                    std::isnan(seed) ? 0u : static_cast<std::uint32_t>(seed)});
    } else if (id == "shadow") {
        push(ops, fx::AnimatedDropShadow{AnimatedColor(Rgba{0, 0, 0, 1}), r.fraction("opacity"), 135.0,
                                         r.a("distance", [s](double v) { return v * s; }),
                                         r.a("softness", [s](double v) { return v * s; })});
    } else if (id == "twirl") {
        push(ops, fx::AnimatedTwirl{r.d("angle"), r.a("radius", [shorter](double v) { return v / 100 * shorter; }),
                                    centre});
    } else if (id == "bulge") {
        push(ops, fx::AnimatedBulge{r.fraction("strength"),
                                    r.a("radius", [shorter](double v) { return v / 100 * shorter; }), centre});
    } else if (id == "mirror") {
        push(ops, fx::AnimatedMirror{centre, 0.0});
    } else if (id == "green_screen") {
        // The key colour is fixed at t, but tolerance and softness stay animated. A tolerance of
        // 30 becomes 30 / 90 * 0.6 = 0.2.
        push(ops, fx::AnimatedChromaKey{AnimatedColor(opaque(hue_colour(r.v("hue")))),
                                        r.a("tolerance", [](double v) { return v / 90 * 0.6; }),
                                        r.a("softness", [](double v) { return v / 60 * 0.4; }), 0.5});
    } else if (id == "luma_key") {
        // The softness is capped at 50 before the division, so the operation receives at most 0.5.
        push(ops, fx::AnimatedLumaKey{r.fraction("threshold"),
                                      r.a("softness", [](double v) { return std::min(v, 50.0) / 100; }), false});
    } else if (id == "mask_ellipse") {
        masks.push_back(ellipse_mask(r, w, h, shorter));
    } else if (id == "vignette") {
        push(ops, fx::AnimatedVignette{r.fraction("strength"), 1.0});
    } else if (id == "letterbox") {
        push(ops, fx::AnimatedLetterbox{r.fraction("height")});
    } else if (id == "blur.spin" || id == "blur.zoom") {
        // Both ids build the same operation; the last argument tells zoom from spin.
        push(ops, fx::AnimatedRadialBlur{r.fraction("strength"), at("x", "y"), id == "blur.zoom"});
    } else if (id == "denoise") {
        push(ops, fx::AnimatedDenoise{r.fraction("strength")});
    } else if (id == "photo_filter") {
        push(ops, fx::AnimatedPhotoFilter{AnimatedColor(opaque(hue_colour(r.v("hue")))), r.fraction("strength")});
    } else if (id == "duotone") {
        const auto dark = hue_colour(r.v("dark_hue"));
        const auto light = hue_colour(r.v("light_hue"));
        fx::AnimatedToneMap2 tone;
        // The dark colour is scaled to 30 percent, and the light one is moved 60 percent of the
        // way to white, so a channel at 0 becomes 0.6 and one at 1 stays 1.
        tone.colors = {AnimatedColor(Rgba{0.3 * dark[0], 0.3 * dark[1], 0.3 * dark[2], 1}),
                       AnimatedColor(Rgba{light[0] + (1 - light[0]) * 0.6, light[1] + (1 - light[1]) * 0.6,
                                          light[2] + (1 - light[2]) * 0.6, 1})};
        tone.amount = r.fraction("strength");
        push(ops, std::move(tone));
    } else if (id == "wave") {
        push(ops, fx::AnimatedWaveWarp{r.a("height", [shorter](double v) { return v / 100 * 0.05 * shorter; }),
                                       r.a("width", [shorter](double v) { return std::max(v / 100 * shorter, 1.0); }),
                                       r.d("angle"), r.v("speed")});
    } else if (id == "wobble") {
        // The evolution is worked out here from the time, so it is 0 at time 0 whatever the speed
        // is, and this operation must be rebuilt to move on.
        push(ops, fx::AnimatedTurbulence{
                      r.a("strength", [shorter](double v) { return v / 100 * 0.05 * shorter; }),
                      r.a("size", [shorter](double v) { return std::max(v / 100 * 0.5 * shorter, 1.0); }),
                      r.v("speed") * ts, 0});
    } else if (id == "tile") {
        push(ops, fx::AnimatedMotionTile{r.a("copies"), r.a("copies"), false});
    } else if (id == "offset") {
        // The shift runs from the chosen point to the centre: x = 10 on a width of 1000 gives 500
        // - 100 = 400, and 50 gives no shift.
        push(ops, fx::AnimatedOffset{AnimatedPoint(Vec2{w / 2 - r.v("x") / 100 * w, h / 2 - r.v("y") / 100 * h})});
    } else if (id == "lens_flare") {
        push(ops, fx::AnimatedLensFlare{at("x", "y"), r.fraction("brightness"), AnimatedColor(Rgba{1, 1, 1, 1})});
    } else if (id == "sparkles") {
        const auto c = hue_colour(r.v("hue"));
        fx::AnimatedParticles p;
        // Particles start halfway between the hue and white and end in the pure hue at zero alpha.
        p.color = AnimatedColor(Rgba{c[0] + (1 - c[0]) * 0.5, c[1] + (1 - c[1]) * 0.5, c[2] + (1 - c[2]) * 0.5, 1});
        p.end_color = AnimatedColor(opaque(c, 0));
        p.rate = r.a("rate");
        p.life = 1.5;
        p.producer = at("x", "y");
        p.velocity = 0.25 * shorter;
        p.spread = 360.0;
        p.direction = 0.0;
        p.gravity = 0.0;
        p.size = r.a("size", [s](double v) { return v * s; });
        p.seed = 0;
        push(ops, std::move(p));
    } else if (id == "choke") {
        push(ops, fx::AnimatedChoker{r.a("trim", [s](double v) { return v * s; })});
    } else if (id == "wipe.linear") {
        push(ops, fx::AnimatedWipeLinear{r.fraction("progress"), r.d("angle"),
                                         r.a("softness", [shorter](double v) { return v / 100 * shorter; })});
    } else if (id == "wipe.clock") {
        push(ops, fx::AnimatedWipeRadial{r.fraction("progress"), r.d("angle"), centre});
    } else if (id == "wipe.blocks") {
        push(ops, fx::AnimatedWipeBlocks{r.fraction("progress"),
                                         r.a("size", [shorter](double v) { return std::max(v / 100 * 0.25 * shorter, 1.0); }),
                                         0});
    } else if (id == "color.basic") {
        color_basic(r, s, ops);
    } else if (id == "color.look") {
        // round takes halves away from zero, so 0.4 selects no look and 0.5 selects look 1. Values
        // above 8 are cut to 8 before the cast to a byte.
        const double n = std::round(r.v("look"));
        if (n > 0) {
            if (auto table = look_lut(static_cast<std::uint8_t>(std::min(n, 8.0)))) {
                add_lut(r, std::move(table), ops);
            }
        }
    } else if (id == "color.curves") {
        // Curves are stored as text, so they bypass the Reader. An absent or unreadable curve
        // comes back as the straight line from 0,0 to 1,1.
        const auto curve = [&](std::string_view name) {
            std::vector<Vec2> points;
            for (const auto& p : catalogue::param_curve_points(effect.params, name)) {
                points.push_back(Vec2{p.x, p.y});
            }
            return AnimatedPointList(std::move(points));
        };
        // An absent channel curve is passed on as no curve at all, while the master curve is
        // always supplied.
        const auto optional_curve = [&](std::string_view name) -> std::optional<AnimatedPointList> {
            if (!effect.params.contains(name)) {
                return std::nullopt;
            }
            return curve(name);
        };
        push(ops, fx::AnimatedCurves{curve("master"), optional_curve("red"), optional_curve("green"),
                                     optional_curve("blue")});
    } else if (id == "color.lut") {
        // The text is taken from the setting's constant value; keys are not looked at. An absent
        // setting, a value that is not text or a text that does not parse adds no operation.
        const auto found = effect.params.find("cube");
        if (found == effect.params.end()) {
            return;
        }
        const auto* text = std::get_if<std::string>(&found->second.value.value);
        if (!text) {
            return;
        }
        if (auto table = cube_text_lut(*text)) {
            add_lut(r, std::move(table), ops);
        }
    }
    // "remove_bg" is made on the picture itself, so it adds no operation.
}

}  // namespace

// Appends to both lists without clearing them. Masks go into a list of their own, so where a mask
// stood among the operations is not recorded.
void build_effect_ops(std::span<const document::Shared<document::Effect>> effects, Rational t, double width,
                      double height, double scale, std::vector<LayerEffect>& ops, std::vector<AnimatedMask>& masks) {
    for (const auto& effect : effects) {
        if (!effect->enabled) {
            continue;
        }
        if (const EffectSpec* spec = catalogue::effect_spec(effect->kind)) {
            one_effect(*effect, *spec, t, width, height, scale, ops, masks);
        }
    }
}

LutPtr cube_text_lut(std::string_view text) {
    CubeCache& cache = cube_cache();
    // Held over the parse too, so that two threads never parse one text twice.
    std::lock_guard lock(cache.mutex);
    // Texts of equal length are told apart by the digest alone.
    const auto key = std::make_pair(text.size(), hash::blake3(text));
    if (const auto found = cache.tables.find(key); found != cache.tables.end()) {
        return found->second;
    }
    // Counts attempts, so a text that fails to parse is included; a cache hit is not.
    ++cache.parses;
    auto parsed = color_core::lut::parse_cube_lut(text);
    // Emptying the map drops only the cache's own references: a table that an operation still
    // holds lives on through its shared pointer. A text used again afterwards is parsed anew into
    // a different object.
    if (cache.tables.size() > kMaxCubeTables) {
        cache.tables.clear();
    }
    // A text that does not parse is remembered as such (an empty entry), so that every frame
    // using it does not parse it again under the lock.
    LutPtr table = parsed ? std::make_shared<const color_core::lut::CubeLut>(std::move(*parsed)) : nullptr;
    cache.tables.emplace(key, table);
    return table;
}

CubeCacheInfo cube_cache_info() {
    CubeCache& cache = cube_cache();
    std::lock_guard lock(cache.mutex);
    return {cache.tables.size(), cache.parses};
}

// The lock is held while the table is built, so threads asking for a look at the same time wait
// and then get the same pointer.
LutPtr look_lut(std::uint8_t look) {
    if (look < 1 || look > 8) {
        return nullptr;
    }
    LookCache& cache = look_cache();
    std::lock_guard lock(cache.mutex);
    if (cache.tables[look]) {
        return cache.tables[look];
    }
    constexpr int kSize = 17;
    std::string text = "LUT_3D_SIZE 17\n";
    // A row is three numbers of seven characters, two spaces and a line break, 24 in all, and the
    // first line takes 15, so the text should not need to grow while it is filled.
    text.reserve(kSize * kSize * kSize * 24 + 16);
    // Red has to change fastest, as the .cube format expects, so i, the red index, is the
    // innermost loop. Dividing by 16 spreads the 17 steps from 0 to 1 inclusive.
    for (int k = 0; k < kSize; ++k) {
        for (int j = 0; j < kSize; ++j) {
            for (int i = 0; i < kSize; ++i) {
                const looks::Rgb c = looks::apply_look_to_color(
                    static_cast<looks::ColorLook>(look),
                    {static_cast<float>(i) / 16.0f, static_cast<float>(j) / 16.0f, static_cast<float>(k) / 16.0f});
                fmt::format_to(std::back_inserter(text), "{:.5f} {:.5f} {:.5f}\n", c[0], c[1], c[2]);
            }
        }
    }
    auto parsed = color_core::lut::parse_cube_lut(std::string_view(text));
    // The slot stays empty after a failure, so a later call tries again, unlike the cube text
    // cache, which remembers failures.
    if (!parsed) {
        return nullptr;
    }
    cache.tables[look] = std::make_shared<const color_core::lut::CubeLut>(std::move(*parsed));
    return cache.tables[look];
}

}  // namespace tavel_app::render::effect_ops
