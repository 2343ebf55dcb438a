/*
 * Checks the JSON writer from both ends: number and string texts against fixed tables, and whole
 * documents written once from a Value and once token by token. The expected texts are spelled out
 * in full, so a change of spacing, escaping or number notation shows up as a plain text
 * difference. sample() is the document shared by the value tests and the Writer test, which must
 * give the same bytes for it in both styles. Several tests also send text back through parse(),
 * which ties writer and reader to the same rules. Misuse of Writer is tested by letting a child
 * process die.
 */
#include "json/write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/parse.h"

namespace json {
namespace {

// write_double() appends, so a fresh string in each call keeps one case from running into the
// next.
std::string double_text(double d) {
    std::string out;
    write_double(d, out);
    return out;
}

std::string float_text(float f) {
    std::string out;
    write_float(f, out);
    return out;
}

TEST(WriteTest, ShortestDoubleText) {
    struct Case {
        double value;
        const char* text;
    };
    // The rows sit on the edges of the notation: 1e15 is still plain while 1e16 turns to exponent
    // form, and 0.00001 is plain while 1e-6 is not. 9007199254740993.0 is 2^53 + 1, which a double
    // cannot hold; the literal itself rounds to the even neighbour, hence the text ending in 992.
    // The two widened floats need 16 and 17 digits because their nearest double is not the nearest
    // double to 0.6 or 0.1.
    const Case cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {1.0, "1.0"},
        {100.0, "100.0"},
        {-6.0, "-6.0"},
        {0.5, "0.5"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {static_cast<double>(0.6f), "0.6000000238418579"},
        {static_cast<double>(0.1f), "0.10000000149011612"},
        {123456.789, "123456.789"},
        {1e15, "1000000000000000.0"},
        {9007199254740993.0, "9007199254740992.0"},
        {1e16, "1e16"},
        {1.5e17, "1.5e17"},
        {0.00001, "0.00001"},
        {0.000012, "0.000012"},
        {1e-6, "1e-6"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {-2.5e-10, "-2.5e-10"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    // Every row fails at the same source line, so the expected text is streamed to tell which row
    // it was.
    for (const auto& c : cases)
        EXPECT_EQ(double_text(c.value), c.text) << c.text;
}

TEST(WriteTest, ShortestFloatText) {
    // The same 0.6f that gives 0.6000000238418579 after widening to double must stay short here,
    // since only the 32-bit value has to be recovered.
    EXPECT_EQ(float_text(0.6f), "0.6");
    EXPECT_EQ(float_text(1.0f), "1.0");
    EXPECT_EQ(float_text(0.1f), "0.1");
    EXPECT_EQ(float_text(-0.0f), "-0.0");
    EXPECT_EQ(float_text(3.4028235e38f), "3.4028235e38");
    EXPECT_EQ(float_text(std::numeric_limits<float>::quiet_NaN()), "null");
    // The text reads back (as a 64-bit float) to the nearest 32-bit float it came from.
    for (float f : {0.6f, 0.1f, 1e-7f, 123.456f, 16777217.0f}) {
        // parse() yields a double, and narrowing that must land on f again. 16777217.0f is 2^24 +
        // 1 and is already rounded to 16777216 in the list, so the comparison is with the rounded
        // float, not with the literal.
        auto v = parse(float_text(f));
        ASSERT_TRUE(v);
        EXPECT_EQ(static_cast<float>(v->as_double()), f);
    }
}

TEST(WriteTest, IntegersAndStrings) {
    // The smallest int64 has no positive counterpart in its own type, so a writer that negates
    // first and prints the digits afterwards would overflow here.
    EXPECT_EQ(to_text(Value(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
    // This number is above the int64 range and comes out right only if the value stays unsigned
    // all the way to the text.
    EXPECT_EQ(to_text(Value(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
    struct Case {
        std::string value;
        const char* text;
    };
    // The row with \x00 passes its length of 4, because a string built from the bare literal would
    // end at the first byte and be empty. It also shows that 0x7f is not escaped, unlike 0x1f. The
    // slash stays bare, and the two-byte and four-byte UTF-8 sequences pass through unchanged.
    const Case cases[] = {
        {"", R"("")"},
        {"plain text without anything to escape", R"("plain text without anything to escape")"},
        {"q\"b\\s/", R"("q\"b\\s/")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
        {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
        {"long text with a line\nbreak in the middle of it",
         R"("long text with a line\nbreak in the middle of it")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_text(Value(c.value)), c.text);
        // Parses the expected text and not the writer's output, so reader and writer are each held
        // to the table on their own.
        auto back = parse(c.text);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->as_string(), c.value);
    }
}

// Members are written in the order of insertion, so the inserts must stay in step with the texts
// in CompactAndPretty and the calls in TokensMatchTheValueWriter. The empty object and the empty
// array are each followed by another member, which checks the comma after a container that has no
// lines of its own.
Value sample() {
    Object inner;
    inner.insert("size", 3);
    inner.insert("kind", "png");
    Object o;
    o.insert("format", "tavel");
    o.insert("version", 2);
    o.insert("parts", Object());
    o.insert("list", Array{1, -2.5, Value(), true});
    o.insert("empty", Array{});
    o.insert("chunk", inner);
    return Value(o);
}

TEST(WriteTest, CompactAndPretty) {
    EXPECT_EQ(to_text(sample()),
              R"({"format":"tavel","version":2,"parts":{},"list":[1,-2.5,null,true],"empty":[],)"
              R"("chunk":{"size":3,"kind":"png"}})");
    EXPECT_EQ(to_text(sample(), Style::Pretty),
              "{\n"
              "  \"format\": \"tavel\",\n"
              "  \"version\": 2,\n"
              "  \"parts\": {},\n"
              "  \"list\": [\n"
              "    1,\n"
              "    -2.5,\n"
              "    null,\n"
              "    true\n"
              "  ],\n"
              "  \"empty\": [],\n"
              "  \"chunk\": {\n"
              "    \"size\": 3,\n"
              "    \"kind\": \"png\"\n"
              "  }\n"
              "}");
    EXPECT_EQ(to_text(Value(Object()), Style::Pretty), "{}");
    EXPECT_EQ(to_text(Value(Array{}), Style::Pretty), "[]");
    EXPECT_EQ(to_text(Value(5), Style::Pretty), "5");
    // Only the inner array is empty: the outer one still breaks its lines and the inner one stays
    // [] at one level of indentation.
    EXPECT_EQ(to_text(Value(Array{Array{}}), Style::Pretty), "[\n  []\n]");
    // Both forms read back to the same value.
    for (Style s : {Style::Compact, Style::Pretty}) {
        auto back = parse(to_text(sample(), s));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, sample());
    }
    // Text already in out must survive, since write() appends.
    std::string out = "prefix:";
    write(Value(Array{1}), out);
    EXPECT_EQ(out, "prefix:[1]");
}

TEST(WriterTest, TokensMatchTheValueWriter) {
    for (Style style : {Style::Compact, Style::Pretty}) {
        std::string out;
        Writer w(out, style);
        w.begin_object();
        w.key("format");
        w.string("tavel");
        w.key("version");
        w.number(2);
        w.key("parts");
        w.begin_object();
        w.end_object();
        w.key("list");
        w.begin_array();
        // The enclosing object already has members at this point; the answer must come from the
        // new array alone.
        EXPECT_FALSE(w.has_elements());
        w.number(1);
        EXPECT_TRUE(w.has_elements());
        w.number(-2.5);
        w.null();
        w.boolean(true);
        w.end_array();
        w.key("empty");
        // A whole Value in the middle of the tokens must be indented from the writer's current
        // depth, not from zero. The empty array cannot show that, but the chunk object below can.
        w.value(Value(Array{}));
        w.key("chunk");
        Object inner;
        inner.insert("size", 3);
        inner.insert("kind", "png");
        w.value(Value(inner));
        w.end_object();
        EXPECT_TRUE(w.done());
        EXPECT_EQ(out, to_text(sample(), style));
    }
}

// Alternates objects and arrays several levels deep, so that the comma state of an outer level has
// to be intact again after each close.
TEST(WriterTest, KeyframeParamsInOneArray) {
    std::string out;
    Writer w(out);
    w.begin_array();
    for (int param = 0; param < 2; ++param) {
        w.begin_object();
        w.key("value");
        w.number(param == 0 ? 0.0 : 100.0);
        if (param == 1) {
            w.key("keys");
            w.begin_array();
            w.begin_object();
            w.key("time");
            w.string("1/2");
            w.key("value");
            // The key is already written, so a number that is not finite must still leave a value
            // behind: null.
            w.number(std::nan(""));
            w.key("color");
            w.begin_array();
            for (float c : {1.0f, 0.6f, 0.0f, 1.0f})
                w.number_float(c);
            w.end_array();
            w.key("ease_in");
            w.begin_object();
            w.key("influence");
            w.number(0.3333333333333333);
            w.key("speed");
            w.number(1.0);
            w.end_object();
            w.end_object();
            w.end_array();
        }
        w.end_object();
    }
    w.end_array();
    EXPECT_EQ(out,
              R"([{"value":0.0},{"value":100.0,"keys":[{"time":"1/2","value":null,"color":[1.0,0.6,0.0,1.0],)"
              R"("ease_in":{"influence":0.3333333333333333,"speed":1.0}}]}])");
}

// EXPECT_DEATH runs each block in a child process and looks for the given words in its error
// output, so out in this process stays empty and can be shared. The blocks cover a member value
// with no key, a key inside an array, and an end_object() while the innermost open container is an
// array.
TEST(WriterTest, MisuseStops) {
    std::string out;
    EXPECT_DEATH(
        {
            Writer w(out);
            w.begin_object();
            w.number(1);
        },
        "without its key");
    EXPECT_DEATH(
        {
            Writer w(out);
            w.begin_array();
            w.key("k");
        },
        "outside an object");
    EXPECT_DEATH(
        {
            Writer w(out);
            w.begin_array();
            w.end_object();
        },
        "not open");
}

}  // namespace
}  // namespace json
