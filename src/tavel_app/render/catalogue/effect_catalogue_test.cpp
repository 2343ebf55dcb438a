/*
 * Checks the effect catalogue from the outside: the browsable list, lookup by id, the reading of
 * stored settings, defaults for new effects, and white space trimming. Most tests find an entry
 * with effect_spec, build a small settings map with one(), and compare what a reader returns with
 * a literal value. The tables of cases pin what happens to values that are out of range, of the
 * wrong type or unreadable. The tests share no state and can run in any order.
 */
#include "tavel_app/render/catalogue/effect_catalogue.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace tavel_app::render::catalogue {
namespace {

using document::Param;
using document::ParamMap;
using document::ParamValue;

// Builds a settings map that holds a single constant, without keys, so a case can be written in
// one line.
ParamMap one(std::string name, ParamValue value) {
    ParamMap map;
    map.emplace(std::move(name), Param::constant(std::move(value)));
    return map;
}

TEST(EffectCatalogue, ListsThirtyNineDistinctEntriesWithLabelledSettings) {
    const auto list = effect_catalogue();
    EXPECT_EQ(list.front().id, "blur.gaussian");
    EXPECT_EQ(list.back().id, "wipe.blocks");
    std::set<std::string_view> ids;
    for (const EffectSpec& e : list) {
        ids.insert(e.id);
        EXPECT_FALSE(e.name().empty()) << e.id;
        EXPECT_FALSE(e.description().empty()) << e.id;
        for (const ParamLabel& l : e.labels) {
            EXPECT_FALSE(l.label().empty()) << e.id;
        }
    }
    // Repeated ids collapse in the set, so two entries sharing an id would leave it smaller than
    // the list.
    EXPECT_EQ(ids.size(), kBrowsableEffects);
    // This entry is left out of the browsable list, yet effect_spec still finds it, as the lookup
    // test shows.
    EXPECT_FALSE(ids.contains("color.basic"));
    EXPECT_EQ(effect_spec("blur.gaussian")->name(), "Blur");
    EXPECT_EQ(effect_spec("blur.area")->labels[4].label(), "Pixel size");
    EXPECT_EQ(effect_spec("twirl")->labels[0].unit, "°");
    EXPECT_EQ(category_label(EffectCategory::CutOut), "Cut out a background");
}

TEST(EffectCatalogue, LooksUpByExactId) {
    ASSERT_NE(effect_spec("color.basic"), nullptr);
    EXPECT_EQ(effect_spec("color.basic")->settings.size(), 13u);
    EXPECT_NE(effect_spec("color.lut"), nullptr);
    // Lookup neither folds case nor trims: a capital letter or a trailing space is enough to miss.
    EXPECT_EQ(effect_spec("Blur.gaussian"), nullptr);
    EXPECT_EQ(effect_spec(""), nullptr);
    EXPECT_EQ(effect_spec("blur.gaussian "), nullptr);
}

TEST(EffectCatalogue, ReadsSettingsClampedToTheirRange) {
    const ParamSpec& strength = *find_param(effect_spec("blur.gaussian")->settings, "strength");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // With no stored value the default 10 is read. 250 is cut to 100 and -3 is raised to 0, a
    // boolean true counts as 1 and text as 0, while a NaN falls back to the default instead of
    // passing through the clamp.
    const struct {
        ParamMap settings;
        double expected;
    } cases[] = {
        {{}, 10},
        {one("strength", ParamValue::number(250)), 100},
        {one("strength", ParamValue::number(-3)), 0},
        {one("strength", ParamValue::boolean(true)), 1},
        {one("strength", ParamValue::text("x")), 0},
        {one("strength", ParamValue::number(nan)), 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compositor::settings::param_value_clamped(c.settings, strength, {}), c.expected);
    }
    const ParamSpec& angle = *find_param(effect_spec("twirl")->settings, "angle");
    EXPECT_EQ(compositor::settings::param_value_clamped(one("angle", ParamValue::number(1000)), angle, {}), 720);
}

TEST(EffectCatalogue, ReadsCurveTexts) {
    using P = std::vector<CurvePoint>;
    const P straight = {{0, 0}, {1, 1}};
    // Most of these texts end as the straight line: a lone point, points in falling order, points
    // that share or nearly share an x, infinite or NaN coordinates, and a value that is not text.
    // The one readable middle point, 0.25,0.18, is kept between the two ends.
    const struct {
        ParamValue value;
        P expected;
    } cases[] = {
        {ParamValue::text("0.5,0.5"), straight},
        {ParamValue::text("1,1;0,0"), straight},
        {ParamValue::text(" 0 , 0 ;1,2;x,1"), straight},
        {ParamValue::text("0,0;0.0000005,1;1,1"), straight},
        {ParamValue::text("0,0;0,1;1,1"), straight},
        {ParamValue::text("0,0;0.25,0.18;1,1"), P{{0, 0}, {0.25, 0.18}, {1, 1}}},
        {ParamValue::text("0,0;inf,1;1,nan;1,1"), straight},
        {ParamValue::number(3), straight},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(param_curve_points(one("master", c.value), "master"), c.expected);
    }
    EXPECT_EQ(param_curve_points({}, "master"), straight);

    // Forty points spaced about 0.026 apart in x, too far to count as near duplicates, so the 32
    // that come back show the upper limit on points.
    std::string forty;
    for (int i = 0; i < 40; ++i) {
        forty += std::to_string(i / 39.0) + ",0.5;";
    }
    EXPECT_EQ(param_curve_points(one("red", ParamValue::text(forty)), "red").size(), 32u);
}

TEST(EffectCatalogue, GivesDefaultsOfNewEffects) {
    const ParamMap basic = default_effect_params(effect_spec("color.basic")->settings);
    ASSERT_EQ(basic.size(), 13u);
    for (const auto& [name, param] : basic) {
        // Saturation is stored with 100 as its neutral value, unlike the other twelve settings,
        // whose neutral value is 0.
        EXPECT_EQ(param.value, ParamValue::number(name == "saturation" ? 100 : 0)) << name;
        EXPECT_TRUE(param.keys.empty());
    }
    EXPECT_TRUE(default_effect_params(effect_spec("mirror")->settings).empty());
}

TEST(EffectCatalogue, CollectsCutoutStrengthsOfEnabledEffects) {
    auto effect = [](bool enabled, ParamMap params) {
        document::Effect e;
        e.kind = "remove_bg";
        e.enabled = enabled;
        e.params = std::move(params);
        return document::Shared<document::Effect>(std::move(e));
    };
    document::Effect blur;
    blur.kind = "blur.gaussian";
    const std::vector<document::Shared<document::Effect>> effects = {
        effect(false, {}), effect(true, {}), document::Shared<document::Effect>(blur),
        effect(true, one("strength", ParamValue::number(250))), effect(true, one("strength", ParamValue::number(40)))};
    // The disabled effect and the blur are skipped. An absent strength gives 1, 250 is clamped to
    // 100 and gives 1, and 40 gives 0.4, in list order.
    EXPECT_EQ(cutout_strengths(effects, {}), (std::vector<float>{1.0f, 1.0f, 0.4f}));
    EXPECT_TRUE(cutout_strengths({}, {}).empty());
}

TEST(EffectCatalogue, TrimsUnicodeWhiteSpace) {
    EXPECT_EQ(trim_white_space("\u3000 a b\u00a0\n"), "a b");
    EXPECT_EQ(trim_white_space("   "), "");
    // A lone 0xff byte is not valid UTF-8; it has to survive while the space after it is removed.
    EXPECT_EQ(trim_white_space("\xff "), "\xff");
}

}  // namespace
}  // namespace tavel_app::render::catalogue
