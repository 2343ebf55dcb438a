/*
 * Searches and orders guides, and measures their length. search_guides gathers each guide's text
 * and passes it to match_guide, which folds the query, title and text alike to lower case without
 * accents, then scores word by word. Words are split in one place, so a blank query, a matching
 * query and the reading time all rest on the same idea of white space.
 */
#include "shell/learn/search.h"

#include <algorithm>

#include "shell/learn/markup.h"
#include <QChar>

#include "text/unicode/unicode.h"

namespace shell::learn {
namespace {

// Expects a letter already in lower case, since the table has no capitals: 233 (é) falls in 232 to
// 235 and gives 'e'. A character outside the table comes back unchanged.
char32_t base_letter(char32_t c) {
    struct Range {
        char32_t from, to;
        char base;
    };
    static constexpr Range kBases[] = {
        {224, 229, 'a'}, {259, 259, 'a'}, {261, 261, 'a'}, {231, 231, 'c'}, {263, 263, 'c'}, {269, 269, 'c'},
        {271, 271, 'd'}, {232, 235, 'e'}, {281, 281, 'e'}, {283, 283, 'e'}, {236, 239, 'i'}, {314, 314, 'l'},
        {318, 318, 'l'}, {322, 322, 'l'}, {241, 241, 'n'}, {324, 324, 'n'}, {328, 328, 'n'}, {242, 246, 'o'},
        {248, 248, 'o'}, {337, 337, 'o'}, {345, 345, 'r'}, {347, 347, 's'}, {351, 351, 's'}, {353, 353, 's'},
        {537, 537, 's'}, {355, 355, 't'}, {357, 357, 't'}, {539, 539, 't'}, {249, 252, 'u'}, {367, 367, 'u'},
        {369, 369, 'u'}, {253, 253, 'y'}, {255, 255, 'y'}, {378, 378, 'z'}, {380, 380, 'z'}, {382, 382, 'z'},
    };
    for (const auto& range : kBases)
        if (c >= range.from && c <= range.to)
            return static_cast<char32_t>(range.base);
    return c;
}

bool is_query_space(char32_t c) {
    return (c >= 9 && c <= 13) || c == 32 || c == 133 || c == 160 || c == 5760 || (c >= 8192 && c <= 8202) ||
           c == 8232 || c == 8233 || c == 8239 || c == 8287 || c == 12288;
}

// Splits at the query's white space, dropping empty pieces.
std::vector<std::string_view> split_words(std::string_view text) {
    // The pieces are views into `text`, which must outlive them.
    std::vector<std::string_view> words;
    std::size_t at = 0, start = 0;
    while (at < text.size()) {
        std::size_t next = at + 1;
        const char32_t c = text::unicode::decode(text, at, &next);
        if (is_query_space(c)) {
            if (at > start)
                words.push_back(text.substr(start, at - start));
            start = next;
        }
        at = next;
    }
    if (text.size() > start)
        words.push_back(text.substr(start));
    return words;
}

// Cuts white space at both ends but keeps what stands between the words.
std::string_view trim(std::string_view text) {
    const auto words = split_words(text);
    if (words.empty())
        return {};
    const auto* first = words.front().data();
    const auto* last = words.back().data() + words.back().size();
    return {first, static_cast<std::size_t>(last - first)};
}

bool is_word_char(char32_t c) {
    return text::unicode::is_alphabetic(c) || QChar::isNumber(c);
}

// Whether a maximal run of letters and digits of `title` begins with `word`.
bool title_word_begins_with(std::string_view title, std::string_view word) {
    std::size_t at = 0;
    bool in_run = false;
    while (at < title.size()) {
        std::size_t next = at + 1;
        const char32_t c = text::unicode::decode(title, at, &next);
        const bool word_char = is_word_char(c);
        if (word_char && !in_run) {
            // Reached only at the first character of a run, so "rim" does not begin a word of "cut
            // and trim". The run holds letters and digits alone, so a word with punctuation in it,
            // such as "e-mail", never matches here and is left to the substring checks in
            // match_guide.
            std::size_t end = at;
            while (end < title.size()) {
                std::size_t after = end + 1;
                const char32_t d = text::unicode::decode(title, end, &after);
                if (!is_word_char(d))
                    break;
                end = after;
            }
            if (title.substr(at, end - at).starts_with(word))
                return true;
        }
        in_run = word_char;
        at = next;
    }
    return false;
}

}  // namespace

std::string fold_for_search(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t next = at + 1;
        const char32_t c = text::unicode::decode(text, at, &next);
        at = next;
        if (c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c + 32);
            continue;
        }
        std::u32string lowered;
        // In this range a capital and its small letter lie 32 apart: 201 (É) becomes 233, then
        // 'e'. 215 is the multiplication sign and has no small form.
        if (c >= 192 && c <= 222 && c != 215) {
            lowered = char32_t(c + 32);
        } else if (c >= 256) {
            // Lower-casing can give more than one character, so the result is decoded and folded
            // piece by piece.
            const std::string lower = text::unicode::full_lower(c);
            for (std::size_t i = 0; i < lower.size();) {
                std::size_t after = i + 1;
                lowered += text::unicode::decode(lower, i, &after);
                i = after;
            }
        } else {
            lowered = c;
        }
        for (const char32_t l : lowered)
            text::unicode::append_utf8(out, base_letter(l));
    }
    return out;
}

bool is_blank_query(std::string_view query) {
    return split_words(query).empty();
}

std::size_t count_words(std::string_view text) {
    return split_words(text).size();
}

// Counts the source as written, so "{key:space}" is one word. Anything other than steps or a
// paragraph is taken to be a tip; std::get would throw for a further kind of block.
std::uint32_t guide_minutes(const Guide& guide) {
    std::size_t words = count_words(guide.summary);
    for (const auto& block : guide.blocks) {
        if (const auto* steps = std::get_if<Steps>(&block))
            for (const auto& step : steps->texts) words += count_words(step);
        else if (const auto* paragraph = std::get_if<Paragraph>(&block))
            words += count_words(paragraph->text);
        else
            words += count_words(std::get<Tip>(block).text);
    }
    // Rounds up at 160 words a minute: 160 words give 1, 161 give 2, and none at all still give 1.
    return static_cast<std::uint32_t>(std::max<std::size_t>(1, (words + 159) / 160));
}

std::size_t guide_step_count(const Guide& guide) {
    std::size_t steps = 0;
    for (const auto& block : guide.blocks)
        if (const auto* list = std::get_if<Steps>(&block))
            steps += list->texts.size();
    return steps;
}

// Every word of the query must be found somewhere, or there is no match. For the title "Cut and
// trim clips", "cut clips" scores 3 + 3 = 6, while "cut and" scores 3 + 3 + 2 = 8 because the
// title also begins with it.
std::optional<std::uint32_t> match_guide(std::string_view query, std::string_view title, std::string_view haystack) {
    // Kept in a named variable because `words` holds views into it.
    const std::string folded_query = fold_for_search(query);
    const std::string folded_title = fold_for_search(title);
    const std::string folded_haystack = fold_for_search(haystack);
    const auto words = split_words(folded_query);
    if (words.empty())
        return std::nullopt;
    std::uint32_t score = 0;
    for (const auto word : words) {
        if (title_word_begins_with(folded_title, word))
            score += 3;
        else if (folded_title.find(word) != std::string::npos)
            score += 2;
        else if (folded_haystack.find(word) != std::string::npos)
            score += 1;
        else
            return std::nullopt;
    }
    // Compares the query as a phrase, inner spaces included: "cut  and" with two spaces misses
    // these 2 points.
    if (std::string_view(folded_title).starts_with(fold_for_search(trim(query))))
        score += 2;
    return score;
}

std::vector<SearchHit> search_guides(const std::vector<Guide>& guides, std::string_view query,
                                     std::string_view product_name) {
    std::vector<SearchHit> hits;
    for (std::size_t i = 0; i < guides.size(); ++i) {
        const Guide& guide = guides[i];
        // The title is left out because match_guide looks at it separately and scores it higher.
        std::string haystack = guide.summary + " " + guide.keywords;
        const auto add = [&](const std::string& text) {
            // The space keeps the end of one text and the start of the next from forming a false
            // match.
            haystack += ' ';
            haystack += expand_guide_text(text, product_name).text;
        };
        for (const auto& block : guide.blocks) {
            if (const auto* p = std::get_if<Paragraph>(&block))
                add(p->text);
            else if (const auto* s = std::get_if<Steps>(&block))
                for (const auto& step : s->texts)
                    add(step);
            else if (const auto* t = std::get_if<Tip>(&block))
                add(t->text);
        }
        // The hit points into `guides`, so it is valid only while that vector is alive and
        // unchanged.
        if (const auto score = match_guide(query, guide.title, haystack))
            hits.push_back({i, *score, &guide});
    }
    // Stable, so guides with equal scores keep their table order.
    std::stable_sort(hits.begin(), hits.end(), [](const SearchHit& a, const SearchHit& b) { return a.score > b.score; });
    return hits;
}

// Guides without a group come first, then each group in the order of its first appearance; inside
// both, table order holds. With "music" alone in a group, start, music, play becomes start, play,
// music.
std::vector<Guide> order_guides_by_group(std::vector<Guide> guides) {
    std::vector<Guide> ordered;
    ordered.reserve(guides.size());
    std::vector<std::string> groups;
    for (auto& guide : guides) {
        // Copied, not moved, so `guides` stays whole for the second pass, where a guide without a
        // group equals no group name and is skipped.
        if (!guide.group)
            ordered.push_back(guide);
        else if (std::find(groups.begin(), groups.end(), *guide.group) == groups.end())
            groups.push_back(*guide.group);
    }
    for (const auto& group : groups)
        for (auto& guide : guides)
            if (guide.group == group)
                ordered.push_back(std::move(guide));
    return ordered;
}

}  // namespace shell::learn
