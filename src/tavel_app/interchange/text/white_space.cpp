/*
 * Trims and splits UTF-8 text at Unicode White_Space and changes the case of ASCII letters. The
 * trimming and splitting rest on white_space_at, which matches the encoded bytes directly instead
 * of decoding code points. The views returned point into the caller's text and are valid only as
 * long as it is, while the case functions return new strings.
 */
#include "tavel_app/interchange/text/white_space.h"

#include <cstdint>

namespace tavel_app::interchange::text {
namespace {

// The White_Space character that starts at text[i], by its byte length, or 0.
size_t white_space_at(std::string_view text, size_t i) {
    // Bytes past the end read as 0, which matches none of the patterns, so a sequence cut short
    // counts as no white space.
    auto b = [&](size_t k) { return i + k < text.size() ? static_cast<uint8_t>(text[i + k]) : 0u; };
    uint8_t b0 = b(0);
    if ((b0 >= 0x09 && b0 <= 0x0D) || b0 == 0x20)
        return 1;
    if (b0 == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0))
        return 2;
    if (b0 == 0xE1 && b(1) == 0x9A && b(2) == 0x80)
        return 3;
    // E2 80 80..8A are U+2000..U+200A; A8, A9 and AF as last byte are U+2028, U+2029 and U+202F.
    if (b0 == 0xE2 && b(1) == 0x80 && ((b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF))
        return 3;
    if (b0 == 0xE2 && b(1) == 0x81 && b(2) == 0x9F)
        return 3;
    if (b0 == 0xE3 && b(1) == 0x80 && b(2) == 0x80)
        return 3;
    return 0;
}

// The byte length of the White_Space character that ends at text[end], or 0.
size_t white_space_before(std::string_view text, size_t end) {
    for (size_t len = 1; len <= 3 && len <= end; ++len) {
        // The length must match exactly, so that the character ends at `end`. For "x" C2 A0 with
        // end 3, length 1 sees a bare A0 and gets 0, then length 2 matches.
        if (white_space_at(text, end - len) == len)
            return len;
    }
    return 0;
}

}  // namespace

std::string_view trim_end(std::string_view text) {
    size_t end = text.size();
    while (size_t len = white_space_before(text, end))
        end -= len;
    return text.substr(0, end);
}

std::string_view trim(std::string_view text) {
    size_t start = 0;
    while (size_t len = white_space_at(text, start))
        start += len;
    return trim_end(text.substr(start));
}

std::vector<std::string_view> split_white_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    size_t i = 0;
    while (i < text.size()) {
        while (size_t len = white_space_at(text, i))
            i += len;
        size_t start = i;
        // Stepping by single bytes is enough: a continuation byte (80..BF) never starts a match,
        // so no piece ends inside a valid character.
        while (i < text.size() && white_space_at(text, i) == 0)
            ++i;
        if (i > start)
            pieces.push_back(text.substr(start, i - start));
    }
    return pieces;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace tavel_app::interchange::text
