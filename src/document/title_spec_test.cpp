/*
 * Tests reading, clamping, writing and merging of title settings. Most cases parse a small JSON
 * object, pass it through from_json and compare members with literal values; others build a spec
 * in code to reach states that JSON text cannot express. The order of written keys is checked as
 * well as their values, because merging relies on stored keys staying in place. No state is shared
 * between the tests.
 */
#include "document/title_spec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace document {
namespace {

// The text must hold a JSON object. The result is returned by value, so it outlives the parsed
// value it comes from.
json::Object parse_object(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v) << text;
    return v->as_object();
}

// Lists the keys in the object's own iteration order, which lets the tests below check order and
// presence in one comparison.
std::vector<std::string> keys_of(const json::Object& object) {
    std::vector<std::string> out;
    for (const auto& m : object)
        out.push_back(m.key);
    return out;
}

// Comparing whole specs also covers extra, which has to be empty here. The literal values after it
// pin the defaults themselves, since a changed default would alter both sides of the first
// comparison alike.
TEST(TitleSpec, EmptyObjectReadsAsTheDefault) {
    TitleSpec spec = TitleSpec::from_json({});
    EXPECT_EQ(spec, default_title_spec());
    EXPECT_EQ(spec.text, "");
    EXPECT_EQ(spec.font, "Helvetica Neue");
    EXPECT_EQ(spec.size, 96.0);
    EXPECT_TRUE(spec.bold);
    EXPECT_TRUE(spec.shadow);
    EXPECT_EQ(spec.x, 0.5);
    EXPECT_EQ(spec.y, 0.5);
    EXPECT_EQ(spec.enter, TitleMotion::fade);
    EXPECT_EQ(spec.exit, TitleMotion::fade);
    EXPECT_EQ(spec.motion_seconds, 0.5);
    EXPECT_EQ(spec.box_color[3], 0.6f);
}

// One refused setting costs only that setting: the title's text survives a load and a save.
TEST(TitleSpec, ARefusedSettingKeepsTheOthers) {
    // The bad size sits between two good settings, so the test shows that reading goes on after a
    // refusal.
    json::Object fields = parse_object(R"({"text": "Hello", "size": "big", "x": 0.25})");
    TitleSpec spec = TitleSpec::from_json(fields);
    EXPECT_EQ(spec.text, "Hello");
    EXPECT_EQ(spec.size, 96.0);
    EXPECT_EQ(spec.x, 0.25);

    // The merge writes the default 96 over the refused "big", so the stored object becomes
    // readable in full.
    spec.merge_into(fields);
    EXPECT_EQ(fields.find("text")->as_string(), "Hello");
    EXPECT_EQ(*fields.find("size"), json::Value(96.0));
    EXPECT_EQ(TitleSpec::from_json(fields).text, "Hello");

    // Each entry spoils one setting: a wrong type, a colour with three or five channels or with a
    // string among them, or a name in the wrong case or not in the table. The object forms fail
    // because they have a value other than null, no member, or two members.
    const char* refused[] = {
        R"({"text": "Hi", "size": null})",
        R"({"text": "Hi", "bold": 1})",
        R"({"text": "Hi", "color": [1, 0, 0]})",
        R"({"text": "Hi", "color": [1, 0, 0, 1, 1]})",
        R"({"text": "Hi", "color": [1, 0, "0", 1]})",
        R"({"text": "Hi", "align": "Right"})",
        R"({"text": "Hi", "align": "middle"})",
        R"({"text": "Hi", "align": {"right": 1}})",
        R"({"text": "Hi", "align": {}})",
        R"({"text": "Hi", "align": {"right": null, "left": null}})",
        R"({"text": "Hi", "enter": 3})",
        R"({"text": "Hi", "font": 12})",
    };
    // Equality of the whole spec also proves that the refused key did not land in extra.
    for (const char* text : refused) {
        TitleSpec s = TitleSpec::from_json(parse_object(text));
        TitleSpec want = default_title_spec();
        want.text = "Hi";
        EXPECT_EQ(s, want) << text;
    }
}

TEST(TitleSpec, NumbersArePulledIntoTheirRanges) {
    struct Case {
        const char* json;
        double TitleSpec::*member;
        double want;
    };
    // Includes values beyond a lower and an upper bound. 1e300 is huge but still finite, so it
    // gives the bound 1000 and not the default 96.
    const Case cases[] = {
        {R"({"size": 96})", &TitleSpec::size, 96.0},
        {R"({"size": 2000})", &TitleSpec::size, 1000.0},
        {R"({"size": 1})", &TitleSpec::size, 4.0},
        {R"({"size": -5})", &TitleSpec::size, 4.0},
        {R"({"size": 1e300})", &TitleSpec::size, 1000.0},
        {R"({"x": 3})", &TitleSpec::x, 2.0},
        {R"({"y": -7})", &TitleSpec::y, -1.0},
        {R"({"outline": 80})", &TitleSpec::outline, 50.0},
        {R"({"outline": -1})", &TitleSpec::outline, 0.0},
        {R"({"motion_seconds": 30})", &TitleSpec::motion_seconds, 10.0},
        {R"({"tracking": -900})", &TitleSpec::tracking, -500.0},
        {R"({"tracking": 2500})", &TitleSpec::tracking, 2000.0},
    };
    // The pointer to member lets one loop read a different field for each case.
    for (const auto& c : cases) {
        EXPECT_EQ(TitleSpec::from_json(parse_object(c.json)).*c.member, c.want) << c.json;
    }

    // Non-finite values (only from code) become the defaults, not the nearer bound.
    TitleSpec spec;
    spec.size = std::numeric_limits<double>::infinity();
    spec.tracking = std::nan("");
    spec.x = -std::numeric_limits<double>::infinity();
    spec.outline = std::nan("");
    spec.motion_seconds = std::numeric_limits<double>::infinity();
    // The outer two channels are non-finite and become 1, while 2 and -1 go to their nearest
    // bounds.
    spec.color = {std::nanf(""), 2.0f, -1.0f, std::numeric_limits<float>::infinity()};
    spec.clamp();
    EXPECT_EQ(spec.size, 96.0);
    EXPECT_EQ(spec.tracking, 0.0);
    EXPECT_EQ(spec.x, 0.5);
    EXPECT_EQ(spec.outline, 0.0);
    EXPECT_EQ(spec.motion_seconds, 0.5);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ(spec.color, (TitleSpec::Color{1.0f, 1.0f, 0.0f, 1.0f}));
}

TEST(TitleSpec, ColoursAndNames) {
    TitleSpec spec = TitleSpec::from_json(parse_object(
        R"({"color": [2, -1, 0.5, 1], "box_color": [0, 0, 0, 1e300], "align": "right", "enter": "typewriter",
            "exit": "none"})"));
    EXPECT_EQ(spec.color, (TitleSpec::Color{1.0f, 0.0f, 0.5f, 1.0f}));
    // 1e300 is infinite as a 32-bit float, which becomes 1.
    EXPECT_EQ(spec.box_color[3], 1.0f);
    EXPECT_EQ(spec.align, TitleAlign::right);
    EXPECT_EQ(spec.enter, TitleMotion::typewriter);
    EXPECT_EQ(spec.exit, TitleMotion::none);
    // A name may also come as an object with that name as its single key and null as its value.
    EXPECT_EQ(TitleSpec::from_json(parse_object(R"({"align": {"right": null}})")).align, TitleAlign::right);
    EXPECT_EQ(TitleSpec::from_json(parse_object(R"({"enter": {"from_left": null}})")).enter,
              TitleMotion::from_left);
}

// Uses a three-byte character, so 2000 of them take 6000 bytes and a limit counted in bytes would
// cut the text too early.
TEST(TitleSpec, TextsAreCutByCharacters) {
    std::string euro2000;
    for (int i = 0; i < 2000; ++i)
        euro2000 += "\xe2\x82\xac";
    json::Object fields;
    fields.insert("text", euro2000);
    EXPECT_EQ(TitleSpec::from_json(fields).text, euro2000);
    // Inserting an existing key replaces its value. The text now has 2001 characters, and the cut
    // must drop just the final x.
    fields.insert("text", euro2000 + "x");
    EXPECT_EQ(TitleSpec::from_json(fields).text, euro2000);

    struct Case {
        std::string font;
        std::string want;
    };
    // Blankness covers tabs and multi-byte space characters too. The 200 and 201 character names
    // test both sides of the limit, and the last case shows that outer spaces are not trimmed from
    // a usable name.
    const Case fonts[] = {
        {"", "Helvetica Neue"},
        {"   ", "Helvetica Neue"},
        {"\t\xe3\x80\x80\xc2\xa0", "Helvetica Neue"},
        {std::string(201, 'f'), "Helvetica Neue"},
        {std::string(200, 'f'), std::string(200, 'f')},
        {" Arial ", " Arial "},
    };
    for (const auto& c : fonts) {
        json::Object f;
        f.insert("font", c.font);
        EXPECT_EQ(TitleSpec::from_json(f).font, c.want) << c.font;
    }

    // Unlike the font, an overlong template is shortened: 70 characters become 64.
    json::Object t;
    t.insert("template", std::string(70, 't'));
    EXPECT_EQ(TitleSpec::from_json(t).template_, std::string(64, 't'));
}

// The default has no template, so 19 of the 20 known keys are written.
TEST(TitleSpec, WritesEveryKeyInOrderAndKeepsUnknownKeys) {
    json::Object written = default_title_spec().to_json();
    EXPECT_EQ(keys_of(written),
              (std::vector<std::string>{"text", "font", "size", "bold", "italic", "color", "align",
                                        "tracking", "x", "y", "shadow", "outline", "outline_color", "boxed",
                                        "box_color", "enter", "exit", "motion_seconds", "roll"}));
    const json::Array& box = written.find("box_color")->as_array();
    ASSERT_EQ(box.size(), 4u);
    // The channel is stored as a float, and this is 0.6f widened to double. Comparing with the
    // double 0.6 would fail.
    EXPECT_EQ(box[3].as_double(), 0.6000000238418579);
    EXPECT_TRUE(written.find("size")->is_double());
    EXPECT_EQ(written.find("align")->as_string(), "center");

    TitleSpec spec = TitleSpec::from_json(parse_object(R"({"glow": 3, "text": "A", "template": "credits"})"));
    json::Object out = spec.to_json();
    std::vector<std::string> keys = keys_of(out);
    // All 20 known keys, now with the template, plus "glow". The unknown key comes last although
    // it was first in the input.
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys[18], "template");
    EXPECT_EQ(keys[19], "roll");
    EXPECT_EQ(keys[20], "glow");
    EXPECT_EQ(*out.find("glow"), json::Value(3));
    // An unknown value keeps its number type; it is not turned into a double as the known numbers
    // are.
    EXPECT_TRUE(out.find("glow")->is_unsigned());
}

TEST(TitleSpec, MergeKeepsStoredOrderAndTemplate) {
    json::Object stored = parse_object(R"({"glow": 3, "size": 50, "template": "credits"})");
    TitleSpec spec = TitleSpec::from_json(stored);
    spec.template_.clear();
    spec.text = "New";
    spec.merge_into(stored);
    std::vector<std::string> keys = keys_of(stored);
    // The three stored keys keep their places and the 18 other known keys are appended, beginning
    // with "text".
    ASSERT_EQ(keys.size(), 21u);
    EXPECT_EQ(keys[0], "glow");
    EXPECT_EQ(keys[1], "size");
    EXPECT_EQ(keys[2], "template");
    EXPECT_EQ(keys[3], "text");
    // Clearing the template in the spec does not remove it from the stored object, because to_json
    // leaves out an empty one and the merge deletes nothing.
    EXPECT_EQ(stored.find("template")->as_string(), "credits");
    EXPECT_EQ(*stored.find("size"), json::Value(50.0));
    EXPECT_EQ(stored.find("text")->as_string(), "New");
}

// Writing does not clamp, so a spec changed in code shows its non-finite numbers as null until
// clamp is called.
TEST(TitleSpec, NonFiniteNumbersAreWrittenAsNull) {
    TitleSpec spec;
    spec.size = std::nan("");
    spec.color[0] = std::numeric_limits<float>::infinity();
    json::Object out = spec.to_json();
    EXPECT_TRUE(out.find("size")->is_null());
    EXPECT_TRUE(out.find("color")->as_array()[0].is_null());
    spec.clamp();
    EXPECT_EQ(spec.size, 96.0);
}

}  // namespace
}  // namespace document
