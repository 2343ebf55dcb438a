/*
 * Checks that a caption style survives the trip into a sequence's kept keys and back, and that bad
 * input is clamped or replaced by defaults. The fixture puts the style entry between two
 * neighbours, so a test can see what a write does to the entries around it. The reading table
 * compares whole styles, so a setting that changes by mistake fails its case as well.
 */
#include "document/caption_style.h"

#include <gtest/gtest.h>

#include <string>

namespace document {
namespace {

// Takes any JSON value, not just a style object, so that "null" or a bare string can act as an
// entry that is no style.
Sequence with_style(std::string_view style_json) {
    Sequence s;
    s.extra.insert("before", 1);
    auto v = json::parse(style_json);
    EXPECT_TRUE(v) << style_json;
    s.extra.insert("caption_style", std::move(*v));
    s.extra.insert("after", 2);
    return s;
}

TEST(CaptionStyle, MissingEntryIsTheDefault) {
    Sequence s;
    CaptionStyle style = CaptionStyle::from_json(s);
    EXPECT_EQ(style.size, 4.8);
    EXPECT_TRUE(style.boxed);
    EXPECT_EQ(style.box_color, (CaptionStyle::Color{0.0f, 0.0f, 0.0f, 0.72f}));
    EXPECT_EQ(style.color, (CaptionStyle::Color{1.0f, 1.0f, 1.0f, 1.0f}));

    style.store(s);
    EXPECT_TRUE(s.extra.empty());

    // Storing the default removes the entry by swap: the last entry takes its place.
    Sequence stored = with_style(R"({"size": 5})");
    CaptionStyle{}.store(stored);
    ASSERT_EQ(stored.extra.size(), 2u);
    EXPECT_EQ(stored.extra.member(0).key, "before");
    EXPECT_EQ(stored.extra.member(1).key, "after");
}

TEST(CaptionStyle, StoresInKeyOrderAndReadsBack) {
    // The null entry is no style but holds the key's place: store() overwrites it there, so
    // caption_style is still member 1 below.
    Sequence s = with_style("null");
    CaptionStyle style;
    style.size = 5.0;
    style.store(s);
    const json::Value* entry = s.extra.find("caption_style");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(s.extra.member(1).key, "caption_style");
    // 0.72f widened to double prints as 0.7200000286102295, while 0.0 and 1.0 are exact in both
    // types.
    EXPECT_EQ(
        json::to_text(*entry),
        R"({"size":5.0,"boxed":true,"box_color":[0.0,0.0,0.0,0.7200000286102295],"color":[1.0,1.0,1.0,1.0]})");

    CaptionStyle back = CaptionStyle::from_json(s);
    EXPECT_EQ(back, style);
    json::Object before = s.extra;
    back.store(s);
    EXPECT_EQ(s.extra, before);
}

TEST(CaptionStyle, ReadsClampedOrFallsBackToTheDefault) {
    struct Case {
        const char* json;
        CaptionStyle want;
    };
    CaptionStyle unboxed;
    unboxed.boxed = false;
    CaptionStyle big;
    big.size = 12.0;
    CaptionStyle small;
    small.size = 2.0;
    CaptionStyle colours;
    colours.color = {1.0f, 0.0f, 0.5f, 1.0f};
    CaptionStyle huge;
    // -1e300 is wanted as 1.0, not 0.0: it does not fit a float, and clamp_color turns a value
    // that is not finite into 1.0 before it compares with 0.
    huge.box_color = {1.0f, 1.0f, 0.0f, 0.72f};
    CaptionStyle positional;
    positional.size = 6.0;
    positional.boxed = false;
    const Case cases[] = {
        {R"({"size": 20})", big},
        {R"({"size": 1})", small},
        {R"({"boxed": false})", unboxed},
        {R"({"boxed": false, "other": "x"})", unboxed},
        {R"({"color": [2, -1, 0.5, 1]})", colours},
        {R"({"box_color": [1e300, -1e300, 0, 0.72]})", huge},
        {R"([6, false])", positional},
        {R"([])", CaptionStyle{}},
        // A mistyped setting keeps its default alone; the others are read.
        {R"({"size": "big", "boxed": false})", unboxed},
        {R"([null, false])", unboxed},
        {R"({"color": [1, 1, 1]})", CaptionStyle{}},
        {R"({"boxed": null})", CaptionStyle{}},
        {R"([4.8, true, [0, 0, 0, 1], [1, 1, 1, 1], 5])", CaptionStyle{}},
        {R"("style")", CaptionStyle{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptionStyle::from_json(with_style(c.json)), c.want) << c.json;
}

}  // namespace
}  // namespace document
