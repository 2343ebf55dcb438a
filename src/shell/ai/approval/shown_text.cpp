/*
 * Prepares text for an approval dialog in two independent steps: one swaps disguising characters
 * and broken bytes for U+FFFD, the other cuts long text by characters, not bytes.
 */
#include "shell/ai/approval/shown_text.h"

#include "common/truncate.h"
#include "common/utf8.h"

namespace shell::ai::approval {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool disguises(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string neutralise_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // An invalid byte still has a length to step over, so the loop moves on: "\xC0\xAF" gives
        // two replacements, one for each byte.
        const common::Utf8Char c = common::utf8_char_at(text, i);
        if (!c.valid || disguises(c.code_point))
            out += kReplacement;
        else
            out += text.substr(i, c.length);
        i += c.length;
    }
    return out;
}

std::string shorten_text(std::string_view text) {
    // Four bytes at most per character: a short text cannot be over the limit.
    if (text.size() <= kShownChars || common::count_chars(text) <= kShownChars)
        return std::string(text);
    return common::truncate_chars(text, kShownChars) + "\u2026";
}

}  // namespace shell::ai::approval
