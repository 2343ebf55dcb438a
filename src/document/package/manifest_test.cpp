/*
 * Checks the JSON form of a manifest in both directions, with no archive around it. The tests
 * spell JSON with single quotes: input is turned to double quotes before it is read, and written
 * text is turned back before it is compared. Several tests read a text and compare what is written
 * from the result, which shows key order, defaults and kept keys at once. Refusals are matched by
 * how the error text starts and by the position it carries.
 */
#include "document/package/manifest.h"

#include <gtest/gtest.h>

#include <string>

#include "document/package/test_support.h"

namespace document::package {
namespace {

using testing::js;

// Single quotes for double ones, both ways.
std::string dq(std::string_view text) {
    // Each apostrophe is replaced, so a test text cannot hold one as data.
    std::string t(text);
    for (char& c : t) {
        if (c == '\'')
            c = '"';
    }
    return t;
}

// read_manifest_json takes one value at the reader's position, so finish() has to judge the rest
// of the text. Its error is turned into text as well, which gives the tests a single error type
// for both steps.
std::expected<PackageManifest, std::string> read(std::string_view text) {
    const std::string t = dq(text);
    json::Reader reader(t);
    auto manifest = read_manifest_json(reader);
    if (manifest) {
        if (auto end = reader.finish(); !end)
            return std::unexpected(json::to_string(end.error()));
    }
    return manifest;
}

// The swap does not tell delimiters from quotes inside a value, so it suits only manifests whose
// strings hold neither kind.
std::string compact(const PackageManifest& m) {
    std::string t = manifest_json_text(m, json::Style::Compact);
    for (char& c : t) {
        if (c == '"')
            c = '\'';
    }
    return t;
}

// Kept without braces so that a test can append more fields after a comma. Its length, 90
// characters, enters the column expected in ThumbnailNullIsNoneButCountsAsMet.
constexpr std::string_view kHead =
    "'format':'tavel','version':2,'min_reader':2,'app_version':'1.2.1','created':1,'modified':2";

// The input has its keys in reverse and leaves out both maps. Writing restores the fixed order and
// gives the empty maps as {}, while an unset thumbnail leaves no key at all.
TEST(Manifest, MinimalReadsWithDefaultsAndWritesEveryKeyInOrder) {
    auto m =
        read("{'modified':2,'created':1,'app_version':'1.2.1','min_reader':2,'version':2,'format':'tavel'}");
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_TRUE(m->parts.empty());
    EXPECT_TRUE(m->chunks.empty());
    EXPECT_FALSE(m->thumbnail.has_value());
    EXPECT_EQ(compact(*m), "{" + std::string(kHead) + ",'parts':{},'chunks':{}}");
}

// "kind" is a known field of a chunk but not of a part, so in part "b" it must land in the extras.
// Known fields are written first whatever their place in the input: "note" came before "size" in
// part "a" and follows it in the output.
TEST(Manifest, FullRecordKeepsUnknownKeysInPlaceAndSortsTheMaps) {
    const std::string in = "{" + std::string(kHead) +
                           ",'z':[1,2],'parts':{'b':{'size':3,'kind':'x'},'a':{'note':1,'size':4}},"
                           "'thumbnail':'thumbnail.png','chunks':{'ff':{'size':9,'kind':'png','at':0},"
                           "'0a':{'kind':'woff2','size':1}},'y':true,'z':{'later':1}}";
    auto m = read(in);
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_EQ(m->parts.at("b").size, 3u);
    EXPECT_EQ(m->parts.at("b").extra.size(), 1u);
    // An unknown key met twice keeps its first place and its last value.
    EXPECT_EQ(compact(*m),
              "{" + std::string(kHead) +
                  ",'parts':{'a':{'size':4,'note':1},'b':{'size':3,'kind':'x'}},"
                  "'chunks':{'0a':{'kind':'woff2','size':1},'ff':{'kind':'png','size':9,'at':0}},"
                  "'thumbnail':'thumbnail.png','z':{'later':1},'y':true}");
    // The written text must read back to an equal manifest; the comparison includes the extras at
    // both levels.
    auto again = read(compact(*m));
    ASSERT_TRUE(again.has_value()) << again.error();
    EXPECT_EQ(*again, *m);
}

// An empty map stays on one line, an array gets a line for each element, and the text ends without
// a newline.
TEST(Manifest, PrettyLayout) {
    PackageManifest m;
    m.format = "tavel";
    m.version = 2;
    m.min_reader = 2;
    m.app_version = "1.2.1";
    m.created = -5;
    m.modified = 7;
    m.parts["p"].size = 3;
    m.extra.insert("x", json::Value(json::Array{1, 2}));
    EXPECT_EQ(manifest_json_text(m, json::Style::Pretty),
              "{\n  \"format\": \"tavel\",\n  \"version\": 2,\n  \"min_reader\": 2,\n  \"app_version\": "
              "\"1.2.1\",\n"
              "  \"created\": -5,\n  \"modified\": 7,\n  \"parts\": {\n    \"p\": {\n      \"size\": 3\n    "
              "}\n  },\n"
              "  \"chunks\": {},\n  \"x\": [\n    1,\n    2\n  ]\n}");
}

// A null leaves the optional empty, yet a second "thumbnail" is still a duplicate, so the reader
// cannot detect repeats by looking at the optional. Column 121 follows from the lengths: 91
// characters of brace and head, 17 for the first field, a comma, and 11 for the quoted key make
// 120, so the error points just past the second key.
TEST(Manifest, ThumbnailNullIsNoneButCountsAsMet) {
    auto m = read("{" + std::string(kHead) + ",'thumbnail':null}");
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_FALSE(m->thumbnail.has_value());
    auto twice = read("{" + std::string(kHead) + ",'thumbnail':null,'thumbnail':'t.png'}");
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(twice.error(), "duplicate field \"thumbnail\" at line 1 column 121");
}

TEST(Manifest, Refusals) {
    const std::string head(kHead);
    struct Case {
        std::string text;
        std::string starts;
    };
    // A bad value or a repeated field is reported when it is met, ahead of any field still
    // missing: {'version':-1} also lacks "format" but fails on the -1. The longest kind here has
    // 17 characters, one over the limit. The last case nests 127 arrays inside the manifest
    // object, 128 levels in all.
    const Case cases[] = {
        {"[1]", "invalid type: array, expected struct Manifest at line 1"},
        {"{'format':'tavel'}", "missing field \"version\" at line 1"},
        {"{'version':1,'format':'x','format':'y'}", "duplicate field \"format\""},
        {"{'version':-1}", "invalid value: negative integer -1, expected an integer from 0 to 4294967295"},
        {"{'version':4294967296}",
         "invalid value: unsigned integer 4294967296, expected an integer from 0 to"},
        {"{'version':2.0}", "invalid type: float 2.0"},
        {"{'created':'1'}", "invalid type: string, expected an integer"},
        {"{'format':5}", "invalid type: unsigned integer 5, expected a string"},
        {"{" + head + ",'parts':{'a':{}}}", "missing field \"size\""},
        {"{" + head + ",'parts':{'a':{'size':1,'size':2}}}", "duplicate field \"size\""},
        {"{" + head + ",'parts':{'a':3}}", "invalid type: unsigned integer 3, expected struct PartInfo"},
        {"{" + head + ",'parts':[]}", "invalid type: array, expected a map"},
        {"{" + head + ",'chunks':{'a':{'size':1}}}", "missing field \"kind\""},
        {"{" + head + ",'chunks':{'a':[]}}", "invalid type: array, expected struct ChunkInfo"},
        {"{" + head + ",'chunks':{'a':{'kind':'Png','size':1}}}", "bad chunk kind \"Png\" at line 1"},
        {"{" + head + ",'chunks':{'a':{'kind':'a.b','size':1}}}", "bad chunk kind \"a.b\""},
        {"{" + head + ",'chunks':{'a':{'kind':'','size':1}}}", "bad chunk kind \"\""},
        {"{" + head + ",'chunks':{'a':{'kind':'abcdefghijklmnopq','size':1}}}",
         "bad chunk kind \"abcdefghijklmnopq\""},
        {"{" + head + ",'x':" + std::string(127, '[') + std::string(127, ']') + "}", "nesting limit reached"},
    };
    for (const Case& c : cases) {
        auto m = read(c.text);
        ASSERT_FALSE(m.has_value()) << c.text;
        // Only the start is compared, which leaves the exact column free; the next check still
        // demands that a position is given.
        EXPECT_TRUE(m.error().starts_with(dq(c.starts))) << c.text << "\n  -> " << m.error();
        EXPECT_NE(m.error().find(" at line 1 column "), std::string::npos) << m.error();
    }
}

// The accepted side of the limits in Refusals: the largest 32-bit version, the extremes of the
// 64-bit fields, and 126 arrays inside the object, one level fewer than the refused text. A
// "min_reader" of 0 passes here because the reader checks ranges only; load_package refuses it.
TEST(Manifest, AcceptedEdges) {
    const std::string head(kHead);
    for (const std::string& ok : std::initializer_list<std::string>{
             "{'format':'x','version':4294967295,'min_reader':0,'app_version':'','created':-5,'modified':"
             "-9223372036854775808}",
             "{" + head + ",'chunks':{'a':{'kind':'woff2','size':18446744073709551615}}}",
             "{" + head + ",'x':" + std::string(126, '[') + std::string(126, ']') + "}",
         }) {
        auto m = read(ok);
        // The streamed message is evaluated only on failure, so error() is not called on a
        // manifest that was read.
        EXPECT_TRUE(m.has_value()) << ok << ": " << m.error();
    }
    auto m = read("{'format':'x','version':1,'min_reader':1,'app_version':'','created':-5,'modified':0}");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->created, -5);
    EXPECT_NE(compact(*m).find("'created':-5,"), std::string::npos);
}

// Keys inside "parts" are names rather than fields, so a repeat is no duplicate error: the last
// "b" wins with size 3.
TEST(Manifest, PartsMetAgainReplaceTheEarlierEntry) {
    auto m = read("{" + std::string(kHead) + ",'parts':{'b':{'size':1},'a':{'size':2},'b':{'size':3}}}");
    ASSERT_TRUE(m.has_value()) << m.error();
    EXPECT_EQ(compact(*m).substr(compact(*m).find("'parts'")),
              "'parts':{'a':{'size':2},'b':{'size':3}},'chunks':{}}");
}

}  // namespace
}  // namespace document::package
