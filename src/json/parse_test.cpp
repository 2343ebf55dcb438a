/*
 * Checks reading a whole JSON text in one call: the value and number kind it gives, or the kind
 * and position of its error. Fixed tables pair a text with the expected result, while the random
 * tests compare with from_chars, with a second JSON reader or with the text written back. The
 * generators have constant seeds, so a failing input turns up again on the next run. Tests share
 * no state, only the helpers parsed and nested. Many values are compared through to_text, so those
 * checks depend on the writer as well.
 */
#include "json/parse.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "json/write.h"

namespace json {
namespace {

using EK = ParseError::Kind;

// For texts that must read. It uses EXPECT_TRUE because the ASSERT macros return without a value
// and would not compile in a function that returns one. After a failure the caller gets a null
// Value and carries on.
Value parsed(std::string_view text, ParseOptions options = {}) {
    auto v = parse(text, options);
    EXPECT_TRUE(v.has_value()) << text << ": " << (v ? "" : to_string(v.error()));
    return v ? *v : Value();
}

// The written form is compared as well as the kind, because it shows a lost sign or rounded
// digits. A fraction, an exponent or the text -0 gives a Double, since no integer holds a negative
// zero. A magnitude too small for a double is not an error: it becomes zero and keeps its sign, so
// -1e-400 reads as -0.0.
TEST(ParseTest, NumberKinds) {
    struct Case {
        const char* text;
        Kind kind;
        const char* written;
    };
    // The integer rows sit on both sides of each limit. 18446744073709551615 is 2^64-1 and still
    // Unsigned, and -9223372036854775808 is -2^63 and still Signed; one step further out each
    // becomes a Double and loses its last digits.
    const Case cases[] = {
        {"0", Kind::Unsigned, "0"},
        {"5", Kind::Unsigned, "5"},
        {"18446744073709551615", Kind::Unsigned, "18446744073709551615"},
        // Past 64 bits an integer text reads as a float.
        {"18446744073709551616", Kind::Double, "1.8446744073709552e19"},
        {"-1", Kind::Signed, "-1"},
        {"-9223372036854775808", Kind::Signed, "-9223372036854775808"},
        {"-9223372036854775809", Kind::Double, "-9.223372036854776e18"},
        {"-0", Kind::Double, "-0.0"},
        {"5.0", Kind::Double, "5.0"},
        {"5e0", Kind::Double, "5.0"},
        {"1E+2", Kind::Double, "100.0"},
        {"-2.5e-3", Kind::Double, "-0.0025"},
        {"0.6000000238418579", Kind::Double, "0.6000000238418579"},
        {"1e-400", Kind::Double, "0.0"},
        {"-1e-400", Kind::Double, "-0.0"},
        {"0.000000000000000000000000000000000000001e-400", Kind::Double, "0.0"},
        {"1.7976931348623157e308", Kind::Double, "1.7976931348623157e308"},
        {"123456789012345678901234567890", Kind::Double, "1.2345678901234568e29"},
    };
    for (const auto& c : cases) {
        Value v = parsed(c.text);
        EXPECT_EQ(v.kind(), c.kind) << c.text;
        EXPECT_EQ(to_text(v), c.written) << c.text;
    }
}

TEST(ParseTest, StringsAndEscapes) {
    struct Case {
        const char* text;
        std::string value;
    };
    const Case cases[] = {
        {R"("")", ""},
        {R"("plain text that is longer than eight bytes")", "plain text that is longer than eight bytes"},
        {R"("a\"b\\c\/d\b\f\n\r\t")", "a\"b\\c/d\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20AC")", "A\xc3\xa9\xe2\x82\xac"},
        {R"("\ud83d\ude00")", "\xf0\x9f\x98\x80"},
        {R"("x\u0000y")", std::string("x\0y", 3)},
        {"\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\"", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"},
        {"\"\x7f\"", "\x7f"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.text).as_string(), c.value) << c.text;
}

TEST(ParseTest, DamagedTextGivesPositionedErrors) {
    struct Case {
        std::string text;
        EK kind;
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {
        {"", EK::UnexpectedEnd, 1, 1},
        {"   ", EK::UnexpectedEnd, 1, 4},
        {"[1,", EK::UnexpectedEnd, 1, 4},
        {"[1,]", EK::ExpectedValue, 1, 4},
        {"[1 2]", EK::ExpectedCommaOrBracket, 1, 4},
        {"{\"a\" 1}", EK::ExpectedColon, 1, 6},
        {"{1:2}", EK::ExpectedKey, 1, 2},
        {"{\"a\":1,}", EK::ExpectedKey, 1, 8},
        {"{\"a\":1 \"b\":2}", EK::ExpectedCommaOrBrace, 1, 8},
        {"{\"a\"", EK::UnexpectedEnd, 1, 5},
        {"\"abc", EK::UnexpectedEnd, 1, 5},
        {"tru", EK::UnexpectedEnd, 1, 4},
        {"nul!", EK::ExpectedValue, 1, 1},
        {"NaN", EK::ExpectedValue, 1, 1},
        {"Infinity", EK::ExpectedValue, 1, 1},
        {"-Infinity", EK::InvalidNumber, 1, 1},
        {"[1,\n  NaN]", EK::ExpectedValue, 2, 3},
        {"01", EK::InvalidNumber, 1, 1},
        {"-01", EK::InvalidNumber, 1, 1},
        {"1.", EK::UnexpectedEnd, 1, 3},
        {"1.e5", EK::InvalidNumber, 1, 1},
        {"1e", EK::UnexpectedEnd, 1, 3},
        {"1e+", EK::UnexpectedEnd, 1, 4},
        {"[1ex]", EK::InvalidNumber, 2, 0},
        {"-", EK::UnexpectedEnd, 1, 2},
        {"+1", EK::ExpectedValue, 1, 1},
        {".5", EK::ExpectedValue, 1, 1},
        {"0x10", EK::TrailingCharacters, 1, 2},
        {"1e400", EK::NumberOutOfRange, 1, 1},
        {"-1e400", EK::NumberOutOfRange, 1, 1},
        {"1000000000e300", EK::NumberOutOfRange, 1, 1},
        {"{} x", EK::TrailingCharacters, 1, 4},
        {"1 2", EK::TrailingCharacters, 1, 3},
        {"\xef\xbb\xbf{}", EK::ExpectedValue, 1, 1},
        {"\"\\x\"", EK::InvalidEscape, 1, 2},
        {"\"\\", EK::UnexpectedEnd, 1, 3},
        {"\"\\u12G4\"", EK::InvalidUnicodeEscape, 1, 6},
        {"\"\\u12", EK::UnexpectedEnd, 1, 6},
        {"\"\\ud800\"", EK::LoneSurrogate, 1, 2},
        {"\"ab\\udc00\"", EK::LoneSurrogate, 1, 4},
        {"\"\\ud800\\u0041\"", EK::LoneSurrogate, 1, 2},
        {"\"\\ud800\\n\"", EK::LoneSurrogate, 1, 2},
        {"\"a\x01\"", EK::ControlCharacter, 1, 3},
        {"\"a\nb\"", EK::ControlCharacter, 1, 3},
        {"\"\xff\"", EK::InvalidUtf8, 1, 2},
        {"\"\x80\"", EK::InvalidUtf8, 1, 2},
        {"\"\xc0\xaf\"", EK::InvalidUtf8, 1, 2},          // overlong
        {"\"\xe0\x80\xaf\"", EK::InvalidUtf8, 1, 2},      // overlong
        {"\"\xed\xa0\x80\"", EK::InvalidUtf8, 1, 2},      // an encoded surrogate
        {"\"\xf4\x90\x80\x80\"", EK::InvalidUtf8, 1, 2},  // past U+10FFFF
        {"\"\xe2\x82\"", EK::InvalidUtf8, 1, 2},          // cut short
        {"\"\\u0041\xff\"", EK::InvalidUtf8, 1, 8},       // after an escape
        {"{\n\"a\": [1,\n2,\n}", EK::ExpectedValue, 4, 1},
    };
    for (const auto& c : cases) {
        auto v = parse(c.text);
        // Must stop the test here, because error() may only be called on a result that holds no
        // value.
        ASSERT_FALSE(v.has_value()) << c.text;
        EXPECT_EQ(v.error().kind, c.kind) << c.text << ": " << to_string(v.error());
        // Real columns count from 1, so a 0 in the table means that only the kind of error is
        // compared for that row.
        if (c.column != 0) {
            EXPECT_EQ(v.error().line, c.line) << c.text << ": " << to_string(v.error());
            EXPECT_EQ(v.error().column, c.column) << c.text << ": " << to_string(v.error());
        }
    }
}

// Peers that cut a string inside a surrogate pair send a lone half; the replacing reader takes
// U+FFFD in its place and reads whatever follows on its own, while the default still refuses it.
TEST(ParseTest, LoneSurrogatesReplacedWhenAsked) {
    const ParseOptions replace{DuplicateKeys::LaterWins, LoneSurrogates::Replace};
    const struct {
        const char* text;
        const char* read;
    } cases[] = {
        {"\"Intro \\ud83c\"", "Intro \xef\xbf\xbd"},
        {"\"\\udc00x\"", "\xef\xbf\xbdx"},
        {"\"\\ud800\\u0041\"", "\xef\xbf\xbd" "A"},
        {"\"\\ud800\\ud800\\udc00\"", "\xef\xbf\xbd\xf0\x90\x80\x80"},
        {"\"\\ud800\\n\"", "\xef\xbf\xbd\n"},
    };
    for (const auto& c : cases) {
        auto v = parse(c.text, replace);
        ASSERT_TRUE(v) << c.text << ": " << to_string(v.error());
        EXPECT_EQ(v->as_string(), c.read) << c.text;
        // The same text under the default options, which shows that replacing happens only when it
        // is asked for.
        EXPECT_FALSE(parse(c.text)) << c.text;
    }
    EXPECT_EQ(parse("\"\\ud83c\\udfac\"", replace)->as_string(), "\xf0\x9f\x8e\xac");  // pairs as ever
    EXPECT_FALSE(parse("\"\\ud800\\u12G4\"", replace));  // a broken escape stays broken
}

TEST(ParseTest, ErrorDisplayText) {
    // The stray 3 is on the third line after two spaces, a 2 and another space, hence column 5.
    // Line breaks inside the text start the column count again.
    auto v = parse("{\n  \"a\": [1,\n  2 3]\n}");
    ASSERT_FALSE(v);
    EXPECT_EQ(to_string(v.error()), "expected ',' or ']' at line 3 column 5");
    // Naming only the first option leaves lone_surrogates at its default. The error points at the
    // opening quote of the second key, byte 8, not at its value.
    auto d = parse(R"({"k":1,"k":2})", {DuplicateKeys::Refuse});
    ASSERT_FALSE(d);
    EXPECT_EQ(to_string(d.error()), "duplicate key \"k\" at line 1 column 8");
}

TEST(ParseTest, RepeatedKeys) {
    // The later value stands at the first key's position.
    Value v = parsed(R"({"x":1,"y":2,"x":{"z":3}})");
    EXPECT_EQ(to_text(v), R"({"x":{"z":3},"y":2})");
    // In a large object too.
    std::string text = "{";
    for (int i = 0; i < 100; ++i)
        text += fmt::format("\"k{}\":{},", i, i);
    // The loop leaves a comma after each member, so this one completes a valid object. It repeats
    // k5, which leaves 100 distinct keys with the new value at index 5 rather than at the end.
    text += "\"k5\":\"again\"}";
    Value big = parsed(text);
    EXPECT_EQ(big.as_object().size(), 100u);
    EXPECT_EQ(big.as_object().member(5).value, Value("again"));

    auto refused = parse(text, {DuplicateKeys::Refuse});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, EK::DuplicateKey);
    // Keys are compared within one object only, so the same name in two sibling objects is not a
    // duplicate.
    EXPECT_TRUE(parse(R"({"a":{"x":1},"b":{"x":2}})", {DuplicateKeys::Refuse}));
}

// Builds brackets nested to the given depth. With objects set, odd indexes open an object and even
// ones an array, so three levels give [{"k":[]}]. An even depth would end in a member without a
// value, which is not valid JSON; the limit test uses 128 only where the nesting error comes
// first.
std::string nested(int levels, bool objects) {
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += objects && i % 2 ? "{\"k\":" : "[";
    // Closes in reverse order, with the same test on the index, so that each closing bracket
    // matches its opener.
    for (int i = levels - 1; i >= 0; --i)
        text += objects && i % 2 ? "}" : "]";
    return text;
}

TEST(ParseTest, NestingLimit) {
    for (bool objects : {false, true}) {
        EXPECT_TRUE(parse(nested(127, objects))) << objects;
        for (int levels : {128, 129}) {
            auto v = parse(nested(levels, objects));
            ASSERT_FALSE(v) << levels;
            EXPECT_EQ(v.error().kind, EK::NestingLimit);
            // Reported at the bracket that opens the 128th level.
            std::size_t expected = objects ? 63 * 6 + 2 : 128;
            // With objects, each pair of levels takes 6 bytes, [ and {"k": together. 63 pairs
            // cover 126 levels in 378 bytes, level 127 is the array at column 379, and level 128
            // is the brace at column 380. The column is the same for 129 levels, because reading
            // stops at the first bracket over the limit.
            EXPECT_EQ(v.error().column, expected) << levels;
        }
    }
    // A hostile text of ten million open brackets fails quickly without exhausting the stack.
    std::string hostile(10'000'000, '[');
    auto v = parse(hostile);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error().kind, EK::NestingLimit);
}

// Very long inputs of one kind read in linear time and end with a clear answer.
TEST(ParseTest, HugeTokens) {
    // Large enough that work growing with the square of the length would show as a very slow test.
    const std::size_t n = 1'000'000;
    std::string ones(1, '1');
    ones.append(n, '0');
    auto big = parse(ones);
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().kind, EK::NumberOutOfRange);
    // A million zeros after the point put the only nonzero digit far below the smallest double, so
    // the result is zero and not an error.
    std::string small("0.");
    small.append(n, '0').append(1, '1');
    auto tiny = parse(small);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(to_text(*tiny), "0.0");
    // The digits alone would overflow, but the exponent outweighs them: about 10^1000000 times
    // 10^-9999999 is far below the range. Digits and exponent must therefore be weighed together
    // before the number is refused.
    std::string sevens(1, '-');
    sevens.append(n, '7').append("e-9999999");
    auto digits = parse(sevens);
    ASSERT_TRUE(digits);
    EXPECT_EQ(to_text(*digits), "-0.0");

    std::string escapes = "\"";
    for (std::size_t i = 0; i < n; ++i)
        escapes += "\\u00e9";
    escapes += "\"";
    auto text = parse(escapes);
    ASSERT_TRUE(text);
    // Each six-byte escape becomes the two UTF-8 bytes of U+00E9.
    EXPECT_EQ(text->as_string().size(), 2 * n);

    std::string wide = "[";
    for (std::size_t i = 0; i < n; ++i)
        wide += "{},";
    wide += "[]]";
    auto many = parse(wide);
    ASSERT_TRUE(many);
    // The n empty objects plus the closing empty array, which is there so that the last comma has
    // an element after it.
    EXPECT_EQ(many->as_array().size(), n + 1);
}

TEST(ParseTest, WhiteSpaceAndScalarsAtTheTop) {
    EXPECT_EQ(parsed(" \t\r\n null \n"), Value());
    EXPECT_EQ(parsed("true"), Value(true));
    EXPECT_EQ(parsed("false"), Value(false));
    EXPECT_EQ(parsed("\"s\""), Value("s"));
    // The writer puts out no white space, so equal text shows that the spaces between tokens left
    // no trace.
    EXPECT_EQ(to_text(parsed(" { \"a\" : [ 1 , { } , [ ] ] } ")), R"({"a":[1,{},[]]})");
}

TEST(ParseTest, Utf8Validation) {
    EXPECT_TRUE(is_valid_utf8(""));
    EXPECT_TRUE(is_valid_utf8("plain ASCII text, long enough"));
    // The last four bytes are U+10FFFF, the highest code point there is.
    EXPECT_TRUE(is_valid_utf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"));
    // The sequence is cut off after its first byte, behind eight ASCII bytes. The next two are an
    // encoded surrogate, U+DFFF, and a five-byte form, which UTF-8 does not have.
    EXPECT_FALSE(is_valid_utf8("abcdefgh\xc3"));
    EXPECT_FALSE(is_valid_utf8("\xed\xbf\xbf"));
    EXPECT_FALSE(is_valid_utf8("\xf8\x88\x80\x80\x80"));
}

// A second opinion: doubles written as shortest text read back to the same bits, and agree with
// another reader.
TEST(ParseTest, DoublesRoundTripAndAgreeWithAnotherReader) {
    std::mt19937_64 rng(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns spread over all exponents, including very small and very large ones,
        // which random decimal values would seldom reach.
        std::uint64_t bits = rng();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        // Infinities and NaN have no JSON form, so those patterns are passed over.
        if (!std::isfinite(d))
            continue;
        std::string text;
        write_double(d, text);
        Value v = parsed(text);
        ASSERT_TRUE(v.is_double()) << text;
        double back = v.as_double();
        // Compares bytes because == would take 0.0 and -0.0 for equal.
        ASSERT_EQ(std::memcmp(&back, &d, sizeof d), 0) << text;
        double theirs = nlohmann::json::parse(text).get<double>();
        ASSERT_EQ(std::memcmp(&theirs, &d, sizeof d), 0) << text;
    }
}

// Short decimals, as documents write them, are read without a general conversion; they must
// give the very bits from_chars gives, at the edges of exactness too.
TEST(ParseTest, ShortDecimalsReadAsFromCharsReadsThem) {
    // Each text has a point or an exponent, so it must read as a Double. The rows include 2^53 and
    // the next integer, which a double cannot hold, and powers of ten around 1e22, the largest
    // that a double holds exactly.
    std::vector<std::string> texts = {
        "0.0",  "-0.0", "100.0", "0.1", "9007199254740992.0", "9007199254740993.0", "1e22", "1e23", "-1e-22",
        "1e-23", "4.35e-3", "1234567890123456789e-3", "12345678901234567890e-3", "0.00000000000000000000001",
        "8.98846567431158e307", "2.2250738585072014e-308",
    };
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        std::string t = rng() % 4 == 0 ? "-" : "";
        const int digits = 1 + static_cast<int>(rng() % 20);
        // The point goes before the digit with this index: 4 digits with point 2 give two digits,
        // the point and two more. The first digit is never 0, which would be a leading zero.
        const int point = static_cast<int>(rng() % static_cast<std::uint64_t>(digits));
        t += std::to_string(1 + rng() % 9);
        for (int d = 1; d < digits; ++d) {
            if (d == point)
                t += '.';
            t += static_cast<char>('0' + rng() % 10);
        }
        // The loop starts at index 1 and so never places a point at 0. Without this suffix the
        // text could be a plain integer and would not read as a Double.
        if (point == 0)
            t += ".5";
        // A third of the texts get an exponent from -30 to 30.
        if (rng() % 3 == 0)
            t += fmt::format("e{}", static_cast<int>(rng() % 61) - 30);
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        double expected = 0;
        std::from_chars(t.data(), t.data() + t.size(), expected);
        Value v = parsed(t);
        ASSERT_TRUE(v.is_double()) << t;
        double got = v.as_double();
        ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << t;
    }
}

TEST(ParseTest, TextsAgreeWithAnotherReader) {
    const char* texts[] = {
        R"({"name":"Clip \u00e9\ud83d\ude00","path":"C:\\media\\a.mov","n":[0,-1,2.5,1e3,true,null]})",
        R"([{"a":{"b":{"c":[[],{}]}}},"\/\b\f\n\r\t"])",
    };
    for (const char* t : texts) {
        Value ours = parsed(t);
        // ordered_json keeps keys in the order they were read, so the comparison covers member
        // order too.
        nlohmann::ordered_json theirs = nlohmann::ordered_json::parse(t);
        EXPECT_EQ(to_text(ours), theirs.dump()) << t;
    }
}

// Damaged copies of a valid text: every one either reads (and then writes and reads back to the
// same value) or fails with a position inside the text; none crashes or hangs.
TEST(ParseTest, MutatedTextsNeverCrash) {
    const std::string base =
        R"({"timeline":{"media":[{"id":1,"name":"a\u00e9b","path":"/m/a.mov","duration":"1001/30","rate":"30000/1001"}],)"
        R"("sequences":[{"id":2,"video":{"width":1920,"height":1080,"pixel_aspect":1.0},"tracks":[[1,-2,3.5e-7,)"
        R"(true,false,null,"\ud83d\ude00"]]}],"next_id":3},"active":2,"bins":[]})";
    ASSERT_TRUE(parse(base));
    std::mt19937_64 rng(1234);
    // Mixes JSON punctuation, letters of the literals, parts of numbers and escapes, and stray
    // bytes of UTF-8 sequences, so that many edits land close to valid text. The draws below use
    // sizeof minus 1 to leave out the terminating NUL.
    const char alphabet[] = "{}[]\",:\\u0123456789eE.-+ truefalsn\xff\xc3\xa9\x01\n";
    for (int i = 0; i < 30000; ++i) {
        std::string text = base;
        int edits = 1 + static_cast<int>(rng() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = rng() % text.size();
            switch (rng() % 4) {
                case 0:
                    text[at] = alphabet[rng() % (sizeof alphabet - 1)];
                    break;
                case 1:
                    text.erase(at, 1 + rng() % 3);
                    break;
                case 2:
                    text.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
                    break;
                default:
                    text.resize(at);
                    break;
            }
            // An erase or a cut at position 0 can empty the text, and the next edit would then
            // take a remainder by zero.
            if (text.empty())
                text.push_back('[');
        }
        auto v = parse(text);
        if (v) {
            std::string again = to_text(*v);
            auto back = parse(again);
            ASSERT_TRUE(back) << again;
            // Compares values, not texts, since the damaged text may have spacing, escapes or
            // repeated keys that the writer does not reproduce.
            ASSERT_EQ(*back, *v) << again;
        } else {
            // The offset may equal the size, which is the position given when the text ends early.
            ASSERT_LE(v.error().offset, text.size());
            ASSERT_GE(v.error().column, 1u);
            ASSERT_FALSE(v.error().message.empty());
        }
    }
}

}  // namespace
}  // namespace json
