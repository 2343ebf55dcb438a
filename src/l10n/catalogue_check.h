#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Compile-time checks of the catalogue tables: every text present, and every translation carrying
// the placeholders of the English text. The catalogue sources assert them, so a table with a
// missing, empty or mismatched entry does not build; the failed assertion names the position.
namespace l10n::check {

inline constexpr int kAllGood = -1;

constexpr bool is_key_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The placeholder that starts at or after `from`: a "{" with lower-case letters, digits or
// underscores and a "}". Markup such as "{key:...}" is not a placeholder.
constexpr std::string_view next_placeholder(std::string_view text, size_t& from) {
    while (from < text.size()) {
        size_t open = text.find('{', from);
        if (open == std::string_view::npos) {
            break;
        }
        size_t end = open + 1;
        while (end < text.size() && is_key_char(text[end])) {
            ++end;
        }
        if (end < text.size() && text[end] == '}' && end > open + 1) {
            from = end + 1;
            return text.substr(open, end + 1 - open);
        }
        from = open + 1;
    }
    from = text.size();
    return {};
}

constexpr size_t count_placeholder(std::string_view text, std::string_view placeholder) {
    size_t count = 0;
    size_t from = 0;
    for (std::string_view p = next_placeholder(text, from); !p.empty(); p = next_placeholder(text, from)) {
        count += p == placeholder ? 1 : 0;
    }
    return count;
}

// Each placeholder occurs as often in one text as in the other.
constexpr bool same_placeholders(std::string_view a, std::string_view b) {
    for (std::string_view text : {a, b}) {
        size_t from = 0;
        for (std::string_view p = next_placeholder(text, from); !p.empty();
             p = next_placeholder(text, from)) {
            if (count_placeholder(a, p) != count_placeholder(b, p)) {
                return false;
            }
        }
    }
    return true;
}

// The position of the first empty text, or kAllGood.
template <size_t N>
constexpr int first_empty(const std::array<std::string_view, N>& table) {
    for (size_t i = 0; i < N; ++i) {
        if (table[i].empty()) {
            return static_cast<int>(i);
        }
    }
    return kAllGood;
}

// The position of the first text whose placeholders differ from the English text's, or kAllGood.
template <size_t N>
constexpr int first_placeholder_mismatch(const std::array<std::string_view, N>& english,
                                         const std::array<std::string_view, N>& translation) {
    for (size_t i = 0; i < N; ++i) {
        if (!same_placeholders(english[i], translation[i])) {
            return static_cast<int>(i);
        }
    }
    return kAllGood;
}

// Over the seven tables of one catalogue, English first: language × 10000 + position of the first
// text that is empty or whose placeholders differ from the English text's, or kAllGood. A failed
// assertion shows the number (see NoBadEntry), and so where to look.
template <size_t N, size_t L>
constexpr int first_bad_entry(const std::array<const std::array<std::string_view, N>*, L>& tables) {
    for (size_t i = 0; i < L; ++i) {
        int at = first_empty(*tables[i]);
        if (at == kAllGood) {
            at = first_placeholder_mismatch(*tables[0], *tables[i]);
        }
        if (at != kAllGood) {
            return static_cast<int>(i) * 10000 + at;
        }
    }
    return kAllGood;
}

// Used as static_assert(check::NoBadEntry<check::first_bad_entry(tables)>::value): a failure is
// reported "in instantiation of NoBadEntry<N>", N being language × 10000 + position.
template <int bad_entry>
struct NoBadEntry {
    static_assert(bad_entry == kAllGood,
                  "a catalogue text is missing or its placeholders differ from English");
    static constexpr bool value = true;
};

}  // namespace l10n::check
