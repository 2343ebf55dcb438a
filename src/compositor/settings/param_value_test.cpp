/*
 * Checks param_value_clamped on constants of several kinds and on keyframes read between their
 * times. Both tests use the same spec, a range of 0..100 with a default of 40, so that 40 marks a
 * fallback and 0 or 100 marks a limit.
 */
#include "compositor/settings/param_value.h"

#include <gtest/gtest.h>

#include <limits>

namespace compositor::settings {
namespace {

using document::Keyframe;
using document::Param;
using document::ParamMap;
using document::ParamValue;
using document::time::Rational;

TEST(ParamValueClamped, ReadsClampsAndFallsBack) {
    const ParamSpec spec{"strength", 0, 100, 40};
    struct Case {
        const char* what;
        ParamMap settings;
        double expected;
    };
    // Kinds that are not numbers count as 0 rather than as the default, so text gives 0 and not
    // 40. Infinity gives 40 and not the maximum of 100, which shows that it is caught before the
    // clamp.
    const Case cases[] = {
        {"missing gives the default", {}, 40},
        {"a number as stored", {{"strength", Param::constant(ParamValue::number(12.5))}}, 12.5},
        {"above the range", {{"strength", Param::constant(ParamValue::number(250))}}, 100},
        {"below the range", {{"strength", Param::constant(ParamValue::number(-3))}}, 0},
        {"true is 1", {{"strength", Param::constant(ParamValue::boolean(true))}}, 1},
        {"text counts as 0", {{"strength", Param::constant(ParamValue::text("x"))}}, 0},
        {"a point counts as 0", {{"strength", Param::constant(ParamValue::point(5, 5))}}, 0},
        {"NaN gives the default",
         {{"strength", Param::constant(ParamValue::number(std::numeric_limits<double>::quiet_NaN()))}}, 40},
        {"infinity gives the default",
         {{"strength", Param::constant(ParamValue::number(std::numeric_limits<double>::infinity()))}}, 40},
        {"another name is not read", {{"strength2", Param::constant(ParamValue::number(7))}}, 40},
    };
    for (const auto& c : cases) {
        // The settings are constants, so the default-constructed time has no effect on the result.
        EXPECT_EQ(param_value_clamped(c.settings, spec, Rational{}), c.expected) << c.what;
    }
}

// The clamp applies to the interpolated number, not to the keyframes. From 0 to 200 over 2
// seconds, 1 second gives 100 and half a second gives 50; limiting the end key to 100 first would
// give 50 and 25.
TEST(ParamValueClamped, ReadsKeyframesAtTheTime) {
    Param param = Param::constant(ParamValue::number(0));
    Keyframe start;
    start.value = ParamValue::number(0);
    Keyframe end;
    end.time = Rational::integer(2);
    end.value = ParamValue::number(200);
    param.set_key(start);
    param.set_key(end);
    const ParamMap settings{{"strength", param}};
    const ParamSpec spec{"strength", 0, 100, 40};
    EXPECT_DOUBLE_EQ(param_value_clamped(settings, spec, Rational::integer(1)), 100);
    EXPECT_DOUBLE_EQ(param_value_clamped(settings, spec, Rational::make(1, 2)), 50);
}

}  // namespace
}  // namespace compositor::settings
