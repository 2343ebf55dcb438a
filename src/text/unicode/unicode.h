#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Unicode services of text layout over ICU, on UTF-8 text with byte offsets throughout.
namespace text::unicode {

// The scalar value at `at` and the offset after it; a malformed sequence counts as U+FFFD and
// ends where the decoder's maximal subpart ends.
char32_t decode(std::string_view text, size_t at, size_t* next = nullptr);
void append_utf8(std::string& out, char32_t c);
// The offset of the character boundary at or after `at`: past UTF-8 continuation bytes.
size_t next_boundary(std::string_view text, size_t at);
size_t character_count(std::string_view text);

// Extended grapheme cluster boundaries, starting with 0 and ending with the text length.
std::vector<uint64_t> grapheme_boundaries(std::string_view text);

// Line break opportunities after position 0 under strict line breaking (UAX #14), ending at the
// text length when the text ends with one.
std::vector<uint64_t> line_break_positions(std::string_view text);

struct WordSegment {
    uint64_t start = 0;
    uint64_t end = 0;
};
// The word-like segments of the text (numbers, letters, kana, ideographs).
std::vector<WordSegment> word_segments(std::string_view text);

// ISO 15924 code ("Latn", "Zyyy"); code points above U+E01EF count as "Zzzz".
std::string script_code(char32_t c);
// The same code as four bytes with the first letter lowest.
uint32_t script_tag(std::string_view code);

bool is_white_space(char32_t c);
// The canonical combining class; 0 for a starter.
uint8_t combining_class(char32_t c);
bool is_lowercase(char32_t c);
bool is_uppercase(char32_t c);
bool is_alphabetic(char32_t c);

// Full case mappings of one character (the sharp s upper-cases to SS).
std::string full_upper(char32_t c);
std::string full_lower(char32_t c);
// The one-character lower-case mapping.
char32_t simple_lower(char32_t c);

struct BidiLevels {
    std::vector<uint8_t> levels;  // one per byte of the text
    uint32_t base_level = 0;
};
// Resolved embedding levels (rules up to I2, no line rules); base_direction 0 takes the paragraph
// level from the first strong character, 2 is right-to-left, anything else left-to-right.
BidiLevels embedding_levels(std::string_view text, uint8_t base_direction);
// Where the paragraph level taken from the first strong character is settled, whatever text
// follows: the byte after the first strong character or paragraph separator; none when an isolate
// comes first or the text has neither.
std::optional<size_t> base_level_settled_at(std::string_view text);

}  // namespace text::unicode
