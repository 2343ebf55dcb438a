/*
 * Compares the written text with literal JSON, byte for byte, because callers hash that text. The
 * helpers build the input: key makes one Keyframe and written puts a list of Params through a
 * fresh writer. The cases cover each kind of value, non-finite numbers, an array that already has
 * elements, and the rule that equal Params give equal text.
 */
#include "document/keyframe_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace document {
namespace {

using time::Rational;

// write_keyframes_json appends an element and opens no array itself, so the array is made here.
// With two Params the result also shows the comma between elements.
std::string written(const std::vector<Param>& params) {
    std::string out;
    json::Writer w(out);
    w.begin_array();
    for (const Param& p : params)
        write_keyframes_json(w, p);
    w.end_array();
    return out;
}

// Leaves both eases at Keyframe's defaults, which the expected texts below spell out as influence
// 0.3333333333333333 and speed 1.0.
Keyframe key(Rational t, ParamValue v, Interpolation interpolation = Interpolation::linear) {
    Keyframe k;
    k.time = t;
    k.value = std::move(v);
    k.interpolation = interpolation;
    return k;
}

TEST(KeyframeJson, WritesByteForByte) {
    Param animated = Param::constant(ParamValue::number(100.0));
    animated.keys = {key(Rational::make(1, 2), ParamValue::number(100.0))};

    Param stepped = Param::constant(ParamValue::number(-6.0));
    Keyframe late = key(Rational::integer(10), ParamValue::number(0.5), Interpolation::bezier);
    // The two eases get different numbers, so writing one in the other's place would change the
    // text.
    late.ease_in = {0.25, -2.0};
    late.ease_out = {1.0, 0.0};
    // The first key holds a boolean although the setting holds a number: the writer goes by what
    // each ParamValue holds, not by the kind of its Param. The negative time shows that the sign
    // stays on the numerator.
    stepped.keys = {key(Rational::make(-1001, 30000), ParamValue::boolean(true), Interpolation::hold), late};

    const struct {
        std::vector<Param> params;
        std::string text;
    } cases[] = {
        {{Param::constant(ParamValue::number(0.0))}, R"([{"value":0.0}])"},
        {{animated},
         R"([{"value":100.0,"keys":[{"time":"1/2","value":100.0,"interpolation":"linear",)"
         R"("ease_in":{"influence":0.3333333333333333,"speed":1.0},)"
         R"("ease_out":{"influence":0.3333333333333333,"speed":1.0}}]}])"},
        {{stepped},
         R"([{"value":-6.0,"keys":[{"time":"-1001/30000","value":true,"interpolation":"hold",)"
         R"("ease_in":{"influence":0.3333333333333333,"speed":1.0},)"
         R"("ease_out":{"influence":0.3333333333333333,"speed":1.0}},)"
         R"({"time":"10","value":0.5,"interpolation":"bezier","ease_in":{"influence":0.25,"speed":-2.0},)"
         R"("ease_out":{"influence":1.0,"speed":0.0}}]}])"},
        {{Param::constant(ParamValue::color({1.0f, 1.0f, 1.0f, 1.0f}))}, R"([{"value":[1.0,1.0,1.0,1.0]}])"},
        {{Param::constant(ParamValue::color({0.6f, 0.0f, 0.1f, 0.33f}))},
         R"([{"value":[0.6,0.0,0.1,0.33]}])"},
        {{Param::constant(ParamValue::point(0.0, 0.0))}, R"([{"value":[0.0,0.0]}])"},
        {{Param::constant(ParamValue::point(0.1, -1920.5))}, R"([{"value":[0.1,-1920.5]}])"},
        {{Param::constant(ParamValue::text("a \"b\"\n"))}, R"([{"value":"a \"b\"\n"}])"},
        {{Param::constant(ParamValue::boolean(false))}, R"([{"value":false}])"},
        {{Param::constant(ParamValue::number(1e21))}, R"([{"value":1e21}])"},
        {{Param::constant(ParamValue::number(0.0)), Param::constant(ParamValue::number(1.0))},
         R"([{"value":0.0},{"value":1.0}])"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(written(c.params), c.text);
}

TEST(KeyframeJson, WritesNonFiniteNumbersAsNull) {
    Param p = Param::constant(ParamValue::number(NAN));
    // One non-finite number for each path to the writer: a double value, a float inside a colour
    // and an ease's speed. Only the affected number becomes null; the colour keeps its other three
    // parts.
    Keyframe k = key(Rational::integer(0), ParamValue::color({INFINITY, 0.0f, 0.0f, 1.0f}));
    k.ease_out.speed = -INFINITY;
    p.keys = {k};
    EXPECT_EQ(written({p}),
              R"([{"value":null,"keys":[{"time":"0","value":[null,0.0,0.0,1.0],)"
              R"("interpolation":"linear","ease_in":{"influence":0.3333333333333333,"speed":1.0},)"
              R"("ease_out":{"influence":0.3333333333333333,"speed":null}}]}])");
}

TEST(KeyframeJson, FollowsElementsWrittenBefore) {
    std::string out;
    json::Writer w(out);
    w.begin_array();
    // The unsigned overload writes 7 without a fraction, while the double after it becomes 2.0.
    // The string that follows shows that the array is still open for more elements after the
    // Param.
    w.number(uint64_t{7});
    write_keyframes_json(w, Param::constant(ParamValue::number(2.0)));
    w.string("x");
    w.end_array();
    EXPECT_EQ(out, R"([7,{"value":2.0},"x"])");
}

TEST(KeyframeJson, EqualParamsGiveEqualText) {
    // In doubles 0.1 + 0.2 is exactly the literal used for b, so both hold the same number reached
    // in two ways.
    Param a = Param::constant(ParamValue::number(0.1 + 0.2));
    // 2/4 must be written as 1/2, so the texts match only if the fraction is reduced before it is
    // written.
    a.keys = {key(Rational::make(2, 4), ParamValue::number(3.0))};
    Param b = Param::constant(ParamValue::number(0.30000000000000004));
    b.keys = {key(Rational::make(1, 2), ParamValue::number(3.0))};
    EXPECT_EQ(written({a}), written({b}));
    // The next double above 3.0 needs 3.0000000000000004 as its text; rounding to fewer digits
    // would make two different settings share one cache key.
    b.keys[0].value = ParamValue::number(std::nextafter(3.0, 4.0));
    EXPECT_NE(written({a}), written({b}));

    // Negative zero equals zero in every kind of number a setting holds.
    Param zero = Param::constant(ParamValue::point(0.0, 0.0));
    zero.keys = {key(Rational::integer(1), ParamValue::color({0.0f, 1.0f, 0.0f, 1.0f}))};
    zero.keys[0].ease_out.speed = 0.0;
    Param negative = Param::constant(ParamValue::point(-0.0, -0.0));
    negative.keys = {key(Rational::integer(1), ParamValue::color({-0.0f, 1.0f, -0.0f, 1.0f}))};
    negative.keys[0].ease_out.speed = -0.0;
    // Stops the test here if the two are not equal, since the comparison of their texts would then
    // prove nothing about equal settings.
    ASSERT_EQ(zero, negative);
    EXPECT_EQ(written({zero}), written({negative}));
    EXPECT_EQ(written({Param::constant(ParamValue::number(-0.0))}), R"([{"value":0.0}])");
}

}  // namespace
}  // namespace document
