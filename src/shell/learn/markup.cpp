/*
 * Turns guide markup into display text plus marks holding byte offsets into that text, in one pass
 * from left to right. Text inside brackets is copied as it stands, so "[{app}]" gives a label
 * reading "{app}".
 */
#include "shell/learn/markup.h"

#include "text/unicode/unicode.h"
#include "ui/kit/keymap.h"

namespace shell::learn {

GuideText expand_guide_text(std::string_view source, std::string_view product_name) {
    static constexpr std::string_view kNarrowSpace = "\u202F";
    GuideText out;
    std::size_t at = 0;
    while (at < source.size()) {
        const std::string_view rest = source.substr(at);
        if (rest[0] == '[') {
            if (const auto close = rest.find(']', 1); close != std::string_view::npos) {
                // Offsets count output bytes: "[Media] & {app}" with the name "Z" gives "Media &
                // Z" and a label from 0 to 5.
                const std::size_t start = out.text.size();
                out.text += rest.substr(1, close - 1);
                out.marks.push_back({start, out.text.size(), GuideMark::Kind::label});
                at += close + 1;
                continue;
            }
        }
        if (rest.starts_with("{key:")) {
            if (const auto close = rest.find('}', 5); close != std::string_view::npos) {
                const std::size_t start = out.text.size();
                out.text += kNarrowSpace;
                // "{key:}" names no key and becomes a cap of two narrow spaces.
                if (close > 5)
                    out.text += ui::kit::format_keystroke(rest.substr(5, close - 5));
                out.text += kNarrowSpace;
                out.marks.push_back({start, out.text.size(), GuideMark::Kind::key});
                at += close + 1;
                continue;
            }
        }
        if (rest.starts_with("{app}")) {
            out.text += product_name;
            at += 5;
            continue;
        }
        std::size_t next = at + 1;
        text::unicode::decode(source, at, &next);
        // At least one byte is taken, so the loop always moves on.
        const std::size_t step = next > at ? next - at : 1;
        out.text += source.substr(at, step);
        at += step;
    }
    return out;
}

}  // namespace shell::learn
