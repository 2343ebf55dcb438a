/*
 * Checks the two small helpers that effects use: reading a stored setting through its description,
 * and summing the green changes along picture rows. The pictures are built by greens(), so each
 * expected sum can be worked out by hand from the listed values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tavel_app/render/effect_helpers/effect_params.h"
#include "tavel_app/render/effect_helpers/horizontal_detail.h"

namespace tavel_app::render::effect_helpers {
namespace {

using compositor::settings::ParamSpec;
using document::Param;
using document::ParamMap;
using document::ParamValue;

TEST(EffectParams, ReadsOnlyDescribedSettingsClamped) {
    // Each description gives a name, the lowest and highest value, and the default. "strength" is
    // stored as 140 and reads as 100; "angle" is not stored and reads as its default.
    const ParamSpec specs[] = {{"strength", 0, 100, 50}, {"angle", -180, 180, 0}};
    const ParamMap settings{{"strength", Param::constant(ParamValue::number(140))},
                            {"hidden", Param::constant(ParamValue::number(9))}};
    EffectParams params{specs, settings, document::time::Rational{}};
    EXPECT_EQ(params.get("strength"), 100);
    EXPECT_EQ(params.get("angle"), 0);
    EXPECT_EQ(params.get("hidden"), 0);
    EXPECT_EQ(params.get("Strength"), 0);
}

// Red and blue stay 0 and alpha stays 255, so only a read of the green byte can produce a sum.
std::vector<uint8_t> greens(std::initializer_list<uint8_t> values) {
    std::vector<uint8_t> bytes;
    for (uint8_t g : values) bytes.insert(bytes.end(), {0, g, 0, 255});
    return bytes;
}

TEST(HorizontalDetail, SumsNeighboursWithinRows) {
    EXPECT_EQ(horizontal_detail(3, greens({7, 7, 7, 7, 7, 7})), 0);
    EXPECT_EQ(horizontal_detail(2, greens({0, 255})), 255);
    EXPECT_EQ(horizontal_detail(1, greens({0, 255})), 0);  // one column: the only pair crosses rows
    // |0 - 10| + |20 - 50| = 40; the step from 10 to 20 lies between two rows and is left out.
    EXPECT_EQ(horizontal_detail(2, greens({0, 10, 20, 50})), 40);
    EXPECT_EQ(horizontal_detail(4, greens({9})), 0);
    // A trailing partial pixel is not read.
    auto bytes = greens({0, 100});
    bytes.push_back(200);
    EXPECT_EQ(horizontal_detail(2, bytes), 100);
}

}  // namespace
}  // namespace tavel_app::render::effect_helpers
