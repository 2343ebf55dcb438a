/*
 * Checks quote_debug against a table of inputs and their exact quoted output.
 */
#include "common/quote.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(QuoteDebug, EscapesSpecialAndUnprintableCharacters) {
    struct Case {
        std::string_view in;
        std::string_view out;
    };
    // A string_view made from a bare literal ends at the first NUL, so the case with a NUL inside
    // passes its length of 3.
    const Case cases[] = {
        {"abc", R"("abc")"},
        {"", R"("")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\t\r\n", R"("\t\r\n")"},
        {std::string_view("a\0b", 3), R"("a\0b")"},
        {"\x01\x7f", R"("\u{1}\u{7f}")"},
        {"caf\xc3\xa9 \xe2\x80\xa8", "\"caf\xc3\xa9 \\u{2028}\""},
        {"it's", R"("it's")"},
        {"\xff", R"("\x{ff}")"},
    };
    for (const auto& c : cases) EXPECT_EQ(quote_debug(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace common
