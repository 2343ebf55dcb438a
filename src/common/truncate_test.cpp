/*
 * Checks where truncate_chars cuts, for whole characters of one to four bytes, a long text, and
 * bytes that are not valid UTF-8.
 */
#include "common/truncate.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

TEST(TruncateChars, CountsCharactersNotBytes) {
    struct Case {
        std::string text;
        size_t n;
        std::string want;
    };
    const Case cases[] = {
        {"abcdef", 3, "abc"},
        {"abc", 3, "abc"},
        {"abc", 10, "abc"},
        {"abc", 0, ""},
        {"", 0, ""},
        {"", 5, ""},
        // two-, three- and four-byte characters stay whole
        {"\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9"},
        {"a\xE2\x82\xAC"
         "b",
         2, "a\xE2\x82\xAC"},
        {"\xF0\x9F\x8E\xAC\xF0\x9F\x8E\xAC", 1, "\xF0\x9F\x8E\xAC"},
        {"\xE2\x82\xAC\xE2\x82\xAC", 2, "\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncate_chars(c.text, c.n), c.want) << c.text << " " << c.n;
    }
}

TEST(TruncateChars, LongTextKeepsItsFirstCharacters) {
    // 1001 characters of two bytes are one more than the limit, so the cut must fall at byte 2000
    // of 2002.
    std::string text;
    for (int i = 0; i < 1001; ++i)
        text += "\xC3\xA9";
    std::string cut = truncate_chars(text, 1000);
    EXPECT_EQ(cut.size(), 2000u);
    EXPECT_EQ(cut, text.substr(0, 2000));
}

TEST(TruncateChars, StrayBytesCountAsCharacters) {
    // A lone continuation byte at the start belongs to no character and is kept as it stands.
    EXPECT_EQ(truncate_chars("\x80"
                             "ab",
                             1),
              "\x80"
              "a");
    // 0xFF lacks the continuation pattern 10xxxxxx, so it counts as the one character allowed and
    // the cut falls before the a. The literal is split because a hex escape would otherwise take
    // in the letters a and b.
    EXPECT_EQ(truncate_chars("\xFF"
                             "ab",
                             1),
              "\xFF");
}

}  // namespace
}  // namespace common
