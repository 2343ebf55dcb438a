/*
 * Checks the JSON forms of times, setting values, settings and maps of settings. Inputs are
 * written with single quotes for readability and parsed by js, and text gives written JSON back in
 * the same style. The tests cover the object and array forms, the defaults of omitted fields, the
 * exact written text, and the error messages for input that does not fit.
 */
#include "document/param_json.h"

#include <gtest/gtest.h>

#include "document/json_test_util.h"
#include "document/time_json.h"

namespace document {
namespace {

using testing::js;
using testing::text;
using time::Rational;

TEST(ReadTimeField, StringsOnly) {
    // Spaces around the time and a trailing "s" are accepted, and the fraction is kept exact.
    json::Value half = js("' 1/2s '");
    EXPECT_EQ(*read_time_field(&half, "start"), Rational::make(1, 2));
    // A null pointer stands for a field that is not there, which gives a different error from a
    // field of the wrong type.
    EXPECT_EQ(read_time_field(nullptr, "start").error().message, "missing field \"start\"");
    json::Value number = js("1.5");
    EXPECT_EQ(read_time_field(&number, "start").error().message,
              "invalid type: float 1.5, expected a string");
    json::Value letters = js("'abc'");
    EXPECT_EQ(read_time_field(&letters, "start").error().message, "could not parse: \"abc\" is not a time");
}

TEST(ParamValueJson, KindFollowsTheJsonType) {
    struct Case {
        const char* json;
        ParamValue want;
    };
    // The type decides and not the content: the string '1' stays Text, although it looks like a
    // number.
    const Case cases[] = {
        {"true", ParamValue::boolean(true)},
        {"1", ParamValue::number(1.0)},
        {"-2.5", ParamValue::number(-2.5)},
        {"[1, 2]", ParamValue::point(1, 2)},
        {"[1, 2, 3, 4]", ParamValue::color({1, 2, 3, 4})},
        {"'1'", ParamValue::text("1")},
    };
    for (const Case& c : cases) {
        auto v = read_param_value(js(c.json));
        ASSERT_TRUE(v.has_value()) << c.json << ": " << v.error().message;
        EXPECT_EQ(*v, c.want) << c.json;
    }
    // Arrays of 0, 3 and 5 elements fail by length. [1, '2'] and [true, false] have a good length
    // but hold elements that are not numbers.
    for (const char* bad :
         {"null", "{}", "[1, 2, 3]", "[1, '2']", "[]", "[1, 2, 3, 4, 5]", "[true, false]"}) {
        EXPECT_FALSE(read_param_value(js(bad)).has_value()) << bad;
    }
}

TEST(ParamJson, ColourComponentsAreWrittenAsTheirDoubleValue) {
    // 0.1f and 0.6f have no exact float form, so the text shows the digits of the widened double.
    // 1.0f and 0.0f are exact.
    json::Value written = write_param_value(ParamValue::color({0.1f, 0.6f, 1.0f, 0.0f}));
    EXPECT_EQ(text(written), "[0.10000000149011612,0.6000000238418579,1.0,0.0]");
    auto back = read_param_value(json::parse(json::to_text(written)).value());
    ASSERT_TRUE(back.has_value());
    // Exact equality is right here: the written digits narrow to the very float they came from.
    EXPECT_EQ(std::get<ParamValue::Color>(back->value)[0], 0.1f);
}

TEST(ParamJson, DefaultsAndTheWrittenForm) {
    // An empty list and a missing one mean the same, so "keys" is gone from the written form. The
    // 5 comes out as 5.0 because a Number is held as a double.
    auto plain = read_param_json(js("{'value': 5, 'keys': []}"));
    ASSERT_TRUE(plain.has_value());
    EXPECT_TRUE(plain->keys.empty());
    EXPECT_EQ(text(write_param_json(*plain)), "{'value':5.0}");

    // The value comes after the keys here, and an unknown key follows it. Neither disturbs the
    // read, and writing puts the value first again.
    auto keyed = read_param_json(js("{'keys': [{'time': '1/2', 'value': 1}], 'value': 0, 'junk': 1}"));
    ASSERT_TRUE(keyed.has_value()) << keyed.error().message;
    ASSERT_EQ(keyed->keys.size(), 1u);
    const Keyframe& k = keyed->keys[0];
    EXPECT_EQ(k.interpolation, Interpolation::linear);
    EXPECT_EQ(k.ease_in, Ease{});
    EXPECT_EQ(k.ease_out, Ease{});
    // The interpolation and eases that the input left out are written in full.
    EXPECT_EQ(text(write_param_json(*keyed)),
              "{'value':0.0,'keys':[{'time':'1/2','value':1.0,'interpolation':'linear',"
              "'ease_in':{'influence':0.3333333333333333,'speed':1.0},"
              "'ease_out':{'influence':0.3333333333333333,'speed':1.0}}]}");
}

TEST(ParamJson, PositionalForms) {
    // Array and object forms mix at any level: the Param and its keyframe are arrays, ease_in is
    // an array and ease_out an object. An interpolation may be a bare name or an object with that
    // name as its key and null as its value.
    auto p =
        read_param_json(js("[[1, 2], [['0', 1, {'bezier': null}, [0.5, 0], {'influence': 1, 'speed': 2}]]]"));
    ASSERT_TRUE(p.has_value()) << p.error().message;
    EXPECT_EQ(p->value, ParamValue::point(1, 2));
    ASSERT_EQ(p->keys.size(), 1u);
    EXPECT_EQ(p->keys[0].interpolation, Interpolation::bezier);
    EXPECT_EQ(p->keys[0].ease_in, (Ease{0.5, 0.0}));
    EXPECT_EQ(p->keys[0].ease_out, (Ease{1.0, 2.0}));
    // An optional field may be missing from the end of an array, so [3] is a setting without keys.
    EXPECT_TRUE(read_param_json(js("[3]")).has_value());
}

TEST(ParamJson, Refusals) {
    struct Case {
        const char* json;
        const char* message_part;
    };
    // A null "keys" is refused, unlike an absent one. Arrays are strict about length where objects
    // skip unknown keys: an ease needs exactly 2 elements, a Param takes 1 or 2, and a sixth
    // element in a keyframe is too many.
    const Case cases[] = {
        {"{'keys': []}", "missing field \"value\""},
        {"{'value': 1, 'keys': null}", "expected a sequence"},
        {"{'value': 1, 'keys': [{'time': 1.5, 'value': 1}]}", "expected a string"},
        {"{'value': 1, 'keys': [{'value': 1}]}", "missing field \"time\""},
        {"{'value': 1, 'keys': [{'time': '1'}]}", "missing field \"value\""},
        {"{'value': 1, 'keys': [{'time': 'x', 'value': 1}]}", "\"x\" is not a time"},
        {"{'value': 1, 'keys': [{'time': '1', 'value': 1, 'interpolation': 'Linear'}]}",
         "unknown variant \"Linear\", expected one of \"hold\", \"linear\", \"bezier\""},
        {"{'value': 1, 'keys': [{'time': '1', 'value': 1, 'interpolation': {'hold': 1}}]}", "expected null"},
        {"{'value': 1, 'keys': [{'time': '1', 'value': 1, 'ease_in': {'influence': 1}}]}",
         "missing field \"speed\""},
        {"{'value': 1, 'keys': [{'time': '1', 'value': 1, 'ease_in': [1]}]}", "invalid length 1"},
        {"{'value': 1, 'keys': [{'time': '1', 'value': 1, 'ease_in': [1, 2, 3]}]}", "invalid length 3"},
        {"{'value': [1, 2, 3]}", "expected a setting value"},
        {"[1, [], 3]", "invalid length 3"},
        {"[]", "invalid length 0"},
        {"'x'", "expected Param"},
        {"{'value': 1, 'keys': [['1', 1, 'linear', [0, 1], [0, 1], 9]]}", "invalid length 6"},
    };
    for (const Case& c : cases) {
        auto p = read_param_json(js(c.json));
        ASSERT_FALSE(p.has_value()) << c.json;
        // Only a part of the message is looked for, so the text around it may change without
        // breaking the case.
        EXPECT_NE(p.error().message.find(c.message_part), std::string::npos)
            << c.json << " -> " << p.error().message;
    }
}

TEST(ParamJson, NonFiniteNumbersAreWrittenAsNullAndDoNotReadBack) {
    // JSON has no form for NaN, so null is written. Null is not a setting value, so reading the
    // text back fails as a whole and gives no replacement number.
    Param p = Param::constant(ParamValue::number(std::numeric_limits<double>::quiet_NaN()));
    json::Object written = write_param_json(p);
    EXPECT_EQ(text(written), "{'value':null}");
    EXPECT_FALSE(read_param_json(json::parse(json::to_text(written)).value()).has_value());
}

TEST(ParamMapJson, WrittenInNameOrder) {
    // Byte order puts upper case first, 'B' (0x42) before 'a' (0x61), whatever order the input
    // had.
    auto map = read_param_map(js("{'b': {'value': 1}, 'a': {'value': 'x'}, 'B': {'value': true}}"));
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(text(write_param_map(*map)), "{'B':{'value':true},'a':{'value':'x'},'b':{'value':1.0}}");
    // Unlike a Param, the map has no array form, so even an empty array is refused.
    EXPECT_FALSE(read_param_map(js("[]")).has_value());
}

}  // namespace
}  // namespace document
