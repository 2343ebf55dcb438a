#include "document/text_chars.h"

#include <cstdint>

#include "common/utf8.h"

namespace document {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Decodes the character at text[i] and advances i; a byte that starts no character is U+FFFD,
// which is not blank.
char32_t next_char(std::string_view text, size_t& i) {
    const common::Utf8Char c = common::utf8_char_at(text, i);
    i += c.length;
    return c.code_point;
}

}  // namespace

bool is_blank(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (!is_white_space(next_char(text, i)))
            return false;
    }
    return true;
}

}  // namespace document
