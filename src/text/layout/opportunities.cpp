/*
 * Finds the places where a paragraph's lines may end. break_opportunities gives the ordinary and
 * mandatory breaks, content_end trims the stretch before such a break, and split_points searches a
 * trimmed stretch for finer cuts at tabs, soft hyphens and hyphenation points. Offsets are UTF-8
 * bytes counted from the start of the whole text, so positions found in a substring or a word are
 * shifted by where it begins.
 */
#include <algorithm>

#include "text/hyphenation/hyphenation.h"
#include "text/layout/paragraph.h"
#include "text/unicode/unicode.h"

namespace text::layout {
namespace {

bool line_terminator(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Tab, 0x09, lies just below the control range, and the no-break spaces U+00A0 and U+202F are
// refused, so these three are not trimmed from a line's end.
bool trailing_space(char32_t c) {
    if (c == 0x20 || (c >= 0x0A && c <= 0x0D))
        return true;
    return c >= 0x85 && c != 0xA0 && c != 0x202F && unicode::is_white_space(c);
}

size_t previous_boundary(std::string_view text, size_t at) {
    if (at == 0)
        return 0;
    --at;
    // Continuation bytes have the form 10xxxxxx: from offset 2 in the bytes C3 A9, the step back
    // to A9 goes on to C3 and answers 0.
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

bool letter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xAA && unicode::is_alphabetic(c));
}

}  // namespace

std::vector<BreakOpportunity> break_opportunities(std::string_view text,
                                                  std::span<const model::TextSpan> spans, uint64_t start) {
    std::vector<BreakOpportunity> out;
    uint64_t L = text.size();
    for (uint64_t p : unicode::line_break_positions(text.substr(start))) {
        uint64_t at = start + p;
        char32_t before = unicode::decode(text, previous_boundary(text, at));
        out.push_back({at, uint8_t(line_terminator(before) ? 1 : 0)});
    }
    // The end of the text is a break even when the segmenter gave none there, so the last line has
    // an end and the result is not empty.
    if (out.empty() || out.back().offset != L)
        out.push_back({L, 0});
    // A no-break span loses the optional breaks strictly inside it and keeps those on its edges:
    // with spans ending at 5 and 12, the second one no-break, offsets 6 to 11 go while 5 and 12
    // stay.
    std::erase_if(out, [&](const BreakOpportunity& o) {
        if (o.mandatory || o.offset == 0 || o.offset >= L || spans.empty())
            return false;
        if (spans[0].style.no_break == 1 && o.offset < spans[0].end)
            return true;
        for (size_t k = 0; k + 1 < spans.size(); ++k)
            if (spans[k].end < o.offset && o.offset < spans[k + 1].end && spans[k + 1].style.no_break == 1)
                return true;
        return false;
    });
    return out;
}

uint64_t content_end(std::string_view text, uint64_t a, uint64_t p, bool mandatory) {
    uint64_t e = p;
    // For "ab \r\n" from 0 to 5 this drops the LF, then the loop takes the CR and the space and
    // answers 2. Neither step goes below a.
    if (mandatory && e > a)
        e = previous_boundary(text, e);
    while (e > a) {
        uint64_t prev = previous_boundary(text, e);
        char32_t c = unicode::decode(text, prev);
        if (c == '\t' || !trailing_space(c))
            break;
        e = prev;
    }
    return e;
}

std::vector<std::pair<uint64_t, uint8_t>> split_points(std::string_view text,
                                                       std::span<const model::TextSpan> spans, uint64_t a,
                                                       uint64_t e, const model::ParagraphStyle& style,
                                                       const model::HyphenationContext& hyphenation) {
    std::vector<std::pair<uint64_t, uint8_t>> out;
    if (e <= a)
        return out;
    std::string_view stretch = text.substr(a, e - a);
    for (uint64_t i = 0; i < stretch.size(); ++i)
        if (stretch[i] == '\t') {
            // Both edges are cuts, so that a tab can be parted from the text on either side.
            out.emplace_back(a + i, kTabEdge);
            out.emplace_back(a + i + 1, kTabEdge);
        }
    bool soft_hyphen = stretch.find("\xC2\xAD") != std::string_view::npos;
    if (style.auto_hyphenate == 1 || soft_hyphen) {
        for (auto word : unicode::word_segments(stretch)) {
            uint64_t ws = a + word.start, we = a + word.end;
            std::string_view w = text.substr(ws, we - ws);
            if (w.find("\xC2\xAD") != std::string_view::npos) {
                for (size_t i = w.find("\xC2\xAD"); i != std::string_view::npos;
                     i = w.find("\xC2\xAD", i + 2))
                    if (ws + i + 2 < we)
                        out.emplace_back(ws + i + 2, kHyphenPoint);
                continue;
            }
            if (style.auto_hyphenate != 1)
                continue;
            std::vector<char32_t> chars;
            std::vector<uint64_t> offsets;
            for (size_t i = 0; i < w.size();) {
                // Hyphenation counts characters while breaks count bytes; this table leads from
                // one to the other.
                offsets.push_back(i);
                chars.push_back(unicode::decode(w, i, &i));
            }
            size_t N = chars.size();
            if (N < std::max<size_t>(style.min_word_length, 2) || N > 64)
                continue;
            bool eligible = true, has_lower = false;
            for (char32_t c : chars) {
                eligible = eligible && (letter(c) || c == 0x27 || c == 0x2019);
                // A word needs one letter that is not upper case, so all-capital words stay whole
                // while letters of scripts without case qualify.
                has_lower = has_lower || (c >= 'a' && c <= 'z') ||
                            (c >= 0xAA && unicode::is_alphabetic(c) && !unicode::is_uppercase(c));
            }
            bool capitalised =
                (chars[0] >= 'A' && chars[0] <= 'Z') || (chars[0] >= 0xC0 && unicode::is_uppercase(chars[0]));
            if (!eligible || !has_lower || (capitalised && style.hyphenate_capitalized != 1))
                continue;
            const model::TextSpan* span = nullptr;
            // The span holding the word's first byte decides its language, even if the word runs
            // on into another span.
            for (const auto& s : spans)
                if (s.end > ws) {
                    span = &s;
                    break;
                }
            if (!span && !spans.empty())
                span = &spans.back();
            std::string language = model::language_subtag(
                span && span->style.locale ? *span->style.locale : hyphenation.default_language);
            auto points = hyphenation::hyphenation_points(chars, language, hyphenation);
            if (!points)
                continue;
            size_t before = std::max<size_t>(style.min_before, 1),
                   after = std::max<size_t>(style.min_after, 1);
            // Point k lies between characters k - 1 and k, and both must be letters, which keeps
            // hyphens away from apostrophes. With 7 characters, 2 before and 3 after, k may be 2
            // to 4.
            for (uint32_t k : *points)
                if (k >= before && k < N && N - k >= after && letter(chars[k - 1]) && letter(chars[k]))
                    out.emplace_back(ws + offsets[k], kHyphenPoint);
        }
    }
    sort_break_candidates(out);
    // Two tabs in a row both report the offset between them. Removing such repeats needs equal
    // offsets side by side, hence the sort first.
    out.erase(
        std::unique(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.first == y.first; }),
        out.end());
    return out;
}

}  // namespace text::layout
