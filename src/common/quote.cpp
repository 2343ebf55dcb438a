/*
 * Turns arbitrary bytes into one quoted, escaped string by walking them a decoded character at a
 * time. The walk asks the UTF-8 decoder for the character at the current byte, then writes a short
 * escape, copies the original bytes, or writes the code point in hex, as the printable test
 * decides. A byte that does not decode is escaped alone, so the position moves forward in each
 * round and the loop ends.
 */
#include "common/quote.h"
#include "common/utf8.h"

#include <fmt/format.h>

#include <cstdint>

namespace common {
namespace {

// Decodes one UTF-8 scalar at text[i]; returns its length, or 0 for an invalid sequence.
size_t decode_utf8(std::string_view text, size_t i, char32_t& out) {
    const Utf8Char c = utf8_char_at(text, i);
    out = c.code_point;
    return c.valid ? c.length : 0;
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
    // Clearing the lowest bit lets one comparison match the last two code points of a plane:
    // 0x1FFFE and 0x1FFFF both give 0xFFFE.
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
        // Steps one byte, not the whole invalid run, so no byte is lost: E2 82 followed by z
        // becomes \x{e2}\x{82}z.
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
