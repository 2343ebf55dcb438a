/*
 * Table-driven checks of both text functions, each row pairing an input with its exact expected
 * output. The rows sit on the edges: the neighbours of each replaced range, and 200 against 201
 * characters.
 */
#include "shell/ai/approval/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace shell::ai::approval {
namespace {

const std::string kFffd = "\uFFFD";

// Each replaced character gives its own U+FFFD, so "\r\n" becomes two. The row with a NUL passes
// its length of 3, because a plain literal would end at "a".
TEST(NeutraliseControls, DisguisingCharactersBecomeReplacementCharacters) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"Add marker \"Intro\" at 0:05", "Add marker \"Intro\" at 0:05"},
        {"", ""},
        {"Zoë, Ünal, 日本, 🎬", "Zoë, Ünal, 日本, 🎬"},
        {"one\ntwo\r\nthree\tfour", "one" + kFffd + "two" + kFffd + kFffd + "three" + kFffd + "four"},
        {std::string("a\0b", 3), "a" + kFffd + "b"},
        {"\x1b[2Jx\x7f", kFffd + "[2Jx" + kFffd},
        {"next\u0085line\u0080\u009f", "next" + kFffd + "line" + kFffd + kFffd},
        {"line\u2028para\u2029", "line" + kFffd + "para" + kFffd},
        // Each embedding, override and isolate; the neighbours of both ranges stay.
        {"\u202A\u202B\u202C\u202D\u202E", kFffd + kFffd + kFffd + kFffd + kFffd},
        {"\u2066\u2067\u2068\u2069", kFffd + kFffd + kFffd + kFffd},
        {"\u2029\u202F\u2065\u206A", kFffd + "\u202F\u2065\u206A"},
        {"delete clip 3\u202E4 pilc", "delete clip 3" + kFffd + "4 pilc"},
        // Not UTF-8: a cut sequence, an overlong slash, a surrogate.
        {"ok\xC3", "ok" + kFffd},
        {"\xC0\xAF", kFffd + kFffd},
        {"\xED\xA0\x80z", kFffd + kFffd + kFffd + "z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(neutralise_controls(c.in), c.out) << c.in;
}

std::string repeat(std::string_view unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += unit;
    return out;
}

// Multi-byte rows tell characters from bytes: 200 four-byte emoji are 800 bytes yet fit, and the
// added "x" is character 201, so only it gives way to the ellipsis.
TEST(ShortenText, CutsPast200Characters) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {repeat("a", 200), repeat("a", 200)},
        {repeat("a", 201), repeat("a", 200) + "\u2026"},
        {repeat("é", 150), repeat("é", 150)},  // 300 bytes, 150 characters
        {repeat("é", 201), repeat("é", 200) + "\u2026"},
        {repeat("🎬", 200) + "x", repeat("🎬", 200) + "\u2026"},
    };
    // The byte size is printed on failure instead of the text, which would be hundreds of
    // characters long.
    for (const auto& c : cases)
        EXPECT_EQ(shorten_text(c.in), c.out) << c.in.size();
}

}  // namespace
}  // namespace shell::ai::approval
