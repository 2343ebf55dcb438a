/*
 * Finds the trimmed range by decoding the UTF-8 text forwards twice, and returns a view into the
 * caller's text, which must outlive it.
 */
#pragma once

#include <string_view>

#include "common/utf8.h"

namespace shell::ml::speech {

// The text without Unicode white space at either end; the library pads its tokens and lines.
inline std::string_view trim_space(std::string_view text) {
    auto is_space = [](char32_t c) {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
               (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
               c == 0x3000;
    };
    size_t begin = 0;
    while (begin < text.size()) {
        auto c = common::utf8_char_at(text, begin);
        if (!is_space(c.code_point)) {
            break;
        }
        begin += c.length;
    }
    // The end moves up after each character that is not white space, so inner spaces stay: " a b "
    // gives begin 1 and end 4. Text of white space alone leaves end equal to begin, an empty view.
    size_t end = begin;
    for (size_t i = begin; i < text.size();) {
        auto c = common::utf8_char_at(text, i);
        i += c.length;
        if (!is_space(c.code_point)) {
            end = i;
        }
    }
    return text.substr(begin, end - begin);
}

}  // namespace shell::ml::speech
