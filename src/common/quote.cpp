#include "common/quote.h"

#include <fmt/format.h>

#include <cstdint>

namespace common {
namespace {

// Decodes one UTF-8 scalar at text[i]; returns its length, or 0 for an invalid sequence.
size_t decode_utf8(std::string_view text, size_t i, char32_t& out) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    uint8_t b0 = byte(i);
    size_t len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        out = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > text.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    out = cp;
    return len;
}

bool printable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
    if (c == 0xAD) return false;                              // soft hyphen
    if (c >= 0x200B && c <= 0x200F) return false;             // zero-width and direction marks
    if (c >= 0x2028 && c <= 0x202E) return false;             // line/paragraph separators, embeddings
    if (c >= 0x2060 && c <= 0x206F) return false;             // invisible operators, isolates
    if (c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFB)) return false;
    if (c >= 0xE000 && c <= 0xF8FF) return false;             // private use
    if (c >= 0xF0000) return false;                           // private use planes
    if ((c & 0xFFFE) == 0xFFFE) return false;                 // noncharacters
    return true;
}

}  // namespace

std::string quote_debug(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    size_t i = 0;
    while (i < text.size()) {
        char32_t c = 0;
        size_t len = decode_utf8(text, i, c);
        if (len == 0) {
            out += fmt::format("\\x{{{:02x}}}", static_cast<uint8_t>(text[i]));
            ++i;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case 0: out += "\\0"; break;
            default:
                if (printable(c)) {
                    out.append(text.substr(i, len));
                } else {
                    out += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
                }
        }
        i += len;
    }
    out.push_back('"');
    return out;
}

}  // namespace common
