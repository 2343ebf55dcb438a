#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

// One step of a walk over UTF-8 bytes: the character that starts at a position and how many bytes
// it takes. A position where no well-formed character starts (overlong forms, surrogates, values
// past U+10FFFF, cut-off sequences, stray bytes) gives U+FFFD with `valid` false and the length of
// the maximal invalid subsequence there (at least 1), as UTF-8 decoders conventionally skip.
struct Utf8Char {
    char32_t code_point = 0;
    uint8_t length = 1;
    bool valid = true;
};

// The character at text[i]; i must be below text.size().
inline Utf8Char utf8_char_at(std::string_view text, size_t i) {
    auto at = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = at(i);
    if (b0 < 0x80)
        return {b0, 1, true};
    size_t len = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        lo = b0 == 0xE0 ? 0xA0 : 0x80;
        hi = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        lo = b0 == 0xF0 ? 0x90 : 0x80;
        hi = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {0xFFFD, 1, false};
    }
    char32_t cp = b0 & (0x7F >> len);
    size_t good = 1;
    while (good < len && i + good < text.size()) {
        const uint8_t b = at(i + good);
        if (good == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF))
            break;
        cp = (cp << 6) | (b & 0x3F);
        ++good;
    }
    if (good == len)
        return {cp, static_cast<uint8_t>(len), true};
    return {0xFFFD, static_cast<uint8_t>(good), false};
}

// The number of characters of a UTF-8 text: the bytes that do not continue a character.
size_t count_chars(std::string_view text);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF, no cut-off sequence).
bool is_valid_utf8(std::string_view text);

// The text with every maximal invalid UTF-8 subsequence replaced by U+FFFD, as UTF-8 decoders
// conventionally do. File names on Linux are bytes; shown names and matched extensions are text.
std::string utf8_lossy(std::string_view bytes);

}  // namespace common
