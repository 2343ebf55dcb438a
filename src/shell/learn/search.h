#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/learn/guide.h"

namespace shell::learn {

// Lower case with the common Latin accents taken off; both sides of every guide comparison.
std::string fold_for_search(std::string_view text);

// Per query word: 3 when a title word begins with it, 2 when the title holds it, 1 when the rest
// does, no match when a word is nowhere; 2 more when the title begins with the whole query.
std::optional<std::uint32_t> match_guide(std::string_view query, std::string_view title, std::string_view haystack);

struct SearchHit {
    std::uint64_t position = 0;
    std::uint32_t score = 0;
    const Guide* guide = nullptr;
};

// The hits of the guides in display order, best score first, ties in display order.
std::vector<SearchHit> search_guides(const std::vector<Guide>& guides, std::string_view query,
                                     std::string_view product_name);

bool is_blank_query(std::string_view query);
// The non-empty pieces between Unicode white space.
std::size_t count_words(std::string_view text);

// The reading time: the summary's and the body's words at 160 a minute, rounded up, at least 1.
std::uint32_t guide_minutes(const Guide& guide);
// The steps of every step list of the body.
std::size_t guide_step_count(const Guide& guide);

// The article puts Previous and Next side by side from this width on, else one above the other.
inline constexpr float kArticleTwoColumnWidth = 420.0f;

}  // namespace shell::learn
