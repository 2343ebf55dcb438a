#include "common/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(Utf8, OneCharacterAtATime) {
    const struct {
        std::string bytes;
        char32_t code_point;
        uint8_t length;
        bool valid;
    } cases[] = {
        {"a", U'a', 1, true},
        {"\xc3\xa9", U'\u00e9', 2, true},
        {"\xe2\x82\xac", U'\u20ac', 3, true},
        {"\xf0\x9f\x98\x80", U'\U0001F600', 4, true},
        {"\xf4\x8f\xbf\xbf", U'\U0010FFFF', 4, true},
        // Overlong forms, surrogates and values past U+10FFFF start no character.
        {"\xc0\xaf", 0xFFFD, 1, false},
        {"\xe0\x80\xaf", 0xFFFD, 1, false},
        {"\xed\xa0\x80", 0xFFFD, 1, false},
        {"\xf4\x90\x80\x80", 0xFFFD, 1, false},
        {"\xf8\x88\x80\x80", 0xFFFD, 1, false},
        // A stray continuation byte; a sequence cut off by the end or by another character.
        {"\x80", 0xFFFD, 1, false},
        {"\xf0\x9f\x98", 0xFFFD, 3, false},
        {"\xe2\x82z", 0xFFFD, 2, false},
    };
    for (const auto& c : cases) {
        const Utf8Char got = utf8_char_at(c.bytes, 0);
        EXPECT_EQ(got.code_point, c.code_point) << c.bytes;
        EXPECT_EQ(got.length, c.length) << c.bytes;
        EXPECT_EQ(got.valid, c.valid) << c.bytes;
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
    }
}

TEST(Utf8, LossyTextReplacesEachMaximalInvalidPart) {
    EXPECT_EQ(utf8_lossy("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_EQ(utf8_lossy("a\xf0\x9f\x98" "b"), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(utf8_lossy("\xe0\x80"), "\xef\xbf\xbd\xef\xbf\xbd");
    EXPECT_EQ(utf8_lossy("\xff\xfe"), "\xef\xbf\xbd\xef\xbf\xbd");
    // The eight-byte ASCII steps meet a bad byte wherever it lies.
    EXPECT_FALSE(is_valid_utf8("0123456789abcdef\x80"));
    EXPECT_FALSE(is_valid_utf8("01234567\xc3"));
    EXPECT_TRUE(is_valid_utf8("0123456789abcdef\xc3\xa9"));
}

}  // namespace
}  // namespace common
