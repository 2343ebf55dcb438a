#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "text/model/text_model.h"

// Where a word may be divided: the exception table, Romanian rules, and Debian's pattern sets for
// ten languages. Positions are character indices: position p puts a hyphen before character p.
namespace text::hyphenation {

enum class PatternSet : uint8_t {
    Czech,
    Dutch,
    English,
    French,
    German,
    Hungarian,
    Italian,
    Polish,
    Slovak,
    Spanish
};

// The pattern set of a two-letter language code; any other text gives none.
std::optional<PatternSet> pattern_language(std::string_view code);

// The positions the patterns allow, or none when the set's dictionary is missing. The word is
// lower-cased one character to one before the lookup; a word the dictionary's character set
// cannot hold gets no positions.
std::optional<std::vector<uint32_t>> pattern_points(PatternSet set, std::span<const char32_t> word);

std::vector<uint32_t> romanian_syllables(std::span<const char32_t> word);

// None means the language is not hyphenated.
std::optional<std::vector<uint32_t>> hyphenation_points(std::span<const char32_t> word,
                                                        std::string_view language,
                                                        const model::HyphenationContext& context);

}  // namespace text::hyphenation
