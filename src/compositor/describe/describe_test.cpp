/*
 * Pins the exact bytes of the JSON descriptions and the cache keys hashed from them. The text_of
 * overloads run one writer into a TextSink and hand back the text, while example_plan supplies a
 * plan that tests change in one place to see what the change does to text or key. Comparisons are
 * byte for byte because the keys are hashes of this text, so a reordered member or a different
 * number format would change them too. One test also needs a shell, the b3sum tool and a writable
 * ZVP_TEST_OUTPUT directory.
 */
#include "compositor/describe/describe.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace compositor::describe {
namespace {

using model::FramePlan;
using model::LayerSource;
using model::PlanLayer;
using model::PlanSample;

std::string text_of(const FramePlan& plan) {
    TextSink sink;
    write_render_comp_json(plan, sink);
    return sink.text;
}

std::string text_of(const LayerSource& source) {
    TextSink sink;
    write_layer_source_json(source, sink);
    return sink.text;
}

std::string text_of(const effects::EffectOp& op) {
    TextSink sink;
    write_effect_json(op, sink);
    return sink.text;
}

// Builds a new plan on each call, so a test can alter its own copy without touching another's.
// Blend, matrix, opacity, masks and matte keep their defaults, which kExample therefore pins as
// well.
FramePlan example_plan() {
    FramePlan plan;
    plan.width = 1920;
    plan.height = 1080;
    PlanSample sample;
    sample.source = model::plan::Solid{1920, 1080, {1, 0, 0, 1}};
    sample.effects.push_back(effects::BlurSettings{2.5f});
    PlanLayer layer;
    layer.samples.push_back(std::move(sample));
    plan.layers.push_back(std::move(layer));
    return plan;
}

// Pixel sizes of the plan and of the solid are whole numbers here, while colours, matrix and
// opacity carry a ".0". An absent background or matte is written as null and an empty list as [],
// so members are not dropped for being empty.
constexpr const char* kExample =
    R"({"width":1920,"height":1080,"background":null,"layers":[{"blend":"normal","adjustment":false,"samples":[{"source":{"kind":"solid","width":1920,"height":1080,"color":[1.0,0.0,0.0,1.0]},"matrix":[1.0,0.0,0.0,1.0,0.0,0.0],"opacity":1.0,"masks":[],"effects":[{"kind":"blur","radius":2.5}]}],"matte":null}]})";

TEST(Describe, ExamplePlanByteForByteAndItsKeyIsB3sum) {
    const FramePlan plan = example_plan();
    EXPECT_EQ(text_of(plan), kExample);

    // The key checked against the b3sum tool over "comp", a zero byte and the text.
    const std::string path = std::string(ZVP_TEST_OUTPUT) + "/example-plan.bin";
    // An ofstream does not create directories, so the output directory has to exist before the
    // file is opened.
    std::system(("mkdir -p '" + std::string(ZVP_TEST_OUTPUT) + "'").c_str());
    {
        // The inner block closes the stream, and so flushes it, before b3sum opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write("comp", 4);
        // The separator is put as a single character because streaming a C string would stop at
        // its zero byte.
        out.put('\0');
        out << kExample;
    }
    FILE* pipe = popen(("b3sum --no-names '" + path + "' 2>/dev/null").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // A 32-byte digest prints as 64 hex digits; the 65th element stays zero and ends the string
    // built from it below.
    char hex[65] = {};
    const std::size_t got = std::fread(hex, 1, 64, pipe);
    // The pipe is closed before the assertion, which would otherwise return early and leave it
    // open. If b3sum cannot be run, nothing is read and the status is not zero, so the test fails
    // instead of being skipped.
    const int status = pclose(pipe);
    ASSERT_TRUE(got == 64 && status == 0) << "b3sum is needed for this check (Debian package b3sum)";
    EXPECT_EQ(hash::to_hex(plan_cache_key(plan)), std::string(hex));
}

TEST(Describe, EmptyPlansSignedZerosAndNonFiniteNumbers) {
    FramePlan empty;
    empty.width = 7;
    empty.height = 3;
    EXPECT_EQ(text_of(empty), R"({"width":7,"height":3,"background":null,"layers":[]})");

    FramePlan zero = example_plan(), minus = example_plan();
    // 0.0f and -0.0f compare equal as numbers, but the text keeps the sign, so the two plans get
    // different keys.
    std::get<model::plan::Solid>(minus.layers[0].samples[0].source).color[1] = -0.0f;
    EXPECT_NE(plan_cache_key(zero), plan_cache_key(minus));
    EXPECT_NE(text_of(minus).find("[1.0,-0.0,0.0,1.0]"), std::string::npos);

    std::vector<hash::Digest> keys;
    // NaN and both infinities are all written as null, so plans that differ only in which of them
    // they hold share one key.
    for (double v : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        FramePlan p = example_plan();
        p.layers[0].samples[0].matrix[4] = v;
        keys.push_back(plan_cache_key(p));
        EXPECT_NE(text_of(p).find("[1.0,0.0,0.0,1.0,null,0.0]"), std::string::npos);
    }
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_EQ(keys[1], keys[2]);
}

TEST(Describe, MasksTransitionsTextAndIds) {
    animation::Mask mask;
    // The first vertex has only zero tangents, one of them with a negative zero, and both are left
    // out of the text. In the second, NaN does not compare equal to zero, so in_tangent stays and
    // reads [0.0,null].
    mask.vertices = {{{1, 2}, {0, -0.0}, {}}, {{3, 4}, {0, std::nan("")}, {0.5, 0}}};
    mask.closed = true;
    mask.mode = animation::MaskMode::Subtract;
    mask.feather = 1.5f;
    mask.opacity = 1;
    FramePlan plan = example_plan();
    plan.layers[0].samples[0].masks = {mask};
    plan.layers[0].samples[0].effects.clear();
    // The matte's own layer is left at its defaults, yet it is written out in full inside the
    // matte, down to its own null matte.
    plan.layers[0].matte = std::make_unique<model::Matte>();
    plan.layers[0].matte->mode = frame::MatteMode::LumaInverted;
    EXPECT_NE(text_of(plan).find(
                  R"("masks":[{"path":{"closed":true,"vertices":[{"point":[1.0,2.0]},{"point":[3.0,4.0],"in_tangent":[0.0,null],"out_tangent":[0.5,0.0]}]},"mode":"subtract","inverted":false,"feather":1.5,"opacity":1.0,"expansion":0.0}],"effects":[]}],"matte":{"mode":"luma-inverted","layer":{"blend":"normal","adjustment":false,"samples":[],"matte":null}}})"),
              std::string::npos)
        << text_of(plan);

    // Wraps a transition between two empty plans. Only the second gets a width, so swapping from
    // and to would show in the text.
    const auto transition = [](model::CompositeTransition t) {
        model::plan::Transition s;
        s.transition = t;
        s.progress = 0.25f;
        s.from = std::make_unique<FramePlan>();
        s.to = std::make_unique<FramePlan>();
        s.to->width = 2;
        return text_of(LayerSource(std::move(s)));
    };
    using model::TransitionKind;
    // The last brace closes the transition source itself, whose opening brace is added in the loop
    // below.
    const std::string empty_plans = R"("progress":0.25,"from":{"width":0,"height":0,"background":null,"layers":[]},"to":{"width":2,"height":0,"background":null,"layers":[]}})";
    struct Case {
        model::CompositeTransition t;
        std::string head;
    };
    // The meaning of the four numbers depends on the kind: a wipe reads angle then feather, an
    // iris reads feather first, and a dip takes all four as r, g, b, a. A wipe's zero feather is
    // left out, negative zero included, but NaN is kept as null. The dip still writes its zero
    // blue.
    for (const Case& c : {
             Case{{TransitionKind::Wipe, {}, {90, 0, 0, 0}}, R"({"kind":"wipe","angle":90.0})"},
             Case{{TransitionKind::Wipe, {}, {90, -0.0, 0, 0}}, R"({"kind":"wipe","angle":90.0})"},
             Case{{TransitionKind::Wipe, {}, {90, std::nan(""), 0, 0}}, R"({"kind":"wipe","angle":90.0,"feather":null})"},
             Case{{TransitionKind::Iris, {}, {2, 0, 0, 0}}, R"({"kind":"iris","feather":2.0})"},
             Case{{TransitionKind::DipToColor, {}, {1, 0.5, 0, 1}}, R"({"kind":"dip-to-color","color":{"r":1.0,"g":0.5,"b":0.0,"a":1.0}})"},
             Case{{TransitionKind::Slide, model::TransitionDirection::Down, {}}, R"({"kind":"slide","direction":"down"})"},
             Case{{TransitionKind::Zoom, {}, {}}, R"({"kind":"zoom"})"},
         }) {
        EXPECT_EQ(transition(c.t), R"({"kind":"transition","transition":)" + c.head + "," + empty_plans);
    }

    model::plan::Text text;
    text.spec.text = "a\"b\\c\td\x01\x7f\xc3\xa9";
    text.spec.family = "Inter";
    text.spec.has_leading = true;
    // The leading is switched on but infinite, so its null comes from the rule for non-finite
    // numbers.
    text.spec.leading = INFINITY;
    text.spec.has_outline = true;
    text.spec.outline_width = 2;
    text.spec.align = 1;
    text.spec.visible_chars = 9;
    text.raster_scale = 2;
    EXPECT_EQ(text_of(LayerSource(std::move(text))),
              "{\"kind\":\"text\",\"text\":{\"text\":\"a\\\"b\\\\c\\td\\u0001\x7f\xc3\xa9\",\"family\":\"Inter\","
              "\"weight\":400,\"italic\":false,\"size\":0.0,\"tracking\":0.0,\"leading\":null,\"align\":\"center\","
              "\"box_width\":null,\"fill\":[0.0,0.0,0.0,0.0],\"outline\":[[0.0,0.0,0.0,0.0],2.0],\"background\":null,"
              "\"visible_chars\":9},\"scale\":2.0}");

    model::plan::Pixels pixels;
    pixels.id[1] = 7;
    pixels.id[31] = 255;
    pixels.width = 4;
    pixels.height = 2;
    // Spells out all 32 entries: 0 and 7, then 29 zeros for indices 2 to 30, then 255.
    std::string ids = "[0,7";
    for (int i = 2; i < 31; ++i) ids += ",0";
    ids += ",255]";
    EXPECT_EQ(text_of(LayerSource(pixels)), R"({"kind":"pixels","id":)" + ids + R"(,"width":4.0,"height":2.0})");
    // The pixels key leaves the declared size out; the plan key does not.
    model::plan::Pixels wider = pixels;
    wider.width = 8;
    EXPECT_EQ(pixels_cache_key(pixels.id), pixels_cache_key(wider.id));
    FramePlan a = example_plan(), b = example_plan();
    a.layers[0].samples[0].source = pixels;
    b.layers[0].samples[0].source = wider;
    EXPECT_NE(plan_cache_key(a), plan_cache_key(b));
    // Rebuilds the key by hand. Adding '\0' as a character appends a real zero byte, which a
    // string literal converted to std::string would lose.
    EXPECT_EQ(pixels_cache_key(pixels.id), hash::blake3(std::string("pixels") + '\0' + ids));
}

TEST(Describe, EffectsWriteTheirSettingsInOrder) {
    using namespace effects;
    struct Case {
        EffectOp op;
        const char* text;
    };
    // Paint and wipe effects carry a second tag, "look" or "wipe", ahead of the settings of the
    // chosen variant. Empty curves and an unset glow colour become null, and a puppet pin's four
    // numbers are split into two points, so 1, 2, 3, 4 gives [[1.0,2.0],[3.0,4.0]].
    const std::vector<Case> cases = {
        {BlurSettings{2.5f}, R"({"kind":"blur","radius":2.5})"},
        {Paint{PaintCheckers{16, {1, 1, 1}, {0, 0, 0}}},
         R"({"kind":"paint","look":"checkers","size":16.0,"a":[1.0,1.0,1.0],"b":[0.0,0.0,0.0]})"},
        {Paint{PaintNoise{2, 0.5f, 0, 3, 1, 9}},
         R"({"kind":"paint","look":"noise","size":2.0,"contrast":0.5,"brightness":0.0,"octaves":3,"evolution":1.0,"seed":9})"},
        {Wipe{WipeLinear{0.5f, 90, 0}}, R"({"kind":"wipe","wipe":"linear","completion":0.5,"angle":90.0,"feather":0.0})"},
        {TimingSettings{}, R"({"kind":"timing"})"},
        {CurvesSettings{{{0, 0}, {1, 1}}, {}, {}, {}},
         R"({"kind":"curves","master":[[0.0,0.0],[1.0,1.0]],"red":null,"green":null,"blue":null})"},
        {GlowSettings{0.5f, 3, 1, {}}, R"({"kind":"glow","threshold":0.5,"radius":3.0,"intensity":1.0,"color":null})"},
        {PuppetSettings{{{1, 2, 3, 4}}}, R"({"kind":"puppet","pins":[[[1.0,2.0],[3.0,4.0]]]})"},
        {TimecodeSettings{4, {1, 2}, {1, 1, 1, 1}, 30, 0.1},
         R"({"kind":"timecode","size":4.0,"position":[1.0,2.0],"color":[1.0,1.0,1.0,1.0],"fps":30.0,"time":0.1})"},
        {ToneMapSettings{{{0, 0, 0}, {1, 1, 1}}, 1},
         R"({"kind":"tone-map","colors":[[0.0,0.0,0.0],[1.0,1.0,1.0]],"amount":1.0})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_of(c.op), c.text);
    }
    // Two loaded tables under one id describe alike.
    LutSettings lut;
    lut.id[0] = 3;
    lut.amount = 1;
    const std::string lut_text = text_of(EffectOp(lut));
    // The compared prefix is exactly 25 characters long and ends inside the id, which avoids
    // spelling out its other zeros; the next check covers what follows the id.
    EXPECT_EQ(lut_text.substr(0, 25), R"({"kind":"lut","id":[3,0,0)");
    EXPECT_NE(lut_text.find(R"(,"amount":1.0,"perceptual":false})"), std::string::npos);
}

}  // namespace
}  // namespace compositor::describe
