/*
 * Scores titles against a typed query and gathers the start screen's result list. Query and texts
 * are first folded to lower-case UTF-32, so that splitting, prefix tests and substring tests
 * compare whole characters and not bytes. search_hits runs match_score over one list at a time,
 * sorts that list's hits and appends them, which keeps the kinds in separate runs. Nothing is kept
 * between calls.
 */
#include "shell/home/search.h"

#include <algorithm>
#include <filesystem>

#include <unicode/uchar.h>

#include "text/unicode/unicode.h"

namespace shell::home {
namespace {

namespace uni = text::unicode;

// One character may lower to several, so each lowered piece is decoded again in an inner loop. The
// output can therefore be longer than the input, and its positions don't match byte offsets in the
// text. Both loops rely on decode moving the offset forward.
std::u32string lower_chars(std::string_view text) {
    std::u32string out;
    for (size_t at = 0; at < text.size();) {
        size_t next = at;
        const char32_t c = uni::decode(text, at, &next);
        const std::string lower = uni::full_lower(c);
        for (size_t i = 0; i < lower.size();) {
            size_t after = i;
            out.push_back(uni::decode(lower, i, &after));
            i = after;
        }
        at = next;
    }
    return out;
}

bool is_space(char32_t c) { return uni::is_white_space(c); }

std::vector<std::u32string> split_words(const std::u32string& text) {
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : text) {
        if (is_space(c)) {
            // A moved-from string has no promised content, so the clear on the next line is what
            // makes the next word start empty.
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// Letters and numbers: the Alphabetic property or the categories Nd, Nl and No.
bool is_word_char(char32_t c) {
    if (uni::is_alphabetic(c)) return true;
    const int8_t type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

// Cuts at anything but letters and numbers, while split_words cuts the query at white space only.
// The title "Re-cut (draft)" gives re, cut and draft, but the query "re-cut" stays one word: it
// starts no title word and scores 2 as a substring.
std::vector<std::u32string> title_words(const std::u32string& title) {
    std::vector<std::u32string> words;
    std::u32string word;
    for (char32_t c : title) {
        if (is_word_char(c)) {
            word.push_back(c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::u32string trimmed(const std::u32string& text) {
    size_t b = 0, e = text.size();
    while (b < e && is_space(text[b])) ++b;
    while (e > b && is_space(text[e - 1])) --e;
    return text.substr(b, e - b);
}

}  // namespace

// The query "new vid" against the title "New video" scores 3 + 3 for the two words and 2 for the
// opening, 8 in all. One word found nowhere drops the whole entry, whatever the others scored.
std::optional<std::uint32_t> match_score(std::string_view query, std::string_view title, std::string_view further) {
    const std::u32string q = lower_chars(query);
    const std::vector<std::u32string> words = split_words(q);
    if (words.empty()) return std::nullopt;
    const std::u32string t = lower_chars(title);
    const std::u32string f = lower_chars(further);
    const std::vector<std::u32string> tw = title_words(t);
    std::uint32_t score = 0;
    for (const auto& word : words) {
        if (std::ranges::any_of(tw, [&](const std::u32string& w) { return w.starts_with(word); }))
            score += 3;
        else if (t.find(word) != std::u32string::npos)
            score += 2;
        else if (f.find(word) != std::u32string::npos)
            score += 1;
        else
            return std::nullopt;
    }
    if (t.starts_with(trimmed(q))) score += 2;
    return score;
}

void sort_hits(std::vector<SearchHit>& hits) {
    std::ranges::stable_sort(hits, [](const SearchHit& a, const SearchHit& b) { return a.score > b.score; });
}

bool is_searching(std::string_view query) {
    const std::u32string q = lower_chars(query);
    return !trimmed(q).empty();
}

std::string file_name_of(std::string_view path) {
    return std::filesystem::path(std::string(path)).filename().string();
}

std::string folder_of(std::string_view path) {
    return std::filesystem::path(std::string(path)).parent_path().string();
}

std::vector<SearchHit> search_hits(std::string_view query, const std::vector<TaskCard>& tasks,
                                   const std::vector<TaskCard>& templates, const std::vector<RecentEntry>& files) {
    std::vector<SearchHit> out;
    // The stored position is the index in the list passed in, so the caller must look it up in
    // that same, unchanged list.
    auto cards = [&](const std::vector<TaskCard>& list, HitKind kind) {
        std::vector<SearchHit> hits;
        for (size_t i = 0; i < list.size(); ++i) {
            const TaskCard& card = list[i];
            if (auto s = match_score(query, card.title, card.line + " " + card.keywords))
                hits.push_back({kind, i, *s, card.title, card.line, card.icon, std::nullopt});
        }
        sort_hits(hits);
        out.insert(out.end(), hits.begin(), hits.end());
    };
    cards(tasks, HitKind::Task);
    cards(templates, HitKind::Template);
    std::vector<SearchHit> hits;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string name = file_name_of(files[i].path);
        const std::string folder = folder_of(files[i].path);
        if (auto s = match_score(query, name, folder))
            hits.push_back({HitKind::File, i, *s, name, folder, 0, files[i]});
    }
    sort_hits(hits);
    out.insert(out.end(), hits.begin(), hits.end());
    return out;
}

}  // namespace shell::home
