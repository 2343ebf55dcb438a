/*
 * Counts the characters of UTF-8 text and tells whether text is blank, decoding one character at a
 * time for the blank test.
 */
#include "tavel_app/document/text_chars.h"

#include <cstdint>

namespace tavel_app::document {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Decodes the character at text[i] and advances i; a stray byte stands for itself and is not blank.
char32_t next_char(std::string_view text, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b0 = byte(i);
    size_t len = b0 < 0x80             ? 1
                 : (b0 & 0xE0) == 0xC0 ? 2
                 : (b0 & 0xF0) == 0xE0 ? 3
                 : (b0 & 0xF8) == 0xF0 ? 4
                                       : 0;
    // A sequence cut off by the end of the text is treated like a stray byte, so no read goes past
    // the end.
    if (len <= 1 || i + len > text.size()) {
        ++i;
        return len == 1 ? b0 : 0xFFFD;
    }
    // Keeps the payload bits of the first byte. For E2 80 83, len is 3, the mask is 0x0F and c
    // starts at 2; the loop makes it 0x80, then 0x2003, a white space.
    char32_t c = b0 & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            // Advances one byte only, so the byte that broke the sequence is decoded afresh.
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    i += len;
    return c;
}

}  // namespace

size_t count_chars(std::string_view text) {
    size_t n = 0;
    for (char c : text) {
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

bool is_blank(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (!is_white_space(next_char(text, i)))
            return false;
    }
    return true;
}

}  // namespace tavel_app::document
