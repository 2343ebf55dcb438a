/*
 * Pins how stored effects become compositor operations, from the defaults of the catalogue's
 * entries to rounding, clamping and caching. Most tests make effects with effect() and with(), run
 * them through build(), and compare the JSON text that describe() gives for each resolved
 * operation. Where pointers or animated values matter, the tests look inside the operation
 * instead. The cube cache is shared by the whole process, so its parse counts are compared with a
 * reading taken at the start of the test.
 */
#include "tavel_app/render/effect_ops/effect_ops.h"

#include <cmath>
#include <string>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "compositor/describe/describe.h"
#include "tavel_app/render/catalogue/effect_catalogue.h"

namespace tavel_app::render::effect_ops {
namespace {

using compositor::effects::EffectOp;
using document::Effect;
using document::Param;
using document::ParamMap;
using document::ParamValue;
using document::Shared;
using document::time::Rational;

Shared<Effect> effect(std::string kind, ParamMap params = {}, bool enabled = true) {
    Effect e;
    e.kind = std::move(kind);
    e.params = std::move(params);
    e.enabled = enabled;
    return Shared<Effect>(std::move(e));
}

// Stores constants only. Because emplace keeps the first entry, a name listed twice retains its
// first value.
ParamMap with(std::initializer_list<std::pair<std::string, ParamValue>> values) {
    ParamMap map;
    for (const auto& [name, value] : values) {
        map.emplace(name, Param::constant(value));
    }
    return map;
}

struct Built {
    std::vector<LayerEffect> ops;
    std::vector<AnimatedMask> masks;
};

// Starts from empty lists on each call, so the results hold only what these effects added. The
// defaults stand for time 0 and a 1920 by 1080 picture at full scale.
Built build(std::vector<Shared<Effect>> effects, Rational t = {}, double w = 1920, double h = 1080, double s = 1) {
    Built b;
    build_effect_ops(effects, t, w, h, s, b.ops, b.masks);
    return b;
}

// Resolves the operation at t seconds and writes it as JSON. This t is separate from the time
// given to build(), so a test at another time has to pass it to both.
std::string describe(const LayerEffect& op, double t = 0) {
    compositor::describe::TextSink sink;
    compositor::describe::write_effect_json(EffectOp::resolve_at(op.effect, t), sink);
    return sink.text;
}

// Gives the lambda in the look test one return type for both of its return statements.
struct LutPtrOrNull {
    std::shared_ptr<const color_core::lut::CubeLut> table;
};

TEST(EffectOps, DefaultsOfEveryEntry) {
    std::string all;
    // Built and resolved at one second rather than zero, so that settings which depend on time
    // show: the noise seed is 30 and the wobble evolution 1.
    for (const auto& spec : catalogue::effect_catalogue()) {
        const Built b = build({effect(std::string(spec.id), catalogue::default_effect_params(spec.settings))},
                              Rational::integer(1));
        std::string ops;
        for (const LayerEffect& op : b.ops) {
            ops += describe(op, 1);
        }
        // Each entry leaves a line even when it adds nothing, as remove_bg does. A mask is noted
        // only by the word, since its geometry has a test of its own.
        all += std::string(spec.id) + ": " + ops + (b.masks.empty() ? "" : "mask") + "\n";
    }
    // The text also fixes the order of the catalogue, so adding or moving an entry changes it.
    // Sizes follow from 1920 by 1080: the twirl radius of 432 is 40 percent of the shorter side,
    // 1080.
    EXPECT_EQ(all,
        R"(blur.gaussian: {"kind":"blur","radius":5.76})" "\n"

        R"(blur.motion: {"kind":"directional-blur","angle":0.0,"length":23.04})" "\n"

        R"(blur.area: {"kind":"blur-area","center":[960.0,432.0],"size":[384.0,270.0],"block":24.0})" "\n"

        R"(sharpen: {"kind":"sharpen","amount":1.0,"radius":1.5})" "\n"

        R"(black_white: {"kind":"black-white","amount":1.0})" "\n"

        R"(sepia: {"kind":"sepia","amount":0.8})" "\n"

        R"(colorize: {"kind":"colorize","hue":30.0,"amount":0.5})" "\n"

        R"(brightness: {"kind":"color-correct","exposure":0.0,"temperature":0.0,"tint":0.0,"brightness":0.0,"contrast":0.0,"saturation":0.0,"hue":0.0,"gamma":1.0})" "\n"

        R"(invert: {"kind":"invert","amount":1.0})" "\n"

        R"(posterize: {"kind":"posterize","levels":6.0})" "\n"

        R"(mosaic: {"kind":"mosaic","size":24.0})" "\n"

        R"(glow: {"kind":"glow","threshold":0.6,"radius":12.0,"intensity":0.8,"color":null})" "\n"

        R"(edges: {"kind":"find-edges","amount":5.0})" "\n"

        R"(noise: {"kind":"noise","amount":0.2,"color":false,"seed":30})" "\n"

        R"(shadow: {"kind":"drop-shadow","color":[0.0,0.0,0.0,1.0],"opacity":0.6,"direction":135.0,"distance":10.0,"softness":8.0})" "\n"

        R"(twirl: {"kind":"twirl","angle":180.0,"radius":432.0,"center":[960.0,540.0]})" "\n"

        R"(bulge: {"kind":"bulge","amount":0.5,"radius":432.0,"center":[960.0,540.0]})" "\n"

        R"(mirror: {"kind":"mirror","center":[960.0,540.0],"angle":0.0})" "\n"

        R"(green_screen: {"kind":"chroma-key","key":[0.0,1.0,0.0],"tolerance":0.2,"softness":0.08,"spill":0.5})" "\n"

        R"(remove_bg: )" "\n"
        R"(luma_key: {"kind":"luma-key","threshold":0.15,"softness":0.1,"invert":false})" "\n"

        R"(mask_ellipse: mask)" "\n"

        R"(vignette: {"kind":"vignette","amount":0.5,"size":1.0})" "\n"

        R"(letterbox: {"kind":"letterbox","height":0.12})" "\n"

        R"(blur.spin: {"kind":"radial-blur","amount":0.2,"center":[960.0,540.0],"zoom":false})" "\n"

        R"(blur.zoom: {"kind":"radial-blur","amount":0.3,"center":[960.0,540.0],"zoom":true})" "\n"

        R"(denoise: {"kind":"denoise","amount":0.5})" "\n"

        R"(photo_filter: {"kind":"photo-filter","color":[1.0,0.5,0.0],"density":0.3})" "\n"

        R"(duotone: {"kind":"tone-map","colors":[[0.0,0.05,0.3],[1.0,0.8666667,0.6]],"amount":1.0})" "\n"

        R"(wave: {"kind":"wave-warp","height":10.8,"width":324.0,"direction":0.0,"phase":0.0})" "\n"

        R"(wobble: {"kind":"turbulence","amount":10.8,"size":108.0,"evolution":1.0,"seed":0})" "\n"

        R"(tile: {"kind":"motion-tile","width":2.0,"height":2.0,"mirror":false})" "\n"

        R"(offset: {"kind":"offset","shift":[960.0,540.0]})" "\n"

        R"(lens_flare: {"kind":"lens-flare","center":[480.0,270.0],"brightness":1.0,"color":[1.0,1.0,1.0]})" "\n"

        R"(sparkles: {"kind":"particles","rate":40.0,"life":1.5,"producer":[960.0,648.0],"velocity":270.0,"spread":360.0,"direction":0.0,"gravity":0.0,"size":6.0,"color":[1.0,0.7388448,0.21404114,1.0],"end_color":[0.0,0.0,0.0,0.0],"seed":0,"time":1.0})" "\n"

        R"(choke: {"kind":"choker","amount":1.0})" "\n"

        R"(wipe.linear: {"kind":"wipe","wipe":"linear","completion":0.5,"angle":0.0,"feather":54.0})" "\n"

        R"(wipe.clock: {"kind":"wipe","wipe":"radial","completion":0.5,"start":0.0,"center":[960.0,540.0]})" "\n"

        R"(wipe.blocks: {"kind":"wipe","wipe":"blocks","completion":0.5,"block":27.0,"seed":0})" "\n"
    );
}

TEST(EffectOps, EdgeCasesOfTheConversions) {
    // The numbers can be checked by hand: 0.1 * 0.03 * 82 = 0.246 for the small blur, 2.51 * 30 =
    // 75.3 cut to seed 75, and 500 - 100 = 400 for the offset. Hue 390 is clamped to 360 and gives
    // red; wrapping it to 30 would give the orange of the next case. A strength stored as text
    // falls back to the default 10 here, although param_value_clamped reads text as 0.
    const struct {
        std::string kind;
        ParamMap params;
        Rational t;
        double width;
        double height;
        double scale;
        std::string expected;
    } cases[] = {
        {"blur.gaussian", {}, {}, 82, 46, 82.0 / 1920, R"({"kind":"blur","radius":0.246})"},
        {"noise", {}, Rational::make(251, 100), 100, 100, 1, R"({"kind":"noise","amount":0.2,"color":false,"seed":75})"},
        {"noise", {}, Rational::make(-1, 2), 100, 100, 1, R"({"kind":"noise","amount":0.2,"color":false,"seed":0})"},
        {"wobble", with({{"speed", ParamValue::number(5)}}), {}, 100, 100, 1,
         R"({"kind":"turbulence","amount":1.0,"size":10.0,"evolution":0.0,"seed":0})"},
        {"offset", with({{"x", ParamValue::number(10)}}), {}, 1000, 500, 1,
         R"({"kind":"offset","shift":[400.0,250.0]})"},
        {"green_screen", with({{"hue", ParamValue::number(390)}}), {}, 100, 100, 1,
         R"({"kind":"chroma-key","key":[1.0,0.0,0.0],"tolerance":0.2,"softness":0.08,"spill":0.5})"},
        {"green_screen", with({{"hue", ParamValue::number(30)}}), {}, 100, 100, 1,
         R"({"kind":"chroma-key","key":[1.0,0.5,0.0],"tolerance":0.2,"softness":0.08,"spill":0.5})"},
        {"blur.motion", with({{"angle", ParamValue::number(400)}}), {}, 100, 100, 1,
         R"({"kind":"directional-blur","angle":0.0,"length":1.2})"},
        {"color.basic", {}, {}, 100, 100, 1,
         R"({"kind":"color-correct","exposure":0.0,"temperature":0.0,"tint":0.0,"brightness":0.0,"contrast":0.0,"saturation":0.0,"hue":0.0,"gamma":1.0})"},
        {"color.look", with({{"look", ParamValue::number(0.4)}}), {}, 100, 100, 1, ""},
        {"remove_bg", {}, {}, 100, 100, 1, ""},
        {"blur.gaussian", with({{"strength", ParamValue::text("x")}}), {}, 100, 100, 1, R"({"kind":"blur","radius":0.3})"},
    };
    for (const auto& c : cases) {
        const Built b = build({effect(c.kind, c.params)}, c.t, c.width, c.height, c.scale);
        std::string text;
        for (const LayerEffect& op : b.ops) {
            // The operations are resolved at the same time they were built for, so animated and
            // fixed settings agree.
            text += describe(op, c.t.to_seconds());
        }
        EXPECT_EQ(text, c.expected) << c.kind;
        EXPECT_TRUE(b.masks.empty());
    }
    // A disabled effect and a kind the catalogue does not know are both passed over silently.
    EXPECT_TRUE(build({effect("blur.gaussian", {}, false), effect("unknown")}).ops.empty());
}

TEST(EffectOps, AnglesKeepTheirTurns) {
    Param keyed;
    // Two keys, from 0 to 1000 degrees over one second. The upper one lies beyond the 720 at which
    // a plain clamped read of this setting stops.
    keyed.keys = {{Rational{}, ParamValue::number(0)}, {Rational::integer(1), ParamValue::number(1000)}};
    ParamMap params;
    params.emplace("angle", keyed);
    const Built b = build({effect("twirl", params)});
    ASSERT_EQ(b.ops.size(), 1u);
    // Reads the animated form directly, because the JSON would show only one resolved value.
    const auto& twirl = std::get<compositor::effects::AnimatedTwirl>(b.ops[0].effect.form());
    EXPECT_DOUBLE_EQ(twirl.angle.value_at(1), 1000);
}

TEST(EffectOps, ColourBasicAddsItsOperationsInOrder) {
    // Joins the kind names in order, each followed by a space, so one comparison covers both the
    // number and the order of operations.
    const auto kinds = [](ParamMap params) {
        std::string names;
        for (const LayerEffect& op : build({effect("color.basic", std::move(params))}).ops) {
            names += std::string(EffectOp::resolve_at(op.effect, 0).kind_name()) + " ";
        }
        return names;
    };
    EXPECT_EQ(kinds({}), "color-correct ");
    // The settings map lists only what was changed; the tone comes first and the vignette second
    // whatever order the settings are given in.
    EXPECT_EQ(kinds(with({{"faded", ParamValue::number(10)}, {"vignette", ParamValue::number(5)}})),
              "tone vignette color-correct ");
    const Built sharp = build({effect("color.basic", with({{"sharpness", ParamValue::number(20)}}))});
    ASSERT_EQ(sharp.ops.size(), 2u);
    // 20 / 50 = 0.4, and the radius is 1.5 at full scale. The sharpen operation follows the colour
    // correction, hence index 1.
    EXPECT_EQ(describe(sharp.ops[1]), R"({"kind":"sharpen","amount":0.4,"radius":1.5})");
}

TEST(EffectOps, LooksRoundToTheirNumber) {
    const auto look = [](double n) {
        const Built b = build({effect("color.look", with({{"look", ParamValue::number(n)}}))});
        if (b.ops.empty()) {
            return LutPtrOrNull{};
        }
        return LutPtrOrNull{std::get<compositor::effects::AnimatedLut>(b.ops[0].effect.form()).table};
    };
    EXPECT_EQ(look(0.4).table, nullptr);
    // Comparing pointers, not contents, also shows that the table is built once and then shared.
    EXPECT_EQ(look(0.5).table, look_lut(1));
    // 12 ends as look 8 when it comes through an effect, while look_lut itself refuses numbers
    // outside 1 to 8.
    EXPECT_EQ(look(12).table, look_lut(8));
    EXPECT_NE(look_lut(1), look_lut(2));
    EXPECT_EQ(look_lut(0), nullptr);
    EXPECT_EQ(look_lut(9), nullptr);
}

TEST(EffectOps, CubeTextsAreParsedOnceAndKeyedByTheirDigest) {
    // The variant is padded to three digits, so variants 0 to 999 have the same length and the
    // digest has to tell them apart.
    const auto cube = [](int variant) {
        // Equal lengths, different tables.
        return fmt::format("LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 0.{:03}\n", variant);
    };
    const auto lut_of = [](const std::string& text) {
        const Built b = build({effect("color.lut", with({{"cube", ParamValue::text(text)}}))});
        return b.ops.empty() ? nullptr : std::get<compositor::effects::AnimatedLut>(b.ops[0].effect.form()).table;
    };
    const CubeCacheInfo before = cube_cache_info();
    const Built twice = build({effect("color.lut", with({{"cube", ParamValue::text(cube(1))}})),
                               effect("color.lut", with({{"cube", ParamValue::text(cube(1))}}))});
    ASSERT_EQ(twice.ops.size(), 2u);
    // Two effects with the same text in one build cost one parse.
    EXPECT_EQ(cube_cache_info().parses, before.parses + 1);
    const auto a = lut_of(cube(1));
    const auto b = lut_of(cube(2));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->content_id(), b->content_id());
    EXPECT_EQ(lut_of("not a cube"), nullptr);
    // A cube setting that holds a number is ignored before the cache is reached.
    EXPECT_TRUE(build({effect("color.lut", with({{"cube", ParamValue::number(1)}}))}).ops.empty());

    // Adds new texts until 33 entries are held; the size is read again before each step, so the
    // loop does not depend on how many entries were there at the start.
    for (int i = 3; cube_cache_info().tables <= 32; ++i) {
        lut_of(cube(i));
    }
    EXPECT_EQ(cube_cache_info().tables, 33u);
    // This has to be a text the cache does not hold, as a hit would return without emptying
    // anything. The 33 entries are dropped and only the new one remains.
    lut_of(cube(999));
    EXPECT_EQ(cube_cache_info().tables, 1u);
}

TEST(EffectOps, ACubeThatDoesNotParseIsReadOnce) {
    // One row short of a size-2 table.
    const std::string short_cube = "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0.5 1 1\n";
    const CubeCacheInfo before = cube_cache_info();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cube_text_lut(short_cube), nullptr);
        EXPECT_TRUE(build({effect("color.lut", with({{"cube", ParamValue::text(short_cube)}}))}).ops.empty());
    }
    // The loop asks for the text ten times, five directly and five through an effect. The first
    // request parses it and the other nine find the remembered failure.
    EXPECT_EQ(cube_cache_info().parses, before.parses + 1);
}

TEST(EffectOps, EllipseMasks) {
    // On a 200 by 100 picture the default ellipse is centred at (100, 50) with radii 50 and 25, so
    // its top is at (100, 25) and its right end at (150, 50).
    const Built b = build({effect("mask_ellipse", catalogue::default_effect_params(catalogue::effect_spec("mask_ellipse")->settings))},
                          {}, 200, 100);
    ASSERT_EQ(b.masks.size(), 1u);
    const auto path = b.masks[0].path.path_at(0);
    ASSERT_EQ(path.vertices.size(), 4u);
    EXPECT_EQ(path.vertices[0].point, (compositor::animation::Vec2{100, 25}));
    EXPECT_EQ(path.vertices[1].point, (compositor::animation::Vec2{150, 50}));
    EXPECT_DOUBLE_EQ(path.vertices[0].out_tangent.x, 0.55228474983079345 * 50);
    // The shorter side is 100 pixels, so a softness of 8 percent gives a feather of 8.
    EXPECT_DOUBLE_EQ(b.masks[0].feather.value_at(0), 8);
    EXPECT_FALSE(b.masks[0].inverted);
    // 0.5 is the lowest value that counts as inverted.
    EXPECT_TRUE(build({effect("mask_ellipse", with({{"invert", ParamValue::number(0.5)}}))}).masks[0].inverted);
}

}  // namespace
}  // namespace tavel_app::render::effect_ops
