/*
 * Counts, validates and repairs UTF-8 text; validation and repair step by the length that
 * utf8_char_at reports, while counting looks at lead bits alone.
 */
#include "common/utf8.h"

#include <cstring>

namespace common {

size_t count_chars(std::string_view text) {
    size_t n = 0;
    for (char c : text) {
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80)
            ++n;
    }
    return n;
}

bool is_valid_utf8(std::string_view text) {
    constexpr uint64_t kHighs = 0x8080808080808080ULL;
    size_t i = 0;
    while (i < text.size()) {
        // Long ASCII runs are checked eight bytes at a time.
        while (text.size() - i >= 8) {
            uint64_t w;
            std::memcpy(&w, text.data() + i, 8);
            // A high bit in the word leaves i at its start, and the decoder then takes one
            // character before the fast loop is tried again.
            if ((w & kHighs) != 0)
                break;
            i += 8;
        }
        // The decoder needs i below the size, and a text of exactly 16 ASCII bytes ends here.
        if (i == text.size())
            break;
        const Utf8Char c = utf8_char_at(text, i);
        if (!c.valid)
            return false;
        i += c.length;
    }
    return true;
}

std::string utf8_lossy(std::string_view in) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        const Utf8Char c = utf8_char_at(in, i);
        if (c.valid)
            out.append(in.substr(i, c.length));
        else
            out.append(kReplacement);
        i += c.length;
    }
    return out;
}

}  // namespace common
