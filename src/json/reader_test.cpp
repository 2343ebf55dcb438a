/*
 * Checks the pull reader in the way its callers use it, with a small record reader built on it and
 * with direct walks over arrays. The record reader opens the object, takes keys until there are
 * none left, reads each value before asking for the next key, and then makes sure nothing follows.
 * Its error cases compare the full display text, so they fix both the message and the place it
 * points at. The other tests cover peeking, trailing commas and the nesting limit.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "json/parse.h"
#include "json/write.h"

namespace json {
namespace {

using EK = ParseError::Kind;

// A record reader in the way the manifest reader works: known keys may appear once, a value of the
// wrong type is reported where it starts, a missing key at the closing brace, unknown keys are
// kept by the insert rule.
struct Record {
    std::uint64_t size = 0;
    Object extra;
};

// Returns the first error it meets, whether from the reader or its own. The order of the checks
// decides which one a caller sees: a missing size is reported before any trailing characters.
std::expected<Record, ParseError> read_record(std::string_view text) {
    Reader r(text);
    // Peeking first lets a text that holds some other value get the record's own message, where
    // begin_object would answer with its general one. An empty text already fails here.
    auto kind = r.peek();
    if (!kind)
        return std::unexpected(kind.error());
    if (*kind != Kind::Object)
        return std::unexpected(r.error_at(r.offset(), "expected struct Record"));
    if (auto ok = r.begin_object(); !ok)
        return std::unexpected(ok.error());
    Record record;
    bool have_size = false;
    std::vector<Object::Member> unknown;
    for (;;) {
        auto key = r.next_key();
        if (!key)
            return std::unexpected(key.error());
        if (!*key)
            break;
        if (**key == "size") {
            if (have_size)
                return std::unexpected(r.error("duplicate field `size`"));
            have_size = true;
            // Called for its effect on the position: it moves past white space, so the offset
            // noted next is where the value starts. For {"size": "3"} that gives column 10, the
            // quote, and not the space at column 9.
            if (auto ok = r.peek(); !ok)
                return std::unexpected(ok.error());
            std::size_t at = r.offset();
            auto v = r.read_value();
            if (!v)
                return std::unexpected(v.error());
            auto n = v->to_u64();
            // The value has been consumed by now, so the error uses the noted offset; error()
            // would point at the value's last byte.
            if (!n)
                return std::unexpected(r.error_at(at, "invalid type, expected u64"));
            record.size = *n;
        } else {
            auto v = r.read_value();
            if (!v)
                return std::unexpected(v.error());
            unknown.push_back({std::move(**key), std::move(*v)});
        }
    }
    // The closing brace was the last byte consumed, so the message points there: column 7 for
    // {"a":1}.
    if (!have_size)
        return std::unexpected(r.error("missing field `size`"));
    if (auto ok = r.finish(); !ok)
        return std::unexpected(ok.error());
    // Merges repeats only now, since the loop gathers each unknown member as it was written. In
    // the first test b comes twice, and its later value ends up in the first place.
    record.extra = collect_kept_keys(std::move(unknown));
    return record;
}

TEST(ReaderTest, RecordReaderSeesEveryKey) {
    auto ok = read_record(R"( {"b":[1,2],"size":3,"a":{"x":null},"b":"again"} )");
    ASSERT_TRUE(ok) << to_string(ok.error());
    EXPECT_EQ(ok->size, 3u);
    EXPECT_EQ(to_text(Value(ok->extra)), R"({"b":"again","a":{"x":null}})");

    struct Case {
        const char* text;
        const char* display;
    };
    // The rows mix the record reader's own messages with the reader's syntax errors, which must
    // come through unchanged. A negative size is valid JSON and fails only in the conversion to
    // u64.
    const Case cases[] = {
        {"{\"size\":1,\n\"size\":2}", "duplicate field `size` at line 2 column 7"},
        {"{\"size\": \"3\"}", "invalid type, expected u64 at line 1 column 10"},
        {"{\"a\":1}", "missing field `size` at line 1 column 7"},
        {"[]", "expected struct Record at line 1 column 1"},
        {"{\"size\":1} x", "trailing characters after the value at line 1 column 12"},
        {"{\"size\":1,}", "expected a string key at line 1 column 11"},
        {"{\"size\":1 \"a\":2}", "expected ',' or '}' at line 1 column 11"},
        {"{\"size\" 1}", "expected ':' at line 1 column 9"},
        {"{\"size\":-1}", "invalid type, expected u64 at line 1 column 9"},
        {"{\"size\":01}", "invalid number at line 1 column 9"},
        {"{\"size\":1", "unexpected end of the text at line 1 column 10"},
        {"", "unexpected end of the text at line 1 column 1"},
    };
    for (const auto& c : cases) {
        auto r = read_record(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(to_string(r.error()), c.display) << c.text;
    }
}

TEST(ReaderTest, ArraysAndPeek) {
    Reader r(R"([5, -5, 5.0, "s", null, true, {}, []])");
    ASSERT_TRUE(r.begin_array());
    std::vector<Kind> kinds;
    for (;;) {
        auto more = r.next_element();
        ASSERT_TRUE(more);
        if (!*more)
            break;
        // Peeking consumes nothing, so the value must still be skipped before next_element can
        // look for a comma or the bracket.
        auto k = r.peek();
        ASSERT_TRUE(k);
        kinds.push_back(*k);
        ASSERT_TRUE(r.skip_value());
    }
    EXPECT_TRUE(r.finish());
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Unsigned, Kind::Signed, Kind::Double, Kind::String, Kind::Null,
                                        Kind::Bool, Kind::Object, Kind::Array}));

    Reader trailing("[1,]");
    ASSERT_TRUE(trailing.begin_array());
    ASSERT_TRUE(*trailing.next_element());
    ASSERT_TRUE(trailing.skip_value());
    // After a comma next_element answers true without checking that a value follows. The trailing
    // comma comes to light only when the value is read, as ExpectedValue at the bracket.
    ASSERT_TRUE(*trailing.next_element());
    auto v = trailing.read_value();
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error().kind, EK::ExpectedValue);

    Reader wrong("{}");
    auto a = wrong.begin_array();
    ASSERT_FALSE(a);
    EXPECT_EQ(a.error().kind, EK::ExpectedArray);
}

// The containers a reader opens and the values it reads inside them count towards one limit.
TEST(ReaderTest, NestingCountsAcrossReaderAndValues) {
    auto text_of = [](int levels) {
        return std::string(static_cast<std::size_t>(levels), '[') +
               std::string(static_cast<std::size_t>(levels), ']');
    };
    for (int levels : {127, 128}) {
        std::string text = text_of(levels);
        Reader r(text);
        // The reader opens 10 levels itself and read_value meets the other 117 or 118. Neither
        // part reaches the limit alone, so the deeper text is refused only if the two are added:
        // 10 + 118 = 128, which is also the column of the refused bracket.
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(r.begin_array());
            ASSERT_TRUE(*r.next_element());
        }
        auto v = r.read_value();
        if (levels == 127) {
            ASSERT_TRUE(v);
        } else {
            ASSERT_FALSE(v);
            EXPECT_EQ(v.error().kind, EK::NestingLimit);
            EXPECT_EQ(v.error().column, 128u);
        }
    }
    // Kept in a named variable because the reader holds only a view of the text.
    std::string deep = text_of(200);
    Reader r(deep);
    int opened = 0;
    // Ends only through the refusal. The text is 200 levels deep, so there are still brackets to
    // open when the 128th is refused, after 127 were opened.
    for (;;) {
        auto ok = r.begin_array();
        if (!ok) {
            EXPECT_EQ(ok.error().kind, EK::NestingLimit);
            break;
        }
        ++opened;
        ASSERT_TRUE(*r.next_element());
    }
    EXPECT_EQ(opened, 127);
}

}  // namespace
}  // namespace json
