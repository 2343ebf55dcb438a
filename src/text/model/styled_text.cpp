/*
 * Implements the small helpers of the text model: copying a style, appending styled text, and the
 * language defaults and parsing for hyphenation.
 */
#include <string>

#include "text/model/text_model.h"

namespace text::model {

TextStyle TextStyle::clone() const {
    TextStyle copy = *this;
    copy.family.shrink_to_fit();
    copy.features.shrink_to_fit();
    copy.variations.shrink_to_fit();
    if (copy.locale)
        copy.locale->shrink_to_fit();
    return copy;
}

void TextRun::push_text(std::string_view bytes, TextStyle style) {
    text.append(bytes);
    uint64_t end = text.size();
    // The ends are running byte offsets: "ab" and then "c" in an equal style leave one span ending
    // at 3.
    if (!spans.empty() && spans.back().style == style) {
        spans.back().end = end;
        return;
    }
    spans.push_back({std::move(style), end});
}

std::string language_subtag(std::string_view locale) {
    std::string out;
    // "EN_us" gives "en"; a locale without a separator is taken whole.
    for (char c : locale) {
        if (c == '-' || c == '_')
            break;
        out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    }
    return out;
}

const HyphenationContext& default_hyphenation_context() {
    static const HyphenationContext context;
    return context;
}

}  // namespace text::model
