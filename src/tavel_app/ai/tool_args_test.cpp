/*
 * Checks read_tool_args and the two size measures against literal JSON texts and generated values.
 * One test pins the exact refusal messages, one the accepted forms, and two the size limits at
 * their boundaries. Texts pass through js first, so the readers see parsed values just as they do
 * for a real call. The tests share no state and can run in any order.
 */
#include "tavel_app/ai/tool_args.h"

#include <gtest/gtest.h>

#include <functional>

#include "json/parse.h"
#include "json/write.h"

namespace tavel_app::ai {
namespace {

// Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
// returns a value. A text that fails to parse marks the test as failed and the run goes on with a
// default value.
json::Value js(std::string_view text) {
    auto v = json::parse(text);
    EXPECT_TRUE(v) << text;
    return v ? *v : json::Value();
}

// A reader's refusal message, or "" when it read.
template <class R>
std::string refusal(std::string_view args) {
    // The table below expects no empty message, so arguments that are wrongly accepted show up
    // there as a mismatch.
    auto r = read_tool_args<R>(js(args));
    return r ? "" : r.error().message;
}

TEST(ReadToolArgs, RefusalTexts) {
    // Each record needs its own instantiation of refusal, so a row holds a callable that hides the
    // record type. The read runs in the loop, not while the table is built.
    struct Case {
        std::function<std::string()> read;
        std::string message;
    };
    // Texts are compared whole, so any change of wording fails here. A missing required member is
    // named in the object form but reported as a length in the array form: `{}` gives "missing
    // field `at`", `[]` gives "invalid length 0". Integers outside the range are an invalid value,
    // as -1 for u64 or 2147483648 for i32. 18446744073709551616 is one past the u64 maximum, is
    // held as floating point and so is an invalid type, like 3.0 and 1e3, although both are whole
    // numbers.
    const Case cases[] = {
        {[] { return refusal<NoArgs>(R"({"x":1})"); }, "Invalid arguments: unknown field `x`, there are no fields"},
        {[] { return refusal<NoArgs>("[0]"); }, "Invalid arguments: invalid length 1, expected fewer elements in array"},
        {[] { return refusal<SplitArgs>("[5,7,1]"); },
         "Invalid arguments: invalid length 3, expected fewer elements in array"},
        {[] { return refusal<SplitArgs>("{}"); }, "Invalid arguments: missing field `at`"},
        {[] { return refusal<SplitArgs>("[]"); },
         "Invalid arguments: invalid length 0, expected struct SplitArgs with 2 elements"},
        {[] { return refusal<VolumeArgs>("[7]"); },
         "Invalid arguments: invalid length 1, expected struct VolumeArgs with 2 elements"},
        {[] { return refusal<CaptionsArgs>("[]"); },
         "Invalid arguments: invalid length 0, expected struct CaptionsArgs with 1 element"},
        {[] { return refusal<TrimArgs>(R"({"clip":1,"length":2})"); },
         "Invalid arguments: unknown field `length`, expected one of `clip`, `start`, `end`, `ripple`"},
        {[] { return refusal<CaptionsArgs>(R"({"text":""})"); },
         "Invalid arguments: unknown field `text`, expected `srt`"},
        {[] { return refusal<MarkerArgs>(R"({"Name":"a"})"); },
         "Invalid arguments: unknown field `Name`, expected `name` or `at`"},
        // The first problem in member order is the one reported.
        {[] { return refusal<MarkerArgs>(R"({"name":1,"zz":0})"); },
         "Invalid arguments: invalid type: integer `1`, expected a string"},
        {[] { return refusal<MarkerArgs>(R"({"zz":0,"name":1})"); },
         "Invalid arguments: unknown field `zz`, expected `name` or `at`"},
        {[] { return refusal<TrimArgs>(R"({"clip":3.0})"); },
         "Invalid arguments: invalid type: floating point `3.0`, expected u64"},
        {[] { return refusal<TrimArgs>(R"({"clip":1e3})"); },
         "Invalid arguments: invalid type: floating point `1000.0`, expected u64"},
        {[] { return refusal<TrimArgs>(R"({"clip":"7"})"); },
         "Invalid arguments: invalid type: string \"7\", expected u64"},
        {[] { return refusal<TrimArgs>(R"({"clip":-1})"); },
         "Invalid arguments: invalid value: integer `-1`, expected u64"},
        {[] { return refusal<TrimArgs>(R"({"clip":18446744073709551616})"); },
         "Invalid arguments: invalid type: floating point `1.8446744073709552e19`, expected u64"},
        {[] { return refusal<MoveArgs>(R"({"clip":1,"start":0,"tracks":2147483648})"); },
         "Invalid arguments: invalid value: integer `2147483648`, expected i32"},
        {[] { return refusal<TrimArgs>(R"({"clip":1,"ripple":null})"); },
         "Invalid arguments: invalid type: null, expected a boolean"},
        {[] { return refusal<ExportArgs>(R"({"captions":null})"); },
         "Invalid arguments: invalid type: null, expected a boolean"},
        {[] { return refusal<SplitArgs>(R"({"at":true})"); },
         "Invalid arguments: invalid type: boolean `true`, expected f64"},
        {[] { return refusal<SplitArgs>(R"({"at":"5"})"); },
         "Invalid arguments: invalid type: string \"5\", expected f64"},
        {[] { return refusal<DeleteArgs>(R"({"clips":[1,2.5]})"); },
         "Invalid arguments: invalid type: floating point `2.5`, expected u64"},
        {[] { return refusal<DeleteArgs>(R"({"clips":5})"); },
         "Invalid arguments: invalid type: integer `5`, expected a sequence"},
        {[] { return refusal<DeleteArgs>(R"({"clips":{}})"); },
         "Invalid arguments: invalid type: map, expected a sequence"},
        {[] { return refusal<TitleArgs>("1"); }, "Invalid arguments: invalid type: integer `1`, expected struct TitleArgs"},
        {[] { return refusal<TitleArgs>(R"("a\"b\\c")"); },
         "Invalid arguments: invalid type: string \"a\\\"b\\\\c\", expected struct TitleArgs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(), c.message);
}

TEST(ReadToolArgs, FormsThatRead) {
    // Neither record has a required member, so null, an empty object and an empty array all give
    // the defaults.
    for (auto text : {"null", "{}", "[]"}) {
        EXPECT_TRUE(read_tool_args<NoArgs>(js(text)));
        EXPECT_EQ(read_tool_args<ExportArgs>(js(text)), (ExportArgs{std::nullopt, false}));
    }
    // Positions follow the order of declaration: null leaves preset unset and true goes to
    // captions. Comparing the whole result with a record is also false when it holds an error, and
    // the parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(read_tool_args<ExportArgs>(js("[null,true]")), (ExportArgs{std::nullopt, true}));
    // A null clip reads the same as one left out, and the integer 5 is taken for a double.
    const SplitArgs split{5.0, std::nullopt};
    for (auto text : {R"({"at":5})", "[5]", R"({"at":5,"clip":null})"})
        EXPECT_EQ(read_tool_args<SplitArgs>(js(text)), split) << text;
    EXPECT_EQ(read_tool_args<VolumeArgs>(js("[7,-3]")), (VolumeArgs{7, -3.0}));
    // Object members may come in any order, and 0 is accepted as a clip number.
    EXPECT_EQ(read_tool_args<VolumeArgs>(js(R"({"db":6,"clip":0})")), (VolumeArgs{0, 6.0}));
    // The ends of the integer ranges must arrive exactly; a detour through double would round this
    // one up to 2^64.
    EXPECT_EQ(read_tool_args<TrimArgs>(js(R"({"clip":18446744073709551615})"))->clip, UINT64_MAX);
    EXPECT_EQ(read_tool_args<MoveArgs>(js(R"({"clip":1,"start":2,"tracks":-2147483648})"))->tracks, INT32_MIN);
    EXPECT_EQ(read_tool_args<DeleteArgs>(js(R"({"clips":[],"close_gap":null})")), (DeleteArgs{{}, std::nullopt}));
    // The outer array is the positional form and the inner one is the clips list. Duplicates and
    // order are kept: 3, 3, 1 stays as it is.
    EXPECT_EQ(read_tool_args<DeleteArgs>(js(R"([[3,3,1],false])")), (DeleteArgs{{3, 3, 1}, false}));
}

// Arguments whose compact JSON text has exactly the given length.
json::Value args_of_size(std::string_view key, std::size_t bytes) {
    json::Object o;
    o.insert(std::string(key), "");
    // Measures the text around an empty string, so that the filler can make up the rest. For
    // "name" that is `{"name":""}`, 11 bytes, which leaves 65525 letters for a total of 65536. The
    // letter a needs no escape and counts as one byte. bytes must not be below the overhead, or
    // the unsigned subtraction wraps.
    const std::size_t overhead = json::to_text(o).size();
    o.insert(std::string(key), std::string(bytes - overhead, 'a'));
    return o;
}

TEST(ReadToolArgs, SizeGuards) {
    auto at_limit = args_of_size("name", kArgsLimit);
    // Confirms the helper's length first, since the boundary checks below mean nothing if it is
    // off by a byte.
    ASSERT_EQ(compact_size(at_limit), kArgsLimit);
    EXPECT_TRUE(read_tool_args<MarkerArgs>(at_limit));
    auto over = read_tool_args<MarkerArgs>(args_of_size("name", kArgsLimit + 1));
    // Fatal, because error() may only be called on a result that holds no value.
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), (ToolError{ToolErrorCode::TooLarge, "The arguments are larger than 65536 bytes."}));
    // SubRip text gets room for its multi-byte characters.
    EXPECT_TRUE(read_tool_args<CaptionsArgs>(args_of_size("srt", kCaptionsArgsLimit)));
    auto srt_over = read_tool_args<CaptionsArgs>(args_of_size("srt", kCaptionsArgsLimit + 1));
    ASSERT_FALSE(srt_over);
    EXPECT_EQ(srt_over.error().message, "The arguments are larger than 245760 bytes.");
    // The guard comes first: an oversized value of a wrong form is still too large.
    EXPECT_EQ(read_tool_args<NoArgs>(args_of_size("x", kArgsLimit + 1)).error().code, ToolErrorCode::TooLarge);
}

TEST(ReadToolArgs, SizeWithinAgreesWithTheWrittenText) {
    const char* const cases[] = {
        "null", "false", "-9223372036854775808", "18446744073709551615", "-2.2250738585072014e-308", "1e-7",
        R"("\u0001\"\\\n")", R"({"name":"Here","at":12.5})", R"([[],{},[1,[2,[3]]],{"a":{"b":true}}])",
        R"({"clips":[1,2,3],"close_gap":null,"\u00e9":"\t"})",
    };
    for (const char* text : cases) {
        const json::Value value = js(text);
        // Measured from the value and not from the source text, as the writer may spell a number
        // or an escape differently.
        const std::size_t size = compact_size(value);
        // Testing the exact size and one byte less catches a count that is off by one either way:
        // `false` fits in 5 bytes but not in 4.
        EXPECT_TRUE(compact_size_within(value, size)) << text;
        EXPECT_FALSE(compact_size_within(value, size - 1)) << text;
    }
    // Deeper than the quick count goes.
    std::string deep = std::string(40, '[') + std::string(40, ']');
    // Forty opening and forty closing brackets make 80 bytes, the smallest limit that fits.
    EXPECT_TRUE(compact_size_within(js(deep), 80));
    EXPECT_FALSE(compact_size_within(js(deep), 79));
}

}  // namespace
}  // namespace tavel_app::ai
